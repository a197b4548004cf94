/*
 * Asks the descriptor and the environment about the terminal, and writes text out across partial
 * writes. SizeOf and IsPlainTerminal share AnsweredSize, which treats a failed query and a zero
 * side alike as no answer. The first then falls back to the default size; the second consults it
 * only when TERM is unset or empty.
 */
#include "terminal_facts.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "console/glyphs.hpp"

namespace daytrigger::console {

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty() && fd >= 0) {
    const auto written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd output{fd, POLLOUT, 0};
      if (::poll(&output, 1, -1) < 0 && errno != EINTR) {
        return;
      }
      continue;
    }
    // A write that takes nothing also ends the loop, which could otherwise spin forever.
    if (written <= 0) {
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool LocaleIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      return IsUtf8LocaleName(value);
    }
  }
  return false;
}

namespace {

// A size beyond any real terminal's, to which a larger answer is cut.
constexpr unsigned short kLargestTerminalSide = 999;

// The size the terminal answers, if it answers one.
std::optional<TerminalSize> AnsweredSize(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return std::nullopt;
  }
  // Cut before the cast: a side of 40000 would not fit in int16_t and becomes 999.
  return TerminalSize{static_cast<std::int16_t>(std::min(size.ws_row, kLargestTerminalSide)),
                      static_cast<std::int16_t>(std::min(size.ws_col, kLargestTerminalSide))};
}

}  // namespace

TerminalSize SizeOf(int fd) { return AnsweredSize(fd).value_or(TerminalSize{}); }

bool IsPlainTerminal(int fd) {
  const char* type = std::getenv("TERM");
  if (type != nullptr && *type != '\0') {
    return std::string_view(type) == "dumb";
  }
  return !AnsweredSize(fd).has_value();
}

}  // namespace daytrigger::console
