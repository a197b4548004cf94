// Waiting on observable state: a condition looked at again and again until
// it holds or the time is up, never a fixed sleep in its place.
#pragma once

#include <chrono>
#include <thread>

namespace testing_support {

// True as soon as `holds()` is; false once `timeout` has passed without.
// The condition is looked at once more at the deadline.
template <typename Condition>
bool WaitUntil(Condition holds, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval = std::chrono::milliseconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return holds();
    }
    std::this_thread::sleep_for(interval);
  }
  return true;
}

}  // namespace testing_support
