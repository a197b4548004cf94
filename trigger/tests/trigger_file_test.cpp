// The trigger file on the real file system, in-process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/processes.hpp"
#include "support/scratch_files.hpp"
#include "trigger/posix_platform.hpp"

namespace {

// Each test runs in a scratch directory of its own as the current directory.
class TriggerFileInScratch : public testing::Test {
 protected:
  // Each case can use the bare name T.TXT because the process itself moves into the scratch
  // directory. TearDown moves it out again before directory_ is destroyed, since members outlive
  // TearDown.
  void SetUp() override { std::filesystem::current_path(directory_.Path()); }
  void TearDown() override { std::filesystem::current_path(previous_); }

  // Read while the fixture is being constructed, so it still names the directory from before
  // SetUp.
  std::filesystem::path previous_ = std::filesystem::current_path();
  testing_support::ScratchDirectory directory_;
  daytrigger::trigger::CurrentDirectoryTriggerFile file_;
};

TEST_F(TriggerFileInScratch, NewFileHoldsExactlyTheLineWithOrdinaryPermissions) {
  // Pinned so the expected mode does not depend on the caller's umask: a request for 0666 less 022
  // gives 0644. It is restored before the first ASSERT can leave the test.
  const mode_t before = ::umask(022);
  EXPECT_FALSE(file_.Write("T.TXT", "\"x\"\r\n").has_value());
  ::umask(before);
  EXPECT_EQ(testing_support::ReadBytes("T.TXT"), "\"x\"\r\n");
  struct stat status = {};
  ASSERT_EQ(::stat("T.TXT", &status), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(status.st_mode & 0777U, 0644U);
}

TEST_F(TriggerFileInScratch, FcntlLockOfAnotherProcessIsPermissionDeniedAndLeavesTheFileAlone) {
  std::ofstream("T.TXT") << "held";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t test = ::getpid();
  // The lock needs a second process: fcntl locks belong to a process, so one taken by the test
  // itself would not conflict with its own write.
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    testing_support::DieWithTest(test);
    const int fd = ::open("T.TXT", O_RDWR);
    // The zeroed l_start and l_len stay as they are, and a length of 0 locks through to the end of
    // the file.
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // F_SETLK returns at once instead of waiting, so the answer is 'n' if the lock cannot be had.
    const char byte = ::fcntl(fd, F_SETLK, &whole) == 0 ? 'y' : 'n';
    if (::write(ready[1], &byte, 1) != 1) {
      ::_exit(1);
    }
    ::pause();
    ::_exit(0);
  }
  // Only the holder keeps the write end: should it die, the read ends; should
  // it never answer (a broken emulator), the wait does.
  ::close(ready[1]);
  char byte = 0;
  pollfd answer{ready[0], POLLIN, 0};
  // poll also returns 1 when the write end hangs up; read then gives 0, so only a got of 1 means
  // an answer came.
  const auto got = ::poll(&answer, 1, 10'000) == 1 ? ::read(ready[0], &byte, 1) : -1;
  ::close(ready[0]);
  if (got != 1) {
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
  }
  ASSERT_EQ(got, 1) << "the lock holder died, or never said whether it holds the lock";
  ASSERT_EQ(byte, 'y');
  const auto failure = file_.Write("T.TXT", "\"x\"\r\n");
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->number, 70);
  // The old text shows that the refused write did not truncate the file first.
  EXPECT_EQ(testing_support::ReadBytes("T.TXT"), "held");
}

// The file is closed on every path, written or refused: no descriptor
// outlives a write, whatever stands under the name.
struct LeftOpenCase {
  const char* name;
  void (*prepare)();
  bool fails;
};

// The iterator's own descriptor is counted too, but equally in both calls, so it cancels out in
// the comparison.
int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

class TriggerFileDescriptors : public TriggerFileInScratch, public testing::WithParamInterface<LeftOpenCase> {};

TEST_P(TriggerFileDescriptors, NoneIsLeftOpen) {
  GetParam().prepare();
  // Counted after prepare(), so only what Write leaves open can change the number.
  const int before = OpenDescriptors();
  const auto failure = file_.Write("T.TXT", "\"x\"\r\n");
  EXPECT_EQ(failure.has_value(), GetParam().fails);
  EXPECT_EQ(OpenDescriptors(), before);
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryPath, TriggerFileDescriptors,
    testing::Values(LeftOpenCase{"Written", [] {}, false},
                    LeftOpenCase{"Rewritten", [] { std::ofstream("T.TXT") << "a longer line than the trigger"; },
                                 false},
                    LeftOpenCase{"NoWriteBits",
                                 [] {
                                   std::ofstream("T.TXT") << "x";
                                   ::chmod("T.TXT", 0444);
                                 },
                                 true},
                    LeftOpenCase{"NamedPipe", [] { ::mkfifo("T.TXT", 0600); }, true},
                    LeftOpenCase{"Directory", [] { std::filesystem::create_directory("T.TXT"); }, true},
                    LeftOpenCase{"SymbolicLink", [] { std::filesystem::create_symlink("elsewhere", "T.TXT"); }, true}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
