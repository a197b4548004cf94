#include <cstdint>
#include <optional>
#include <string_view>

#include "daytrigger/calendar.hpp"
#include "plain_fields.hpp"

namespace calendar {

std::int32_t DaysBetween(std::string_view first, std::string_view second) {
  const std::int32_t a = Date2Julian(first);
  const std::int32_t b = Date2Julian(second);
  return a - b >= 0 ? a - b : b - a;
}

namespace {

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
  const std::int32_t b = plain ? detail::JulianOfFields(plain->month, plain->day, plain->year) : Date2Julian(dateText);
  return a - b >= 0 ? a - b : b - a;
}

// The plain form with a year of 1584 to 9999: the reference is 12-31 of
// exactly the year before and needs no refusal, and the count is the day
// number's difference, worked out from the same steps as Date2Julian's.
std::int32_t OrdinalOfPlainDate(const detail::DateFields& date) {
  const auto yearPart = [](std::int32_t year) {
    return (std::int32_t{146097} * (year / 100)) / 4 + (std::int32_t{1461} * (year % 100)) / 4;
  };
  // 12-31 of the year before counts from March of that year: 306 days in.
  constexpr std::int32_t kLastDayOfTheYearBefore = (153 * 9 + 2) / 5 + 31;
  const std::int32_t month = date.month;
  const std::int32_t fromMarch =
      month > 2 ? (153 * (month - 3) + 2) / 5 + date.day + yearPart(date.year) - yearPart(date.year - 1)
                : (153 * (month + 9) + 2) / 5 + date.day;
  const std::int32_t difference = fromMarch - kLastDayOfTheYearBefore;
  return difference >= 0 ? difference : -difference;
}

}  // namespace

std::int16_t DayOfYear(std::string_view dateText) {
  const auto plain = detail::PlainDateFields(dateText);
  if (plain && plain->year >= 1584) {
    return static_cast<std::int16_t>(OrdinalOfPlainDate(*plain) & 0xFFFF);
  }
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

}  // namespace calendar
