// What the console learns of the terminal it draws on (its size, whether
// it can be drawn on, whether the locale asks for UTF-8), and writing a
// text to it whole.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/screen_model.hpp"

namespace daytrigger::console {

struct TerminalSize {
  std::int16_t rows = ScreenModel::kRows;
  std::int16_t columns = ScreenModel::kColumns;
};

// Writes everything, or as much as the descriptor takes; failures are
// ignored. A descriptor left non-blocking is waited for, not given up.
void WriteAll(int fd, std::string_view bytes);

// Whether the first set of LC_ALL, LC_CTYPE and LANG names a UTF-8 locale.
[[nodiscard]] bool LocaleIsUtf8();

// The terminal's size, or 80x25 when it answers none; a side larger than
// any real terminal's is cut to 999.
[[nodiscard]] TerminalSize SizeOf(int fd);

// A terminal that cannot be drawn on: one that says it is dumb, or one that
// names no type and answers no size (a bare serial line, say). It gets the
// plain stream of a redirected run and never an escape sequence.
[[nodiscard]] bool IsPlainTerminal(int fd);

}  // namespace daytrigger::console
