// The job runner: runs a kind's job in its directory when the kind's
// day-trigger program says that today is a chosen day, one run at a time
// in a directory, and only on the file that the program made for this run.
//
//   run-if-due KIND NAME [--settings FILE] [--dry-run] [--help] [--version]
//
// NAME is the name the runner says its lines under (mail-if-due.sh).
#pragma once

#include <string>
#include <vector>

#include "runner/runner_platform.hpp"

namespace daytrigger::runner {

// The exit statuses of a run that does not end with the job's own.
namespace status {
inline constexpr int kDoneOrNotDue = 0;
inline constexpr int kCannotEnterDirectory = 1;
inline constexpr int kWrongSettings = 2;  // no job, an unknown option, a bad settings file or lock wait
inline constexpr int kProgramFailed = 3;  // the program cannot be run, was ended by a signal or reported a failure
inline constexpr int kCannotBeginCleanly = 4;
}  // namespace status

struct RunEnd {
  int status = status::kDoneOrNotDue;
  // A signal that asked the runner to end: the process ends by it, after
  // its program or job has been ended with it. 0 when none.
  int signal = 0;
};

// `arguments` without the runner's own name; `environment` the entries the
// runner was started with.
[[nodiscard]] RunEnd RunIfDue(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                              RunnerPlatform& platform);

}  // namespace daytrigger::runner
