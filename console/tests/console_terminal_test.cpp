// The console layer in a real terminal emulator (tmux at 80x25), driven by
// the test-only console driver.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/processes.hpp"
#include "support/scratch_files.hpp"
#include "support/terminal_expectations.hpp"
#include "support/tmux_terminal.hpp"

namespace {

using namespace std::chrono_literals;
using testing_support::Placed;
using testing_support::ScreenWith;
using testing_support::TerminalOptions;
using testing_support::TmuxTerminal;

// The operations follow the driver's path and the module name. TESTMODU is therefore the name that
// the failure reports below must carry.
std::vector<std::string> Driver(std::vector<std::string> operations) {
  operations.insert(operations.begin(), {CONSOLE_DRIVER_PATH, "TESTMODU"});
  return operations;
}

// A screen like the programs' days screen, ending with the credit line.
std::vector<std::string> DaysLikeScreen(const std::string& pause) {
  // "line:" ends the line after its text and "write:" does not, so TUESDAY follows on the same
  // row. The line end of the credit line, on row 25, scrolls the rows above it up by one. The last
  // operation decides how long the finished screen stays before the program ends.
  return Driver({"clear", "move:6:28", "line:V O R L I D A N    1 . 0", "move:13:35", "line:FRIDAY", "move:19:29",
                 "write:And today is ", "line:TUESDAY", "move:25:55", "line:daytrigger credit line!", pause});
}

// Each entry is row, column and text, counted from 1. The rows are one less than those moved to (6
// becomes 5, 13 becomes 12, 19 becomes 18), except for the credit line, because row 25 stays in
// place.
const std::vector<std::string> kDaysLikeScreenShown = ScreenWith({{5, 28, "V O R L I D A N    1 . 0"},
                                                                  {12, 35, "FRIDAY"},
                                                                  {18, 29, "And today is TUESDAY"},
                                                                  {25, 55, "daytrigger credit line!"}});

// The screen is read only after the exit, so it shows what the user is left with and not a state
// in between.
TEST(ConsoleInTerminal, ScreenStaysAfterTheEndWithTheCursorShownAtRow24) {
  TmuxTerminal terminal(DaysLikeScreen("sleep:0"));
  ASSERT_TRUE(terminal.WaitForExit(10s));
  EXPECT_EQ(terminal.ExitStatus(), 0);
  EXPECT_EQ(terminal.Screen(), kDaysLikeScreenShown);
  testing_support::ExpectCursorAtRow24AndSettingsRestored(terminal);
}

TEST(ConsoleInTerminal, CursorIsHiddenWhileTheProgramRuns) {
  // The pause has to outlast the wait for the text and the cursor check after it: once the program
  // ends, the cursor is visible again.
  TmuxTerminal terminal(DaysLikeScreen("sleep:3000"));
  ASSERT_TRUE(terminal.WaitForText("And today is TUESDAY", 5s));
  EXPECT_FALSE(terminal.Cursor().visible);
  ASSERT_TRUE(terminal.WaitForExit(10s));
  EXPECT_TRUE(terminal.Cursor().visible);
}

// Also with standard input not the terminal: the settings changed are
// those of the terminal drawn on.
class KeysDuringAPause : public testing::TestWithParam<const char*> {};

TEST_P(KeysDuringAPause, SignalKeysAndTypedKeysChangeNothing) {
  TerminalOptions options;
  options.standardInput = GetParam();
  TmuxTerminal terminal(DaysLikeScreen("sleep:3000"), options);
  ASSERT_TRUE(terminal.WaitForText("And today is TUESDAY", 5s));
  terminal.SendKeys({"C-c", "C-\\", "C-z", "h", "e", "y", "Enter", "C-c"});
  ASSERT_TRUE(terminal.WaitForExit(10s));
  EXPECT_EQ(terminal.ExitStatus(), 0);
  EXPECT_EQ(terminal.Screen(), kDaysLikeScreenShown);
  EXPECT_TRUE(terminal.SettingsRestored());
}

INSTANTIATE_TEST_SUITE_P(StandardInputs, KeysDuringAPause, testing::Values("", "/dev/null"),
                         [](const auto& param) { return std::string(*param.param ? "FromNull" : "FromTheTerminal"); });

TEST(ConsoleInTerminal, FatalReportOnRow25ThenKeyWaitEndedByAKey) {
  // The pause between the credit line and the failure gives the test time to type keys ahead. The
  // "banner" text signals that the driver is drawing and can be sent them.
  TmuxTerminal terminal(Driver(
      {"clear", "move:6:28", "line:banner", "move:25:55", "line:daytrigger credit line!", "sleep:1500", "fatal:75"}));
  ASSERT_TRUE(terminal.WaitForText("banner", 5s));
  terminal.SendKeys({"x", "y"});  // typed ahead: must not end the wait
  ASSERT_TRUE(terminal.WaitForText("Hit any key to return to system", 5s));
  // The text on the display does not prove that the program already polls for a key, so the
  // process itself is checked before a key is sent.
  ASSERT_TRUE(testing_support::WaitUntilWaitingForAKey(terminal.ProgramPid(), 10s))
      << "a key typed before the wait ended it";
  const std::string report = "Path/File access error in module TESTMODU at address ";
  auto screen = terminal.Screen();
  ASSERT_EQ(screen.size(), 25U);
  // The report covered the first 8 characters of the credit line, then the
  // report's line end and the key wait's each scrolled the whole screen.
  EXPECT_EQ(screen[22].substr(0, report.size()), report);
  // The report is 53 characters up to the address and 9 for the address, 62 in all. The credit
  // line runs from column 55 to 77, so columns 63 to 77 keep its last 15 characters.
  EXPECT_EQ(screen[22].size(), 62U + 15U);
  EXPECT_EQ(screen[22].substr(62), std::string("daytrigger credit line!").substr(8));
  EXPECT_EQ(screen[24], "Hit any key to return to system");
  EXPECT_EQ(screen[2], std::string(27, ' ') + "banner");  // written on row 6: scrolled three times

  terminal.SendKeys({"Up"});  // a key of several bytes is one keystroke
  ASSERT_TRUE(terminal.WaitForExit(5s));
  EXPECT_EQ(terminal.ExitStatus(), 0);
  testing_support::ExpectCursorAtRow24AndSettingsRestored(terminal);
  // The end of the wait scrolls once more: the text that stood on row 25 (index 24) is now on row
  // 24 (index 23).
  EXPECT_EQ(terminal.Screen().at(23), "Hit any key to return to system");
}

// The report is in sight for a quarter of a second before a key can end
// the wait, and not much longer: once that pause is over, the keys typed
// before it are discarded after 50 ms of quiet. Measured in the system
// calls the driver makes (strace's timestamps), from the write of the key
// wait's text to its first poll for a key; also with a resize during the
// pause, which must not cut it short.
class KeyWaitPause : public testing::TestWithParam<bool> {};

TEST_P(KeyWaitPause, ShowsTheReportAQuarterSecondBeforeAKeyCanEndTheWait) {
  const bool resized = GetParam();
  const testing_support::ScratchDirectory directory;
  const std::string trace = directory.File("trace");
  std::vector<std::string> argv = {STRACE_PATH, "-f", "-ttt", "-s", "256", "-e", "trace=write,poll,ppoll", "-o", trace};
  for (const auto& word : Driver({"clear", "move:6:28", "line:banner", "fatal:75"})) {
    argv.push_back(word);
  }
  TmuxTerminal terminal(argv);
  int driver = -1;
  ASSERT_TRUE(
      testing_support::WaitUntil([&] { return (driver = testing_support::ChildOf(terminal.ProgramPid())) > 0; }, 10s))
      << "the driver never started";
  if (resized) {
    // A resize, as far as the program can tell (SIGWINCH), while it sleeps
    // in the pause.
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] {
          const auto call = testing_support::BlockedIn(driver);
          return call && (call->number == SYS_clock_nanosleep || call->number == SYS_nanosleep);
        },
        10s))
        << "never seen sleeping in the pause";
    ASSERT_EQ(::kill(driver, SIGWINCH), 0);
  }
  ASSERT_TRUE(testing_support::WaitUntilWaitingForAKey(driver, 10s));
  terminal.SendKeys({"x"});
  ASSERT_TRUE(terminal.WaitForExit(10s));
  std::istringstream lines(testing_support::ReadBytes(trace));
  std::string line;
  double written = -1;
  double polled = -1;
  while (std::getline(lines, line) && polled < 0) {
    std::istringstream fields(line);
    long pid = 0;
    double at = 0;
    fields >> pid >> at;
    if (line.find("Hit any key to return to system") != std::string::npos &&
        line.find(" write(") != std::string::npos) {
      written = at;
    } else if (written >= 0 && (line.find(" poll([{fd=0, events=POLLIN}], 1, 200)") != std::string::npos ||
                                line.find("tv_nsec=200000000") != std::string::npos)) {
      polled = at;
    }
  }
  ASSERT_GE(written, 0) << "no write of the key wait's text in the trace";
  ASSERT_GE(polled, 0) << "no poll for a key after it in the trace";
  std::cout << "the first poll for a key came " << polled - written << " s after the text\n";
  EXPECT_GE(polled - written, 0.25);
  EXPECT_LT(polled - written, 0.45) << "the discard of typed keys did not end after 50 ms of quiet";
}

