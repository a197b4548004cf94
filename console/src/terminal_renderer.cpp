#include "console/terminal_renderer.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/glyphs.hpp"
#include "decimal.hpp"

namespace daytrigger::console {
namespace {

constexpr std::int16_t kColumns = ScreenModel::kColumns;

// The whole set of control sequences sent, each in its shortest standard
// form (a parameter of 1 left out):
constexpr std::string_view kHideCursor = "\x1b[?25l";  // DECTCEM off
constexpr std::string_view kShowCursor = "\x1b[?25h";  // DECTCEM on
// The state that the drawing relies on, whatever an earlier program left:
// origin mode off, no scroll region (DECSTBM without parameters), insert
// mode off (IRM), ASCII in G0 (SCS) and G0 shifted in (SI).
constexpr std::string_view kTerminalReset =
    "\x1b[?6l"
    "\x1b[r"
    "\x1b[4l"
    "\x1b(B"
    "\x0f";
constexpr std::string_view kNormal = "\x1b[m";         // SGR 0: what an erase paints with
constexpr std::string_view kEraseDisplay = "\x1b[2J";  // ED 2
constexpr std::string_view kEraseLineEnd = "\x1b[K";   // EL 0
// and, with a count: CUP "ESC[r;cH", CUF "ESC[nC".

int Digits(int value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

// CUF "ESC[nC", n = 1 left out.
int ForwardCost(int count) { return count == 1 ? 3 : 3 + Digits(count); }

int PositionCost(int row, int column) {
  if (column == 1) {
    return row == 1 ? 3 : 3 + Digits(row);
  }
  return 4 + Digits(row) + Digits(column);
}

constexpr std::size_t Index(int row, int column) { return ScreenModel::CellIndex(row, column); }

bool IsBlank(const Cell& cell) { return cell.known && cell.byte == ' '; }

}  // namespace

// The render's bytes, gathered in the renderer's buffer and sent on to the
// sink whenever the buffer is full and at the end.
class TerminalRenderer::Output {
 public:
  Output(std::array<char, kBufferSize>& buffer, ByteSink& sink) : buffer_(buffer), sink_(sink) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() { Flush(); }

  void Append(std::string_view bytes) {
    while (!bytes.empty()) {
      if (size_ == kBufferSize) {
        Flush();
      }
      const std::size_t count = std::min(bytes.size(), kBufferSize - size_);
      // NOLINTNEXTLINE(bugprone-suspicious-stringview-data-usage): count bytes, no terminator wanted
      std::copy_n(bytes.data(), count, buffer_.data() + size_);
      size_ += count;
      bytes.remove_prefix(count);
    }
  }
  void Append(char byte) { Append(std::string_view(&byte, 1)); }
  void AppendNumber(int value) {
    char digits[kMostDecimalDigits];
    Append(std::string_view(digits, WriteDecimal(static_cast<unsigned>(value), digits)));
  }
  void Flush() {
    if (size_ > 0) {
      sink_.Send(std::string_view(buffer_.data(), size_));
      size_ = 0;
    }
  }

