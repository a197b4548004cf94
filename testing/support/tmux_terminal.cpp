#include "tmux_terminal.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/processes.hpp"
#include "support/rows.hpp"
#include "support/wait_until.hpp"

namespace testing_support {
namespace {

// Ends every process of the session, whatever it ignores or whichever
// process group a job-control shell put it in.
void KillSession(int session) {
  // The id is -1 before the constructor sets it, and atoi makes it 0 when tmux printed no number.
  // Neither may reach the search, which would otherwise match processes outside the pane, as
  // session 1 would the system's first process.
  if (session <= 1) {
    return;
  }
  for (const int pid : ProcessesWhere([session](const ProcessStat& stat) { return stat.session == session; })) {
    ::kill(pid, SIGKILL);
  }
}

// Returns what the command wrote to standard output, reading until end of file; the exit status is
// dropped, so a failed tmux call shows up only as missing text.
std::string Run(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    throw std::runtime_error("cannot run: " + command);
  }
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    output.append(buffer, got);
  }
  ::pclose(pipe);
  return output;
}

}  // namespace

std::string ShellQuote(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) {
    // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped
    // quote added and the word reopened: it's becomes 'it'\''s'.
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

TmuxTerminal::TmuxTerminal(const std::vector<std::string>& argv, TerminalOptions options) {
  const std::string h = directory_.Path() + "/";
  // The server's socket lives and goes with the pane's own directory.
  socket_ = h + "tmux";
  if (socket_.size() >= sizeof(sockaddr_un::sun_path)) {
    throw std::runtime_error("the temporary directory's name is too long for a socket: " + socket_);
  }

  std::string command = "sh -c 'echo $$ > \"$0\"; exec \"$@\"' " + ShellQuote(h + "pid");
  for (const auto& word : argv) {
    command += " " + ShellQuote(word);
  }
  if (!options.standardInput.empty()) {
    command += " < " + ShellQuote(options.standardInput);
  }
  if (!options.standardOutput.empty()) {
    command += " > " + ShellQuote(options.standardOutput);
  }
  if (options.closeStandardOutput) {
    command += " >&-";
  }

  std::ofstream script(h + "script.sh");
  // Should the test's process end without ending the pane (a time-out
  // kills it), the pane's processes and directory go a moment later.
  script << "( while kill -0 " << ::getpid() << " 2>/dev/null; do sleep 1; done; rm -rf " << ShellQuote(h)
         << "; pkill -KILL -s 0 ) > /dev/null 2>&1 &\n";
  if (options.recordOutput) {
    // The test says go once the pane's output is recorded (at most 60 s).
    script << "for _ in $(seq 1200); do [ -e " << ShellQuote(h + "go") << " ] && break; sleep 0.05; done\n";
  }
  script << (options.locale.empty() ? "unset LANG LC_ALL LC_CTYPE\n"
                                    : "unset LC_ALL LC_CTYPE\nexport LANG=" + ShellQuote(options.locale) + "\n")
         << "cd " << ShellQuote(options.workDirectory) << " || exit 99\n"
         << "stty -g > " << ShellQuote(h + "before") << "\n"
         << options.preamble
         << "\n"
         // The braces keep the shell's own word on a killed command off the
         // screen; the command's standard error goes to a file.
         << "{ " << command << " 2>" << ShellQuote(h + "stderr") << "; } 2>/dev/null\n"
         << "echo $? > " << ShellQuote(h + "status.tmp") << "\n"
         << "stty -g > " << ShellQuote(h + "after") << "\n"
         << options.postamble << "\n"
         << "mv " << ShellQuote(h + "status.tmp") << " " << ShellQuote(h + "status") << "\n"
         << "exec sleep 3600\n";
  script.close();

  (void)Tmux("-f /dev/null new-session -d -s main -x " + std::to_string(options.columns) + " -y " +
             std::to_string(options.rows) + " " + ShellQuote("sh " + ShellQuote(h + "script.sh")) +
             " \\; set-option -g status off \\; set-option -g set-clipboard on \\; set-option -g window-size manual");
  paneSession_ = std::atoi(Query("#{pane_pid}").c_str());  // the pane's shell leads its session
  if (options.recordOutput) {
    (void)Tmux("pipe-pane -t main -o " + ShellQuote("cat > " + ShellQuote(h + "output")));
    std::ofstream(h + "go") << "";
  }
}

TmuxTerminal::~TmuxTerminal() {
  // Goes by the session id, so it also reaches processes that would outlive the server's hang-up;
  // the scratch directory is removed after this body, as a member.
  KillSession(paneSession_);
  (void)Tmux("kill-server 2>/dev/null");
}

std::string TmuxTerminal::Tmux(const std::string& arguments) const {
  return Run("tmux -S " + ShellQuote(socket_) + " " + arguments);
}

std::string TmuxTerminal::ReadFile(const std::string& name) const { return ReadBytes(directory_.File(name)); }

// Each look at the screen runs tmux: every 50 ms is often enough.
constexpr std::chrono::milliseconds kScreenLook{50};

bool TmuxTerminal::WaitForExit(std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return std::filesystem::exists(directory_.File("status")); }, timeout, kScreenLook);
}

