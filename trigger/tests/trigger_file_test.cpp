// The trigger file on the real file system, in-process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "trigger/posix_platform.hpp"

namespace {

class TriggerFileInScratch : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "daytrigger-file-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }
  static std::string Content(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  std::filesystem::path directory_;
  std::filesystem::path previous_;
  trigger::CurrentDirectoryTriggerFile file_;
};

TEST_F(TriggerFileInScratch, NewFileHoldsExactlyTheLineWithOrdinaryPermissions) {
  const mode_t before = ::umask(022);
  EXPECT_FALSE(file_.Write("T.TXT", "\"x\"\r\n").has_value());
  ::umask(before);
  EXPECT_EQ(Content("T.TXT"), "\"x\"\r\n");
  struct stat status {};
  ASSERT_EQ(::stat("T.TXT", &status), 0);
  EXPECT_EQ(status.st_mode & 0777U, 0644U);
}

TEST_F(TriggerFileInScratch, FcntlLockOfAnotherProcessIsPermissionDeniedAndLeavesTheFileAlone) {
  std::ofstream("T.TXT") << "held";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int fd = ::open("T.TXT", O_RDWR);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    const char byte = ::fcntl(fd, F_SETLK, &whole) == 0 ? 'y' : 'n';
    (void)::write(ready[1], &byte, 1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  const auto failure = file_.Write("T.TXT", "\"x\"\r\n");
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->number, 70);
  EXPECT_EQ(Content("T.TXT"), "held");
}

}  // namespace