INSTANTIATE_TEST_SUITE_P(Table, KeyWaitPause, testing::Values(false, true),
                         [](const auto& param) { return param.param ? "ResizedDuringThePause" : "Undisturbed"; });

// The report's and the key wait's line ends move the layer's cursor too:
// from the middle of the screen, the cursor is shown at the end on the row
// below the key wait's text, where the last line end left it.
TEST(ConsoleInTerminal, AReportMidScreenLeavesTheCursorBelowTheKeyWait) {
  TmuxTerminal terminal(Driver({"clear", "move:6:28", "line:banner", "fatal:75"}));
  ASSERT_TRUE(terminal.WaitForText("Hit any key to return to system", 10s));
  ASSERT_TRUE(testing_support::WaitUntilWaitingForAKey(terminal.ProgramPid(), 10s));
  terminal.SendKeys({"x"});
  ASSERT_TRUE(terminal.WaitForExit(10s));
  const auto screen = terminal.Screen();
  const std::string report = "Path/File access error in module TESTMODU at address ";
  EXPECT_EQ(screen.at(5), std::string(27, ' ') + "banner");
  EXPECT_EQ(screen.at(7).substr(0, report.size()), report);
  EXPECT_EQ(screen.at(9), "Hit any key to return to system");
  const auto cursor = terminal.Cursor();
  EXPECT_EQ(cursor.row, 11);
  EXPECT_EQ(cursor.column, 1);
  EXPECT_TRUE(cursor.visible);
  EXPECT_TRUE(terminal.SettingsRestored());
}

