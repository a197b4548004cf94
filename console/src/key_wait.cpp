// The key wait after a fatal report on a terminal: "Hit any key to return
// to system", a short look at the report, then one keystroke.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string_view>

#include "console/text_screen.hpp"
#include "terminal_facts.hpp"
#include "terminal_session.hpp"

namespace daytrigger::console {
namespace {

constexpr int kStandardInput = STDIN_FILENO;
constexpr int kStandardOutput = STDOUT_FILENO;

// What the key wait writes after the report, and how long it lets the
// person see it before typed keys are discarded.
constexpr std::string_view kReportLineEnd = "\r\n";
constexpr std::string_view kKeyWaitText = "\r\nHit any key to return to system";
constexpr long kKeyWaitPauseMilliseconds = 250;
// How often a waiting key wait looks whether the program is in the
// foreground again.
constexpr int kForegroundCheckMilliseconds = 200;

void SleepMilliseconds(long milliseconds) {
  timespec rest{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

// Waits for one keystroke on standard input, whatever the descriptor's
// flags: until input is readable, and only a byte read is a key. Reached in
// the background, the read stops the program for input as job control
// does; brought to the foreground, the program's settings are applied
// again and one key, not echoed, ends the wait. Where job control refuses
// the read instead of stopping the program (an orphaned process group,
// whose stop nobody could end), no key can ever come: the wait ends as it
// does when nobody is watching.
void WaitForKey() {
  for (;;) {
    char key = 0;
    if (!terminal_session::InForeground(kStandardInput)) {
      const auto got = ::read(kStandardInput, &key, 1);
      if (got >= 0 || (errno != EINTR && errno != EAGAIN)) {
        return;  // a key, the end of the input, or input refused for good (EIO)
      }
      continue;
    }
    (void)terminal_session::EnterRawMode();
    pollfd input{kStandardInput, POLLIN, 0};
    const int ready = ::poll(&input, 1, kForegroundCheckMilliseconds);
    if (ready < 0 && errno != EINTR) {
      return;
    }
    if (ready <= 0) {
      continue;
    }
    if ((input.revents & POLLIN) == 0) {
      return;  // the terminal hung up or went away
    }
    const auto got = ::read(kStandardInput, &key, 1);
    if (got >= 0 || (errno != EINTR && errno != EAGAIN)) {
      return;
    }
  }
}

}  // namespace

void TextScreen::KeyWait() {
  WriteAll(kStandardOutput, kKeyWaitText);
  model_.FollowReportLineEnd();
  terminal_session::NoteCursor(model_.PlacedCursor(), renderer_ && renderer_->Started());
  SleepMilliseconds(kKeyWaitPauseMilliseconds);
  terminal_session::DiscardTypedKeys();  // keys typed before the wait do not end it
  WaitForKey();
  // A key that sends several bytes is one keystroke, and a paste is not
  // left for the shell.
  terminal_session::DiscardTypedKeys();
  WriteAll(kStandardOutput, kReportLineEnd);
  model_.FollowReportLineEnd();
}

}  // namespace daytrigger::console
