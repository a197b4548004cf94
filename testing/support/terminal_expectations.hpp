// What every program end must leave in the terminal.
#pragma once

#include <gtest/gtest.h>

#include "support/tmux_terminal.hpp"

namespace testing_support {

// The cursor shown again at row 24, column 1, and the terminal's settings
// as they were before the program.
inline void ExpectCursorAtRow24AndSettingsRestored(const TmuxTerminal& terminal) {
  const auto cursor = terminal.Cursor();
  EXPECT_EQ(cursor.row, 24);
  EXPECT_EQ(cursor.column, 1);
  EXPECT_TRUE(cursor.visible);
  EXPECT_TRUE(terminal.SettingsRestored());
}

}  // namespace testing_support
