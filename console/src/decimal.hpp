// The decimal digits of a count, as the control sequences carry them.
// Obtains no memory; async-signal-safe.
#pragma once

#include <cstddef>

namespace daytrigger::console {

// The largest count a sequence carries here is a terminal row or column.
inline constexpr std::size_t kMostDecimalDigits = 10;

// Writes the digits of a non-negative value to `out` (room for
// kMostDecimalDigits) and returns how many there are.
constexpr std::size_t WriteDecimal(unsigned value, char* out) {
  char reversed[kMostDecimalDigits];
  std::size_t count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && count < kMostDecimalDigits);
  for (std::size_t k = 0; k < count; ++k) {
    out[k] = reversed[count - 1 - k];
  }
  return count;
}

}  // namespace daytrigger::console
