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
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "program_runs.hpp"
#include "support/faketime_sharing.hpp"
#include "support/other_user.hpp"
#include "support/processes.hpp"
#include "support/tmux_terminal.hpp"
#include "support/wait_until.hpp"

namespace {

using namespace std::chrono_literals;
using program_tests::kFriday;
using program_tests::kVorlidan;
using program_tests::ProgramArgv;
using program_tests::ScratchDirectory;
using testing_support::TerminalOptions;
using testing_support::TmuxTerminal;

const std::string kKeyWait = "Hit any key to return to system";

// The program on a pseudo-terminal of its own (its controlling terminal, in
// a session of its own) whose other end this test reads only as long as it
// likes. Its standard input, output and error are one open description of
// the terminal that this test holds too, as a shell shares its own with
// the programs it starts: what a run leaves on it, the next program meets.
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
    shared_ = ::open(slaveName_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(shared_, 0);
    std::vector<char*> words;
    for (const auto& word : argv) {
      words.push_back(const_cast<char*>(word.c_str()));
    }
    words.push_back(nullptr);
    const pid_t test = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      testing_support::DieWithTest(test);
      ::setsid();
      if (::ioctl(shared_, TIOCSCTTY, 0) != 0 || ::chdir(directory.c_str()) != 0) {
        ::_exit(127);
      }
      for (int fd = 0; fd <= 2; ++fd) {
        ::dup2(shared_, fd);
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
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(shared_);
    ::close(master_);
  }

  // The flags of the description that the run shared with this test.
  [[nodiscard]] int SharedFlags() const { return ::fcntl(shared_, F_GETFL); }

  // Reads what the program sends until `text` has come (`times` times).
  bool ReadUntil(const std::string& text, std::chrono::milliseconds timeout, int times = 1) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const auto count = [&] {
      int found = 0;
      for (auto at = received_.find(text); at != std::string::npos; at = received_.find(text, at + 1)) {
        ++found;
      }
      return found;
    };
    while (count() < times) {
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
    // Full once it has taken nothing more for a while: the terminal moves
    // what it holds between its buffers a little later.
    for (;;) {
      while (::write(writer, block.data(), block.size()) > 0) {
      }
      pollfd output{writer, POLLOUT, 0};
      if (::poll(&output, 1, 200) == 0) {
        break;
      }
    }
    ::close(writer);
  }

  // Sends the signal (to the run's whole process group with `group`) and
  // waits for the end of the process started and of `others`, at most
  // `timeout`; the seconds it took, or a negative number when one of them
  // was still there.
  double EndBy(int signalNumber, std::chrono::seconds timeout, bool group = false,
               const std::vector<int>& others = {}) {
    const auto start = std::chrono::steady_clock::now();
    ::kill(group ? -pid_ : pid_, signalNumber);
    const bool allEnded = testing_support::WaitUntil(
        [&] {
          if (!ended_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) {
            ended_ = true;
          }
          bool othersEnded = true;
          for (const int other : others) {
            othersEnded = othersEnded && !testing_support::Running(other);
          }
          return ended_ && othersEnded;
        },
        timeout, 5ms);
    return allEnded ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() : -1;
  }

  // Kills what is left of the run's process group.
  void Kill() const { ::kill(-pid_, SIGKILL); }

  // Everything the program sent that was read so far.
  [[nodiscard]] const std::string& Received() const { return received_; }

  // Types the bytes, as keys pressed at the terminal. Without `waiting`,
  // only what the terminal takes at once; false when that was not all.
  bool Type(const std::string& bytes, bool waiting = true) const {
    if (waiting) {
      return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    pollfd room{master_, POLLOUT, 0};
    const int ready = ::poll(&room, 1, 0);
    // The terminal's flags are this test's own: the description is not shared.
    const int flags = ::fcntl(master_, F_GETFL);
    ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    const auto written = ready == 1 ? ::write(master_, bytes.data(), bytes.size()) : -1;
    ::fcntl(master_, F_SETFL, flags);
    return written == static_cast<ssize_t>(bytes.size());
  }

  // Closes the terminal's other end, as a dropped line or a closed window
  // does: the terminal hangs up.
  void HangUp() {
    ::close(master_);
    master_ = -1;
  }

  // Waits until the program has ended, without collecting it: it stays a
  // zombie whose /proc entry still tells what it did.
  bool WaitForItsEnd(std::chrono::seconds timeout) const {
    return testing_support::WaitUntil(
        [&] {
          const auto stat = testing_support::StatOf(pid_);
          return !stat || stat->state == 'Z';
        },
        timeout, 1ms);
  }

  // The write calls the program made so far, from /proc (also once it is a
  // zombie); -1 when /proc does not tell.
  [[nodiscard]] long WriteCalls() const {
    std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
    std::string line;
    while (std::getline(io, line)) {
      if (line.rfind("syscw: ", 0) == 0) {
        return std::stol(line.substr(7));
      }
    }
    return -1;
  }

  [[nodiscard]] int Status() const { return status_; }
  [[nodiscard]] pid_t Pid() const { return pid_; }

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
  int shared_ = -1;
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
  // The signal comes once the pause is over and the program itself is
  // blocked writing the next screen; otherwise at once.
  bool duringARender;
  // SIGKILL once the signal's end has restored the settings, while it is
  // still trying to show the cursor.
  bool killedWhileEnding = false;
};

// Waits until the terminal's settings are a normal terminal's again.
bool WaitForRestoredSettings(const PseudoTerminalRun& run, std::chrono::seconds timeout) {
  return testing_support::WaitUntil([&] { return (run.Settings().c_lflag & ECHO) != 0; }, timeout, 1ms);
}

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
  if (c.duringARender) {
    ASSERT_TRUE(testing_support::WaitUntilBlockedIn(run.Pid(), SYS_write, 20s))
        << "never blocked writing the next screen";
  }
  const int flagsBefore = run.SharedFlags();
  int endingSignal = c.signalNumber;
  if (c.killedWhileEnding) {
    ::kill(run.Pid(), c.signalNumber);
    ASSERT_TRUE(WaitForRestoredSettings(run, 5s)) << "the signal's end restored nothing";
    endingSignal = SIGKILL;
  }
  const double seconds = run.EndBy(endingSignal, 5s);
  ASSERT_GE(seconds, 0) << "still running 5 s after the signal";
  std::cout << "ended " << seconds << " s after the signal\n";
  EXPECT_LT(seconds, 1.0);
  ASSERT_TRUE(WIFSIGNALED(run.Status())) << "status " << run.Status();
  EXPECT_EQ(WTERMSIG(run.Status()), endingSignal);
  EXPECT_EQ(run.SharedFlags(), flagsBefore) << "the flags of the description shared with the shell changed";
  EXPECT_EQ(run.SharedFlags() & O_NONBLOCK, 0) << "the shell's description was left non-blocking";
  const termios settings = run.Settings();
  EXPECT_NE(settings.c_lflag & ECHO, 0U) << "echo left off";
  EXPECT_NE(settings.c_lflag & ICANON, 0U) << "line editing left off";
  EXPECT_NE(settings.c_lflag & ISIG, 0U) << "the signal keys left off";
}

INSTANTIATE_TEST_SUITE_P(
    Table, OnATerminalThatStoppedListening,
    testing::Values(StuckCase{"TermDuringAPause", SIGTERM, false, "(c) daytrigger developers", false},
                    StuckCase{"HangupDuringAPause", SIGHUP, false, "(c) daytrigger developers", false},
                    StuckCase{"TermDuringARender", SIGTERM, false, "(c) daytrigger developers", true},
                    StuckCase{"TermDuringTheKeyWait", SIGTERM, true, "Hit any key to return to system", false},
                    StuckCase{"KilledWhileEndingByTerm", SIGTERM, false, "(c) daytrigger developers", false, true}),
    [](const auto& param) { return std::string(param.param.name); });

// Two runs on one terminal, as `vorlidan & exec bexmundo` makes them: the
// same open description as their standard output, which either could
// change under the other. Whoever runs them, an ending signal to both on a
// terminal that stopped listening ends both at once, every time, and
// leaves the description's flags as they were.
class TwoRunsOnAStuckTerminal : public testing::TestWithParam<bool> {};

TEST_P(TwoRunsOnAStuckTerminal, BothEndAtOnceOnTermAndLeaveTheSharedDescriptionAsItWas) {
  const bool unprivileged = GetParam();
  if (unprivileged && ::geteuid() != 0) {
    GTEST_SKIP() << "only root can run the programs as another user";
  }
  program_tests::Program first = kVorlidan;
  program_tests::Program second = program_tests::kBexmundo;
  std::vector<std::string> asRunner;
  std::vector<std::string> entries;
  // The other user runs copies that it can reach, wherever the build is.
  std::optional<testing_support::CopiesForOtherUser> copies;
  std::string firstCopy;
  std::string secondCopy;
  if (unprivileged) {
    copies.emplace(std::vector<std::string>{first.path, second.path});
    if (!copies->Missing().empty()) {
      GTEST_SKIP() << copies->Missing();
    }
    firstCopy = copies->Of(first.path);
    secondCopy = copies->Of(second.path);
    first.path = firstCopy.c_str();
    second.path = secondCopy.c_str();
    // nobody, who may not open the terminal anew: only the descriptors
    // handed over reach it.
    asRunner = testing_support::AsOtherUser();
    entries.push_back(testing_support::FaketimeSharedEntry(testing_support::kOtherUser));
  }
  const auto command = [&](const program_tests::Program& program, const std::string& variable) {
    std::string words;
    auto argv = asRunner;
    auto runEntries = entries;
    runEntries.push_back(variable + "=FRIDAY");
    const auto run = ProgramArgv(program, runEntries, kFriday);
    argv.insert(argv.end(), run.begin(), run.end());
    for (const auto& word : argv) {
      words += " " + testing_support::ShellQuote(word);
    }
    return words;
  };
  for (int attempt = 1; attempt <= 5; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    ScratchDirectory directory;
    PseudoTerminalRun run(
        {"sh", "-c", command(first, "MAILDAY1") + " & echo $! > first.pid; exec" + command(second, "PACKDAY1")},
        directory.Path());
    const int firstPid = testing_support::WaitForPidFile(directory.File("first.pid"));
    ASSERT_GT(firstPid, 0);
    // Both have drawn their first screen (one write each): two credit lines.
    ASSERT_TRUE(run.ReadUntil(program_tests::kCreditLine, 20s, 2));
    const int flagsBefore = run.SharedFlags();
    run.StopListening();
    const double seconds = run.EndBy(SIGTERM, 3s, true, {firstPid});
    if (seconds < 0) {
      run.Kill();
    }
    ASSERT_GE(seconds, 0) << "a run was still there 3 s after SIGTERM";
    std::cout << "both ended " << seconds << " s after SIGTERM\n";
    EXPECT_LT(seconds, 1.0);
    EXPECT_EQ(run.SharedFlags(), flagsBefore) << "the shared description's flags changed";
  }
}

INSTANTIATE_TEST_SUITE_P(Runners, TwoRunsOnAStuckTerminal, testing::Values(false, true),
                         [](const auto& param) { return param.param ? "AsAnotherUser" : "AsTheTerminalsUser"; });

// The cursor shown again by an ending signal's end, on a terminal that
// stopped listening and listens again within the end's bound: it follows
// the rest, whole and in order, also where the program writes it a byte at
// a time (run by a user who cannot open the terminal anew).
class AStuckTerminalThatListensAgain : public testing::TestWithParam<bool> {};

TEST_P(AStuckTerminalThatListensAgain, GetsTheWholeCursorSequenceAfterTheRest) {
  const bool unprivileged = GetParam();
  if (unprivileged && ::geteuid() != 0) {
    GTEST_SKIP() << "only root can run the program as another user";
  }
  program_tests::Program program = kVorlidan;
  std::vector<std::string> argv;
  std::vector<std::string> entries = {"MAILDAY1=FRIDAY"};
  // The other user runs a copy that it can reach, wherever the build is.
  std::optional<testing_support::CopiesForOtherUser> copies;
  std::string copy;
  if (unprivileged) {
    copies.emplace(std::vector<std::string>{program.path});
    if (!copies->Missing().empty()) {
      GTEST_SKIP() << copies->Missing();
    }
    copy = copies->Of(program.path);
    program.path = copy.c_str();
    argv = testing_support::AsOtherUser();
    entries.push_back(testing_support::FaketimeSharedEntry(testing_support::kOtherUser));
  }
  const auto programArgv = ProgramArgv(program, entries, kFriday);
  argv.insert(argv.end(), programArgv.begin(), programArgv.end());
  const std::string cursor = "\x1b[24;1H\x1b[?25h";  // where the days screen left it
  // This test must read within the end's quarter of a second, which a
  // machine under a heavy load may not let it do: the sequence must come
  // whole in one of three runs (a fault that cuts it off does so in each).
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    ScratchDirectory directory;
    PseudoTerminalRun run(argv, directory.Path());
    ASSERT_TRUE(run.ReadUntil(program_tests::kCreditLine, 20s));
    run.StopListening();
    ASSERT_EQ(::kill(run.Pid(), SIGTERM), 0);
    const bool whole = run.ReadUntil(cursor, 5s);
    ASSERT_GE(run.EndBy(0, 5s), 0) << "still running 5 s after the signal";
    EXPECT_TRUE(WIFSIGNALED(run.Status()) && WTERMSIG(run.Status()) == SIGTERM) << "status " << run.Status();
    if (!whole) {
      std::cout << "attempt " << attempt << ": the cursor sequence did not come whole\n";
      continue;
    }
    (void)run.ReadUntil("nothing more comes", 200ms);
    const std::string& received = run.Received();
    const auto filler = received.find_last_of('x');
    ASSERT_NE(filler, std::string::npos);
    EXPECT_EQ(received.substr(filler + 1), cursor);
    return;
  }
  ADD_FAILURE() << "the cursor sequence never came whole, in three runs";
}

