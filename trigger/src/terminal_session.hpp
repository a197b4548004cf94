// The terminal's settings and the signals for the length of a program run:
// the interrupt key and the other signal keys switched off, typed keys not
// echoed, and everything put back at every end, also when the program is
// killed with SIGTERM or SIGHUP.
#pragma once

#include "trigger/screen_model.hpp"

namespace trigger::terminal_session {

// terminalFd: the controlling terminal whose settings are changed, or -1.
// displayFd: where the cursor is shown again if a signal ends the program,
// or -1.
void Begin(int terminalFd, int displayFd) noexcept;

// The cursor position and visibility that an emergency end restores.
void NoteCursor(CursorPosition at, bool hidden) noexcept;

// Whether the session changed the terminal's settings (it does so only in
// the terminal's foreground process group).
[[nodiscard]] bool Quieted() noexcept;

// Restores the terminal's settings, discarding keys typed during the run.
void End() noexcept;

}  // namespace trigger::terminal_session