bool TmuxTerminal::Holds(const std::string& text) const {
  const auto rows = Screen();
  return std::any_of(rows.begin(), rows.end(),
                     [&](const std::string& row) { return row.find(text) != std::string::npos; });
}

bool TmuxTerminal::WaitForText(const std::string& text, std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return Holds(text); }, timeout, kScreenLook);
}

// A missing file reads as empty text and gives 0, the same as success, so wait for the exit first.
int TmuxTerminal::ExitStatus() const { return std::atoi(ReadFile("status").c_str()); }

int TmuxTerminal::ProgramPid() const { return WaitForPidFile(directory_.File("pid")); }

std::vector<std::string> TmuxTerminal::Screen() const {
  std::vector<std::string> rows;
  std::stringstream captured(Tmux("capture-pane -p -t main"));
  std::string line;
  while (std::getline(captured, line)) {
    rows.push_back(WithoutTrailingBlanks(line));
  }
  return rows;
}

std::string TmuxTerminal::StyledScreen() const { return Tmux("capture-pane -p -e -t main"); }

CursorState TmuxTerminal::Cursor() const {
  std::stringstream state(Tmux("display-message -p -t main '#{cursor_x} #{cursor_y} #{cursor_flag}'"));
  CursorState cursor;
  int visible = 0;
  // tmux counts from 0 and gives the column first: "0 23 1" becomes row 24, column 1, visible.
  state >> cursor.column >> cursor.row >> visible;
  ++cursor.row;
  ++cursor.column;
  cursor.visible = visible != 0;
  return cursor;
}

bool TmuxTerminal::WaitForPaneTerminal(const std::function<bool(int)>& reached,
                                       std::chrono::milliseconds timeout) const {
  const std::string tty = Query("#{pane_tty}");
  // O_NOCTTY keeps the pane's terminal from becoming the test process's controlling terminal.
  const int fd = ::open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  const bool done = WaitUntil([&] { return reached(fd); }, timeout);
  ::close(fd);
  return done;
}

bool TmuxTerminal::WaitForEcho(bool echoing, std::chrono::milliseconds timeout) const {
  return WaitForPaneTerminal(
      [echoing](int fd) {
        termios settings{};
        // A failed tcgetattr counts as not there yet, so polling goes on until the time-out.
        return ::tcgetattr(fd, &settings) == 0 && ((settings.c_lflag & ECHO) != 0) == echoing;
      },
      timeout);
}

bool TmuxTerminal::WaitForUnreadInput(int count, std::chrono::milliseconds timeout) const {
  return WaitForPaneTerminal(
      [count](int fd) {
        int unread = 0;
        return ::ioctl(fd, FIONREAD, &unread) == 0 && unread >= count;
      },
      timeout);
}

bool TmuxTerminal::SettingsRestored() const {
  const std::string before = ReadFile("before");
  // Two empty readings would be equal, so an absent "before" must not pass as restored.
  return !before.empty() && before == ReadFile("after");
}

void TmuxTerminal::SendKeys(const std::vector<std::string>& keys) const {
  std::string arguments = "send-keys -t main";
  for (const auto& key : keys) {
    arguments += " " + ShellQuote(key);
  }
  (void)Tmux(arguments);
}

std::string TmuxTerminal::Query(const std::string& format) const {
  std::string value = Tmux("display-message -p -t main " + ShellQuote(format));
  // The line feed that ends tmux's output would spoil a value used as a path, such as the pane's
  // tty.
  while (!value.empty() && value.back() == '\n') {
    value.pop_back();
  }
  return value;
}

std::string TmuxTerminal::Buffers() const { return Tmux("list-buffers 2>/dev/null"); }

void TmuxTerminal::Close() const { (void)Tmux("kill-server 2>/dev/null"); }

void TmuxTerminal::Resize(int rows, int columns) const {
  (void)Tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

void TmuxTerminal::Paste(const std::string& text) const {
  const std::string file = directory_.File("paste");
  // The text travels through a file, so the shell never parses it; -d then deletes the buffer,
  // which keeps it out of Buffers().
  WriteBytes(file, text);
  (void)Tmux("load-buffer -b paste " + ShellQuote(file) + " \\; paste-buffer -d -b paste -t main");
}

void TmuxTerminal::WriteFromOutside(const std::string& bytes) const { WriteBytes(Query("#{pane_tty}"), bytes); }

std::vector<std::string> ScreenWith(const std::vector<Placed>& texts, int rows) {
  std::vector<std::string> screen(static_cast<std::size_t>(rows));
  for (const auto& placed : texts) {
    // Rows and columns count from 1; at() throws for a row outside the screen.
    auto& row = screen.at(static_cast<std::size_t>(placed.row - 1));
    const auto start = static_cast<std::size_t>(placed.column - 1);
    // Pads with blanks up to the end of the text: "ab" at column 5 of an empty row starts at index
    // 4 and needs 6 characters. Where texts overlap, the later one wins.
    if (row.size() < start + placed.text.size()) {
      row.resize(start + placed.text.size(), ' ');
    }
    row.replace(start, placed.text.size(), placed.text);
  }
  // Trimmed like the rows from Screen(), so that the two can be compared directly.
  for (auto& row : screen) {
    row = WithoutTrailingBlanks(row);
  }
  return screen;
}

}  // namespace testing_support
