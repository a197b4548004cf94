// What every step of one run speaks with: the kind, the name the runner
// says its lines under, the platform, and the job's directory once it is
// entered.
#pragma once

#include <string>
#include <string_view>

#include "runner/job_kinds.hpp"
#include "runner/runner_platform.hpp"

namespace daytrigger::runner {

struct RunContext {
  const JobKind& kind;
  std::string name;  // mail-if-due.sh
  RunnerPlatform& platform;
  std::string directory;  // the job's directory, as the messages name it

  // One line to standard error, under the runner's name.
  void Say(std::string_view text) const { platform.host.Say(name + ": " + std::string(text)); }
  // "; the mail transfer is not run", the end of a line that stops a run.
  [[nodiscard]] std::string NotRun() const { return "; " + std::string(kind.what) + " is not run"; }
};

// The text of an errno, in the runner's own language whatever the locale
// (it never sets one).
[[nodiscard]] std::string ErrorText(int error);

}  // namespace daytrigger::runner
