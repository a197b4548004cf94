// A run can always be ended and never lingers: an ending signal ends it at
// once on a terminal that stopped listening; a redirected run that ends in
// the background shows the cursor again; a terminal that is not the
// controlling one is owned all the same; a key wait that nobody can ever
// answer ends by itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "program_runs.hpp"
#include "support/processes.hpp"
#include "support/tmux_terminal.hpp"

namespace {

using namespace std::chrono_literals;
using program_tests::kFriday;
using program_tests::kVorlidan;
using program_tests::ProgramArgv;
using program_tests::ScratchDirectory;
using testing_support::TerminalOptions;
using testing_support::TmuxTerminal;

const std::string kKeyWait = "Hit any key to return to system";

// The program on a pseudo-terminal of its own (its controlling terminal)
// whose other end this test reads only as long as it likes.
class PseudoTerminalRun {
 public:
  PseudoTerminalRun(const std::vector<std::string>& argv, const std::string& directory) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(::grantpt(master_), 0);
    EXPECT_EQ(::unlockpt(master_), 0);
    slaveName_ = ::ptsname(master_);
    winsize size{25, 80, 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &size);
    std::vector<char*> words;
    for (const auto& word : argv) {
      words.push_back(const_cast<char*>(word.c_str()));
    }
    words.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      const int slave = ::open(slaveName_.c_str(), O_RDWR);
      if (slave < 0 || ::ioctl(slave, TIOCSCTTY, 0) != 0 || ::chdir(directory.c_str()) != 0) {
        ::_exit(127);
      }
      for (int fd = 0; fd <= 2; ++fd) {
        ::dup2(slave, fd);
      }
      ::setenv("TERM", "xterm", 1);
      ::execvp(words[0], words.data());
      ::_exit(127);
    }
  }
  PseudoTerminalRun(const PseudoTerminalRun&) = delete;
  PseudoTerminalRun& operator=(const PseudoTerminalRun&) = delete;
  ~PseudoTerminalRun() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
  }

  // Reads what the program sends until `text` has come.
  bool ReadUntil(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (received_.find(text) == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        return false;
      }
      pollfd input{master_, POLLIN, 0};
      if (::poll(&input, 1, static_cast<int>(left.count())) > 0) {
        char buffer[4096];
        const auto got = ::read(master_, buffer, sizeof buffer);
        if (got <= 0) {
          return false;
        }
        received_.append(buffer, static_cast<std::size_t>(got));
      }
    }
    return true;
  }

  // Another writer fills the terminal's output while nobody reads it: from
  // now on every write to it blocks, as on a frozen line.
  void StopListening() const {
    const int writer = ::open(slaveName_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const std::string block(4096, 'x');
    while (::write(writer, block.data(), block.size()) > 0) {
    }
    ::close(writer);
  }

  // Sends the signal and waits for the end, at most `timeout`; the seconds
  // it took, or a negative number when the program was still there.
  double EndBy(int signalNumber, std::chrono::seconds timeout) {
    const auto start = std::chrono::steady_clock::now();
    ::kill(pid_, signalNumber);
    while (std::chrono::steady_clock::now() - start < timeout) {
      if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
        ended_ = true;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
      std::this_thread::sleep_for(5ms);
    }
    return -1;
  }

  [[nodiscard]] int Status() const { return status_; }

  // The terminal's settings as the next program on it finds them.
  [[nodiscard]] termios Settings() const {
    termios settings{};
    const int slave = ::open(slaveName_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ::tcgetattr(slave, &settings);
    ::close(slave);
    return settings;
  }

 private:
  int master_ = -1;
  std::string slaveName_;
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
  std::string received_;
};

struct StuckCase {
  const char* name;
  int signalNumber;
  bool failing;             // a directory where the trigger file goes: the report and its key wait
  const char* listenUntil;  // what the program has sent when the terminal stops listening
  // How long after that the signal comes: past the first pause, the program
  // itself is then blocked writing the next screen.
  std::chrono::milliseconds signalAfter;
};

class OnATerminalThatStoppedListening : public testing::TestWithParam<StuckCase> {};

TEST_P(OnATerminalThatStoppedListening, AnEndingSignalEndsTheRunAtOnceByThatSignal) {
  const auto& c = GetParam();
  ScratchDirectory directory;
  if (c.failing) {
    std::filesystem::create_directory(directory.File("MAILGET.TXT"));
  }
  PseudoTerminalRun run(ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY"}, kFriday), directory.Path());
  ASSERT_TRUE(run.ReadUntil(c.listenUntil, 20s));
  run.StopListening();
  std::this_thread::sleep_for(c.signalAfter);
  const double seconds = run.EndBy(c.signalNumber, 5s);
  ASSERT_GE(seconds, 0) << "still running 5 s after the signal";
  std::cout << "ended " << seconds << " s after the signal\n";
  EXPECT_LT(seconds, 1.0);
  ASSERT_TRUE(WIFSIGNALED(run.Status())) << "status " << run.Status();
  EXPECT_EQ(WTERMSIG(run.Status()), c.signalNumber);
  const termios settings = run.Settings();
  EXPECT_NE(settings.c_lflag & ECHO, 0U) << "echo left off";
  EXPECT_NE(settings.c_lflag & ICANON, 0U) << "line editing left off";
  EXPECT_NE(settings.c_lflag & ISIG, 0U) << "the signal keys left off";
}

INSTANTIATE_TEST_SUITE_P(
    Table, OnATerminalThatStoppedListening,
    testing::Values(StuckCase{"TermDuringAPause", SIGTERM, false, "(c) daytrigger developers", 0ms},
                    StuckCase{"HangupDuringAPause", SIGHUP, false, "(c) daytrigger developers", 0ms},
                    StuckCase{"TermDuringARender", SIGTERM, false, "(c) daytrigger developers", 7s},
                    StuckCase{"TermDuringTheKeyWait", SIGTERM, true, "Hit any key to return to system", 0ms}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(UnderJobControl, ARedirectedRunContinuedInTheBackgroundShowsTheCursorAgainAtItsEnd) {
  ScratchDirectory directory;
  TerminalOptions options;
  options.workDirectory = directory.Path();
  TmuxTerminal terminal(
      program_tests::UnderJobControl("bg > /dev/null; wait", ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY"}, kFriday),
                                     "> /dev/null"),
      options);
  const int pid = testing_support::WaitForPidFile(directory.File("program.pid"));
  ASSERT_GT(pid, 0);
  // The display of a redirected run is only cleared, its cursor hidden.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (terminal.Cursor().visible && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_FALSE(terminal.Cursor().visible) << "the run did not hide the cursor";
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  ASSERT_TRUE(terminal.WaitForExit(30s));
  EXPECT_TRUE(std::filesystem::exists(directory.File("MAILGET.TXT")));
  EXPECT_TRUE(terminal.Cursor().visible) << "the cursor stayed hidden";
}

// As a supervisor starts programs: a session of its own, standard input and
// output the terminal, which is then not its controlling terminal.
TEST(WithoutAControllingTerminal, KeysAreNotEchoedAndOneKeyEndsTheKeyWait) {
  ScratchDirectory directory;
  std::filesystem::create_directory(directory.File("MAILGET.TXT"));
  TerminalOptions options;
  options.workDirectory = directory.Path();
  std::vector<std::string> argv = {"setsid", "-w"};
  const auto program = ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY"}, kFriday);
  argv.insert(argv.end(), program.begin(), program.end());
  TmuxTerminal terminal(argv, options);
  ASSERT_TRUE(terminal.WaitForText(program_tests::kCreditLine, 10s));
  terminal.SendKeys({"a", "b"});
  ASSERT_TRUE(terminal.WaitForText(kKeyWait, 20s));
  std::this_thread::sleep_for(500ms);  // past the key wait's own first look
  terminal.SendKeys({"x"});
  ASSERT_TRUE(terminal.WaitForExit(5s)) << "one key did not end the key wait";
  EXPECT_EQ(terminal.ExitStatus(), 0);
  for (const auto& row : terminal.Screen()) {
    EXPECT_EQ(row.find("ab"), std::string::npos) << "keys typed during the run were echoed: " << row;
    EXPECT_EQ(row.find(kKeyWait + "x"), std::string::npos) << "the key was echoed";
  }
  EXPECT_TRUE(terminal.SettingsRestored());
}

// Left in a process group that nobody can bring back to the foreground (its
// parent gone, as with (vorlidan < /dev/tty &) from an interactive shell),
// the run reaches its key wait there and ends by itself.
TEST(UnderJobControl, AKeyWaitInAnOrphanedProcessGroupEndsByItself) {
  ScratchDirectory directory;
  std::filesystem::create_directory(directory.File("MAILGET.TXT"));
  TerminalOptions options;
  options.workDirectory = directory.Path();
  std::vector<std::string> argv = {
      "sh", "-c",
      "set -m; sh -c 'sh -c \"echo \\$\\$ > program.pid; exec \\\"\\$@\\\"\" sh \"$@\" < /dev/tty &' sh \"$@\"; "
      "sleep 60",
      "sh"};
  const auto program = ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY"}, kFriday);
  argv.insert(argv.end(), program.begin(), program.end());
  TmuxTerminal terminal(argv, options);
  const int pid = testing_support::WaitForPidFile(directory.File("program.pid"));
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(terminal.WaitForText(kKeyWait, 20s));
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (testing_support::Running(pid) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_FALSE(testing_support::Running(pid)) << "the key wait lingers";
}

}  // namespace