 private:
  std::array<char, kBufferSize>& buffer_;
  ByteSink& sink_;
  std::size_t size_ = 0;
};

TerminalRenderer::TerminalRenderer(std::int16_t terminalRows, std::int16_t terminalColumns, bool utf8)
    : terminalRows_(terminalRows),
      terminalColumns_(terminalColumns),
      visibleRows_(std::clamp<std::int16_t>(terminalRows, 0, ScreenModel::kRows)),
      visibleColumns_(std::clamp<std::int16_t>(terminalColumns, 0, kColumns)),
      utf8_(utf8) {}

void TerminalRenderer::Resize(std::int16_t terminalRows, std::int16_t terminalColumns) {
  terminalRows_ = terminalRows;
  terminalColumns_ = terminalColumns;
  visibleRows_ = std::clamp<std::int16_t>(terminalRows, 0, ScreenModel::kRows);
  visibleColumns_ = std::clamp<std::int16_t>(terminalColumns, 0, kColumns);
  shown_.fill(Cell{});  // nothing of what the terminal shows now is known
  cursor_.known = false;
  erasedAtThisSize_ = false;
  redrawAll_ = true;
}

// CUP, or CUF where the cursor stands on the row, to its left, and that is
// shorter.
void TerminalRenderer::MoveTo(Output& out, int row, int column) {
  const bool onRow = cursor_.known && cursor_.row == row && cursor_.column <= terminalColumns_;
  if (onRow && column == cursor_.column) {
    return;
  }
  if (onRow && column > cursor_.column && ForwardCost(column - cursor_.column) < PositionCost(row, column)) {
    out.Append("\x1b[");
    if (column - cursor_.column != 1) {
      out.AppendNumber(column - cursor_.column);
    }
    out.Append('C');
  } else {
    out.Append("\x1b[");
    if (column != 1) {
      out.AppendNumber(row);
      out.Append(';');
      out.AppendNumber(column);
    } else if (row != 1) {
      out.AppendNumber(row);
    }
    out.Append('H');
  }
  cursor_ = {true, static_cast<std::int16_t>(row), static_cast<std::int16_t>(column)};
}

// One row, in the manner of a plain row diff. A cell needs drawing when the
// model knows it and the terminal shows something else; a cell that the
// model does not know (what was there before the program) is never drawn
// over, except that one the renderer itself drew earlier is blanked, since
// it no longer holds what the model has there.
void TerminalRenderer::DrawRow(Output& out, const ScreenModel& model, int row) {
  if (RowShownAlready(model, row)) {
    return;
  }
  const RowView view{model, row};
  int first = 1;
  while (first <= visibleColumns_ && !Needs(view, first)) {
    ++first;
  }
  if (first > visibleColumns_) {
    return;
  }
  int last = visibleColumns_;
  while (!Needs(view, last)) {
    --last;
  }
  const int eraseFrom = ErasableTail(view, first, last);
  MoveTo(out, row, first);
  DrawSpan(out, view, first, eraseFrom != 0 ? eraseFrom - 1 : last);
  if (eraseFrom != 0) {
    EraseLineEnd(out, row, eraseFrom);
  }
}

// A row that shows just what it should needs nothing (Cell has no padding,
// so equal bytes are equal cells).
bool TerminalRenderer::RowShownAlready(const ScreenModel& model, int row) const {
  static_assert(sizeof(Cell) == 3);
  return std::memcmp(model.Row(static_cast<std::int16_t>(row)), shown_.data() + Index(row, 1),
                     static_cast<std::size_t>(visibleColumns_) * sizeof(Cell)) == 0;
}

const Cell& TerminalRenderer::RowView::Wanted(int column) const {
  return model.At(static_cast<std::int16_t>(row), static_cast<std::int16_t>(column));
}

// What the cell must show: the model's cell, a blank over one the renderer
// drew, or nothing (a cell to be left alone).
const Cell* TerminalRenderer::Target(const RowView& view, int column) const {
  const Cell& cell = view.Wanted(column);
  if (cell.known) {
    return &cell;
  }
  return shown_[Index(view.row, column)].known ? &kBlankCell : nullptr;
}

bool TerminalRenderer::Needs(const RowView& view, int column) const {
  const Cell* cell = Target(view, column);
  const Cell& now = shown_[Index(view.row, column)];
  return cell != nullptr && (!now.known || now.byte != cell->byte);
}

// Where an erase to the line's end may take over from drawing, or 0: the
// blank tail (known blanks up to the edge) within the changed span, when
// erasing is shorter than drawing it. Erasing reaches the terminal's right
// edge, so only where that edge is the screen's or the display was erased
// at this size.
int TerminalRenderer::ErasableTail(const RowView& view, int first, int last) const {
  int tail = visibleColumns_ + 1;
  while (tail > 1 && IsBlank(view.Wanted(tail - 1))) {
    --tail;
  }
  const bool lineEndIsOurs = terminalColumns_ <= kColumns || erasedAtThisSize_;
  const int eraseFrom = std::max(tail, first);
  const bool erases =
      lineEndIsOurs && eraseFrom <= last && last - eraseFrom + 1 > static_cast<int>(kEraseLineEnd.size());
  return erases ? eraseFrom : 0;
}

// Draws what needs drawing from `column` (where the cursor stands) to
// `drawTo`, crossing each unchanged gap as cheaply as it can.
void TerminalRenderer::DrawSpan(Output& out, const RowView& view, int column, int drawTo) {
  while (column <= drawTo) {
    if (Needs(view, column)) {
      DrawCell(out, view, column);
      ++column;
      continue;
    }
    int next = column;
    while (next <= drawTo && !Needs(view, next)) {
      ++next;
    }
    if (next > drawTo) {
      return;
    }
    CrossGap(out, view, column, next);
    column = next;
  }
}

void TerminalRenderer::DrawCell(Output& out, const RowView& view, int column) {
  const Cell& cell = *Target(view, column);
  if (cursor_.column != column) {
    MoveTo(out, view.row, column);
  }
  out.Append(Glyph(cell.byte, utf8_));
  shown_[Index(view.row, column)] = cell;
  cursor_.column = static_cast<std::int16_t>(column + 1);  // past the right edge: a wrap is pending
}

// An unchanged gap from `column` up to `next`, the next cell that needs
// drawing: written again where that is shorter than a move over it, and
// where every cell of it may be drawn.
void TerminalRenderer::CrossGap(Output& out, const RowView& view, int column, int next) {
  int rewrite = 0;
  bool mayRewrite = true;
  for (int k = column; k < next; ++k) {
    const Cell* cell = Target(view, k);
    mayRewrite = mayRewrite && cell != nullptr;
    rewrite += cell != nullptr ? static_cast<int>(Glyph(cell->byte, utf8_).size()) : 0;
  }
  if (!mayRewrite || rewrite > ForwardCost(next - column)) {
    MoveTo(out, view.row, next);
    return;
  }
  for (int k = column; k < next; ++k) {
    out.Append(Glyph(Target(view, k)->byte, utf8_));
  }
  cursor_.column = static_cast<std::int16_t>(next);
}

void TerminalRenderer::EraseLineEnd(Output& out, int row, int from) {
  MoveTo(out, row, from);
  out.Append(kEraseLineEnd);
  for (int k = from; k <= visibleColumns_; ++k) {
    shown_[Index(row, k)] = kBlankCell;
  }
}

void TerminalRenderer::Update(const ScreenModel& model, const ScreenModel::Events& events, Cursor cursor,
                              ByteSink& sink) {
  if (!started_ && !events.touched && !redrawAll_) {
    return;  // no screen operation yet: the terminal is left as it was
  }
  Output out(buffer_, sink);
  const bool drawsAnew = !started_ || redrawAll_;
  if (drawsAnew) {
    out.Append(kHideCursor);
    out.Append(kTerminalReset);
    cursor_.known = false;
  }
  if (drawsAnew || events.cleared) {
    out.Append(kNormal);
  }
  // A clear is a real clear: the whole display, whatever others wrote on it
  // and beyond 80x25. Drawing everything anew erases too, once every cell is
  // the program's own.
  if ((events.cleared || redrawAll_) && model.AllKnown()) {
    out.Append(kEraseDisplay);
    shown_.fill(kBlankCell);
    erasedAtThisSize_ = true;
  }
  for (int bell = 0; bell < events.bells; ++bell) {
    out.Append('\a');
  }
  for (int row = 1; row <= visibleRows_; ++row) {
    DrawRow(out, model, row);
  }
  started_ = true;
  redrawAll_ = false;
  if (cursor != Cursor::kLeaveHidden) {
    const CursorPosition at = model.PlacedCursor();
    MoveTo(out, at.row, std::min<int>(at.column, kColumns));
  }
  if (cursor == Cursor::kPlaceAndShow) {
    out.Append(kShowCursor);
  }
}

void TerminalRenderer::PlaceCursor(CursorPosition at, bool show, ByteSink& sink) {
  if (!started_) {
    return;
  }
  Output out(buffer_, sink);
  cursor_.known = false;  // others wrote since: the move must be absolute
  MoveTo(out, at.row, std::min<int>(at.column, kColumns));
  if (show) {
    out.Append(kShowCursor);
  }
}

void TerminalRenderer::ShowCursor(ByteSink& sink) {
  if (!started_) {
    return;
  }
  Output out(buffer_, sink);
  out.Append(kShowCursor);
}

}  // namespace daytrigger::console
