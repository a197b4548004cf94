// What a test made outside its own process (scratch directories, shared
// memory) goes when the test's process ends, however it ends: a time-out's
// SIGKILL, a crash or an interrupted run included. A small process of its
// own, started on first use, outside the test's process tree and session
// (so that a runner killing the test's tree or a terminal's interrupt
// leaves it alone), reads the names from a socket whose only other end is
// the test's; at end of file, once the test and its forked children are gone, it
// removes whatever of them is still there and ends. What the test removed
// itself is simply not found again.
#pragma once

#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace testing_support {
namespace test_end_cleanup {

// An entry is its kind and its name, ended by a zero byte.
constexpr char kPath = 'p';          // a file or a whole directory
constexpr char kSemaphore = 's';     // a named POSIX semaphore
constexpr char kSharedMemory = 'm';  // a POSIX shared memory object

inline void RemoveEntry(const std::string& entry) {
  if (entry.size() < 2) {
    return;
  }
  const std::string name = entry.substr(1);
  switch (entry[0]) {
    case kPath: {
      std::error_code ignored;
      std::filesystem::permissions(name, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ignored);
      std::filesystem::remove_all(name, ignored);
      break;
    }
    case kSemaphore:
      (void)::sem_unlink(name.c_str());
      break;
    case kSharedMemory:
      (void)::shm_unlink(name.c_str());
      break;
    default:
      break;
  }
}

[[noreturn]] inline void SweepAtEndOfFile(int input) {
  std::vector<std::string> entries;
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(input, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    for (ssize_t k = 0; k < got; ++k) {
      if (buffer[k] == '\0') {
        entries.push_back(pending);
        pending.clear();
      } else {
        pending += buffer[k];
      }
    }
  }
  for (const auto& entry : entries) {
    RemoveEntry(entry);
  }
  ::_exit(0);
}

struct Sweeper {
  std::mutex lock;
  pid_t owner = -1;  // the process whose socket it is (a forked child has none)
  int channel = -1;
};

inline Sweeper& TheSweeper() {
  static Sweeper sweeper;
  return sweeper;
}

// The test's end of the socket, the sweeper started on first use; -1 if it cannot
// be started (the names are then removed by the test alone).
inline int SweeperSocket(Sweeper& sweeper) {
  if (sweeper.owner == ::getpid()) {
    return sweeper.channel;
  }
  // A socket pair rather than a pipe: a write to a sweeper that is gone
  // fails instead of raising SIGPIPE in the test.
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    return -1;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    // A session of its own, and a grandchild that no process of the test's
    // tree is parent of.
    ::setsid();
    if (::fork() != 0) {
      ::_exit(0);
    }
    const int input = ::fcntl(ends[0], F_DUPFD, 3);
    const int null = ::open("/dev/null", O_RDWR);
    for (int standard = 0; standard <= 2; ++standard) {
      ::dup2(null, standard);  // the runner waits for nobody's output but the test's
    }
    for (int fd = 3; fd < input; ++fd) {
      ::close(fd);
    }
    ::close_range(static_cast<unsigned>(input) + 1, ~0U, 0);
    SweepAtEndOfFile(input);
  }
  ::close(ends[0]);
  if (child < 0) {
    ::close(ends[1]);
    return -1;
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  sweeper.owner = ::getpid();
  sweeper.channel = ends[1];
  return sweeper.channel;
}

inline void Register(char kind, const std::string& name) {
  auto& sweeper = TheSweeper();
  const std::lock_guard<std::mutex> hold(sweeper.lock);
  const int channel = SweeperSocket(sweeper);
  if (channel < 0) {
    return;
  }
  std::string entry = kind + name;
  entry += '\0';
  const char* bytes = entry.data();
  std::size_t left = entry.size();
  while (left > 0) {
    const ssize_t put = ::send(channel, bytes, left, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return;
    }
    bytes += put;
    left -= static_cast<std::size_t>(put);
  }
}

}  // namespace test_end_cleanup

// A file or directory (with everything in it) removed at the test's end.
inline void RemoveAtTestEnd(const std::string& path) { test_end_cleanup::Register(test_end_cleanup::kPath, path); }

// A named semaphore and a shared memory object (as sem_open and shm_open
// name them) removed at the test's end.
inline void UnlinkSemaphoreAtTestEnd(const std::string& name) {
  test_end_cleanup::Register(test_end_cleanup::kSemaphore, name);
}
inline void UnlinkSharedMemoryAtTestEnd(const std::string& name) {
  test_end_cleanup::Register(test_end_cleanup::kSharedMemory, name);
}

}  // namespace testing_support
