// The constant settings records of the two programs.
#pragma once

#include <string_view>

#include "trigger/trigger_settings.hpp"

namespace programs {

// The maker's lines, shared by both programs.
inline constexpr std::string_view kCreditLine = "(c) daytrigger developers";  // row 25, column 55
inline constexpr std::string_view kContactLine =
    "Questions or ideas? Leave a message for the SYSOP of this BBS";  // row 17, column 9

extern const trigger::TriggerSettings kVorlidanSettings;  // mail day
extern const trigger::TriggerSettings kBexmundoSettings;  // pack day

}  // namespace programs
