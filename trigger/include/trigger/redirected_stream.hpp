// What WriteText puts into standard output when it is not a terminal: the
// text's bytes with 13 10 for every byte 10 or 13 and every line end, no
// wrapping and no positioning. Pure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace trigger {

class RedirectedStream {
 public:
  // The bytes for one WriteText, advancing the stream column.
  [[nodiscard]] std::string Write(std::string_view text, bool endsLine);
  // The column at which the next byte would stand; 1 at the start.
  [[nodiscard]] std::int64_t Column() const { return column_; }

 private:
  void LineEnd(std::string& out);

  std::int64_t column_ = 1;
};

}  // namespace trigger
