/*
 * Checks that the month, day and year of a date text are cut out by character position, not by
 * looking for separators, and then converted as numbers. One parameterized test reads all three
 * fields of each text in a table. The plain tests after it show where a field ends and that an
 * error in one field leaves the others readable.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "daytrigger/calendar.hpp"

namespace {

struct FieldsCase {
  std::string text;
  std::int16_t month;
  std::int16_t day;
  std::int16_t year;
};

// The table's runs are registered as Examples/DateFields, so the plain TESTs below can use the
// name DateFields without this fixture.
class DateFields : public testing::TestWithParam<FieldsCase> {};

TEST_P(DateFields, AreReadByFixedPositions) {
  const auto& c = GetParam();
  EXPECT_EQ(daytrigger::calendar::DateMonth(c.text), c.month);
  EXPECT_EQ(daytrigger::calendar::DateDay(c.text), c.day);
  EXPECT_EQ(daytrigger::calendar::DateYear(c.text), c.year);
}

// Characters 1-2, 4-5 and 7 onward count: "1-1-1990" is cut into "1-", "-1" and "90", hence 1, -1
// and 90, while "1234561990" needs no separators.
INSTANTIATE_TEST_SUITE_P(Examples, DateFields,
                         testing::Values(FieldsCase{"01-01-1980", 1, 1, 1980}, FieldsCase{"", 0, 0, 0},
                                         FieldsCase{"12-31", 12, 31, 0}, FieldsCase{"1-1-1990", 1, -1, 90},
                                         FieldsCase{" 1- 1-1990", 1, 1, 1990}, FieldsCase{"01-01-19 99", 1, 1, 1999},
                                         FieldsCase{"07/04/1776", 7, 4, 1776}, FieldsCase{"1", 1, 0, 0},
                                         FieldsCase{"01-0", 1, 0, 0}, FieldsCase{"01-01-", 1, 1, 0},
                                         FieldsCase{"xx-yy-&H7D0", 0, 0, 2000}, FieldsCase{"01-01-2E3", 1, 1, 2000},
                                         FieldsCase{"01-01-1990.5", 1, 1, 1990}, FieldsCase{"01-01-1991.5", 1, 1, 1992},
                                         FieldsCase{"01-01-1990ABC", 1, 1, 1990}, FieldsCase{"01-01-2000%", 1, 1, 2000},
                                         FieldsCase{"1234561990", 12, 45, 1990}, FieldsCase{"01-5", 1, 5, 0},
                                         FieldsCase{"01-01-7", 1, 1, 7}));

// Nothing past a field's last character counts, also where it would
// continue the number: an exponent's digits, a point's, a type mark.
TEST(DateFields, EndWithTheirLastCharacter) {
  // The field is "1E", an exponent without digits; read on to the 5 it would be 100000, too large
  // for a field.
  EXPECT_EQ(daytrigger::calendar::DateMonth("1E5-01-1990"), 1);
  EXPECT_EQ(daytrigger::calendar::DateMonth("1.5-01-1990"), 1);
  EXPECT_EQ(daytrigger::calendar::DateDay("01-1E5-1990"), 1);
  EXPECT_EQ(daytrigger::calendar::DateDay("01-2.5-1990"), 2);
  EXPECT_EQ(daytrigger::calendar::DateDay("01-&7&-1990"), 7);
  EXPECT_EQ(daytrigger::calendar::DateMonth("&H&-01-1990"), 0);
}

TEST(DateFields, ReadOnlyTheirOwnField) {
  // The month field is refused, yet the day and year fields read normally.
  EXPECT_THROW((void)daytrigger::calendar::DateMonth("%1-01-1990"), daytrigger::calendar::FieldError);
  EXPECT_EQ(daytrigger::calendar::DateDay("%1-01-1990"), 1);
  EXPECT_EQ(daytrigger::calendar::DateYear("%1-01-1990"), 1990);
}

}  // namespace
