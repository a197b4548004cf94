// What the tests read about processes from /proc: a process's state, its
// process group, session and its terminal's foreground group, and a pid
// that a started process writes to a file; and a forked child's tie to
// its test.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "support/scratch_files.hpp"

namespace testing_support {

// For a child just forked by a test, before it runs anything: it is
// killed when the test's process ends, however that ends (a time-out of
// the test runner included), so that no run of a program outlives its
// test. `test` is the test's pid, taken before the fork.
inline void DieWithTest(pid_t test) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != test) {
    ::_exit(127);  // the test ended before the tie was made
  }
}

struct ProcessStat {
  char state = '?';  // R, S, T (stopped), Z (ended, not yet waited for), ...
  long group = 0;
  long session = 0;
  long terminalGroup = 0;  // the foreground process group of its terminal

  [[nodiscard]] bool InForeground() const { return group == terminalGroup; }
};

// Nothing when the process is gone.
inline std::optional<ProcessStat> StatOf(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto end = line.rfind(')');  // the command name may hold blanks and parentheses
  if (end == std::string::npos) {
    return std::nullopt;
  }
  std::istringstream fields(line.substr(end + 2));
  ProcessStat result;
  long parent = 0;
  long tty = 0;
  if (!(fields >> result.state >> parent >> result.group >> result.session >> tty >> result.terminalGroup)) {
    return std::nullopt;
  }
  return result;
}

// Whether the process still runs (a zombie has ended).
inline bool Running(int pid) {
  const auto stat = StatOf(pid);
  return stat && stat->state != 'Z';
}

// The pid in the file, waited for a little while the process starts; -1
// when none comes.
inline int WaitForPidFile(const std::string& path) {
  for (int attempt = 0; attempt < 250; ++attempt) {
    const std::string pid = ReadBytes(path);
    if (!pid.empty()) {
      return std::atoi(pid.c_str());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

}  // namespace testing_support
