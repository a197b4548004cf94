#include "trigger/posix_platform.hpp"

#include <time.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "trigger/environment_lookup.hpp"

namespace trigger {
namespace {

void AppendPadded(std::string& out, int value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (digits.size() < static_cast<std::size_t>(width)) {
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  }
  out += digits;
}

}  // namespace

std::string ProcessEnvironment::Lookup(std::string_view name) const { return LookupEnvironment(entries_, name); }

std::string DateText(int year, int month, int day) {
  std::string text;
  text.reserve(10);
  AppendPadded(text, month, 2);
  text += '-';
  AppendPadded(text, day, 2);
  text += '-';
  AppendPadded(text, year, 4);
  return text;
}

std::string SystemLocalDate::Today() const {
  const time_t now = ::time(nullptr);
  tm local{};
  ::localtime_r(&now, &local);
  return DateText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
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
  // A relative sleep, resumed with what is left when a signal interrupts it.
  while (::clock_nanosleep(CLOCK_MONOTONIC, 0, &rest, &rest) == EINTR) {
  }
}

}  // namespace trigger
