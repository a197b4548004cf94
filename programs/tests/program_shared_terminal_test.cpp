// The programs on a terminal as operators really have one: left in an odd
// state by an earlier program, written to by others during a run, plain or
// without a size, resized, and shared with a job-control shell that stops,
// continues and backgrounds the run. Where a clean terminal is the oracle,
// the same run is made beside it on one.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "program_runs.hpp"
#include "support/processes.hpp"
#include "support/terminal_expectations.hpp"
#include "support/tmux_terminal.hpp"
#include "support/wait_until.hpp"

namespace {

using namespace std::chrono_literals;
using program_tests::kFriday;
using program_tests::kMailTriggerLine;
using program_tests::kVorlidan;
using program_tests::ProgramArgv;
using program_tests::ReadBytes;
using program_tests::ScratchDirectory;
using testing_support::TerminalOptions;
using testing_support::TmuxTerminal;

const std::string& kCredit = program_tests::kCreditLine;
const std::string kKeyWait = "Hit any key to return to system";
const std::string kReport = "Path/File access error in module VORLIDAN at address ";

// vorlidan on a chosen day (a Friday); with `failing`, a directory stands
// where the trigger file goes, so the run ends with the report and its key
// wait after the first pause.
struct VorlidanRun {
  VorlidanRun(bool failing, TerminalOptions options, const std::vector<std::string>& entries = {"MAILDAY1=FRIDAY"}) {
    if (failing) {
      std::filesystem::create_directory(directory.File("MAILGET.TXT"));
    }
    options.workDirectory = directory.Path();
    terminal = std::make_unique<TmuxTerminal>(ProgramArgv(kVorlidan, entries, kFriday), options);
  }

  ScratchDirectory directory;
  std::unique_ptr<TmuxTerminal> terminal;
};

using program_tests::UnderJobControl;

bool WaitForState(int pid, bool wantForeground, char wantState, std::chrono::seconds timeout) {
  return testing_support::WaitUntil(
      [&] {
        const auto now = testing_support::StatOf(pid);
        return now && now->InForeground() == wantForeground && now->state == wantState;
      },
      timeout, 20ms);
}

int ProgramPid(const ScratchDirectory& directory) {
  return testing_support::WaitForPidFile(directory.File("program.pid"));
}

bool HasRowStartingWith(const std::vector<std::string>& screen, const std::string& start) {
  for (const auto& row : screen) {
    if (row.rfind(start, 0) == 0) {
      return true;
    }
  }
  return false;
}

// How each drawing of everything anew begins: the terminal put into the
// state that the drawing relies on (origin mode off, no scroll region,
// insert mode off, ASCII shifted in).
const std::string kDrawnAnew = "\x1b[?6l\x1b[r\x1b[4l\x1b(B\x0f";

int Occurrences(const std::string& bytes, const std::string& text) {
  int count = 0;
  for (auto at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1)) {
    ++count;
  }
  return count;
}

// Odd states that earlier programs leave a terminal in.
struct OddState {
  const char* name;
  const char* preamble;
  bool failing;
};

class FromAnOddTerminalState : public testing::TestWithParam<OddState> {};

