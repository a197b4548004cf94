// The runner's platform on a real POSIX system: its host, and the
// processes it starts, with the signals that ask it to end.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runner/runner_platform.hpp"

namespace daytrigger::runner {

class PosixHost final : public Host {
 public:
  [[nodiscard]] uid_t EffectiveUser() const override;
  [[nodiscard]] std::string UserName(uid_t user) const override;
  [[nodiscard]] std::string HomeOf(uid_t user) const override;
  [[nodiscard]] bool IsDirectory(const std::string& path) const override;
  [[nodiscard]] std::string StartingDirectoryName(std::string_view pwd) const override;
  [[nodiscard]] int EnterDirectory(int directory) override;
  [[nodiscard]] std::string InstalledProgram(std::string_view name) const override;
  [[nodiscard]] std::string CommandOf(std::int64_t process) const override;
  [[nodiscard]] std::int64_t OwnProcess() const override;
  [[nodiscard]] bool DecisionIsRead(std::string_view journalStream) const override;
  void Say(std::string_view line) override;
  void Print(std::string_view text) override;
  [[nodiscard]] int MakeScratchDirectory(std::string& path) override;
  void RemoveScratchDirectory(const std::string& path) override;
};

// The signals that ask the runner to end (SIGTERM, SIGHUP, SIGINT,
// SIGQUIT, each unless it was ignored when the runner started) are caught
// and held back except while the runner waits, so that a wait ends at
// once when one comes; the program or the job that runs then is ended with
// it. Set up once, at the start of the process.
void WatchEndingSignals();
// Ends the process by the signal, as its default action does.
[[noreturn]] void EndBySignal(int signal);

class PosixProcesses final : public Processes {
 public:
  // `jobUmask`: the umask the runner was started with, the job's.
  explicit PosixProcesses(mode_t jobUmask) : jobUmask_(jobUmask) {}
  ChildEnd RunProgram(const std::string& path, const std::vector<std::string>& environment,
                      std::string& output) override;
  ChildEnd RunJob(std::string_view jobVariable, const std::vector<std::string>& environment) override;
  LockWait WaitForLock(int fd, std::int32_t seconds) override;

 private:
  mode_t jobUmask_;
};

}  // namespace daytrigger::runner
