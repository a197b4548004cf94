#include "trigger/posix_platform.hpp"

#include <time.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "daytrigger/calendar.hpp"
#include "trigger/environment_lookup.hpp"

namespace trigger {

std::string ProcessEnvironment::Lookup(std::string_view name) const { return LookupEnvironment(entries_, name); }

std::string SystemLocalDate::Today() const {
  const time_t now = ::time(nullptr);
  tm local{};
  ::localtime_r(&now, &local);
  return calendar::MDY2Date(static_cast<std::int16_t>(local.tm_mon + 1), static_cast<std::int16_t>(local.tm_mday),
                            static_cast<std::int16_t>(local.tm_year + 1900));
}

namespace {

std::int64_t MonotonicNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

std::int64_t MonotonicClock::ReadHundredths() { return MonotonicNanoseconds() / 10'000'000; }

// Sleeps until the hundredth begins, not a hundredth more: the reading
// taken then is the first that shows it. The sleep is relative (an absolute
// deadline is not kept under time-faking libraries); one cut short by a
// signal returns early, so that the caller can act on the signal.
void MonotonicSleeper::SleepUntil(std::int64_t hundredth) {
  const std::int64_t target = hundredth * 10'000'000;
  for (std::int64_t now = MonotonicNanoseconds(); now < target; now = MonotonicNanoseconds()) {
    const std::int64_t rest = target - now;
    const timespec interval{static_cast<time_t>(rest / 1'000'000'000), static_cast<long>(rest % 1'000'000'000)};
    if (::clock_nanosleep(CLOCK_MONOTONIC, 0, &interval, nullptr) == EINTR) {
      return;
    }
  }
}

}  // namespace trigger
