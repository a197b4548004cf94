// Arbitrary sequences of ClearScreen, MoveCursor and WriteText with
// arbitrary bytes. Invariants: the cursor stays on the screen or wrap
// pending; row 25 changes only through a clear or a write begun on row 25;
// the redirected stream's column agrees with the bytes it wrote; the
// terminal renderer sends no control byte but ESC and BEL.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/redirected_stream.hpp"
#include "console/screen_model.hpp"
#include "console/terminal_renderer.hpp"
#include "support/control_bytes.hpp"
#include "support/string_sink.hpp"

namespace {

using daytrigger::console::ScreenModel;

std::array<daytrigger::console::Cell, ScreenModel::kColumns> BottomRow(const ScreenModel& screen) {
  std::array<daytrigger::console::Cell, ScreenModel::kColumns> row{};
  for (std::int16_t column = 1; column <= ScreenModel::kColumns; ++column) {
    row[static_cast<std::size_t>(column - 1)] = screen.At(ScreenModel::kRows, column);
  }
  return row;
}

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// The column after the bytes, by the stream rules, counted from column 1
// after the last line end; every 13 must be followed by 10 and vice versa.
void CheckStream(const std::string& bytes, std::int64_t& column) {
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const char c = bytes[k];
    if (c == '\r') {
      Check(k + 1 < bytes.size() && bytes[k + 1] == '\n');
    } else if (c == '\n') {
      Check(k > 0 && bytes[k - 1] == '\r');
      column = 1;
    } else if (c == '\t') {
      column = daytrigger::console::NextTabStop(column);
    } else if (c == '\v' || c == '\f') {
      column = 1;
    } else {
      ++column;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ScreenModel screen;
  daytrigger::console::RedirectedStream stream;
  daytrigger::console::TerminalRenderer renderer(25, 80, size > 0 && (data[0] & 1U) != 0);
  std::int64_t streamColumn = 1;
  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t operation = data[at++];
    const auto bottomBefore = BottomRow(screen);
    const bool onBottomRow = screen.Cursor().row == ScreenModel::kRows;
    bool mayChangeBottom = false;
    switch (operation % 3) {
      case 0:
        screen.Clear();
        mayChangeBottom = true;
        break;
      case 1: {
        std::int16_t place[2] = {0, 0};
        const std::size_t count = size - at < sizeof place ? size - at : sizeof place;
        std::memcpy(place, data + at, count);
        at += count;
        // Small positions most of the time, any value now and then.
        const bool anyValue = (operation & 0x80U) != 0;
        const auto row = anyValue ? place[0] : static_cast<std::int16_t>(place[0] % 27);
        const auto column = anyValue ? place[1] : static_cast<std::int16_t>(place[1] % 82);
        const auto before = screen.Cursor();
        const bool valid = row >= 1 && row <= 25 && column >= 1 && column <= 80;
        Check(screen.MoveCursor(row, column) == valid);
        Check(valid || screen.Cursor() == before);
        break;
      }
      default: {
        const std::size_t length = at < size ? data[at++] : 0;
        const std::size_t count = size - at < length ? size - at : length;
        const std::string_view text(reinterpret_cast<const char*>(data + at), count);
        at += count;
        const bool endsLine = (operation & 0x80U) != 0;
        mayChangeBottom = onBottomRow || text.find('\f') != std::string_view::npos;
        screen.WriteText(text, endsLine);
        const std::string written = stream.Write(text, endsLine);
        CheckStream(written, streamColumn);
        Check(streamColumn == stream.Column());
        break;
      }
    }
    // Rendered after some steps only, as the console layer does; the
    // events of the others add up.
    if ((operation & 0x40U) != 0) {
      const auto cursor = (operation & 0x20U) != 0 ? daytrigger::console::TerminalRenderer::Cursor::kPlaceHidden
                                                   : daytrigger::console::TerminalRenderer::Cursor::kLeaveHidden;
      testing_support::StringSink sink;
      renderer.Update(screen, screen.TakeEvents(), cursor, sink);
      Check(testing_support::OnlyOwnControlBytes(sink.bytes));
    }
    const auto cursor = screen.Cursor();
    Check(cursor.row >= 1 && cursor.row <= ScreenModel::kRows);
    Check(cursor.column >= 1 && cursor.column <= ScreenModel::kWrapPending);
    Check(mayChangeBottom || BottomRow(screen) == bottomBefore);
  }
  return 0;
}
