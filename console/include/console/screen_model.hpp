// The 80x25 text screen as data: cells, cursor, and what each screen
// operation does to them. Pure; the terminal renderer and the redirected
// display draw from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace daytrigger::console {

inline constexpr std::uint8_t kNormalAttribute = 0x07;  // light grey on black

struct Cell {
  std::uint8_t byte = ' ';
  std::uint8_t attribute = kNormalAttribute;
  // False until the program writes or clears the cell: what the terminal
  // showed before the program started is not known and is never drawn over.
  bool known = false;

  friend bool operator==(const Cell&, const Cell&) = default;
};

// A cleared cell: a blank in the normal attribute, the program's own.
inline constexpr Cell kBlankCell{' ', kNormalAttribute, true};

struct CursorPosition {
  std::int16_t row = 1;
  std::int16_t column = 1;

  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

class ScreenModel {
 public:
  static constexpr std::int16_t kRows = 25;
  static constexpr std::int16_t kColumns = 80;
  static constexpr std::int16_t kTextWindowRows = 24;  // row 25 never scrolls
  static constexpr std::int16_t kWrapPending = kColumns + 1;

  // What happened since the last TakeEvents(), for the renderer.
  struct Events {
    int bells = 0;
    bool touched = false;  // any screen operation at all
    bool cleared = false;  // the whole screen was blanked
  };

  void Clear();
  // False, with nothing moved, when the position is off the screen.
  [[nodiscard]] bool MoveCursor(std::int16_t row, std::int16_t column);
  void WriteText(std::string_view text, bool endsLine);
  // A 13 10 of the fatal report: column 1 of the next row, never below 24.
  void FollowReportLineEnd();

  // Where the cell of a row and column is kept: row by row, 80 cells each.
  [[nodiscard]] static constexpr std::size_t CellIndex(int row, int column) {
    return static_cast<std::size_t>(row - 1) * kColumns + static_cast<std::size_t>(column - 1);
  }
  [[nodiscard]] const Cell& At(std::int16_t row, std::int16_t column) const { return cells_[CellIndex(row, column)]; }
  // The cells of a row, columns 1 to 80 in order.
  [[nodiscard]] const Cell* Row(std::int16_t row) const { return &At(row, 1); }
  // True once the screen was cleared: from then on every cell is known.
  [[nodiscard]] bool AllKnown() const { return allKnown_; }
  [[nodiscard]] CursorPosition Cursor() const { return cursor_; }
  // Where the terminal's cursor belongs: the cursor as the last positioning,
  // screen control byte or line end (other than one made by a wrap) left it.
  [[nodiscard]] CursorPosition PlacedCursor() const { return placed_; }
  Events TakeEvents();

 private:
  void LineEnd();
  void PutByte(std::uint8_t byte);
  void ControlByte(std::uint8_t byte);
  void Place() { placed_ = cursor_; }
  Cell& CellAt(std::int16_t row, std::int16_t column);

  std::array<Cell, static_cast<std::size_t>(kRows) * kColumns> cells_{};
  CursorPosition cursor_;
  CursorPosition placed_;
  bool allKnown_ = false;
  Events events_;
};

// The fits rule: a text that does not fit on the rest of the line, written
// at a column other than the first, starts on the next line (at column 35
// up to 46 bytes stay on the line). The redirected stream applies it with
// its stream column.
[[nodiscard]] constexpr bool StartsOnNextLine(std::int64_t column, std::size_t length) {
  return column > 1 && static_cast<std::int64_t>(length) > ScreenModel::kColumns + 1 - column;
}

// The tab stop after a column: the next column of the form 8k + 1.
[[nodiscard]] constexpr std::int64_t NextTabStop(std::int64_t column) { return ((column - 1) / 8 + 1) * 8 + 1; }

// True for the bytes that act on the screen instead of being drawn.
[[nodiscard]] constexpr bool IsScreenControlByte(std::uint8_t byte) {
  return byte == 7 || byte == 9 || byte == 10 || byte == 11 || byte == 12 || byte == 13 || (byte >= 28 && byte <= 31);
}

}  // namespace daytrigger::console