// Killed while it waits for a key: the cursor is shown where the key
// wait's text left the layer's cursor, at the start of that text's row.
TEST(ConsoleInTerminal, KilledDuringTheKeyWaitShowsTheCursorAtTheKeyWaitsRow) {
  TmuxTerminal terminal(Driver({"clear", "move:6:28", "line:banner", "fatal:75"}));
  ASSERT_TRUE(terminal.WaitForText("Hit any key to return to system", 10s));
  const int pid = terminal.ProgramPid();
  ASSERT_TRUE(testing_support::WaitUntilWaitingForAKey(pid, 10s));
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_TRUE(terminal.WaitForExit(10s));
  EXPECT_EQ(terminal.ExitStatus(), 128 + SIGTERM);
  EXPECT_EQ(terminal.Screen().at(9), "Hit any key to return to system");
  const auto cursor = terminal.Cursor();
  EXPECT_EQ(cursor.row, 10);
  EXPECT_EQ(cursor.column, 1);
  EXPECT_TRUE(cursor.visible);
  EXPECT_TRUE(terminal.SettingsRestored());
}

// Standard input a terminal other than the one drawn on (a second
// terminal's device): that terminal's keys are the ones switched to raw
// mode and read, so one key there ends the key wait, and its settings are
// back afterwards.
TEST(ConsoleInTerminal, KeysComeFromAnotherTerminalAsStandardInput) {
  const int keyboard = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(keyboard, 0);
  ASSERT_EQ(::grantpt(keyboard), 0);
  ASSERT_EQ(::unlockpt(keyboard), 0);
  const std::string device = ::ptsname(keyboard);
  const auto settings = [&] {
    termios now{};
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ::tcgetattr(fd, &now);
    ::close(fd);
    return now;
  };
  const termios before = settings();
  TerminalOptions options;
  options.standardInput = device;
  TmuxTerminal terminal(Driver({"clear", "move:6:28", "line:banner", "fatal:75"}), options);
  ASSERT_TRUE(terminal.WaitForText("Hit any key to return to system", 10s));
  ASSERT_TRUE(testing_support::WaitUntilWaitingForAKey(terminal.ProgramPid(), 10s));
  ASSERT_EQ(::write(keyboard, "x", 1), 1);
  EXPECT_TRUE(terminal.WaitForExit(5s)) << "one key on standard input's terminal did not end the wait";
  EXPECT_EQ(terminal.ExitStatus(), 0);
  const termios after = settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  ::close(keyboard);
}

