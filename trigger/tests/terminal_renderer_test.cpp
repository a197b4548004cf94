#include "trigger/terminal_renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <string>

#include "support/control_bytes.hpp"
#include "trigger/screen_model.hpp"

namespace {

using trigger::ScreenModel;
using trigger::TerminalRenderer;
using Cursor = TerminalRenderer::Cursor;

std::string Render(TerminalRenderer& renderer, ScreenModel& model, Cursor cursor = Cursor::kLeaveHidden) {
  return std::string(renderer.Update(model, model.TakeEvents(), cursor));
}

// Every escape sequence in the bytes is one of the set that the Linux
// console and VT220-class terminals know (no SU/SD, no CHA).
bool OnlyKnownSequences(const std::string& bytes) {
  static const std::regex known("\\x1b(\\[(\\?25[lh]|m|2J|K|r|1;[0-9]+r|[0-9]+(;[0-9]+)?H|H|[0-9]*[CDX])|D)");
  for (std::size_t at = bytes.find('\x1b'); at != std::string::npos; at = bytes.find('\x1b', at + 1)) {
    std::smatch match;
    const std::string rest = bytes.substr(at, 12);
    if (!std::regex_search(rest, match, known, std::regex_constants::match_continuous)) {
      return false;
    }
  }
  return true;
}

TEST(TerminalRenderer, TouchesNothingBeforeTheFirstOperationAndNothingWhenNothingChanged) {
  ScreenModel model;
  TerminalRenderer renderer(25, 80, true);
  EXPECT_EQ(Render(renderer, model, Cursor::kPlaceAndShow), "");
  model.Clear();
  const std::string first = Render(renderer, model);
  EXPECT_EQ(first, "\x1b[?25l\x1b[m\x1b[2J");  // hidden, normal attribute, one erase
  EXPECT_EQ(Render(renderer, model), "");
  EXPECT_EQ(Render(renderer, model, Cursor::kPlaceAndShow), "\x1b[H\x1b[?25h");
}

TEST(TerminalRenderer, NeverDrawsOverCellsTheProgramDidNotWrite) {
  ScreenModel model;
  TerminalRenderer renderer(25, 80, true);
  ASSERT_TRUE(model.MoveCursor(3, 10));
  model.WriteText("hi", false);
  // The hide sequence, the attribute, one positioning and the two bytes.
  EXPECT_EQ(Render(renderer, model), "\x1b[?25l\x1b[m\x1b[3;10Hhi");
}

TEST(TerminalRenderer, DrawnBytesNeverReachTheTerminalAsControlBytes) {
  std::string every;
  for (int byte = 0; byte < 256; ++byte) {
    every += static_cast<char>(byte);
  }
  for (const bool utf8 : {true, false}) {
    ScreenModel model;
    TerminalRenderer renderer(25, 80, utf8);
    model.Clear();
    (void)Render(renderer, model);
    model.WriteText(every, true);
    const std::string bytes = Render(renderer, model);
    EXPECT_TRUE(testing_support::OnlyOwnControlBytes(bytes)) << utf8;
    EXPECT_TRUE(OnlyKnownSequences(bytes)) << utf8;
    EXPECT_EQ(bytes.find("\x1b[31"), std::string::npos);
  }
}

// A text window holding what the program never wrote must really scroll;
// once every cell is the program's own, the cheaper redraw may be chosen.
TEST(TerminalRenderer, ScrollsWithAScrollRegionOnlyWhileUnknownCellsMustMove) {
  ScreenModel unknown;
  TerminalRenderer first(25, 80, true);
  ASSERT_TRUE(unknown.MoveCursor(25, 55));
  unknown.WriteText("credit line", true);
  const std::string scrolled = Render(first, unknown);
  EXPECT_NE(scrolled.find("\x1b[1;24r\x1b[24H\x1b"
                          "D\x1b[r"),
            std::string::npos)
      << scrolled;
  EXPECT_TRUE(OnlyKnownSequences(scrolled));

  ScreenModel known;
  TerminalRenderer second(25, 80, true);
  known.Clear();
  ASSERT_TRUE(known.MoveCursor(6, 28));
  known.WriteText("banner", true);
  ASSERT_TRUE(known.MoveCursor(25, 55));
  known.WriteText("credit line", true);
  const std::string drawn = Render(second, known);
  EXPECT_EQ(drawn, "\x1b[?25l\x1b[m\x1b[2J\x1b[5;28Hbanner\x1b[25;55Hcredit line");  // at the final rows
}

TEST(TerminalRenderer, ChoosesTheCheapestOfBlanksMovesAndErasures) {
  ScreenModel model;
  TerminalRenderer renderer(25, 80, true);
  model.Clear();
  ASSERT_TRUE(model.MoveCursor(2, 1));
  model.WriteText("a b    c" + std::string(40, ' ') + "long tail of text", false);
  (void)Render(renderer, model);
  // Row 2 becomes "a b" only: back to column 4 (from 62) and the rest
  // erased to the line's end at once.
  ASSERT_TRUE(model.MoveCursor(2, 4));
  model.WriteText(std::string(70, ' '), false);
  EXPECT_EQ(Render(renderer, model), "\x1b[58D\x1b[K");
  // A short gap is written as blanks, a long one skipped with a move.
  ASSERT_TRUE(model.MoveCursor(3, 1));
  model.WriteText("x y", false);
  ASSERT_TRUE(model.MoveCursor(3, 30));
  model.WriteText("z", false);
  EXPECT_EQ(Render(renderer, model), "\x1b[3Hx y\x1b[26Cz");
}

TEST(TerminalRenderer, PlacesAndShowsTheCursorAtTheEndOnly) {
  ScreenModel model;
  TerminalRenderer renderer(25, 80, true);
  model.Clear();
  ASSERT_TRUE(model.MoveCursor(25, 55));
  model.WriteText("credit", true);
  const std::string pause = Render(renderer, model);
  EXPECT_EQ(pause.find("\x1b[?25h"), std::string::npos);
  EXPECT_EQ(Render(renderer, model, Cursor::kPlaceHidden), "\x1b[24H");
  renderer.LoseCursor();
  EXPECT_EQ(Render(renderer, model, Cursor::kPlaceAndShow), "\x1b[24H\x1b[?25h");
}

TEST(TerminalRenderer, WritesNothingOutsideASmallerTerminal) {
  ScreenModel model;
  TerminalRenderer renderer(10, 40, false);
  model.Clear();
  ASSERT_TRUE(model.MoveCursor(20, 35));
  model.WriteText(std::string(20, 'x'), false);
  ASSERT_TRUE(model.MoveCursor(5, 30));
  model.WriteText(std::string(20, 'y'), false);
  const std::string bytes = Render(renderer, model);
  EXPECT_EQ(bytes.find('x'), std::string::npos);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 'y'), 11);  // columns 30-40
}

