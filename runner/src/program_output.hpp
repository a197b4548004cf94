// What the runner reads in the plain lines that a day-trigger program
// writes when its output is not a terminal.
#pragma once

#include <string>
#include <string_view>

namespace daytrigger::runner {

// The fatal error report's line ("Disk full in module VORLIDAN at address
// 4E1A:0052"), empty when there is none.
[[nodiscard]] std::string FindReport(std::string_view output, std::string_view moduleName);
// Today's name, from the days screen's line that begins with `prefix`
// ("And today is "); empty when there is none.
[[nodiscard]] std::string FindToday(std::string_view output, std::string_view prefix);

}  // namespace daytrigger::runner
