/*
 * Builds the text of a fatal error report from an error number, a module name and a location.
 * FatalReport fetches the message through ErrorMessage and joins the pieces in a fixed order. The
 * location comes in as finished text; FailureLocation makes one from a source place: four hex
 * digits for the file, a colon, four for the line. No state is kept, so equal input gives equal
 * text.
 */
#include "console/fatal_report.hpp"

#include <cstdint>
#include <string_view>

namespace daytrigger::console {

std::string_view ErrorMessage(ErrorNumber number) {
  switch (number) {
    case error::kIllegalFunctionCall:
      return "Illegal function call";
    case error::kOverflow:
      return "Overflow";
    case error::kOutOfMemory:
      return "Out of memory";
    case error::kTypeMismatch:
      return "Type mismatch";
    case error::kOutOfStringSpace:
      return "Out of string space";
    case error::kDeviceIoError:
      return "Device I/O error";
    case error::kDiskFull:
      return "Disk full";
    case error::kTooManyFiles:
      return "Too many files";
    case error::kDeviceUnavailable:
      return "Device unavailable";
    case error::kPermissionDenied:
      return "Permission denied";
    case error::kDiskNotReady:
      return "Disk not ready";
    case error::kDiskMediaError:
      return "Disk-media error";
    case error::kPathFileAccessError:
      return "Path/File access error";
    case error::kPathNotFound:
      return "Path not found";
    default:
      return "Unprintable error";
  }
}

namespace {

// Starts at the top four bits and drops no leading zeros, so the width is always four: 26 gives
// 001A.
void AppendHex4(FailureLocationText& out, std::uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) {
    out.Append({&kDigits[(value >> shift) & 0xFU], 1});
  }
}

// The file's own name, without the directory it was built from.
std::string_view BaseName(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

FailureLocationText FailureLocation(const SourcePlace& where) {
  // FNV-1a over the file name, folded to 16 bits.
  std::uint32_t digest = 2166136261U;
  for (const char c : BaseName(where.file)) {
    // Without the cast, a byte above 127 would be sign-extended where char is signed, and the
    // digest would differ between platforms.
    digest = (digest ^ static_cast<std::uint8_t>(c)) * 16777619U;
  }
  FailureLocationText location;
  AppendHex4(location, static_cast<std::uint16_t>((digest >> 16) ^ (digest & 0xFFFFU)));
  location.Append(":");
  AppendHex4(location, static_cast<std::uint16_t>(where.line & 0xFFFFU));
  return location;
}

FatalReportText FatalReport(ErrorNumber number, std::string_view moduleName, std::string_view location) {
  FatalReportText report;
  for (const std::string_view piece :
       {std::string_view("\r\n"), ErrorMessage(number), std::string_view(" in "), std::string_view("module "),
        moduleName, std::string_view(" at address "), location, std::string_view("\r\n")}) {
    report.Append(piece);
  }
  return report;
}

}  // namespace daytrigger::console
