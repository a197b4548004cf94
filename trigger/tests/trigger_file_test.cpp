// The trigger file on the real file system, in-process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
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

// Another process that holds a lock on the file under the name, taken
// with flock or fcntl on a descriptor opened for reading without blocking
// (as a named pipe's reader opens it), for as long as this object lives.
class LockHolder {
 public:
  enum class Lock { kNone, kFlock, kFcntl };

  LockHolder(const char* path, Lock lock) {
    int ready[2];
    if (::pipe(ready) != 0) {
      return;
    }
    const pid_t test = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      testing_support::DieWithTest(test);
      const int fd = ::open(path, O_RDONLY | O_NONBLOCK);
      struct flock whole = {};
      whole.l_type = F_RDLCK;
      whole.l_whence = SEEK_SET;
      const bool held = fd >= 0 && (lock == Lock::kNone || (lock == Lock::kFlock && ::flock(fd, LOCK_SH) == 0) ||
                                    (lock == Lock::kFcntl && ::fcntl(fd, F_SETLK, &whole) == 0));
      const char byte = held ? 'y' : 'n';
      if (::write(ready[1], &byte, 1) != 1) {
        ::_exit(1);
      }
      ::pause();
      ::_exit(0);
    }
    // Only the holder keeps the write end: should it die, the read ends;
    // should it never answer (a broken emulator), the wait does.
    ::close(ready[1]);
    char byte = 0;
    pollfd answer{ready[0], POLLIN, 0};
    held_ = pid_ > 0 && ::poll(&answer, 1, 10'000) == 1 && ::read(ready[0], &byte, 1) == 1 && byte == 'y';
    ::close(ready[0]);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  ~LockHolder() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // Whether the holder has the file open with its lock.
  [[nodiscard]] bool Held() const { return held_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

TEST_F(TriggerFileInScratch, FcntlLockOfAnotherProcessIsPermissionDeniedAndLeavesTheFileAlone) {
  std::ofstream("T.TXT") << "held";
  std::optional<daytrigger::trigger::FileFailure> failure;
  {
    const LockHolder holder("T.TXT", LockHolder::Lock::kFcntl);
    ASSERT_TRUE(holder.Held()) << "the lock holder died, or never said that it holds the lock";
    failure = file_.Write("T.TXT", "\"x\"\r\n");
  }
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->number, 70);
  EXPECT_EQ(testing_support::ReadBytes("T.TXT"), "held");
}

// A named pipe with a reader, or a device, under the name is refused as
// what it is ("Path/File access error"), before any lock on it is looked
// at: also while another process holds one, and without a byte written.
struct SpecialFileCase {
  const char* name;
  mode_t type;  // S_IFIFO or S_IFCHR (the null device's numbers)
  LockHolder::Lock lock;
};

void PrintTo(const SpecialFileCase& row, std::ostream* out) { *out << row.name; }

class SpecialFileUnderTheName : public TriggerFileInScratch, public testing::WithParamInterface<SpecialFileCase> {};

TEST_P(SpecialFileUnderTheName, IsRefusedAsSuchWhoeverLocksIt) {
  const SpecialFileCase& c = GetParam();
  if (::mknod("T.TXT", c.type | 0666, c.type == S_IFCHR ? ::makedev(1, 3) : 0) != 0) {
    GTEST_SKIP() << "no device node can be made here: " << std::strerror(errno);
  }
  const int probe = ::open("T.TXT", O_RDONLY | O_NONBLOCK);
  if (probe < 0) {
    GTEST_SKIP() << "the node made here cannot be opened: " << std::strerror(errno);
  }
  ::close(probe);
  std::optional<daytrigger::trigger::FileFailure> failure;
  {
    const LockHolder holder("T.TXT", c.lock);
    ASSERT_TRUE(holder.Held()) << "the holder could not open or lock the node";
    // The pipe's reader from here, to see what reaches it.
    const int reader = c.type == S_IFIFO ? ::open("T.TXT", O_RDONLY | O_NONBLOCK) : -1;
    failure = file_.Write("T.TXT", "\"x\"\r\n");
    if (reader >= 0) {
      char byte = 0;
      EXPECT_EQ(::read(reader, &byte, 1), 0) << "bytes reached the pipe's reader";
      ::close(reader);
    }
  }
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->number, 75);
  struct stat status = {};
  ASSERT_EQ(::lstat("T.TXT", &status), 0);
  EXPECT_EQ(status.st_mode & S_IFMT, c.type);
}

INSTANTIATE_TEST_SUITE_P(Table, SpecialFileUnderTheName,
                         testing::Values(SpecialFileCase{"Pipe", S_IFIFO, LockHolder::Lock::kNone},
                                         SpecialFileCase{"PipeFlocked", S_IFIFO, LockHolder::Lock::kFlock},
                                         SpecialFileCase{"PipeFcntlLocked", S_IFIFO, LockHolder::Lock::kFcntl},
                                         SpecialFileCase{"Device", S_IFCHR, LockHolder::Lock::kNone},
                                         SpecialFileCase{"DeviceFlocked", S_IFCHR, LockHolder::Lock::kFlock},
                                         SpecialFileCase{"DeviceFcntlLocked", S_IFCHR, LockHolder::Lock::kFcntl}),
                         [](const auto& param) { return std::string(param.param.name); });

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
