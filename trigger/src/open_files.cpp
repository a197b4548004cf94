#include "trigger/open_files.hpp"

#include <unistd.h>

#include <array>

namespace trigger::open_files {
namespace {

// The programs hold at most one file at a time; a few slots are plenty.
std::array<int, 8> registered = {-1, -1, -1, -1, -1, -1, -1, -1};

}  // namespace

void Register(int descriptor) noexcept {
  for (int& slot : registered) {
    if (slot < 0) {
      slot = descriptor;
      return;
    }
  }
}

void Forget(int descriptor) noexcept {
  for (int& slot : registered) {
    if (slot == descriptor) {
      slot = -1;
    }
  }
}

void CloseAll() noexcept {
  for (int& slot : registered) {
    if (slot >= 0) {
      ::close(slot);
      slot = -1;
    }
  }
}

}  // namespace trigger::open_files
