#include "terminal_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>

#include "cursor_sequence.hpp"
#include "decimal.hpp"

namespace daytrigger::console::terminal_session {
namespace {

// The program's one piece of state shared with signal handlers: what the
// handlers read and set, in plain static storage.
struct SignalSafeTerminalState {
  int terminal = -1;    // whose settings are changed
  int display = -1;     // where an emergency end shows the cursor again
  int displayOwn = -1;  // the same terminal through a non-blocking descriptor of the program's own, or -1
  // The display is drawn on only in the terminal's foreground (a
  // redirected run's controlling terminal): from the background an end
  // shows the cursor and moves nothing.
  bool displayInForegroundOnly = false;
  // Set before the settings are changed, so that a signal arriving in
  // between still restores them.
  volatile std::sig_atomic_t rawModeSet = 0;
  termios saved{};
  termios raw{};
  volatile std::sig_atomic_t cursorRow = 1;
  volatile std::sig_atomic_t cursorColumn = 1;
  volatile std::sig_atomic_t cursorHidden = 0;
  volatile std::sig_atomic_t sizeChanged = 0;
  volatile std::sig_atomic_t continued = 0;
};
SignalSafeTerminalState state;

// Every signal whose default action ends the process and that can be
// caught. SIGINT and SIGQUIT are the signal keys' and stay ignored; SIGPIPE
// and SIGXFSZ are ignored so that a failed write shows as a failed write.
// Some exist on some architectures only (SIGSTKFLT not on MIPS, SIGEMT on
// MIPS, SPARC and Alpha alone).
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// A crash from running out of stack still finds a stack for the handler.
alignas(16) char handlerStack[64 * 1024];

// A terminal that is not the controlling terminal of the process (one that a
// supervisor handed over after setsid) has no job control over it: the
// program owns it as if in its foreground. Async-signal-safe; keeps errno.
bool Foreground(int fd) noexcept {
  if (fd < 0) {
    return false;
  }
  const int savedErrno = errno;
  const pid_t group = ::tcgetpgrp(fd);
  const bool foreground = group >= 0 ? group == ::getpgrp() : errno == ENOTTY && ::isatty(fd) == 1;
  errno = savedErrno;
  return foreground;
}

// The program's settings, in the foreground only. Async-signal-safe.
void ApplyRawMode() noexcept {
  if (state.rawModeSet != 0 && Foreground(state.terminal)) {
    (void)::tcsetattr(state.terminal, TCSANOW, &state.raw);
  }
}

// Async-signal-safe; the main program calls it with SIGCONT blocked.
bool EnterRawModeNow() noexcept {
  if (state.rawModeSet != 0) {
    return true;
  }
  if (!Foreground(state.terminal) || ::tcgetattr(state.terminal, &state.saved) != 0) {
    return false;
  }
  state.raw = state.saved;
  state.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  state.raw.c_iflag &= ~static_cast<tcflag_t>(IXON);
  state.raw.c_cc[VMIN] = 1;
  state.raw.c_cc[VTIME] = 0;
  state.rawModeSet = 1;
  if (::tcsetattr(state.terminal, TCSANOW, &state.raw) != 0) {
    state.rawModeSet = 0;
  }
  return state.rawModeSet != 0;
}

std::int64_t MonotonicMilliseconds() noexcept {
  timespec now{};
  (void)::clock_gettime(CLOCK_MONOTONIC, &now);  // cannot fail for this clock
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Async-signal-safe.
void DiscardNow() noexcept {
  if (state.rawModeSet == 0 || !Foreground(state.terminal)) {
    return;
  }
  const std::int64_t end = MonotonicMilliseconds() + kDiscardMilliseconds;
  for (;;) {
    (void)::tcflush(state.terminal, TCIFLUSH);
    const std::int64_t left = end - MonotonicMilliseconds();
    if (left <= 0) {
      return;
    }
    pollfd input{state.terminal, POLLIN, 0};
    const int ready = ::poll(&input, 1, static_cast<int>(left < kQuietMilliseconds ? left : kQuietMilliseconds));
    if (ready == 0 || (ready > 0 && (input.revents & POLLIN) == 0)) {
      return;  // quiet for the moment, or the terminal is gone
    }
  }
}

// Puts the settings back, discarding keys typed during the run. Allowed in
// the background too (SIGTTOU is ignored). Never waits for output to drain,
// which a terminal that stopped listening may never do. Async-signal-safe.
void RestoreSettings() noexcept {
  if (state.rawModeSet == 0) {
    return;
  }
  DiscardNow();
  (void)::tcflush(state.terminal, TCIFLUSH);
  (void)::tcsetattr(state.terminal, TCSANOW, &state.saved);
  state.rawModeSet = 0;
}

// Writes what the display takes within kEndWriteMilliseconds, and gives up
// on the rest: a terminal that stopped listening (a frozen link, a full
// pseudo-terminal) must not keep a signal from ending the program. The
// write goes through the program's own non-blocking descriptor on the
// display, so that no flag of a description shared with others (the shell,
// a second program on the same terminal) is ever changed or relied on.
// Each write waits for poll to say the display takes output; without a
// descriptor of its own (the shared one may block), one byte at a time.
// Async-signal-safe.
void WriteWithinBound(const char* bytes, std::size_t length) noexcept {
  const bool own = state.displayOwn >= 0;
  const int fd = own ? state.displayOwn : state.display;
  const std::int64_t end = MonotonicMilliseconds() + kEndWriteMilliseconds;
  while (length > 0) {
    const std::int64_t left = end - MonotonicMilliseconds();
    if (left <= 0) {
      return;
    }
    pollfd output{fd, POLLOUT, 0};
    const int ready = ::poll(&output, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready <= 0 || (output.revents & POLLOUT) == 0) {
      return;  // not ready within the bound, or the display is gone
    }
    const auto written = ::write(fd, bytes, own ? length : 1);
    if (written > 0) {
      bytes += written;
      length -= static_cast<std::size_t>(written);
    } else if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      return;
    }
  }
}

// A descriptor of the program's own on the display, non-blocking from the
// start: the same terminal reopened (a new open file description), so that
// its flags are the program's alone. -1 where it cannot be reopened.
int OpenOwnDisplay(int fd) noexcept {
  if (fd < 0) {
    return -1;
  }
  char path[32] = "/proc/self/fd/";
  std::size_t length = sizeof "/proc/self/fd/" - 1;
  length += WriteDecimal(static_cast<unsigned>(fd), path + length);
  path[length] = '\0';
  constexpr int kFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int own = ::open(path, kFlags);
  if (own < 0) {
    char name[256];
    if (::ttyname_r(fd, name, sizeof name) == 0) {
      own = ::open(name, kFlags);
    }
  }
  // Only the very terminal that fd refers to, nothing that a name now
  // stands for instead.
  struct stat shown = {};
  struct stat reopened = {};
  if (own >= 0 && (::fstat(fd, &shown) != 0 || ::fstat(own, &reopened) != 0 || shown.st_rdev != reopened.st_rdev ||
                   !S_ISCHR(reopened.st_mode))) {
    ::close(own);
    own = -1;
  }
  return own;
}

// The cursor shown again where the layer's cursor stands; from the
// background of a display drawn only in the foreground, shown where it is.
// Async-signal-safe.
void ShowCursor() noexcept {
  if (state.display < 0 || state.cursorHidden == 0) {
    return;
  }
  const bool placed = !state.displayInForegroundOnly || Foreground(state.display);
  const CursorSequence sequence(static_cast<unsigned>(state.cursorRow), static_cast<unsigned>(state.cursorColumn),
                                placed);
  WriteWithinBound(sequence.Bytes().data(), sequence.Bytes().size());
  state.cursorHidden = 0;
}

// Leaves the terminal as a normal end does, then ends the process by the
// same signal, so that whoever waits for it sees how it ended.
void EndBySignal(int signalNumber) {
  EndAtOnce();
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signalNumber, &fallback, nullptr);
  // Blocked while this handler runs: delivered, with the default action,
  // as soon as it returns (a fault would recur there anyway).
  (void)::raise(signalNumber);
}

void NoteSizeChange(int) { state.sizeChanged = 1; }

// Back from a stop: the shell had the terminal meanwhile and set its own
// settings. Ours again at once, if the program is in the foreground now.
void NoteContinue(int) {
  const int savedErrno = errno;
  state.continued = 1;
  if (state.rawModeSet != 0) {
    ApplyRawMode();
  } else {
    (void)EnterRawModeNow();
  }
  errno = savedErrno;
}

void Ignore(int signalNumber) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(signalNumber, &ignore, nullptr);
}

