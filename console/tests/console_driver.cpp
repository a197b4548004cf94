// Test-only program: performs a scripted sequence of console layer
// operations, so that the layer is seen in a real terminal on its own.
//
//   console_driver MODULE OPERATION...
//
//   clear              ClearScreen
//   move:ROW:COLUMN    MoveCursor
//   write:TEXT         WriteText without a line end
//   line:TEXT          WriteText with a line end
//   sleep:MILLISECONDS pause, the screen shown first as the run does
//   fatal:NUMBER       FatalError
//
// TEXT may hold \xHH for any byte and \\ for a backslash.
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/text_screen.hpp"

namespace {

std::string Unescape(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      bytes += '\\';
      ++i;
    } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

std::int16_t Number(std::string_view text) { return static_cast<std::int16_t>(std::stoi(std::string(text))); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    return 2;
  }
  daytrigger::console::TextScreen screen(argv[1]);
  for (int k = 2; k < argc; ++k) {
    const std::string_view operation = argv[k];
    const auto colon = operation.find(':');
    const std::string_view verb = operation.substr(0, colon);
    const std::string_view argument = colon == std::string_view::npos ? "" : operation.substr(colon + 1);
    if (verb == "clear") {
      screen.ClearScreen();
    } else if (verb == "move") {
      const auto second = argument.find(':');
      screen.MoveCursor(Number(argument.substr(0, second)), Number(argument.substr(second + 1)));
    } else if (verb == "write" || verb == "line") {
      screen.WriteText(Unescape(argument), verb == "line");
    } else if (verb == "sleep") {
      screen.ShowScreen();
      const long milliseconds = std::stol(std::string(argument));
      timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
      while (nanosleep(&pause, &pause) != 0) {
      }
    } else if (verb == "fatal") {
      screen.FatalError(static_cast<daytrigger::console::ErrorNumber>(std::stoi(std::string(argument))));
    }
  }
  return screen.End();
}
