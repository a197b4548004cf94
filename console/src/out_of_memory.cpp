#include "console/out_of_memory.hpp"

#include <unistd.h>

#include <new>

#include "terminal_session.hpp"

namespace trigger {
namespace {

ErrorNumber currentNumber = error::kOutOfStringSpace;
Console* endingConsole = nullptr;
bool ending = false;

// Called by operator new when no memory can be obtained. The report path
// obtains none; should it ever fail again, the terminal is put back and the
// process ends as a fatal error would, with exit status 0.
void EndOutOfMemory() {
  if (ending || endingConsole == nullptr) {
    terminal_session::EndAtOnce();
    ::_exit(0);
  }
  ending = true;
  endingConsole->FatalError(currentNumber);
}

}  // namespace

ErrorNumber OutOfMemoryNumber() noexcept { return currentNumber; }

ObtainingFileMemory::ObtainingFileMemory() noexcept : previous_(currentNumber) { currentNumber = error::kOutOfMemory; }

ObtainingFileMemory::~ObtainingFileMemory() { currentNumber = previous_; }

OutOfMemoryEndsThrough::OutOfMemoryEndsThrough(Console& console) noexcept {
  endingConsole = &console;
  std::set_new_handler(EndOutOfMemory);
}

OutOfMemoryEndsThrough::~OutOfMemoryEndsThrough() {
  std::set_new_handler(nullptr);
  endingConsole = nullptr;
}

}  // namespace trigger
