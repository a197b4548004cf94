// A place in the program's source: what the fatal error report's failure
// location is made from.
#pragma once

#include <cstdint>

namespace daytrigger::console {

// A place in the source. As a default argument, Here() names the place of
// the call that omitted it. (The compilers' builtins serve here because the
// clang that analyses and fuzzes this code has no std::source_location.)
struct SourcePlace {
  const char* file = "";
  std::uint_least32_t line = 0;

  static constexpr SourcePlace Here(const char* file = __builtin_FILE(), std::uint_least32_t line = __builtin_LINE()) {
    return {file, line};
  }
};

}  // namespace daytrigger::console
