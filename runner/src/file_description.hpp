// Files as the runner's messages name them, in its own words whatever the
// caller's locale: "regular empty file of root, mode -rw-------, 1 link".
#pragma once

#include <sys/stat.h>

#include <string>

namespace daytrigger::runner {

class Host;

// "-rw-r--r--", "drwxrwsr-x", "lrwxrwxrwx".
[[nodiscard]] std::string ModeText(mode_t mode);
// "regular file", "directory", "symbolic link", ...
[[nodiscard]] std::string KindOfFile(const struct stat& status);
// The user's name, or the number where it has none.
[[nodiscard]] std::string UserText(const Host& host, uid_t user);
// "regular empty file of root, mode -rw-------, 1 link".
[[nodiscard]] std::string FileDescription(const Host& host, const struct stat& status);

}  // namespace daytrigger::runner
