#include "console/screen_model.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace daytrigger::console {
Cell& ScreenModel::CellAt(std::int16_t row, std::int16_t column) { return cells_[CellIndex(row, column)]; }

ScreenModel::Events ScreenModel::TakeEvents() {
  const Events taken = events_;
  events_ = {};
  return taken;
}

void ScreenModel::Clear() {
  cells_.fill(kBlankCell);
  cursor_ = {1, 1};
  Place();
  allKnown_ = true;
  events_.touched = true;
  events_.cleared = true;
}

bool ScreenModel::MoveCursor(std::int16_t row, std::int16_t column) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) {
    return false;
  }
  cursor_ = {row, column};
  Place();
  events_.touched = true;
  return true;
}

// Column 1; on rows 24 and 25 the text window (rows 1-24) scrolls up by one
// row and the cursor stays on row 24. Row 25 is never touched.
void ScreenModel::LineEnd() {
  cursor_.column = 1;
  if (cursor_.row >= kTextWindowRows) {
    Cell* const window = cells_.data();
    Cell* const windowEnd = window + static_cast<std::ptrdiff_t>(kTextWindowRows) * kColumns;
    std::copy(window + kColumns, windowEnd, window);
    std::fill(windowEnd - kColumns, windowEnd, kBlankCell);
    cursor_.row = kTextWindowRows;
  } else {
    ++cursor_.row;
  }
}

void ScreenModel::FollowReportLineEnd() {
  cursor_.column = 1;
  cursor_.row = static_cast<std::int16_t>(cursor_.row + 1 > kTextWindowRows ? kTextWindowRows : cursor_.row + 1);
  Place();
}

void ScreenModel::PutByte(std::uint8_t byte) {
  if (cursor_.column == kWrapPending) {
    LineEnd();  // a wrap: the terminal's cursor does not follow it
  }
  CellAt(cursor_.row, cursor_.column) = Cell{byte, kNormalAttribute, true};
  ++cursor_.column;
}

// While wrap is pending the cursor-moving bytes act as if at column 80.
void ScreenModel::ControlByte(std::uint8_t byte) {
  const auto column = static_cast<std::int16_t>(cursor_.column > kColumns ? kColumns : cursor_.column);
  switch (byte) {
    case 7:
      ++events_.bells;
      break;
    case 9: {  // blanks, at least one, up to the next tab stop or the row's end
      PutByte(' ');
      const std::int64_t stop = NextTabStop(cursor_.column - 1);
      while (cursor_.column < stop && cursor_.column != kWrapPending) {
        PutByte(' ');
      }
      break;
    }
    case 10:
    case 13:
      LineEnd();
      break;
    case 11:
      cursor_ = {1, 1};
      break;
    case 12:
      Clear();
      break;
    case 28:  // right; from column 80 to the next row, except on rows 24 and 25
      if (column < kColumns) {
        cursor_.column = static_cast<std::int16_t>(column + 1);
      } else if (cursor_.row < kTextWindowRows) {
        cursor_ = {static_cast<std::int16_t>(cursor_.row + 1), 1};
      }
      break;
    case 29:  // left; from column 1 to column 80 of the row above, except on rows 1 and 25
      if (column > 1) {
        cursor_.column = static_cast<std::int16_t>(column - 1);
      } else if (cursor_.row > 1 && cursor_.row < kRows) {
        cursor_ = {static_cast<std::int16_t>(cursor_.row - 1), kColumns};
      }
      break;
    case 30:  // up, except on rows 1 and 25
      if (cursor_.row > 1 && cursor_.row < kRows) {
        --cursor_.row;
      }
      break;
    case 31:  // down, except on rows 24 and 25
      if (cursor_.row < kTextWindowRows) {
        ++cursor_.row;
      }
      break;
    default:
      break;
  }
  Place();
}

void ScreenModel::WriteText(std::string_view text, bool endsLine) {
  events_.touched = true;
  // Fits rule: a text that does not fit on the rest of the line starts on
  // the next one, unless the cursor is already at column 1.
  if (StartsOnNextLine(cursor_.column, text.size())) {
    LineEnd();
    Place();
  }
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (IsScreenControlByte(byte)) {
      ControlByte(byte);
    } else {
      PutByte(byte);
    }
  }
  if (endsLine) {
    LineEnd();
    Place();
  }
}

}  // namespace daytrigger::console
