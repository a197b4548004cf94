// The terminal's settings and the signals for the length of a program run:
// the interrupt key and the other signal keys switched off, typed keys not
// echoed, and everything put back at every end, also when a signal ends the
// program: every signal whose default action ends the process (a crash's
// included) restores the terminal first and then ends it by that signal.
//
// Job control as full-screen programs handle it: the settings are changed
// only while the program is in the terminal's foreground process group;
// nothing the program does to the terminal stops it for output (SIGTTOU is
// ignored); after a stop and a continue (SIGCONT) the program's settings are
// applied again at once and the next render draws everything anew.
#pragma once

#include "console/screen_model.hpp"

namespace daytrigger::console::terminal_session {

// terminalFd: the terminal whose settings are changed, or -1.
// displayFd: where the cursor is shown again if a signal ends the program,
// or -1; displayInForegroundOnly: whether the program draws there only
// while in the terminal's foreground process group (a redirected run).
void Begin(int terminalFd, int displayFd, bool displayInForegroundOnly) noexcept;

// Puts the terminal into raw mode (no echo, no line editing, no signal
// keys) if that has not been done and the program is in the terminal's
// foreground process group now (a run started in the background gets it
// once it is brought to the foreground). True when raw mode is in force.
bool EnterRawMode() noexcept;

// Whether the program is in the foreground process group of the terminal
// that fd refers to, or that terminal is not its controlling terminal (no
// job control applies to it then).
[[nodiscard]] bool InForeground(int fd) noexcept;

// The cursor position and visibility that an emergency end restores.
void NoteCursor(CursorPosition at, bool hidden) noexcept;

// Whether the terminal's size changed (SIGWINCH) since the last call.
[[nodiscard]] bool TakeSizeChange() noexcept;

// Whether the program was stopped and continued (SIGCONT) since the last
// call: others may have used the terminal meanwhile.
[[nodiscard]] bool TakeContinue() noexcept;

// Discards the keys typed so far, including those still arriving (a long
// paste): input is discarded until the terminal has been quiet for
// kQuietMilliseconds, for at most kDiscardMilliseconds in all. Only while
// the program's settings are in force; otherwise the input is the shell's.
inline constexpr int kQuietMilliseconds = 50;
inline constexpr int kDiscardMilliseconds = 500;
void DiscardTypedKeys() noexcept;

// Restores the terminal's settings, discarding keys typed during the run.
void End() noexcept;

// What a signal's end does, without the signal: settings restored and the
// cursor shown where the layer's cursor stands. Obtains no memory, and
// waits for the terminal at most about kDiscardMilliseconds plus
// kEndWriteMilliseconds: a terminal that stopped listening does not keep
// the program from ending.
inline constexpr int kEndWriteMilliseconds = 250;
void EndAtOnce() noexcept;

}  // namespace daytrigger::console::terminal_session
