#include "console/terminal_renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <tuple>

#include "console/screen_model.hpp"
#include "support/control_bytes.hpp"
#include "support/string_sink.hpp"

namespace {

using daytrigger::console::ScreenModel;
using daytrigger::console::TerminalRenderer;
using Cursor = TerminalRenderer::Cursor;

// What the first render, and every render that draws everything anew,
// begins with: the cursor hidden, origin mode off, the scroll region reset,
// insert mode off, ASCII in G0 and shifted in, the normal attribute.
const std::string kStart = "\x1b[?25l\x1b[?6l\x1b[r\x1b[4l\x1b(B\x0f\x1b[m";

// MoveCursor to a position on the screen, then WriteText there.
void WriteAt(ScreenModel& model, int row, int column, const std::string& text, bool endsLine) {
  EXPECT_TRUE(model.MoveCursor(static_cast<std::int16_t>(row), static_cast<std::int16_t>(column)));
  model.WriteText(text, endsLine);
}

std::string Render(TerminalRenderer& renderer, ScreenModel& model, Cursor cursor = Cursor::kLeaveHidden) {
  testing_support::StringSink sink;
  renderer.Update(model, model.TakeEvents(), cursor, sink);
  return sink.bytes;
}

// Every escape sequence in the bytes is one of the documented set.
bool OnlyKnownSequences(const std::string& bytes) {
  static const std::regex known("\\x1b(\\[(\\?25[lh]|\\?6l|4l|m|2J|K|r|[0-9]+(;[0-9]+)?H|H|[0-9]*C)|\\(B)");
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
  EXPECT_EQ(Render(renderer, model), kStart + "\x1b[2J");  // reset, then one real erase
  EXPECT_EQ(Render(renderer, model), "");
  EXPECT_EQ(Render(renderer, model, Cursor::kPlaceAndShow), "\x1b[H\x1b[?25h");
}

TEST(TerminalRenderer, NeverDrawsOverCellsTheProgramDidNotWrite) {
  ScreenModel model;
  TerminalRenderer renderer(25, 80, true);
  WriteAt(model, 3, 10, "hi", false);
  EXPECT_EQ(Render(renderer, model), kStart + "\x1b[3;10Hhi");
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

// Others may have written to the terminal since the last render: the
// same screen drawn again after a clear is sent whole after an erase.
TEST(TerminalRenderer, EveryClearIsARealEraseAndTheScreenIsDrawnFromBlank) {
  ScreenModel model;
  TerminalRenderer renderer(25, 80, true);
  const auto draw = [&] {
    model.Clear();
    WriteAt(model, 6, 28, "banner", true);
    WriteAt(model, 25, 55, "credit line", true);
  };
  draw();
  EXPECT_EQ(Render(renderer, model), kStart + "\x1b[2J\x1b[5;28Hbanner\x1b[25;55Hcredit line");  // the final rows
  draw();
  EXPECT_EQ(Render(renderer, model), "\x1b[m\x1b[2J\x1b[5;28Hbanner\x1b[25;55Hcredit line");
}

TEST(TerminalRenderer, ChangedRowsGetOneMoveTheChangedSpanAndAnEraseForABlankTail) {
  ScreenModel model;
  TerminalRenderer renderer(25, 80, true);
  model.Clear();
  WriteAt(model, 2, 1, "a b    c" + std::string(40, ' ') + "long tail of text", false);
  WriteAt(model, 4, 1, "abcdef", false);
  (void)Render(renderer, model);
  // Row 2 becomes "a b" only: to the first cell that differs (column 8)
  // and the rest erased to the end.
  WriteAt(model, 2, 4, std::string(70, ' '), false);
  // A long unchanged gap is moved over, a short one written again.
  WriteAt(model, 3, 1, "x y", false);
  WriteAt(model, 3, 30, "z", false);
  WriteAt(model, 4, 1, "A", false);
  WriteAt(model, 4, 6, "F", false);
  EXPECT_EQ(Render(renderer, model), "\x1b[2;8H\x1b[K\x1b[3Hx y\x1b[26Cz\x1b[4HAbcdeF");
}

// Before any clear, what the program drew and what it never wrote move
// apart when the text window scrolls: a cell that no longer holds the
// program's text is blanked, the others are left alone.
TEST(TerminalRenderer, BlanksWhatItDrewWhereTheModelNoLongerKnowsTheCell) {
  ScreenModel model;
  TerminalRenderer renderer(25, 80, true);
  WriteAt(model, 2, 1, "abc", false);
  EXPECT_EQ(Render(renderer, model), kStart + "\x1b[2Habc");
  ASSERT_TRUE(model.MoveCursor(24, 1));
  model.WriteText("", true);  // the text window scrolls: row 2 now holds row 3's unknown cells
  EXPECT_EQ(Render(renderer, model), "\x1b[Habc\x1b[2H   \x1b[24H\x1b[K");
  // Rows the renderer blanked differ from the model's unknown cells in
  // memory but need nothing drawn: nothing is sent for them.
  EXPECT_EQ(Render(renderer, model), "");
}

TEST(TerminalRenderer, PlacesAndShowsTheCursorAtTheEndOnly) {
  ScreenModel model;
  TerminalRenderer renderer(25, 80, true);
  model.Clear();
  WriteAt(model, 25, 55, "credit", true);
  const std::string pause = Render(renderer, model);
  EXPECT_EQ(pause.find("\x1b[?25h"), std::string::npos);
  EXPECT_EQ(Render(renderer, model, Cursor::kPlaceHidden), "\x1b[24H");
  renderer.LoseCursor();
  EXPECT_EQ(Render(renderer, model, Cursor::kPlaceAndShow), "\x1b[24H\x1b[?25h");
}

TEST(TerminalRenderer, PlacingOrShowingTheCursorOnlyDrawsNothingAndNothingBeforeTheFirstRender) {
  ScreenModel model;
  TerminalRenderer renderer(25, 80, true);
  testing_support::StringSink before;
  renderer.PlaceCursor({24, 1}, true, before);
  renderer.ShowCursor(before);
  EXPECT_EQ(before.bytes, "");
  model.Clear();
  WriteAt(model, 5, 5, "text", true);
  (void)Render(renderer, model);
  renderer.Resize(30, 100);  // would draw everything anew at the next update
  testing_support::StringSink after;
  renderer.PlaceCursor({24, 1}, true, after);
  EXPECT_EQ(after.bytes, "\x1b[24H\x1b[?25h");
  testing_support::StringSink shown;
  renderer.ShowCursor(shown);
  EXPECT_EQ(shown.bytes, "\x1b[?25h");
}

TEST(TerminalRenderer, WritesNothingOutsideASmallerTerminal) {
  ScreenModel model;
  TerminalRenderer renderer(10, 40, false);
  model.Clear();
  WriteAt(model, 20, 35, std::string(20, 'x'), false);
  WriteAt(model, 5, 30, std::string(20, 'y'), false);
  const std::string bytes = Render(renderer, model);
  EXPECT_EQ(bytes.find('x'), std::string::npos);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 'y'), 11);  // columns 30-40
}

