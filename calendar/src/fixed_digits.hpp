// The digit pieces of the texts the library writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace daytrigger::calendar::detail {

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

// Writes a value of 0 to 99 as its two decimal digits.
inline void PutTwoDigits(char* out, std::uint32_t value) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  // The callers pass 0 to 99 (cppcheck 2.22 follows a caller's wider range
  // into here): at + 1 is at most 199.
  const std::size_t at = std::size_t{2} * value;
  // cppcheck-suppress arrayIndexOutOfBoundsCond
  out[0] = kPairs[at];
  // cppcheck-suppress arrayIndexOutOfBoundsCond
  out[1] = kPairs[at + 1];
}

}  // namespace daytrigger::calendar::detail
