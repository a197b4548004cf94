#include "console/text_screen.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>
#include <string_view>

#include "console/fatal_report.hpp"
#include "console/glyphs.hpp"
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
// A size beyond any real terminal's, to which a larger answer is cut.
constexpr unsigned short kLargestTerminalSide = 999;

// Writes everything, or as much as the descriptor takes; failures are
// ignored. A descriptor left non-blocking is waited for, not given up.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty() && fd >= 0) {
    const auto written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd output{fd, POLLOUT, 0};
      if (::poll(&output, 1, -1) < 0 && errno != EINTR) {
        return;
      }
      continue;
    }
    if (written <= 0) {
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool LocaleIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      return IsUtf8LocaleName(value);
    }
  }
  return false;
}

struct TerminalSize {
  std::int16_t rows = ScreenModel::kRows;
  std::int16_t columns = ScreenModel::kColumns;
};

// The size the terminal answers, if it answers one.
std::optional<TerminalSize> AnsweredSize(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return std::nullopt;
  }
  return TerminalSize{static_cast<std::int16_t>(std::min(size.ws_row, kLargestTerminalSide)),
                      static_cast<std::int16_t>(std::min(size.ws_col, kLargestTerminalSide))};
}

// The terminal's size, or 80x25 when it answers none.
TerminalSize SizeOf(int fd) { return AnsweredSize(fd).value_or(TerminalSize{}); }

// A terminal that cannot be drawn on: one that says it is dumb, or one that
// names no type and answers no size (a bare serial line, say). It gets the
// plain stream of a redirected run and never an escape sequence.
bool IsPlainTerminal(int fd) {
  const char* type = std::getenv("TERM");
  if (type != nullptr && *type != '\0') {
    return std::string_view(type) == "dumb";
  }
  return !AnsweredSize(fd).has_value();
}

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

// The screen that a failed allocation ends the program through.
TextScreen* screenOutOfMemory = nullptr;
bool endingOutOfMemory = false;

}  // namespace

// Called by operator new when no memory can be obtained. The report path
// obtains none; should it ever fail again, the terminal is put back and the
// process ends as a fatal error would, with exit status 0.
void TextScreen::EndOutOfMemory() {
  if (endingOutOfMemory || screenOutOfMemory == nullptr) {
    terminal_session::EndAtOnce();
    ::_exit(0);
  }
  endingOutOfMemory = true;
  screenOutOfMemory->FatalError(screenOutOfMemory->memoryFailureNumber_);
}

ErrorNumber TextScreen::ReportMemoryFailureAs(ErrorNumber number) noexcept {
  const ErrorNumber previous = memoryFailureNumber_;
  memoryFailureNumber_ = number;
  return previous;
}

TextScreen::TextScreen(std::string_view moduleName)
    : moduleName_(moduleName), outputIsTerminal_(::isatty(kStandardOutput) == 1), streamsText_(!outputIsTerminal_) {
  if (outputIsTerminal_) {
    if (IsPlainTerminal(kStandardOutput)) {
      streamsText_ = true;
      stream_ = RedirectedStream::ForTerminal(LocaleIsUtf8());
    } else {
      displayFd_ = kStandardOutput;
    }
  } else {
    // Redirected: the display is the controlling terminal, if there is one
    // that can be drawn on.
    ownedFd_ = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (ownedFd_ >= 0 && !IsPlainTerminal(ownedFd_)) {
      displayFd_ = ownedFd_;
    }
  }
  if (displayFd_ >= 0) {
    const TerminalSize size = SizeOf(displayFd_);
    renderer_.emplace(size.rows, size.columns, LocaleIsUtf8());
  }
  // The terminal whose signal keys and echo are switched off.
  int terminalFd = ownedFd_;
  if (::isatty(kStandardInput) == 1) {
    terminalFd = kStandardInput;
  } else if (outputIsTerminal_) {
    terminalFd = kStandardOutput;
  }
  terminal_session::Begin(terminalFd, displayFd_, displayFd_ >= 0 && displayFd_ == ownedFd_);
  screenOutOfMemory = this;
  std::set_new_handler(EndOutOfMemory);
}

