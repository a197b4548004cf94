#include "trigger/terminal_renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "support/control_bytes.hpp"
#include "trigger/screen_model.hpp"

namespace {

using trigger::ScreenModel;
using trigger::TerminalRenderer;

std::string Render(TerminalRenderer& renderer, ScreenModel& model) {
  return renderer.Update(model, model.TakeEvents());
}

TEST(TerminalRenderer, HidesTheCursorFirstAndSendsNothingWhenNothingChanged) {
  ScreenModel model;
  TerminalRenderer renderer(25, 80, true);
  model.Clear();
  EXPECT_EQ(Render(renderer, model).rfind("\x1b[?25l", 0), 0U);
  EXPECT_EQ(Render(renderer, model), "");
}

TEST(TerminalRenderer, NeverDrawsOverCellsTheProgramDidNotWrite) {
  ScreenModel model;
  TerminalRenderer renderer(25, 80, true);
  ASSERT_TRUE(model.MoveCursor(3, 10));
  model.WriteText("hi", false);
  // Only the hide sequence, one positioning, the two bytes and the cursor.
  EXPECT_EQ(Render(renderer, model), "\x1b[?25l\x1b[0m\x1b[3;10Hhi\x1b[10G");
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
    EXPECT_EQ(bytes.find("\x1b[31"), std::string::npos);
  }
}

TEST(TerminalRenderer, ScrollsTheTextWindowInsteadOfRedrawingIt) {
  ScreenModel model;
  TerminalRenderer renderer(25, 80, true);
  model.Clear();
  for (std::int16_t row = 1; row <= 24; ++row) {
    ASSERT_TRUE(model.MoveCursor(row, 1));
    model.WriteText(std::string(70, static_cast<char>('A' + row)), false);
  }
  (void)Render(renderer, model);
  ASSERT_TRUE(model.MoveCursor(25, 55));
  model.WriteText("credit line", true);
  const std::string bytes = Render(renderer, model);
  EXPECT_NE(bytes.find("\x1b[1;24r\x1b[1S\x1b[r"), std::string::npos);
  EXPECT_LT(bytes.size(), 60U) << bytes;
}

TEST(TerminalRenderer, FinishShowsTheCursorOnlyIfItWasHidden) {
  TerminalRenderer renderer(25, 80, true);
  EXPECT_EQ(renderer.Finish({24, 1}), "");
  ScreenModel model;
  model.Clear();
  (void)Render(renderer, model);
  EXPECT_EQ(renderer.Finish({24, 81}), "\x1b[24;80H\x1b[?25h");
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

}  // namespace
