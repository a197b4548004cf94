// The runner's host on the real system: how it names the directory it was
// started in, where it finds the programs, what it reads of another
// process and of its standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "runner/posix_runner_platform.hpp"
#include "support/scratch_files.hpp"

namespace {

using daytrigger::runner::PosixHost;

// Runs with the process's working directory in `directory`, and puts the
// old one back.
class InDirectory {
 public:
  explicit InDirectory(const std::string& directory) : old_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_EQ(::chdir(directory.c_str()), 0);
  }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;
  ~InDirectory() {
    EXPECT_EQ(::fchdir(old_), 0);
    ::close(old_);
  }

 private:
  int old_;
};

std::string RealName(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? resolved : "";
}

// The caller's PWD is taken only when it names the very directory, as a
// shell's cd left it: a link in the path kept; any other PWD is not.
TEST(PosixHost, NamesTheStartingDirectoryByPwdOnlyWhenPwdIsIt) {
  const testing_support::ScratchDirectory scratch;
  const std::string board = scratch.File("board");
  ASSERT_EQ(::mkdir(board.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(scratch.File("other").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(board.c_str(), scratch.File("link").c_str()), 0);
  const InDirectory inBoard(board);
  const PosixHost host;
  const std::string real = RealName(board);
  EXPECT_EQ(host.StartingDirectoryName(scratch.File("link")), scratch.File("link"));
  EXPECT_EQ(host.StartingDirectoryName(board), board);
  for (const std::string& wrong : {scratch.File("other"), std::string("/"), std::string("board"), std::string(""),
                                   scratch.File("other/../link"), scratch.File("link/.")}) {
    EXPECT_EQ(host.StartingDirectoryName(wrong), real) << "PWD " << wrong;
  }
}

TEST(PosixHost, FindsTheProgramsInTheBinDirectoryBesideItsOwn) {
  const PosixHost host;
  const std::string self = RealName("/proc/self/exe");
  const std::string directory = self.substr(0, self.rfind('/'));
  // The test program stands in for the runner: PREFIX/libexec/daytrigger
  // is two levels below PREFIX, where bin is.
  const std::string prefix = RealName(directory + "/../..");
  EXPECT_EQ(host.InstalledProgram("vorlidan"), prefix + "/bin/vorlidan");
}

TEST(PosixHost, ReadsAProcessCommandLineAndItsOwnNumber) {
  const PosixHost host;
  EXPECT_EQ(host.OwnProcess(), ::getpid());
  const std::string command = host.CommandOf(host.OwnProcess());
  EXPECT_NE(command.find("runner_tests"), std::string::npos) << command;
  EXPECT_EQ(command.find('\0'), std::string::npos);
  EXPECT_EQ(host.CommandOf(0), "");
}

TEST(PosixHost, KnowsTheJournalByTheStreamItNames) {
  const testing_support::ScratchDirectory scratch;
  const int saved = ::dup(STDERR_FILENO);
  const int file = ::open(scratch.File("stderr").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(file, 0);
  ASSERT_EQ(::dup2(file, STDERR_FILENO), STDERR_FILENO);
  struct stat status = {};
  ASSERT_EQ(::fstat(STDERR_FILENO, &status), 0);
  const std::string stream = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
  const PosixHost host;
  const bool named = host.DecisionIsRead(stream);
  const bool other = host.DecisionIsRead(std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino + 1));
  const bool none = host.DecisionIsRead("");
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  ::close(file);
  EXPECT_TRUE(named);
  EXPECT_FALSE(other);
  EXPECT_FALSE(none);
}

TEST(PosixHost, NamesUsersFromTheUserDatabase) {
  const PosixHost host;
  EXPECT_EQ(host.UserName(0), "root");
  EXPECT_TRUE(host.HomeOf(0).starts_with('/')) << host.HomeOf(0);
  EXPECT_EQ(host.UserName(4000000000U), "");
}

}  // namespace
