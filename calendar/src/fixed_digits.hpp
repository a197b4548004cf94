// The digit pieces of the texts the library writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace calendar::detail {

// The last `width` characters of the magnitude's decimal digits with zeros
// in front: 7 -> "07", 123 -> "23", -5 -> "05", -32768 -> "68".
inline void AppendLastDigits(std::string& out, std::int16_t value, std::size_t width) {
  std::int32_t magnitude = value < 0 ? -std::int32_t{value} : std::int32_t{value};
  const std::size_t end = out.size() + width;
  out.append(width, '0');
  for (std::size_t at = end; at > end - width && magnitude > 0; --at) {
    out[at - 1] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
}

}  // namespace calendar::detail
