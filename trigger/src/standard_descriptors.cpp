#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "trigger/posix_platform.hpp"

namespace daytrigger::trigger {

void OpenMissingStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      // The lowest free descriptor is the missing one.
      (void)::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    }
  }
}

}  // namespace daytrigger::trigger
