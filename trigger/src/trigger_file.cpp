// Writing the trigger file, and how the system's errors map onto the error
// numbers of the fatal error report.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "trigger/file_calls.hpp"
#include "trigger/posix_platform.hpp"

namespace daytrigger::trigger {

namespace {

// Failures of the drive or medium, the same at open, write and close:
//   EROFS (write-protected) -> 70; EIO -> 57; ENXIO, ENODEV -> 68;
//   ENOMEDIUM -> 71; EMEDIUMTYPE -> 72.
std::optional<console::ErrorNumber> DriveErrorNumber(int systemError) {
  switch (systemError) {
    case EROFS:
      return console::error::kPermissionDenied;
    case EIO:
      return console::error::kDeviceIoError;
    case ENXIO:
    case ENODEV:
      return console::error::kDeviceUnavailable;
    case ENOMEDIUM:
      return console::error::kDiskNotReady;
    case EMEDIUMTYPE:
      return console::error::kDiskMediaError;
    default:
      return std::nullopt;
  }
}

// Open, besides the drive's failures:
//   EACCES, EPERM, EISDIR: the file or its directory refuses writing -> 75
//   ELOOP: the name is a symbolic link, which is never followed -> 75
//   ENXIO, ENODEV: the name is a special file (a named pipe without a
//   reader, a socket, a device without its driver) -> 75
//   ETXTBSY, EAGAIN (the file is locked or in use) -> 70
//   ENOENT, ENOTDIR, ENAMETOOLONG (the directory cannot be found) -> 76
//   ENOSPC, EDQUOT (no room for a directory entry), EMFILE, ENFILE (no free
//   file handle) and anything else -> 67
// The name has no directory part, so ENXIO and ENODEV can only come from
// the file itself, never from the drive.
console::ErrorNumber OpenErrorNumber(int systemError) {
  switch (systemError) {
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP:
    case ENXIO:
    case ENODEV:
      return console::error::kPathFileAccessError;
    case ETXTBSY:
    case EAGAIN:
      return console::error::kPermissionDenied;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return console::error::kPathNotFound;
    default:
      break;
  }
  if (const auto drive = DriveErrorNumber(systemError)) {
    return *drive;
  }
  return console::error::kTooManyFiles;
}

// Write and close, besides the drive's failures:
//   ENOSPC, EDQUOT, EFBIG, or fewer bytes written than asked -> 61
//   EAGAIN (locked) -> 70
//   anything else -> 75
console::ErrorNumber WriteErrorNumber(int systemError) {
  if (const auto drive = DriveErrorNumber(systemError)) {
    return *drive;
  }
  switch (systemError) {
    case 0:
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return console::error::kDiskFull;
    case EAGAIN:
      return console::error::kPermissionDenied;
    default:
      return console::error::kPathFileAccessError;
  }
}

// Closes a file whose own write failed, without further writing, and names
// the failure.
FileFailure Abandon(FileCalls& calls, int fd, console::ErrorNumber number, console::SourcePlace where) {
  calls.Close(fd);
  return {number, where};
}

// Another process's lock, taken with flock or fcntl, is tested without
// waiting and before anything is truncated.
// A lock call that fails for any other reason (ENOLCK where the file
// system keeps no locks) says nothing of other processes: the file is
// written.
bool LockedElsewhere(FileCalls& calls, int fd) {
  if (calls.Flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    return true;
  }
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  return calls.SetLock(fd, whole) != 0 && (errno == EAGAIN || errno == EACCES);
}

// Opens the file for writing without following a symbolic link and without
// blocking on a named pipe. The first attempt only creates, so that `created`
// tells a file this run made from one that was there; an existing file is
// opened in place, never truncated, deleted or made anew here.
int OpenForWriting(FileCalls& calls, const char* name, bool& created) {
  constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // 0666 less the umask: ordinary permissions for a new file.
    const int fd = calls.Open(name, kFlags | O_CREAT | O_EXCL, 0666);
    if (fd >= 0 || errno != EEXIST) {
      created = fd >= 0;
      return fd;
    }
    const int existing = calls.Open(name, kFlags, 0);
    if (existing >= 0 || errno != ENOENT) {
      created = false;
      return existing;
    }
    // Removed between the two opens: try again.
  }
  errno = EEXIST;
  return -1;
}

// What the file refuses, seen on the open descriptor before anything about
// it changes: anything but a regular file; an existing file that grants
// writing to nobody, which is what read-only means here whatever the
// privileges of the process; and an existing file with further hard links,
// whoever owns it: in a shared directory another user may have linked
// there a file that only the runner may write (one of root's, for a run
// as root), to have it rewritten through this name.
bool Refused(const struct stat& status, bool created) {
  if (!S_ISREG(status.st_mode)) {
    return true;
  }
  if (created) {
    return false;
  }
  constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
  return (status.st_mode & kAnyWrite) == 0 || status.st_nlink > 1;
}

}  // namespace

std::optional<FileFailure> CurrentDirectoryTriggerFile::Write(std::string_view fileName, std::string_view content) {
  const std::string name(fileName);
  bool created = false;
  const int fd = OpenForWriting(calls_, name.c_str(), created);
  if (fd < 0) {
    return FileFailure{OpenErrorNumber(errno), console::SourcePlace::Here()};
  }
  struct stat status = {};
  if (calls_.Fstat(fd, status) != 0) {
    return Abandon(calls_, fd, WriteErrorNumber(errno), console::SourcePlace::Here());
  }
  if (Refused(status, created)) {
    return Abandon(calls_, fd, console::error::kPathFileAccessError, console::SourcePlace::Here());
  }
  // Writes to the regular file need not be non-blocking.
  const int flags = calls_.GetStatusFlags(fd);
  if (flags < 0 || calls_.SetStatusFlags(fd, flags & ~O_NONBLOCK) != 0) {
    return Abandon(calls_, fd, WriteErrorNumber(errno), console::SourcePlace::Here());
  }
  if (LockedElsewhere(calls_, fd)) {
    return Abandon(calls_, fd, console::error::kPermissionDenied, console::SourcePlace::Here());
  }
  if (calls_.Truncate(fd) != 0) {
    return Abandon(calls_, fd, WriteErrorNumber(errno), console::SourcePlace::Here());
  }
  while (!content.empty()) {
    errno = 0;
    const auto written = calls_.Write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return Abandon(calls_, fd, WriteErrorNumber(errno), console::SourcePlace::Here());
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  if (calls_.Close(fd) != 0) {
    return FileFailure{WriteErrorNumber(errno), console::SourcePlace::Here()};
  }
  return std::nullopt;
}

}  // namespace daytrigger::trigger
