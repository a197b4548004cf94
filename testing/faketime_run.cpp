// Runs a command with libfaketime preloaded, for the shell tests: the
// faked clock comes from FAKETIME (and FAKETIME_DONT_FAKE_MONOTONIC) in
// the environment as usual, and FAKETIME_SHARED names a semaphore and
// shared memory pair of this process's own (support/faketime_sharing.hpp),
// removed once the run has ended, however this process ends. Exits with
// the command's status (128 + n for death by signal n; 127 when it cannot
// be started).
//
//   faketime_run LIBRARY COMMAND [ARGUMENT...]
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>

#include "support/faketime_sharing.hpp"
#include "support/processes.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: faketime_run LIBRARY COMMAND [ARGUMENT...]\n", stderr);
    return 2;
  }
  std::string entry;
  try {
    entry = testing_support::FaketimeSharedEntry();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "faketime_run: %s\n", failure.what());
    return 127;
  }
  const std::string shared = entry.substr(entry.find('=') + 1);
  const pid_t self = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    testing_support::DieWithTest(self);
    ::setenv("FAKETIME_SHARED", shared.c_str(), 1);
    ::setenv("LD_PRELOAD", argv[1], 1);
    ::execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    ::_exit(127);
  }
  if (child < 0) {
    std::perror("fork");
    return 127;
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      return 127;
    }
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
