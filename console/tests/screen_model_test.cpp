/*
 * Checks the in-memory 25 by 80 screen without a terminal: each test moves the cursor, writes text
 * and compares rows and cursor positions. Rows 1 to 24 form a text window that scrolls, while row
 * 25 stays in place and a line end there leads back to row 24. Two positions are followed: Cursor
 * is where the next text goes, and PlacedCursor is where the terminal's cursor belongs. Most tests
 * start from a cleared screen, because cells never written count as unknown and not as blank.
 */
#include "console/screen_model.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "support/rows.hpp"

namespace {

using daytrigger::console::CursorPosition;
using daytrigger::console::ScreenModel;

// The text of one row, trailing blanks removed; cells never written show "~".
std::string Row(const ScreenModel& screen, std::int16_t row) { return testing_support::ModelRow(screen, row, '~'); }

// After this every cell is known and blank and the cursor is at row 1, column 1.
ScreenModel Cleared() {
  ScreenModel screen;
  screen.Clear();
  return screen;
}

TEST(ScreenModel, StartsUnknownAndClearBlanksEveryRowIncludingTheBottomOne) {
  ScreenModel screen;
  EXPECT_EQ(Row(screen, 1), std::string(80, '~'));
  // Row 25 gets text first because scrolling leaves it alone; only a clear that covers the whole
  // screen removes it.
  ASSERT_TRUE(screen.MoveCursor(25, 1));
  screen.WriteText("bottom", false);
  screen.Clear();
  for (std::int16_t row = 1; row <= 25; ++row) {
    EXPECT_EQ(Row(screen, row), "") << row;
  }
  EXPECT_EQ(screen.Cursor(), (CursorPosition{1, 1}));
}

TEST(ScreenModel, MoveCursorAcceptsTheScreenAndRefusesEverythingElseWithoutMoving) {
  auto screen = Cleared();
  ASSERT_TRUE(screen.MoveCursor(25, 55));
  EXPECT_EQ(screen.Cursor(), (CursorPosition{25, 55}));
  ASSERT_TRUE(screen.MoveCursor(1, 80));
  // The pairs lie just outside each edge, plus a negative and the largest 16-bit value. The cursor
  // must still be at the last accepted position, 1,80, after each refusal.
  for (const auto& [row, column] : {std::pair{26, 1}, {0, 1}, {1, 0}, {1, 81}, {-1, -1}, {32767, 1}}) {
    EXPECT_FALSE(screen.MoveCursor(static_cast<std::int16_t>(row), static_cast<std::int16_t>(column)));
    EXPECT_EQ(screen.Cursor(), (CursorPosition{1, 80}));
  }
}

// From column 35 a text of 46 bytes ends exactly in column 80 (35 + 46 - 1). One of 47 would need
// column 81, so the whole text moves to the next row and is not split.
TEST(ScreenModel, FitsRuleKeeps46BytesAtColumn35OnTheRowAndMoves47ToTheNext) {
  auto screen = Cleared();
  ASSERT_TRUE(screen.MoveCursor(13, 35));
  screen.WriteText(std::string(46, 'a'), false);
  EXPECT_EQ(Row(screen, 13), std::string(34, ' ') + std::string(46, 'a'));
  // A full row does not move the cursor down at once; the wrap stays pending until something
  // follows.
  EXPECT_EQ(screen.Cursor().column, ScreenModel::kWrapPending);

  ASSERT_TRUE(screen.MoveCursor(15, 35));
  screen.WriteText(std::string(47, 'b'), false);
  EXPECT_EQ(Row(screen, 15), "");
  EXPECT_EQ(Row(screen, 16), std::string(47, 'b'));
  EXPECT_EQ(screen.Cursor(), (CursorPosition{16, 48}));
}

// The 80th byte leaves a wrap pending, and the line end uses it up. If both counted, the cursor
// would be on row 5 and a blank row would follow each full one.
TEST(ScreenModel, TextEndingInColumn80WithALineEndMovesDownOneRowOnly) {
  auto screen = Cleared();
  ASSERT_TRUE(screen.MoveCursor(3, 1));
  screen.WriteText(std::string(80, 'x'), true);
  EXPECT_EQ(screen.Cursor(), (CursorPosition{4, 1}));
  screen.WriteText("", true);
  EXPECT_EQ(screen.Cursor(), (CursorPosition{5, 1}));
}

TEST(ScreenModel, LongTextWrapsAndAWrapOnRow24ScrollsTheTextWindowOnly) {
  auto screen = Cleared();
  ASSERT_TRUE(screen.MoveCursor(25, 1));
  screen.WriteText("status", false);
  ASSERT_TRUE(screen.MoveCursor(1, 1));
  screen.WriteText("top", false);
  ASSERT_TRUE(screen.MoveCursor(24, 1));
  // A text that starts in column 1 is split, since no row could hold it whole. The 80 bytes fill
  // row 24, and the wrap before the first "b" scrolls rows 1 to 24 up by one.
  screen.WriteText(std::string(80, 'a') + std::string(10, 'b'), false);
  EXPECT_EQ(Row(screen, 23), std::string(80, 'a'));
  EXPECT_EQ(Row(screen, 24), std::string(10, 'b'));
  EXPECT_EQ(Row(screen, 25), "status");
  EXPECT_EQ(Row(screen, 1), "");  // "top" scrolled away
}

// The line end on row 25 scrolls the text window: row 6 becomes 5, row 19 becomes 18, and row 24
// comes in blank. The cursor returns to row 24, so later text cannot overwrite the credit line.
TEST(ScreenModel, CreditLineOnRow25ShiftsRows2To24UpAndStays) {
  auto screen = Cleared();
  ASSERT_TRUE(screen.MoveCursor(6, 28));
  screen.WriteText("banner", true);
  ASSERT_TRUE(screen.MoveCursor(19, 29));
  screen.WriteText("And today is ", false);
  screen.WriteText("TUESDAY", true);
  ASSERT_TRUE(screen.MoveCursor(25, 55));
  screen.WriteText("credit", true);
  EXPECT_EQ(Row(screen, 5), std::string(27, ' ') + "banner");
  EXPECT_EQ(Row(screen, 18), std::string(28, ' ') + "And today is TUESDAY");
  EXPECT_EQ(Row(screen, 24), "");
  EXPECT_EQ(Row(screen, 25), std::string(54, ' ') + "credit");
  EXPECT_EQ(screen.Cursor(), (CursorPosition{24, 1}));
  EXPECT_EQ(screen.PlacedCursor(), (CursorPosition{24, 1}));
}

TEST(ScreenModel, WritingOnTheBottomRowWrapsIntoTheTextWindowNotBelow) {
  auto screen = Cleared();
  ASSERT_TRUE(screen.MoveCursor(25, 75));
  // Eight bytes from column 75 would reach column 82.
  screen.WriteText("12345678", false);  // does not fit: line end first
  EXPECT_EQ(Row(screen, 25), "");
  EXPECT_EQ(Row(screen, 24), "12345678");
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores. A
// column of 81 in "to" means a pending wrap.
struct ControlCase {
  const char* name;
  CursorPosition from;
  std::string text;
  CursorPosition to;
};

class ControlBytes : public testing::TestWithParam<ControlCase> {};

TEST_P(ControlBytes, MoveTheCursorAsTheScreenRulesSay) {
  auto screen = Cleared();
  const auto& c = GetParam();
  ASSERT_TRUE(screen.MoveCursor(c.from.row, c.from.column));
  screen.WriteText(c.text, false);
  EXPECT_EQ(screen.Cursor(), c.to);
  // Unlike plain text, these bytes also take the terminal's cursor along, so both positions must
  // agree.
  EXPECT_EQ(screen.PlacedCursor(), c.to);
}

// Tab stops are 8 columns apart (1, 9, 17 and so on), so a tab from column 75 goes to 81, past the
// row. Left and right wrap between rows in the window but stop at its corners, and on row 25 the
// arrow bytes never leave the row.
INSTANTIATE_TEST_SUITE_P(
    Table, ControlBytes,
    testing::Values(
        ControlCase{"bell", {5, 5}, "\a", {5, 5}}, ControlCase{"tab", {5, 1}, "\t", {5, 9}},
        ControlCase{"tabAtStop", {5, 9}, "\t", {5, 17}}, ControlCase{"tabFrom3", {5, 3}, "\t", {5, 9}},
        ControlCase{"tabToWrap", {5, 75}, "\t", {5, 81}}, ControlCase{"lineFeed", {5, 7}, "\n", {6, 1}},
        ControlCase{"return", {5, 7}, "\r", {6, 1}}, ControlCase{"home", {9, 9}, "\v", {1, 1}},
        ControlCase{"formFeed", {9, 9}, "\f", {1, 1}}, ControlCase{"right", {5, 5}, "\x1c", {5, 6}},
        ControlCase{"rightWraps", {5, 80}, "\x1c", {6, 1}}, ControlCase{"rightStaysOn24", {24, 80}, "\x1c", {24, 80}},
        ControlCase{"rightStaysOn25", {25, 80}, "\x1c", {25, 80}}, ControlCase{"left", {5, 5}, "\x1d", {5, 4}},
        ControlCase{"leftWraps", {5, 1}, "\x1d", {4, 80}}, ControlCase{"leftStaysOn1", {1, 1}, "\x1d", {1, 1}},
        ControlCase{"leftStaysOn25", {25, 1}, "\x1d", {25, 1}}, ControlCase{"up", {5, 5}, "\x1e", {4, 5}},
        ControlCase{"upStaysOn1", {1, 5}, "\x1e", {1, 5}}, ControlCase{"upStaysOn25", {25, 5}, "\x1e", {25, 5}},
        ControlCase{"down", {5, 5}, "\x1f", {6, 5}}, ControlCase{"downStaysOn24", {24, 5}, "\x1f", {24, 5}},
        ControlCase{"downStaysOn25", {25, 5}, "\x1f", {25, 5}}, ControlCase{"lineFeedOn25", {25, 5}, "\n", {24, 1}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ScreenModel, ControlBytesAreNotDrawnAndOtherLowBytesAre) {
  auto screen = Cleared();
  // The bell rings without taking a cell, so six bytes fill five columns.
  screen.WriteText(std::string("a\a\x01\x1b\x7f\xff", 6), false);
  EXPECT_EQ(Row(screen, 1), std::string("a\x01\x1b\x7f\xff", 5));
  EXPECT_EQ(screen.TakeEvents().bells, 1);
  screen.WriteText("xy\tz", false);
  // "xy" takes columns 6 and 7, and the tab goes from column 8 to the stop at 9, which leaves one
  // blank before "z".
  EXPECT_EQ(Row(screen, 1), std::string("a\x01\x1b\x7f\xffxy z", 9));
}

TEST(ScreenModel, FormFeedClearsTheScreenMidText) {
  auto screen = Cleared();
  screen.WriteText("gone", true);
  // The form feed also removes the "x" written just before it in the same text; the rest starts
  // again at row 1, column 1.
  screen.WriteText("x\fkept", false);
  EXPECT_EQ(Row(screen, 1), "kept");
  EXPECT_EQ(Row(screen, 2), "");
}

TEST(ScreenModel, WritesAfterAMoveDoNotPlaceTheTerminalCursorButLineEndsDo) {
  auto screen = Cleared();
  ASSERT_TRUE(screen.MoveCursor(19, 29));
  screen.WriteText("And today is ", false);
  // The next text goes to column 42 (29 + 13), yet the terminal's cursor stays where the move put
  // it.
  EXPECT_EQ(screen.PlacedCursor(), (CursorPosition{19, 29}));
  screen.WriteText("MONDAY", true);
  EXPECT_EQ(screen.PlacedCursor(), (CursorPosition{20, 1}));
}

// The report goes to the terminal without passing through the model, which only follows its line
// ends: row 23 leads to 24, 24 stays, and 25 leads back to 24. The rows keep their text, as "top"
// shows.
TEST(ScreenModel, ReportLineEndsNeverGoBelowRow24AndMoveNothing) {
  auto screen = Cleared();
  ASSERT_TRUE(screen.MoveCursor(1, 1));
  screen.WriteText("top", false);
  ASSERT_TRUE(screen.MoveCursor(23, 10));
  screen.FollowReportLineEnd();
  EXPECT_EQ(screen.PlacedCursor(), (CursorPosition{24, 1}));
  screen.FollowReportLineEnd();
  EXPECT_EQ(screen.PlacedCursor(), (CursorPosition{24, 1}));
  ASSERT_TRUE(screen.MoveCursor(25, 10));
  screen.FollowReportLineEnd();
  EXPECT_EQ(screen.PlacedCursor(), (CursorPosition{24, 1}));
  EXPECT_EQ(Row(screen, 1), "top");
}

}  // namespace