// A failure before any screen operation draws nothing over what the
// terminal showed: the report follows at the terminal's cursor, which
// stays where the report left it.
TEST(ConsoleInTerminal, AReportBeforeTheFirstScreenLeavesTheTerminalsTextAlone) {
  TerminalOptions options;
  options.standardInput = "/dev/null";
  options.preamble = "printf 'earlier line 1\\r\\nearlier line 2\\r\\nprompt> '";
  TmuxTerminal terminal(Driver({"fatal:61"}), options);
  ASSERT_TRUE(terminal.WaitForExit(5s));
  EXPECT_EQ(terminal.ExitStatus(), 0);
  auto screen = terminal.Screen();
  const std::string report = "Disk full in module TESTMODU at address ";
  ASSERT_EQ(screen.at(3).substr(0, report.size()), report);
  EXPECT_EQ(screen.at(3).size(), report.size() + 9);
  screen[3] = "the report";
  EXPECT_EQ(screen,
            ScreenWith({{1, 1, "earlier line 1"}, {2, 1, "earlier line 2"}, {3, 1, "prompt>"}, {4, 1, "the report"}}));
  const auto cursor = terminal.Cursor();
  EXPECT_EQ(cursor.row, 5);
  EXPECT_EQ(cursor.column, 1);
  EXPECT_TRUE(cursor.visible);
}

// With no terminal to read a key from, the program has to end by itself; a key wait would run into
// the 5 second limit.
TEST(ConsoleInTerminal, NoKeyWaitWhenStandardInputIsNotATerminal) {
  TerminalOptions options;
  options.standardInput = "/dev/null";
  TmuxTerminal terminal(Driver({"clear", "move:25:55", "line:credit", "fatal:61"}), options);
  ASSERT_TRUE(terminal.WaitForExit(5s));
  EXPECT_EQ(terminal.ExitStatus(), 0);
  const auto screen = terminal.Screen();
  // The text before the address is 40 characters long. The rest of the row is compared with
  // itself, which leaves the address open; a row shorter than 40 makes substr throw, and the test
  // fails.
  EXPECT_EQ(screen.at(23), "Disk full in module TESTMODU at address " + screen.at(23).substr(40));
  EXPECT_TRUE(terminal.Cursor().visible);
}

TEST(ConsoleInTerminal, IllegalCursorPositionIsReportedBeforeAnythingMoves) {
  TerminalOptions options;
  options.standardInput = "/dev/null";
  // Row 26 is just past the last row. The failing move ends the run, so "after" must not appear on
  // any row.
  TmuxTerminal terminal(Driver({"clear", "move:3:5", "line:before", "move:26:1", "line:after"}), options);
  ASSERT_TRUE(terminal.WaitForExit(5s));
  const auto screen = terminal.Screen();
  EXPECT_EQ(screen.at(2), "    before");
  // "before" on row 3 ends its line, which puts the cursor on row 4, and the line end that opens
  // the report leads to row 5 (index 4). Had the refused move taken effect, the report would stand
  // elsewhere.
  EXPECT_EQ(screen.at(4).rfind("Illegal function call in module TESTMODU at address ", 0), 0U) << screen.at(4);
  for (const auto& row : screen) {
    EXPECT_EQ(row.find("after"), std::string::npos);
  }
}

// Every signal whose default action ends the process, sent in a pause
// after keys were typed blind: the terminal is as a normal end leaves it,
// the typed keys never reach the shell, and the program dies of the signal.
class KilledDuringAPause : public testing::TestWithParam<int> {};

