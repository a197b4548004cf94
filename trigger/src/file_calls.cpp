#include "trigger/file_calls.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>

namespace daytrigger::trigger {

int SystemFileCalls::Open(const char* name, int flags, mode_t mode) { return ::open(name, flags, mode); }
int SystemFileCalls::Fstat(int fd, struct stat& status) { return ::fstat(fd, &status); }
int SystemFileCalls::GetStatusFlags(int fd) { return ::fcntl(fd, F_GETFL); }
int SystemFileCalls::SetStatusFlags(int fd, int flags) { return ::fcntl(fd, F_SETFL, flags); }
int SystemFileCalls::Flock(int fd, int operation) { return ::flock(fd, operation); }
int SystemFileCalls::SetLock(int fd, const struct flock& lock) { return ::fcntl(fd, F_SETLK, &lock); }
int SystemFileCalls::Truncate(int fd) { return ::ftruncate(fd, 0); }
ssize_t SystemFileCalls::Write(int fd, const char* bytes, std::size_t count) { return ::write(fd, bytes, count); }
int SystemFileCalls::Close(int fd) { return ::close(fd); }
int SystemFileCalls::OpenAt(int directory, const char* name, int flags, mode_t mode) {
  return ::openat(directory, name, flags, mode);
}
int SystemFileCalls::StatAt(int directory, const char* name, struct stat& status, int flags) {
  return ::fstatat(directory, name, &status, flags);
}
int SystemFileCalls::UnlinkAt(int directory, const char* name, int flags) { return ::unlinkat(directory, name, flags); }
ssize_t SystemFileCalls::Read(int fd, char* bytes, std::size_t count) { return ::read(fd, bytes, count); }
ssize_t SystemFileCalls::ReadAt(int fd, char* bytes, std::size_t count, off_t offset) {
  return ::pread(fd, bytes, count, offset);
}
ssize_t SystemFileCalls::WriteAt(int fd, const char* bytes, std::size_t count, off_t offset) {
  return ::pwrite(fd, bytes, count, offset);
}

}  // namespace daytrigger::trigger
