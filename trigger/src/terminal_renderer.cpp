#include "trigger/terminal_renderer.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "trigger/glyphs.hpp"

namespace trigger {
namespace {

using RowSet = ScreenModel::RowSet;

constexpr Cell kBlank{' ', kNormalAttribute, true};
constexpr std::int16_t kColumns = ScreenModel::kColumns;

// The whole set of control sequences sent, each in its shortest standard
// form (a parameter of 1 left out):
constexpr std::string_view kHideCursor = "\x1b[?25l";  // DECTCEM off
constexpr std::string_view kShowCursor = "\x1b[?25h";  // DECTCEM on
constexpr std::string_view kNormal = "\x1b[m";         // SGR 0
constexpr std::string_view kEraseDisplay = "\x1b[2J";  // ED 2
constexpr std::string_view kEraseLineEnd = "\x1b[K";   // EL 0
constexpr std::string_view kIndex =
    "\x1b"
    "D";                                              // IND: a line feed that no output setting changes
constexpr std::string_view kResetMargins = "\x1b[r";  // DECSTBM: whole screen, cursor home
// and, with a count: CUP "ESC[r;cH", CUF "ESC[nC", CUB "ESC[nD",
// ECH "ESC[nX", DECSTBM "ESC[1;br".

int Digits(int value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

// CSI n F, n = 1 left out: CUF, CUB, ECH.
int CountedCost(int count) { return count == 1 ? 3 : 3 + Digits(count); }

void AppendCounted(TerminalBytes& out, int count, char final) {
  out.Append("\x1b[");
  if (count != 1) {
    out.AppendNumber(count);
  }
  out.Append(final);
}

int PositionCost(int row, int column) {
  if (column == 1) {
    return row == 1 ? 3 : 3 + Digits(row);
  }
  return 4 + Digits(row) + Digits(column);
}

void AppendPosition(TerminalBytes& out, int row, int column) {
  out.Append("\x1b[");
  if (column == 1) {
    if (row != 1) {
      out.AppendNumber(row);
    }
  } else {
    out.AppendNumber(row);
    out.Append(';');
    out.AppendNumber(column);
  }
  out.Append('H');
}

constexpr std::size_t Index(int row, int column) {
  return static_cast<std::size_t>(row - 1) * kColumns + static_cast<std::size_t>(column - 1);
}

bool IsBlank(const Cell& cell) { return cell.known && cell.byte == ' '; }

// Values for the columns of one row, indexed 0 to 81 by column; left
// uninitialised, for every changed row fills what it reads.
template <typename T>
class PerColumn {
 public:
  T& operator[](int column) { return values_[static_cast<std::size_t>(column)]; }

 private:
  std::array<T, kColumns + 2> values_;
};

}  // namespace

void TerminalBytes::Append(std::string_view bytes) {
  // The capacity holds the longest render; should it ever not, the rest is
  // left out rather than written past the end.
  const std::size_t room = kCapacity - size_;
  const std::size_t count = bytes.size() < room ? bytes.size() : room;
  std::copy_n(bytes.data(), count, bytes_.data() + size_);
  size_ += count;
}

void TerminalBytes::AppendNumber(int value) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && count < 11);
  while (count > 0) {
    Append(digits[--count]);
  }
}

// One way of bringing the terminal up to date, on a copy of what it shows;
// what it costs is the bytes it has sent.
struct TerminalRenderer::Pass {
  const TerminalRenderer& renderer;
  Shown shown;
  TerminalCursor cursor;
  TerminalBytes* out;
  std::size_t budget;  // a way that costs more is given up

  [[nodiscard]] std::size_t Cost() const { return out->View().size(); }
  [[nodiscard]] bool OverBudget() const { return Cost() > budget; }

  // A relative move needs a known column on the same row and no wrap pending.
  [[nodiscard]] bool OnRow(int row) const {
    return cursor.known && cursor.row == row && cursor.column <= renderer.terminalColumns_;
  }

  [[nodiscard]] int MoveCost(int row, int column) const {
    if (OnRow(row)) {
      if (column == cursor.column) {
        return 0;
      }
      const int relative =
          column > cursor.column ? CountedCost(column - cursor.column) : CountedCost(cursor.column - column);
      return std::min(relative, PositionCost(row, column));
    }
    return PositionCost(row, column);
  }

