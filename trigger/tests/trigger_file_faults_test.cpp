// The trigger file when one of its system calls fails: each error that
// open, stat, the flag and lock calls, truncate, write and close can meet,
// and the error number the run reports for it. The calls are the system's
// own, on a scratch directory, except the one made to fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "support/scratch_files.hpp"
#include "trigger/file_calls.hpp"
#include "trigger/posix_platform.hpp"

namespace {

using daytrigger::trigger::CurrentDirectoryTriggerFile;
using daytrigger::trigger::FileCalls;
using daytrigger::trigger::SystemFileCalls;

enum class Call { kOpen, kFstat, kGetStatusFlags, kSetStatusFlags, kFlock, kSetLock, kTruncate, kWrite, kClose };

enum class Effect {
  kFails,                 // returns -1 (write: 0 bytes when the error is 0) with errno set
  kSucceedsLeavingErrno,  // made for real, and errno left as an earlier failure left it
  kOneByteAtATime,        // write: made for real, one byte per call
};

struct Fault {
  Call call;
  int error;
  Effect effect = Effect::kFails;
  int times = 1;  // how many calls of the kind the effect applies to
};

class FaultyFileCalls final : public FileCalls {
 public:
  explicit FaultyFileCalls(Fault fault) : fault_(fault) {}

  int Open(const char* name, int flags, mode_t mode) override {
    return Fails(Call::kOpen) ? -1 : Leave(Call::kOpen, real_.Open(name, flags, mode));
  }
  int Fstat(int fd, struct stat& status) override {
    return Fails(Call::kFstat) ? -1 : Leave(Call::kFstat, real_.Fstat(fd, status));
  }
  int GetStatusFlags(int fd) override {
    return Fails(Call::kGetStatusFlags) ? -1 : Leave(Call::kGetStatusFlags, real_.GetStatusFlags(fd));
  }
  int SetStatusFlags(int fd, int flags) override {
    return Fails(Call::kSetStatusFlags) ? -1 : Leave(Call::kSetStatusFlags, real_.SetStatusFlags(fd, flags));
  }
  int Flock(int fd, int operation) override {
    return Fails(Call::kFlock) ? -1 : Leave(Call::kFlock, real_.Flock(fd, operation));
  }
  int SetLock(int fd, const struct flock& lock) override {
    return Fails(Call::kSetLock) ? -1 : Leave(Call::kSetLock, real_.SetLock(fd, lock));
  }
  int Truncate(int fd) override { return Fails(Call::kTruncate) ? -1 : Leave(Call::kTruncate, real_.Truncate(fd)); }
  ssize_t Write(int fd, const char* bytes, std::size_t count) override {
    if (Applies(Call::kWrite, Effect::kOneByteAtATime)) {
      return real_.Write(fd, bytes, std::min<std::size_t>(count, 1));
    }
    if (Fails(Call::kWrite)) {
      return fault_.error == 0 ? 0 : -1;
    }
    return Leave(Call::kWrite, real_.Write(fd, bytes, count));
  }
  int Close(int fd) override {
    // The descriptor is closed whatever the close reports, as on Linux.
    const int closed = real_.Close(fd);
    return Fails(Call::kClose) ? -1 : Leave(Call::kClose, closed);
  }

 private:
  bool Applies(Call call, Effect effect) {
    if (call != fault_.call || fault_.effect != effect || fault_.times == 0) {
      return false;
    }
    --fault_.times;
    return true;
  }
  bool Fails(Call call) {
    if (!Applies(call, Effect::kFails)) {
      return false;
    }
    errno = fault_.error;
    return true;
  }
  template <typename Result>
  Result Leave(Call call, Result result) {
    if (Applies(call, Effect::kSucceedsLeavingErrno)) {
      errno = fault_.error;
    }
    return result;
  }

