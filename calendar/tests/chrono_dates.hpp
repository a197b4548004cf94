// std::chrono as the calendar tests' independent oracle: date texts and day
// numbers of its dates.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace chrono_dates {

// Julian day number of the Unix epoch, 1970-01-01.
inline constexpr std::int32_t kEpochDayNumber = 2440588;

inline std::string DateText(const std::chrono::year_month_day& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(date.year()));
  return text;
}

inline std::int32_t DayNumberOf(std::chrono::sys_days day) {
  return static_cast<std::int32_t>(day.time_since_epoch().count()) + kEpochDayNumber;
}

inline std::chrono::sys_days DayOf(std::int32_t dayNumber) {
  return std::chrono::sys_days{std::chrono::days{dayNumber - kEpochDayNumber}};
}

}  // namespace chrono_dates
