// The runner's decisions, a run at a time against the fakes: what it is
// asked, what it reads, where it runs, what the program said and did, what
// the job did; each way a run ends, with its status and its words.
#include "runner/run_if_due.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "runner_case.hpp"
#include "support/scratch_files.hpp"

namespace {

using daytrigger::runner::ChildEnd;
using runner_testing::FailingCalls;
using runner_testing::FakeProcesses;
using runner_testing::kTriggerFile;
using runner_testing::MakesTriggerFile;
using testing_support::ReadBytes;
using testing_support::WriteBytes;
namespace status = daytrigger::runner::status;

using RunIfDue = runner_testing::RunnerCase;

// What the runner is asked: each wrong way ends with 2 and says why, and
// nothing runs; --help and --version answer and run nothing.
TEST_F(RunIfDue, AnswersWhatItIsAskedAndRefusesWhatItCannotTake) {
  struct Asked {
    std::vector<std::string> arguments;
    int status;
    std::string said;     // on standard error
    std::string printed;  // on standard output
  };
  const std::vector<Asked> table = {
      {{}, status::kWrongSettings, "run-if-due: the kind of job (mail or pack) comes first", ""},
      {{"post", "x"}, status::kWrongSettings, "run-if-due: no such kind of job: post (mail or pack)", ""},
      {{"mail"}, status::kWrongSettings, "run-if-due: the name to speak under follows the kind of job", ""},
      {{"--help"}, 0, "", "Usage: run-if-due mail|pack NAME [--settings FILE] [--dry-run]\n"},
      {{"--version"}, 0, "", "run-if-due (daytrigger) " DAYTRIGGER_VERSION "\n"},
      {{"mail", "mail-if-due.sh", "--help"}, 0, "", "Usage: mail-if-due.sh [--settings FILE] [--dry-run]\n"},
      {{"pack", "pack-if-due.sh", "--help"}, 0, "", "today is one of the days in PACKDAY1 and PACKDAY2.\n"},
      {{"mail", "mail-if-due.sh", "--version", "--bad"}, 0, "", "mail-if-due.sh (daytrigger) " DAYTRIGGER_VERSION "\n"},
      {{"mail", "mail-if-due.sh", "--dry-run", "--setting", "x"},
       status::kWrongSettings,
       "mail-if-due.sh: unknown option: --setting (see mail-if-due.sh --help)",
       ""},
      {{"mail", "mail-if-due.sh", "--settings"},
       status::kWrongSettings,
       "mail-if-due.sh: --settings needs the name of a file",
       ""},
  };
  for (const Asked& asked : table) {
    SCOPED_TRACE(asked.arguments.empty() ? "(nothing)" : asked.arguments.back());
    host.said.clear();
    host.printed.clear();
    EXPECT_EQ(RunWith(asked.arguments).status, asked.status);
    EXPECT_EQ(processes.programRuns, 0);
    EXPECT_NE(Said().find(asked.said), std::string::npos) << Said();
    EXPECT_EQ(asked.said.empty(), Said().empty()) << Said();
    EXPECT_NE(host.printed.find(asked.printed), std::string::npos) << host.printed;
  }
  EXPECT_FALSE(TriggerFileThere());
  struct stat lock = {};
  EXPECT_NE(::lstat(BoardFile(".daytrigger.lock").c_str(), &lock), 0) << "the lock was taken";
}

// A chosen day from start to end: the program runs in the board's
// directory with the environment decided on, the job after it, and the
// trigger file is gone; the decision is said where somebody reads it.
TEST_F(RunIfDue, OnAChosenDayRunsTheJobOnceAndRemovesTheTriggerFile) {
  processes.program = MakesTriggerFile();
  host.read = true;
  host.home = "/nonexistent-home";
  const auto end = Run({}, {"JOURNAL_STREAM=8:1234", "MAILDAY1=Friday", "MAILDAY1=monday", "MAILDAY3=sunday"});
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(processes.programPath, "/installed/vorlidan");
  EXPECT_EQ(processes.jobRuns, 1);
  EXPECT_EQ(processes.jobVariableSeen, "MAIL_JOB");
  EXPECT_FALSE(TriggerFileThere());
  EXPECT_EQ(Said(), "mail-if-due.sh: today is FRIDAY, a chosen day (Friday, sunday): the mail transfer ran in " +
                        board + " and succeeded\n");
  EXPECT_EQ(host.journalSeen, "8:1234");
  // A name given twice is read as the program reads it, the first, and
  // handed on once.
  for (const auto* environment : {&processes.programEnvironment, &processes.jobEnvironment}) {
    EXPECT_EQ(FakeProcesses::ValueIn(*environment, "MAILDAY1"), "Friday");
    EXPECT_EQ(FakeProcesses::CountIn(*environment, "MAILDAY1"), 1);
    // A home that is not a directory is not given: the board's is.
    EXPECT_EQ(FakeProcesses::ValueIn(*environment, "HOME"), board);
    EXPECT_EQ(FakeProcesses::ValueIn(*environment, "PWD"), board);
  }
  // The lock stays, the runner's alone, naming the run that held it.
  struct stat lock = {};
  ASSERT_EQ(::lstat(BoardFile(".daytrigger.lock").c_str(), &lock), 0);
  EXPECT_TRUE(S_ISREG(lock.st_mode));
  EXPECT_EQ(lock.st_mode & 077, 0U);
  EXPECT_EQ(ReadBytes(BoardFile(".daytrigger.lock")), "4242\n");
}

TEST_F(RunIfDue, OnAnotherDayRunsNoJobAndSaysSoOnlyWhereSomebodyReads) {
  for (const bool read : {false, true}) {
    host.read = read;
    host.said.clear();
    EXPECT_EQ(Run({}, {"MAILDAY1=monday", "MAILDAY2=sunday"}).status, 0);
    EXPECT_EQ(processes.jobRuns, 0);
    EXPECT_EQ(Said(), read ? "mail-if-due.sh: today is FRIDAY, not a chosen day (monday, sunday): the mail "
                             "transfer is not due\n"
                           : "");
  }
}

// Without any day set, the kind's own reach the program.
TEST_F(RunIfDue, WithoutDaysTheKindsDefaultsAreChosen) {
  host.read = true;
  EXPECT_EQ(Run({}, {"MAILDAY1="}).status, 0);
  EXPECT_EQ(FakeProcesses::ValueIn(processes.programEnvironment, "MAILDAY1"), "monday");
  EXPECT_EQ(FakeProcesses::ValueIn(processes.programEnvironment, "MAILDAY2"), "thursday");
  EXPECT_TRUE(SaidThat("not a chosen day (none set, so Monday and Thursday)")) << Said();
}

TEST_F(RunIfDue, RefusesAMissingJobAndAWrongLockWaitBeforeRunningAnything) {
  struct Wrong {
    std::string entry;
    std::string said;
  };
  std::vector<Wrong> table = {{"MAIL_JOB=", "mail-if-due.sh: set MAIL_JOB to the mail transfer"}};
  for (const char* wait : {"5s", "abc", "-1", " 5", "0x10", "1e3", "1234567890"}) {
    table.push_back({"DAYTRIGGER_LOCK_WAIT=" + std::string(wait),
                     "DAYTRIGGER_LOCK_WAIT must be a whole number of seconds (at most 999999999), not '" +
                         std::string(wait) + "'"});
  }
  for (const Wrong& wrong : table) {
    SCOPED_TRACE(wrong.entry);
    host.said.clear();
    EXPECT_EQ(Run({}, {wrong.entry}).status, status::kWrongSettings);
    EXPECT_TRUE(SaidThat(wrong.said)) << Said();
    EXPECT_EQ(processes.programRuns, 0);
  }
}

TEST_F(RunIfDue, TakesEveryLockWaitOfNineDigitsOrFewer) {
  processes.lockWait = {daytrigger::runner::LockWait::How::kTimedOut, 0};
  const int other = ::open(BoardFile(".daytrigger.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  for (const auto& [text, seconds] :
       std::vector<std::pair<std::string, int>>{{"", 600}, {"010", 10}, {"999999999", 999999999}, {"000000001", 1}}) {
    processes.waitedSeconds = -1;
    EXPECT_EQ(Run({}, {"DAYTRIGGER_LOCK_WAIT=" + text}).status, status::kCannotBeginCleanly);
    EXPECT_EQ(processes.waitedSeconds, seconds) << "'" << text << "'";
  }
  ::close(other);
}

// The directory: each way it cannot be entered ends with 1 in the
// runner's words, and the name is the directory's whatever it looks like.
TEST_F(RunIfDue, SaysWhyADirectoryCannotBeEntered) {
  WriteBytes(scratch.File("plain"), "x");
  ASSERT_EQ(::symlink("loop", scratch.File("loop").c_str()), 0);
  struct Case {
    std::string directory;
    int refusal;  // of the host's entry
    std::string said;
  };
  const std::vector<Case> table = {
      {scratch.File("missing"), 0,
       "cannot enter the directory " + scratch.File("missing") + ": there is no such directory"},
      {scratch.File("plain"), 0, "cannot enter the directory " + scratch.File("plain") + ": it is not a directory"},
      {board, EACCES, "cannot enter the directory " + board + ": permission denied"},
      {scratch.File("loop"), 0,
       "cannot enter the directory " + scratch.File("loop") + ": Too many levels of symbolic links"},
  };
  for (const Case& one : table) {
    host.said.clear();
    host.refusedEntry = one.refusal;
    EXPECT_EQ(Run({}, {"MAIL_DIR=" + one.directory}).status, status::kCannotEnterDirectory);
    EXPECT_EQ(Said(), "mail-if-due.sh: " + one.said + "\n");
    EXPECT_EQ(processes.programRuns, 0);
  }
}

// Without a directory set the runner stays where it is, and names it as
// the caller's shell does; a relative name is taken from there.
TEST_F(RunIfDue, NamesTheDirectoryAsTheCallerDoes) {
  host.read = true;
  host.starting = "/srv/./bbs/";
  const int here = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(::chdir(scratch.Path().c_str()), 0);
  EXPECT_EQ(Run({}, {"MAIL_DIR=board/../board", "PWD=/given"}).status, 0);
  EXPECT_TRUE(SaidThat("is not due")) << Said();
  EXPECT_EQ(host.pwdSeen, "/given");
  processes.program = MakesTriggerFile();
  host.said.clear();
  EXPECT_EQ(Run({}, {"MAIL_DIR=board/../board"}).status, 0);
  EXPECT_TRUE(SaidThat("ran in /srv/bbs/board and succeeded")) << Said();
  ASSERT_EQ(::fchdir(here), 0);
  ::close(here);
}

TEST_F(RunIfDue, GivesAJobWithoutHomeItsUsersOrTheDirectory) {
  for (const auto& [home, given] :
       std::vector<std::pair<std::string, std::string>>{{scratch.Path(), scratch.Path()}, {"/", board}, {"", board}}) {
    host.home = home;
    ASSERT_EQ(Run({}, {"HOME="}).status, 0);
    EXPECT_EQ(FakeProcesses::ValueIn(processes.programEnvironment, "HOME"), given) << "'" << home << "'";
  }
  ASSERT_EQ(Run({}, {"HOME=/home/bbs"}).status, 0);
  EXPECT_EQ(FakeProcesses::ValueIn(processes.programEnvironment, "HOME"), "/home/bbs");
}

// VORLIDAN names the program, taken as it stands.
TEST_F(RunIfDue, RunsTheProgramThatVorlidanNames) {
  EXPECT_EQ(Run({}, {"VORLIDAN=./my vorlidan"}).status, 0);
  EXPECT_EQ(processes.programPath, "./my vorlidan");
}

// The program's end: each way it fails ends with 3 and no job, in its words.
TEST_F(RunIfDue, StopsWhenTheProgramFails) {
  struct Case {
    ChildEnd end;
    std::string output;
    std::string said;
  };
  const std::vector<Case> table = {
      {{ChildEnd::How::kNotStarted, ENOENT},
       "",
       "cannot run /installed/vorlidan: No such file or directory; the mail transfer is not run"},
      {{ChildEnd::How::kSignalled, 15}, "", "vorlidan was ended by signal 15; the mail transfer is not run"},
      {{ChildEnd::How::kExited, 1}, "", "/installed/vorlidan ended with status 1, not 0; the mail transfer is not run"},
      {{ChildEnd::How::kExited, 0},
       "And today is FRIDAY\r\n\r\nPath/File access error in module VORLIDAN at address 4E1A:0052\r\n",
       "vorlidan: Path/File access error in module VORLIDAN at address 4E1A:0052"},
  };
  for (const Case& one : table) {
    SCOPED_TRACE(one.said);
    host.said.clear();
    processes.programEnd = one.end;
    processes.programOutput = one.output;
    processes.program = [](int directory) { ASSERT_EQ(::mkdirat(directory, "MAILGET.TXT", 0755), 0); };
    EXPECT_EQ(Run().status, status::kProgramFailed);
    EXPECT_EQ(Said(), "mail-if-due.sh: " + one.said + "\n");
    EXPECT_EQ(processes.jobRuns, 0);
    ASSERT_EQ(::rmdir(BoardFile(kTriggerFile).c_str()), 0);
  }
}

TEST_F(RunIfDue, ReadsTodayFromTheDaysScreenAndOnlyAWholeReport) {
  host.read = true;
  processes.program = MakesTriggerFile();
  // A report's form without a module, or another module's: not a report.
  processes.programOutput =
      "\r\nV O R L I D A N    1 . 0\r\nFRIDAY\r\n   And today is  SATURDAY\r\nDisk full in module BEXMUNDO at "
      "address 4E1A:0052\r\nin module VORLIDAN at address 1:2\r\nX in module VORLIDAN at address 4e1a:0052\r\n";
  EXPECT_EQ(Run().status, 0);
  EXPECT_TRUE(SaidThat("today is  SATURDAY, a chosen day")) << Said();
  host.said.clear();
  processes.programOutput = "nothing of the kind";
  EXPECT_EQ(Run().status, 0);
  EXPECT_TRUE(SaidThat("today is an unknown day, a chosen day")) << Said();
}

// What stands under the trigger file's name afterwards must be the file
// this run's program made: a regular file of the running user's with no
// other name. Anything else stops the job (4) and is left alone.
TEST_F(RunIfDue, RunsNoJobForAFileTheProgramDidNotMake) {
  const std::string elsewhere = scratch.File("elsewhere");
  WriteBytes(elsewhere, "x");
  const std::vector<std::pair<const char*, runner_testing::Act>> table = {
      {"a second link",
       [&](int directory) { ASSERT_EQ(::linkat(AT_FDCWD, elsewhere.c_str(), directory, "MAILGET.TXT", 0), 0); }},
      {"a symbolic link",
       [&](int directory) { ASSERT_EQ(::symlinkat(elsewhere.c_str(), directory, "MAILGET.TXT"), 0); }},
      {"a named pipe", [](int directory) { ASSERT_EQ(::mkfifoat(directory, "MAILGET.TXT", 0600), 0); }},
  };
  for (const auto& [what, act] : table) {
    SCOPED_TRACE(what);
    host.said.clear();
    processes.program = act;
    EXPECT_EQ(Run().status, status::kCannotBeginCleanly);
    EXPECT_EQ(Said(), "mail-if-due.sh: the MAILGET.TXT in " + board +
                          " was not made by vorlidan for this run; the mail transfer is not run\n");
    EXPECT_EQ(processes.jobRuns, 0);
    EXPECT_TRUE(TriggerFileThere());
    ASSERT_EQ(::unlink(BoardFile(kTriggerFile).c_str()), 0);
  }
}

TEST_F(RunIfDue, RunsNoJobForAFileOfAnotherUser) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "giving a file to another user needs root";
  }
  processes.program = [](int directory) {
    MakesTriggerFile()(directory);
    ASSERT_EQ(::fchownat(directory, "MAILGET.TXT", 12345, 12345, 0), 0);
  };
  EXPECT_EQ(Run().status, status::kCannotBeginCleanly);
  EXPECT_TRUE(SaidThat("was not made by vorlidan for this run")) << Said();
  EXPECT_EQ(processes.jobRuns, 0);
}

