// A renderer's bytes gathered in memory, for tests, with the number of
// pieces they came in and the longest of them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/terminal_renderer.hpp"

namespace testing_support {

class StringSink final : public daytrigger::console::ByteSink {
 public:
  void Send(std::string_view piece) override {
    bytes += piece;
    ++pieces;
    longest = std::max(longest, piece.size());
  }

  std::string bytes;
  int pieces = 0;
  std::size_t longest = 0;
};

}  // namespace testing_support