// Catches the signal unless it was ignored when the program started: the
// operator's nohup or trap '' holds. (One call that also tells what was
// there before; an ignored signal gets its disposition back at once.)
void EndTidilyOn(int signalNumber, const struct sigaction& handler) {
  struct sigaction before = {};
  if (::sigaction(signalNumber, &handler, &before) == 0 && before.sa_handler == SIG_IGN) {
    ::sigaction(signalNumber, &before, nullptr);
  }
}

void InstallSignalHandlers() {
  // Failed writes to a closed pipe or past the file size limit are ignored
  // or reported, not fatal.
  Ignore(SIGPIPE);
  Ignore(SIGXFSZ);
  // The signal keys, should they still arrive as signals, stop nothing.
  Ignore(SIGINT);
  Ignore(SIGQUIT);
  Ignore(SIGTSTP);
  // Drawing, restoring the settings and discarding keys never stop the
  // program, also in the background with tostop set.
  Ignore(SIGTTOU);

  stack_t alternate{};
  alternate.ss_sp = handlerStack;
  alternate.ss_size = sizeof handlerStack;
  ::sigaltstack(&alternate, nullptr);

  struct sigaction handler = {};
  handler.sa_handler = EndBySignal;
  handler.sa_flags = SA_ONSTACK;
  sigfillset(&handler.sa_mask);  // one end at a time, SIGTTOU blocked too
  // Blocked meanwhile, so that a signal ignored at start that comes while
  // its handler is briefly in place stays pending and is then discarded.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &previous);
  for (const int signalNumber : kEndingSignals) {
    EndTidilyOn(signalNumber, handler);
  }
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
    EndTidilyOn(signalNumber, handler);
  }
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);

  // A change of the terminal's size cuts a pause's sleep short (SA_RESTART
  // restarts only what may restart), so that the screen is drawn anew for
  // the new size at once.
  struct sigaction resized = {};
  resized.sa_handler = NoteSizeChange;
  resized.sa_flags = SA_RESTART;
  sigemptyset(&resized.sa_mask);
  ::sigaction(SIGWINCH, &resized, nullptr);

  // Cuts a pause's sleep short, so that the screen is drawn again at once.
  struct sigaction continuing = {};
  continuing.sa_handler = NoteContinue;
  continuing.sa_flags = SA_RESTART;
  sigfillset(&continuing.sa_mask);
  ::sigaction(SIGCONT, &continuing, nullptr);
}

