// The console layer on the real process: the screen drawn in the user's
// terminal when standard output is one, a plain byte stream into standard
// output when it is not, and the fatal error report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/redirected_stream.hpp"
#include "console/screen_model.hpp"
#include "console/terminal_renderer.hpp"

namespace daytrigger::console {

class TextScreen final : public Console {
 public:
  // Sets the program up: settles the output sink, switches the interrupt key
  // off, stops typed keys from echoing, and makes a failed allocation end
  // the program through FatalError (for the screen's lifetime; one screen
  // at a time). moduleName is the 8-character name
  // that the fatal error report shows.
  explicit TextScreen(std::string_view moduleName);
  TextScreen(const TextScreen&) = delete;
  TextScreen& operator=(const TextScreen&) = delete;
  ~TextScreen() override;

  void ClearScreen() override;
  void MoveCursor(std::int16_t row, std::int16_t column, SourcePlace where = SourcePlace::Here()) override;
  void WriteText(std::string_view text, bool endsLine) override;
  void ShowScreen() override;
  [[noreturn]] void FatalError(ErrorNumber number, SourcePlace where = SourcePlace::Here()) override;
  ErrorNumber ReportMemoryFailureAs(ErrorNumber number) noexcept override;

  // The normal end of the program: the cursor shown again at the layer's
  // cursor and the terminal's settings restored. Returns the exit status, 0.
  int End();

 private:
  class DisplaySink;
  [[noreturn]] static void EndOutOfMemory();
  // While on, a failed allocation ends the program through this screen.
  void EndOnOutOfMemory(bool on);

  void Render(TerminalRenderer::Cursor cursor);
  void FlushStream();
  void KeyWait();
  void RestoreTerminal();

  std::string_view moduleName_;  // a constant of the program
  bool outputIsTerminal_;
  // Texts go out as the plain stream: standard output is no terminal, or
  // a terminal that cannot be drawn on (TERM=dumb).
  bool streamsText_;
  int displayFd_ = -1;  // where the screen is drawn, or -1 when there is none
  int ownedFd_ = -1;    // the controlling terminal, when the program opened it
  ScreenModel model_;
  std::optional<TerminalRenderer> renderer_;
  RedirectedStream stream_;
  std::string pendingStream_;  // the plain stream since it was last written
  // The display is the controlling terminal of a redirected run, and the
  // run was not in its foreground when a render was due: it draws
  // everything anew when it next may.
  bool missedRender_ = false;
  // Once the fatal report has begun, nothing is drawn over it: only the
  // cursor is placed.
  bool reportBegun_ = false;
  bool ended_ = false;
  ErrorNumber memoryFailureNumber_ = error::kOutOfStringSpace;
};

}  // namespace daytrigger::console
