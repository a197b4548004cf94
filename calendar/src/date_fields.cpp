// Date texts are read by fixed positions only: month in characters 1-2, day
// in 4-5, year from 7 to the end. A position beyond the text contributes
// nothing, so a field may be short or empty.
#include <cstdint>
#include <string_view>

#include "daytrigger/calendar.hpp"
#include "field_at.hpp"

namespace daytrigger::calendar {

std::int16_t DateMonth(std::string_view dateText) { return ConvertField(detail::FieldAt(dateText, 1, 2)); }

std::int16_t DateDay(std::string_view dateText) { return ConvertField(detail::FieldAt(dateText, 4, 2)); }

std::int16_t DateYear(std::string_view dateText) {
  return ConvertField(detail::FieldAt(dateText, 7, std::string_view::npos));
}

}  // namespace daytrigger::calendar
