// The settings file as the runner reads it: opened once, without following
// a link, only when nobody but its owner (root or the runner) can have
// written it; its assignments over the caller's environment, and nothing
// of a file with a refused line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "runner/run_if_due.hpp"
#include "runner_case.hpp"
#include "support/scratch_files.hpp"

namespace {

using runner_testing::FailingCalls;
using runner_testing::FakeProcesses;
using testing_support::WriteBytes;
namespace status = daytrigger::runner::status;

// Runs the whole runner on a real settings file in the scratch directory, with the program and the
// job faked, and checks the exit status, the words said and what reached the fakes. A test puts
// something at the settings path, then calls Run with --settings. The fakes keep their counts and
// lines from one run to the next, so a test that runs more than once clears them or counts on.
class SettingsRead : public runner_testing::RunnerCase {
 protected:
  void SetUp() override {
    RunnerCase::SetUp();
    // Only the path is set; no file is made, which the "missing" case relies on.
    settings = scratch.File("settings");
  }
  void Write(const std::string& text, mode_t mode = 0644) {
    WriteBytes(settings, text);
    // The mode is set after writing because the umask takes bits from a mode given at creation:
    // with 022, 0664 would become 0644 and the group case would test nothing.
    ASSERT_EQ(::chmod(settings.c_str(), mode), 0);
  }
  std::string settings;
};

TEST_F(SettingsRead, ItsAssignmentsReachTheProgramAndTheJobOverTheEnvironment) {
  Write(
      "MAILDAY1=friday  # the day\n"
      "MAIL_JOB='fetch --all >> log'\n"
      "FETCH_SERVER=mail.example\n"
      "MAIL_DIR=" +
      board + "\n");
  // Without a trigger file the day is not a chosen one and the job would not run.
  processes.program = runner_testing::MakesTriggerFile();
  // The caller's environment now holds MAILDAY1 twice, monday from here and friday from the
  // fixture, so a count of 1 below shows that the file's assignment replaced both.
  EXPECT_EQ(Run({"--settings", settings}, {"MAILDAY1=monday", "MAIL_JOB=other"}).status, 0);
  EXPECT_EQ(processes.jobRuns, 1);
  for (const auto* environment : {&processes.programEnvironment, &processes.jobEnvironment}) {
    EXPECT_EQ(FakeProcesses::ValueIn(*environment, "MAILDAY1"), "friday");
    EXPECT_EQ(FakeProcesses::ValueIn(*environment, "MAIL_JOB"), "fetch --all >> log");
    EXPECT_EQ(FakeProcesses::ValueIn(*environment, "FETCH_SERVER"), "mail.example");
    EXPECT_EQ(FakeProcesses::CountIn(*environment, "MAILDAY1"), 1);
  }
  // --settings=FILE is the same.
  EXPECT_EQ(Run({"--settings=" + settings}).status, 0);
  EXPECT_EQ(processes.jobRuns, 2);
}

// A file with any line that sh would run: nothing is run at all, and every
// such line is named with what to write instead.
TEST_F(SettingsRead, AFileWithARefusedLineRunsNothing) {
  Write(
      "MAILDAY1=friday\n"
      "MAIL_JOB=echo ran >> job.log; echo side >> side.out\n"
      "MAIL_DIR=$HOME/board\n");
  EXPECT_EQ(Run({"--settings", settings}).status, status::kWrongSettings);
  // The whole text is compared: both refused lines are named in one run, in the file's order, and
  // nothing else is said.
  EXPECT_EQ(Said(), "mail-if-due.sh: the settings file " + settings +
                        " is not read: line 2: sh would run \"ran >> job.log; echo side >> side.out\" as a command, "
                        "with MAIL_JOB set for it alone; write MAIL_JOB='echo ran >> job.log; echo side >> side.out' "
                        "instead\n"
                        "mail-if-due.sh: the settings file " +
                        settings +
                        " is not read: line 3: sh would expand the $ in the value; write MAIL_DIR='$HOME/board' "
                        "instead\n");
  EXPECT_EQ(processes.programRuns, 0);
}

TEST_F(SettingsRead, ReadsNoFileThatAnotherCouldHaveWrittenOrThatIsNotAFile) {
  const std::string elsewhere = scratch.File("elsewhere");
  // The link's target holds a line that would be accepted, so the link itself is the only reason
  // to refuse.
  WriteBytes(elsewhere, "MAIL_JOB=planted\n");
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string said;
  };
  const std::string cannotRead = "cannot read the settings file " + settings + ": ";
  // The name "runner" is what the fake host gives for the effective user, who owns the files made
  // here.
  const std::string notRead = "the settings file " + settings +
                              " is not read: it must belong to root or to runner and be writable by nobody else (it is "
                              "runner ";
  // Opening a named pipe for reading normally waits for a writer, so a runner that opened it that
  // way would hang in that case instead of failing.
  const std::vector<Case> table = {
      {"missing", [] {}, cannotRead + "there is no such file"},
      {"a symbolic link", [&] { ASSERT_EQ(::symlink(elsewhere.c_str(), settings.c_str()), 0); },
       cannotRead + "it is a symbolic link, which is not followed"},
      {"a directory", [&] { ASSERT_EQ(::mkdir(settings.c_str(), 0755), 0); },
       cannotRead + "it is a directory, not a regular file"},
      {"a named pipe", [&] { ASSERT_EQ(::mkfifo(settings.c_str(), 0644), 0); },
       cannotRead + "it is a named pipe, not a regular file"},
      {"writable by its group", [&] { Write("MAIL_JOB=x\n", 0664); }, notRead + "-rw-rw-r--)"},
      {"writable by all", [&] { Write("MAIL_JOB=x\n", 0646); }, notRead + "-rw-r--rw-)"},
  };
  for (const Case& one : table) {
    SCOPED_TRACE(one.what);
    host.said.clear();
    one.make();
    EXPECT_EQ(Run({"--settings", settings}).status, status::kWrongSettings);
    EXPECT_EQ(Said(), "mail-if-due.sh: " + one.said + "\n");
    EXPECT_EQ(processes.programRuns, 0);
    // The path must be free for the next case, as symlink, mkdir and mkfifo fail on an existing
    // name. rmdir removes only a directory; the rest falls to unlink, whose failure on the missing
    // file does not matter.
    if (::rmdir(settings.c_str()) != 0) {
      (void)::unlink(settings.c_str());
    }
  }
}

TEST_F(SettingsRead, ReadsNoFileOfAnotherUser) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "giving a file to another user needs root";
  }
  Write("MAIL_JOB=x\n");
  // The mode stays 0644, so the owner alone is wrong. The fake host has no name for 12345, hence
  // the bare number in the message.
  ASSERT_EQ(::chown(settings.c_str(), 12345, 0), 0);
  EXPECT_EQ(Run({"--settings", settings}).status, status::kWrongSettings);
  EXPECT_TRUE(SaidThat("(it is 12345 -rw-r--r--)")) << Said();
}

TEST_F(SettingsRead, SaysWhenTheFileCannotBeRead) {
  Write("MAIL_JOB=x\n");
  // Set before Run, which hands this member to the runner. Only reads fail, from the first one on;
  // opening and fstat still reach the system, so the error is met after the file has been opened.
  calls = FailingCalls(FailingCalls::Call::kRead, EIO);
  EXPECT_EQ(Run({"--settings", settings}).status, status::kWrongSettings);
  EXPECT_EQ(Said(), "mail-if-due.sh: cannot read the settings file " + settings + ": Input/output error\n");
}

}  // namespace
