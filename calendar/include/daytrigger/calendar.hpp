// The calendar library: date texts "MM-DD-YYYY", time texts "HH:MM:SS",
// day numbers (Julian day numbers of Gregorian dates), weekday and month
// names, validity, day counts and second counts since 01-01-1980.
//
// The library is pure: it performs no I/O. The two ways in which one of its
// routines ends the program are exceptions that the program's main routine
// turns into the required behaviour:
//   - Refusal: the routine refuses its input; what() is the one-line message
//     that the program writes at the cursor before it ends normally.
//   - FieldError: a text field that the field conversion rule refuses;
//     errorNumber() is 13 ("Type mismatch") or 6 ("Overflow").
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace daytrigger::calendar {

// A routine refused its input. what() is the exact one-line message.
class Refusal : public std::exception {
 public:
  explicit Refusal(const char* message) noexcept : message_(message) {}
  [[nodiscard]] const char* what() const noexcept override { return message_; }

 private:
  const char* message_;
};

// A date or time field was refused by the field conversion rule.
class FieldError : public std::exception {
 public:
  static constexpr std::uint8_t kOverflow = 6;
  static constexpr std::uint8_t kTypeMismatch = 13;

  explicit FieldError(std::uint8_t errorNumber) noexcept : errorNumber_(errorNumber) {}
  [[nodiscard]] std::uint8_t errorNumber() const noexcept { return errorNumber_; }
  [[nodiscard]] const char* what() const noexcept override;

 private:
  std::uint8_t errorNumber_;
};

// The field conversion rule: the one way in which a field of a date or time
// text becomes a signed 16-bit value. Throws FieldError.
[[nodiscard]] std::int16_t ConvertField(std::string_view field);

// --- Date fields, day numbers and weekday ---------------------------------

// Month from characters 1-2, day from characters 4-5, year from character 7
// to the end. Positions beyond the end of the text contribute nothing.
[[nodiscard]] std::int16_t DateMonth(std::string_view dateText);
[[nodiscard]] std::int16_t DateDay(std::string_view dateText);
[[nodiscard]] std::int16_t DateYear(std::string_view dateText);

// Day number of a date text; 01-01-1980 is 2444240. The date is not checked
// for being a real calendar date. Refuses years before 1583.
[[nodiscard]] std::int32_t Date2Julian(std::string_view dateText);

// "Monday" to "Sunday" for the date text.
[[nodiscard]] std::string DayName(std::string_view dateText);

// --- Dates from day numbers, validity, month names and day counts --------

// "MM-DD-YYYY" from the magnitudes of the values, zero-padded, keeping the
// last two (month, day) or four (year) digits. Never fails.
[[nodiscard]] std::string MDY2Date(std::int16_t month, std::int16_t day, std::int16_t year);

// The date text of a day number, the inverse of Date2Julian for every date
// from 01-01-1583 to 12-31-9999. Defined for every std::int32_t.
[[nodiscard]] std::string Julian2Date(std::int32_t dayNumber);

// -1 when the date text is a real Gregorian date written exactly as
// Julian2Date writes it, 0 otherwise. Refuses years before 1583.
[[nodiscard]] std::int16_t DateValid(std::string_view dateText);

// "January" to "December" by the first two characters, "?MonthName?" for
// anything else. A text whose length is not 10 is replaced by "MM-DD-YYYY".
[[nodiscard]] std::string MonthName(std::string& dateText);

// The number of days between two date texts, never negative.
[[nodiscard]] std::int32_t DaysBetween(std::string_view first, std::string_view second);

// The ordinal day in the year (01-01 is 1), cut to 16 bits.
[[nodiscard]] std::int16_t DayOfYear(std::string_view dateText);

// The ordinal day in the century (01-01-1900 and 01-01-2000 are 1).
[[nodiscard]] std::int32_t DayOfCentury(std::string_view dateText);

// --- Times of day and second counts -----------------------------------------

// "HH:MM:SS" from the magnitudes of the values, each cut to two digits.
[[nodiscard]] std::string HMS2Time(std::int16_t hour, std::int16_t minute, std::int16_t second);

// The hour from characters 1-2, the minute from 4-5, the second from 7 to
// the end of a time text.
[[nodiscard]] std::int16_t TimeHour(std::string_view timeText);
[[nodiscard]] std::int16_t TimeMinute(std::string_view timeText);
[[nodiscard]] std::int16_t TimeSecond(std::string_view timeText);

// Seconds since 01-01-1980 00:00:00 of a time and a date; the second is read
// from the last two characters of the time text. Refuses dates outside
// 01-01-1980 to 12-31-2047.
[[nodiscard]] std::int32_t TimeDate2Second(std::string_view timeText, std::string_view dateText);

// The date text of a second count (the division truncates toward zero).
[[nodiscard]] std::string Second2Date(std::int32_t seconds);

// The time of day of a second count; "HH:MM:SS" itself for 0 and below.
[[nodiscard]] std::string Second2Time(std::int32_t seconds);

}  // namespace daytrigger::calendar