TEST_P(KilledDuringAPause, RestoresTheTerminalDiscardsTypedKeysThenDiesOfTheSignal) {
  const testing_support::ScratchDirectory directory;
  TerminalOptions options;
  // Some of these signals dump core by default; the limit keeps core files from being written.
  options.preamble = "ulimit -c 0";
  // What the shell would read next, waited for a little.
  options.postamble = "timeout --foreground 2 head -n 1 > " + testing_support::ShellQuote(directory.File("typed"));
  TmuxTerminal terminal(DaysLikeScreen("sleep:5000"), options);
  ASSERT_TRUE(terminal.WaitForText("daytrigger credit line!", 5s));  // the screen is complete
  terminal.SendKeys({"touch RAN", "Enter"});
  // "touch RAN" and Enter make 10 bytes. The signal is sent only once they wait unread, otherwise
  // there might be nothing to discard and the test would prove nothing.
  ASSERT_TRUE(terminal.WaitForUnreadInput(10, 5s)) << "the typed keys never reached the terminal";
  const int pid = terminal.ProgramPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, GetParam()), 0);
  ASSERT_TRUE(terminal.WaitForExit(8s));
  // A shell reports death by signal N as 128 + N, for example 143 for SIGTERM (15).
  EXPECT_EQ(terminal.ExitStatus(), 128 + GetParam());
  testing_support::ExpectCursorAtRow24AndSettingsRestored(terminal);
  // The postamble reads a line from the same terminal after the program has died. --foreground
  // lets head read from the terminal, and the timeout ends it when, as expected, no line comes.
  EXPECT_EQ(testing_support::ReadBytes(directory.File("typed")), "");
  EXPECT_EQ(terminal.Screen(), kDaysLikeScreenShown);
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, KilledDuringAPause,
                         testing::Values(SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                         SIGPOLL, SIGSEGV, SIGBUS, SIGABRT, SIGRTMIN, SIGRTMAX),
                         [](const auto& param) {
                           // sigabbrev_np gives "TERM" for SIGTERM but null for real-time signals,
                           // which are named by number instead. Test names must be unique and made
                           // of letters, digits and underscores.
                           const char* name = ::sigabbrev_np(param.param);
                           return name != nullptr ? std::string(name) : "RT" + std::to_string(param.param);
                         });

// Two ending signals at once (both pending when the run goes on): one end
// at a time, by the first delivered (the lower number, SIGHUP), the other
// held off until the process is gone.
TEST(EndedDuringAPause, ByTwoSignalsAtOnceOnceByTheFirst) {
  TmuxTerminal terminal(DaysLikeScreen("sleep:5000"));
  ASSERT_TRUE(terminal.WaitForText("daytrigger credit line!", 5s));
  const int pid = terminal.ProgramPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  ASSERT_TRUE(testing_support::WaitUntil(
      [&] {
        const auto stat = testing_support::StatOf(pid);
        return stat && stat->state == 'T';
      },
      5s))
      << "the run did not stop";
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_EQ(::kill(pid, SIGHUP), 0);
  ASSERT_EQ(::kill(pid, SIGCONT), 0);
  ASSERT_TRUE(terminal.WaitForExit(8s));
  EXPECT_EQ(terminal.ExitStatus(), 128 + SIGHUP);
  testing_support::ExpectCursorAtRow24AndSettingsRestored(terminal);
  EXPECT_EQ(terminal.Screen(), kDaysLikeScreenShown);
}

// Ended during a pause before anything was drawn: the terminal's text and
// cursor stay as the shell left them.
TEST(EndedDuringAPause, BeforeTheFirstScreenLeavesTheTerminalAsItWas) {
  TerminalOptions options;
  options.preamble = "printf 'prompt> '";
  TmuxTerminal terminal(Driver({"sleep:5000"}), options);
  int pid = 0;
  ASSERT_TRUE(testing_support::WaitUntil([&] { return (pid = terminal.ProgramPid()) > 0; }, 5s));
  // Asleep in the pause, as its system call or, where /proc hides that, as
  // the kernel function it waits in says.
  ASSERT_TRUE(testing_support::WaitUntil(
      [&] {
        const auto call = testing_support::BlockedIn(pid);
        const auto channel = testing_support::WaitChannelOf(pid);
        return (call && (call->number == SYS_clock_nanosleep || call->number == SYS_nanosleep)) ||
               (channel && channel->function.find("nanosleep") != std::string::npos);
      },
      5s))
      << "the pause never began";
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_TRUE(terminal.WaitForExit(8s));
  EXPECT_EQ(terminal.ExitStatus(), 128 + SIGTERM);
  EXPECT_EQ(terminal.Screen(), ScreenWith({{1, 1, "prompt>"}}));
  const auto cursor = terminal.Cursor();
  EXPECT_EQ(cursor.row, 1);
  EXPECT_EQ(cursor.column, 9);
  EXPECT_TRUE(cursor.visible);
}

// The same end with standard input not the terminal (standard error goes
// to a file here): the cursor is shown through a descriptor of the
// display's own.
TEST(KilledDuringAPauseWithoutTheTerminalAsInput, ShowsTheCursorAgainAndDiesOfTheSignal) {
  TerminalOptions options;
  options.standardInput = "/dev/null";
  TmuxTerminal terminal(DaysLikeScreen("sleep:5000"), options);
  ASSERT_TRUE(terminal.WaitForText("daytrigger credit line!", 5s));
  const int pid = terminal.ProgramPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_TRUE(terminal.WaitForExit(8s));
  EXPECT_EQ(terminal.ExitStatus(), 128 + SIGTERM);
  testing_support::ExpectCursorAtRow24AndSettingsRestored(terminal);
  EXPECT_EQ(terminal.Screen(), kDaysLikeScreenShown);
}

