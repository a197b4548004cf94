// The runner's command line: the kind, the name it speaks under, and the
// options of the job scripts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runner/job_kinds.hpp"

namespace daytrigger::runner {

struct Options {
  enum class Action : std::uint8_t { kRun, kHelp, kVersion, kWrong };
  Action action = Action::kRun;
  std::optional<std::string> settingsFile;
  bool dryRun = false;
  std::string wrong;  // what is wrong, for kWrong
};

// The options after KIND and NAME, taken in order: --help and --version
// end the reading where they stand.
[[nodiscard]] Options ReadOptions(const std::vector<std::string>& options, const std::string& name);

// What --help shows for a kind's script, and for the runner itself.
[[nodiscard]] std::string JobScriptHelp(const JobKind& kind, const std::string& name);
[[nodiscard]] std::string RunnerHelp();
// What --version shows.
[[nodiscard]] std::string VersionLine(const std::string& name);

}  // namespace daytrigger::runner
