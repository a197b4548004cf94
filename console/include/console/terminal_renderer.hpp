// Brings a terminal from what it shows to what the screen model holds, row
// by row: per row that differs one move, the changed span (a long unchanged
// gap inside it skipped with a column move), an erase for a blank tail. A
// clear of the model reaches the terminal as a real erase of the whole
// display, since others may have written to it meanwhile. Before its first
// drawing, and before drawing everything anew, it puts the terminal into
// the state that the drawing relies on. Only control sequences that the
// Linux console, VT220-class terminals and xterm all understand are sent
// (see docs/ARCHITECTURE.md). Pure: the bytes go to a sink, and no memory
// is obtained.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/screen_model.hpp"

namespace daytrigger::console {

// Where a render's bytes go. A render longer than the renderer's buffer
// reaches the sink in several pieces, in order; no byte is ever left out.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Send(std::string_view bytes) = 0;
};

// Where the terminal's cursor is, as far as the renderer knows.
struct TerminalCursor {
  bool known = false;
  std::int16_t row = 1;
  std::int16_t column = 1;  // past the right edge: a wrap is pending
};

class TerminalRenderer {
 public:
  // Bytes gathered before they go to the sink: a whole screen of the
  // programs fits, so each of their screens is one write.
  static constexpr std::size_t kBufferSize = std::size_t{8} * 1024;

  // The terminal's size; only its top-left 80x25 cells are ever drawn.
  TerminalRenderer(std::int16_t terminalRows, std::int16_t terminalColumns, bool utf8);

  // What the terminal's cursor does once the screen is drawn.
  enum class Cursor {
    kLeaveHidden,   // stays hidden wherever the drawing left it: a pause
    kPlaceHidden,   // hidden, at the model's placed cursor: a report follows
    kPlaceAndShow,  // shown again at the placed cursor, its normal look: the end
  };

  // Sends the bytes for the model's changes since the last call. Before the
  // first screen operation, nothing at all: the terminal is not touched.
  void Update(const ScreenModel& model, const ScreenModel::Events& events, Cursor cursor, ByteSink& sink);

  // Only the cursor, placed at `at` (and shown again): nothing is drawn, so
  // that what others wrote since the last update (the fatal report) stays.
  // Nothing at all before the first update.
  void PlaceCursor(CursorPosition at, bool show, ByteSink& sink);

  // Only the cursor shown again, where it is: nothing is drawn or moved.
  // Nothing at all before the first update.
  void ShowCursor(ByteSink& sink);

  // The terminal changed its size: the next update resets it and draws
  // everything that is visible at the new size anew.
  void Resize(std::int16_t terminalRows, std::int16_t terminalColumns);
  // Others used the terminal (the program was stopped, or ran in the
  // background): the same as a resize, at the same size.
  void Redraw() { Resize(terminalRows_, terminalColumns_); }

  // Forgets where the terminal's cursor is, after others wrote to it.
  void LoseCursor() { cursor_.known = false; }

  [[nodiscard]] bool Started() const { return started_; }

 private:
  class Output;
  using Shown = std::array<Cell, static_cast<std::size_t>(ScreenModel::kRows) * ScreenModel::kColumns>;

  // One row of the model, as a row's drawing reads it.
  struct RowView {
    const ScreenModel& model;
    int row = 1;
    [[nodiscard]] const Cell& Wanted(int column) const;
  };

  void MoveTo(Output& out, int row, int column);
  void DrawRow(Output& out, const ScreenModel& model, int row);
  [[nodiscard]] bool RowShownAlready(const ScreenModel& model, int row) const;
  [[nodiscard]] const Cell* Target(const RowView& view, int column) const;
  [[nodiscard]] bool Needs(const RowView& view, int column) const;
  [[nodiscard]] int ErasableTail(const RowView& view, int first, int last) const;
  void DrawSpan(Output& out, const RowView& view, int column, int drawTo);
  void DrawCell(Output& out, const RowView& view, int column);
  void CrossGap(Output& out, const RowView& view, int column, int next);
  void EraseLineEnd(Output& out, int row, int from);

  std::int16_t terminalRows_;
  std::int16_t terminalColumns_;
  std::int16_t visibleRows_;
  std::int16_t visibleColumns_;
  bool utf8_;
  bool started_ = false;
  bool redrawAll_ = false;
  // An erase of the whole display went out at this size: every cell beyond
  // the screen's is blank or another writer's, so an erase to the end of a
  // line loses nothing of what earlier programs left.
  bool erasedAtThisSize_ = false;
  Shown shown_{};  // what the terminal shows; cells not known are unknown
  TerminalCursor cursor_;
  std::array<char, kBufferSize> buffer_{};
};

}  // namespace daytrigger::console
