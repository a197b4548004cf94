// Fakes of the runner's host and processes, for its decisions in-process:
// the files are real (a scratch directory, the system's calls, or calls
// made to fail one at a time), the program and the job are stand-ins that
// act on the directory the runner entered and end as they are told.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runner/runner_platform.hpp"
#include "trigger/file_calls.hpp"

namespace runner_testing {

using daytrigger::runner::ChildEnd;
using daytrigger::runner::LockWait;

class FakeHost final : public daytrigger::runner::Host {
 public:
  [[nodiscard]] uid_t EffectiveUser() const override { return ::geteuid(); }
  [[nodiscard]] std::string UserName(uid_t user) const override {
    const auto found = names.find(user);
    return found != names.end() ? found->second : std::string();
  }
  [[nodiscard]] std::string HomeOf(uid_t /*user*/) const override { return home; }
  [[nodiscard]] bool IsDirectory(const std::string& path) const override {
    struct stat status = {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
  }
  [[nodiscard]] std::string StartingDirectoryName(std::string_view pwd) const override {
    pwdSeen = std::string(pwd);
    return starting;
  }
  // Records the directory instead of entering it, so that the test's own
  // stays as it was; refuses with `refusedEntry` when that is set.
  [[nodiscard]] int EnterDirectory(int directory) override {
    if (refusedEntry != 0) {
      return refusedEntry;
    }
    entered = directory;
    return 0;
  }
  [[nodiscard]] std::string InstalledProgram(std::string_view name) const override {
    return "/installed/" + std::string(name);
  }
  [[nodiscard]] std::string CommandOf(std::int64_t process) const override {
    const auto found = commands.find(process);
    return found != commands.end() ? found->second : std::string();
  }
  [[nodiscard]] std::int64_t OwnProcess() const override { return 4242; }
  [[nodiscard]] bool DecisionIsRead(std::string_view journalStream) const override {
    journalSeen = std::string(journalStream);
    return read;
  }
  void Say(std::string_view line) override { said.emplace_back(line); }
  void Print(std::string_view text) override { printed += text; }
  [[nodiscard]] int MakeScratchDirectory(std::string& path) override {
    std::string pattern = scratchBase + "/dry-run.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      return -1;
    }
    path = pattern;
    scratches.push_back(path);
    return ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  void RemoveScratchDirectory(const std::string& path) override { (void)::rmdir(path.c_str()); }

  // All that was said, one line after another.
  [[nodiscard]] std::string Said() const {
    std::string all;
    for (const std::string& line : said) {
      all += line + "\n";
    }
    return all;
  }

  std::map<uid_t, std::string> names = {{::geteuid(), "runner"}};
  std::string home;
  std::string starting;  // the directory the runner "started in"
  std::string scratchBase;
  std::map<std::int64_t, std::string> commands;
  bool read = false;  // whether somebody reads standard error as it comes
  int refusedEntry = 0;
  int entered = -1;
  mutable std::string pwdSeen;
  mutable std::string journalSeen;
  std::vector<std::string> said;
  std::string printed;
  std::vector<std::string> scratches;
};

// What a stand-in does in the directory the runner entered.
using Act = std::function<void(int directory)>;

class FakeProcesses final : public daytrigger::runner::Processes {
 public:
  explicit FakeProcesses(const FakeHost& host) : host_(host) {}

  ChildEnd RunProgram(const std::string& path, const std::vector<std::string>& environment,
                      std::string& output) override {
    programPath = path;
    programEnvironment = environment;
    ++programRuns;
    if (program) {
      program(host_.entered);
    }
    output = programOutput;
    return programEnd;
  }
  ChildEnd RunJob(std::string_view jobVariable, const std::vector<std::string>& environment) override {
    jobVariableSeen = std::string(jobVariable);
    jobEnvironment = environment;
    ++jobRuns;
    if (job) {
      job(host_.entered);
    }
    return jobEnd;
  }
  LockWait WaitForLock(int /*fd*/, std::int32_t seconds) override {
    waitedSeconds = seconds;
    if (lockWaitAct) {
      lockWaitAct();
    }
    return lockWait;
  }

