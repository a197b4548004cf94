// Starting the program and the job, waiting for them and for the lock,
// and the signals that cut those waits short.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/posix_runner_platform.hpp"

namespace daytrigger::runner {

namespace {

constexpr std::array kEndingSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// How long a program or job that was asked to end may take before it is
// killed.
constexpr std::int64_t kEndingGraceMilliseconds = 5000;
// How often a wait for the lock tries again.
constexpr std::int64_t kLockRetryMilliseconds = 100;

// What the handlers note, read between the waits. The runner's signal
// state is the process's own, so it lives here, once.
volatile sig_atomic_t endingSignal = 0;
sigset_t startingMask;  // given to every child
sigset_t waitingMask;   // while the runner waits: the ending signals and SIGCHLD let through
struct sigaction startingPipe = {};

void NoteEnding(int signal) { endingSignal = signal; }
void NoteChild(int /*signal*/) {}

std::int64_t NowMilliseconds() {
  struct timespec now = {};
  if (::clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
    return 0;  // CLOCK_MONOTONIC is always there on Linux
  }
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits until the descriptor (if any) can be read, a signal comes, or the
// time is up (-1: no limit); true when the descriptor can be read (or is at
// its end) without waiting.
bool WaitForEvent(int fd, std::int64_t milliseconds) {
  struct pollfd watched = {fd, POLLIN, 0};
  struct timespec limit = {};
  if (milliseconds >= 0) {
    limit.tv_sec = static_cast<time_t>(milliseconds / 1000);
    limit.tv_nsec = static_cast<long>((milliseconds % 1000) * 1000000);
  }
  const int ready =
      ::ppoll(fd >= 0 ? &watched : nullptr, fd >= 0 ? 1 : 0, milliseconds >= 0 ? &limit : nullptr, &waitingMask);
  return ready > 0 && watched.revents != 0;
}

// Takes delivery of an ending signal that came while none was awaited.
bool EndingAsked() {
  WaitForEvent(-1, 0);
  return endingSignal != 0;
}

// In the child, between fork and exec: the signal state the runner was
// started with.
void RestoreSignals() {
  (void)::sigaction(SIGPIPE, &startingPipe, nullptr);
  (void)::sigprocmask(SIG_SETMASK, &startingMask, nullptr);
}

// In the child: says why exec failed through the report pipe, and ends.
[[noreturn]] void ReportAndExit(int report) {
  const int error = errno;
  if (::write(report, &error, sizeof error) < 0) {
    // Nothing to tell the runner with: it sees status 127.
  }
  ::_exit(127);
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

ChildEnd EndOf(int status) {
  if (WIFSIGNALED(status)) {
    return {ChildEnd::How::kSignalled, WTERMSIG(status)};
  }
  return {ChildEnd::How::kExited, WEXITSTATUS(status)};
}

// Reaps the child if it has ended.
bool Reaped(pid_t child, int& status) {
  pid_t reaped = 0;
  while ((reaped = ::waitpid(child, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  return reaped == child;
}

// Ends the child's process group with the runner's ending signal (woken
// if stopped), killing it after a grace time, and reaps the child.
ChildEnd EndChild(pid_t child, int signal) {
  for (const int sent : {signal, SIGCONT}) {
    if (::kill(-child, sent) != 0) {
      (void)::kill(child, sent);
    }
  }
  int status = 0;
  const std::int64_t deadline = NowMilliseconds() + kEndingGraceMilliseconds;
  while (!Reaped(child, status)) {
    const std::int64_t left = deadline - NowMilliseconds();
    if (left <= 0) {
      (void)::kill(-child, SIGKILL);
      (void)::kill(child, SIGKILL);
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    WaitForEvent(-1, left);
  }
  return {ChildEnd::How::kCutShort, signal};
}

// Waits for the child's end, or for an ending signal.
ChildEnd AwaitChild(pid_t child) {
  int status = 0;
  while (!Reaped(child, status)) {
    if (endingSignal != 0) {
      return EndChild(child, endingSignal);
    }
    WaitForEvent(-1, -1);
  }
  return EndOf(status);
}

// After fork: whether exec failed (the child then ends at once), from the
// report pipe that exec closes.
std::optional<ChildEnd> StartFailure(pid_t child, int report) {
  int error = 0;
  ssize_t count = 0;
  while ((count = ::read(report, &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(report);
  if (count != static_cast<ssize_t>(sizeof error)) {
    return std::nullopt;
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return ChildEnd{ChildEnd::How::kNotStarted, error};
}

// A standard stream of the runner's that is its controlling terminal with
// the runner in its foreground, -1 when none: the job is given that
// terminal's foreground while it runs.
int ForegroundTerminal() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::isatty(fd) == 1 && ::tcgetpgrp(fd) == ::getpgrp()) {
      return fd;
    }
  }
  return -1;
}

struct Pipe {
  int read = -1;
  int write = -1;
  bool Open() {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      return false;
    }
    read = ends[0];
    write = ends[1];
    return true;
  }
  void Close() {
    for (int* end : {&read, &write}) {
      if (*end >= 0) {
        ::close(*end);
        *end = -1;
      }
    }
  }
};

}  // namespace

void WatchEndingSignals() {
  sigset_t held;
  ::sigemptyset(&held);
  struct sigaction ending = {};
  ending.sa_handler = NoteEnding;
  ::sigemptyset(&ending.sa_mask);
  for (const int signal : kEndingSignals) {
    struct sigaction starting = {};
    (void)::sigaction(signal, nullptr, &starting);
    if (starting.sa_handler != SIG_IGN) {  // an ignored one stays ignored, as under nohup
      ::sigaddset(&held, signal);
      (void)::sigaction(signal, &ending, nullptr);
    }
  }
  // A child's end must be seen, whatever the parent left SIGCHLD at.
  struct sigaction child = {};
  child.sa_handler = NoteChild;
  ::sigemptyset(&child.sa_mask);
  (void)::sigaction(SIGCHLD, &child, nullptr);
  ::sigaddset(&held, SIGCHLD);
  // A standard error that is gone does not end the runner.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  (void)::sigaction(SIGPIPE, &ignore, &startingPipe);

  ::sigprocmask(SIG_BLOCK, nullptr, &startingMask);
  waitingMask = startingMask;
  for (const int signal : kEndingSignals) {
    if (::sigismember(&held, signal) == 1) {
      ::sigdelset(&waitingMask, signal);
    }
  }
  ::sigdelset(&waitingMask, SIGCHLD);
  // Held back outside the waits; SIGTTOU too, so that taking back the
  // terminal's foreground after a job never stops the runner.
  ::sigaddset(&held, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &held, nullptr);
}

void EndBySignal(int signal) {
  (void)::signal(signal, SIG_DFL);
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, signal);
  (void)::raise(signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::_exit(128 + signal);  // a signal whose default action does not end the process
}

ChildEnd PosixProcesses::RunProgram(const std::string& path, const std::vector<std::string>& environment,
                                    std::string& output) {
  if (EndingAsked()) {
    return {ChildEnd::How::kCutShort, endingSignal};
  }
  std::vector<std::string> arguments = {path};
  std::vector<std::string> entries = environment;
  const std::vector<char*> argv = Pointers(arguments);
  const std::vector<char*> envp = Pointers(entries);
  // Its standard streams are not on the caller's terminal, and in a
  // session of its own it has no controlling terminal to draw on.
  const bool errorIsTerminal = ::isatty(STDERR_FILENO) == 1;
  Pipe out;
  Pipe report;
  const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (nothing < 0 || !out.Open() || !report.Open()) {
    const int error = errno;
    out.Close();
    report.Close();
    if (nothing >= 0) {
      ::close(nothing);
    }
    return {ChildEnd::How::kNotStarted, error};
  }
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setsid() < 0 || ::dup2(nothing, STDIN_FILENO) < 0 || ::dup2(out.write, STDOUT_FILENO) < 0 ||
        (errorIsTerminal && ::dup2(nothing, STDERR_FILENO) < 0)) {
      ReportAndExit(report.write);
    }
    RestoreSignals();
    ::execve(path.c_str(), argv.data(), envp.data());
    ReportAndExit(report.write);
  }
  const int error = errno;
  ::close(nothing);
  ::close(out.write);
  ::close(report.write);
  if (child < 0) {
    ::close(out.read);
    ::close(report.read);
    return {ChildEnd::How::kNotStarted, error};
  }
  if (const auto failed = StartFailure(child, report.read)) {
    ::close(out.read);
    return *failed;
  }
  // Read only once it can be, so that an ending signal is seen while the
  // program pauses.
  char buffer[4096];
  for (;;) {
    // A stopped child's SIGCHLD also wakes the wait: the read, where ending
    // signals are held, must not begin then.
    const bool readable = WaitForEvent(out.read, -1);
    if (endingSignal != 0) {
      ::close(out.read);
      return EndChild(child, endingSignal);
    }
    if (!readable) {
      continue;
    }
    const auto count = ::read(out.read, buffer, sizeof buffer);
    if (count > 0) {
      output.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      break;
    }
  }
  ::close(out.read);
  return AwaitChild(child);
}

ChildEnd PosixProcesses::RunJob(std::string_view jobVariable, const std::vector<std::string>& environment) {
  if (EndingAsked()) {
    return {ChildEnd::How::kCutShort, endingSignal};
  }
  // The job's text stays in its environment, out of every command line.
  std::vector<std::string> arguments = {"sh", "-c", "eval \"$" + std::string(jobVariable) + "\""};
  std::vector<std::string> entries = environment;
  const std::vector<char*> argv = Pointers(arguments);
  const std::vector<char*> envp = Pointers(entries);
  const int terminal = ForegroundTerminal();
  Pipe report;
  if (!report.Open()) {
    return {ChildEnd::How::kNotStarted, errno};
  }
  const pid_t child = ::fork();
  if (child == 0) {
    // A group of its own, which the runner can end as a whole; in the
    // terminal's foreground when the runner was.
    (void)::setpgid(0, 0);
    if (terminal >= 0) {
      (void)::tcsetpgrp(terminal, ::getpid());
    }
    ::umask(jobUmask_);
    RestoreSignals();
    ::execve("/bin/sh", argv.data(), envp.data());
    ReportAndExit(report.write);
  }
  const int error = errno;
  ::close(report.write);
  if (child < 0) {
    ::close(report.read);
    return {ChildEnd::How::kNotStarted, error};
  }
  (void)::setpgid(child, child);
  if (terminal >= 0) {
    (void)::tcsetpgrp(terminal, child);
  }
  std::optional<ChildEnd> end = StartFailure(child, report.read);
  if (!end) {
    end = AwaitChild(child);
  }
  if (terminal >= 0) {
    (void)::tcsetpgrp(terminal, ::getpgrp());
  }
  return *end;
}

LockWait PosixProcesses::WaitForLock(int fd, std::int32_t seconds) {
  const std::int64_t deadline = NowMilliseconds() + static_cast<std::int64_t>(seconds) * 1000;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      return {LockWait::How::kTaken, 0};
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      return {LockWait::How::kFailed, errno};
    }
    if (endingSignal != 0) {
      return {LockWait::How::kCutShort, endingSignal};
    }
    const std::int64_t left = deadline - NowMilliseconds();
    if (left <= 0) {
      return {LockWait::How::kTimedOut, 0};
    }
    WaitForEvent(-1, left < kLockRetryMilliseconds ? left : kLockRetryMilliseconds);
  }
}

}  // namespace daytrigger::runner
