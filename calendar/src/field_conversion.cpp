// The field conversion rule: how a field of a date or time text becomes a
// signed 16-bit value.
//
//   1. Leading space, TAB and line feed are skipped.
//   2. "&H" (hexadecimal), "&O" or "&" (octal) introduce a whole number in
//      another base, with an optional sign directly after the prefix.
//   3. Otherwise a decimal number: sign, digits with at most one point, and
//      an E or D exponent; space, TAB, LF and CR are ignored inside it. Only
//      the first 18 significant digits count; the value is the nearest IEEE
//      double.
//   4. The number ends at the first character that cannot continue it; at
//      most 255 characters are looked at.
//   5. A "%" or "&" type mark after the number demands a whole number of 16
//      or 32 bits, otherwise error 13 "Type mismatch".
//   6. The value is rounded half to even; outside -32768..32767 it is error 6
//      "Overflow".
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "daytrigger/calendar.hpp"
#include "field_conversion_general.hpp"
#include "plain_fields.hpp"

namespace daytrigger::calendar {
namespace {

constexpr std::size_t kLookLimit = 255;
constexpr std::size_t kSignificantDigits = 18;
constexpr std::int32_t kExponentCeiling = 32767;

constexpr bool IsLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Blanks that a decimal number ignores anywhere within itself.
constexpr bool IsNumberBlank(char c) { return IsLeadingBlank(c) || c == '\r'; }

using detail::IsDigit;

constexpr char Capital(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Value of c as a digit of base 8 or 16, or -1.
constexpr int DigitValue(char c, int base) {
  if (c >= '0' && c <= '7') {
    return c - '0';
  }
  if (base == 16) {
    if (c == '8' || c == '9') {
      return c - '0';
    }
    const char upper = Capital(c);
    if (upper >= 'A' && upper <= 'F') {
      return upper - 'A' + 10;
    }
  }
  return -1;
}

// Rule 6: round half to even, then demand the signed 16-bit range.
std::int16_t RoundToField(double value) {
  // Rejects infinities and NaN as well as every value that cannot round
  // into range (the negated form is what lets NaN through no comparison).
  if (!(value > -32769.0 && value < 32768.0)) {  // NOLINT(readability-simplify-boolean-expr)
    throw FieldError(FieldError::kOverflow);
  }
  const double below = std::floor(value);
  const double fraction = value - below;  // exact: |value| is small
  double rounded = below;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) {
    rounded = below + 1.0;
  }
  if (rounded < -32768.0 || rounded > 32767.0) {
    throw FieldError(FieldError::kOverflow);
  }
  return static_cast<std::int16_t>(rounded);
}

// Rule 2, given the text after the "&".
std::int16_t ConvertOtherBase(std::string_view afterAmpersand) {
  int base = 8;
  std::size_t prefix = 0;
  if (!afterAmpersand.empty()) {
    const char letter = Capital(afterAmpersand.front());
    if (letter == 'H') {
      base = 16;
      prefix = 1;
    } else if (letter == 'O') {
      prefix = 1;
    }
  }
  const std::string_view text = afterAmpersand.substr(prefix).substr(0, kLookLimit);

  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Digits beyond 32 bits leave no 32-bit value: such a number fails either
  // the "&" type mark or the range of rule 6.
  std::uint64_t magnitude = 0;
  bool beyond32Bits = false;
  for (; i < text.size(); ++i) {
    // cppcheck-suppress containerOutOfBounds ; i < text.size() holds here (cppcheck 2.22 loses the loop's bound)
    const int digit = DigitValue(text[i], base);
    if (digit < 0) {
      break;
    }
    if (!beyond32Bits) {
      magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
      beyond32Bits = magnitude > 0xFFFF'FFFFULL;
    }
  }
  const bool hasMark = i < text.size();
  // cppcheck-suppress containerOutOfBounds ; read only when hasMark, that is when i < text.size()
  const char mark = hasMark ? text[i] : '\0';

  const auto low32 = static_cast<std::uint32_t>(magnitude);
  const std::uint32_t bits = negative ? 0U - low32 : low32;
  const bool sixteenBit = !beyond32Bits && bits <= 0xFFFFU && (!hasMark || mark != '&');

  if (hasMark && mark == '%' && !sixteenBit) {
    throw FieldError(FieldError::kTypeMismatch);
  }
  if (hasMark && mark == '&' && beyond32Bits) {
    throw FieldError(FieldError::kTypeMismatch);
  }
  if (sixteenBit) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
  }
  if (beyond32Bits) {
    throw FieldError(FieldError::kOverflow);
  }
  const auto value = static_cast<std::int32_t>(bits);  // two's complement, as C++20 defines
  if (value < -32768 || value > 32767) {
    throw FieldError(FieldError::kOverflow);
  }
  return static_cast<std::int16_t>(value);
}

// The decimal number read by rule 3, before its value is formed.
struct DecimalNumber {
  std::array<char, kSignificantDigits> digits{};
  std::size_t digitCount = 0;   // significant digits kept
  std::int64_t placeShift = 0;  // power of ten applied to the kept digits
  std::int32_t exponent = 0;    // written exponent, capped at 32767
  bool exponentNegative = false;
  bool negative = false;
  bool sawMantissaDigit = false;
  bool sawPoint = false;
  bool sawExponentLetter = false;
};

double ValueOf(const DecimalNumber& number) {
  if (number.digitCount == 0) {
    return 0.0;
  }
  const std::int64_t power = number.placeShift + (number.exponentNegative ? -number.exponent : number.exponent);
  const auto order = power + static_cast<std::int64_t>(number.digitCount);
  if (order > 400) {
    return HUGE_VAL;
  }
  if (order < -400) {
    return 0.0;
  }
  // "DDDDDDe-NNN": at most 18 digits, "e" and a sign with up to 3 digits.
  std::array<char, kSignificantDigits + 8> text{};
  std::size_t length = number.digitCount;
  for (std::size_t k = 0; k < length; ++k) {
    text[k] = number.digits[k];
  }
  text[length++] = 'e';
  const auto exponentEnd = std::to_chars(text.data() + length, text.data() + text.size(), power);
  double value = 0.0;
  const auto result = std::from_chars(text.data(), exponentEnd.ptr, value);
  if (result.ec == std::errc::result_out_of_range) {
    return order > 0 ? HUGE_VAL : 0.0;
  }
  return value;
}

// Rules 3 to 6, given the field after its leading blanks, cut to 255 bytes.
std::int16_t ConvertDecimal(std::string_view text) {
  DecimalNumber number;
  std::size_t i = 0;
  const auto skipBlanks = [&] {
    while (i < text.size() && IsNumberBlank(text[i])) {
      ++i;
    }
  };

  skipBlanks();
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    number.negative = text[i] == '-';
    ++i;
  }
  for (skipBlanks(); i < text.size(); skipBlanks()) {
    const char c = text[i];
    if (IsDigit(c)) {
      number.sawMantissaDigit = true;
      if (number.digitCount == 0 && c == '0') {
        // A leading zero is not significant, but after the point it is a place.
        number.placeShift -= number.sawPoint ? 1 : 0;
      } else if (number.digitCount < kSignificantDigits) {
        number.digits[number.digitCount++] = c;
        number.placeShift -= number.sawPoint ? 1 : 0;
      } else {
        // Past 18 significant digits: still a place before the point.
        number.placeShift += number.sawPoint ? 0 : 1;
      }
      ++i;
    } else if (c == '.' && !number.sawPoint) {
      number.sawPoint = true;
      ++i;
    } else {
      break;
    }
  }
  if (i < text.size() && (Capital(text[i]) == 'E' || Capital(text[i]) == 'D')) {
    number.sawExponentLetter = true;
    ++i;
    skipBlanks();
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      number.exponentNegative = text[i] == '-';
      ++i;
    }
    for (skipBlanks(); i < text.size() && IsDigit(text[i]); skipBlanks()) {
      const std::int32_t grown = number.exponent * 10 + (text[i] - '0');
      number.exponent = grown > kExponentCeiling ? kExponentCeiling : grown;
      ++i;
    }
  }
  skipBlanks();

  const double magnitude = ValueOf(number);
  const double value = number.negative ? -magnitude : magnitude;
  if (i < text.size() && (text[i] == '%' || text[i] == '&')) {
    const bool whole = number.sawMantissaDigit && !number.sawPoint && !number.sawExponentLetter;
    const bool sixteen = text[i] == '%';
    const double lowest = sixteen ? -32768.0 : -2147483648.0;
    const double highest = sixteen ? 32767.0 : 2147483647.0;
    if (!whole || value < lowest || value > highest) {
      throw FieldError(FieldError::kTypeMismatch);
    }
  }
  return RoundToField(value);
}

}  // namespace

namespace detail {

std::int16_t ConvertFieldGeneral(std::string_view field) {
  std::size_t start = 0;
  while (start < field.size() && IsLeadingBlank(field[start])) {
    ++start;
  }
  const std::string_view rest = field.substr(start);
  if (!rest.empty() && rest.front() == '&') {
    return ConvertOtherBase(rest.substr(1));
  }
  return ConvertDecimal(rest.substr(0, kLookLimit));
}

}  // namespace detail

std::int16_t ConvertField(std::string_view field) {
  // Fast path for the common field of one to four plain digits, which the
  // general rule reads as exactly that number.
  if (!field.empty() && field.size() <= 4) {
    std::int16_t value = 0;
    std::size_t digits = 0;
    while (digits < field.size() && IsDigit(field[digits])) {
      value = static_cast<std::int16_t>(value * 10 + (field[digits] - '0'));
      ++digits;
    }
    if (digits == field.size()) {
      return value;
    }
  }
  return detail::ConvertFieldGeneral(field);
}

const char* FieldError::what() const noexcept {
  switch (errorNumber_) {
    case kOverflow:
      return "Overflow";
    case kTypeMismatch:
      return "Type mismatch";
    default:
      return "Field error";
  }
}

}  // namespace daytrigger::calendar
