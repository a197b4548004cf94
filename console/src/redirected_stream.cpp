/*
 * Turns program text into the bytes of a redirected stream. With no cursor to ask, it keeps its
 * own column across calls, and Write uses that to decide early line breaks and tab stops. LineEnd
 * puts it back to 1.
 */
#include "console/redirected_stream.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "console/glyphs.hpp"
#include "console/screen_model.hpp"

namespace daytrigger::console {

void RedirectedStream::Put(std::string& out, char byte) const {
  const auto value = static_cast<std::uint8_t>(byte);
  if (showsGlyphs_ && (value < 32 || value >= 127)) {
    out += Glyph(value, utf8_);
  } else {
    out += byte;
  }
}

void RedirectedStream::LineEnd(std::string& out) {
  out += "\r\n";
  column_ = 1;
}

std::string RedirectedStream::Write(std::string_view text, bool endsLine) {
  std::string out;
  out.reserve(text.size() + 4);
  // The fits rule, with the stream column in place of the cursor column.
  if (StartsOnNextLine(column_, text.size())) {
    LineEnd(out);
  }
  for (const char c : text) {
    switch (c) {
      // Each of these bytes ends a line by itself, so "\r\n" in the text gives two line ends.
      case '\n':
      case '\r':
        LineEnd(out);
        break;
      case '\t':
        Put(out, c);
        column_ = NextTabStop(column_);
        break;
      case '\v':
      case '\f':
        Put(out, c);
        column_ = 1;
        break;
      default:
        Put(out, c);
        ++column_;
        break;
    }
  }
  if (endsLine) {
    LineEnd(out);
  }
  return out;
}

}  // namespace daytrigger::console
