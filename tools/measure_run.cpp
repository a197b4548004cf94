// Runs a program once on a pseudo-terminal of 80x25, as a person at a
// terminal would, and prints what it cost on one line of NAME=VALUE words:
// the bytes it sent to the terminal (in all, and per screen: the output
// between pauses), its write calls, the pauses (gaps of more than a second
// in its output), the wall time, the CPU time, its peak resident memory and
// its exit status.
//
//   measure_run [--record PREFIX] [--input FILE] PROGRAM [ARGUMENT...]
//               [-- NAME=VALUE...]
//
// With --record, the bytes of screen k go to the file PREFIX.k; with
// --input, standard input is FILE instead of the terminal.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The write calls a process made, read from /proc while it is a zombie.
long WriteCalls(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string line;
  while (std::getline(io, line)) {
    if (line.rfind("syscw: ", 0) == 0) {
      return std::strtol(line.c_str() + 7, nullptr, 10);
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  std::string record;
  std::string input;
  while (argc > first + 1 && (std::strcmp(argv[first], "--record") == 0 || std::strcmp(argv[first], "--input") == 0)) {
    (std::strcmp(argv[first], "--record") == 0 ? record : input) = argv[first + 1];
    first += 2;
  }
  if (argc <= first) {
    (void)std::fprintf(
        stderr, "usage: measure_run [--record PREFIX] [--input FILE] PROGRAM [ARGUMENT...] [-- NAME=VALUE...]\n");
    return 2;
  }
  std::vector<char*> command;
  std::vector<char*> entries;
  bool inEntries = false;
  for (int k = first; k < argc; ++k) {
    if (!inEntries && std::strcmp(argv[k], "--") == 0) {
      inEntries = true;
    } else {
      (inEntries ? entries : command).push_back(argv[k]);
    }
  }
  command.push_back(nullptr);

  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int terminal = -1;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    return 1;
  }
  if (child == 0) {
    for (char* entry : entries) {
      ::putenv(entry);
    }
    if (!input.empty()) {
      const int fd = ::open(input.c_str(), O_RDONLY);
      if (fd < 0 || ::dup2(fd, 0) < 0) {
        ::_exit(126);
      }
    }
    ::execvp(command[0], command.data());
    ::_exit(127);
  }

  std::vector<std::string> screens(1);
  Clock::time_point lastOutput = start;
  std::vector<double> pauses;
  char buffer[4096];
  for (;;) {
    pollfd ready{terminal, POLLIN, 0};
    if (::poll(&ready, 1, -1) < 0) {
      break;
    }
    const auto got = ::read(terminal, buffer, sizeof buffer);
    const auto now = Clock::now();
    if (got <= 0) {
      break;  // the program has ended and closed the terminal
    }
    const double gap = std::chrono::duration<double>(now - lastOutput).count();
    if (!screens.back().empty() && gap > 1.0) {
      pauses.push_back(gap);
      screens.emplace_back();
    }
    screens.back().append(buffer, static_cast<std::size_t>(got));
    lastOutput = now;
  }
  siginfo_t ended{};
  ::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT);
  const long writes = WriteCalls(child);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpuMs = (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3) +
                       (static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);

  std::size_t bytes = 0;
  std::ostringstream perScreen;
  for (std::size_t k = 0; k < screens.size(); ++k) {
    bytes += screens[k].size();
    perScreen << (k == 0 ? "" : ",") << screens[k].size();
    if (!record.empty()) {
      std::ofstream(record + "." + std::to_string(k + 1), std::ios::binary) << screens[k];
    }
  }
  std::ostringstream pauseList;
  for (std::size_t k = 0; k < pauses.size(); ++k) {
    char text[32];
    (void)std::snprintf(text, sizeof text, "%s%.4f", k == 0 ? "" : ",", pauses[k]);
    pauseList << text;
  }
  std::printf("bytes=%zu screens=%s writes=%ld pauses=%s wall=%.3f cpu_ms=%.2f peak_kib=%ld exit=%d\n", bytes,
              perScreen.str().c_str(), writes, pauseList.str().c_str(), wall, cpuMs, usage.ru_maxrss,
              WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return 0;
}
