// One run of the runner against the fakes, in a scratch directory: the
// board's directory, the mail kind, a Friday chosen and a job set, unless
// a case says otherwise.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "runner/run_if_due.hpp"
#include "runner_fakes.hpp"
#include "support/scratch_files.hpp"

namespace runner_testing {

inline constexpr std::string_view kTriggerFile = "MAILGET.TXT";
inline constexpr std::string_view kTriggerLine =
    "\"This is Dummy File to Trigger a mail transfer, erase it after use\"\r\n";

// The descriptors the process has open.
inline int OpenDescriptors() {
  int count = 0;
  if (DIR* fds = ::opendir("/proc/self/fd")) {
    while (::readdir(fds) != nullptr) {
      ++count;
    }
    ::closedir(fds);
  }
  return count;
}

// What the program does on a chosen day: makes its trigger file, new, with
// its one line.
inline Act MakesTriggerFile(mode_t mode = 0600) {
  return [mode](int directory) {
    const int fd = ::openat(directory, std::string(kTriggerFile).c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, kTriggerLine.data(), kTriggerLine.size()), static_cast<ssize_t>(kTriggerLine.size()));
    ::close(fd);
  };
}

class RunnerCase : public ::testing::Test {
 protected:
  void SetUp() override {
    board = scratch.File("board");
    ASSERT_EQ(::mkdir(board.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(scratch.File("dry").c_str(), 0700), 0);
    host.starting = scratch.Path();
    host.scratchBase = scratch.File("dry");
  }

  // A run with the script's OPTIONS and ENTRIES before the case's usual
  // ones (the first of a name is the one read).
  daytrigger::runner::RunEnd Run(const std::vector<std::string>& options = {},
                                 const std::vector<std::string>& entries = {}) {
    std::vector<std::string> arguments = {"mail", "mail-if-due.sh"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return RunWith(arguments, entries);
  }
  daytrigger::runner::RunEnd RunWith(const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& entries = {}) {
    std::vector<std::string> environment = entries;
    environment.insert(environment.end(), {"MAILDAY1=friday", "MAIL_JOB=fetch-mail", "MAIL_DIR=" + board});
    const int before = OpenDescriptors();
    daytrigger::runner::RunnerPlatform platform{calls, host, processes};
    const auto end = daytrigger::runner::RunIfDue(arguments, environment, platform);
    EXPECT_EQ(OpenDescriptors(), before) << "a descriptor was left open";
    return end;
  }

  [[nodiscard]] std::string BoardFile(std::string_view name) const { return board + "/" + std::string(name); }
  [[nodiscard]] bool TriggerFileThere() const {
    struct stat status = {};
    return ::lstat(BoardFile(kTriggerFile).c_str(), &status) == 0;
  }
  // What was said, each line under the script's name.
  [[nodiscard]] std::string Said() const { return host.Said(); }
  [[nodiscard]] bool SaidThat(std::string_view text) const { return Said().find(text) != std::string::npos; }

  testing_support::ScratchDirectory scratch;
  std::string board;
  FakeHost host;
  FakeProcesses processes{host};
  FailingCalls calls;
};

}  // namespace runner_testing
