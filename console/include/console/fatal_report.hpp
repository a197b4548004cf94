// The fatal error report: error numbers, their message texts, the failure
// location and the report's exact bytes. Pure.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/error_number.hpp"
#include "console/source_place.hpp"

namespace daytrigger::console {

// A short text of fixed capacity: the report is made without obtaining
// memory, so that running out of it can still be reported. Appending past
// the capacity keeps what fits.
template <std::size_t Capacity>
class FixedText {
 public:
  void Append(std::string_view text) {
    for (const char c : text) {
      if (size_ < Capacity) {
        bytes_[size_++] = c;
      }
    }
  }
  [[nodiscard]] std::string_view View() const { return {bytes_.data(), size_}; }

 private:
  std::array<char, Capacity> bytes_{};
  std::size_t size_ = 0;
};

// The message text of an error number; "Unprintable error" for a number
// without an entry.
[[nodiscard]] std::string_view ErrorMessage(ErrorNumber number);

// "XXXX:YYYY" in capital hexadecimal digits: a digest of the source file's
// name, then the line. The same failing place gives the same location on
// every run and in every build directory.
using FailureLocationText = FixedText<9>;
[[nodiscard]] FailureLocationText FailureLocation(const SourcePlace& where);

// 13 10, the message, " in module ", the module name, " at address ", the
// location, 13 10. The longest message and module name fit.
using FatalReportText = FixedText<96>;
[[nodiscard]] FatalReportText FatalReport(ErrorNumber number, std::string_view moduleName, std::string_view location);

}  // namespace daytrigger::console
