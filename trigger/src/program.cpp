// A program's whole run on the real console and platform.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "console/text_screen.hpp"
#include "trigger/posix_platform.hpp"
#include "trigger/run_day_trigger.hpp"

namespace daytrigger::trigger {
namespace {

// A standard descriptor that the program was started without is opened on
// /dev/null, so that no descriptor the program opens later (the display,
// the trigger file) can land on it by accident: with standard output
// closed, the run is a redirected one whose output goes nowhere.
void OpenMissingStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      // The lowest free descriptor is the missing one.
      (void)::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    }
  }
}

}  // namespace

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