// What was left under the trigger file's name before the run goes first;
// a directory stays for the program to refuse; what cannot go stops the
// run.
TEST_F(RunIfDue, RemovesWhatWasLeftBeforeTheProgramRuns) {
  WriteBytes(BoardFile(kTriggerFile), "left from an earlier run");
  processes.program = [](int directory) {
    struct stat status = {};
    EXPECT_NE(::fstatat(directory, "MAILGET.TXT", &status, AT_SYMLINK_NOFOLLOW), 0) << "not removed first";
  };
  EXPECT_EQ(Run().status, 0);
  EXPECT_EQ(processes.jobRuns, 0);

  ASSERT_EQ(::symlinkat("/nonexistent", AT_FDCWD, BoardFile(kTriggerFile).c_str()), 0);
  calls = FailingCalls(FailingCalls::Call::kUnlinkAt, EPERM);
  EXPECT_EQ(Run().status, status::kCannotBeginCleanly);
  EXPECT_TRUE(SaidThat("cannot remove the MAILGET.TXT left in " + board +
                       " before this run; the mail transfer is "
                       "not run"))
      << Said();
  ASSERT_EQ(::unlink(BoardFile(kTriggerFile).c_str()), 0);

  calls = FailingCalls();
  ASSERT_EQ(::mkdir(BoardFile(kTriggerFile).c_str(), 0755), 0);
  processes.program = nullptr;
  processes.programOutput = "Path/File access error in module VORLIDAN at address 4E1A:0052\r\n";
  EXPECT_EQ(Run().status, status::kProgramFailed);
  EXPECT_EQ(processes.programRuns, 2);
}