  void MoveTo(int row, int column) {
    if (OnRow(row) && column == cursor.column) {
      return;
    }
    if (OnRow(row) && CountedCost(std::abs(column - cursor.column)) <= PositionCost(row, column)) {
      AppendCounted(*out, std::abs(column - cursor.column), column > cursor.column ? 'C' : 'D');
    } else {
      AppendPosition(*out, row, column);
    }
    cursor = {true, static_cast<std::int16_t>(row), static_cast<std::int16_t>(column)};
  }

  // Scrolls rows 1 to `bottom` up by `count` rows within a scroll region,
  // so that what the program never wrote moves along with the rest.
  void Scroll(int bottom, int count) {
    out->Append("\x1b[1;");
    out->AppendNumber(bottom);
    out->Append('r');
    cursor = {true, 1, 1};  // setting the region homes the cursor
    MoveTo(bottom, 1);
    for (int k = 0; k < count; ++k) {
      out->Append(kIndex);
    }
    out->Append(kResetMargins);
    cursor = {true, 1, 1};
    for (int row = 1; row <= ScreenModel::kTextWindowRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        const int source = row + count;
        shown[Index(row, column)] = source <= bottom ? shown[Index(source, column)] : kBlank;
      }
    }
  }

  void EraseDisplay() {
    out->Append(kEraseDisplay);
    shown.fill(kBlank);
  }

  void DrawRow(const ScreenModel& model, int row);
};

// The cheapest bytes, found by dynamic programming over the columns, that
// make every known cell of the row show what the model holds. A state is
// the cursor standing at a column with everything to its left done; from
// there the next step is a glyph, an erasure of blanks (ECH, or EL to the
// line's end), or a move to the next cell that differs.
void TerminalRenderer::Pass::DrawRow(const ScreenModel& model, int row) {
  const int width = renderer.visibleColumns_;
  const int last = width + 1;
  // Erasing to the end of the line reaches the terminal's right edge: only
  // where that edge is the screen's own.
  const bool lineEndIsOurs = renderer.terminalColumns_ <= kColumns;

  // A row that shows just what it should needs nothing (Cell has no
  // padding, so equal bytes are equal cells).
  static_assert(sizeof(Cell) == 3);
  if (std::memcmp(model.Row(static_cast<std::int16_t>(row)), shown.data() + Index(row, 1),
                  static_cast<std::size_t>(width) * sizeof(Cell)) == 0) {
    return;
  }
  // Filled from the right for columns 1 to width; width + 1 is the end.
  PerColumn<bool> differs;
  PerColumn<int> nextDiffering;  // 0: none from here on
  PerColumn<int> blanksFrom;     // known blanks in a row
  PerColumn<int> glyphBytes;     // 0: not known
  // An erasure is worth ending only just after a differing cell that ends
  // a stretch of them (or the blanks): one that goes further erases nothing
  // more that needs it. The next such end from each column:
  PerColumn<int> nextErasureEnd;
  differs[width + 1] = false;
  nextDiffering[width + 1] = 0;
  blanksFrom[width + 1] = 0;
  nextErasureEnd[width + 1] = 0;
  for (int column = width; column >= 1; --column) {
    const Cell& wanted = model.At(static_cast<std::int16_t>(row), static_cast<std::int16_t>(column));
    const Cell& now = shown[Index(row, column)];
    differs[column] = wanted.known && !(now.known && now.byte == wanted.byte);
    nextDiffering[column] = differs[column] ? column : nextDiffering[column + 1];
    blanksFrom[column] = IsBlank(wanted) ? blanksFrom[column + 1] + 1 : 0;
    glyphBytes[column] = wanted.known ? renderer.glyphBytes_[wanted.byte] : 0;
    const bool endsAStretch = differs[column] && (!differs[column + 1] || blanksFrom[column + 1] == 0);
    nextErasureEnd[column] = endsAStretch ? column : nextErasureEnd[column + 1];
  }
  const int first = nextDiffering[1];
  if (first == 0) {
    return;
  }

  enum class Step : std::uint8_t { kDone, kGlyph, kErase, kEraseLine, kMove };
  // Set for every column from the start on before it is read.
  PerColumn<int> best;
  PerColumn<Step> step;
  PerColumn<int> count;  // of an erasure
  best[last] = 0;
  step[last] = Step::kDone;
  for (int column = width; column >= std::max(1, first - 4); --column) {
    if (nextDiffering[column] == 0) {
      best[column] = 0;
      step[column] = Step::kDone;
      continue;
    }
    int choice = 1 << 30;
    if (glyphBytes[column] > 0) {
      choice = glyphBytes[column] + best[column + 1];
      step[column] = Step::kGlyph;
    }
    const int runEnd = column + blanksFrom[column] - 1;
    for (int end = nextErasureEnd[column]; end != 0 && end <= runEnd; end = nextErasureEnd[end + 1]) {
      const int n = end - column + 1;
      const int next = end < width ? nextDiffering[end + 1] : 0;
      const int erase = CountedCost(n) + (next == 0 ? 0 : CountedCost(next - column) + best[next]);
      if (erase < choice) {
        choice = erase;
        step[column] = Step::kErase;
        count[column] = n;
      }
    }
    if (lineEndIsOurs && blanksFrom[column] == width - column + 1 && 3 < choice) {
      choice = 3;
      step[column] = Step::kEraseLine;
    }
    if (const int next = nextDiffering[column]; next > column && CountedCost(next - column) + best[next] < choice) {
      choice = CountedCost(next - column) + best[next];
      step[column] = Step::kMove;
    }
    best[column] = choice;
  }

  // Where to begin: at the first differing cell, or a little before it when
  // the move there and the glyphs up to it cost less.
  int start = first;
  int startCost = MoveCost(row, first) + best[first];
  for (int column = first - 1; column >= std::max(1, first - 4); --column) {
    if (!model.At(static_cast<std::int16_t>(row), static_cast<std::int16_t>(column)).known) {
      break;
    }
    if (MoveCost(row, column) + best[column] < startCost) {
      start = column;
      startCost = MoveCost(row, column) + best[column];
    }
  }

  MoveTo(row, start);
  int column = start;
  while (column <= width && step[column] != Step::kDone) {
    switch (step[column]) {
      case Step::kGlyph: {
        const Cell& wanted = model.At(static_cast<std::int16_t>(row), static_cast<std::int16_t>(column));
        out->Append(Glyph(wanted.byte, renderer.utf8_));
        shown[Index(row, column)] = wanted;
        ++column;
        cursor.column = static_cast<std::int16_t>(column);  // past the right edge: a wrap is pending
        break;
      }
      case Step::kErase: {
        AppendCounted(*out, count[column], 'X');
        for (int k = column; k < column + count[column]; ++k) {
          shown[Index(row, k)] = kBlank;
        }
        const int erasedTo = column + count[column];
        const int next = erasedTo <= width ? nextDiffering[erasedTo] : 0;
        if (next == 0) {
          return;
        }
        MoveTo(row, next);
        column = next;
        break;
      }
      case Step::kEraseLine:
        out->Append(kEraseLineEnd);
        for (int k = column; k <= width; ++k) {
          shown[Index(row, k)] = kBlank;
        }
        return;
      case Step::kMove:
        MoveTo(row, nextDiffering[column]);
        column = nextDiffering[column];
        break;
      case Step::kDone:
        break;
    }
  }
}

