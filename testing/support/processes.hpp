// What the tests read about processes from /proc: a process's state, its
// process group, session and its terminal's foreground group, and a pid
// that a started process writes to a file; and a forked child's tie to
// its test.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_files.hpp"
#include "support/wait_until.hpp"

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
  long parent = 0;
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
  long tty = 0;
  if (!(fields >> result.state >> result.parent >> result.group >> result.session >> tty >> result.terminalGroup)) {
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
  std::string pid;
  const bool written = WaitUntil(
      [&] {
        pid = ReadBytes(path);
        return !pid.empty();
      },
      std::chrono::seconds(5));
  return written ? std::atoi(pid.c_str()) : -1;
}

// Whether the process ignores the signal (SIG_IGN), as /proc shows it.
inline bool Ignores(int pid, int signalNumber) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigIgn:", 0) == 0) {
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return ((mask >> (signalNumber - 1)) & 1U) != 0;
    }
  }
  return false;
}

// The system call a process is blocked in, as /proc shows it: its number
// and first three arguments ("0x..."); nothing when /proc does not say
// (another user's process under Yama, or a running process).
struct SystemCall {
  long number = -1;
  std::string arguments[3];
};
inline std::optional<SystemCall> BlockedIn(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  SystemCall call;
  if (!(file >> call.number >> call.arguments[0] >> call.arguments[1] >> call.arguments[2]) || call.number < 0) {
    return std::nullopt;
  }
  return call;
}

// What /proc shows of where a process sleeps, for any process of this
// user (unlike its system call): the kernel function it waits in ("" when
// it runs) and how often it has given up the processor so far.
struct WaitChannel {
  std::string function;
  long voluntarySwitches = -1;
};
inline std::optional<WaitChannel> WaitChannelOf(int pid) {
  const std::string process = "/proc/" + std::to_string(pid);
  std::ifstream wchan(process + "/wchan");
  std::ifstream status(process + "/status");
  WaitChannel channel;
  if (!wchan || !status) {
    return std::nullopt;
  }
  std::getline(wchan, channel.function);
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
      channel.voluntarySwitches = std::stol(line.substr(24));
    }
  }
  if (channel.function == "0") {
    channel.function.clear();
  }
  return channel;
}

// Waits until the program waits for a key: blocked in the key wait's poll
// of standard input, which looks 200 ms at a time (the discarding of typed
// keys before it polls 50 ms at most, so a key sent from then on ends the
// wait). Where the system has no poll call of its own, a ppoll on one
// descriptor is taken for it. Where /proc does not show the call (Yama's
// restricted ptrace, for a process that is not this one's descendant), or
// does not show it at a look, a poll that has lasted 100 ms is: the
// process seen in poll at two looks that far apart without having given up
// the processor in between.
inline bool WaitUntilWaitingForAKey(int pid, std::chrono::milliseconds timeout) {
  std::ifstream systemCall("/proc/" + std::to_string(pid) + "/syscall");  // refused at the read, not the open
  std::string word;
  const bool callShown = static_cast<bool>(systemCall >> word);
  constexpr std::chrono::milliseconds kLongerThanTheDiscarding{100};
  std::optional<WaitChannel> first;
  auto since = std::chrono::steady_clock::now();
  return WaitUntil(
      [&] {
        if (callShown) {
          const auto call = BlockedIn(pid);
#ifdef SYS_poll
          if (call && call->number == SYS_poll && call->arguments[1] == "0x1" && call->arguments[2] == "0xc8") {
            return true;
          }
#else
          if (call && call->number == SYS_ppoll && call->arguments[1] == "0x1") {
            return true;
          }
#endif
        }
        const auto now = WaitChannelOf(pid);
        // do_sys_poll, or poll_schedule_timeout where a kernel names that
        const bool inPoll = now && now->function.find("poll") != std::string::npos;
        if (!inPoll || !first || first->voluntarySwitches != now->voluntarySwitches) {
          first = inPoll ? now : std::nullopt;
          since = std::chrono::steady_clock::now();
          return false;
        }
        return std::chrono::steady_clock::now() - since >= kLongerThanTheDiscarding;
      },
      timeout);
}

// Waits until the process is blocked in the system call `number`.
inline bool WaitUntilBlockedIn(int pid, long number, std::chrono::milliseconds timeout) {
  return WaitUntil(
      [pid, number] {
        const auto call = BlockedIn(pid);
        return call && call->number == number;
      },
      timeout);
}

// The pids of the processes whose /proc entry satisfies `wanted`.
template <typename Wanted>
std::vector<int> ProcessesWhere(Wanted wanted) {
  std::vector<int> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    const int pid = std::atoi(name.c_str());
    const auto stat = StatOf(pid);
    if (stat && wanted(*stat)) {
      found.push_back(pid);
    }
  }
  return found;
}

// The first process whose parent is `pid` (a process that `pid` started
// and waits for, as setsid -w does); -1 when there is none.
inline int ChildOf(int pid) {
  const auto children = ProcessesWhere([pid](const ProcessStat& stat) { return stat.parent == pid; });
  return children.empty() ? -1 : children.front();
}

}  // namespace testing_support