TEST_P(FromAnOddTerminalState, ShowsTheScreensReportAndFinalScreenOfACleanTerminal) {
  const OddState& state = GetParam();
  TerminalOptions odd;
  odd.preamble = state.preamble;
  VorlidanRun clean(state.failing, {});
  VorlidanRun run(state.failing, odd);
  ASSERT_TRUE(clean.terminal->WaitForText(kCredit, 10s));
  ASSERT_TRUE(run.terminal->WaitForText(kCredit, 10s));
  EXPECT_EQ(run.terminal->Screen(), clean.terminal->Screen()) << "the days screen";
  EXPECT_EQ(run.terminal->StyledScreen(), clean.terminal->StyledScreen()) << "the days screen's character set";
  if (state.failing) {
    ASSERT_TRUE(clean.terminal->WaitForText(kKeyWait, 20s));
    ASSERT_TRUE(run.terminal->WaitForText(kKeyWait, 20s));
    EXPECT_TRUE(HasRowStartingWith(clean.terminal->Screen(), kReport));
    EXPECT_EQ(run.terminal->Screen(), clean.terminal->Screen()) << "the report and the key wait";
    EXPECT_EQ(run.terminal->StyledScreen(), clean.terminal->StyledScreen()) << "the report's character set";
    // Keys typed before the wait has begun are discarded.
    ASSERT_TRUE(testing_support::WaitUntilWaitingForAKey(clean.terminal->ProgramPid(), 10s));
    ASSERT_TRUE(testing_support::WaitUntilWaitingForAKey(run.terminal->ProgramPid(), 10s));
    clean.terminal->SendKeys({"x"});
    run.terminal->SendKeys({"x"});
  }
  ASSERT_TRUE(clean.terminal->WaitForExit(30s));
  ASSERT_TRUE(run.terminal->WaitForExit(30s));
  EXPECT_EQ(run.terminal->Screen(), clean.terminal->Screen()) << "the final screen";
  EXPECT_EQ(run.terminal->StyledScreen(), clean.terminal->StyledScreen()) << "the final screen's character set";
  EXPECT_EQ(clean.terminal->Screen().at(6).find("This was a day you have selected") != std::string::npos,
            !state.failing);
  testing_support::ExpectCursorAtRow24AndSettingsRestored(*run.terminal);
}

