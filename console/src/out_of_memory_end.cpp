// How running out of memory ends a run: through the screen's FatalError,
// from inside the allocation that failed.
#include <unistd.h>

#include <new>

#include "console/text_screen.hpp"
#include "terminal_session.hpp"

namespace daytrigger::console {
namespace {

// The screen that a failed allocation ends the program through.
TextScreen* screenOutOfMemory = nullptr;
bool endingOutOfMemory = false;

}  // namespace

// Called by operator new when no memory can be obtained. The report path
// obtains none; should it ever fail again, the terminal is put back and the
// process ends as a fatal error would, with exit status 0.
void TextScreen::EndOutOfMemory() {
  if (endingOutOfMemory || screenOutOfMemory == nullptr) {
    terminal_session::EndAtOnce();
    ::_exit(0);
  }
  endingOutOfMemory = true;
  screenOutOfMemory->FatalError(screenOutOfMemory->memoryFailureNumber_);
}

ErrorNumber TextScreen::ReportMemoryFailureAs(ErrorNumber number) noexcept {
  const ErrorNumber previous = memoryFailureNumber_;
  memoryFailureNumber_ = number;
  return previous;
}

void TextScreen::EndOnOutOfMemory(bool on) {
  screenOutOfMemory = on ? this : nullptr;
  std::set_new_handler(on ? EndOutOfMemory : nullptr);
}

}  // namespace daytrigger::console