  Fault fault_;
  SystemFileCalls real_;
};

constexpr const char* kName = "T.TXT";
constexpr const char* kLine = "\"x\"\r\n";
constexpr const char* kEarlier = "what an earlier run left there";

struct FaultCase {
  const char* name;
  Fault fault;
  std::optional<int> number;  // the error reported; nothing: the file is written
  bool untouched = false;     // the earlier content is still there
};

void PrintTo(const FaultCase& row, std::ostream* out) { *out << row.name; }

int OpenDescriptors() {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

class TriggerFileFault : public testing::TestWithParam<FaultCase> {
 protected:
  void SetUp() override { std::filesystem::current_path(directory_.Path()); }
  void TearDown() override { std::filesystem::current_path(previous_); }

  std::filesystem::path previous_ = std::filesystem::current_path();
  testing_support::ScratchDirectory directory_;
};

TEST_P(TriggerFileFault, IsReportedWithItsNumberAndClosesTheFile) {
  const FaultCase& row = GetParam();
  std::ofstream(kName) << kEarlier;
  FaultyFileCalls calls(row.fault);
  CurrentDirectoryTriggerFile file(calls);
  const int before = OpenDescriptors();
  const auto failure = file.Write(kName, kLine);
  EXPECT_EQ(OpenDescriptors(), before);
  if (!row.number) {
    EXPECT_FALSE(failure.has_value()) << int{failure->number};
    EXPECT_EQ(testing_support::ReadBytes(kName), kLine);
    return;
  }
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(int{failure->number}, *row.number) << std::strerror(row.fault.error);
  if (row.untouched) {
    EXPECT_EQ(testing_support::ReadBytes(kName), kEarlier);
  }
}

constexpr int kNoRoom = 61;
constexpr int kDeviceIo = 57;
constexpr int kUnknownDrive = 68;
constexpr int kDenied = 70;
constexpr int kNotReady = 71;
constexpr int kMedia = 72;
constexpr int kAccess = 75;
constexpr int kNotFound = 76;
constexpr int kNoHandle = 67;

std::string RowName(const testing::TestParamInfo<FaultCase>& row) { return row.param.name; }

Fault AtOpen(int error) { return {Call::kOpen, error}; }

INSTANTIATE_TEST_SUITE_P(
    Open, TriggerFileFault,
    testing::Values(
        FaultCase{"EACCES", AtOpen(EACCES), kAccess, true}, FaultCase{"EPERM", AtOpen(EPERM), kAccess, true},
        FaultCase{"EISDIR", AtOpen(EISDIR), kAccess, true}, FaultCase{"ELOOP", AtOpen(ELOOP), kAccess, true},
        FaultCase{"ENXIO", AtOpen(ENXIO), kAccess, true}, FaultCase{"ENODEV", AtOpen(ENODEV), kAccess, true},
        FaultCase{"ETXTBSY", AtOpen(ETXTBSY), kDenied, true}, FaultCase{"EAGAIN", AtOpen(EAGAIN), kDenied, true},
        FaultCase{"ENOENT", AtOpen(ENOENT), kNotFound, true}, FaultCase{"ENOTDIR", AtOpen(ENOTDIR), kNotFound, true},
        FaultCase{"ENAMETOOLONG", AtOpen(ENAMETOOLONG), kNotFound, true},
        FaultCase{"EROFS", AtOpen(EROFS), kDenied, true}, FaultCase{"EIO", AtOpen(EIO), kDeviceIo, true},
        FaultCase{"ENOMEDIUM", AtOpen(ENOMEDIUM), kNotReady, true},
        FaultCase{"EMEDIUMTYPE", AtOpen(EMEDIUMTYPE), kMedia, true},
        FaultCase{"ENOSPC", AtOpen(ENOSPC), kNoHandle, true}, FaultCase{"EDQUOT", AtOpen(EDQUOT), kNoHandle, true},
        FaultCase{"EMFILE", AtOpen(EMFILE), kNoHandle, true}, FaultCase{"ENFILE", AtOpen(ENFILE), kNoHandle, true},
        FaultCase{"EINVAL", AtOpen(EINVAL), kNoHandle, true}),
    RowName);

INSTANTIATE_TEST_SUITE_P(StatAndFlags, TriggerFileFault,
                         testing::Values(FaultCase{"FstatEIO", {Call::kFstat, EIO}, kDeviceIo, true},
                                         FaultCase{"FstatEOVERFLOW", {Call::kFstat, EOVERFLOW}, kAccess, true},
                                         FaultCase{"GetFlagsEBADF", {Call::kGetStatusFlags, EBADF}, kAccess, true},
                                         FaultCase{"SetFlagsEIO", {Call::kSetStatusFlags, EIO}, kDeviceIo, true}),
                         RowName);

// Only a lock that another process holds refuses the file; a file system
// that keeps no locks (ENOLCK), or an errno an earlier call left behind,
// says nothing of other processes.
INSTANTIATE_TEST_SUITE_P(
    Lock, TriggerFileFault,
    testing::Values(
        FaultCase{"FlockHeld", {Call::kFlock, EWOULDBLOCK}, kDenied, true},
        FaultCase{"FlockENOLCK", {Call::kFlock, ENOLCK}, std::nullopt},
        FaultCase{"FlockEINVAL", {Call::kFlock, EINVAL}, std::nullopt},
        FaultCase{"FlockStaleErrno", {Call::kFlock, EWOULDBLOCK, Effect::kSucceedsLeavingErrno}, std::nullopt},
        FaultCase{"FcntlHeldEAGAIN", {Call::kSetLock, EAGAIN}, kDenied, true},
        FaultCase{"FcntlHeldEACCES", {Call::kSetLock, EACCES}, kDenied, true},
        FaultCase{"FcntlENOLCK", {Call::kSetLock, ENOLCK}, std::nullopt},
        FaultCase{"FcntlStaleErrno", {Call::kSetLock, EAGAIN, Effect::kSucceedsLeavingErrno}, std::nullopt}),
    RowName);

INSTANTIATE_TEST_SUITE_P(Truncate, TriggerFileFault,
                         testing::Values(FaultCase{"EIO", {Call::kTruncate, EIO}, kDeviceIo, true},
                                         FaultCase{"EROFS", {Call::kTruncate, EROFS}, kDenied, true},
                                         FaultCase{"EPERM", {Call::kTruncate, EPERM}, kAccess, true},
                                         FaultCase{"EINTR", {Call::kTruncate, EINTR}, kAccess, true}),
                         RowName);

INSTANTIATE_TEST_SUITE_P(
    Write, TriggerFileFault,
    testing::Values(
        FaultCase{"EIO", {Call::kWrite, EIO}, kDeviceIo}, FaultCase{"EROFS", {Call::kWrite, EROFS}, kDenied},
        FaultCase{"ENXIO", {Call::kWrite, ENXIO}, kUnknownDrive},
        FaultCase{"ENODEV", {Call::kWrite, ENODEV}, kUnknownDrive},
        FaultCase{"ENOMEDIUM", {Call::kWrite, ENOMEDIUM}, kNotReady},
        FaultCase{"EMEDIUMTYPE", {Call::kWrite, EMEDIUMTYPE}, kMedia},
        FaultCase{"ENOSPC", {Call::kWrite, ENOSPC}, kNoRoom}, FaultCase{"EDQUOT", {Call::kWrite, EDQUOT}, kNoRoom},
        FaultCase{"EFBIG", {Call::kWrite, EFBIG}, kNoRoom}, FaultCase{"NothingWritten", {Call::kWrite, 0}, kNoRoom},
        FaultCase{"EAGAIN", {Call::kWrite, EAGAIN}, kDenied}, FaultCase{"EBADF", {Call::kWrite, EBADF}, kAccess},
        FaultCase{"EINTRIsRetried", {Call::kWrite, EINTR, Effect::kFails, 3}, std::nullopt},
        FaultCase{"InPieces", {Call::kWrite, 0, Effect::kOneByteAtATime, 100}, std::nullopt}),
    RowName);

// A close is where a network or quota file system first reports that the
// data did not fit.
INSTANTIATE_TEST_SUITE_P(Close, TriggerFileFault,
                         testing::Values(FaultCase{"EIO", {Call::kClose, EIO}, kDeviceIo},
                                         FaultCase{"ENOSPC", {Call::kClose, ENOSPC}, kNoRoom},
                                         FaultCase{"EDQUOT", {Call::kClose, EDQUOT}, kNoRoom},
                                         FaultCase{"EROFS", {Call::kClose, EROFS}, kDenied},
                                         FaultCase{"ENXIO", {Call::kClose, ENXIO}, kUnknownDrive},
                                         FaultCase{"ENOMEDIUM", {Call::kClose, ENOMEDIUM}, kNotReady},
                                         FaultCase{"EMEDIUMTYPE", {Call::kClose, EMEDIUMTYPE}, kMedia}),
                         RowName);

// A name that another process removes after every create finds it there
// and makes again before every open: the run gives up after a few tries
// instead of spinning.
class EverRaced final : public FileCalls {
 public:
  int Open(const char* /*name*/, int flags, mode_t /*mode*/) override {
    ++opens;
    const int raced = (flags & O_CREAT) != 0 ? EEXIST : ENOENT;
    errno = opens > 1000 ? ENFILE : raced;  // stops a loop that never would
    return -1;
  }
  int Fstat(int /*fd*/, struct stat& /*status*/) override { return -1; }
  int GetStatusFlags(int /*fd*/) override { return -1; }
  int SetStatusFlags(int /*fd*/, int /*flags*/) override { return -1; }
  int Flock(int /*fd*/, int /*operation*/) override { return -1; }
  int SetLock(int /*fd*/, const struct flock& /*lock*/) override { return -1; }
  int Truncate(int /*fd*/) override { return -1; }
  ssize_t Write(int /*fd*/, const char* /*bytes*/, std::size_t /*count*/) override { return -1; }
  int Close(int /*fd*/) override { return -1; }

  int opens = 0;
};

TEST(TriggerFileRace, ANameThatKeepsVanishingEndsAfterAFewTries) {
  EverRaced calls;
  CurrentDirectoryTriggerFile file(calls);
  const auto failure = file.Write(kName, kLine);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(int{failure->number}, kNoHandle);
  EXPECT_LE(calls.opens, 6);
}

}  // namespace
