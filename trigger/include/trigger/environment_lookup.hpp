#pragma once

#include <string>
#include <string_view>

namespace daytrigger::trigger {

// The first entry of a null-terminated list of "name=value" texts whose
// text begins with exactly `name` and "=", byte for byte; its value is
// everything after that "=". Empty when no entry matches.
[[nodiscard]] std::string LookupEnvironment(const char* const* entries, std::string_view name);

}  // namespace daytrigger::trigger
