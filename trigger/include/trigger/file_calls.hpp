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

// The calls of code that acts on the names of one directory, relative to
// its descriptor (the job runner's lock, settings and trigger file).
class DirectoryCalls : public FileCalls {
 public:
  virtual int OpenAt(int directory, const char* name, int flags, mode_t mode) = 0;
  virtual int StatAt(int directory, const char* name, struct stat& status, int flags) = 0;  // fstatat
  virtual int UnlinkAt(int directory, const char* name, int flags) = 0;
  virtual ssize_t Read(int fd, char* bytes, std::size_t count) = 0;
  virtual ssize_t ReadAt(int fd, char* bytes, std::size_t count, off_t offset) = 0;         // pread
  virtual ssize_t WriteAt(int fd, const char* bytes, std::size_t count, off_t offset) = 0;  // pwrite
};

// The calls themselves.
class SystemFileCalls final : public DirectoryCalls {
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
  int OpenAt(int directory, const char* name, int flags, mode_t mode) override;
  int StatAt(int directory, const char* name, struct stat& status, int flags) override;
  int UnlinkAt(int directory, const char* name, int flags) override;
  ssize_t Read(int fd, char* bytes, std::size_t count) override;
  ssize_t ReadAt(int fd, char* bytes, std::size_t count, off_t offset) override;
  ssize_t WriteAt(int fd, const char* bytes, std::size_t count, off_t offset) override;
};

}  // namespace daytrigger::trigger