TerminalRenderer::TerminalRenderer(std::int16_t terminalRows, std::int16_t terminalColumns, bool utf8)
    : terminalRows_(terminalRows),
      terminalColumns_(terminalColumns),
      visibleRows_(std::clamp<std::int16_t>(terminalRows, 0, ScreenModel::kRows)),
      visibleColumns_(std::clamp<std::int16_t>(terminalColumns, 0, kColumns)),
      utf8_(utf8) {
  for (int byte = 0; byte < 256; ++byte) {
    glyphBytes_[static_cast<std::size_t>(byte)] =
        static_cast<std::uint8_t>(Glyph(static_cast<std::uint8_t>(byte), utf8).size());
  }
}

void TerminalRenderer::Resize(std::int16_t terminalRows, std::int16_t terminalColumns) {
  terminalRows_ = terminalRows;
  terminalColumns_ = terminalColumns;
  visibleRows_ = std::clamp<std::int16_t>(terminalRows, 0, ScreenModel::kRows);
  visibleColumns_ = std::clamp<std::int16_t>(terminalColumns, 0, kColumns);
  shown_.fill(Cell{});  // nothing of what the terminal shows now is known
  nothingShownKnown_ = true;
  cursor_.known = false;
  redrawAll_ = true;
}

std::string_view TerminalRenderer::Update(const ScreenModel& model, const ScreenModel::Events& events, Cursor cursor) {
  if (!started_ && !events.touched && !redrawAll_) {
    return {};  // no screen operation yet: the terminal is left as it was
  }
  // What every way begins with: the cursor hidden and the normal attribute
  // on the first render, and the bells.
  TerminalBytes& prefix = bytes_[2];
  prefix.Clear();
  if (!started_) {
    prefix.Append(kHideCursor);
    prefix.Append(kNormal);
    started_ = true;
  }
  for (int k = 0; k < std::min(events.bells, 1000); ++k) {
    prefix.Append('\a');
  }

  const RowSet rows = events.changedRows | (redrawAll_ ? ScreenModel::kAllRows : 0);
  const int scrolls = std::min(events.scrolls, static_cast<int>(ScreenModel::kTextWindowRows));
  const int windowBottom = std::min<int>(visibleRows_, ScreenModel::kTextWindowRows);
  // Once the screen was cleared, every cell is the program's own.
  const bool allKnown = model.AllKnown();

  // The ways worth comparing: the rows as they are; after erasing the whole
  // display (only when the terminal has no cells beyond the screen's and
  // every cell is known); after scrolling the text window (needed while
  // cells the program never wrote must move with it; else only worth trying
  // on a terminal 80 columns wide when no clear came since the last render).
  enum class Way { kRows, kErased, kScrolled };
  const bool noCellsButOurs = terminalRows_ <= ScreenModel::kRows && terminalColumns_ <= kColumns;
  const bool canSkipScroll = scrolls == 0 || allKnown;
  // The likely cheapest first, so that the others are given up early.
  const Way ways[] = {Way::kErased, Way::kRows, Way::kScrolled};
  const auto allowed = [&](Way way) {
    switch (way) {
      case Way::kRows:
        // Where the terminal shows nothing known, every cell would need
        // drawing or erasing: one erase of the display is never dearer. (On
        // a terminal without a row of the text window, the only way left.)
        return (canSkipScroll && !(nothingShownKnown_ && noCellsButOurs && allKnown)) || windowBottom <= 0;
      case Way::kErased:
        return canSkipScroll && noCellsButOurs && allKnown && (events.cleared || redrawAll_);
      case Way::kScrolled:
        return scrolls > 0 && windowBottom > 0 &&
               (!canSkipScroll || (terminalColumns_ == kColumns && !events.cleared && !redrawAll_));
    }
    return false;
  };

  // Each way is sent into a buffer of its own; the cheapest is kept, and a
  // way that costs more than the cheapest so far is given up.
  constexpr std::size_t kUnbounded = TerminalBytes::kCapacity + 1;
  std::size_t cheapest = kUnbounded;
  int kept = -1;
  std::array<Pass, 2> passes{Pass{*this, shown_, cursor_, bytes_.data(), kUnbounded},
                             Pass{*this, shown_, cursor_, &bytes_[1], kUnbounded}};
  bool fresh[2] = {true, true};  // still a copy of what the terminal shows
  for (const Way way : ways) {
    if (!allowed(way)) {
      continue;
    }
    const auto slot = static_cast<std::size_t>(kept == 0 ? 1 : 0);
    Pass& pass = passes[slot];
    if (!fresh[slot]) {
      pass.shown = shown_;
      pass.cursor = cursor_;
    }
    fresh[slot] = false;
    pass.budget = cheapest;
    pass.out->Clear();
    pass.out->Append(prefix.View());
    if (way == Way::kErased) {
      pass.EraseDisplay();
    } else if (way == Way::kScrolled) {
      pass.Scroll(windowBottom, scrolls);
    }
    for (int row = 1; row <= visibleRows_ && !pass.OverBudget(); ++row) {
      if ((rows & (RowSet{1} << (row - 1))) != 0 || way == Way::kErased) {
        pass.DrawRow(model, row);
      }
    }
    if (cursor != Cursor::kLeaveHidden) {
      const CursorPosition at = model.PlacedCursor();
      pass.MoveTo(at.row, std::min<int>(at.column, kColumns));
    }
    if (pass.Cost() < cheapest) {
      cheapest = pass.Cost();
      kept = static_cast<int>(slot);
    }
  }
  shown_ = passes[static_cast<std::size_t>(kept)].shown;
  cursor_ = passes[static_cast<std::size_t>(kept)].cursor;
  redrawAll_ = false;
  nothingShownKnown_ = false;
  TerminalBytes& out = bytes_[static_cast<std::size_t>(kept)];
  if (cursor == Cursor::kPlaceAndShow) {
    out.Append(kShowCursor);
  }
  return out.View();
}

}  // namespace trigger
