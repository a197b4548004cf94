// The constant settings records of the two programs.
#pragma once

#include <string_view>

#include "trigger/trigger_settings.hpp"

namespace programs {

// The lines that both programs show: the courtesy line and the maker's
// contact line on the skip and trigger screens, the maker's credit line
// closing every screen.
inline constexpr std::string_view kCourtesyLine = "This program was brought to you courtesy of GLOSSWYN BBS";
inline constexpr std::string_view kContactLine = "Questions or ideas? Leave a message for the SYSOP of this BBS";
inline constexpr std::string_view kCreditLine = "(c) daytrigger developers";
inline constexpr trigger::ScreenItem kCourtesyItem = trigger::Literal(16, 11, kCourtesyLine);
inline constexpr trigger::ScreenItem kContactItem = trigger::Literal(17, 9, kContactLine);
inline constexpr trigger::ScreenItem kCreditItem = trigger::Literal(25, 55, kCreditLine);

extern const trigger::TriggerSettings kVorlidanSettings;  // mail day
extern const trigger::TriggerSettings kBexmundoSettings;  // pack day

}  // namespace programs
