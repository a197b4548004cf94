// The fatal error report: error numbers, their message texts, the failure
// location and the report's exact bytes. Pure.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace trigger {

using ErrorNumber = std::uint8_t;

// A place in the source. As a default argument, Here() names the place of
// the call that omitted it. (The compilers' builtins serve here because the
// clang that analyses and fuzzes this code has no std::source_location.)
struct SourcePlace {
  const char* file = "";
  std::uint_least32_t line = 0;

  static constexpr SourcePlace Here(const char* file = __builtin_FILE(), std::uint_least32_t line = __builtin_LINE()) {
    return {file, line};
  }
};

namespace error {
inline constexpr ErrorNumber kIllegalFunctionCall = 5;
inline constexpr ErrorNumber kOverflow = 6;
inline constexpr ErrorNumber kOutOfMemory = 7;
inline constexpr ErrorNumber kTypeMismatch = 13;
inline constexpr ErrorNumber kOutOfStringSpace = 14;
inline constexpr ErrorNumber kDeviceIoError = 57;
inline constexpr ErrorNumber kDiskFull = 61;
inline constexpr ErrorNumber kTooManyFiles = 67;
inline constexpr ErrorNumber kDeviceUnavailable = 68;
inline constexpr ErrorNumber kPermissionDenied = 70;
inline constexpr ErrorNumber kDiskNotReady = 71;
inline constexpr ErrorNumber kDiskMediaError = 72;
inline constexpr ErrorNumber kPathFileAccessError = 75;
inline constexpr ErrorNumber kPathNotFound = 76;
}  // namespace error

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

}  // namespace trigger
