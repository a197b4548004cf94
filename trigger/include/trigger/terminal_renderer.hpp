// Brings a terminal from what it shows to what the screen model holds, with
// the fewest bytes it can find: each changed row by the cheapest mix of
// glyphs, cursor moves and erasures, the whole screen erased first or the
// text window scrolled first where that is cheaper. Only control sequences
// that the Linux console, VT220-class terminals and xterm all understand are
// sent (see docs/ARCHITECTURE.md). Pure: it returns the bytes to send, and
// obtains no memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "trigger/screen_model.hpp"

namespace trigger {

// Room for the longest render: every cell drawn as a three-byte glyph with
// a move on every row, the scroll and erasures, and the bells.
class TerminalBytes {
 public:
  static constexpr std::size_t kCapacity = std::size_t{12} * 1024;

  void Clear() { size_ = 0; }
  void Append(std::string_view bytes);
  void Append(char byte) { Append(std::string_view(&byte, 1)); }
  void AppendNumber(int value);
  [[nodiscard]] std::string_view View() const { return {bytes_.data(), size_}; }

 private:
  std::array<char, kCapacity> bytes_;  // only the first size_ are ever read
  std::size_t size_ = 0;
};

// Where the terminal's cursor is, as far as the renderer knows.
struct TerminalCursor {
  bool known = false;
  std::int16_t row = 1;
  std::int16_t column = 1;  // one past the last column: a wrap is pending
};

class TerminalRenderer {
 public:
  using Shown = std::array<Cell, static_cast<std::size_t>(ScreenModel::kRows) * ScreenModel::kColumns>;

  // The terminal's size; only its top-left 80x25 cells are ever written.
  TerminalRenderer(std::int16_t terminalRows, std::int16_t terminalColumns, bool utf8);

  // What the terminal's cursor does once the screen is drawn.
  enum class Cursor {
    kLeaveHidden,   // stays hidden wherever the drawing left it: a pause
    kPlaceHidden,   // hidden, at the model's placed cursor: a report follows
    kPlaceAndShow,  // shown again at the placed cursor, its normal look: the end
  };

  // Bytes for the model's changes since the last call (the first call also
  // hides the cursor and sets the normal attribute). Before the first screen
  // operation, nothing at all: the terminal is not touched.
  [[nodiscard]] std::string_view Update(const ScreenModel& model, const ScreenModel::Events& events, Cursor cursor);

  // The terminal changed its size: the next update draws everything that
  // is visible at the new size anew.
  void Resize(std::int16_t terminalRows, std::int16_t terminalColumns);

  // Forgets where the terminal's cursor is, after others wrote to it.
  void LoseCursor() { cursor_.known = false; }

  [[nodiscard]] bool Started() const { return started_; }

 private:
  struct Pass;

  std::int16_t terminalRows_;
  std::int16_t terminalColumns_;
  std::int16_t visibleRows_;
  std::int16_t visibleColumns_;
  bool utf8_;
  std::array<std::uint8_t, 256> glyphBytes_{};  // of each byte's glyph
  bool started_ = false;
  bool redrawAll_ = false;
  bool nothingShownKnown_ = true;  // as at the start and after a resize
  Shown shown_{};                  // what the terminal shows; cells not known are unknown
  TerminalCursor cursor_;
  std::array<TerminalBytes, 3> bytes_;  // two ways compared, and what they begin with
};

}  // namespace trigger
