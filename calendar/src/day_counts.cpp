#include <cstdint>
#include <string_view>

#include "daytrigger/calendar.hpp"

namespace calendar {

std::int32_t DaysBetween(std::string_view first, std::string_view second) {
  const std::int32_t a = Date2Julian(first);
  const std::int32_t b = Date2Julian(second);
  return a - b >= 0 ? a - b : b - a;
}

std::int16_t DayOfYear(std::string_view dateText) {
  const std::int16_t year = DateYear(dateText);
  // The last day of the year before, in 16-bit arithmetic.
  const auto yearBefore = static_cast<std::int16_t>(year - 1);
  return static_cast<std::int16_t>(DaysBetween(MDY2Date(12, 31, yearBefore), dateText) & 0xFFFF);
}

std::int32_t DayOfCentury(std::string_view dateText) {
  const std::int16_t year = DateYear(dateText);
  // The last year of the century before; the remainder takes year's sign.
  const auto base = static_cast<std::int16_t>(year - year % 100 - 1);
  return DaysBetween(MDY2Date(12, 31, base), dateText);
}

}  // namespace calendar
