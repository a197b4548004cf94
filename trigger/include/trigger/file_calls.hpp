// The system calls that writing the trigger file makes, behind an interface
// so that a test can make any one of them fail as a failing drive, a full
// disk or a missing lock daemon makes it fail. Each returns what the call
// returns and leaves errno as the call leaves it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace daytrigger::trigger {

class FileCalls {
 public:
  virtual ~FileCalls() = default;
  virtual int Open(const char* name, int flags, mode_t mode) = 0;
  virtual int Fstat(int fd, struct stat& status) = 0;
  virtual int GetStatusFlags(int fd) = 0;                     // fcntl F_GETFL
  virtual int SetStatusFlags(int fd, int flags) = 0;          // fcntl F_SETFL
  virtual int Flock(int fd, int operation) = 0;               // flock
  virtual int SetLock(int fd, const struct flock& lock) = 0;  // fcntl F_SETLK
  virtual int Truncate(int fd) = 0;                           // ftruncate to 0
  virtual ssize_t Write(int fd, const char* bytes, std::size_t count) = 0;
  virtual int Close(int fd) = 0;
};

// The calls themselves.
class SystemFileCalls final : public FileCalls {
 public:
  int Open(const char* name, int flags, mode_t mode) override;
  int Fstat(int fd, struct stat& status) override;
  int GetStatusFlags(int fd) override;
  int SetStatusFlags(int fd, int flags) override;
  int Flock(int fd, int operation) override;
  int SetLock(int fd, const struct flock& lock) override;
  int Truncate(int fd) override;
  ssize_t Write(int fd, const char* bytes, std::size_t count) override;
  int Close(int fd) override;
};

}  // namespace daytrigger::trigger
