// Reading the settings file: opened once without following a link, its
// owner and mode checked on what was opened, and what was checked parsed.
#pragma once

#include <string>

#include "run_context.hpp"
#include "runner/job_environment.hpp"

namespace daytrigger::runner {

// Sets every assignment of the file into the environment, in the file's
// order; false, after saying why, when the file is not read.
[[nodiscard]] bool ApplySettingsFile(const RunContext& run, const std::string& path, JobEnvironment& environment);

}  // namespace daytrigger::runner
