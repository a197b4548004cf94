// The lock of a directory: made without following a link and taken only
// when it is the running user's alone; a run that finds it held waits, and
// says for which run, or gives up without running anything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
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

using daytrigger::runner::LockWait;
using runner_testing::FailingCalls;
using testing_support::ReadBytes;
using testing_support::WriteBytes;
namespace status = daytrigger::runner::status;

class JobLock : public runner_testing::RunnerCase {
 protected:
  [[nodiscard]] std::string Lock() const { return BoardFile(".daytrigger.lock"); }
  // The whole of what a refused run says, compared for equality, so that one line too many fails a
  // test as surely as a wrong one.
  [[nodiscard]] std::string NotAlone(const std::string& description) const {
    return "mail-if-due.sh: the lock file .daytrigger.lock in " + board + " is not a file of runner's alone (" +
           description + "); the mail transfer is not run\n";
  }
  // Holds flock on the lock file as another run would, that run's process
  // number in it.
  int HoldLock(const std::string& process) {
    // flock goes with the open file description and not with the process, so this descriptor shuts
    // out a run made within the same test process. The lock lasts until the descriptor is unlocked
    // or closed, which is left to the caller.
    const int fd = ::open(Lock().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(::write(fd, process.data(), process.size()), static_cast<ssize_t>(process.size()));
    return fd;
  }
};

// What another user (or a careless one) can leave under the lock's name:
// never followed, never taken, never written.
TEST_F(JobLock, TakesNothingButAFileOfTheRunnersAlone) {
  const std::string secret = scratch.File("private");
  ASSERT_EQ(::mkdir(secret.c_str(), 0700), 0);
  struct Planted {
    const char* what;
    std::function<void()> plant;
    std::string description;
  };
  // Each row plants under the same name, so the planting waits in a function until the loop
  // reaches the row and the row before has been cleared away.
  const std::vector<Planted> table = {
      {"a link into a private directory", [&] { ASSERT_EQ(::symlink((secret + "/made").c_str(), Lock().c_str()), 0); },
       "symbolic link of runner, mode lrwxrwxrwx, 1 link"},
      {"a link to a private file of the runner's",
       [&] {
         WriteBytes(secret + "/key", "private\n");
         ASSERT_EQ(::chmod((secret + "/key").c_str(), 0600), 0);
         ASSERT_EQ(::symlink((secret + "/key").c_str(), Lock().c_str()), 0);
       },
       "symbolic link of runner, mode lrwxrwxrwx, 1 link"},
      {"a directory", [&] { ASSERT_EQ(::mkdir(Lock().c_str(), 0700), 0); },
       "directory of runner, mode drwx------, 2 links"},
      {"a named pipe", [&] { ASSERT_EQ(::mkfifo(Lock().c_str(), 0600), 0); },
       "named pipe of runner, mode prw-------, 1 link"},
      {"a file others may read",
       [&] {
         WriteBytes(Lock(), "");
         ASSERT_EQ(::chmod(Lock().c_str(), 0640), 0);
       },
       "regular empty file of runner, mode -rw-r-----, 1 link"},
      {"a set-group-ID file others may read",
       [&] {
         WriteBytes(Lock(), "");
         // 02640 is 0640 with the set-group-ID bit. The group may not execute, so the bit is
         // written as a capital S: rw-r-S---.
         ASSERT_EQ(::chmod(Lock().c_str(), 02640), 0);
       },
       "regular empty file of runner, mode -rw-r-S---, 1 link"},
      {"a set-user-ID program its group may run",
       [&] {
         WriteBytes(Lock(), "");
         // Here the owner may execute, so the set-user-ID bit is a small s: 04710 reads rws--x---.
         ASSERT_EQ(::chmod(Lock().c_str(), 04710), 0);
       },
       "regular empty file of runner, mode -rws--x---, 1 link"},
      {"a file with a second name",
       [&] {
         WriteBytes(secret + "/other", "1\n");
         ASSERT_EQ(::chmod((secret + "/other").c_str(), 0600), 0);
         // The contents and the mode are those of a fit lock file; the link count of 2 is what
         // gives it away.
         ASSERT_EQ(::link((secret + "/other").c_str(), Lock().c_str()), 0);
       },
       "regular file of runner, mode -rw-------, 2 links"},
  };
  for (const Planted& planted : table) {
    SCOPED_TRACE(planted.what);
    // The fixture lives through all rows, so the words of the row before must go or the comparison
    // below would see both.
    host.said.clear();
    planted.plant();
    EXPECT_EQ(Run().status, status::kCannotBeginCleanly);
    EXPECT_EQ(Said(), NotAlone(planted.description));
    EXPECT_EQ(processes.programRuns, 0);
    struct stat status = {};
    // An open that creates and follows links would have made this file at the far end of the first
    // row's link.
    EXPECT_NE(::lstat((secret + "/made").c_str(), &status), 0) << "the link was followed";
    // rmdir removes the planted directory and fails on the other kinds, which unlink then takes.
    // unlink removes a symbolic link itself, so the files in the private directory outlive their
    // rows and can be read after the loop.
    if (::rmdir(Lock().c_str()) != 0) {
      ASSERT_EQ(::unlink(Lock().c_str()), 0);
    }
  }
  // A run that takes the lock writes its process number into the file; the old text still standing
  // shows that nothing was written through the second name or the link.
  EXPECT_EQ(ReadBytes(secret + "/other"), "1\n");
  EXPECT_EQ(ReadBytes(secret + "/key"), "private\n");
}

TEST_F(JobLock, TakesNoFileOfAnotherUser) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "giving a file to another user needs root";
  }
  WriteBytes(Lock(), "");
  ASSERT_EQ(::chmod(Lock().c_str(), 0600), 0);
  // Empty, mode 0600 and with one link, the file is fit in all but its owner, so the refusal can
  // rest on nothing else.
  ASSERT_EQ(::chown(Lock().c_str(), 12345, 12345), 0);
  host.names[12345] = "planter";
  EXPECT_EQ(Run().status, status::kCannotBeginCleanly);
  EXPECT_EQ(Said(), NotAlone("regular empty file of planter, mode -rw-------, 1 link"));
  EXPECT_EQ(processes.programRuns, 0);
}

