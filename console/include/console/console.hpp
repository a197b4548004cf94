// The console layer as the run sees it: the screen operations, showing what
// they drew, and the one way in which a failure ends the program.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/error_number.hpp"
#include "console/source_place.hpp"

namespace daytrigger::console {

class Console {
 public:
  virtual ~Console() = default;

  // Blanks the whole screen, row 25 too; cursor to row 1, column 1.
  virtual void ClearScreen() = 0;
  // Rows 1-25, columns 1-80; any other position ends the program with error
  // 5 "Illegal function call" before anything moves.
  virtual void MoveCursor(std::int16_t row, std::int16_t column, SourcePlace where = SourcePlace::Here()) = 0;
  // Writes the text at the cursor under the fits rule, then a line end when
  // endsLine is true.
  virtual void WriteText(std::string_view text, bool endsLine) = 0;
  // Shows what the operations so far have drawn: the run calls it before
  // every pause, so that each screen reaches the terminal whole, at once.
  virtual void ShowScreen() = 0;
  // Reports the failure and ends the program with exit status 0.
  [[noreturn]] virtual void FatalError(ErrorNumber number, SourcePlace where = SourcePlace::Here()) = 0;
  // The error number with which running out of memory, anywhere, ends the
  // program through FatalError from now on (14 "Out of string space" at
  // first). Returns the number in force before.
  virtual ErrorNumber ReportMemoryFailureAs(ErrorNumber number) noexcept = 0;
};

}  // namespace daytrigger::console
