/*
 * Answers the runner's questions about users, directories and processes with system calls, and
 * writes its lines and texts. Most answers turn a failure into an empty string or false, while
 * EnterDirectory returns the error number and MakeScratchDirectory leaves it in errno.
 * StartingDirectoryName looks at the current directory, so it must be asked before EnterDirectory
 * changes that for the whole process.
 */
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "directory_name.hpp"
#include "runner/posix_runner_platform.hpp"

namespace daytrigger::runner {

namespace {

// The user's entry in the user database; false when there is none.
bool UserEntry(uid_t user, std::string& name, std::string& home) {
  std::vector<char> buffer(4096);
  struct passwd entry = {};
  struct passwd* found = nullptr;
  int error = 0;
  // ERANGE means the buffer is too small for the entry: it doubles from 4096 bytes up to 1 MiB,
  // and if that is still too small the user counts as having no entry.
  while ((error = ::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1U << 20U)) {
    buffer.resize(buffer.size() * 2);
  }
  // A user without an entry is no error to getpwuid_r: it returns 0 and leaves found null.
  if (error != 0 || found == nullptr) {
    return false;
  }
  // The entry's strings lie in buffer, so they are copied before it goes.
  name = entry.pw_name != nullptr ? entry.pw_name : "";
  home = entry.pw_dir != nullptr ? entry.pw_dir : "";
  return true;
}

bool SameFile(const char* first, const char* second) {
  struct stat a = {};
  struct stat b = {};
  // Device and inode together tell one file from another; stat follows links, so a linked path and
  // its target compare equal.
  return ::stat(first, &a) == 0 && ::stat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// An absolute name without . or .. parts, as a shell's PWD is.
bool IsPlainAbsolute(std::string_view path) {
  // Whole parts are looked for, so "/a/../b" and "/a/.." are refused but "/a..b" passes.
  return path.starts_with('/') && path.find("/./") == std::string_view::npos &&
         path.find("/../") == std::string_view::npos && !path.ends_with("/.") && !path.ends_with("/..");
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;  // nowhere to say it
    }
    // A write may take only part of the bytes; the rest goes round again.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// A whole small file of /proc.
std::string ReadProcFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return {};
  }
  std::string text;
  char buffer[4096];
  ssize_t count = 0;
  // Read to the end, as files in /proc do not tell their size beforehand.
  while ((count = ::read(fd, buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR)) {
    if (count > 0) {
      text.append(buffer, static_cast<std::size_t>(count));
    }
  }
  ::close(fd);
  return text;
}

}  // namespace

uid_t PosixHost::EffectiveUser() const { return ::geteuid(); }

std::string PosixHost::UserName(uid_t user) const {
  std::string name;
  std::string home;
  return UserEntry(user, name, home) ? name : std::string();
}

std::string PosixHost::HomeOf(uid_t user) const {
  std::string name;
  std::string home;
  return UserEntry(user, name, home) ? home : std::string();
}

bool PosixHost::IsDirectory(const std::string& path) const {
  struct stat status = {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string PosixHost::StartingDirectoryName(std::string_view pwd) const {
  std::string given(pwd);
  // PWD is only text from the caller and may be out of date, so it counts only while it names the
  // directory the runner is in. This keeps a link in the path, which getcwd would resolve.
  if (IsPlainAbsolute(given) && SameFile(given.c_str(), ".")) {
    return given;
  }
  // The kernel's name of it, which needs no search right on the way there.
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() >= (1U << 20U)) {
      return {};
    }
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

int PosixHost::EnterDirectory(int directory) { return ::fchdir(directory) == 0 ? 0 : errno; }

std::string PosixHost::InstalledProgram(std::string_view name) const {
  // Installed in PREFIX/libexec/daytrigger, the programs in PREFIX/bin:
  // found from where the runner is, or, without /proc, where the build
  // put them.
  constexpr std::string_view kBinFromRunner = DAYTRIGGER_BINDIR_FROM_RUNNER;
  constexpr std::string_view kBin = DAYTRIGGER_BINDIR;
  std::vector<char> self(4096);
  const auto length = ::readlink("/proc/self/exe", self.data(), self.size());
  // readlink cuts a long name without saying so, so a full buffer counts as a failure.
  if (length <= 0 || static_cast<std::size_t>(length) >= self.size()) {
    return std::string(kBin) + "/" + std::string(name);
  }
  std::string runner(self.data(), static_cast<std::size_t>(length));
  // Drops the runner's own file name. With "../../bin" as the way from there,
  // /usr/libexec/daytrigger/run-if-due leads to /usr/bin.
  runner.erase(runner.rfind('/'));
  return DirectoryName("", runner + "/" + std::string(kBinFromRunner) + "/" + std::string(name));
}

std::string PosixHost::CommandOf(std::int64_t process) const {
  std::string command = ReadProcFile("/proc/" + std::to_string(process) + "/cmdline");
  // Each argument ends in a zero byte. The last ones go first, so that "sh", "-c" becomes "sh -c"
  // with no space after it.
  while (!command.empty() && command.back() == '\0') {
    command.pop_back();
  }
  for (char& c : command) {
    if (c == '\0') {
      c = ' ';
    }
  }
  return command;
}

std::int64_t PosixHost::OwnProcess() const { return ::getpid(); }

bool PosixHost::DecisionIsRead(std::string_view journalStream) const {
  if (::isatty(STDERR_FILENO) == 1) {
    return true;
  }
  struct stat status = {};
  if (journalStream.empty() || ::fstat(STDERR_FILENO, &status) != 0) {
    return false;
  }
  // The stream is named as device:inode in decimal, the form of systemd's JOURNAL_STREAM.
  // Comparing it with standard error itself shows whether that still goes to the journal or was
  // redirected since.
  return journalStream == std::to_string(static_cast<std::uint64_t>(status.st_dev)) + ":" +
                              std::to_string(static_cast<std::uint64_t>(status.st_ino));
}

void PosixHost::Say(std::string_view line) { WriteAll(STDERR_FILENO, std::string(line) + "\n"); }

void PosixHost::Print(std::string_view text) { WriteAll(STDOUT_FILENO, text); }

int PosixHost::MakeScratchDirectory(std::string& path) {
  const char* temporary = ::getenv("TMPDIR");
  // A relative TMPDIR is passed over for /tmp.
  const std::string base = temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp";
  std::string pattern = base + "/daytrigger-dry-run.XXXXXX";
  // mkdtemp writes the chosen name over the X's, so pattern holds the real path afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    return -1;
  }
  path = pattern;
  const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // Kept aside because rmdir may change errno, which the caller reads after -1.
    const int error = errno;
    ::rmdir(path.c_str());
    errno = error;
  }
  return fd;
}

// rmdir removes only an empty directory, so whatever was made in it must be gone by now.
void PosixHost::RemoveScratchDirectory(const std::string& path) { (void)::rmdir(path.c_str()); }

}  // namespace daytrigger::runner
