#include "trigger/terminal_renderer.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "trigger/glyphs.hpp"

namespace trigger {
namespace {

constexpr Cell kBlank{' ', kNormalAttribute, true};

// Gaps of up to this many unchanged cells are rewritten rather than skipped
// with a cursor move, which costs about as much.
constexpr std::int16_t kLargestRewrittenGap = 3;
// Blank runs at least this long are erased (ECH) instead of written.
constexpr std::int16_t kShortestErasedTail = 5;
constexpr std::int16_t kShortestErasedRun = 12;

void AppendNumber(std::string& out, int value) { out += std::to_string(value); }

bool IsBlank(const Cell& cell) { return cell.known && cell.byte == ' '; }

}  // namespace

TerminalRenderer::TerminalRenderer(std::int16_t terminalRows, std::int16_t terminalColumns, bool utf8)
    : visibleRows_(std::clamp<std::int16_t>(terminalRows, 0, ScreenModel::kRows)),
      visibleColumns_(std::clamp<std::int16_t>(terminalColumns, 0, ScreenModel::kColumns)),
      terminalRows_(terminalRows),
      terminalColumns_(terminalColumns),
      utf8_(utf8) {}

Cell& TerminalRenderer::Shown(std::int16_t row, std::int16_t column) {
  return shown_[static_cast<std::size_t>(row - 1) * ScreenModel::kColumns + static_cast<std::size_t>(column - 1)];
}

void TerminalRenderer::MoveTo(std::string& out, CursorPosition to) {
  if (terminalCursor_ == to) {
    return;
  }
  if (terminalCursor_ && terminalCursor_->row == to.row) {
    out += "\x1b[";  // CHA: column on the same row
    AppendNumber(out, to.column);
    out += 'G';
  } else if (to.row == 1 && to.column == 1) {
    out += "\x1b[H";
  } else {
    out += "\x1b[";  // CUP
    AppendNumber(out, to.row);
    if (to.column != 1) {
      out += ';';
      AppendNumber(out, to.column);
    }
    out += 'H';
  }
  terminalCursor_ = to;
}

// Scrolls rows 1-24 (or as many of them as the terminal has) with a scroll
// region, so that content the program never wrote moves along with it.
void TerminalRenderer::Scroll(std::string& out, int count) {
  const auto regionBottom = std::min<std::int16_t>(visibleRows_, ScreenModel::kTextWindowRows);
  count = std::min<int>(count, ScreenModel::kTextWindowRows);
  if (regionBottom < 1 || count < 1) {
    return;
  }
  out += "\x1b[1;";
  AppendNumber(out, regionBottom);
  out += "r\x1b[";
  AppendNumber(out, count);
  out += "S\x1b[r";
  terminalCursor_ = CursorPosition{1, 1};  // setting the region homes the cursor
  for (std::int16_t row = 1; row <= ScreenModel::kTextWindowRows; ++row) {
    const int source = row + count;
    for (std::int16_t column = 1; column <= ScreenModel::kColumns; ++column) {
      Shown(row, column) = source <= regionBottom ? Shown(static_cast<std::int16_t>(source), column) : kBlank;
    }
  }
}

void TerminalRenderer::DrawSpan(std::string& out, const ScreenModel& model, std::int16_t row, std::int16_t first,
                                std::int16_t last) {
  MoveTo(out, {row, first});
  std::int16_t column = first;
  while (column <= last) {
    if (IsBlank(model.At(row, column))) {
      std::int16_t end = column;
      while (end < last && IsBlank(model.At(row, static_cast<std::int16_t>(end + 1)))) {
        ++end;
      }
      const auto length = static_cast<std::int16_t>(end - column + 1);
      const bool tail = end == last;
      if ((tail && length >= kShortestErasedTail) || length >= kShortestErasedRun) {
        out += "\x1b[";  // ECH erases without moving the cursor
        AppendNumber(out, length);
        out += 'X';
        for (std::int16_t k = column; k <= end; ++k) {
          Shown(row, k) = model.At(row, k);
        }
        if (tail) {
          return;
        }
        column = static_cast<std::int16_t>(end + 1);
        out += "\x1b[";  // CUF past the erased run
        AppendNumber(out, length);
        out += 'C';
        terminalCursor_ = CursorPosition{row, column};
        continue;
      }
    }
    const Cell& cell = model.At(row, column);
    out += Glyph(cell.byte, utf8_);
    Shown(row, column) = cell;
    ++column;
    if (column > terminalColumns_) {
      terminalCursor_.reset();  // the terminal's own wrap state is not relied on
    } else {
      terminalCursor_ = CursorPosition{row, column};
    }
  }
}

void TerminalRenderer::DrawRow(std::string& out, const ScreenModel& model, std::int16_t row) {
  const auto differs = [&](std::int16_t column) {
    const Cell& wanted = model.At(row, column);
    return wanted.known && !(Shown(row, column).known && Shown(row, column) == wanted);
  };
  std::int16_t column = 1;
  while (column <= visibleColumns_) {
    if (!differs(column)) {
      ++column;
      continue;
    }
    const std::int16_t first = column;
    std::int16_t last = column;
    for (std::int16_t next = static_cast<std::int16_t>(column + 1); next <= visibleColumns_; ++next) {
      if (!model.At(row, next).known) {
        break;  // never rewrite what the program did not write
      }
      if (differs(next)) {
        last = next;
      } else if (next - last > kLargestRewrittenGap) {
        break;
      }
    }
    DrawSpan(out, model, row, first, last);
    column = static_cast<std::int16_t>(last + 1);
  }
}

std::string TerminalRenderer::Update(const ScreenModel& model, const ScreenModel::Events& events) {
  std::string out;
  if (!started_) {
    out += "\x1b[?25l\x1b[0m";  // hide the cursor; normal attribute
    started_ = true;
  }
  Scroll(out, events.scrolls);
  out.append(static_cast<std::size_t>(std::min(events.bells, 1000)), '\a');
  if (!ClearWhole(out, model)) {
    for (std::int16_t row = 1; row <= visibleRows_; ++row) {
      DrawRow(out, model, row);
    }
  }
  CursorPosition at = model.PlacedCursor();
  at.column = std::min(at.column, ScreenModel::kColumns);
  MoveTo(out, at);
  return out;
}

std::string TerminalRenderer::Finish(CursorPosition at) {
  if (!started_) {
    return {};
  }
  at.column = std::min(at.column, ScreenModel::kColumns);
  std::string out;
  MoveTo(out, at);
  out += "\x1b[?25h";
  return out;
}

// On a terminal of exactly 80x25 a blank screen is one erase of the display.
bool TerminalRenderer::ClearWhole(std::string& out, const ScreenModel& model) {
  if (terminalRows_ != ScreenModel::kRows || terminalColumns_ != ScreenModel::kColumns) {
    return false;
  }
  bool anyShown = false;
  for (std::int16_t row = 1; row <= ScreenModel::kRows; ++row) {
    for (std::int16_t column = 1; column <= ScreenModel::kColumns; ++column) {
      if (!IsBlank(model.At(row, column))) {
        return false;
      }
      anyShown = anyShown || !IsBlank(Shown(row, column));
    }
  }
  if (anyShown) {
    out += "\x1b[H\x1b[J";
    terminalCursor_ = CursorPosition{1, 1};
    shown_.fill(kBlank);
  }
  return true;
}

}  // namespace trigger
