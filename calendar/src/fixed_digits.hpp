// The digit pieces of the texts the library writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace calendar::detail {

// Writes the last `width` decimal digits of the value's magnitude into the
// `width` characters of `out` that end before `end`, which hold zeros:
// 7 -> "07", 123 -> "23", -5 -> "05", -32768 -> "68".
inline void PutLastDigits(std::string& out, std::size_t end, std::int16_t value, std::size_t width) {
  std::int32_t magnitude = value < 0 ? -std::int32_t{value} : std::int32_t{value};
  for (std::size_t at = end; at > end - width && magnitude > 0; --at) {
    out[at - 1] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
}

}  // namespace calendar::detail
