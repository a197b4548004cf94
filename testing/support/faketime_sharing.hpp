// libfaketime, preloaded into a run, shares a little state with the runs
// that it starts through a named semaphore and a shared memory object.
// Unless FAKETIME_SHARED names a pair, the first preloaded process makes
// one of its own, named after its pid, and removes it only when it returns
// from main or calls exit: a run that is killed, or that ends with _exit as
// the shell does, leaves the pair behind for good. The tests' runs take a
// pair of the test's own instead, made once for each user that the runs
// run as and removed when the test ends, however it ends.
#pragma once

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <unistd.h>

#include <map>
#include <stdexcept>
#include <string>

#include "support/other_user.hpp"
#include "support/test_end_cleanup.hpp"

namespace testing_support {
namespace faketime_sharing {

// Makes the pair, made anew if an earlier process of the same pid left
// one. The memory is a page of zeros: a counter of calls, the only state
// shared while FAKETIME_DONT_RESET is unset (no test sets it).
inline bool MakePair(const std::string& semaphore, const std::string& memory) {
  (void)::sem_unlink(semaphore.c_str());
  (void)::shm_unlink(memory.c_str());
  sem_t* made = ::sem_open(semaphore.c_str(), O_CREAT | O_EXCL, 0600, 1);
  if (made == SEM_FAILED) {
    return false;
  }
  ::sem_close(made);
  const int fd = ::shm_open(memory.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
  if (fd < 0) {
    return false;
  }
  const bool sized = ::ftruncate(fd, ::sysconf(_SC_PAGESIZE)) == 0;
  ::close(fd);
  return sized;
}

}  // namespace faketime_sharing

// The environment entry "FAKETIME_SHARED=SEMAPHORE MEMORY" for runs as
// `owner`: this process's user, or (for root) the other user, whose runs
// cannot open a pair of root's and would make their own.
inline std::string FaketimeSharedEntry(uid_t owner = ::geteuid()) {
  static std::map<uid_t, std::string> entries;
  static pid_t made_by = -1;
  if (made_by != ::getpid()) {
    entries.clear();  // a forked child makes its own
    made_by = ::getpid();
  }
  auto& entry = entries[owner];
  if (!entry.empty()) {
    return entry;
  }
  const std::string name = "/daytrigger-test-" + std::to_string(::getpid()) + "-" + std::to_string(owner);
  const std::string semaphore = name + "-semaphore";
  const std::string memory = name + "-memory";
  UnlinkSemaphoreAtTestEnd(semaphore);
  UnlinkSharedMemoryAtTestEnd(memory);
  const bool made =
      owner == ::geteuid()
          ? faketime_sharing::MakePair(semaphore, memory)
          : owner == kOtherUser && AsOtherUserDo([&] { return faketime_sharing::MakePair(semaphore, memory); });
  if (!made) {
    throw std::runtime_error("cannot make libfaketime's shared pair " + name + " for uid " + std::to_string(owner));
  }
  entry = "FAKETIME_SHARED=" + semaphore + " " + memory;
  return entry;
}

}  // namespace testing_support
