// What the runner needs of the system beyond the calls on files: who runs
// it, its standard streams, the processes it starts and the waits between,
// behind small interfaces so that its decisions can be tested with fakes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "trigger/file_calls.hpp"

namespace daytrigger::runner {

class Host {
 public:
  virtual ~Host() = default;
  [[nodiscard]] virtual uid_t EffectiveUser() const = 0;
  // The user's name, empty when the user has none.
  [[nodiscard]] virtual std::string UserName(uid_t user) const = 0;
  // The user's home directory as the user database gives it, empty when
  // none.
  [[nodiscard]] virtual std::string HomeOf(uid_t user) const = 0;
  // Whether the name is that of a directory that can be reached.
  [[nodiscard]] virtual bool IsDirectory(const std::string& path) const = 0;
  // The absolute name of the directory the runner was started in: `pwd`
  // (the caller's PWD) when it names that directory, otherwise the
  // system's name of it; empty when neither is known.
  [[nodiscard]] virtual std::string StartingDirectoryName(std::string_view pwd) const = 0;
  // Makes the directory of the descriptor the current one; 0 or an errno.
  [[nodiscard]] virtual int EnterDirectory(int directory) = 0;
  // The program of that name installed beside the runner.
  [[nodiscard]] virtual std::string InstalledProgram(std::string_view name) const = 0;
  // A process's command line, its arguments separated by blanks; empty
  // when the process is gone or cannot be seen.
  [[nodiscard]] virtual std::string CommandOf(std::int64_t process) const = 0;
  [[nodiscard]] virtual std::int64_t OwnProcess() const = 0;
  // Whether somebody reads standard error as it comes: a terminal, or the
  // journal's stream that `journalStream` (JOURNAL_STREAM) names.
  [[nodiscard]] virtual bool DecisionIsRead(std::string_view journalStream) const = 0;
  // One line to standard error; the text to standard output.
  virtual void Say(std::string_view line) = 0;
  virtual void Print(std::string_view text) = 0;
  // A new directory of the runner's alone, for a dry run: its descriptor
  // (-1 on failure, errno set) and its name in `path`.
  [[nodiscard]] virtual int MakeScratchDirectory(std::string& path) = 0;
  virtual void RemoveScratchDirectory(const std::string& path) = 0;
};

// How a program or a job ended.
struct ChildEnd {
  enum class How : std::uint8_t {
    kExited,      // number: the exit status
    kSignalled,   // number: the signal that ended it
    kNotStarted,  // number: the errno of the failed start
    kCutShort,    // number: the signal that ended the runner's wait; the child was ended with it
  };
  How how = How::kExited;
  int number = 0;
};

// How a wait for the lock ended.
struct LockWait {
  enum class How : std::uint8_t { kTaken, kTimedOut, kFailed, kCutShort };
  How how = How::kTaken;
  int number = 0;  // the errno (kFailed) or the signal (kCutShort)
};

class Processes {
 public:
  virtual ~Processes() = default;
  // Runs the program in the current directory in a session of its own,
  // standard input from /dev/null and standard output captured into
  // `output`, with umask 077.
  virtual ChildEnd RunProgram(const std::string& path, const std::vector<std::string>& environment,
                              std::string& output) = 0;
  // Runs the job, the text of the variable `jobVariable` of the
  // environment, with /bin/sh in the current directory, in a process group
  // of its own, with the umask the runner was started with.
  virtual ChildEnd RunJob(std::string_view jobVariable, const std::vector<std::string>& environment) = 0;
  // Takes flock on the descriptor, waiting at most `seconds`.
  virtual LockWait WaitForLock(int fd, std::int32_t seconds) = 0;
};

struct RunnerPlatform {
  trigger::DirectoryCalls& files;
  Host& host;
  Processes& processes;
};

}  // namespace daytrigger::runner
