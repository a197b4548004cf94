/*
 * Puts a stat result into the words of the runner's messages. FileDescription joins the kind, the
 * owner, the mode and the link count, each taken from the same struct, so that they tell of one
 * moment. The file itself is not touched here; the owner's name is asked of Host.
 */
#include "file_description.hpp"

#include <sys/stat.h>

#include <string>

#include "runner/runner_platform.hpp"

namespace daytrigger::runner {

namespace {

char TypeLetter(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFDIR:
      return 'd';
    case S_IFLNK:
      return 'l';
    case S_IFIFO:
      return 'p';
    case S_IFSOCK:
      return 's';
    case S_IFCHR:
      return 'c';
    case S_IFBLK:
      return 'b';
    default:
      // Regular files come here, and so do types the switch does not know; KindOfFile keeps the
      // two apart.
      return '-';
  }
}

// The execute place of one class: x, or the special bit's letter.
char ExecuteLetter(mode_t mode, mode_t execute, mode_t special, char withExecute, char withoutExecute) {
  // Two bits share one place, so the letter's case tells of the execute bit: 04755 gives rws for
  // the owner, 04644 gives rwS.
  if ((mode & special) != 0) {
    return (mode & execute) != 0 ? withExecute : withoutExecute;
  }
  return (mode & execute) != 0 ? 'x' : '-';
}

}  // namespace

std::string ModeText(mode_t mode) {
  std::string text(1, TypeLetter(mode));
  text += (mode & S_IRUSR) != 0 ? 'r' : '-';
  text += (mode & S_IWUSR) != 0 ? 'w' : '-';
  text += ExecuteLetter(mode, S_IXUSR, S_ISUID, 's', 'S');
  text += (mode & S_IRGRP) != 0 ? 'r' : '-';
  text += (mode & S_IWGRP) != 0 ? 'w' : '-';
  text += ExecuteLetter(mode, S_IXGRP, S_ISGID, 's', 'S');
  text += (mode & S_IROTH) != 0 ? 'r' : '-';
  text += (mode & S_IWOTH) != 0 ? 'w' : '-';
  // The sticky bit shows in the others' place: a directory of mode 01777 reads drwxrwxrwt.
  text += ExecuteLetter(mode, S_IXOTH, S_ISVTX, 't', 'T');
  return text;
}

std::string KindOfFile(const struct stat& status) {
  switch (status.st_mode & S_IFMT) {
    case S_IFREG:
      return status.st_size == 0 ? "regular empty file" : "regular file";
    case S_IFDIR:
      return "directory";
    case S_IFLNK:
      return "symbolic link";
    case S_IFIFO:
      return "named pipe";
    case S_IFSOCK:
      return "socket";
    case S_IFCHR:
      return "character device";
    case S_IFBLK:
      return "block device";
    default:
      return "file of an unknown kind";
  }
}

std::string UserText(const Host& host, uid_t user) {
  const std::string name = host.UserName(user);
  return name.empty() ? std::to_string(user) : name;
}

std::string FileDescription(const Host& host, const struct stat& status) {
  return KindOfFile(status) + " of " + UserText(host, status.st_uid) + ", mode " + ModeText(status.st_mode) + ", " +
         std::to_string(status.st_nlink) + (status.st_nlink == 1 ? " link" : " links");
}

}  // namespace daytrigger::runner
