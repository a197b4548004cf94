// Hostile environments end to end: huge values, every byte, thousands of
// entries, screen control bytes. Every run still ends with exit status 0, a
// visible cursor, restored settings and its final screen, after a little
// over 12 seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "program_runs.hpp"
#include "support/terminal_expectations.hpp"
#include "support/tmux_terminal.hpp"

namespace {

using namespace std::chrono_literals;
using program_tests::kFriday;
using program_tests::kVorlidan;
using program_tests::ProgramArgv;
using program_tests::ReadBytes;
using program_tests::ScratchDirectory;
using testing_support::TerminalOptions;
using testing_support::TmuxTerminal;

// The largest value one environment entry can carry on Linux: an entry may
// be at most 128 KiB long, its name and "=" included.
constexpr std::size_t kLargestValue = 131000;

std::string EveryByteFrom1To255() {
  std::string bytes;
  for (int byte = 1; byte < 256; ++byte) {
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

struct Outcome {
  std::vector<std::string> daysScreen;
  std::vector<std::string> finalScreen;
  double seconds;
  bool triggered;
};

// Runs vorlidan on a Friday with the entries; checks how every run ends.
Outcome RunWith(const std::vector<std::string>& entries) {
  ScratchDirectory directory;
  TerminalOptions options;
  options.workDirectory = directory.Path();
  const auto start = std::chrono::steady_clock::now();
  TmuxTerminal terminal(ProgramArgv(kVorlidan, entries, kFriday), options);
  Outcome outcome;
  if (terminal.WaitForText(program_tests::kCreditLine, 30s)) {
    outcome.daysScreen = terminal.Screen();
  }
  EXPECT_TRUE(terminal.WaitForExit(60s));
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(terminal.ExitStatus(), 0);
  testing_support::ExpectCursorAtRow24AndSettingsRestored(terminal);
  EXPECT_GT(outcome.seconds, 12.0);
  outcome.finalScreen = terminal.Screen();
  outcome.triggered = ReadBytes(directory.File("MAILGET.TXT")).size() == 69;
  return outcome;
}

void ExpectSkipScreen(const Outcome& outcome) {
  ASSERT_EQ(outcome.finalScreen.size(), 25U);
  EXPECT_EQ(outcome.finalScreen[8], std::string(11, ' ') + "This was not one of the days you chose to get your mail");
  EXPECT_EQ(outcome.finalScreen[24], std::string(54, ' ') + program_tests::kCreditLine);
  EXPECT_FALSE(outcome.triggered);
}

TEST(HostileEnvironment, LargestValuesInEveryVariable) {
  const std::string huge(kLargestValue, 'm');
  const auto outcome =
      RunWith({"MAILDAY1=" + huge, "MAILDAY2=" + huge, "MAILDAY3=" + huge, "MAILDAY4=" + huge + "FRIDAY"});
  ExpectSkipScreen(outcome);
  // The values scrolled the days screen: only capitals of them are left.
  ASSERT_FALSE(outcome.daysScreen.empty());
  EXPECT_EQ(outcome.daysScreen[0], std::string(80, 'M'));
}

TEST(HostileEnvironment, ValuesHoldingEveryByte) {
  const auto outcome = RunWith({"MAILDAY1=" + EveryByteFrom1To255(), "MAILDAY2=FRIDAY" + EveryByteFrom1To255()});
  ExpectSkipScreen(outcome);
}

TEST(HostileEnvironment, ThousandsOfEntriesBeforeTheChosenDay) {
  std::vector<std::string> entries;
  for (int k = 0; k < 5000; ++k) {
    entries.push_back("FILLER" + std::to_string(k) + "=MAILDAY1=FRIDAY");
  }
  entries.emplace_back("MAILDAY4=friday");
  const auto outcome = RunWith(entries);
  EXPECT_TRUE(outcome.triggered);
  ASSERT_EQ(outcome.finalScreen.size(), 25U);
  EXPECT_EQ(outcome.finalScreen[6], std::string(14, ' ') + "This was a day you have selected to do a MAIL transfer");
}

TEST(HostileEnvironment, FormFeedInAValueClearsTheScreenMidRun) {
  const auto outcome = RunWith({"MAILDAY1=\fmonday"});
  ASSERT_EQ(outcome.daysScreen.size(), 25U);
  // Byte 12 cleared the banner and heading; MONDAY went to row 1, which the
  // credit line's scroll then pushed out; the later items stand as usual.
  for (const auto& row : outcome.daysScreen) {
    EXPECT_EQ(row.find("V O R L I D A N"), std::string::npos);
    EXPECT_EQ(row.find("MONDAY"), std::string::npos);
  }
  EXPECT_EQ(outcome.daysScreen[17], std::string(28, ' ') + "And today is FRIDAY");
  ExpectSkipScreen(outcome);
}

}  // namespace
