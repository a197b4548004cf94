#include "job_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "file_description.hpp"

namespace daytrigger::runner {

namespace {

constexpr int kOpenFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Opens the lock file, making it when it is not there (only so, with
// O_EXCL, so that nothing another user put under the name is taken for
// it); -1 with errno and `made` telling which of the two failed.
int OpenLockFile(trigger::DirectoryCalls& files, int directory, bool& made) {
  const std::string name(kLockFileName);
  for (int attempt = 0; attempt < 3; ++attempt) {
    made = true;
    const int fd = files.OpenAt(directory, name.c_str(), kOpenFlags | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
    made = false;
    const int existing = files.OpenAt(directory, name.c_str(), kOpenFlags, 0);
    if (existing >= 0 || errno != ENOENT) {
      return existing;
    }
    // Removed between the two opens: try again.
  }
  errno = EEXIST;
  return -1;
}

// The lock file belongs to the running user alone: a regular file of that
// user's, with no other name, that nobody else may read or write.
bool IsRunnersAlone(const struct stat& status, uid_t user) {
  return S_ISREG(status.st_mode) && status.st_uid == user && status.st_nlink == 1 &&
         (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// "process 812 (run-if-due mail mail-if-due.sh)", as the run that holds
// the lock wrote itself there, while that process is there; empty when not
// known.
std::string Holder(const RunContext& run, int fd) {
  char bytes[32] = {};
  const auto count = run.platform.files.ReadAt(fd, bytes, sizeof bytes - 1, 0);
  if (count <= 0) {
    return {};
  }
  std::int64_t process = 0;
  for (auto i = 0; i < count && bytes[i] != '\n'; ++i) {
    if (bytes[i] < '0' || bytes[i] > '9' || process > 99999999) {
      return {};
    }
    process = process * 10 + (bytes[i] - '0');
  }
  const std::string command = run.platform.host.CommandOf(process);
  return command.empty() ? std::string() : "process " + std::to_string(process) + " (" + command + ")";
}

std::string Named(const std::string& holder) { return holder.empty() ? "an earlier run" : holder; }

TakenLock Stop(int fd, trigger::DirectoryCalls& files) {
  if (fd >= 0) {
    files.Close(fd);
  }
  return {-1, {status::kCannotBeginCleanly, 0}};
}

}  // namespace

TakenLock TakeLock(const RunContext& run, int directory, std::int32_t waitSeconds) {
  auto& files = run.platform.files;
  const Host& host = run.platform.host;
  const std::string lock(kLockFileName);
  const std::string notAlone = "the lock file " + lock + " in " + run.directory + " is not a file of " +
                               UserText(host, host.EffectiveUser()) + "'s alone (";
  bool made = false;
  const int fd = OpenLockFile(files, directory, made);
  if (fd < 0) {
    const int error = errno;
    struct stat planted = {};
    if (!made && files.StatAt(directory, lock.c_str(), planted, AT_SYMLINK_NOFOLLOW) == 0 &&
        (error == ELOOP || error == EACCES || error == EPERM || !S_ISREG(planted.st_mode))) {
      run.Say(notAlone + FileDescription(host, planted) + ")" + run.NotRun());
    } else if (made && (error == EACCES || error == EPERM || error == EROFS)) {
      run.Say("cannot make the lock file " + lock + " in " + run.directory + " (the directory must be writable)" +
              run.NotRun());
    } else {
      run.Say("cannot open the lock file " + lock + " in " + run.directory + ": " + ErrorText(error) + run.NotRun());
    }
    return Stop(-1, files);
  }
  struct stat status = {};
  if (files.Fstat(fd, status) != 0) {
    run.Say("cannot open the lock file " + lock + " in " + run.directory + ": " + ErrorText(errno) + run.NotRun());
    return Stop(fd, files);
  }
  if (!IsRunnersAlone(status, host.EffectiveUser())) {
    run.Say(notAlone + FileDescription(host, status) + ")" + run.NotRun());
    return Stop(fd, files);
  }
  if (files.Flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      run.Say("cannot lock " + lock + " in " + run.directory + ": " + ErrorText(errno) + run.NotRun());
      return Stop(fd, files);
    }
    const std::string wait = std::to_string(waitSeconds);
    if (waitSeconds > 0) {
      run.Say("waiting up to " + wait + " s for the lock of " + run.directory + ", held by " + Named(Holder(run, fd)));
    }
    const LockWait waited =
        waitSeconds > 0 ? run.platform.processes.WaitForLock(fd, waitSeconds) : LockWait{LockWait::How::kTimedOut, 0};
    switch (waited.how) {
      case LockWait::How::kTaken:
        break;
      case LockWait::How::kTimedOut:
        run.Say("the lock of " + run.directory + " is still held by " + Named(Holder(run, fd)) + " after " + wait +
                " s" + run.NotRun());
        return Stop(fd, files);
      case LockWait::How::kFailed:
        run.Say("cannot lock " + lock + " in " + run.directory + ": " + ErrorText(waited.number) + run.NotRun());
        return Stop(fd, files);
      case LockWait::How::kCutShort:
        run.Say("ended by signal " + std::to_string(waited.number) + " while waiting for the lock of " + run.directory +
                run.NotRun());
        files.Close(fd);
        return {-1, {status::kCannotBeginCleanly, waited.number}};
    }
  }
  // Who holds it, for those who wait: this run's process number. Only a
  // help to them: a run whose lock cannot be written (a full disk) goes on.
  const std::string process = std::to_string(host.OwnProcess()) + "\n";
  if (files.Truncate(fd) == 0) {
    (void)files.WriteAt(fd, process.data(), process.size(), 0);
  }
  return {fd, {}};
}

}  // namespace daytrigger::runner
