// Real faults of the trigger file, end to end with the real programs: each
// ends with the fatal error report and exit status 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "program_runs.hpp"
#include "support/processes.hpp"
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
  EXPECT_NE(output.rfind("And today is ", at), std::string::npos);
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
  // Keys typed during the wait's first moment are discarded.
  ASSERT_TRUE(testing_support::WaitUntilWaitingForAKey(terminal.ProgramPid(), 10s));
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
  // The command words that the program's own run goes through, if any.
  std::vector<std::string> (*wrapper)() = nullptr;
  // Today's real date instead of the faked one, for a run that libfaketime
  // would disturb: it sets up shared memory of its own at start.
  bool realDate = false;
  // Real pauses for a case that acts during the first one.
  program_tests::Pauses pauses = program_tests::Pauses::kFast;
};

// A private mount namespace (and, for a user without the right to mount, a
// user namespace of its own) in which a small tmpfs is mounted on "medium"
// and filled; the program runs in it.
std::vector<std::string> OnAFullMedium() {
  std::vector<std::string> wrapper = {"unshare", "--mount"};
  if (::geteuid() != 0) {
    wrapper.emplace_back("--map-root-user");
  }
  wrapper.insert(wrapper.end(), {"sh", "-c",
                                 "mount -t tmpfs -o size=64k tmpfs medium && cd medium && "
                                 "{ cat /dev/zero > fill; } 2>/dev/null; exec \"$@\"",
                                 "sh"});
  return wrapper;
}

// A file size limit of zero for the program alone; its output reaches the
// file through a pipe, which the limit does not cover.
std::vector<std::string> WithAFileSizeLimitOfZero() {
  return {"sh", "-c", "\"$@\" | cat", "sh", "prlimit", "--fsize=0"};
}

bool CanMountATmpfs() {
  return std::system(::geteuid() == 0 ? "unshare --mount true 2>/dev/null"
                                      : "unshare --mount --map-root-user true 2>/dev/null") == 0;
}

class RedirectedFault : public testing::TestWithParam<FaultCase> {};

TEST_P(RedirectedFault, EndsWithTheReportAndExitStatus0) {
  const auto& c = GetParam();
  if (!Have(c.needs)) {
    GTEST_SKIP() << c.needs << " is missing on this machine";
  }
  if (c.wrapper == OnAFullMedium && !CanMountATmpfs()) {
    GTEST_SKIP() << "no mount namespace can be made here";
  }
  ScratchDirectory directory;
  const std::string output = directory.File("out.bin");
  // The leak check at exit needs descriptors of its own.
  auto argv = c.realDate
                  ? std::vector<std::string>{"env", "MAILDAY1=" + program_tests::TodaysName(),
                                             "ASAN_OPTIONS=detect_leaks=0", kVorlidan.path}
                  : ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY", "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"},
                                kFriday, false, c.pauses);
  if (c.wrapper != nullptr) {
    const auto wrapper = c.wrapper();
    argv.insert(argv.begin(), wrapper.begin(), wrapper.end());
  }
  const int status = program_tests::RunWithoutTerminal(argv, directory.Path(), output, c.preamble);
  if (std::filesystem::exists(directory.File("locker.pid"))) {
    const int locker = std::atoi(ReadBytes(directory.File("locker.pid")).c_str());
    if (locker > 0) {
      ::kill(locker, SIGTERM);
    }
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
        FaultCase{"FullMedium", "mount", "mkdir medium &&", "Disk full", nullptr, OnAFullMedium},
        // A file size limit shows as a failed write, not as a signal.
        FaultCase{"FileSizeLimitOfZero", "prlimit", "", "Disk full", nullptr, WithAFileSizeLimitOfZero, true},
        FaultCase{"FileLockedByAnotherProcess", "flock",
                  // The process that holds the lock writes its own pid, so
                  // that the test can end it (and so flock).
                  "printf 'locked' > MAILGET.TXT && { flock MAILGET.TXT -c 'echo $$ > locker.pid; exec sleep 20' "
                  "</dev/null >/dev/null 2>&1 & } && until [ -s locker.pid ]; do sleep 0.02; done &&",
                  "Permission denied", "locked"},
        FaultCase{"CurrentDirectoryRemoved", "rmdir", "mkdir gone && cd gone && rmdir ../gone &&", "Path not found",
                  nullptr},
        // The limit is lowered while the first pause runs (once the days
        // screen is out): the program holds standard input, output and
        // error, and no descriptor is left.
        FaultCase{"NoFreeFileHandle", "prlimit",
                  "{ (until grep -q 'And today is' out.bin 2>/dev/null; do sleep 0.05; done; "
                  "prlimit --pid \"$(cat program.pid)\" --nofile=3:3) </dev/null >/dev/null 2>&1 & } &&",
                  "Too many files", nullptr, nullptr, false, program_tests::Pauses::kReal}),
    [](const auto& param) { return std::string(param.param.name); });

