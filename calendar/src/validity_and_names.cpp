#include <cstdint>
#include <string>
#include <string_view>

#include "calendar/calendar.hpp"

namespace calendar {

std::int16_t DateValid(std::string_view dateText) { return Julian2Date(Date2Julian(dateText)) == dateText ? -1 : 0; }

std::string MonthName(std::string& dateText) {
  static constexpr std::string_view kNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                                "July",    "August",   "September", "October", "November", "December"};
  if (dateText.size() != 10) {
    dateText = "MM-DD-YYYY";
  }
  const std::string_view digits = std::string_view(dateText).substr(0, 2);
  for (int month = 1; month <= 12; ++month) {
    const char tens = month < 10 ? '0' : '1';
    const char ones = static_cast<char>('0' + month % 10);
    if (digits[0] == tens && digits[1] == ones) {
      return std::string(kNames[month - 1]);
    }
  }
  return "?MonthName?";
}

}  // namespace calendar
