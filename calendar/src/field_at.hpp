// Cutting a field out of a date or time text by its fixed position.
#pragma once

#include <cstddef>
#include <string_view>

namespace daytrigger::calendar::detail {

// Characters from the 1-based position `first`, at most `count` of them; a
// position beyond the end of the text contributes nothing.
constexpr std::string_view FieldAt(std::string_view text, std::size_t first, std::size_t count) {
  return text.size() < first ? std::string_view{} : text.substr(first - 1, count);
}

}  // namespace daytrigger::calendar::detail
