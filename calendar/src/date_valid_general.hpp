// DateValid without its fast path for the plain "MM-DD-YYYY" form. Exposed
// for the library's own tests, which check that both agree.
#pragma once

#include <cstdint>
#include <string_view>

namespace daytrigger::calendar::detail {

[[nodiscard]] std::int16_t DateValidGeneral(std::string_view dateText);

}  // namespace daytrigger::calendar::detail