// Out of memory anywhere in a run, found by scanning address-space limits
// across the band where memory runs out, with four long day values: every
// run that gets past the loader ends with exit status 0, either through the
// report or as a whole run, and never by a signal.
TEST(OutOfMemory, AtEveryAddressSpaceLimitEndsThroughTheReportOrFinishes) {
  if (DAYTRIGGER_SANITIZED) {
    GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than any limit here";
  }
  const std::string value(131000, 'x');
  std::vector<std::string> environment;
  for (const char* name : {"MAILDAY1=", "MAILDAY2=", "MAILDAY3=", "MAILDAY4="}) {
    environment.push_back(name + value);
  }
  std::vector<char*> envp;
  for (auto& entry : environment) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);

  ScratchDirectory directory;
  constexpr long kLowest = 4096;  // KiB
  constexpr long kHighest = 9216;
  constexpr long kStep = 32;
  std::vector<std::pair<long, pid_t>> runs;
  for (long limit = kLowest; limit <= kHighest; limit += kStep) {
    const std::string stem = directory.File(std::to_string(limit));
    const pid_t test = ::getpid();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      testing_support::DieWithTest(test);
      ::setsid();  // no terminal, as under cron
      const int in = ::open("/dev/null", O_RDONLY);
      const int out = ::open((stem + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open((stem + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      const rlimit space{static_cast<rlim_t>(limit) * 1024, static_cast<rlim_t>(limit) * 1024};
      ::setrlimit(RLIMIT_AS, &space);
      char* argv[] = {const_cast<char*>(kVorlidan.path), nullptr};
      ::execve(kVorlidan.path, argv, envp.data());
      ::_exit(126);  // too little room to start at all
    }
    runs.emplace_back(limit, child);
  }

  int reported = 0;
  int finished = 0;
  for (const auto& [limit, child] : runs) {
    int status = 0;
    // Every run is waited for, whatever an earlier one showed.
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    const std::string stem = directory.File(std::to_string(limit));
    const std::string output = ReadBytes(stem + ".out");
    if (WIFSIGNALED(status)) {
      ADD_FAILURE() << limit << " KiB: died of signal " << WTERMSIG(status) << "\n" << ReadBytes(stem + ".err");
      continue;
    }
    const int code = WEXITSTATUS(status);
    // The program itself ends with 0 or by a signal, never with 127: that
    // is the dynamic loader's, whatever it says ("error while loading
    // shared libraries", "cannot allocate TLS data structures", ...), when
    // it found no room before the program started and wrote anything.
    if (code == 126 || (code == 127 && output.empty())) {
      continue;
    }
    if (code != 0) {
      ADD_FAILURE() << limit << " KiB: exit status " << code << "\n" << ReadBytes(stem + ".err");
      continue;
    }
    const auto report = output.rfind("\r\nOut of ");
    if (report != std::string::npos) {
      const std::string line = output.substr(report);
      EXPECT_TRUE(line.rfind("\r\nOut of string space in module VORLIDAN at address ", 0) == 0 ||
                  line.rfind("\r\nOut of memory in module VORLIDAN at address ", 0) == 0)
          << limit << " KiB: " << line;
      ++reported;
    } else {
      EXPECT_NE(output.find("This was not one of the days you chose to get your mail\r\n"), std::string::npos)
          << limit << " KiB: neither a report nor a whole run\n"
          << output.substr(output.size() > 200 ? output.size() - 200 : 0);
      ++finished;
    }
  }
  // The scan reached into the band where memory runs out, and above it.
  EXPECT_GT(reported, 0);
  EXPECT_GT(finished, 0);
  std::printf("address-space limits %ld-%ld KiB: %d reported running out of memory, %d finished\n", kLowest, kHighest,
              reported, finished);
}

// Every second the clock can show has a weekday, also the one whose count
// is -1 (the error value of time()), and the seconds around it.
struct InstantCase {
  const char* name;
  const char* instant;  // UTC
  const char* weekday;
};

class AtAnInstant : public testing::TestWithParam<InstantCase> {};

TEST_P(AtAnInstant, TheRunShowsItsWeekdayAndTriggersOnIt) {
  const auto& c = GetParam();
  ScratchDirectory directory;
  const std::string output = directory.File("out.txt");
  const auto argv = ProgramArgv(kVorlidan, {"TZ=UTC", std::string("MAILDAY1=") + c.weekday}, c.instant, false,
                                program_tests::Pauses::kFast);
  EXPECT_EQ(program_tests::RunWithoutTerminal(argv, directory.Path(), output), 0);
  const std::string text = ReadBytes(output);
  EXPECT_NE(text.find(std::string("And today is ") + c.weekday + "\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find(" in module "), std::string::npos) << text;
  EXPECT_EQ(ReadBytes(directory.File("MAILGET.TXT")), program_tests::kMailTriggerLine);
}

INSTANTIATE_TEST_SUITE_P(AroundTheEpoch, AtAnInstant,
                         testing::Values(InstantCase{"TwoSecondsBefore", "1969-12-31 23:59:58", "WEDNESDAY"},
                                         InstantCase{"TheSecondNumberedMinusOne", "1969-12-31 23:59:59", "WEDNESDAY"},
                                         InstantCase{"TheEpoch", "1970-01-01 00:00:00", "THURSDAY"}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
