// A program's whole run on the real console and platform.
#include <unistd.h>

#include <new>
#include <string>

#include "trigger/posix_platform.hpp"
#include "trigger/run_day_trigger.hpp"
#include "trigger/text_screen.hpp"

namespace trigger {

int RunDayTrigger(const TriggerSettings& settings) {
  // The environment as the process received it, before anything changes it.
  const ProcessEnvironment environment(environ);
  const SystemLocalDate localDate;
  MonotonicClock clock;
  MonotonicSleeper sleeper;
  CurrentDirectoryTriggerFile triggerFile;
  const Platform platform{environment, localDate, clock, sleeper, triggerFile};

  TextScreen screen{std::string(settings.moduleName)};
  try {
    RunDayTrigger(settings, platform, screen);
  } catch (const std::bad_alloc&) {
    screen.FatalError(error::kOutOfStringSpace);
  }
  return screen.End();
}

}  // namespace trigger
