/*
 * Passes each call of the file interface straight to its POSIX function, holding no state and
 * doing no retry, so results and errno reach the caller untouched.
 */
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
// F_SETLK does not wait: a conflicting lock held elsewhere makes it fail at once.
int SystemFileCalls::SetLock(int fd, const struct flock& lock) { return ::fcntl(fd, F_SETLK, &lock); }
int SystemFileCalls::Truncate(int fd) { return ::ftruncate(fd, 0); }
// May write fewer than count bytes; the caller has to continue.
ssize_t SystemFileCalls::Write(int fd, const char* bytes, std::size_t count) { return ::write(fd, bytes, count); }
int SystemFileCalls::Close(int fd) { return ::close(fd); }

}  // namespace daytrigger::trigger