INSTANTIATE_TEST_SUITE_P(EarlierPrograms, FromAnOddTerminalState,
                         testing::Values(OddState{"ScrollRegionWithOriginMode", "printf '\\033[5;10r\\033[?6h'", false},
                                         OddState{"ScrollRegionWithAFailingRun", "printf '\\033[5;10r'", true},
                                         OddState{"InsertMode", "printf 'old text\\033[4h'", false},
                                         OddState{"InsertModeWithAFailingRun", "printf '\\033[4h'", true},
                                         OddState{"LineDrawingInG0", "printf '\\033(0'", false},
                                         OddState{"LineDrawingInG1ShiftedOut", "printf '\\033)0\\016'", false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(SharedTerminal, TextThatAnotherProcessWritesDuringThePauseIsGoneOnTheNextScreen) {
  VorlidanRun clean(false, {});
  VorlidanRun run(false, {});
  ASSERT_TRUE(run.terminal->WaitForText(kCredit, 10s));
  run.terminal->WriteFromOutside("\r\n\aBroadcast message from root: the system goes down at noon\r\n");
  ASSERT_TRUE(run.terminal->WaitForText("the system goes down", 5s));
  ASSERT_TRUE(clean.terminal->WaitForExit(30s));
  ASSERT_TRUE(run.terminal->WaitForExit(30s));
  EXPECT_EQ(run.terminal->Screen(), clean.terminal->Screen());
}

// No value ever reaches the terminal as a control sequence, also where the
// plain lines are written to it: a dumb terminal, or one that names no type
// and answers no size.
class OnAPlainTerminal : public testing::TestWithParam<const char*> {};

TEST_P(OnAPlainTerminal, ValuesShowAsGlyphsAndNoEscapeReachesTheTerminal) {
  TerminalOptions options;
  options.preamble = GetParam();
  options.recordOutput = true;
  VorlidanRun run(
      false, options,
      {"MAILDAY1=\x1b]2;PWNED\x07", "MAILDAY2=\x1b#8", "MAILDAY3=\x1bP+q544e\x1b\\", "MAILDAY4=\x1b[5;5H\x1b[2J"});
  ASSERT_TRUE(run.terminal->WaitForExit(30s));
  EXPECT_EQ(run.terminal->ExitStatus(), 0);
  const std::string output = run.terminal->Output();
  EXPECT_NE(output.find("And today is FRIDAY"), std::string::npos);
  EXPECT_NE(output.find("]2;PWNED"), std::string::npos);  // shown, as glyphs around it
  EXPECT_EQ(output.find('\x1b'), std::string::npos);
  EXPECT_EQ(output.find('\x07'), std::string::npos);
  EXPECT_EQ(run.terminal->Query("#{pane_title}").find("PWNED"), std::string::npos);
  EXPECT_NE(run.terminal->Screen().at(0).find("V O R L I D A N"), std::string::npos) << "the screen was not filled";
}

INSTANTIATE_TEST_SUITE_P(PlainTerminals, OnAPlainTerminal,
                         testing::Values("export TERM=dumb", "unset TERM; stty rows 0 cols 0"), [](const auto& param) {
                           return std::string(param.index == 0 ? "Dumb" : "WithoutTypeOrSize");
                         });

TEST(SharedTerminal, AResizeDuringTheKeyWaitKeepsTheReportOnTheFinalScreen) {
  VorlidanRun run(true, {});
  ASSERT_TRUE(run.terminal->WaitForText(kKeyWait, 20s));
  run.terminal->Resize(30, 90);
  ASSERT_TRUE(testing_support::WaitUntilWaitingForAKey(run.terminal->ProgramPid(), 10s));
  run.terminal->SendKeys({"x"});
  ASSERT_TRUE(run.terminal->WaitForExit(10s));
  const auto screen = run.terminal->Screen();
  EXPECT_TRUE(HasRowStartingWith(screen, kReport));
  EXPECT_TRUE(HasRowStartingWith(screen, kKeyWait));
}

// Stopped during the first pause and continued in the background, the run
// fails and reaches its key wait there: it stops for input as job control
// does; once brought back, one key, not echoed, ends the wait.
TEST(UnderJobControl, AKeyWaitReachedInTheBackgroundTakesOneUnechoedKeyAfterFg) {
  ScratchDirectory directory;
  std::filesystem::create_directory(directory.File("MAILGET.TXT"));
  TerminalOptions options;
  options.workDirectory = directory.Path();
  const std::string stoppedForInput =
      "bg > /dev/null; while ! grep -q 'State:.*T (stopped)' /proc/$(cat program.pid)/status; do sleep 0.1; done; "
      "fg > /dev/null";
  TmuxTerminal terminal(UnderJobControl(stoppedForInput, ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY"}, kFriday)),
                        options);
  ASSERT_TRUE(terminal.WaitForText(kCredit, 10s));
  const int pid = ProgramPid(directory);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  ASSERT_TRUE(terminal.WaitForText(kKeyWait, 20s));
  ASSERT_TRUE(WaitForState(pid, true, 'S', 20s)) << "never back in the foreground, waiting for a key";
  ASSERT_TRUE(terminal.WaitForEcho(false, 10s)) << "back in the foreground without its settings";
  terminal.SendKeys({"q"});
  ASSERT_TRUE(terminal.WaitForExit(5s)) << "one key did not end the wait";
  EXPECT_EQ(terminal.ExitStatus(), 0);
  for (const auto& row : terminal.Screen()) {
    EXPECT_EQ(row.find(kKeyWait + "q"), std::string::npos) << "the key was echoed";
  }
  EXPECT_TRUE(terminal.SettingsRestored());
}

TEST(UnderJobControl, StoppedAndBroughtBackDuringAPauseEchoesNoKeyAndEndsOnTheUndisturbedScreen) {
  VorlidanRun clean(false, {});
  ScratchDirectory directory;
  TerminalOptions options;
  options.workDirectory = directory.Path();
  options.recordOutput = true;
  TmuxTerminal terminal(UnderJobControl("echo; echo 'the shell had the terminal'; touch stopped; fg > /dev/null",
                                        ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY"}, kFriday)),
                        options);
  ASSERT_TRUE(terminal.WaitForText(kCredit, 10s));
  const int pid = ProgramPid(directory);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  ASSERT_TRUE(testing_support::WaitUntil([&] { return std::filesystem::exists(directory.File("stopped")); }, 10s))
      << "the shell never took the terminal";
  ASSERT_TRUE(WaitForState(pid, true, 'S', 10s)) << "never brought back";
  ASSERT_TRUE(terminal.WaitForEcho(false, 10s)) << "brought back without its settings";
  // Brought back, it draws its screen anew at once over what the shell
  // wrote meanwhile: the shell's line goes while the first screen is up.
  EXPECT_TRUE(testing_support::WaitUntil([&] { return !terminal.Holds("the shell had the terminal"); }, 10s));
  EXPECT_FALSE(terminal.Holds("This was a day you have selected")) << "gone only with the next screen";
  terminal.SendKeys({"a", "b", "c"});
  ASSERT_TRUE(clean.terminal->WaitForExit(30s));
  ASSERT_TRUE(terminal.WaitForExit(30s));
  EXPECT_EQ(terminal.Screen(), clean.terminal->Screen());
  EXPECT_EQ(ReadBytes(directory.File("MAILGET.TXT")), kMailTriggerLine);
  EXPECT_TRUE(terminal.SettingsRestored());
  // Everything was drawn anew twice, at the start and once back: the
  // trigger screen and the end drew only what changed.
  std::string output;
  EXPECT_TRUE(testing_support::WaitUntil(
      [&] {
        output = terminal.Output();
        return output.find("\x1b[?25h") != std::string::npos;
      },
      5s))
      << "the cursor was never shown again in what the pane received";
  EXPECT_EQ(Occurrences(output, kDrawnAnew), 2);
}

// vorlidan on a Friday, redirected and started in the background with
// tostop on, as the example script calls it (its pid in program.pid).
std::vector<std::string> RedirectedBackgroundRunWithTostop() {
  std::vector<std::string> argv = {
      "sh", "-c", "stty tostop; set -m; \"$@\" > /dev/null < /dev/null & echo $! > program.pid; wait $!; stty -tostop",
      "sh"};
  const auto program = ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY"}, kFriday);
  argv.insert(argv.end(), program.begin(), program.end());
  return argv;
}

// With tostop, a redirected run in the background, as the example script
// calls it, must neither stop nor touch the terminal the user works in.
TEST(UnderJobControl, ARedirectedBackgroundRunWithTostopDecidesAndLeavesTheDisplayAlone) {
  ScratchDirectory directory;
  TerminalOptions options;
  options.workDirectory = directory.Path();
  // The user's program has hidden the cursor: it stays hidden.
  options.preamble = "printf 'the user works here\\033[?25l'";
  TmuxTerminal terminal(RedirectedBackgroundRunWithTostop(), options);
  ASSERT_TRUE(terminal.WaitForExit(25s)) << "the run stopped or never ended";
  EXPECT_EQ(ReadBytes(directory.File("MAILGET.TXT")), kMailTriggerLine);
  EXPECT_EQ(terminal.Screen(), testing_support::ScreenWith({{1, 1, "the user works here"}}));
  EXPECT_FALSE(terminal.Cursor().visible) << "a run that never drew showed the cursor";
  EXPECT_TRUE(terminal.SettingsRestored());
}

// The same run ended by a signal during its first pause: its end shows no
// cursor either, since it never hid one.
TEST(UnderJobControl, ARedirectedBackgroundRunEndedByASignalLeavesAHiddenCursorHidden) {
  ScratchDirectory directory;
  TerminalOptions options;
  options.workDirectory = directory.Path();
  options.preamble = "printf 'the user works here\\033[?25l'";
  TmuxTerminal terminal(RedirectedBackgroundRunWithTostop(), options);
  const int pid = ProgramPid(directory);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForState(pid, false, 'S', 10s)) << "never seen in its pause";
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_TRUE(terminal.WaitForExit(10s)) << "still running after the signal";
  EXPECT_EQ(terminal.Screen(), testing_support::ScreenWith({{1, 1, "the user works here"}}));
  EXPECT_FALSE(terminal.Cursor().visible) << "a run that never drew showed the cursor at its signal's end";
  EXPECT_TRUE(terminal.SettingsRestored());
}

// A window resized during the first pause is drawn anew once, at once for
// its new size; the trigger screen and the end draw only what changed.
TEST(SharedTerminal, AResizeDuringAPauseDrawsEverythingAnewOnceOnly) {
  ScratchDirectory directory;
  TerminalOptions options;
  options.workDirectory = directory.Path();
  options.recordOutput = true;
  TmuxTerminal terminal(ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY"}, kFriday), options);
  ASSERT_TRUE(terminal.WaitForText(kCredit, 10s));
  terminal.Resize(24, 80);
  ASSERT_TRUE(terminal.WaitForExit(30s));
  EXPECT_EQ(terminal.ExitStatus(), 0);
  EXPECT_EQ(ReadBytes(directory.File("MAILGET.TXT")), kMailTriggerLine);
  std::string output;
  EXPECT_TRUE(testing_support::WaitUntil(
      [&] {
        output = terminal.Output();
        return output.find("\x1b[?25h") != std::string::npos;
      },
      5s))
      << "the cursor was never shown again in what the pane received";
  EXPECT_EQ(Occurrences(output, kDrawnAnew), 2);
}

TEST(SharedTerminal, AKeyWaitOnANonBlockingTerminalStillWaitsForAKey) {
  TerminalOptions options;
  options.preamble =
      "/usr/bin/python3 -c 'import fcntl, os; fcntl.fcntl(0, fcntl.F_SETFL, fcntl.fcntl(0, fcntl.F_GETFL) | "
      "os.O_NONBLOCK)'";
  VorlidanRun run(true, options);
  ASSERT_TRUE(run.terminal->WaitForText(kKeyWait, 20s));
  EXPECT_FALSE(run.terminal->WaitForExit(1s)) << "the key wait did not wait";
  run.terminal->SendKeys({"x"});
  ASSERT_TRUE(run.terminal->WaitForExit(5s));
  EXPECT_EQ(run.terminal->ExitStatus(), 0);
}

// A paste longer than the terminal's input buffer, made during a pause:
// what is still arriving at the end never reaches the shell, and on a
// failing run it does not end the key wait.
std::string LongPasteEndingInACommand(int lines) {
  std::string paste;
  for (int line = 0; line < lines; ++line) {
    paste += std::string(79, 'x') + "\n";
  }
  return paste + "touch PWNED\n";
}

TEST(SharedTerminal, ALongPasteDuringAPauseNeverReachesTheShell) {
  TerminalOptions options;
  // A shell that reads commands from the terminal once the run has ended.
  options.postamble = "timeout --foreground 3 sh > /dev/null 2>&1";
  VorlidanRun run(false, options);
  ASSERT_TRUE(run.terminal->WaitForText("This was a day you have selected", 15s));
  run.terminal->Paste(LongPasteEndingInACommand(100));  // 8 KB
  ASSERT_TRUE(run.terminal->WaitForExit(20s));
  EXPECT_FALSE(std::filesystem::exists(run.directory.File("PWNED")));
  EXPECT_TRUE(run.terminal->SettingsRestored());
}

TEST(SharedTerminal, ALongPasteDuringAPauseDoesNotEndTheKeyWait) {
  VorlidanRun run(true, {});
  ASSERT_TRUE(run.terminal->WaitForText(kCredit, 10s));
  // 120 KB: more than the terminal holds, so that some of it is still
  // arriving when the key wait discards what was typed.
  run.terminal->Paste(LongPasteEndingInACommand(1500));
  ASSERT_TRUE(run.terminal->WaitForText(kKeyWait, 20s));
  EXPECT_FALSE(run.terminal->WaitForExit(1500ms)) << "the paste ended the key wait";
  run.terminal->SendKeys({"x"});
  ASSERT_TRUE(run.terminal->WaitForExit(5s));
}

}  // namespace
