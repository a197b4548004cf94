#include <cstdint>
#include <optional>
#include <string_view>

#include "daytrigger/calendar.hpp"
#include "plain_fields.hpp"

namespace daytrigger::calendar {

namespace {

// The days between two day numbers, never negative.
std::int32_t Apart(std::int32_t a, std::int32_t b) { return a - b >= 0 ? a - b : b - a; }

// The day number of 12-31 of the year that MDY2Date writes for `year`: its
// magnitude's last four digits, as Date2Julian then reads them.
std::int32_t LastDayOf(std::int16_t year) {
  const std::int32_t magnitude = year < 0 ? -std::int32_t{year} : std::int32_t{year};
  return detail::JulianOfFields(12, 31, static_cast<std::int16_t>(magnitude % 10000));
}

// The count between the last day of `referenceYear` and the date text, as
// DaysBetween gives it, the reference first; `plain` is the text's fused
// read, when it has one.
std::int32_t DaysAfter(std::int16_t referenceYear, std::string_view dateText,
                       const std::optional<detail::DateFields>& plain) {
  const std::int32_t a = LastDayOf(referenceYear);
  return Apart(a, plain ? detail::JulianOfFields(plain->month, plain->day, plain->year) : Date2Julian(dateText));
}

}  // namespace

std::int32_t DaysBetween(std::string_view first, std::string_view second) {
  const std::int32_t a = Date2Julian(first);  // the first one first
  return Apart(a, Date2Julian(second));
}

std::int16_t DayOfYear(std::string_view dateText) {
  const auto plain = detail::PlainDateFields(dateText);
  const std::int16_t year = plain ? plain->year : DateYear(dateText);
  // The last day of the year before, in 16-bit arithmetic.
  const auto yearBefore = static_cast<std::int16_t>(year - 1);
  return static_cast<std::int16_t>(DaysAfter(yearBefore, dateText, plain) & 0xFFFF);
}

std::int32_t DayOfCentury(std::string_view dateText) {
  const auto plain = detail::PlainDateFields(dateText);
  const std::int16_t year = plain ? plain->year : DateYear(dateText);
  // The last year of the century before; the remainder takes year's sign.
  const auto base = static_cast<std::int16_t>(year - year % 100 - 1);
  return DaysAfter(base, dateText, plain);
}

}  // namespace daytrigger::calendar
