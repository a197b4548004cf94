// What WriteText puts into standard output when it is not a terminal: the
// text's bytes with 13 10 for every byte 10 or 13 and every line end, no
// wrapping and no positioning. The same plain lines go to a terminal that
// cannot be drawn on (TERM=dumb), except that there every byte that would
// act on the terminal shows as its glyph instead. Pure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace daytrigger::console {

class RedirectedStream {
 public:
  // Byte for byte, into a file or a pipe.
  RedirectedStream() = default;
  // Onto a plain terminal: control bytes of the texts as glyphs (UTF-8 ones
  // where the terminal takes UTF-8, "?" otherwise).
  static RedirectedStream ForTerminal(bool utf8) { return RedirectedStream(true, utf8); }

  // The bytes for one WriteText, advancing the stream column.
  [[nodiscard]] std::string Write(std::string_view text, bool endsLine);
  // The column at which the next byte would stand; 1 at the start.
  [[nodiscard]] std::int64_t Column() const { return column_; }

 private:
  RedirectedStream(bool showsGlyphs, bool utf8) : showsGlyphs_(showsGlyphs), utf8_(utf8) {}
  void LineEnd(std::string& out);
  void Put(std::string& out, char byte) const;

  bool showsGlyphs_ = false;
  bool utf8_ = false;
  std::int64_t column_ = 1;
};

}  // namespace daytrigger::console
