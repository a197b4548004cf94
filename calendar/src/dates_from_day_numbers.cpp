// Date texts from numbers: MDY2Date, and Julian2Date by Tantzen's inverse
// conversion (Algorithm 199).
#include <cstdint>
#include <string>

#include "daytrigger/calendar.hpp"
#include "fixed_digits.hpp"

namespace daytrigger::calendar {
namespace {

// The low 16 bits taken as a signed number.
constexpr std::int16_t Low16(std::int32_t value) { return static_cast<std::int16_t>(value & 0xFFFF); }

}  // namespace

std::string MDY2Date(std::int16_t month, std::int16_t day, std::int16_t year) {
  std::string text = "00-00-0000";
  detail::PutLastDigits(text, 2, month, 2);
  detail::PutLastDigits(text, 5, day, 2);
  detail::PutLastDigits(text, 10, year, 4);
  return text;
}

std::string Julian2Date(std::int32_t dayNumber) {
  // Fast path for the day numbers of 03-01-0000 to 12-31-9999, where every
  // field fits its digits: the same dates by Euclidean affine functions
  // (Neri and Schneider, 2022), which replace the divisions of the general
  // steps by multiplications and shifts. Days count from 03-01-0000, so a
  // year runs from March to February as in the general steps.
  //   1721120 and 5373484: the day numbers of 03-01-0000 and 12-31-9999.
  //   146097: the days of 400 years. With n = 4 d + 3 for day d, n / 146097
  //     is the century and n % 146097 / 4 the day in it.
  //   1461: the days of 4 years; 2939745 = ceil(2^32 / 1461), so that the
  //     high half of 2939745 x is x / 1461 (the year in the century) and the
  //     low half, divided by 2939745 and 4, the day in the year.
  //   2141 / 2^16 is just over 5 / 153 (five months of 153 days from March);
  //     197913 = 3 * 2^16 + 1305: the high half of 2141 d + 197913 is the
  //     month (3 for March) and the low half / 2141 the day in it.
  // Each is exact for every day number in the range: the tests compare all
  // of them with std::chrono.
  constexpr std::int32_t kMarch1Year0 = 1721120;
  constexpr std::int32_t kDecember31Year9999 = 5373484;
  constexpr std::uint32_t kDaysOf400Years = 146097U;
  constexpr std::uint32_t kYearScale = 2939745U;
  constexpr std::uint32_t kMonthScale = 2141U;
  constexpr std::uint32_t kMonthOffset = 197913U;
  if (dayNumber >= kMarch1Year0 && dayNumber <= kDecember31Year9999) {
    const std::uint32_t n = 4U * static_cast<std::uint32_t>(dayNumber - kMarch1Year0) + 3U;
    const std::uint32_t century = n / kDaysOf400Years;
    const std::uint32_t ofCentury = (n % kDaysOf400Years) / 4U * 4U + 3U;
    const std::uint64_t scaled = std::uint64_t{kYearScale} * ofCentury;
    const auto yearOfCentury = static_cast<std::uint32_t>(scaled >> 32U);
    const std::uint32_t dayOfYear = static_cast<std::uint32_t>(scaled) / kYearScale / 4U;  // 0 is March 1
    const std::uint32_t monthAndDay = kMonthScale * dayOfYear + kMonthOffset;
    const std::uint32_t marchBased = monthAndDay >> 16U;  // 3 is March, 14 February
    const std::uint32_t day = (monthAndDay & 0xFFFFU) / kMonthScale + 1U;
    const bool januaryOrFebruary = dayOfYear >= 306U;  // March to December: 306 days
    const std::uint32_t month = januaryOrFebruary ? marchBased - 12U : marchBased;
    const std::uint32_t year = 100U * century + yearOfCentury + (januaryOrFebruary ? 1U : 0U);
    char text[10] = {'0', '0', '-', '0', '0', '-', '0', '0', '0', '0'};
    detail::PutTwoDigits(text, month);
    detail::PutTwoDigits(text + 3, day);
    detail::PutTwoDigits(text + 6, year / 100U);
    detail::PutTwoDigits(text + 8, year % 100U);
    return std::string(text, sizeof text);
  }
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

}  // namespace daytrigger::calendar
