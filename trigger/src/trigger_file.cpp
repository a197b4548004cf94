// Writing the trigger file, and how the system's errors map onto the error
// numbers of the fatal error report.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "trigger/open_files.hpp"
#include "trigger/posix_platform.hpp"

namespace trigger {

namespace {

// Failures of the drive or medium, the same at open, write and close:
//   EROFS (write-protected) -> 70; EIO -> 57; ENXIO, ENODEV -> 68;
//   ENOMEDIUM -> 71; EMEDIUMTYPE -> 72.
std::optional<ErrorNumber> DriveErrorNumber(int systemError) {
  switch (systemError) {
    case EROFS:
      return error::kPermissionDenied;
    case EIO:
      return error::kDeviceIoError;
    case ENXIO:
    case ENODEV:
      return error::kDeviceUnavailable;
    case ENOMEDIUM:
      return error::kDiskNotReady;
    case EMEDIUMTYPE:
      return error::kDiskMediaError;
    default:
      return std::nullopt;
  }
}

// Open, besides the drive's failures:
//   EACCES, EPERM, EISDIR: the file or its directory refuses writing -> 75
//   ETXTBSY, EAGAIN (the file is locked or in use) -> 70
//   ENOENT, ENOTDIR, ELOOP, ENAMETOOLONG (the directory cannot be found) -> 76
//   ENOSPC, EDQUOT (no room for a directory entry), EMFILE, ENFILE (no free
//   file handle) and anything else -> 67
ErrorNumber OpenErrorNumber(int systemError) {
  if (const auto drive = DriveErrorNumber(systemError)) {
    return *drive;
  }
  switch (systemError) {
    case EACCES:
    case EPERM:
    case EISDIR:
      return error::kPathFileAccessError;
    case ETXTBSY:
    case EAGAIN:
      return error::kPermissionDenied;
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return error::kPathNotFound;
    default:
      return error::kTooManyFiles;
  }
}

// Write and close, besides the drive's failures:
//   ENOSPC, EDQUOT, EFBIG, or fewer bytes written than asked -> 61
//   EAGAIN (locked) -> 70
//   anything else -> 75
ErrorNumber WriteErrorNumber(int systemError) {
  if (const auto drive = DriveErrorNumber(systemError)) {
    return *drive;
  }
  switch (systemError) {
    case 0:
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return error::kDiskFull;
    case EAGAIN:
      return error::kPermissionDenied;
    default:
      return error::kPathFileAccessError;
  }
}

// Closes a file whose own write failed, without further writing, and names
// the failure.
FileFailure Abandon(int fd, ErrorNumber number, SourcePlace where) {
  open_files::Forget(fd);
  ::close(fd);
  return {number, where};
}

// Another process's lock, taken with flock or fcntl, is tested without
// waiting and before anything is truncated.
bool LockedElsewhere(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    return true;
  }
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  return ::fcntl(fd, F_SETLK, &whole) != 0 && (errno == EAGAIN || errno == EACCES);
}

}  // namespace

std::optional<FileFailure> CurrentDirectoryTriggerFile::Write(std::string_view fileName, std::string_view content) {
  const std::string name(fileName);
  // No O_TRUNC: an existing file is written in place, never deleted and
  // created anew, so its permissions stay; 0666 less the umask when new.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    return FileFailure{OpenErrorNumber(errno), SourcePlace::Here()};
  }
  open_files::Register(fd);
  if (LockedElsewhere(fd)) {
    return Abandon(fd, error::kPermissionDenied, SourcePlace::Here());
  }
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::ftruncate(fd, 0) != 0) {
    return Abandon(fd, WriteErrorNumber(errno), SourcePlace::Here());
  }
  while (!content.empty()) {
    errno = 0;
    const auto written = ::write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return Abandon(fd, WriteErrorNumber(errno), SourcePlace::Here());
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  open_files::Forget(fd);
  if (::close(fd) != 0) {
    return FileFailure{WriteErrorNumber(errno), SourcePlace::Here()};
  }
  return std::nullopt;
}

}  // namespace trigger