  // The value of a variable in the environment the program got, or
  // nothing; and how many entries have that name.
  [[nodiscard]] static std::optional<std::string> ValueIn(const std::vector<std::string>& environment,
                                                          std::string_view name) {
    for (const std::string& entry : environment) {
      if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=') {
        return entry.substr(name.size() + 1);
      }
    }
    return std::nullopt;
  }
  [[nodiscard]] static int CountIn(const std::vector<std::string>& environment, std::string_view name) {
    int count = 0;
    for (const std::string& entry : environment) {
      count += entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
    }
    return count;
  }

  Act program;  // by default the program makes nothing: not a chosen day
  std::string programOutput = "And today is FRIDAY\r\n";
  ChildEnd programEnd;
  Act job;
  ChildEnd jobEnd;
  LockWait lockWait;
  std::function<void()> lockWaitAct;

  std::string programPath;
  std::vector<std::string> programEnvironment;
  int programRuns = 0;
  std::string jobVariableSeen;
  std::vector<std::string> jobEnvironment;
  int jobRuns = 0;
  std::int32_t waitedSeconds = -1;

 private:
  const FakeHost& host_;
};

// The system's calls, one kind of which fails with an errno (from its
// `after`-th call on, counted from 0), to show the runner's word for it.
class FailingCalls final : public daytrigger::trigger::DirectoryCalls {
 public:
  enum class Call : std::uint8_t { kNone, kOpenAtCreating, kOpenAtExisting, kFstat, kFlock, kUnlinkAt, kRead, kStatAt };

  FailingCalls() = default;
  FailingCalls(Call call, int error, int after = 0) : call_(call), error_(error), after_(after) {}

  int Open(const char* name, int flags, mode_t mode) override { return real_.Open(name, flags, mode); }
  int Fstat(int fd, struct stat& status) override { return Fails(Call::kFstat) ? -1 : real_.Fstat(fd, status); }
  int GetStatusFlags(int fd) override { return real_.GetStatusFlags(fd); }
  int SetStatusFlags(int fd, int flags) override { return real_.SetStatusFlags(fd, flags); }
  int Flock(int fd, int operation) override { return Fails(Call::kFlock) ? -1 : real_.Flock(fd, operation); }
  int SetLock(int fd, const struct flock& lock) override { return real_.SetLock(fd, lock); }
  int Truncate(int fd) override { return real_.Truncate(fd); }
  ssize_t Write(int fd, const char* bytes, std::size_t count) override { return real_.Write(fd, bytes, count); }
  int Close(int fd) override {
    ++closes;
    return real_.Close(fd);
  }
  int OpenAt(int directory, const char* name, int flags, mode_t mode) override {
    ++opens;
    if (Fails((flags & O_CREAT) != 0 ? Call::kOpenAtCreating : Call::kOpenAtExisting)) {
      return -1;
    }
    return real_.OpenAt(directory, name, flags, mode);
  }
  int StatAt(int directory, const char* name, struct stat& status, int flags) override {
    return Fails(Call::kStatAt) ? -1 : real_.StatAt(directory, name, status, flags);
  }
  int UnlinkAt(int directory, const char* name, int flags) override {
    return Fails(Call::kUnlinkAt) ? -1 : real_.UnlinkAt(directory, name, flags);
  }
  ssize_t Read(int fd, char* bytes, std::size_t count) override {
    return Fails(Call::kRead) ? -1 : real_.Read(fd, bytes, count);
  }
  ssize_t ReadAt(int fd, char* bytes, std::size_t count, off_t offset) override {
    return real_.ReadAt(fd, bytes, count, offset);
  }
  ssize_t WriteAt(int fd, const char* bytes, std::size_t count, off_t offset) override {
    return real_.WriteAt(fd, bytes, count, offset);
  }

  int opens = 0;
  int closes = 0;

 private:
  bool Fails(Call call) {
    if (call != call_ || seen_++ < after_) {
      return false;
    }
    errno = error_;
    return true;
  }

  daytrigger::trigger::SystemFileCalls real_;
  Call call_ = Call::kNone;
  int error_ = 0;
  int after_ = 0;
  int seen_ = 0;
};

}  // namespace runner_testing
