// The signal-time cursor bytes for every row and column of the screen and
// for the widest numbers they can carry, against the same bytes formed by
// the standard library.
#include "cursor_sequence.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "decimal.hpp"

namespace {

using daytrigger::console::CursorSequence;

std::string Expected(unsigned row, unsigned column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H\x1b[?25h";
}

TEST(CursorSequence, PlacesTheCursorAtEveryRowAndColumnThenShowsIt) {
  for (unsigned row = 1; row <= 25; ++row) {
    for (unsigned column = 1; column <= 80; ++column) {
      ASSERT_EQ(CursorSequence(row, column, true).Bytes(), Expected(row, column)) << row << "," << column;
    }
  }
  for (const unsigned wide : {99U, 100U, 999U, 1000U, 65535U, UINT_MAX}) {
    EXPECT_EQ(CursorSequence(wide, wide, true).Bytes(), Expected(wide, wide)) << wide;
  }
}

TEST(CursorSequence, WhereItMayNotMoveTheCursorOnlyShowsIt) {
  EXPECT_EQ(CursorSequence(24, 80, false).Bytes(), "\x1b[?25h");
}

TEST(Decimal, WritesTheDigitsOfEveryCount) {
  char digits[daytrigger::console::kMostDecimalDigits];
  for (unsigned value = 0; value <= 100'000; ++value) {
    ASSERT_EQ(std::string(digits, daytrigger::console::WriteDecimal(value, digits)), std::to_string(value));
  }
  EXPECT_EQ(std::string(digits, daytrigger::console::WriteDecimal(UINT_MAX, digits)), std::to_string(UINT_MAX));
}

}  // namespace
