#include "trigger/posix_platform.hpp"

#include <time.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "daytrigger/calendar.hpp"
#include "trigger/environment_lookup.hpp"

namespace daytrigger::trigger {

std::string ProcessEnvironment::Lookup(std::string_view name) const { return LookupEnvironment(entries_, name); }

// The system's clock through clock_gettime, whose failure is told apart
// from every time it can return: time() gives -1 both for its error and
// for the last second of 1969.
std::optional<std::string> SystemLocalDate::Today() const {
  timespec now{};
  tm local{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || ::localtime_r(&now.tv_sec, &local) == nullptr) {
    return std::nullopt;
  }
  return daytrigger::calendar::MDY2Date(static_cast<std::int16_t>(local.tm_mon + 1),
                                        static_cast<std::int16_t>(local.tm_mday),
                                        static_cast<std::int16_t>(local.tm_year + 1900));
}

namespace {

std::optional<std::int64_t> MonotonicNanoseconds() {
  timespec now{};
  if (::clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

std::optional<std::int64_t> MonotonicClock::ReadHundredths() {
  const auto now = MonotonicNanoseconds();
  if (!now) {
    return std::nullopt;
  }
  return *now / 10'000'000;
}

// Sleeps until the hundredth begins, not a hundredth more: the reading
// taken then is the first that shows it. The sleep is relative (an absolute
// deadline is not kept under time-faking libraries); one cut short by a
// signal returns early, so that the caller can act on the signal.
bool MonotonicSleeper::SleepUntil(std::int64_t hundredth) {
  const std::int64_t target = hundredth * 10'000'000;
  for (;;) {
    const auto now = MonotonicNanoseconds();
    if (!now) {
      return false;
    }
    if (*now >= target) {
      return true;
    }
    const std::int64_t rest = target - *now;
    const timespec interval{static_cast<time_t>(rest / 1'000'000'000), static_cast<long>(rest % 1'000'000'000)};
    const int failure = ::clock_nanosleep(CLOCK_MONOTONIC, 0, &interval, nullptr);
    if (failure == EINTR) {
      return true;
    }
    if (failure != 0) {
      return false;
    }
  }
}

}  // namespace daytrigger::trigger
