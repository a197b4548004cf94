// The fused read of the plain forms "MM-DD-YYYY" and "HH:MM:SS": when every
// character that a field reader looks at is a digit, the field conversion
// rule reads each field as exactly the number its digits write, so the
// readers can take all of them in one pass. The separators are never
// looked at, as the field readers never look at them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "daytrigger/calendar.hpp"

namespace daytrigger::calendar::detail {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::int16_t TwoDigits(std::string_view text, std::size_t first) {
  return static_cast<std::int16_t>((text[first] - '0') * 10 + (text[first + 1] - '0'));
}

struct DateFields {
  std::int16_t month;
  std::int16_t day;
  std::int16_t year;
};

// Month, day and year of a 10-character text with digits in characters
// 1-2, 4-5 and 7-10; nothing for any other text.
constexpr std::optional<DateFields> PlainDateFields(std::string_view text) {
  if (text.size() != 10 || !IsDigit(text[0]) || !IsDigit(text[1]) || !IsDigit(text[3]) || !IsDigit(text[4]) ||
      !IsDigit(text[6]) || !IsDigit(text[7]) || !IsDigit(text[8]) || !IsDigit(text[9])) {
    return std::nullopt;
  }
  return DateFields{TwoDigits(text, 0), TwoDigits(text, 3),
                    static_cast<std::int16_t>(TwoDigits(text, 6) * 100 + TwoDigits(text, 8))};
}

struct TimeFields {
  std::int16_t hour;
  std::int16_t minute;
  std::int16_t second;
};

// Hour, minute and second of an 8-character text with digits in
// characters 1-2, 4-5 and 7-8; nothing for any other text.
constexpr std::optional<TimeFields> PlainTimeFields(std::string_view text) {
  if (text.size() != 8 || !IsDigit(text[0]) || !IsDigit(text[1]) || !IsDigit(text[3]) || !IsDigit(text[4]) ||
      !IsDigit(text[6]) || !IsDigit(text[7])) {
    return std::nullopt;
  }
  return TimeFields{TwoDigits(text, 0), TwoDigits(text, 3), TwoDigits(text, 6)};
}

// The day number of the fields, as Date2Julian computes it; refuses years
// before 1583. Inline, for the routines that take two day numbers at once.
[[nodiscard]] inline std::int32_t JulianOfFields(std::int16_t month, std::int16_t day, std::int16_t year) {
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

}  // namespace daytrigger::calendar::detail
