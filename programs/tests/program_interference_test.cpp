// What the operator's shell, terminal and job control do around a run: an
// ignored hangup stays ignored, a closed standard output never lets a value
// reach the terminal raw, a run stopped and continued in the background
// finishes.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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
using program_tests::kVorlidan;
using program_tests::ProgramArgv;
using program_tests::ReadBytes;
using program_tests::ScratchDirectory;
using testing_support::TerminalOptions;
using testing_support::TmuxTerminal;

using program_tests::kMailTriggerLine;

using testing_support::Running;

bool WaitUntilEnded(int pid, std::chrono::seconds timeout) {
  return testing_support::WaitUntil([pid] { return !Running(pid); }, timeout, 50ms);
}

TEST(ProgramsAmongJobs, HangupIgnoredAtStartStaysIgnoredAndTheRunFinishesWithoutItsTerminal) {
  ScratchDirectory directory;
  TerminalOptions options;
  options.workDirectory = directory.Path();
  options.preamble = "trap '' HUP";  // as nohup does
  const auto start = std::chrono::steady_clock::now();
  TmuxTerminal terminal(ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY"}, kFriday), options);
  ASSERT_TRUE(terminal.WaitForText(program_tests::kCreditLine, 10s));
  const int pid = terminal.ProgramPid();
  ASSERT_GT(pid, 0);
  // Ignored, a hangup is discarded as it is sent: it can never end the run.
  ASSERT_TRUE(testing_support::Ignores(pid, SIGHUP)) << "the run no longer ignores a hangup";
  ASSERT_EQ(::kill(pid, SIGHUP), 0);
  ASSERT_TRUE(Running(pid)) << "the ignored hangup ended the run";
  terminal.Close();  // the terminal goes away, as when its window is closed
  ASSERT_TRUE(WaitUntilEnded(pid, 30s));
  EXPECT_GT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 12.0);
  EXPECT_EQ(ReadBytes(directory.File("MAILGET.TXT")), kMailTriggerLine);
}

// The same in the key wait after a report: the terminal gone, no key can
// come, and the wait ends instead of looking for one for ever.
TEST(ProgramsAmongJobs, HangupIgnoredAtStartEndsAKeyWaitWhoseTerminalIsGone) {
  ScratchDirectory directory;
  std::filesystem::create_directory(directory.File("MAILGET.TXT"));  // the file cannot be made: a report
  TerminalOptions options;
  options.workDirectory = directory.Path();
  options.preamble = "trap '' HUP";
  TmuxTerminal terminal(ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY"}, kFriday), options);
  ASSERT_TRUE(terminal.WaitForText("Hit any key to return to system", 20s));
  const int pid = terminal.ProgramPid();
  ASSERT_TRUE(testing_support::WaitUntilWaitingForAKey(pid, 10s));
  terminal.Close();
  EXPECT_TRUE(WaitUntilEnded(pid, 10s)) << "the key wait goes on without its terminal";
}

TEST(ProgramsAmongJobs, ClosedStandardOutputIsARedirectedRunAndNoValueReachesTheTerminal) {
  ScratchDirectory directory;
  TerminalOptions options;
  options.workDirectory = directory.Path();
  options.closeStandardOutput = true;
  // A window title and a clipboard (paste buffer) escape in the values. The
  // real date: libfaketime opens a descriptor of its own at start, which
  // would take the place of the closed one.
  TmuxTerminal terminal({"env", "MAILDAY1=" + program_tests::TodaysName(), "MAILDAY2=\x1b]2;PLANTED TITLE\x07",
                         "MAILDAY3=\x1b]52;c;cGxhbnRlZA==\x07", kVorlidan.path},
                        options);
  ASSERT_TRUE(terminal.WaitForExit(30s));
  EXPECT_EQ(terminal.ExitStatus(), 0);
  EXPECT_EQ(terminal.Query("#{pane_title}").find("PLANTED"), std::string::npos);
  EXPECT_EQ(terminal.Buffers(), "");
  EXPECT_EQ(terminal.Screen(), testing_support::ScreenWith({}));  // a redirected run leaves it blank
  EXPECT_TRUE(terminal.Cursor().visible);
  EXPECT_TRUE(terminal.SettingsRestored());
  EXPECT_EQ(ReadBytes(directory.File("MAILGET.TXT")), kMailTriggerLine);
}

TEST(ProgramsAmongJobs, StoppedThenContinuedInTheBackgroundFinishesAndRestoresTheTerminal) {
  ScratchDirectory directory;
  TerminalOptions options;
  options.workDirectory = directory.Path();
  // A shell with job control runs the program as its foreground job; once
  // the job is stopped it takes the terminal back with its own settings
  // (an interactive shell's line editing would set them), continues the
  // job in the background as `bg` at a prompt does, and records the
  // settings once the job has written its file, in its second pause: the
  // job must not have put raw mode on a terminal that is not its own now.
  std::vector<std::string> argv = {"sh", "-c",
                                   "shell=$(stty -g); set -m; sh -c 'echo $$ > program.pid; exec \"$@\"' sh \"$@\"; "
                                   "stty \"$shell\"; bg > /dev/null 2>&1; "
                                   "until [ -e MAILGET.TXT ]; do sleep 0.05; done; stty -g > during; "
                                   "[ \"$(cat during)\" = \"$shell\" ] && echo same > during; wait",
                                   "sh"};
  const auto program = ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY"}, kFriday);
  argv.insert(argv.end(), program.begin(), program.end());
  TmuxTerminal terminal(argv, options);
  ASSERT_TRUE(terminal.WaitForText(program_tests::kCreditLine, 10s));
  const int pid = std::atoi(ReadBytes(directory.File("program.pid")).c_str());
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  ASSERT_TRUE(terminal.WaitForExit(30s)) << "the run never finished in the background";
  EXPECT_EQ(terminal.ExitStatus(), 0);
  EXPECT_EQ(ReadBytes(directory.File("during")), "same\n") << "raw mode from the background";
  EXPECT_EQ(ReadBytes(directory.File("MAILGET.TXT")), kMailTriggerLine);
  EXPECT_EQ(terminal.Screen().at(6), std::string(14, ' ') + "This was a day you have selected to do a MAIL transfer");
  testing_support::ExpectCursorAtRow24AndSettingsRestored(terminal);
}

}  // namespace