// On a terminal wider than 80 columns an erase to the line's end reaches
// cells beyond the screen: only once the display was erased at this size.
TEST(TerminalRenderer, ErasesBeyondItsOwnCellsOnALargerTerminalOnlyAfterARealClear) {
  for (const bool cleared : {false, true}) {
    ScreenModel model;
    TerminalRenderer renderer(30, 100, true);
    if (cleared) {
      model.Clear();
    }
    WriteAt(model, 2, 1, std::string(80, 'x'), false);
    (void)Render(renderer, model);
    WriteAt(model, 2, 1, std::string(80, ' '), false);
    EXPECT_EQ(Render(renderer, model), cleared ? "\x1b[2H\x1b[K" : "\x1b[2H" + std::string(80, ' ')) << cleared;
  }
  // A resize is no clear: what others wrote beyond the program's cells may
  // still be there.
  ScreenModel model;
  TerminalRenderer renderer(30, 100, true);
  WriteAt(model, 2, 1, std::string(80, 'x'), false);
  (void)Render(renderer, model);
  renderer.Resize(30, 120);
  (void)Render(renderer, model);
  WriteAt(model, 2, 1, std::string(80, ' '), false);
  EXPECT_EQ(Render(renderer, model), "\x1b[2H" + std::string(80, ' '));
}

// A row is passed over only when every cell of it shows what it should:
// here only its first cell changed, and the next row begins as it does.
TEST(TerminalRenderer, DrawsARowWhoseFirstCellAloneChanged) {
  ScreenModel model;
  TerminalRenderer renderer(25, 80, true);
  model.Clear();
  WriteAt(model, 3, 1, "x", false);
  (void)Render(renderer, model);
  WriteAt(model, 3, 1, " ", false);
  EXPECT_EQ(Render(renderer, model), "\x1b[3H ");
}

