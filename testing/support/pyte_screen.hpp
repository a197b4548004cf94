// A second, independent terminal emulator for the tests: Debian's pyte, at
// 80x25, fed with recorded bytes (support/pyte_screen.py).
#pragma once

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/tmux_terminal.hpp"

namespace testing_support {

struct EmulatedScreen {
  std::vector<std::string> rows;        // trailing blanks removed
  std::vector<std::string> attributes;  // per cell: "-" normal, "x" not
  CursorState cursor;
};

// The screen after the files reach the emulator in order; with `fill`, the
// screen first holds bold reverse "Z" everywhere but the last cell.
inline EmulatedScreen PyteScreen(const std::vector<std::string>& files, bool fill) {
  std::string command = ShellQuote(DEBIAN_PYTHON) + " " + ShellQuote(PYTE_SCREEN_SCRIPT) + (fill ? " --fill" : "");
  for (const auto& file : files) {
    command += " " + ShellQuote(file);
  }
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    throw std::runtime_error("cannot run " + command);
  }
  std::string output;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    output.append(buffer, got);
  }
  if (::pclose(pipe) != 0) {
    throw std::runtime_error("failed: " + command);
  }
  EmulatedScreen screen;
  std::istringstream lines(output);
  std::string line;
  for (int row = 0; row < 25 && std::getline(lines, line); ++row) {
    screen.rows.push_back(line);
  }
  for (int row = 0; row < 25 && std::getline(lines, line); ++row) {
    screen.attributes.push_back(line);
  }
  std::string word;
  std::string visibility;
  lines >> word >> screen.cursor.row >> screen.cursor.column >> visibility;
  screen.cursor.visible = visibility == "shown";
  return screen;
}

}  // namespace testing_support
