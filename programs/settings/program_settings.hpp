// The constant settings records of the two programs.
#pragma once

#include <string_view>

#include "trigger/trigger_settings.hpp"

namespace daytrigger::programs {

// The lines that both programs show: the courtesy line and the maker's
// contact line on the skip and trigger screens, the maker's credit line
// closing every screen.
inline constexpr std::string_view kCourtesyLine = "This program was brought to you courtesy of GLOSSWYN BBS";
inline constexpr std::string_view kContactLine = "Questions or ideas? Leave a message for the SYSOP of this BBS";
inline constexpr std::string_view kCreditLine = "(c) daytrigger developers";
inline constexpr daytrigger::trigger::ScreenItem kCourtesyItem = daytrigger::trigger::Literal(16, 11, kCourtesyLine);
inline constexpr daytrigger::trigger::ScreenItem kContactItem = daytrigger::trigger::Literal(17, 9, kContactLine);
inline constexpr daytrigger::trigger::ScreenItem kCreditItem = daytrigger::trigger::Literal(25, 55, kCreditLine);

extern const daytrigger::trigger::TriggerSettings kVorlidanSettings;  // mail day
extern const daytrigger::trigger::TriggerSettings kBexmundoSettings;  // pack day

}  // namespace daytrigger::programs