TEST_F(JobLock, SaysWhyItCannotMakeOrLockTheLockFile) {
  struct Case {
    FailingCalls calls;
    std::string said;
  };
  // EACCES and EROFS both mean that the directory cannot be written and share one wording. EMFILE
  // says nothing about the directory, so the system's own text is given, as it is for a failing
  // flock.
  const std::vector<Case> table = {
      {{FailingCalls::Call::kOpenAtCreating, EACCES},
       "cannot make the lock file .daytrigger.lock in " + board + " (the directory must be writable)"},
      {{FailingCalls::Call::kOpenAtCreating, EROFS},
       "cannot make the lock file .daytrigger.lock in " + board + " (the directory must be writable)"},
      {{FailingCalls::Call::kOpenAtCreating, EMFILE},
       "cannot open the lock file .daytrigger.lock in " + board + ": Too many open files"},
      {{FailingCalls::Call::kFlock, ENOLCK}, "cannot lock .daytrigger.lock in " + board + ": No locks available"},
  };
  for (const Case& one : table) {
    SCOPED_TRACE(one.said);
    host.said.clear();
    calls = one.calls;
    EXPECT_EQ(Run().status, status::kCannotBeginCleanly);
    EXPECT_EQ(Said(), "mail-if-due.sh: " + one.said + "; the mail transfer is not run\n");
    EXPECT_EQ(processes.programRuns, 0);
  }
}

