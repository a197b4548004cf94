// A real terminal for end-to-end tests: a private tmux server whose one pane
// has an exact size, running one command and keeping the pane alive after
// it, so that the screen, the cursor and the terminal's settings can be
// read as the command left them.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/scratch_files.hpp"

namespace testing_support {

struct TerminalOptions {
  int rows = 25;
  int columns = 80;
  std::string workDirectory = ".";
  std::string locale = "C.UTF-8";    // LANG in the pane; empty leaves it unset
  std::string standardInput;         // a file to read instead of the terminal
  std::string standardOutput;        // a file to write instead of the terminal
  bool closeStandardOutput = false;  // start the command with standard output closed
  std::string preamble;              // shell lines run just before the command
  // Shell lines run after the command has ended and the terminal's settings
  // were recorded, before the exit is announced: they read the terminal as
  // the shell would next.
  std::string postamble;
  // Record every byte the pane receives (Output()); the command then waits
  // until the recording runs.
  bool recordOutput = false;
};

struct CursorState {
  int row = 0;  // 1-based, as the screen rules count
  int column = 0;
  bool visible = false;
};

class TmuxTerminal {
 public:
  // argv: the program and its arguments, run in the foreground of the pane.
  TmuxTerminal(const std::vector<std::string>& argv, TerminalOptions options = {});
  TmuxTerminal(const TmuxTerminal&) = delete;
  TmuxTerminal& operator=(const TmuxTerminal&) = delete;
  ~TmuxTerminal();

  // Waits until the command has ended; false on time-out.
  bool WaitForExit(std::chrono::milliseconds timeout);
  // Whether some row of the screen holds the text now.
  [[nodiscard]] bool Holds(const std::string& text) const;
  // Waits until some row of the screen holds the text; false on time-out.
  bool WaitForText(const std::string& text, std::chrono::milliseconds timeout);
  // The exit status as the shell saw it (128 + n for death by signal n).
  [[nodiscard]] int ExitStatus() const;
  // The rows of the pane, trailing blanks removed.
  [[nodiscard]] std::vector<std::string> Screen() const;
  // The same with the cells' attributes and character set, as tmux writes
  // them in escape sequences (bold, colours, line drawing).
  [[nodiscard]] std::string StyledScreen() const;
  [[nodiscard]] CursorState Cursor() const;
  // Waits until the pane's terminal echoes typed keys (or, with false, no
  // longer does: a program's raw mode is in force); false on time-out.
  bool WaitForEcho(bool echoing, std::chrono::milliseconds timeout) const;
  // Waits until at least `count` typed bytes wait in the terminal's input,
  // unread; false on time-out.
  bool WaitForUnreadInput(int count, std::chrono::milliseconds timeout) const;
  // True when the terminal's settings after the command equal those before.
  [[nodiscard]] bool SettingsRestored() const;
  // The process id of the command (after it has started).
  [[nodiscard]] int ProgramPid() const;
  // Keys as tmux send-keys names them ("C-c", "Enter", "a").
  void SendKeys(const std::vector<std::string>& keys) const;
  // A tmux format of the pane ("#{pane_title}"), as tmux shows it.
  [[nodiscard]] std::string Query(const std::string& format) const;
  // The paste buffers that programs in the pane have set (OSC 52 is
  // accepted), one line each.
  [[nodiscard]] std::string Buffers() const;
  // A file of the pane's own directory, where its script records things.
  [[nodiscard]] std::string PaneFile(const std::string& name) const { return directory_.File(name); }
  // Ends the terminal as closing its window would: the pane's processes
  // lose their terminal.
  void Close() const;
  // Changes the pane's size, as a person resizing the window would.
  void Resize(int rows, int columns) const;
  // Pastes the text into the pane at once, as a terminal's paste does (line
  // feeds arrive as carriage returns, as typed Enter keys).
  void Paste(const std::string& text) const;
  // Writes the bytes to the pane's terminal device from another process, as
  // write(1), wall or the kernel's messages on a console do.
  void WriteFromOutside(const std::string& bytes) const;
  // The bytes the pane received, with recordOutput.
  [[nodiscard]] std::string Output() const { return ReadFile("output"); }

 private:
  [[nodiscard]] std::string Tmux(const std::string& arguments) const;
  [[nodiscard]] std::string ReadFile(const std::string& name) const;
  // Polls a descriptor of the pane's terminal until `reached` says so.
  bool WaitForPaneTerminal(const std::function<bool(int)>& reached, std::chrono::milliseconds timeout) const;

  std::string socket_;
  int paneSession_ = -1;        // the session of the pane's processes
  ScratchDirectory directory_;  // the pane's script and what it records
};

// A 25-row screen, blank but for the given texts at (row, column).
struct Placed {
  int row;
  int column;
  std::string text;
};
std::vector<std::string> ScreenWith(const std::vector<Placed>& texts, int rows = 25);

// Quotes a word for the POSIX shell.
std::string ShellQuote(const std::string& word);

}  // namespace testing_support
