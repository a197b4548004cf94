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

namespace calendar {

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

}  // namespace calendar