// The job's end: the trigger file stays as a sign after a failure and goes
// after a success, but only if it is still the file the program made.
TEST_F(RunIfDue, KeepsTheTriggerFileWhenTheJobFailedOrReplacedIt) {
  struct Case {
    const char* what;
    ChildEnd end;
    runner_testing::Act job;
    int status;
    std::string said;  // empty: the decision, as on success
    bool kept;
  };
  const std::string kept = " in " + board + "; MAILGET.TXT kept\n";
  const std::vector<Case> table = {
      {"failed", {ChildEnd::How::kExited, 7}, nullptr, 7, "today is FRIDAY, a chosen day: job failed (7)" + kept, true},
      {"ended by a signal",
       {ChildEnd::How::kSignalled, 9},
       nullptr,
       128 + 9,
       "today is FRIDAY, a chosen day: the job was ended by signal 9" + kept,
       true},
      {"not started",
       {ChildEnd::How::kNotStarted, ENOENT},
       nullptr,
       127,
       "today is FRIDAY, a chosen day: the job could not be started (/bin/sh: No such file or directory)" + kept,
       true},
      {"removed the file itself",
       {},
       [](int directory) { ASSERT_EQ(::unlinkat(directory, "MAILGET.TXT", 0), 0); },
       0,
       "",
       false},
      {"replaced the file",
       {},
       [](int directory) {
         const int fd = ::openat(directory, "new", O_WRONLY | O_CREAT | O_EXCL, 0600);
         ASSERT_GE(fd, 0);
         ::close(fd);
         ASSERT_EQ(::renameat(directory, "new", directory, "MAILGET.TXT"), 0);
       },
       0,
       "the MAILGET.TXT in " + board + " was replaced during the job; it is left for the next run to remove\n",
       true},
  };
  host.read = true;
  for (const Case& one : table) {
    SCOPED_TRACE(one.what);
    host.said.clear();
    processes.program = MakesTriggerFile();
    processes.jobEnd = one.end;
    processes.job = one.job;
    EXPECT_EQ(Run().status, one.status);
    const std::string said = one.said.empty() ? "today is FRIDAY, a chosen day (friday): the mail transfer ran in " +
                                                    board + " and succeeded\n"
                                              : one.said;
    EXPECT_EQ(Said(), "mail-if-due.sh: " + said);
    EXPECT_EQ(TriggerFileThere(), one.kept);
    (void)::unlink(BoardFile(kTriggerFile).c_str());
  }
}

