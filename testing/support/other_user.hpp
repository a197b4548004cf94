// Another user, for the tests that run something as someone other than the
// runner: uid and gid 65534 (nobody, on Debian), no supplementary groups.
// Only root can become it.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "support/scratch_files.hpp"

namespace testing_support {

inline constexpr uid_t kOtherUser = 65534;
inline constexpr gid_t kOtherGroup = 65534;

// The words that run a command as the other user (setpriv, util-linux).
inline std::vector<std::string> AsOtherUser() {
  return {"setpriv", "--reuid=" + std::to_string(kOtherUser), "--regid=" + std::to_string(kOtherGroup),
          "--clear-groups"};
}

// Runs `act` in a child process that has become the other user; whether it
// could and `act` returned true.
template <typename Act>
bool AsOtherUserDo(Act act) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherGroup, kOtherGroup, kOtherGroup) != 0 ||
        ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0) {
      ::_exit(2);
    }
    ::_exit(act() ? 0 : 1);
  }
  int status = 0;
  while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether the other user may do `mode` (access(2)'s R_OK, W_OK, X_OK) with
// the path: asked of the system by a process of that user, so that every
// directory above the path counts, as do ACLs and the mount's options.
inline bool OtherUserMay(const std::string& path, int mode) {
  return AsOtherUserDo([&] { return ::access(path.c_str(), mode) == 0; });
}

// What a test must tell when the other user cannot reach a directory of
// its: the temporary directory, or one above it, is closed to others.
inline std::string OtherUserCannotReach(const std::string& path) {
  return "uid " + std::to_string(kOtherUser) + " cannot reach " + path +
         " (the temporary directory, or a directory above it, is closed to other users)";
}

// Copies of files (programs) in a scratch directory that the other user can
// reach, for a test that runs them as that user: the build tree itself may
// be anywhere, under a directory closed to others (a clone in root's home)
// included.
class CopiesForOtherUser {
 public:
  explicit CopiesForOtherUser(const std::vector<std::string>& files) {
    std::filesystem::permissions(directory_.Path(), std::filesystem::perms(0755));
    for (const auto& file : files) {
      const std::string copy = Of(file);
      std::filesystem::copy_file(file, copy);
      std::filesystem::permissions(copy, std::filesystem::perms(0755));
      if (missing_.empty() && !OtherUserMay(copy, R_OK | X_OK)) {
        missing_ = OtherUserCannotReach(copy);
      }
    }
  }
  // Where the copy of `file` is.
  [[nodiscard]] std::string Of(const std::string& file) const {
    return directory_.File(std::filesystem::path(file).filename());
  }
  // Empty when the other user can run every copy; else what is missing.
  [[nodiscard]] const std::string& Missing() const { return missing_; }

 private:
  ScratchDirectory directory_;
  std::string missing_;
};

}  // namespace testing_support
