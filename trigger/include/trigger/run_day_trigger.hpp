// The run shared by both programs: read the chosen days, name today, show
// the days screen, pause, write the trigger file on a chosen day, show the
// trigger or skip screen, pause again.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "trigger/platform.hpp"
#include "trigger/trigger_settings.hpp"

namespace daytrigger::trigger {

// The length of each pause: 6.0 seconds, whole, so that it compares exactly
// with the clock's hundredths.
inline constexpr std::chrono::seconds PauseSeconds{6};

// The whole program: the real console and platform. Returns the exit
// status, which is 0 whenever it returns at all.
int RunDayTrigger(const TriggerSettings& settings);

// The run itself, on the given console and platform.
void RunDayTrigger(const TriggerSettings& settings, const Platform& platform, console::Console& screen);

// Ends at the first clock reading more than PauseSeconds after the reading
// taken at its start (a reading of exactly PauseSeconds does not end it),
// sleeping until the hundredth in which that becomes true begins. A sleep
// cut short by a signal shows the console's screen again before it goes on.
void Pause(Clock& clock, Sleeper& sleeper, console::Console& screen);

// Bytes a to z become A to Z; nothing else changes.
[[nodiscard]] std::string Capitals(std::string_view text);

// The trigger file's one line: the text in double quotes, 13 10.
[[nodiscard]] std::string TriggerLine(std::string_view triggerText);

}  // namespace daytrigger::trigger
