// Day numbers of Gregorian dates by Tantzen's integer conversion (Algorithm
// 199), counting the year from March so that the leap day comes last.
#include <cstdint>
#include <string>
#include <string_view>

#include "daytrigger/calendar.hpp"
#include "plain_fields.hpp"

namespace calendar {

namespace detail {

std::int32_t JulianOfFields(std::int16_t month, std::int16_t day, std::int16_t year) {
  if (year < 1583) {
    throw Refusal("Date2Julian: Year is less than 1583");
  }

  // 16-bit steps. Month lies in -9..99 and year in 1583..32767, so nothing
  // here leaves 16 bits and every dividend is non-negative.
  if (month > 2) {
    month = static_cast<std::int16_t>(month - 3);
  } else {
    month = static_cast<std::int16_t>(month + 9);
    year = static_cast<std::int16_t>(year - 1);
  }
  const auto century = static_cast<std::int16_t>(year / 100);
  const auto rest = static_cast<std::int16_t>(year % 100);
  const auto inYear = static_cast<std::int16_t>((153 * month + 2) / 5 + day);

  // 32-bit steps.
  return (std::int32_t{146097} * century) / 4 + (std::int32_t{1461} * rest) / 4 + std::int32_t{inYear} + 1721119;
}

}  // namespace detail

std::int32_t Date2Julian(std::string_view dateText) {
  if (const auto plain = detail::PlainDateFields(dateText)) {
    return detail::JulianOfFields(plain->month, plain->day, plain->year);
  }
  // Month, day, year, in this order: a refused field ends it at its own step.
  const auto month = DateMonth(dateText);
  const auto day = DateDay(dateText);
  const auto year = DateYear(dateText);
  return detail::JulianOfFields(month, day, year);
}

std::string DayName(std::string_view dateText) {
  static constexpr std::string_view kNames[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                "Friday", "Saturday", "Sunday"};
  // Day numbers from Date2Julian are positive, so the remainder is 0..6.
  return std::string(kNames[Date2Julian(dateText) % 7]);
}

}  // namespace calendar
