// The text screen on the real process: which sink the screens go to (the
// terminal drawn on, the plain stream, or both), when a render may reach
// the display, the fatal report and the ends. The key wait and the end on
// running out of memory have files of their own.
#include "console/text_screen.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "console/fatal_report.hpp"
#include "terminal_facts.hpp"
#include "terminal_session.hpp"

namespace daytrigger::console {
namespace {

constexpr int kStandardInput = STDIN_FILENO;
constexpr int kStandardOutput = STDOUT_FILENO;

}  // namespace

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
  EndOnOutOfMemory(true);
}

TextScreen::~TextScreen() {
  EndOnOutOfMemory(false);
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
