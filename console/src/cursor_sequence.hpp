// The bytes that show the cursor again when a signal ends the program:
// "ESC[row;columnH" to put it where the screen's cursor stands (left out
// where the program may not move it), then "ESC[?25h". Built in a fixed
// array without obtaining memory; async-signal-safe.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "decimal.hpp"

namespace daytrigger::console {

class CursorSequence {
 public:
  // row and column: at least 1 (a terminal's rows and columns).
  constexpr CursorSequence(unsigned row, unsigned column, bool placed) {
    Append("\x1b[");
    if (placed) {
      length_ += WriteDecimal(row, bytes_.data() + length_);
      Append(";");
      length_ += WriteDecimal(column, bytes_.data() + length_);
      Append("H\x1b[");
    }
    Append("?25h");
  }
  [[nodiscard]] constexpr std::string_view Bytes() const { return {bytes_.data(), length_}; }

 private:
  constexpr void Append(std::string_view text) {
    for (const char c : text) {
      bytes_[length_++] = c;
    }
  }

  // The longest: "ESC[" digits ";" digits "HESC[?25h".
  std::array<char, 2 + 2 * kMostDecimalDigits + 1 + 3 + 4> bytes_{};
  std::size_t length_ = 0;
};

}  // namespace daytrigger::console
