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

std::int64_t MonotonicClock::ReadHundredths() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 100 + now.tv_nsec / 10'000'000;
}

void MonotonicSleeper::SleepHundredths(std::int64_t hundredths) {
  if (hundredths <= 0) {
    return;
  }
  timespec rest{static_cast<time_t>(hundredths / 100), static_cast<long>((hundredths % 100) * 10'000'000)};
  // A relative sleep (an absolute deadline is not kept under time-faking
  // libraries), resumed with what is left when a signal interrupts it.
  while (::clock_nanosleep(CLOCK_MONOTONIC, 0, &rest, &rest) == EINTR) {
  }
}

}  // namespace trigger
