// Day numbers of Gregorian dates by Tantzen's integer conversion (Algorithm
// 199), counting the year from March so that the leap day comes last.
#include <cstdint>
#include <string>
#include <string_view>

#include "daytrigger/calendar.hpp"
#include "plain_fields.hpp"

namespace daytrigger::calendar {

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

}  // namespace daytrigger::calendar