// A signal that asks the runner to end while the program or the job runs:
// the child was ended with it, the runner says so and ends by it.
TEST_F(RunIfDue, EndsByTheSignalThatCutItsProgramOrJobShort) {
  host.read = true;
  processes.programEnd = {ChildEnd::How::kCutShort, 15};
  auto end = Run();
  EXPECT_EQ(end.signal, 15);
  EXPECT_EQ(Said(), "mail-if-due.sh: ended by signal 15 while vorlidan ran; the mail transfer is not run\n");
  EXPECT_EQ(processes.jobRuns, 0);

  host.said.clear();
  processes.programEnd = {};
  processes.program = MakesTriggerFile();
  processes.jobEnd = {ChildEnd::How::kCutShort, 1};
  end = Run();
  EXPECT_EQ(end.signal, 1);
  EXPECT_EQ(Said(),
            "mail-if-due.sh: ended by signal 1 while the mail transfer ran in " + board + "; MAILGET.TXT kept\n");
  EXPECT_TRUE(TriggerFileThere());
}

// A dry run decides in a directory of its own and touches nothing of the
// board's: no lock, no file, no job; it always says what it decided.
TEST_F(RunIfDue, ADryRunDecidesElsewhereAndRunsNothing) {
  WriteBytes(BoardFile(kTriggerFile), "left");
  processes.program = MakesTriggerFile();
  EXPECT_EQ(Run({"--dry-run"}).status, 0);
  EXPECT_EQ(Said(),
            "mail-if-due.sh: today is FRIDAY, a chosen day (friday): the mail transfer would run in " + board + "\n");
  EXPECT_EQ(processes.jobRuns, 0);
  EXPECT_EQ(ReadBytes(BoardFile(kTriggerFile)), "left");
  struct stat status = {};
  EXPECT_NE(::lstat(BoardFile(".daytrigger.lock").c_str(), &status), 0);
  ASSERT_EQ(host.scratches.size(), 1U);
  EXPECT_NE(::lstat(host.scratches.front().c_str(), &status), 0) << "the dry run's directory is left";

  host.said.clear();
  processes.program = nullptr;
  EXPECT_EQ(Run({"--dry-run"}, {"MAILDAY1=monday"}).status, 0);
  EXPECT_EQ(Said(), "mail-if-due.sh: today is FRIDAY, not a chosen day (monday): the mail transfer would not run in " +
                        board + "\n");
}

}  // namespace