// Signals that another process sends during a pause and that end or stop
// nothing: those of the signal keys (switched off, also when they come by
// kill), those of failed writes, and a resize or continue with nothing
// changed. The run goes on to its normal end. It runs as a job-control
// shell's foreground job, whose process group the stop signals can stop.
class SentDuringAPause : public testing::TestWithParam<int> {};

TEST_P(SentDuringAPause, LeavesTheRunToItsNormalEnd) {
  std::vector<std::string> argv = {"sh", "-c", "set -m; \"$@\"", "sh"};
  for (const auto& word : DaysLikeScreen("sleep:2000")) {
    argv.push_back(word);
  }
  TmuxTerminal terminal(argv);
  ASSERT_TRUE(terminal.WaitForText("daytrigger credit line!", 5s));
  const int pid = testing_support::ChildOf(terminal.ProgramPid());
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, GetParam()), 0);
  ASSERT_TRUE(terminal.WaitForExit(10s)) << "stopped, or never ended";
  EXPECT_EQ(terminal.ExitStatus(), 0);
  EXPECT_EQ(terminal.Screen(), kDaysLikeScreenShown);
  testing_support::ExpectCursorAtRow24AndSettingsRestored(terminal);
}

INSTANTIATE_TEST_SUITE_P(IgnoredOrHarmless, SentDuringAPause,
                         testing::Values(SIGINT, SIGQUIT, SIGTSTP, SIGTTOU, SIGPIPE, SIGXFSZ, SIGWINCH, SIGCONT),
                         [](const auto& param) { return std::string(::sigabbrev_np(param.param)); });

// The first of LC_ALL, LC_CTYPE and LANG that is set and not empty says
// whether the glyphs go out in UTF-8 or as "?".
struct LocaleCase {
  const char* name;
  const char* lang;      // empty: LANG unset
  const char* settings;  // the other variables, set before the run
  bool utf8;
};

void PrintTo(const LocaleCase& row, std::ostream* out) { *out << row.name; }

class DrawnBytes : public testing::TestWithParam<LocaleCase> {};

TEST_P(DrawnBytes, ShowAsGlyphsOfTheLocaleAndNeverAsControlSequences) {
  TerminalOptions options;
  options.locale = GetParam().lang;
  options.preamble = GetParam().settings;
  TmuxTerminal terminal(Driver({"clear", "move:2:1", "line:\\x01\\xb0\\x1b[31mX\\x82\\x7f"}), options);
  ASSERT_TRUE(terminal.WaitForExit(5s));
  EXPECT_EQ(terminal.Screen().at(1), GetParam().utf8 ? "\u263A\u2591\u2190[31mX\u00E9\u2302" : "??\?[31mX??");
}

INSTANTIATE_TEST_SUITE_P(
    Locales, DrawnBytes,
    testing::Values(LocaleCase{"Utf8Lang", "C.UTF-8", "", true}, LocaleCase{"NoLocale", "", "", false},
                    LocaleCase{"EmptyLcAllIsUnset", "C.UTF-8", "export LC_ALL=", true},
                    LocaleCase{"LcCtypeBeforeLang", "C.UTF-8", "export LC_CTYPE=C", false},
                    LocaleCase{"Utf8LcCtype", "C", "export LC_CTYPE=C.UTF-8", true},
                    LocaleCase{"LcAllFirst", "C.UTF-8", "export LC_ALL=POSIX LC_CTYPE=C.UTF-8", false}),
    [](const auto& param) { return std::string(param.param.name); });

// A terminal that cannot be drawn on gets the plain stream: the text at
// the terminal's cursor, line by line, and no positioning.
class PlainTerminal : public testing::TestWithParam<const char*> {};