TextScreen::~TextScreen() {
  std::set_new_handler(nullptr);
  screenOutOfMemory = nullptr;
  if (!ended_) {
    RestoreTerminal();
  }
}

// The renderer's bytes straight to the display, one write per piece.
class TextScreen::DisplaySink final : public ByteSink {
 public:
  explicit DisplaySink(int fd) : fd_(fd) {}
  void Send(std::string_view bytes) override { WriteAll(fd_, bytes); }

 private:
  int fd_;
};

// One write for all that changed since the last render.
void TextScreen::Render(TerminalRenderer::Cursor cursor) {
  if (!renderer_) {
    (void)model_.TakeEvents();
    return;
  }
  DisplaySink display(displayFd_);
  if (reportBegun_) {
    if (cursor != TerminalRenderer::Cursor::kLeaveHidden) {
      renderer_->PlaceCursor(model_.PlacedCursor(), cursor == TerminalRenderer::Cursor::kPlaceAndShow, display);
    }
    return;
  }
  // A redirected run draws on the controlling terminal only while it is in
  // its foreground; what it could not draw stays in the model.
  if (displayFd_ == ownedFd_ && !terminal_session::InForeground(displayFd_)) {
    missedRender_ = true;
    if (cursor == TerminalRenderer::Cursor::kPlaceAndShow) {
      renderer_->ShowCursor(display);  // the end: the cursor it hid, and nothing moved
    }
    return;
  }
  (void)terminal_session::EnterRawMode();
  if (terminal_session::TakeSizeChange()) {
    const TerminalSize size = SizeOf(displayFd_);
    renderer_->Resize(size.rows, size.columns);
  }
  if (terminal_session::TakeContinue() || missedRender_) {
    renderer_->Redraw();
    missedRender_ = false;
  }
  renderer_->Update(model_, model_.TakeEvents(), cursor, display);
  terminal_session::NoteCursor(model_.PlacedCursor(), renderer_->Started());
}

void TextScreen::FlushStream() {
  WriteAll(kStandardOutput, pendingStream_);
  pendingStream_.clear();
}

void TextScreen::ClearScreen() { model_.Clear(); }

void TextScreen::MoveCursor(std::int16_t row, std::int16_t column, SourcePlace where) {
  if (!model_.MoveCursor(row, column)) {
    FatalError(error::kIllegalFunctionCall, where);
  }
}

void TextScreen::WriteText(std::string_view text, bool endsLine) {
  if (streamsText_) {
    pendingStream_ += stream_.Write(text, endsLine);
  } else {
    model_.WriteText(text, endsLine);
  }
}

void TextScreen::ShowScreen() {
  Render(TerminalRenderer::Cursor::kLeaveHidden);
  FlushStream();
}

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

void TextScreen::FatalError(ErrorNumber number, SourcePlace where) {
  // What the screens wrote comes first; on a terminal the report begins at
  // the layer's cursor.
  FlushStream();
  Render(TerminalRenderer::Cursor::kPlaceHidden);
  reportBegun_ = true;
  // Made and written without obtaining memory: this may be the report of
  // having none left.
  WriteAll(kStandardOutput, FatalReport(number, moduleName_, FailureLocation(where).View()).View());
  if (outputIsTerminal_ && renderer_) {
    renderer_->LoseCursor();
    // The report's two line ends move the layer's cursor as well.
    model_.FollowReportLineEnd();
    model_.FollowReportLineEnd();
  }
  if (::isatty(kStandardInput) == 1 && outputIsTerminal_) {
    KeyWait();
  }
  RestoreTerminal();
  std::exit(0);
}

int TextScreen::End() {
  RestoreTerminal();
  return 0;
}

void TextScreen::RestoreTerminal() {
  if (ended_) {
    return;
  }
  ended_ = true;
  FlushStream();
  Render(TerminalRenderer::Cursor::kPlaceAndShow);
  terminal_session::NoteCursor(model_.PlacedCursor(), false);
  terminal_session::End();
  if (ownedFd_ >= 0) {
    ::close(ownedFd_);
  }
}

}  // namespace daytrigger::console
