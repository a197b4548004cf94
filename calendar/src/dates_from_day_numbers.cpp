// Date texts from numbers: MDY2Date, and Julian2Date by Tantzen's inverse
// conversion (Algorithm 199).
#include <cstdint>
#include <string>

#include "calendar/calendar.hpp"
#include "fixed_digits.hpp"

namespace calendar {
namespace {

// The low 16 bits taken as a signed number.
constexpr std::int16_t Low16(std::int32_t value) { return static_cast<std::int16_t>(value & 0xFFFF); }

}  // namespace

std::string MDY2Date(std::int16_t month, std::int16_t day, std::int16_t year) {
  std::string text;
  text.reserve(10);
  detail::AppendLastDigits(text, month, 2);
  text += '-';
  detail::AppendLastDigits(text, day, 2);
  text += '-';
  detail::AppendLastDigits(text, year, 4);
  return text;
}

std::string Julian2Date(std::int32_t dayNumber) {
  // Step 1 wraps around in 32 bits; unsigned arithmetic makes that defined.
  // Every later value is small, and every division truncates toward zero.
  std::int32_t t = static_cast<std::int32_t>(static_cast<std::uint32_t>(dayNumber) * 4U - 6884477U);
  std::int32_t year = 100 * (t / 146097);
  std::int32_t d = (t % 146097) / 4;
  t = 4 * d + 3;
  year += t / 1461;
  d = (t % 1461) / 4 + 1;
  t = 5 * d - 3;
  const std::int32_t m = t / 153 + 1;  // 1 is March, 12 February
  const std::int32_t day = (t % 153) / 5 + 1;
  const std::int32_t month = m < 11 ? m + 2 : m - 10;
  year += m / 11;
  return MDY2Date(Low16(month), Low16(day), Low16(year));
}

}  // namespace calendar
