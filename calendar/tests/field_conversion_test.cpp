/*
 * Pins down how a text field becomes a 16-bit number or an error. Tables of cases, each for one
 * aspect of the rule, feed a single parameterized test, which asks both ConvertField and
 * ConvertFieldGeneral for the expected values and ConvertField for the expected errors. Plain
 * tests then loop over sets too long for a table: the digits of the other bases and every digit
 * text of up to four characters. The last test fixes the message texts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "daytrigger/calendar.hpp"
#include "field_conversion_general.hpp"

namespace {

// A field and its value, or the error that the rule gives for it.
struct Case {
  // Takes int so that the tables can use plain literals. The cast does not check the range, so an
  // expected value must itself lie within -32768 to 32767.
  Case(std::string text, int value) : field(std::move(text)), expected(static_cast<std::int16_t>(value)) {}
  Case(std::string text, daytrigger::calendar::FieldError error) : field(std::move(text)), expected(error) {}

  std::string field;
  // The alternative held decides which branch of the test runs.
  std::variant<std::int16_t, daytrigger::calendar::FieldError> expected;
};

// GoogleTest finds this operator through the type's namespace and uses it to print a case. Bytes
// outside printable ASCII are written as hexadecimal escapes, so carriage returns and tabs stay
// visible in a failure message.
std::ostream& operator<<(std::ostream& out, const Case& c) {
  out << '"';
  for (const char ch : c.field) {
    if (ch >= 32 && ch < 127) {
      out << ch;
    } else {
      // Where char is signed, a byte above 127 would widen to FFFFFFxx; the mask keeps its own two
      // digits. std::hex stays in force on a stream, hence the std::dec after it.
      out << "\\x" << std::hex << (static_cast<unsigned>(ch) & 0xFFU) << std::dec;
    }
  }
  return out << '"';
}

std::string Padded(std::string head, std::size_t blanks, std::string tail) {
  return head + std::string(blanks, ' ') + tail;
}

const daytrigger::calendar::FieldError kMismatch{daytrigger::calendar::FieldError::kTypeMismatch};
const daytrigger::calendar::FieldError kOverflow{daytrigger::calendar::FieldError::kOverflow};

class FieldConversion : public testing::TestWithParam<Case> {};

TEST_P(FieldConversion, GivesTheRulesValueOrError) {
  const Case& c = GetParam();
  // A value must come out of both routes, so that the shortcut for simple fields cannot drift away
  // from the general rule.
  if (const auto* value = std::get_if<std::int16_t>(&c.expected)) {
    EXPECT_EQ(daytrigger::calendar::ConvertField(c.field), *value);
    EXPECT_EQ(daytrigger::calendar::detail::ConvertFieldGeneral(c.field), *value);
  } else {
    const auto wanted = std::get<daytrigger::calendar::FieldError>(c.expected).errorNumber();
    try {
      (void)daytrigger::calendar::ConvertField(c.field);
      // Reached only when the call returned normally. An exception of another type is not caught
      // here and fails the test through GoogleTest.
      ADD_FAILURE() << "no error, wanted error " << int{wanted};
    } catch (const daytrigger::calendar::FieldError& error) {
      EXPECT_EQ(int{error.errorNumber()}, int{wanted});
    }
  }
}

// A text without digits is 0, not an error. One sign is accepted; in "+-5" the second sign ends
// the number before any digit, which also leaves 0.
INSTANTIATE_TEST_SUITE_P(LeadingBlanksAndPlainNumbers, FieldConversion,
                         testing::Values(Case{"", 0}, Case{"12", 12}, Case{" 1", 1}, Case{"\t\n5", 5},
                                         Case{"32767", 32767}, Case{"-32768", -32768},
                                         Case{"0000000000000000000000007", 7}, Case{"abc", 0}, Case{"+", 0},
                                         Case{"-", 0}, Case{"+-5", 0}));

// Carriage return is no leading blank but is ignored inside a number, so a
// field may start with it before the sign; blanks may also stand between
// the exponent letter, its sign and its digits.
INSTANTIATE_TEST_SUITE_P(BlanksInsideDecimals, FieldConversion,
                         testing::Values(Case{"1 9 9 0", 1990}, Case{"- 5", -5}, Case{"\r5", 5}, Case{"1\r\n2", 12},
                                         Case{"2 E 3", 2000}, Case{"19 99", 1999}, Case{"\r-5", -5}, Case{"\r\r+7", 7},
                                         Case{"-\r5", -5}, Case{"+ \t\n\r7", 7}, Case{"100E -2", 1},
                                         Case{"2E\r+3", 2000}, Case{"30E- 1", 3}, Case{"1E \t-\r1", 0},
                                         Case{"3 .\r5", 4}));

// D works as an exponent letter like E, and an exponent without digits counts as none, so "2E+" is
// 2. Without a digit before it the letter starts nothing: "E5" is 0. "25E-1" is 2.5 and goes to
// the even 2. A zero stays zero under any exponent, as "0E99999" shows.
INSTANTIATE_TEST_SUITE_P(PointsAndExponents, FieldConversion,
                         testing::Values(Case{".5", 0}, Case{"5.", 5}, Case{"1.2.3", 1}, Case{"2E3", 2000},
                                         Case{"2e3", 2000}, Case{"2D2", 200}, Case{"2d2", 200}, Case{"2E", 2},
                                         Case{"2E+", 2}, Case{"25E-1", 2}, Case{"E5", 0}, Case{".E5", 0},
                                         Case{"1E-400", 0}, Case{"0E99999", 0}, Case{"0.000000000000000000001", 0},
                                         Case{"1E99999999", kOverflow}, Case{"1E400", kOverflow}));

// Beyond a double's range a number is still a number too large for a field;
// below it, a value that rounds to 0.
INSTANTIATE_TEST_SUITE_P(BeyondADoublesRange, FieldConversion,
                         testing::Values(Case{"1E308", kOverflow}, Case{"1E309", kOverflow}, Case{"-1E309", kOverflow},
                                         Case{"17976931348623159E292", kOverflow}, Case{"1E399", kOverflow},
                                         Case{"1E401", kOverflow}, Case{".1E310", kOverflow},
                                         Case{"1000000000E300", kOverflow}, Case{"1E-324", 0}, Case{"-1E-330", 0},
                                         Case{"1E-399", 0}, Case{"1E-401", 0}, Case{"100000E-405", 0}));

// An unexpected character ends the number silently. That includes ! and #, unlike the marks % and
// &, which can turn a field into a type mismatch.
INSTANTIATE_TEST_SUITE_P(EndOfNumber, FieldConversion,
                         testing::Values(Case{"12AB", 12}, Case{"1-2", 1}, Case{"3/4", 3}, Case{"1990ABC", 1990},
                                         Case{"2000!", 2000}, Case{"2000#", 2000}, Case{"7:", 7}));

// Half to even at both signs, after rounding to the nearest double.
INSTANTIATE_TEST_SUITE_P(Rounding, FieldConversion,
                         testing::Values(Case{"2.5", 2}, Case{"3.5", 4}, Case{"-2.5", -2}, Case{"-3.5", -4},
                                         Case{"0.5", 0}, Case{"-0.5", 0}, Case{"1.5", 2}, Case{"2.51", 3},
                                         Case{"1990.5", 1990}, Case{"1991.5", 1992}, Case{"3.4999999999999999", 4},
                                         Case{"-32768.5", -32768}, Case{"32767.4", 32767}, Case{"32767.5", kOverflow},
                                         Case{"32767.49999999999999", kOverflow}, Case{"-32768.6", kOverflow},
                                         Case{"32768", kOverflow}, Case{"-32769", kOverflow},
                                         Case{"99999999999999999999", kOverflow}));

// Only 18 significant digits count. Just above the halfway point between the
// doubles 2.5 and 2.5 + 2^-51 the whole text would round up to 3; cut to 18
// digits it lies below that point, reads as 2.5 and goes to the even 2.
INSTANTIATE_TEST_SUITE_P(SignificantDigits, FieldConversion,
                         testing::Values(Case{"2.500000000000000223", 2}, Case{"2.50000000000000023", 3},
                                         Case{"0.0000000000000000000000000000032767E34", 32767},
                                         Case{"1000000000000000000000E-18", 1000},
                                         Case{"3276700000000000000000000E-20", 32767}));

// After the ampersand H means hexadecimal, and O or nothing means octal, so "&17" is 15 and "&18"
// stops before the 8 at 1. Four hexadecimal digits are read as a signed 16-bit pattern: "&HFFFF"
// is -1. A trailing & makes the pattern 32 bits wide, so "&HFFFF&" is 65535 and overflows, while
// "&HFFFFFFFF&" is -1 again. A blank right after the prefix ends the number, unlike in decimals.
INSTANTIATE_TEST_SUITE_P(OtherBases, FieldConversion,
                         testing::Values(Case{"&H7D0", 2000}, Case{"&h7d0", 2000}, Case{"&HFFFF", -1},
                                         Case{"&H8000", -32768}, Case{"&H7FFF", 32767}, Case{"&O17", 15},
                                         Case{"&o17", 15}, Case{"&17", 15}, Case{"&18", 1}, Case{"&H", 0}, Case{"&", 0},
                                         Case{"&H-1", -1}, Case{"&-10", -8}, Case{"&H+10", 16}, Case{"&H 1", 0},
                                         Case{" &H10", 16}, Case{"&HFFFFFFFF&", -1}, Case{"&HFFFF8000&", -32768},
                                         Case{"&HFFFF&", kOverflow}, Case{"&H7FFF&", 32767}, Case{"&H8000&", kOverflow},
                                         Case{"&HFFFF7FFF&", kOverflow}, Case{"&H10000", kOverflow},
                                         Case{"&H100000000", kOverflow}, Case{"&H-8001", kOverflow}));

// % asks for a 16-bit whole number and & for a 32-bit one. A number that does not fit its mark is
// a type mismatch, so "32768%" differs from the unmarked "32768", which overflows. "70000&" fits
// its mark but not the field, and that is an overflow. A point or exponent before a mark is a
// mismatch even when the value is whole, as in "2000.%". A mark without digits is one too, except
// after a base prefix: "&H%" is 0.
INSTANTIATE_TEST_SUITE_P(TypeMarks, FieldConversion,
                         testing::Values(Case{"2000%", 2000}, Case{"-32768%", -32768}, Case{"5 %", 5},
                                         Case{"&HFFFF%", -1}, Case{"&H%", 0}, Case{"2000&", 2000},
                                         Case{"2000.%", kMismatch}, Case{"%1", kMismatch}, Case{"-%", kMismatch},
                                         Case{"2E3%", kMismatch}, Case{"2.0&", kMismatch}, Case{"32768%", kMismatch},
                                         Case{"&H10000%", kMismatch}, Case{"&H-1%", kMismatch},
                                         Case{"&H100000000&", kMismatch}, Case{"2147483648&", kMismatch},
                                         Case{"-2147483649&", kMismatch}, Case{"70000&", kOverflow},
                                         Case{"2147483647&", kOverflow}));

// At most 255 characters are looked at, counted after the leading blanks or,
// for another base, after the prefix.
INSTANTIATE_TEST_SUITE_P(LookLimit, FieldConversion,
                         testing::Values(Case{Padded("1", 253, "2"), 12}, Case{Padded("1", 254, "2"), 1},
                                         Case{Padded("   1", 253, "2"), 12}, Case{Padded("1.5", 251, "%"), kMismatch},
                                         Case{Padded("1.5", 252, "%"), 2}, Case{"&H" + std::string(254, '0') + "1", 1},
                                         Case{"&H" + std::string(255, '0') + "1", 0},
                                         Case{"&H" + std::string(254, '0') + "1%", 1},
                                         Case{"&H" + std::string(255, '0') + "1%", 0},
                                         Case{"&H" + std::string(251, '0') + "FFFF&", -1}));

// Every digit of each base in both letter cases, and the characters next to
// them, which end the number.
TEST(FieldConversionOtherBases, TakeEveryDigitOfTheirBaseInEitherCase) {
  const std::string hexDigits = "0123456789abcdef";
  for (int value = 0; value < 16; ++value) {
    const char lower = hexDigits[static_cast<std::size_t>(value)];
    // Only letters have a second case; the digits 0 to 9 are tested twice unchanged.
    const char upper = static_cast<char>(lower >= 'a' ? lower - 'a' + 'A' : lower);
    // The leading 1 proves that the digit was taken: "&H10" must give 16, whereas a digit left out
    // would give 1.
    for (const std::string& field : {std::string("&H1") + lower, std::string("&h1") + upper}) {
      EXPECT_EQ(daytrigger::calendar::ConvertField(field), 16 + value) << field;
    }
    if (value < 8) {
      EXPECT_EQ(daytrigger::calendar::ConvertField(std::string("&O1") + lower), 8 + value) << lower;
    }
  }
  // These are the direct neighbours of the ranges 0-9, A-F and a-f in ASCII, where a range check
  // that is off by one would show.
  for (const char after : {'/', ':', '@', 'G', '`', 'g'}) {
    EXPECT_EQ(daytrigger::calendar::ConvertField(std::string("&H1") + after), 1) << after;
  }
  // The 8 is the first character past the octal digits, and the letters would count only in
  // hexadecimal. Both octal prefixes must stop before them.
  for (const char after : {'8', '9', 'A', 'a'}) {
    EXPECT_EQ(daytrigger::calendar::ConvertField(std::string("&O1") + after), 1) << after;
    EXPECT_EQ(daytrigger::calendar::ConvertField(std::string("&1") + after), 1) << after;
  }
}

TEST(FieldConversionFastPath, AgreesWithTheGeneralRuleForEveryShortDigitField) {
  for (int length = 1; length <= 4; ++length) {
    // Becomes 10 to the power of length, so the four rounds cover 10, 100, 1000 and 10000 fields,
    // 11110 in all.
    int limit = 1;
    for (int k = 0; k < length; ++k) {
      limit *= 10;
    }
    for (int n = 0; n < limit; ++n) {
      std::string text = std::to_string(n);
      // Zeros on the left bring the text to the full length, so 7 at length 3 is "007". Since n is
      // below the limit, its text is never longer than length and the unsigned subtraction cannot
      // wrap.
      text.insert(0, static_cast<std::size_t>(length) - text.size(), '0');
      ASSERT_EQ(daytrigger::calendar::ConvertField(text), daytrigger::calendar::detail::ConvertFieldGeneral(text))
          << text;
    }
  }
}

// EXPECT_STREQ compares the characters; EXPECT_EQ on what() would compare pointers.
TEST(FieldErrorMessage, NamesTheError) {
  EXPECT_STREQ(kMismatch.what(), "Type mismatch");
  EXPECT_STREQ(kOverflow.what(), "Overflow");
}

}  // namespace
