// A screen's rows as text, the way the tests compare them: trailing blanks
// removed.
#pragma once

#include <cstdint>
#include <string>

#include "console/screen_model.hpp"

namespace testing_support {

inline std::string WithoutTrailingBlanks(const std::string& text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// A row of the model, each cell's byte; `unknown` stands for a cell that
// the program never wrote.
inline std::string ModelRow(const daytrigger::console::ScreenModel& model, std::int16_t row, char unknown = ' ') {
  std::string text;
  for (std::int16_t column = 1; column <= daytrigger::console::ScreenModel::kColumns; ++column) {
    const auto& cell = model.At(row, column);
    text += cell.known ? static_cast<char>(cell.byte) : unknown;
  }
  return WithoutTrailingBlanks(text);
}

}  // namespace testing_support