// Runs f with SIGCONT blocked, so that its handler does not run meanwhile.
template <typename F>
auto WithoutContinue(F f) noexcept {
  sigset_t cont;
  sigset_t previous;
  sigemptyset(&cont);
  sigaddset(&cont, SIGCONT);
  ::sigprocmask(SIG_BLOCK, &cont, &previous);
  const auto result = f();
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

}  // namespace

void Begin(int terminalFd, int displayFd, bool displayInForegroundOnly) noexcept {
  state.terminal = terminalFd;
  state.display = displayFd;
  state.displayInForegroundOnly = displayInForegroundOnly;
  if (state.displayOwn >= 0) {
    ::close(state.displayOwn);
  }
  state.displayOwn = OpenOwnDisplay(displayFd);
  InstallSignalHandlers();
  (void)EnterRawMode();
}

bool EnterRawMode() noexcept {
  return WithoutContinue([] { return EnterRawModeNow(); });
}

bool InForeground(int fd) noexcept { return Foreground(fd); }

void NoteCursor(CursorPosition at, bool hidden) noexcept {
  state.cursorRow = at.row;
  state.cursorColumn = at.column > ScreenModel::kColumns ? ScreenModel::kColumns : at.column;
  state.cursorHidden = hidden ? 1 : 0;
}

bool TakeSizeChange() noexcept {
  if (state.sizeChanged == 0) {
    return false;
  }
  state.sizeChanged = 0;
  return true;
}

bool TakeContinue() noexcept {
  if (state.continued == 0) {
    return false;
  }
  state.continued = 0;
  return true;
}

void DiscardTypedKeys() noexcept {
  WithoutContinue([] {
    DiscardNow();
    return 0;
  });
}

void End() noexcept {
  WithoutContinue([] {
    RestoreSettings();
    return 0;
  });
  // Nothing is written at a signal after a normal end (the cursor is shown).
  if (state.displayOwn >= 0) {
    const int own = state.displayOwn;
    state.displayOwn = -1;
    ::close(own);
  }
}

void EndAtOnce() noexcept {
  RestoreSettings();
  ShowCursor();
}

}  // namespace daytrigger::console::terminal_session