TEST(TerminalRenderer, ErasesNothingBeyondItsOwnCellsOnALargerTerminal) {
  ScreenModel model;
  TerminalRenderer renderer(30, 100, true);
  model.Clear();
  ASSERT_TRUE(model.MoveCursor(2, 1));
  model.WriteText(std::string(80, 'x'), false);
  (void)Render(renderer, model);
  model.Clear();
  ASSERT_TRUE(model.MoveCursor(25, 55));
  model.WriteText("credit", true);
  const std::string bytes = Render(renderer, model);
  EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos);  // the rest is not ours to erase
  EXPECT_EQ(bytes.find("\x1b[K"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[1;24r"), std::string::npos);  // nor to scroll
  EXPECT_NE(bytes.find("\x1b[2H\x1b[80X"), std::string::npos);
}

TEST(TerminalRenderer, AfterAResizeDrawsEverythingVisibleAnewForTheNewSize) {
  ScreenModel model;
  TerminalRenderer renderer(25, 80, true);
  model.Clear();
  ASSERT_TRUE(model.MoveCursor(3, 1));
  model.WriteText(std::string(80, 'w'), false);
  (void)Render(renderer, model);
  EXPECT_EQ(Render(renderer, model), "");
  renderer.Resize(12, 40);
  const std::string bytes = Render(renderer, model);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 'w'), 40);
  // Every visible blank is made blank again (all cells are the screen's
  // own at this size: one erase), nothing drawn beyond the new size.
  EXPECT_EQ(bytes.rfind("\x1b[2J", 0), 0U) << bytes;
  EXPECT_EQ(bytes.find("\x1b[13"), std::string::npos);
}

// The longest render there can be fits the renderer's fixed room.
TEST(TerminalRenderer, TheLongestRenderFitsItsRoom) {
  ScreenModel model;
  TerminalRenderer renderer(25, 80, true);
  model.Clear();
  for (std::int16_t row = 1; row <= 25; ++row) {
    ASSERT_TRUE(model.MoveCursor(row, 1));
    std::string glyphs;
    for (int column = 1; column <= 80; ++column) {
      glyphs += column % 2 == 0 ? '\xdb' : '\x01';  // three bytes each in UTF-8
    }
    model.WriteText(glyphs, false);
  }
  for (int bell = 0; bell < 2000; ++bell) {
    model.WriteText("\a", false);
  }
  const std::string bytes = Render(renderer, model, Cursor::kPlaceAndShow);
  EXPECT_LT(bytes.size(), trigger::TerminalBytes::kCapacity);
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "\x1b[?25h");
}

}  // namespace
