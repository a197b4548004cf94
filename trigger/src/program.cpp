// A program's whole run on the real console and platform.
#include <unistd.h>

#include "console/text_screen.hpp"
#include "trigger/posix_platform.hpp"
#include "trigger/run_day_trigger.hpp"

namespace daytrigger::trigger {

int RunDayTrigger(const TriggerSettings& settings) {
  OpenMissingStandardDescriptors();
  // The environment as the process received it, before anything changes it.
  const ProcessEnvironment environment(environ);
  const SystemLocalDate localDate;
  MonotonicClock clock;
  MonotonicSleeper sleeper;
  CurrentDirectoryTriggerFile triggerFile;
  const Platform platform{environment, localDate, clock, sleeper, triggerFile};

  // From here a failed allocation ends through FatalError; none throws.
  console::TextScreen screen{settings.moduleName};
  RunDayTrigger(settings, platform, screen);
  return screen.End();
}

}  // namespace daytrigger::trigger
