/*
 * Scans the entries in order and copies the value out.
 */
#include "trigger/environment_lookup.hpp"

#include <string>
#include <string_view>

namespace daytrigger::trigger {

std::string LookupEnvironment(const char* const* entries, std::string_view name) {
  for (; entries != nullptr && *entries != nullptr; ++entries) {
    const std::string_view entry = *entries;
    // The size test runs first to keep entry[name.size()] in range; "DAY" skips "DAY1=x".
    if (entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=') {
      return std::string(entry.substr(name.size() + 1));
    }
  }
  return {};
}

}  // namespace daytrigger::trigger