TEST_P(PlainTerminal, GetsTheTextAsPlainLines) {
  TerminalOptions options;
  options.preamble = GetParam();
  TmuxTerminal terminal(
      Driver({"clear", "move:6:28", "line:banner", "move:19:29", "write:And today is ", "line:MONDAY"}), options);
  ASSERT_TRUE(terminal.WaitForExit(5s));
  EXPECT_EQ(terminal.ExitStatus(), 0);
  EXPECT_EQ(terminal.Screen(), ScreenWith({{1, 1, "banner"}, {2, 1, "And today is MONDAY"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlainTerminal,
    testing::Values("export TERM=dumb", "unset TERM; stty rows 0 cols 0", "export TERM=; stty rows 0 cols 0"),
    [](const auto& param) {
      return std::string(param.index == 0 ? "Dumb" : param.index == 1 ? "NoTypeNoSize" : "EmptyTypeNoSize");
    });

// A clear is a real clear: on a larger terminal full of an earlier
// program's text only the screen is left, at the top left.
TEST(ConsoleInTerminal, BiggerTerminalFullOfTextShowsOnlyTheScreen) {
  TerminalOptions options;
  options.rows = 40;
  options.columns = 100;
  // This prints 3900 characters, 39 full rows of 100, and moves the cursor to the top left. Row 40
  // is left free, so nothing scrolls.
  options.preamble = "i=0; while [ $i -lt 39 ]; do printf 'z%.0s' $(seq 100); i=$((i+1)); done; printf '\\033[H'";
  TmuxTerminal terminal(DaysLikeScreen("sleep:0"), options);
  ASSERT_TRUE(terminal.WaitForExit(10s));
  auto expected = kDaysLikeScreenShown;
  // The added rows are empty, so rows 26 to 40 must have been blanked as well.
  expected.resize(40);
  EXPECT_EQ(terminal.Screen(), expected);
}

TEST(ConsoleInTerminal, SmallerTerminalShowsTheTopLeftWithoutFailing) {
  TerminalOptions options;
  options.rows = 12;
  options.columns = 40;
  TmuxTerminal terminal(DaysLikeScreen("sleep:0"), options);
  ASSERT_TRUE(terminal.WaitForExit(10s));
  EXPECT_EQ(terminal.ExitStatus(), 0);
  // The banner starts at column 28, so 13 of its characters fit in 40 columns. It is on row 5 as
  // on a full-size terminal: the scroll follows the 25-row screen, not the terminal's size.
  EXPECT_EQ(terminal.Screen().at(4), std::string(27, ' ') + "V O R L I D A");
  EXPECT_TRUE(terminal.Cursor().visible);
}

// A terminal that gives one side of its size as 0 gives no size: the
// screen is drawn as on one of 80x25.
class OneSideOfTheSizeZero : public testing::TestWithParam<const char*> {};

TEST_P(OneSideOfTheSizeZero, IsDrawnOnAsOneOf80x25) {
  TerminalOptions options;
  options.preamble = GetParam();
  TmuxTerminal terminal(DaysLikeScreen("sleep:0"), options);
  ASSERT_TRUE(terminal.WaitForExit(10s));
  EXPECT_EQ(terminal.ExitStatus(), 0);
  EXPECT_EQ(terminal.Screen(), kDaysLikeScreenShown);
}

INSTANTIATE_TEST_SUITE_P(Sides, OneSideOfTheSizeZero, testing::Values("stty rows 0", "stty cols 0"),
                         [](const auto& param) { return std::string(param.index == 0 ? "Rows" : "Columns"); });

TEST(ConsoleRedirected, StandardOutputGetsThePlainStreamAndTheDisplayIsLeftBlank) {
  const testing_support::ScratchDirectory directory;
  TerminalOptions options;
  options.standardOutput = directory.File("out.bin");
  options.preamble = "printf 'old text'";
  TmuxTerminal terminal(Driver({"clear", "move:6:28", "line:banner", "move:19:29", "write:And today is ", "line:MONDAY",
                                "write:a\\x0ab\\x09c", "move:30:1"}),
                        options);
  ASSERT_TRUE(terminal.WaitForExit(5s));
  const std::string bytes = testing_support::ReadBytes(options.standardOutput);
  EXPECT_EQ(bytes,
            "banner\r\nAnd today is MONDAY\r\na\r\nb\tc\r\nIllegal function call in module TESTMODU at address " +
                bytes.substr(bytes.size() - 11));
  EXPECT_EQ(terminal.Screen(), ScreenWith({}));  // "old text" cleared too
  // Shown where the last move put it: the texts and the report went to
  // standard output, not to the display.
  const auto cursor = terminal.Cursor();
  EXPECT_EQ(cursor.row, 19);
  EXPECT_EQ(cursor.column, 29);
  EXPECT_TRUE(cursor.visible);
}

// Stops the run, which the job-control shell around it continues in the
// background (bg): true once it runs there, out of the terminal's
// foreground.
bool StoppedThenInTheBackground(int pid) {
  if (::kill(pid, SIGSTOP) != 0) {
    return false;
  }
  return testing_support::WaitUntil(
      [&] {
        const auto stat = testing_support::StatOf(pid);
        return stat && stat->state != 'T' && !stat->InForeground();
      },
      10s, 20ms);
}

// Stopped and continued in the background, a redirected run no longer
// draws on the display: ended there by a signal, it shows the cursor
// again where the terminal has it, moving it nowhere.
TEST(ConsoleRedirected, EndedByASignalInTheBackgroundShowsTheCursorWhereItIs) {
  const testing_support::ScratchDirectory directory;
  const std::vector<std::string> screen = DaysLikeScreen("sleep:20000");
  std::vector<std::string> argv = {"sh", "-c",
                                   "set -m; \"$@\" > " + testing_support::ShellQuote(directory.File("out.bin")) +
                                       "; stty sane; bg > /dev/null; wait",
                                   "sh"};
  argv.insert(argv.end(), screen.begin(), screen.end());
  TmuxTerminal terminal(argv);
  int pid = 0;
  ASSERT_TRUE(
      testing_support::WaitUntil([&] { return (pid = testing_support::ChildOf(terminal.ProgramPid())) > 0; }, 10s))
      << "the run did not start";
  ASSERT_TRUE(testing_support::WaitUntil([&] { return !terminal.Cursor().visible; }, 10s, 20ms))
      << "the run did not hide the cursor";
  ASSERT_TRUE(StoppedThenInTheBackground(pid)) << "the run was not continued in the background";
  const auto before = terminal.Cursor();
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_TRUE(terminal.WaitForExit(8s));
  const auto after = terminal.Cursor();
  EXPECT_TRUE(after.visible) << "the cursor stayed hidden";
  EXPECT_EQ(after.row, before.row);
  EXPECT_EQ(after.column, before.column);
}

// A run drawn on its standard output draws there from the background too
// (without tostop): ended by a signal there, it places the cursor as in the
// foreground.
TEST(ConsoleInTerminal, EndedByASignalInTheBackgroundPlacesTheCursorAsInTheForeground) {
  const std::vector<std::string> screen = DaysLikeScreen("sleep:20000");
  std::vector<std::string> argv = {"sh", "-c", "set -m; \"$@\"; stty sane; bg > /dev/null; wait", "sh"};
  argv.insert(argv.end(), screen.begin(), screen.end());
  TmuxTerminal terminal(argv);
  int pid = 0;
  ASSERT_TRUE(
      testing_support::WaitUntil([&] { return (pid = testing_support::ChildOf(terminal.ProgramPid())) > 0; }, 10s))
      << "the run did not start";
  ASSERT_TRUE(terminal.WaitForText("daytrigger credit line!", 10s));
  ASSERT_TRUE(StoppedThenInTheBackground(pid)) << "the run was not continued in the background";
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_TRUE(terminal.WaitForExit(8s));
  const auto cursor = terminal.Cursor();
  EXPECT_TRUE(cursor.visible) << "the cursor stayed hidden";
  EXPECT_EQ(cursor.row, 24);
  EXPECT_EQ(cursor.column, 1);
}

// A controlling terminal that cannot be drawn on is not drawn on at all.
TEST(ConsoleRedirected, ADumbTerminalIsLeftAsItWas) {
  const testing_support::ScratchDirectory directory;
  TerminalOptions options;
  options.standardOutput = directory.File("out.bin");
  options.preamble = "export TERM=dumb; printf 'old text'";
  TmuxTerminal terminal(Driver({"clear", "move:6:28", "line:banner", "fatal:61"}), options);
  ASSERT_TRUE(terminal.WaitForExit(5s));
  EXPECT_EQ(terminal.ExitStatus(), 0);
  const std::string bytes = testing_support::ReadBytes(options.standardOutput);
  EXPECT_EQ(bytes, "banner\r\n\r\nDisk full in module TESTMODU at address " + bytes.substr(bytes.size() - 11));
  EXPECT_EQ(terminal.Screen(), ScreenWith({{1, 1, "old text"}}));
  const auto cursor = terminal.Cursor();
  EXPECT_EQ(cursor.row, 1);
  EXPECT_EQ(cursor.column, 9);
  EXPECT_TRUE(cursor.visible);
}

}  // namespace
