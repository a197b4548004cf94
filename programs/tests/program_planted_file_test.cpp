// What may already stand under the trigger file's name, planted by another
// user in a shared directory or left by accident: the program, run as
// whoever runs it (root with every capability, in CI), refuses everything
// but an ordinary writable file with "Path/File access error" and leaves it
// exactly as it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "program_runs.hpp"
#include "support/other_user.hpp"
#include "support/processes.hpp"
#include "support/wait_until.hpp"

namespace {

using namespace std::chrono_literals;
using program_tests::kFriday;
using program_tests::kVorlidan;
using program_tests::Pauses;
using program_tests::ProgramArgv;
using program_tests::ReadBytes;
using program_tests::ScratchDirectory;
using program_tests::WriteBytes;

using program_tests::kMailTriggerLine;
using testing_support::kOtherUser;

bool IsRoot() { return ::geteuid() == 0; }

std::string LinkTarget(const std::string& link) {
  std::error_code error;
  return std::filesystem::read_symlink(link, error).string();
}

// A symbolic link made by another user where root can stage one, else by
// this user: the program refuses either. Skips the test where the other
// user cannot reach the link's directory.
void PlantLink(const std::string& target, const std::string& link) {
  if (IsRoot()) {
    const std::string directory = std::filesystem::path(link).parent_path();
    if (!testing_support::OtherUserMay(directory, W_OK | X_OK)) {
      GTEST_SKIP() << testing_support::OtherUserCannotReach(directory);
    }
    ASSERT_TRUE(testing_support::AsOtherUserDo([&] { return ::symlink(target.c_str(), link.c_str()) == 0; }))
        << "uid " << kOtherUser << " could not make " << link;
    struct stat status = {};
    ASSERT_EQ(::lstat(link.c_str(), &status), 0);
    ASSERT_EQ(status.st_uid, kOtherUser);
  } else {
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  }
}

// The scratch directory with a shared directory of the given mode inside,
// which the other user can reach.
std::string SharedDirectory(const ScratchDirectory& scratch, mode_t mode) {
  const std::string shared = scratch.File("shared");
  std::filesystem::permissions(scratch.Path(), std::filesystem::perms(0755));
  EXPECT_EQ(::mkdir(shared.c_str(), 0700), 0);
  EXPECT_EQ(::chmod(shared.c_str(), mode), 0);
  return shared;
}

// A child that holds the named pipe open for reading and counts what
// arrives until the writer closes it.
class PipeReader {
 public:
  explicit PipeReader(const std::string& pipe) {
    int counted[2];
    EXPECT_EQ(::pipe(counted), 0);
    const pid_t test = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      testing_support::DieWithTest(test);
      const int fd = ::open(pipe.c_str(), O_RDONLY);
      std::size_t total = 0;
      char buffer[256];
      ssize_t got = 0;
      while (fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0) {
        total += static_cast<std::size_t>(got);
      }
      const std::string text = std::to_string(total);
      ::_exit(::write(counted[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(counted[1]);
    result_ = counted[0];
  }
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;
  ~PipeReader() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(result_);
  }
  // The bytes it read, once the writer has closed the pipe; empty when it
  // is still waiting 2 s later.
  std::string BytesRead() {
    const bool ended = testing_support::WaitUntil([&] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; }, 2s);
    if (!ended) {
      ADD_FAILURE() << "the pipe's reader never saw the writer close it";
      return {};
    }
    pid_ = -1;
    char buffer[32];
    const auto got = ::read(result_, buffer, sizeof buffer);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
  }

 private:
  pid_t pid_ = -1;
  int result_ = -1;
};

struct Outcome {
  int status;
  std::string output;
  double seconds;
};

Outcome RunVorlidanOnAChosenDay(const std::string& directory, const std::string& output) {
  const auto start = std::chrono::steady_clock::now();
  const int status = program_tests::RunWithoutTerminal(
      ProgramArgv(kVorlidan, {"MAILDAY1=FRIDAY"}, kFriday, false, Pauses::kFast), directory, output);
  return {status, ReadBytes(output), std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

// The days screen, then the report and nothing more: no trigger screen.
void ExpectRefused(const Outcome& outcome) {
  EXPECT_EQ(outcome.status, 0);
  const std::string report = "\r\nPath/File access error in module VORLIDAN at address ";
  const auto at = outcome.output.find(report);
  ASSERT_NE(at, std::string::npos) << outcome.output;
  EXPECT_EQ(outcome.output.size(), at + report.size() + 11) << "something follows the report";
  EXPECT_EQ(outcome.output.find("This was a day"), std::string::npos);
  // The report follows the first pause at once: nothing waited on the file
  // (the pauses take 0.6 s each here).
  EXPECT_LT(outcome.seconds, 3.0);
}

struct PlantedCase {
  const char* name;
  bool needsRoot;
  // Plants what stands under the name in `directory` (the run's directory,
  // inside `scratch`) and returns the check of what must be left.
  std::function<std::function<void()>(const ScratchDirectory& scratch, std::string& directory)> plant;
  bool refused;  // else the file is written as usual
};

class PlantedTriggerFile : public testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedTriggerFile, IsRefusedAndLeftAsItIsOrWrittenAsUsual) {
  const auto& c = GetParam();
  if (c.needsRoot && !IsRoot()) {
    GTEST_SKIP() << "only root can stage another user's file";
  }
  const ScratchDirectory scratch;
  std::string directory = scratch.Path();
  const auto checkLeft = c.plant(scratch, directory);
  if (HasFatalFailure() || IsSkipped()) {
    return;
  }
  const Outcome outcome = RunVorlidanOnAChosenDay(directory, scratch.File("out.bin"));
  if (c.refused) {
    ExpectRefused(outcome);
  } else {
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.output.find("This was a day you have selected"), std::string::npos) << outcome.output;
  }
  checkLeft();
}

// A link planted in a shared directory of the given mode, pointing at a
// file of root's (the operator's) that must not change.
PlantedCase PlantedLinkIn(const char* name, mode_t mode) {
  return {name, false,
          [mode](const ScratchDirectory& scratch, std::string& directory) -> std::function<void()> {
            directory = SharedDirectory(scratch, mode);
            const std::string target = scratch.File("precious");
            const std::string link = directory + "/MAILGET.TXT";
            WriteBytes(target, "precious");
            PlantLink(target, link);
            return [=] {
              EXPECT_EQ(ReadBytes(target), "precious");
              EXPECT_EQ(LinkTarget(link), target);
            };
          },
          true};
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlantedTriggerFile,
    testing::Values(PlantedLinkIn("LinkInAStickyWorldWritableDirectory", 01777),
                    PlantedLinkIn("LinkInAWorldWritableDirectory", 0777),
                    PlantedCase{"DanglingLink", false,
                                [](const ScratchDirectory& scratch, std::string& directory) -> std::function<void()> {
                                  directory = SharedDirectory(scratch, 01777);
                                  const std::string target = scratch.File("made-by-the-run");
                                  const std::string link = directory + "/MAILGET.TXT";
                                  PlantLink(target, link);
                                  return [=] {
                                    EXPECT_FALSE(std::filesystem::exists(target)) << "the link's target was created";
                                    EXPECT_EQ(LinkTarget(link), target);
                                  };
                                },
                                true},
                    PlantedCase{"NamedPipeWithoutAReader", false,
                                [](const ScratchDirectory& scratch, std::string&) -> std::function<void()> {
                                  const std::string pipe = scratch.File("MAILGET.TXT");
                                  EXPECT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
                                  return [=] { EXPECT_TRUE(std::filesystem::is_fifo(pipe)); };
                                },
                                true},
                    PlantedCase{"NamedPipeWithAReader", false,
                                [](const ScratchDirectory& scratch, std::string&) -> std::function<void()> {
                                  const std::string pipe = scratch.File("MAILGET.TXT");
                                  EXPECT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
                                  auto reader = std::make_shared<PipeReader>(pipe);
                                  return [=] {
                                    EXPECT_EQ(reader->BytesRead(), "0") << "the reader got bytes, or was never let go";
                                    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
                                  };
                                },
                                true},
                    PlantedCase{"Socket", false,
                                [](const ScratchDirectory& scratch, std::string&) -> std::function<void()> {
                                  const std::string path = scratch.File("MAILGET.TXT");
                                  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                                  sockaddr_un address{};
                                  address.sun_family = AF_UNIX;
                                  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
                                  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
                                  return [=] {
                                    EXPECT_TRUE(std::filesystem::is_socket(path));
                                    ::close(fd);
                                  };
                                },
                                true},
                    // As root with every capability, the usual cron case: read-only
                    // still means read-only.
                    PlantedCase{"ReadOnlyFileWhateverThePrivileges", false,
                                [](const ScratchDirectory& scratch, std::string&) -> std::function<void()> {
                                  const std::string file = scratch.File("MAILGET.TXT");
                                  WriteBytes(file, "keep me");
                                  std::filesystem::permissions(file, std::filesystem::perms(0444));
                                  return [=] {
                                    EXPECT_EQ(ReadBytes(file), "keep me");
                                    EXPECT_EQ(program_tests::Mode(file), 0444U);
                                  };
                                },
                                true},
                    PlantedCase{"AnotherUsersFileHardLinkedIn", true,
                                [](const ScratchDirectory& scratch, std::string& directory) -> std::function<void()> {
                                  directory = SharedDirectory(scratch, 01777);
                                  const std::string theirs = scratch.File("theirs");
                                  WriteBytes(theirs, "their own data");
                                  EXPECT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
                                  EXPECT_EQ(::link(theirs.c_str(), (directory + "/MAILGET.TXT").c_str()), 0);
                                  return [=] { EXPECT_EQ(ReadBytes(theirs), "their own data"); };
                                },
                                true},
                    // A file of the runner's own linked in (root's /etc/shadow, say, where
                    // the kernel does not protect hard links): refused as well.
                    PlantedCase{"RunnersOwnFileHardLinkedIn", false,
                                [](const ScratchDirectory& scratch, std::string& directory) -> std::function<void()> {
                                  directory = SharedDirectory(scratch, 01777);
                                  const std::string own = scratch.File("own");
                                  WriteBytes(own, "the runner's own data");
                                  EXPECT_EQ(::link(own.c_str(), (directory + "/MAILGET.TXT").c_str()), 0);
                                  return [=] { EXPECT_EQ(ReadBytes(own), "the runner's own data"); };
                                },
                                true},
                    // A file this run creates is written whatever mode the umask gives it.
                    PlantedCase{"NewFileUnderAnUmaskWithoutWriteBitsIsWritten", false,
                                [](const ScratchDirectory& scratch, std::string&) -> std::function<void()> {
                                  const mode_t previous = ::umask(0277);
                                  const std::string file = scratch.File("MAILGET.TXT");
                                  return [=] {
                                    ::umask(previous);
                                    EXPECT_EQ(ReadBytes(file), kMailTriggerLine);
                                    EXPECT_EQ(program_tests::Mode(file), 0400U);
                                  };
                                },
                                false}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
