// The error number of a run failure, which selects the text of the fatal
// error report, and the numbers that these programs can meet.
#pragma once

#include <cstdint>

namespace daytrigger::console {

using ErrorNumber = std::uint8_t;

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

}  // namespace daytrigger::console
