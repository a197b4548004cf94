// How a drawn byte looks on the terminal: the classic PC text-mode glyph
// set, as UTF-8 or, for a terminal that is not UTF-8, plain ASCII with "?"
// for every byte that has no ASCII look. Never a control byte.
#pragma once

#include <cstdint>
#include <string_view>

namespace daytrigger::console {

[[nodiscard]] std::string_view Glyph(std::uint8_t byte, bool utf8);

// Whether a locale name (the first set of LC_ALL, LC_CTYPE, LANG) asks for
// UTF-8.
[[nodiscard]] bool IsUtf8LocaleName(std::string_view name);

}  // namespace daytrigger::console