TEST(TerminalRenderer, AfterAResizeOrARedrawResetsTheTerminalAndDrawsEverythingVisibleAnew) {
  ScreenModel model;
  TerminalRenderer renderer(25, 80, true);
  model.Clear();
  WriteAt(model, 3, 1, std::string(80, 'w'), false);
  (void)Render(renderer, model);
  EXPECT_EQ(Render(renderer, model), "");
  renderer.Resize(12, 40);
  EXPECT_EQ(Render(renderer, model), kStart + "\x1b[2J\x1b[3H" + std::string(40, 'w'));
  renderer.Redraw();
  EXPECT_EQ(Render(renderer, model), kStart + "\x1b[2J\x1b[3H" + std::string(40, 'w'));
  // Without a clear of the program's, nothing is erased, and what it wrote
  // is drawn again all the same.
  ScreenModel written;
  TerminalRenderer other(25, 80, true);
  WriteAt(written, 3, 10, "hi", false);
  (void)Render(other, written);
  other.Resize(25, 80);
  EXPECT_EQ(Render(other, written), kStart + "\x1b[3;10Hhi");
}

// The longest render there is reaches the terminal whole, in pieces of the
// renderer's buffer.
TEST(TerminalRenderer, ARenderLongerThanItsRoomIsSentWholeInPieces) {
  ScreenModel model;
  TerminalRenderer renderer(25, 80, true);
  model.Clear();
  for (std::int16_t row = 1; row <= 25; ++row) {
    ASSERT_TRUE(model.MoveCursor(row, 1));
    model.WriteText(std::string(80, '\xdb'), false);  // three bytes each in UTF-8
  }
  ASSERT_TRUE(model.MoveCursor(1, 1));  // so that the fits rule makes no line end
  model.WriteText(std::string(5000, '\a'), false);
  testing_support::StringSink sink;
  renderer.Update(model, model.TakeEvents(), Cursor::kPlaceAndShow, sink);
  EXPECT_GT(sink.bytes.size(), TerminalRenderer::kBufferSize);
  EXPECT_EQ(sink.pieces,
            static_cast<int>((sink.bytes.size() + TerminalRenderer::kBufferSize - 1) / TerminalRenderer::kBufferSize));
  EXPECT_EQ(std::count(sink.bytes.begin(), sink.bytes.end(), '\a'), 5000);
  std::size_t glyphs = 0;
  for (std::size_t at = sink.bytes.find("\xe2\x96\x88"); at != std::string::npos;
       at = sink.bytes.find("\xe2\x96\x88", at + 3)) {
    ++glyphs;
  }
  EXPECT_EQ(glyphs, 25U * 80U);
  EXPECT_EQ(sink.bytes.substr(sink.bytes.size() - 6), "\x1b[?25h");
}

// Where the buffer fills, a render's bytes are cut at any place: inside a
// glyph's UTF-8 bytes, inside a move, between rows. Bells before the screen
// shift every byte of it by one, so that over one row's worth of counts
// the buffer's end meets every place; each render must reach the sink as
// the same bytes as when it is not cut at all, and in full pieces.
TEST(TerminalRenderer, ARenderCutAtEveryPlaceByTheBufferReachesTheSinkUnchanged) {
  const auto render = [](int bells) {
    ScreenModel model;
    auto renderer = std::make_unique<TerminalRenderer>(25, 80, true);  // on the heap: an overrun is caught there
    model.Clear();
    for (std::int16_t row = 1; row <= 25; ++row) {
      EXPECT_TRUE(model.MoveCursor(row, 1));
      model.WriteText(std::string(row % 2 == 0 ? 79 : 80, '\xdb'), false);  // three bytes each in UTF-8
    }
    EXPECT_TRUE(model.MoveCursor(1, 1));
    model.WriteText(std::string(static_cast<std::size_t>(bells), '\a'), false);
    testing_support::StringSink sink;
    renderer->Update(model, model.TakeEvents(), Cursor::kPlaceAndShow, sink);
    return sink;
  };
  const testing_support::StringSink whole = render(0);
  ASSERT_EQ(whole.pieces, 1);
  const std::size_t bellsAt = whole.bytes.find("\x1b[2J") + 4;
  const std::size_t fill = TerminalRenderer::kBufferSize - whole.bytes.size();
  for (std::size_t bells = fill; bells <= fill + 3 * 80 + 12; ++bells) {
    const testing_support::StringSink cut = render(static_cast<int>(bells));
    std::string expected = whole.bytes;
    expected.insert(bellsAt, bells, '\a');
    ASSERT_EQ(cut.bytes, expected) << bells << " bells";
    ASSERT_LE(cut.longest, TerminalRenderer::kBufferSize) << bells << " bells";
    ASSERT_EQ(cut.pieces,
              static_cast<int>((expected.size() + TerminalRenderer::kBufferSize - 1) / TerminalRenderer::kBufferSize))
        << bells << " bells";
  }
}

