// The general form of the field conversion rule, without the all-digit fast
// path that ConvertField takes first. Exposed for the library's own tests,
// which check that both forms agree.
#pragma once

#include <cstdint>
#include <string_view>

namespace daytrigger::calendar::detail {

[[nodiscard]] std::int16_t ConvertFieldGeneral(std::string_view field);

}  // namespace daytrigger::calendar::detail
