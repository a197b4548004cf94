// Both programs in a real terminal (tmux at 80x25), on a date chosen with
// faketime: the screens exactly as a person sees them, the trigger file's
// bytes, and the redirected stream.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "program_runs.hpp"
#include "support/processes.hpp"
#include "support/rows.hpp"
#include "support/terminal_expectations.hpp"
#include "support/tmux_terminal.hpp"
#include "support/wait_until.hpp"

namespace {

using namespace std::chrono_literals;
using program_tests::kBexmundo;
using program_tests::kFriday;
using program_tests::kTuesday;
using program_tests::kVorlidan;
using program_tests::Program;
using program_tests::ProgramArgv;
using program_tests::ReadBytes;
using program_tests::ScratchDirectory;
using testing_support::ScreenWith;
using testing_support::TerminalOptions;
using testing_support::TmuxTerminal;

const std::string& kCredit = program_tests::kCreditLine;
// Both closing screens of both programs carry this line on row 16, under the courtesy line on row
// 15.
const std::string kContact = "Questions or ideas? Leave a message for the SYSOP of this BBS";
const std::string kCourtesy = "This program was brought to you courtesy of GLOSSWYN BBS";

// The finished screens: everything written above row 25 one row higher.
struct Screens {
  // The first screen, compared while the program pauses on it, so a test must read it before it
  // waits for the exit.
  std::vector<std::string> days;
  // The last screen on a chosen day, still on the display after the program has ended.
  std::vector<std::string> trigger;
  std::vector<std::string> skip;
};

// Each entry is row, column and text. `chosen` needs four elements, one for each variable in
// order, in the upper case that the program shows; an empty one leaves its row blank. Both
// parameters feed the days screen alone.
Screens VorlidanScreens(const std::vector<std::string>& chosen, const std::string& today) {
  return {ScreenWith({{5, 28, "V O R L I D A N    1 . 0"},
                      {9, 13, "You have chosen the following 4 days to get your mail"},
                      {12, 35, chosen[0]},
                      {13, 35, chosen[1]},
                      {14, 35, chosen[2]},
                      {15, 35, chosen[3]},
                      {18, 29, "And today is " + today},
                      {25, 55, kCredit}}),
          ScreenWith({{3, 28, "V O R L I D A N    1 . 0"},
                      {7, 15, "This was a day you have selected to do a MAIL transfer"},
                      {9, 9, "The file MAILGET.TXT was created for you to use in a batch file"},
                      {11, 17, "It should be erased immediately after use !"},
                      {15, 11, kCourtesy},
                      {16, 9, kContact},
                      {25, 55, kCredit}}),
          ScreenWith({{3, 28, "V O R L I D A N    1 . 0"},
                      {9, 12, "This was not one of the days you chose to get your mail"},
                      {11, 13, "Thus you have saved SYSTEM DOWN TIME and a phone call"},
                      {15, 11, kCourtesy},
                      {16, 9, kContact},
                      {25, 55, kCredit}})};
}

// As above with two slots, on rows 13 and 15, so `chosen` needs two elements; the indexing does
// not check this.
Screens BexmundoScreens(const std::vector<std::string>& chosen, const std::string& today) {
  return {ScreenWith({{5, 28, "R U D A R I D E    1 . 0"},
                      {9, 8, "You have chosen the following 2 days to pack your message bases"},
                      {13, 35, chosen[0]},
                      {15, 35, chosen[1]},
                      {18, 29, "And today is " + today},
                      {25, 55, kCredit}}),
          ScreenWith({{3, 28, "R U D A R I D E    1 . 0"},
                      {7, 15, "This was a day you have selected to PACK files"},
                      {9, 9, "The file PACKIT.TXT was created for you to use in a batch file"},
                      {11, 17, "It should be erased immediately after use !"},
                      {15, 11, kCourtesy},
                      {16, 9, kContact},
                      {25, 55, kCredit}}),
          ScreenWith({{3, 28, "R U D A R I D E    1 . 0"},
                      {9, 10, "This was not one of the days you chose to PACK your files"},
                      {11, 6, "Thus you have saved SYSTEM DOWN TIME and added to your DISK'S LIFE"},
                      {15, 11, kCourtesy},
                      {16, 9, kContact},
                      {25, 55, kCredit}})};
}

// The ASSERT returns from this function only: after a timeout the calling test still goes on to
// its own comparisons.
void ExpectCleanEnd(TmuxTerminal& terminal) {
  ASSERT_TRUE(terminal.WaitForExit(30s));
  EXPECT_EQ(terminal.ExitStatus(), 0);
  testing_support::ExpectCursorAtRow24AndSettingsRestored(terminal);
}

TEST(VorlidanInTerminal, ChosenDayShowsDaysScreenThenWritesTheFileAndShowsTheTriggerScreen) {
  ScratchDirectory directory;
  TerminalOptions options;
  options.workDirectory = directory.Path();
  // A fixed umask makes the mode checked below independent of the tester's own: 0666 without the
  // bits of 027 is 0640, where 022 would give 0644.
  options.preamble = "umask 027";
  // Slots 2 and 4 are filled and must stay in their places, with rows 12 and 14 blank between
  // them. The lower-case friday must still match the faked Friday.
  TmuxTerminal terminal(ProgramArgv(kVorlidan, {"MAILDAY2=Monday", "MAILDAY4=friday"}, kFriday), options);
  const auto screens = VorlidanScreens({"", "MONDAY", "", "FRIDAY"}, "FRIDAY");
  // The credit stands on the bottom row. Waiting for it keeps the comparison from catching a
  // half-drawn screen, and the pause that follows leaves time to look.
  ASSERT_TRUE(terminal.WaitForText(kCredit, 10s));
  EXPECT_EQ(terminal.Screen(), screens.days);
  EXPECT_FALSE(terminal.Cursor().visible);
  EXPECT_FALSE(std::filesystem::exists(directory.File("MAILGET.TXT")));  // not before the pause
  ExpectCleanEnd(terminal);
  // Read only after the exit, when the second screen has replaced the days screen.
  EXPECT_EQ(terminal.Screen(), screens.trigger);
  EXPECT_EQ(ReadBytes(directory.File("MAILGET.TXT")), program_tests::kMailTriggerLine);
  EXPECT_EQ(program_tests::Mode(directory.File("MAILGET.TXT")), 0640U);  // 0666 less the umask
}

TEST(VorlidanInTerminal, OtherDayShowsTheSkipScreenAndLeavesALeftoverFileAlone) {
  ScratchDirectory directory;
  // Known contents, so that a skipped day which emptied, rewrote or erased the file would show in
  // the last check.
  program_tests::WriteBytes(directory.File("MAILGET.TXT"), "left over from yesterday");
  TerminalOptions options;
  options.workDirectory = directory.Path();
  // The only entry that names the faked Tuesday is mailday3, in lower case. The skip screen
  // therefore shows that the case of a variable's name counts, although the case of its value does
  // not.
  TmuxTerminal terminal(ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY ", "MAILDAY2=fri", "mailday3=tuesday"}, kTuesday),
                        options);
  ExpectCleanEnd(terminal);
  // The blank days and the empty today do not matter here, since the skip screen uses neither.
  EXPECT_EQ(terminal.Screen(), VorlidanScreens({"", "", "", ""}, "").skip);
  EXPECT_EQ(ReadBytes(directory.File("MAILGET.TXT")), "left over from yesterday");
}

TEST(BexmundoInTerminal, ChosenDayCutsALongerFileToTheLineAndKeepsItsPermissions) {
  ScratchDirectory directory;
  // Longer than the 71 bytes of the trigger line: if the file were written over without being cut,
  // 429 of the x would remain after it.
  program_tests::WriteBytes(directory.File("PACKIT.TXT"), std::string(500, 'x'));
  // A mode that a newly created file would not get from a umask of 022 (0644) or 077 (0600), so
  // finding it again shows that the file was not replaced by one with default permissions.
  std::filesystem::permissions(directory.File("PACKIT.TXT"), std::filesystem::perms(0604));
  TerminalOptions options;
  options.workDirectory = directory.Path();
  // Only the second variable names today, in mixed case; one matching slot is enough to trigger.
  TmuxTerminal terminal(ProgramArgv(kBexmundo, {"PACKDAY1=wednesday", "PACKDAY2=TuEsDaY"}, kTuesday), options);
  const auto screens = BexmundoScreens({"WEDNESDAY", "TUESDAY"}, "TUESDAY");
  ASSERT_TRUE(terminal.WaitForText(kCredit, 10s));
  EXPECT_EQ(terminal.Screen(), screens.days);
  ExpectCleanEnd(terminal);
  EXPECT_EQ(terminal.Screen(), screens.trigger);
  EXPECT_EQ(ReadBytes(directory.File("PACKIT.TXT")),
            "\"This is Dummy File to Trigger PACK which should be erased after use\"\r\n");
  EXPECT_EQ(program_tests::Mode(directory.File("PACKIT.TXT")), 0604U);
}

TEST(BexmundoInTerminal, NoVariableSetShowsBlankDayRowsThenTheSkipScreen) {
  ScratchDirectory directory;
  TerminalOptions options;
  options.workDirectory = directory.Path();
  // Each -u pair takes a variable out of the environment instead of setting it to something, so a
  // value that the tester has set cannot reach the program.
  TmuxTerminal terminal(ProgramArgv(kBexmundo, {"-u", "PACKDAY1", "-u", "PACKDAY2"}, kFriday), options);
  ASSERT_TRUE(terminal.WaitForText(kCredit, 10s));
  EXPECT_EQ(terminal.Screen(), BexmundoScreens({"", ""}, "FRIDAY").days);
  ExpectCleanEnd(terminal);
  EXPECT_EQ(terminal.Screen(), BexmundoScreens({"", ""}, "").skip);
  EXPECT_FALSE(std::filesystem::exists(directory.File("PACKIT.TXT")));
}

// Standard output into a file: one line per write, each ending in 13 10.
TEST(ProgramsRedirected, WriteEveryScreenAsPlainLinesAndStillTrigger) {
  ScratchDirectory directory;
  const std::string output = directory.File("out.bin");
  // The value of MAILDAY3 is all that follows the first equals sign. It names no day, yet it is
  // shown in upper case like the others and does not stop slot 1 from triggering.
  EXPECT_EQ(program_tests::RunWithoutTerminal(ProgramArgv(kVorlidan, {"MAILDAY1=friday", "MAILDAY3=x=y"}, kFriday),
                                              directory.Path(), output),
            0);
  // Without a terminal there is no positioning: both screens follow each other, unset slots 2 and
  // 4 become empty lines, and the blank after "mail" is kept, which the screen comparisons do not
  // show.
  EXPECT_EQ(ReadBytes(output),
            "V O R L I D A N    1 . 0\r\n"
            "You have chosen the following 4 days to get your mail \r\n"
            "FRIDAY\r\n\r\nX=Y\r\n\r\n"
            "And today is FRIDAY\r\n" +
                kCredit + "\r\n" +
                "V O R L I D A N    1 . 0\r\n"
                "This was a day you have selected to do a MAIL transfer\r\n"
                "The file MAILGET.TXT was created for you to use in a batch file\r\n"
                "It should be erased immediately after use !\r\n" +
                kCourtesy + "\r\n" + kContact + "\r\n" + kCredit + "\r\n");
  EXPECT_EQ(ReadBytes(directory.File("MAILGET.TXT")).size(), 69U);
}

// Standard output into a pipe that nobody reads any more (a script's
// `vorlidan | head -c 0`): every write fails and is ignored, the run goes
// on to its trigger file and ends with exit status 0. The program is
// started with the signal of such a write at its default action, whatever
// the caller set.
TEST(ProgramsRedirected, IntoAPipeNobodyReadsStillTriggerAndEndWithExitStatus0) {
  ScratchDirectory directory;
  // The read end is closed before the fork, so that no process holds it. If the child inherited it
  // open, its writes would go into the pipe's buffer and succeed.
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  ::close(pipe[0]);
  const auto argv = ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY"}, kFriday, false, program_tests::Pauses::kFast);
  // Pointers into the strings of `argv`, which must stay alive and unchanged until the exec. The
  // cast is there because execvp takes pointers to non-const characters.
  std::vector<char*> words;
  for (const auto& word : argv) {
    words.push_back(const_cast<char*>(word.c_str()));
  }
  // execvp finds the end of the arguments by this null pointer.
  words.push_back(nullptr);
  // Taken before the fork, because getpid in the child would give the child's own number.
  const pid_t test = ::getpid();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child leaves this block only by the exec or by _exit, which skips the exit handlers and
  // buffered output copied from the test process. A failed setup ends with 127 and so fails the
  // status check.
  if (pid == 0) {
    testing_support::DieWithTest(test);
    ::signal(SIGPIPE, SIG_DFL);
    // If the open fails, the descriptor is -1, dup2 refuses it and the child ends with 127.
    const int input = ::open("/dev/null", O_RDONLY);
    // A session of its own: no controlling terminal to draw on.
    if (::setsid() < 0 || ::chdir(directory.Path().c_str()) != 0 || ::dup2(input, 0) < 0 || ::dup2(pipe[1], 1) < 0) {
      ::_exit(127);
    }
    ::execvp(words[0], words.data());
    ::_exit(127);
  }
  ::close(pipe[1]);
  int status = 0;
  // With WNOHANG waitpid returns 0 while the child runs and its pid once it has ended, so a run
  // that hangs cannot hang the test.
  const bool ended = testing_support::WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 30s);
  // Ends and reaps a child that is still running, so that neither a process nor a zombie is left
  // behind.
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  // Must come before the status check: a status still at its initial 0 would read as a normal exit
  // with 0.
  ASSERT_TRUE(ended) << "still running after 30 s";
  // WIFEXITED tells an exit from a death by SIGPIPE. The number printed is the raw wait status, so
  // an exit with 127 appears as 32512.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(ReadBytes(directory.File("MAILGET.TXT")), program_tests::kMailTriggerLine);
}

