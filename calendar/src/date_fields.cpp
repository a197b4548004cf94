// Date texts are read by fixed positions only: month in characters 1-2, day
// in 4-5, year from 7 to the end. A position beyond the text contributes
// nothing, so a field may be short or empty.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "calendar/calendar.hpp"

namespace calendar {
namespace {

// Characters from the 1-based position `first`, at most `count` of them.
std::string_view Field(std::string_view text, std::size_t first, std::size_t count) {
  if (text.size() < first) {
    return {};
  }
  return text.substr(first - 1, count);
}

}  // namespace

std::int16_t DateMonth(std::string_view dateText) { return ConvertField(Field(dateText, 1, 2)); }

std::int16_t DateDay(std::string_view dateText) { return ConvertField(Field(dateText, 4, 2)); }

std::int16_t DateYear(std::string_view dateText) { return ConvertField(Field(dateText, 7, std::string_view::npos)); }

}  // namespace calendar