// The cursor's way from one changed cell to the next on its row is the
// shortest of the three there are: the unchanged cells written again (on a
// tie), a move right, or a move to the row and column. Each is made here
// as the bytes it takes, for gaps whose count has one digit and two, over
// cells of one byte and of three (a block in UTF-8).
TEST(TerminalRenderer, CrossesAnUnchangedGapTheShortestWay) {
  const auto position = [](int row, int column) {
    if (column != 1) {
      return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
    }
    return row == 1 ? std::string("\x1b[H") : "\x1b[" + std::to_string(row) + "H";
  };
  for (const auto& [utf8, fill, glyph] : {std::tuple<bool, char, std::string>{false, '.', "."},
                                          std::tuple<bool, char, std::string>{true, '\xdb', "\xe2\x96\x88"}}) {
    for (const int row : {1, 2, 10, 25}) {
      for (const int first : {1, 2, 9, 10}) {
        for (const int gap : {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 69, 70 - first}) {
          ScreenModel model;
          TerminalRenderer renderer(25, 80, utf8);
          model.Clear();
          WriteAt(model, row, 1, std::string(80, fill), false);
          (void)Render(renderer, model);
          const int second = first + gap + 1;
          WriteAt(model, row, first, "X", false);
          WriteAt(model, row, second, "Y", false);
          std::string across;
          if (gap > 0) {
            std::string rewrite;
            for (int k = 0; k < gap; ++k) {
              rewrite += glyph;
            }
            const std::string right = gap == 1 ? "\x1b[C" : "\x1b[" + std::to_string(gap) + "C";
            const std::string move = position(row, second);
            across = rewrite.size() <= right.size() && rewrite.size() <= move.size() ? rewrite
                     : right.size() <= move.size()                                   ? right
                                                                                     : move;
          }
          EXPECT_EQ(Render(renderer, model), position(row, first) + "X" + across + "Y")
              << "row " << row << ", from column " << first << " over " << gap << (utf8 ? " blocks" : " dots");
        }
      }
    }
  }
}

// A single changed cell at each edge of the visible area is drawn, with
// the one move that reaches it, and one just outside is not: the row diff
// looks at every visible column and no further.
TEST(TerminalRenderer, ASingleChangeAtEachEdgeOfTheVisibleAreaIsDrawnAndNoneBeyond) {
  struct Size {
    std::int16_t rows;
    std::int16_t columns;
  };
  for (const Size size : {Size{25, 80}, Size{10, 40}, Size{30, 100}}) {
    const int lastRow = std::min<int>(size.rows, 25);
    const int lastColumn = std::min<int>(size.columns, 80);
    for (const int row : {1, 2, lastRow - 1, lastRow, lastRow + 1}) {
      for (const int column : {1, 2, lastColumn - 1, lastColumn, lastColumn + 1}) {
        if (row > 25 || column > 80) {
          continue;  // beyond the screen itself
        }
        ScreenModel model;
        TerminalRenderer renderer(size.rows, size.columns, false);
        model.Clear();
        for (std::int16_t r = 1; r <= 25; ++r) {
          WriteAt(model, r, 1, std::string(80, '.'), false);
        }
        (void)Render(renderer, model);
        WriteAt(model, row, column, "X", false);
        const bool visible = row <= lastRow && column <= lastColumn;
        std::string move = "\x1b[";
        if (column != 1) {
          move += std::to_string(row) + ";" + std::to_string(column);
        } else if (row != 1) {
          move += std::to_string(row);
        }
        EXPECT_EQ(Render(renderer, model), visible ? move + "HX" : "")
            << size.rows << "x" << size.columns << " at " << row << "," << column;
      }
    }
    // Both ends of one row: one move, the first cell, a move over the rest.
    ScreenModel model;
    TerminalRenderer renderer(size.rows, size.columns, false);
    model.Clear();
    WriteAt(model, 2, 1, std::string(80, '.'), false);
    (void)Render(renderer, model);
    WriteAt(model, 2, 1, "A", false);
    WriteAt(model, 2, lastColumn, "B", false);
    EXPECT_EQ(Render(renderer, model), "\x1b[2HA\x1b[" + std::to_string(lastColumn - 2) + "CB")
        << size.rows << "x" << size.columns;
  }
}

}  // namespace
