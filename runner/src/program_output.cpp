/*
 * Searches a program's captured output for its error report and for today's name. Both searches
 * pass a lambda to one line walker, which stops at the first match, and an empty string means that
 * no line fitted.
 */
#include "program_output.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace daytrigger::runner {

namespace {

constexpr bool IsUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Calls `found` with each line, carriage returns and line feeds left out,
// until it returns true.
template <typename Found>
void ForEachLine(std::string_view output, Found found) {
  while (!output.empty()) {
    // A "\r\n" pair gives an extra empty line, which neither search matches.
    const std::size_t end = output.find_first_of("\r\n");
    if (found(output.substr(0, end))) {
      return;
    }
    if (end == std::string_view::npos) {
      return;
    }
    output.remove_prefix(end + 1);
  }
}

// "XXXX:XXXX" in hexadecimal capitals, a group of at least one digit each.
bool IsAddress(std::string_view text) {
  const std::size_t colon = text.find(':');
  // Refuses an empty group, as in ":0052" or "4E1A:"; a second colon fails the digit check below.
  if (colon == 0 || colon == std::string_view::npos || colon + 1 == text.size()) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != colon && !IsUpperHexDigit(text[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string FindReport(std::string_view output, std::string_view moduleName) {
  const std::string marker = " in module " + std::string(moduleName) + " at address ";
  std::string report;
  ForEachLine(output, [&](std::string_view line) {
    // The last marker counts, so the message before it may contain the same text; the address must
    // fill the rest of the line.
    const std::size_t at = line.rfind(marker);
    if (at != std::string_view::npos && at > 0 && IsAddress(line.substr(at + marker.size()))) {
      report = std::string(line);
      return true;
    }
    return false;
  });
  return report;
}

std::string FindToday(std::string_view output, std::string_view prefix) {
  std::string today;
  ForEachLine(output, [&](std::string_view line) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start != std::string_view::npos && line.substr(start).starts_with(prefix)) {
      // With "  And today is Friday", start is 2 and "Friday" is kept; trailing blanks would stay.
      today = std::string(line.substr(start + prefix.size()));
      return true;
    }
    return false;
  });
  return today;
}

}  // namespace daytrigger::runner
