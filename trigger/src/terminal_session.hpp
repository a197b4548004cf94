// The terminal's settings and the signals for the length of a program run:
// the interrupt key and the other signal keys switched off, typed keys not
// echoed, and everything put back at every end, also when a signal ends the
// program: every signal whose default action ends the process (a crash's
// included) restores the terminal first and then ends it by that signal.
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

// Whether the terminal's size changed (SIGWINCH) since the last call.
[[nodiscard]] bool TakeSizeChange() noexcept;

// Restores the terminal's settings, discarding keys typed during the run.
void End() noexcept;

// What a signal's end does, without the signal: settings restored and the
// cursor shown where the layer's cursor stands. Obtains no memory.
void EndAtOnce() noexcept;

}  // namespace trigger::terminal_session
