#include "trigger/text_screen.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "terminal_session.hpp"
#include "trigger/fatal_report.hpp"
#include "trigger/glyphs.hpp"
#include "trigger/open_files.hpp"

namespace trigger {
namespace {

constexpr int kInput = 0;
constexpr int kOutput = 1;

// Writes everything, or as much as the descriptor takes; failures are ignored.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty() && fd >= 0) {
    const auto written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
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
  return TerminalSize{static_cast<std::int16_t>(size.ws_row > 999 ? 999 : size.ws_row),
                      static_cast<std::int16_t>(size.ws_col > 999 ? 999 : size.ws_col)};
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

}  // namespace

TextScreen::TextScreen(std::string_view moduleName)
    : moduleName_(moduleName), outputIsTerminal_(::isatty(kOutput) == 1), streamsText_(!outputIsTerminal_) {
  if (outputIsTerminal_) {
    if (IsPlainTerminal(kOutput)) {
      streamsText_ = true;
    } else {
      displayFd_ = kOutput;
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
  if (::isatty(kInput) == 1) {
    terminalFd = kInput;
  } else if (outputIsTerminal_) {
    terminalFd = kOutput;
  }
  terminal_session::Begin(terminalFd, displayFd_);
}

TextScreen::~TextScreen() {
  if (!ended_) {
    RestoreTerminal();
  }
}

// One write for all that changed since the last render.
void TextScreen::Render(TerminalRenderer::Cursor cursor) {
  const auto events = model_.TakeEvents();
  if (!renderer_) {
    return;
  }
  if (terminal_session::TakeSizeChange()) {
    const TerminalSize size = SizeOf(displayFd_);
    renderer_->Resize(size.rows, size.columns);
  }
  WriteAll(displayFd_, renderer_->Update(model_, events, cursor));
  terminal_session::NoteCursor(model_.PlacedCursor(), renderer_->Started());
}

void TextScreen::FlushStream() {
  WriteAll(kOutput, pendingStream_);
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
  WriteAll(kOutput, "\r\nHit any key to return to system");
  model_.FollowReportLineEnd();
  terminal_session::NoteCursor(model_.PlacedCursor(), renderer_ && renderer_->Started());
  SleepMilliseconds(250);
  ::tcflush(kInput, TCIFLUSH);  // keys typed before the wait do not end it
  char key[64];
  while (::read(kInput, key, 1) < 0 && errno == EINTR) {
  }
  // A key that sends several bytes is one keystroke: none of them stays
  // behind for the shell.
  pollfd more{kInput, POLLIN, 0};
  while (::poll(&more, 1, 50) > 0 && ::read(kInput, key, sizeof key) > 0) {
  }
  ::tcflush(kInput, TCIFLUSH);
  WriteAll(kOutput, "\r\n");
  model_.FollowReportLineEnd();
}

void TextScreen::FatalError(ErrorNumber number, SourcePlace where) {
  // What the screens wrote comes first; on a terminal the report begins at
  // the layer's cursor.
  FlushStream();
  Render(TerminalRenderer::Cursor::kPlaceHidden);
  // Made and written without obtaining memory: this may be the report of
  // having none left.
  WriteAll(kOutput, FatalReport(number, moduleName_, FailureLocation(where).View()).View());
  if (outputIsTerminal_ && renderer_) {
    renderer_->LoseCursor();
    // The report's two line ends move the layer's cursor as well.
    model_.FollowReportLineEnd();
    model_.FollowReportLineEnd();
  }
  open_files::CloseAll();
  const bool personWatching = ::isatty(kInput) == 1 && outputIsTerminal_ && terminal_session::Quieted();
  if (personWatching) {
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

}  // namespace trigger
