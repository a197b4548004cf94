// Real faults of the trigger file, end to end with the real programs: each
// ends with the fatal error report and exit status 0.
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
#include "support/terminal_expectations.hpp"
#include "support/tmux_terminal.hpp"

namespace {

using namespace std::chrono_literals;
using program_tests::kBexmundo;
using program_tests::kFriday;
using program_tests::kVorlidan;
using program_tests::ProgramArgv;
using program_tests::ReadBytes;
using program_tests::ScratchDirectory;
using program_tests::WriteBytes;
using testing_support::TerminalOptions;
using testing_support::TmuxTerminal;

bool Have(const std::string& command) {
  return std::system(("command -v " + command + " > /dev/null 2>&1").c_str()) == 0;
}

// The report line as it stands in the redirected stream, location aside.
std::string ReportStart(const std::string& message, const std::string& module) {
  return "\r\n" + message + " in module " + module + " at address ";
}

// Everything up to the report is the days screen; nothing follows the report.
void ExpectReportAfterTheDaysScreen(const std::string& output, const std::string& message, const std::string& module) {
  const auto at = output.find(ReportStart(message, module));
  ASSERT_NE(at, std::string::npos) << output;
  EXPECT_NE(output.rfind("And today is FRIDAY\r\n", at), std::string::npos);
  const std::string rest = output.substr(at + ReportStart(message, module).size());
  EXPECT_EQ(rest.size(), 11U) << rest;  // "XXXX:YYYY" 13 10
  EXPECT_EQ(rest.substr(9), "\r\n");
  EXPECT_EQ(output.find("This was a day"), std::string::npos);
}

TEST(TriggerFileFaults, ReadOnlyFileOnATerminalReportsThenWaitsForAKey) {
  if (!Have("setpriv")) {
    GTEST_SKIP() << "setpriv is missing: a read-only file cannot be made to refuse root";
  }
  ScratchDirectory directory;
  WriteBytes(directory.File("MAILGET.TXT"), "keep me");
  std::filesystem::permissions(directory.File("MAILGET.TXT"), std::filesystem::perms(0444));
  TerminalOptions options;
  options.workDirectory = directory.Path();
  TmuxTerminal terminal(ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY"}, kFriday, true), options);
  ASSERT_TRUE(terminal.WaitForText("Hit any key to return to system", 20s));
  auto screen = terminal.Screen();
  ASSERT_EQ(screen.size(), 25U);
  const std::string report = "Path/File access error in module VORLIDAN at address ";
  EXPECT_EQ(screen[22].substr(0, report.size()), report);
  EXPECT_EQ(screen[22].substr(62), "rigger developers");  // the credit line's first 8 covered
  EXPECT_EQ(screen[24], "Hit any key to return to system");
  EXPECT_FALSE(terminal.Cursor().visible);
  std::this_thread::sleep_for(1s);  // keys typed during the wait's first moment are discarded
  terminal.SendKeys({"Enter"});
  ASSERT_TRUE(terminal.WaitForExit(5s));
  EXPECT_EQ(terminal.ExitStatus(), 0);
  testing_support::ExpectCursorAtRow24AndSettingsRestored(terminal);
  EXPECT_EQ(ReadBytes(directory.File("MAILGET.TXT")), "keep me");
}

TEST(TriggerFileFaults, ReadOnlyFileRedirectedReportsWithoutAKeyWait) {
  if (!Have("setpriv")) {
    GTEST_SKIP() << "setpriv is missing: a read-only file cannot be made to refuse root";
  }
  ScratchDirectory directory;
  WriteBytes(directory.File("PACKIT.TXT"), "keep me");
  std::filesystem::permissions(directory.File("PACKIT.TXT"), std::filesystem::perms(0444));
  const std::string output = directory.File("out.bin");
  EXPECT_EQ(program_tests::RunWithoutTerminal(ProgramArgv(kBexmundo, {"PACKDAY2=friday"}, kFriday, true),
                                              directory.Path(), output),
            0);
  ExpectReportAfterTheDaysScreen(ReadBytes(output), "Path/File access error", "BEXMUNDO");
  EXPECT_EQ(ReadBytes(output).find("Hit any key"), std::string::npos);
  EXPECT_EQ(ReadBytes(directory.File("PACKIT.TXT")), "keep me");
}

struct FaultCase {
  const char* name;
  const char* needs;     // a command the case needs
  const char* preamble;  // shell lines run in the scratch directory first
  const char* message;
  const char* unchangedContent;  // what MAILGET.TXT must still hold, if anything
};

class RedirectedFault : public testing::TestWithParam<FaultCase> {};

TEST_P(RedirectedFault, EndsWithTheReportAndExitStatus0) {
  const auto& c = GetParam();
  if (!Have(c.needs)) {
    GTEST_SKIP() << c.needs << " is missing on this machine";
  }
  ScratchDirectory directory;
  const std::string output = directory.File("out.bin");
  const int status =
      // The leak check at exit needs descriptors of its own.
      program_tests::RunWithoutTerminal(
          ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY", "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"}, kFriday),
          directory.Path(), output, c.preamble);
  if (std::filesystem::exists(directory.File("locker.pid"))) {
    ::kill(std::atoi(ReadBytes(directory.File("locker.pid")).c_str()), SIGTERM);
  }
  EXPECT_EQ(status, 0);
  ExpectReportAfterTheDaysScreen(ReadBytes(output), c.message, "VORLIDAN");
  if (c.unchangedContent != nullptr) {
    EXPECT_EQ(ReadBytes(directory.File("MAILGET.TXT")), c.unchangedContent);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RedirectedFault,
    testing::Values(
        FaultCase{"DirectoryOfThatName", "mkdir", "mkdir MAILGET.TXT &&", "Path/File access error", nullptr},
        FaultCase{"LinkToAFullDevice", "ln", "ln -s /dev/full MAILGET.TXT &&", "Disk full", nullptr},
        FaultCase{"FileLockedByAnotherProcess", "flock",
                  "printf 'locked' > MAILGET.TXT && { flock MAILGET.TXT sleep 20 </dev/null >/dev/null 2>&1 & "
                  "echo $! > locker.pid; } && sleep 0.5 &&",
                  "Permission denied", "locked"},
        FaultCase{"CurrentDirectoryRemoved", "rmdir", "mkdir gone && cd gone && rmdir ../gone &&", "Path not found",
                  nullptr},
        // The limit is lowered while the first pause runs: the program holds
        // standard input, output and error, and no descriptor is left.
        FaultCase{"NoFreeFileHandle", "prlimit",
                  "{ (sleep 2; prlimit --pid \"$(cat program.pid)\" --nofile=3:3) </dev/null >/dev/null 2>&1 & } &&",
                  "Too many files", nullptr}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
