#include <cstdint>
#include <string>
#include <string_view>

#include "date_valid_general.hpp"
#include "daytrigger/calendar.hpp"
#include "plain_fields.hpp"

namespace daytrigger::calendar {
namespace {

constexpr bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr int DaysInMonth(int month, int year) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

}  // namespace

namespace detail {

std::int16_t DateValidGeneral(std::string_view dateText) {
  return Julian2Date(Date2Julian(dateText)) == dateText ? -1 : 0;
}

}  // namespace detail

std::int16_t DateValid(std::string_view dateText) {
  // Fast path for "MM-DD-YYYY" in digits, the only form that can be valid:
  // it is valid exactly when it names a real date. Years before 1583 take
  // the general way, to Date2Julian's refusal.
  const auto fields = detail::PlainDateFields(dateText);
  if (fields && dateText[2] == '-' && dateText[5] == '-' && fields->year >= 1583) {
    const bool real = fields->month >= 1 && fields->month <= 12 && fields->day >= 1 &&
                      fields->day <= DaysInMonth(fields->month, fields->year);
    return real ? -1 : 0;
  }
  return detail::DateValidGeneral(dateText);
}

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

}  // namespace daytrigger::calendar
