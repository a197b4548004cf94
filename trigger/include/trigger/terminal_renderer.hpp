// Brings a terminal from what it shows to what the screen model holds,
// sending only what changed: scrolls of the text window as scrolls, runs of
// blanks as erasures, and the cursor placed once per operation. Pure: it
// returns the bytes to send.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "trigger/screen_model.hpp"

namespace trigger {

class TerminalRenderer {
 public:
  // The terminal's size; only its top-left 80x25 cells are ever written.
  TerminalRenderer(std::int16_t terminalRows, std::int16_t terminalColumns, bool utf8);

  // Bytes for the model's changes since the last call; the first call also
  // hides the cursor. The terminal's cursor is left at the placed cursor.
  [[nodiscard]] std::string Update(const ScreenModel& model, const ScreenModel::Events& events);

  // Bytes that show the cursor again at `at`, with its normal look; empty
  // when the cursor was never hidden.
  [[nodiscard]] std::string Finish(CursorPosition at);

  // Forgets where the terminal's cursor is, after others wrote to it.
  void LoseCursor() { terminalCursor_.reset(); }

  [[nodiscard]] bool Started() const { return started_; }

 private:
  void Scroll(std::string& out, int count);
  bool ClearWhole(std::string& out, const ScreenModel& model);
  void DrawRow(std::string& out, const ScreenModel& model, std::int16_t row);
  void DrawSpan(std::string& out, const ScreenModel& model, std::int16_t row, std::int16_t first, std::int16_t last);
  void MoveTo(std::string& out, CursorPosition to);
  Cell& Shown(std::int16_t row, std::int16_t column);

  std::int16_t visibleRows_;
  std::int16_t visibleColumns_;
  std::int16_t terminalRows_;
  std::int16_t terminalColumns_;
  bool utf8_;
  bool started_ = false;
  std::array<Cell, static_cast<std::size_t>(ScreenModel::kRows) * ScreenModel::kColumns> shown_{};
  std::optional<CursorPosition> terminalCursor_;  // empty when not known
};

}  // namespace trigger