// A local date before 1583 (faked): the calendar refuses the year; its
// line, ended by 13 10, is all the run writes, at once, and nothing is
// triggered.
TEST(ProgramsRedirected, ADateBefore1583EndsWithTheCalendarsRefusalLine) {
  ScratchDirectory directory;
  const std::string output = directory.File("out.bin");
  // The steady clock is not moved by changes to the system's time, so the difference is the real
  // length of the run.
  const auto start = std::chrono::steady_clock::now();
  // The refusal is not reported in the exit status, which is 0 as after a normal run.
  EXPECT_EQ(program_tests::RunWithoutTerminal(
                ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY", "MAILDAY2=TUESDAY"}, "1500-06-15 10:00:00"),
                directory.Path(), output),
            0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the run paused";
  EXPECT_EQ(ReadBytes(output), "Date2Julian: Year is less than 1583\r\n");
  EXPECT_FALSE(std::filesystem::exists(directory.File("MAILGET.TXT")));
}

TEST(ProgramsRedirected, LeaveTheDisplayBlankWithTheCursorShown) {
  ScratchDirectory directory;
  TerminalOptions options;
  options.workDirectory = directory.Path();
  options.standardOutput = directory.File("out.bin");
  // Text put on the display beforehand, so that the blank screen expected below shows that the
  // program cleared it.
  options.preamble = "printf 'earlier text on the display'";
  TmuxTerminal terminal(ProgramArgv(kBexmundo, {"PACKDAY1=SUNDAY"}, kFriday), options);
  ASSERT_TRUE(terminal.WaitForExit(30s));
  EXPECT_EQ(terminal.ExitStatus(), 0);
  EXPECT_EQ(terminal.Screen(), ScreenWith({}));
  EXPECT_TRUE(terminal.Cursor().visible);
  EXPECT_TRUE(terminal.SettingsRestored());
  // The screen's text went to the file, while the display was only blanked.
  EXPECT_NE(ReadBytes(directory.File("out.bin")).find("This was not one of the days you chose to PACK your files\r\n"),
            std::string::npos);
}

// A window made smaller during the first pause: the next screen is drawn
// for the new size, nothing of it beyond the new edges and nothing left
// over from the old size.
TEST(VorlidanInTerminal, ResizedDuringAPauseDrawsTheNextScreenForTheNewSize) {
  ScratchDirectory directory;
  TerminalOptions options;
  options.workDirectory = directory.Path();
  TmuxTerminal terminal(ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY"}, kFriday), options);
  // Once the credit is there the first pause has begun, so the resize falls between the two
  // screens.
  ASSERT_TRUE(terminal.WaitForText(kCredit, 10s));
  terminal.Resize(20, 60);
  // ExpectCleanEnd does not fit here, because a window of 20 rows has no row 24 for the cursor.
  ASSERT_TRUE(terminal.WaitForExit(30s));
  EXPECT_EQ(terminal.ExitStatus(), 0);
  std::vector<std::string> expected;
  // The loop keeps the temporary Screens alive through its member. Rows 21 to 25 are dropped, the
  // credit with them, and the 63-character line on row 9 loses its end.
  for (const auto& row : VorlidanScreens({"FRIDAY", "", "", ""}, "FRIDAY").trigger) {
    if (expected.size() < 20) {
      const std::string cut = row.substr(0, 60);
      // A cut at column 60 can leave a blank at the end, which the rows of a captured screen do
      // not have.
      expected.push_back(testing_support::WithoutTrailingBlanks(cut));
    }
  }
  EXPECT_EQ(terminal.Screen(), expected);
  EXPECT_TRUE(terminal.Cursor().visible);
  EXPECT_TRUE(terminal.SettingsRestored());
}

// A terminal that says it is dumb gets the plain stream of a redirected
// run and not one escape sequence; a person is still asked for a key after
// a failure.
TEST(ProgramsOnAPlainTerminal, GetPlainLinesAndNoEscapeSequenceAndStillTheKeyWait) {
  ScratchDirectory directory;
  // A directory under the trigger file's name makes opening it for writing fail, even for root,
  // whom file permissions would not stop.
  std::filesystem::create_directory(directory.File("MAILGET.TXT"));
  TerminalOptions options;
  options.workDirectory = directory.Path();
  options.preamble = "export TERM=dumb";
  // The escape check needs the bytes as sent, since a captured screen shows only their effect.
  options.recordOutput = true;
  TmuxTerminal terminal(ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY"}, kFriday), options);
  ASSERT_TRUE(terminal.WaitForText("Hit any key to return to system", 20s));
  // Here the timeout is the expected result: a program that is still running after 300 ms is
  // waiting for the key.
  EXPECT_FALSE(terminal.WaitForExit(300ms)) << "no key wait";
  terminal.SendKeys({"Enter"});
  ASSERT_TRUE(terminal.WaitForExit(5s));
  // The failure to create the file does not change the exit status either.
  EXPECT_EQ(terminal.ExitStatus(), 0);
  EXPECT_TRUE(terminal.SettingsRestored());
  // As the terminal received it: its output processing makes each line
  // feed a carriage return and line feed, so 13 10 arrives as 13 13 10.
  const std::string output = terminal.Output();
  EXPECT_EQ(output.find('\x1b'), std::string::npos);
  const std::string days =
      "V O R L I D A N    1 . 0\r\r\n"
      "You have chosen the following 4 days to get your mail \r\r\n"
      "FRIDAY\r\r\n\r\r\n\r\r\n\r\r\n"
      "And today is FRIDAY\r\r\n" +
      kCredit + "\r\r\n";
  // A search backwards from position 0 can match only there, so this checks that the output begins
  // with the days screen.
  EXPECT_EQ(output.rfind(days, 0), 0U) << output;
  EXPECT_NE(output.find("\r\r\nPath/File access error in module VORLIDAN at address "), std::string::npos);
  // The search compares whole rows, so the line must start in the first column, not in column 13
  // as on the drawn screen.
  const auto screen = terminal.Screen();
  EXPECT_NE(std::find(screen.begin(), screen.end(), "You have chosen the following 4 days to get your mail"),
            screen.end());
}

}  // namespace