// Held by another run: the wait and the giving up name that run, as long
// as it is there to be named.
TEST_F(JobLock, AHeldLockIsWaitedForAndItsHolderNamed) {
  const int other = HoldLock("777\n");
  host.commands[777] = "run-if-due mail mail-if-due.sh";
  // The outcome of the wait is set beforehand, so no three seconds pass; waitedSeconds below shows
  // what the run asked for.
  processes.lockWait = {LockWait::How::kTimedOut, 0};
  EXPECT_EQ(Run({}, {"DAYTRIGGER_LOCK_WAIT=3"}).status, status::kCannotBeginCleanly);
  EXPECT_EQ(processes.waitedSeconds, 3);
  const std::string holder = "process 777 (run-if-due mail mail-if-due.sh)";
  EXPECT_EQ(Said(), "mail-if-due.sh: waiting up to 3 s for the lock of " + board + ", held by " + holder +
                        "\nmail-if-due.sh: the lock of " + board + " is still held by " + holder +
                        " after 3 s; the mail transfer is not run\n");
  EXPECT_EQ(processes.programRuns, 0);

  // No wait at all, and a holder that is gone.
  host.said.clear();
  // The file still holds 777, but no command is known for that number any more, so the message
  // falls back to "an earlier run".
  host.commands.clear();
  // No wait can be asked for with -1, so finding it unchanged shows that a setting of 0 skips the
  // wait altogether, rather than waiting for 0 seconds.
  processes.waitedSeconds = -1;
  EXPECT_EQ(Run({}, {"DAYTRIGGER_LOCK_WAIT=0"}).status, status::kCannotBeginCleanly);
  EXPECT_EQ(processes.waitedSeconds, -1);
  EXPECT_EQ(Said(), "mail-if-due.sh: the lock of " + board +
                        " is still held by an earlier run after 0 s; the mail transfer is not run\n");

  // What is not a process number names no process.
  host.said.clear();
  // Three bytes written over the start of "777\n" leave "7x\n\n": a digit first, then something
  // that is none.
  ASSERT_EQ(::pwrite(other, "7x\n", 3, 0), 3);
  // Taken as a digit, x would be 'x' - '0' = 120 - 48 = 72, and 7 * 10 + 72 = 142. With a command
  // known for 142, such a misreading would name that process in the message and fail the check
  // below.
  host.commands[142] = "not the holder";  // 7 and x read as digits
  EXPECT_EQ(Run({}, {"DAYTRIGGER_LOCK_WAIT=0"}).status, status::kCannotBeginCleanly);
  EXPECT_TRUE(SaidThat("is still held by an earlier run after 0 s")) << Said();

  // The other run ends while this one waits: this one goes on.
  host.said.clear();
  // Frees the real flock during the wait, so that the outcome kTaken agrees with the state of the
  // file.
  processes.lockWaitAct = [&] { ::flock(other, LOCK_UN); };
  processes.lockWait = {LockWait::How::kTaken, 0};
  EXPECT_EQ(Run().status, 0);
  // The count runs on over the whole test: 1 here means that the three runs before this one
  // started no program.
  EXPECT_EQ(processes.programRuns, 1);
  EXPECT_EQ(ReadBytes(Lock()), "4242\n");
  ::close(other);
}

TEST_F(JobLock, AWaitCutShortOrFailedRunsNothing) {
  const int other = HoldLock("1\n");
  // The number beside the outcome is read by its kind: a signal for kCutShort, an errno for
  // kFailed as with EDEADLK below.
  processes.lockWait = {LockWait::How::kCutShort, 15};
  const auto end = Run();
  EXPECT_EQ(end.signal, 15);
  EXPECT_TRUE(SaidThat("mail-if-due.sh: ended by signal 15 while waiting for the lock of " + board +
                       "; the mail transfer is not run"))
      << Said();
  processes.lockWait = {LockWait::How::kFailed, EDEADLK};
  EXPECT_EQ(Run().status, status::kCannotBeginCleanly);
  EXPECT_TRUE(SaidThat("cannot lock .daytrigger.lock in " + board + ": Resource deadlock avoided")) << Said();
  // Covers both runs, as the count is not reset between them.
  EXPECT_EQ(processes.programRuns, 0);
  ::close(other);
}

}  // namespace
