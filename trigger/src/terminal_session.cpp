#include "terminal_session.hpp"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>

namespace trigger::terminal_session {
namespace {

// Read by the signal handler, so kept in plain static storage.
int terminal = -1;
int display = -1;
bool quieted = false;
termios saved{};
volatile std::sig_atomic_t cursorRow = 1;
volatile std::sig_atomic_t cursorColumn = 1;
volatile std::sig_atomic_t cursorHidden = 0;

std::size_t AppendDecimal(char* out, std::size_t at, int value) {
  char digits[8];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && count < sizeof digits);
  while (count > 0) {
    out[at++] = digits[--count];
  }
  return at;
}

// Async-signal-safe: only tcsetattr, write and the re-raise.
void EndBySignal(int signalNumber) {
  if (quieted) {
    ::tcsetattr(terminal, TCSANOW, &saved);
  }
  if (display >= 0 && cursorHidden != 0) {
    char sequence[32] = "\x1b[";
    std::size_t length = 2;
    length = AppendDecimal(sequence, length, static_cast<int>(cursorRow));
    sequence[length++] = ';';
    length = AppendDecimal(sequence, length, static_cast<int>(cursorColumn));
    for (const char c : {'H', '\x1b', '[', '?', '2', '5', 'h'}) {
      sequence[length++] = c;
    }
    [[maybe_unused]] const auto written = ::write(display, sequence, length);
  }
  (void)::signal(signalNumber, SIG_DFL);
  (void)::raise(signalNumber);
}

}  // namespace

void Begin(int terminalFd, int displayFd) noexcept {
  terminal = terminalFd;
  display = displayFd;
  // Failed writes to a closed pipe are ignored, not fatal.
  (void)::signal(SIGPIPE, SIG_IGN);
  // The signal keys, should they still arrive as signals, stop nothing.
  (void)::signal(SIGINT, SIG_IGN);
  (void)::signal(SIGQUIT, SIG_IGN);
  (void)::signal(SIGTSTP, SIG_IGN);

  struct sigaction restore {};
  restore.sa_handler = EndBySignal;
  sigemptyset(&restore.sa_mask);
  ::sigaction(SIGTERM, &restore, nullptr);
  ::sigaction(SIGHUP, &restore, nullptr);

  // Only the foreground process group may change the terminal's settings;
  // a background run leaves them alone.
  if (terminal < 0 || ::tcgetpgrp(terminal) != ::getpgrp() || ::tcgetattr(terminal, &saved) != 0) {
    return;
  }
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  quiet.c_iflag &= ~static_cast<tcflag_t>(IXON);
  quiet.c_cc[VMIN] = 1;
  quiet.c_cc[VTIME] = 0;
  quieted = ::tcsetattr(terminal, TCSANOW, &quiet) == 0;
}

void NoteCursor(CursorPosition at, bool hidden) noexcept {
  cursorRow = at.row;
  cursorColumn = at.column > ScreenModel::kColumns ? ScreenModel::kColumns : at.column;
  cursorHidden = hidden ? 1 : 0;
}

bool Quieted() noexcept { return quieted; }

void End() noexcept {
  if (quieted) {
    ::tcsetattr(terminal, TCSAFLUSH, &saved);
    quieted = false;
  }
}

}  // namespace trigger::terminal_session
