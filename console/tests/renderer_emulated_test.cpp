// The renderer's bytes as a second, independent terminal emulator (pyte,
// VT-class, 80x25) shows them: for scripted random screens rendered at random
// moments, every cell the program wrote or cleared shows its byte with the
// normal attribute, every cell it never wrote still shows what was there
// before (a screen of bold reverse "Z"), a cell that held the program's text
// at some render but no longer does (the text window scrolled before any
// clear) is blank, and the cursor ends where the layer's cursor is.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "console/screen_model.hpp"
#include "console/terminal_renderer.hpp"
#include "support/pyte_screen.hpp"
#include "support/rows.hpp"
#include "support/scratch_files.hpp"
#include "support/string_sink.hpp"

namespace {

using daytrigger::console::ScreenModel;
using daytrigger::console::TerminalRenderer;

// What the emulator must show in a cell that the model holds.
char Expected(const daytrigger::console::Cell& cell, bool drawnBefore, int row, int column) {
  if (!cell.known) {
    return (row == 25 && column == 80) || drawnBefore ? ' ' : 'Z';
  }
  if (cell.byte >= 32 && cell.byte < 127) {
    return static_cast<char>(cell.byte);
  }
  return cell.byte == 0 ? ' ' : '?';  // the glyph of a terminal that is not UTF-8
}

std::string RandomText(std::mt19937& random) {
  static const std::string kControls = "\a\t\n\r\v\f\x1c\x1d\x1e\x1f";
  std::string text;
  const int length = static_cast<int>(random() % 100);
  for (int k = 0; k < length; ++k) {
    const auto pick = random() % 40;
    if (pick == 0) {
      text += kControls[random() % kControls.size()];
    } else if (pick == 1) {
      text += static_cast<char>(128 + random() % 128);
    } else if (pick == 2) {
      text.append(5 + random() % 30, ' ');  // long enough to be erased rather than written
    } else if (pick < 12) {
      text += ' ';
    } else {
      text += static_cast<char>('a' + random() % 26);
    }
  }
  return text;
}

struct Script {
  int seed;
  bool clearsFirst;
};

class RendererInAnEmulator : public testing::TestWithParam<Script> {};

TEST_P(RendererInAnEmulator, ShowsTheModelAndLeavesTheRestAlone) {
  std::mt19937 random(static_cast<unsigned>(GetParam().seed));
  const testing_support::ScratchDirectory directory;
  ScreenModel model;
  TerminalRenderer renderer(25, 80, false);
  testing_support::StringSink sink;
  // The cells the model knew at some render: the renderer drew them.
  std::array<bool, 25 * 80> drawn{};
  const auto render = [&](TerminalRenderer::Cursor cursor) {
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        drawn[static_cast<std::size_t>((row - 1) * 80 + column - 1)] |=
            model.At(static_cast<std::int16_t>(row), static_cast<std::int16_t>(column)).known;
      }
    }
    renderer.Update(model, model.TakeEvents(), cursor, sink);
  };
  if (GetParam().clearsFirst) {
    model.Clear();
  }
  for (int step = 0; step < 60; ++step) {
    const auto pick = random() % 100;
    if (pick < 3) {
      model.Clear();
    } else if (pick < 35) {
      (void)model.MoveCursor(static_cast<std::int16_t>(1 + random() % 25),
                             static_cast<std::int16_t>(1 + random() % 80));
    } else {
      model.WriteText(RandomText(random), random() % 2 == 0);
    }
    if (random() % 8 == 0) {
      render(TerminalRenderer::Cursor::kLeaveHidden);
    }
  }
  render(TerminalRenderer::Cursor::kPlaceAndShow);
  testing_support::WriteBytes(directory.File("bytes"), sink.bytes);

  const auto screen = testing_support::PyteScreen({directory.File("bytes")}, true);
  ASSERT_EQ(screen.rows.size(), 25U);
  ASSERT_EQ(screen.attributes.size(), 25U);
  for (int row = 1; row <= 25; ++row) {
    std::string expected;
    std::string attributes;
    for (int column = 1; column <= 80; ++column) {
      const auto& cell = model.At(static_cast<std::int16_t>(row), static_cast<std::int16_t>(column));
      const bool drawnBefore = drawn[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
      expected += Expected(cell, drawnBefore, row, column);
      attributes += cell.known || drawnBefore || (row == 25 && column == 80) ? '-' : 'x';
    }
    expected = testing_support::WithoutTrailingBlanks(expected);
    EXPECT_EQ(screen.rows[static_cast<std::size_t>(row - 1)], expected) << "row " << row;
    EXPECT_EQ(screen.attributes[static_cast<std::size_t>(row - 1)], attributes) << "row " << row;
  }
  const auto placed = model.PlacedCursor();
  EXPECT_EQ(screen.cursor.row, placed.row);
  EXPECT_EQ(screen.cursor.column, placed.column > 80 ? 80 : placed.column);
  EXPECT_TRUE(screen.cursor.visible);
}

std::vector<Script> Scripts() {
  std::vector<Script> scripts;
  for (int seed = 1; seed <= 40; ++seed) {
    scripts.push_back({seed, seed % 4 != 0});  // one in four starts on what was there
  }
  return scripts;
}

INSTANTIATE_TEST_SUITE_P(RandomScreens, RendererInAnEmulator, testing::ValuesIn(Scripts()),
                         [](const auto& param) { return "Seed" + std::to_string(param.param.seed); });

}  // namespace
