// Runs a program once on a pseudo-terminal of 80x25, as a person at a
// terminal would, and prints what it cost: the pauses (gaps of more than a
// second in its output), the wall time, the CPU time, the bytes it sent to
// the terminal and its peak resident memory.
//
//   measure_run PROGRAM [NAME=VALUE...]
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) {
    (void)std::fprintf(stderr, "usage: measure_run PROGRAM [NAME=VALUE...]\n");
    return 2;
  }
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int terminal = -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    return 1;
  }
  if (child == 0) {
    for (int k = 2; k < argc; ++k) {
      ::putenv(argv[k]);
    }
    ::execl(argv[1], argv[1], static_cast<char*>(nullptr));
    ::_exit(127);
  }

  using Clock = std::chrono::steady_clock;
  std::size_t bytes = 0;
  Clock::time_point lastOutput = start;
  std::vector<double> pauses;
  std::vector<std::size_t> bytesBeforePause;  // what each screen cost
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
    if (bytes > 0 && gap > 1.0) {
      pauses.push_back(gap);
      bytesBeforePause.push_back(bytes);
    }
    bytes += static_cast<std::size_t>(got);
    lastOutput = now;
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpuMs = (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3) +
                       (static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);

  std::printf("program      %s\n", argv[1]);
  for (std::size_t k = 0; k < pauses.size(); ++k) {
    std::printf("pause %zu      %.3f s\n", k + 1, pauses[k]);
  }
  std::printf("wall time    %.3f s\n", wall);
  std::printf("CPU time     %.1f ms (user + system)\n", cpuMs);
  std::printf("terminal     %zu bytes", bytes);
  std::size_t counted = 0;
  for (std::size_t k = 0; k < bytesBeforePause.size(); ++k) {
    std::printf("%sscreen %zu: %zu", k == 0 ? " (" : ", ", k + 1, bytesBeforePause[k] - counted);
    counted = bytesBeforePause[k];
  }
  std::printf("%send: %zu)\n", bytesBeforePause.empty() ? " (" : ", ", bytes - counted);
  std::printf("peak memory  %ld KiB resident\n", usage.ru_maxrss);
  std::printf("exit status  %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return 0;
}
