// run-if-due: runs a daytrigger job on the days its program chooses; the
// job scripts mail-if-due.sh and pack-if-due.sh call it.
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

#include "runner/posix_runner_platform.hpp"
#include "runner/run_if_due.hpp"
#include "trigger/file_calls.hpp"
#include "trigger/posix_platform.hpp"

int main(int argc, char** argv) {
  using namespace daytrigger;
  trigger::OpenMissingStandardDescriptors();
  // What the runner and its program make is theirs alone; the job gets the
  // umask the runner was given.
  const mode_t jobUmask = ::umask(077);
  runner::WatchEndingSignals();
  try {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
      environment.emplace_back(*entry);
    }
    trigger::SystemFileCalls files;
    runner::PosixHost host;
    runner::PosixProcesses processes(jobUmask);
    runner::RunnerPlatform platform{files, host, processes};
    const runner::RunEnd end = runner::RunIfDue(arguments, environment, platform);
    if (end.signal != 0) {
      runner::EndBySignal(end.signal);
    }
    return end.status;
  } catch (const std::bad_alloc&) {
    const std::string said = std::string(argc > 2 ? argv[2] : "run-if-due") + ": out of memory; the job is not run\n";
    if (::write(STDERR_FILENO, said.data(), said.size()) < 0) {
      // No standard error to say it on: the status says it.
    }
    return runner::status::kCannotBeginCleanly;
  }
}
