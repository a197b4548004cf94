// Times of day and second counts since 01-01-1980 00:00:00.
#include <cstdint>
#include <string>
#include <string_view>

#include "daytrigger/calendar.hpp"
#include "field_at.hpp"
#include "fixed_digits.hpp"
#include "plain_fields.hpp"

namespace daytrigger::calendar {
namespace {

constexpr std::int32_t kEpochDayNumber = 2444240;  // 01-01-1980
// 68 years from 1980 hold 17 leap days, so the last day is 68 * 365 + 17 - 1 = 24836 days after
// the first. With the largest time fields, 99:99:99, the sum is 24836 * 86400 + 362439 =
// 2146192839, which still fits in 32 bits.
constexpr std::int32_t kLastDayOffset = 24836;     // 12-31-2047
constexpr std::int32_t kSecondsPerDay = 86400;

}  // namespace

// The starting text supplies the colons and the leading zeros, since PutLastDigits stops once the
// magnitude reaches zero. Nothing is range-checked: an hour of 123 gives "23".
std::string HMS2Time(std::int16_t hour, std::int16_t minute, std::int16_t second) {
  std::string text = "00:00:00";
  detail::PutLastDigits(text, 2, hour, 2);
  detail::PutLastDigits(text, 5, minute, 2);
  detail::PutLastDigits(text, 8, second, 2);
  return text;
}

std::int16_t TimeHour(std::string_view timeText) { return ConvertField(detail::FieldAt(timeText, 1, 2)); }

std::int16_t TimeMinute(std::string_view timeText) { return ConvertField(detail::FieldAt(timeText, 4, 2)); }

// Reads from character 7 to the end, so "13:45:305" gives 305, while TimeDate2Second takes its
// last two characters and gets 5.
std::int16_t TimeSecond(std::string_view timeText) {
  return ConvertField(detail::FieldAt(timeText, 7, std::string_view::npos));
}

// The date is converted first, then the time, and the range is tested last, so a conversion error
// in either text comes before the range refusal.
std::int32_t TimeDate2Second(std::string_view timeText, std::string_view dateText) {
  const std::int32_t dayOffset = Date2Julian(dateText) - kEpochDayNumber;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
  if (const auto plain = detail::PlainTimeFields(timeText)) {
    hour = plain->hour;
    minute = plain->minute;
    second = plain->second;
  } else {
    hour = TimeHour(timeText);
    minute = TimeMinute(timeText);
    // The second from the last two characters, unlike TimeSecond.
    second = ConvertField(timeText.substr(timeText.size() >= 2 ? timeText.size() - 2 : 0));
  }
  // Fields of two characters lie in -9..99: no step leaves 32 bits.
  const std::int32_t secondsOfDay = hour * 3600 + minute * 60 + second;
  if (dayOffset < 0 || dayOffset > kLastDayOffset) {
    throw Refusal("TimeDate2Second: Not in range 1980 to 2047");
  }
  // The fields may exceed a real time of day: hour 24 runs into the next day, and a negative field
  // on the first day can make the result negative.
  return dayOffset * kSecondsPerDay + secondsOfDay;
}

// Division truncates toward zero, so -86399 to 86399 all give 01-01-1980.
std::string Second2Date(std::int32_t seconds) { return Julian2Date(seconds / kSecondsPerDay + kEpochDayNumber); }

std::string Second2Time(std::int32_t seconds) {
  // Zero gets the placeholder too, so the first midnight of 1980 has no time text.
  if (seconds <= 0) {
    return "HH:MM:SS";
  }
  // Hour, minute and second all lie in 0..59: HMS2Time's pieces are their
  // two digits, written at once.
  const auto rest = static_cast<std::uint32_t>(seconds % kSecondsPerDay);
  char text[8] = {'0', '0', ':', '0', '0', ':', '0', '0'};
  detail::PutTwoDigits(text, rest / 3600U);
  detail::PutTwoDigits(text + 3, rest / 60U % 60U);
  detail::PutTwoDigits(text + 6, rest % 60U);
  // The array has no terminating zero, so the length must be passed.
  return std::string(text, sizeof text);
}

}  // namespace daytrigger::calendar