INSTANTIATE_TEST_SUITE_P(Runners, AStuckTerminalThatListensAgain, testing::Values(false, true),
                         [](const auto& param) { return param.param ? "AsAnotherUser" : "AsTheTerminalsUser"; });

// A terminal that hangs up during a pause: the run ends by the hangup at
// once. The one write of the cursor that it tries fails for good, and it
// does not try again until its bound is over.
TEST(AHungUpTerminal, EndsTheRunAfterOneFailedWriteOfTheCursor) {
  ScratchDirectory directory;
  PseudoTerminalRun run(ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY"}, kFriday), directory.Path());
  ASSERT_TRUE(run.ReadUntil(program_tests::kCreditLine, 20s));
  const long before = run.WriteCalls();
  ASSERT_GE(before, 0) << "/proc does not tell the write calls";
  const auto start = std::chrono::steady_clock::now();
  run.HangUp();
  ASSERT_TRUE(run.WaitForItsEnd(5s)) << "still running 5 s after the hangup";
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long writes = run.WriteCalls() - before;
  ASSERT_GE(run.EndBy(0, 5s), 0);
  EXPECT_TRUE(WIFSIGNALED(run.Status()) && WTERMSIG(run.Status()) == SIGHUP) << "status " << run.Status();
  EXPECT_LE(writes, 1) << "write calls after the hangup";
  // Nothing waits on a terminal that is gone: no discarding of its input
  // and no second try at the cursor.
  std::cout << "ended " << seconds << " s after the hangup\n";
  EXPECT_LT(seconds, 0.3);
}

// Keys still streaming in when the key wait begins and on to the end (a
// paste that goes on, a key held down at the fastest repeat): each of the
// three discards of typed keys (before the wait, after its key, at the
// end) goes on for half a second, by the clock, and no longer, so the run
// ends while the keys still come: a quarter of a second's look at the
// report, then three halves of a second.
TEST(KeysStreamingIn, AreDiscardedHalfASecondAtATimeAndDoNotKeepTheRunFromEnding) {
  ScratchDirectory directory;
  std::filesystem::create_directory(directory.File("MAILGET.TXT"));
  PseudoTerminalRun run(ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY"}, kFriday), directory.Path());
  ASSERT_TRUE(run.ReadUntil(kKeyWait, 20s));
  const auto keyWait = std::chrono::steady_clock::now();
  // As fast as the terminal takes them, until the run has ended or 15 s
  // have passed; never waiting on a terminal that takes no more.
  std::atomic<bool> ended = false;
  std::thread keys([&] {
    while (!ended && std::chrono::steady_clock::now() - keyWait < 15s) {
      if (!run.Type(std::string(64, 'k'), false)) {
        std::this_thread::sleep_for(1ms);
      }
    }
  });
  ended = run.WaitForItsEnd(12s);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - keyWait).count();
  ended = true;
  keys.join();
  ASSERT_GE(run.EndBy(0, 5s), 0) << "still running once the keys stopped";
  EXPECT_TRUE(WIFEXITED(run.Status()) && WEXITSTATUS(run.Status()) == 0) << "status " << run.Status();
  std::cout << "ended " << seconds << " s after the key wait's text\n";
  EXPECT_GT(seconds, 1.5) << "a discard ended before its half second";
  EXPECT_LT(seconds, 2.6) << "a discard went on well past its half second";
}

// Keys that come in pieces with gaps shorter than the discard's 50 ms of
// quiet (a paste the terminal passes on a little at a time) are one stream:
// the discard before the key wait takes them all, none of them ends the
// wait, and a key typed once they have stopped does. The pieces go on from
// the quarter second's look into the discard and stop well within its half
// second.
TEST(KeysComingInPieces, AreDiscardedAsOneStreamWhileTheirGapsAreShorterThanTheQuiet) {
  // A run where this test itself was held up for most of the quiet between
  // two pieces shows nothing: it is tried again.
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    ScratchDirectory directory;
    std::filesystem::create_directory(directory.File("MAILGET.TXT"));
    PseudoTerminalRun run(ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY"}, kFriday), directory.Path());
    ASSERT_TRUE(run.ReadUntil(kKeyWait, 20s));
    const auto keyWait = std::chrono::steady_clock::now();
    auto typed = keyWait;
    std::chrono::steady_clock::duration longestGap{};
    while (std::chrono::steady_clock::now() - keyWait < 350ms) {
      ASSERT_TRUE(run.Type("k"));
      const auto now = std::chrono::steady_clock::now();
      longestGap = std::max(longestGap, now - typed);
      typed = now;
      std::this_thread::sleep_for(15ms);  // the gap between two pieces
    }
    if (longestGap >= 40ms) {
      std::cout << "attempt " << attempt << ": two pieces came "
                << std::chrono::duration_cast<std::chrono::milliseconds>(longestGap).count() << " ms apart\n";
      continue;
    }
    EXPECT_FALSE(run.WaitForItsEnd(1s)) << "a key of the pieces ended the key wait";
    ASSERT_TRUE(run.Type("k"));
    EXPECT_TRUE(run.WaitForItsEnd(5s)) << "the key typed after the pieces did not end the key wait";
    ASSERT_GE(run.EndBy(0, 5s), 0);
    EXPECT_TRUE(WIFEXITED(run.Status()) && WEXITSTATUS(run.Status()) == 0) << "status " << run.Status();
    return;
  }
  GTEST_SKIP() << "in three runs this machine held the test up for 40 ms or more between two pieces";
}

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
  ASSERT_TRUE(testing_support::WaitUntil([&] { return !terminal.Cursor().visible; }, 10s, 20ms))
      << "the run did not hide the cursor";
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
  // setsid runs the program in its own process, or in a child where it
  // must fork first.
  const int pid = terminal.ProgramPid();
  const int child = testing_support::ChildOf(pid);
  ASSERT_TRUE(testing_support::WaitUntilWaitingForAKey(child > 0 ? child : pid, 10s));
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
  EXPECT_TRUE(testing_support::WaitUntil([&] { return !testing_support::Running(pid); }, 5s, 20ms))
      << "the key wait lingers";
}

}  // namespace
