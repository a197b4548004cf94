#include "trigger/run_day_trigger.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_platform.hpp"

namespace {

using daytrigger::trigger::ChosenDay;
using daytrigger::trigger::Literal;
using daytrigger::trigger::TodayNameContinued;
using testing_support::FakeConsole;
using testing_support::FakeEnvironment;
using testing_support::FakeLocalDate;
using testing_support::FakeTime;
using testing_support::FakeTriggerFile;
using testing_support::FatalErrorCalled;

constexpr std::array<std::string_view, 4> kVariables = {"DAY1", "DAY2", "DAY3", "DAY4"};
// The first two numbers are row and column, and the last picks a variable counting from 1, so 1
// shows DAY1. Today's name has no position of its own: it follows the literal on row 19.
constexpr std::array kDays = {ChosenDay(3, 35, 1),
                              ChosenDay(4, 35, 2),
                              ChosenDay(5, 35, 3),
                              ChosenDay(6, 35, 4),
                              Literal(19, 29, "And today is ", false),
                              TodayNameContinued()};
constexpr std::array kSkip = {Literal(4, 28, "skip")};
constexpr std::array kTrigger = {Literal(4, 28, "trigger")};
const daytrigger::trigger::TriggerSettings kSettings{"TESTMODU", kVariables, "TRIGGER.TXT", "run it",
                                                     kDays,      kSkip,      kTrigger};

// Month, day, year. This date is a Friday, which the expected names and matches below depend on.
constexpr const char* kFriday = "12-25-2026";

// One run with its own fakes. A test changes the fields before Go and examines them afterwards.
struct FakeRun {
  explicit FakeRun(std::vector<std::string> entries, std::string date = kFriday)
      : environment(std::move(entries)), localDate(std::move(date)) {}

  // The same FakeTime is passed for both time roles, so a sleep moves the clock that the next
  // reading sees.
  void Go() { daytrigger::trigger::RunDayTrigger(kSettings, {environment, localDate, time, time, file}, console); }

  FakeEnvironment environment;
  FakeLocalDate localDate;
  FakeTime time;
  FakeTriggerFile file;
  FakeConsole console;
};

struct MatchCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  std::vector<std::string> entries;
  bool triggers;
};

class ChosenDayMatching : public testing::TestWithParam<MatchCase> {};

TEST_P(ChosenDayMatching, TriggersExactlyWhenACapitalisedValueIsTodaysName) {
  FakeRun run(GetParam().entries);
  run.Go();
  if (GetParam().triggers) {
    // An assertion, since the next lines index the first write.
    ASSERT_EQ(run.file.writes.size(), 1U);
    EXPECT_EQ(run.file.writes[0].first, "TRIGGER.TXT");
    EXPECT_EQ(run.file.writes[0].second, "\"run it\"\r\n");
    // "trigger" fills columns 28 to 34, and the days screen puts DAY2 at column 35 of the same
    // row. With DAY2=friday, the exact match therefore also requires that the days screen was
    // cleared first.
    EXPECT_EQ(run.console.Row(4), std::string(27, ' ') + "trigger");
  } else {
    EXPECT_TRUE(run.file.writes.empty());
    EXPECT_EQ(run.console.Row(4), std::string(27, ' ') + "skip");
  }
}

// Values are raised to capitals but not trimmed, so a blank on either side prevents a match, while
// variable names must match exactly, case included. When a name occurs twice its first entry
// decides, even if the second would match. The NonAsciiLetter text is split in two because a hex
// escape swallows every hex digit after it, and the D and A of DAY are such digits.
INSTANTIATE_TEST_SUITE_P(Table, ChosenDayMatching,
                         testing::Values(MatchCase{"FirstVariable", {"DAY1=FRIDAY"}, true},
                                         MatchCase{"LastVariableAlone", {"DAY4=FRIDAY"}, true},
                                         MatchCase{"LowerCase", {"DAY2=friday"}, true},
                                         MatchCase{"MixedCase", {"DAY3=FrIdAy"}, true},
                                         MatchCase{"TwoVariablesSameDay", {"DAY1=friday", "DAY3=FRIDAY"}, true},
                                         MatchCase{"OtherDay", {"DAY1=MONDAY"}, false}, MatchCase{"NoneSet", {}, false},
                                         MatchCase{"TrailingBlank", {"DAY1=FRIDAY "}, false},
                                         MatchCase{"LeadingBlank", {"DAY1= FRIDAY"}, false},
                                         MatchCase{"Abbreviation", {"DAY1=FRI"}, false},
                                         MatchCase{"NonAsciiLetter",
                                                   {"DAY1=FR\xC3\x8F"
                                                    "DAY"},
                                                   false},
                                         MatchCase{"NameInOtherCase", {"day1=FRIDAY", "Day2=FRIDAY"}, false},
                                         MatchCase{"LongerName", {"DAY11=FRIDAY", "DAY=FRIDAY"}, false},
                                         MatchCase{"FirstEntryOfANameCounts", {"DAY1=MONDAY", "DAY1=FRIDAY"}, false},
                                         MatchCase{"EmptyValue", {"DAY1="}, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(RunDayTrigger, DaysScreenShowsTheValuesInCapitalsAsSetAndTodaysName) {
  // Covers a value holding an equals sign, one with blanks that must be kept, and one with a byte
  // above 127 that must pass through unchanged.
  FakeRun run({"DAY1=friday", "DAY2=MON=DAY", "DAY3= tue ", "DAY4=fr\xe9"});
  run.Go();
  const std::vector<std::string> expected = {"clear",  "FRIDAY",        "MON=DAY", " TUE ",
                                             "FR\xe9", "And today is ", "FRIDAY"};
  // Only the start of the record is compared, so it must be at least this long before the range is
  // taken.
  ASSERT_GE(run.console.operations.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(run.console.operations.begin(),
                                     run.console.operations.begin() + static_cast<long>(expected.size())),
            expected);
}

TEST(RunDayTrigger, EachPauseEndsAtTheFirstReadingPastSixSecondsNotAtSixExactly) {
  FakeRun run({"DAY1=FRIDAY"});
  run.time.shortSleeps = 1;  // the first sleep wakes at exactly 6.00 s
  run.Go();
  // Pause one: start 0, reading 600 (not past), reading 601; pause two: start
  // 601, reading 1202. Each sleep is until the hundredth that ends it.
  EXPECT_EQ(run.time.readings, (std::vector<std::int64_t>{0, 600, 601, 601, 1202}));
  // The repeated 601 is the sleep after the early wake. It aims at the same end again and does not
  // add a new pause to the reading of 600.
  EXPECT_EQ(run.time.sleeps, (std::vector<std::int64_t>{601, 601, 1202}));
}

// A resize or a stop and continue cuts a sleep short: the screen is shown
// again at once and the pause goes on to its end, however often it is cut.
TEST(RunDayTrigger, APauseCutShortBySignalsShowsTheScreenAgainAndGoesOnToItsEnd) {
  FakeRun run({"DAY1=FRIDAY"});
  run.time.signalsAt = {50, 300, 301, 900};
  run.Go();
  // The signals at 50, 300 and 301 fall in the first pause, so its sleep to 601 is made four
  // times. The one at 900 falls in the second, whose sleep to 1202 is made twice. No signal moves
  // the end of a pause.
  EXPECT_EQ(run.time.sleeps, (std::vector<std::int64_t>{601, 601, 601, 601, 1202, 1202}));
  // Every wake is followed by a reading. 601 appears twice, as the end of the first pause and the
  // start of the second.
  EXPECT_EQ(run.time.readings, (std::vector<std::int64_t>{0, 50, 300, 301, 601, 601, 900, 1202}));
  const auto& operations = run.console.operations;
  EXPECT_EQ(std::count(operations.begin(), operations.end(), "show"), 2 + 4);
  EXPECT_EQ(run.file.writes.size(), 1U);
  // Shown again within the first pause, before the file is written.
  const auto trigger = std::find(operations.begin(), operations.end(), "trigger");
  EXPECT_EQ(std::count(operations.begin(), trigger, "show"), 1 + 3);
}

TEST(RunDayTrigger, RunAcrossMidnightKeepsTheWeekdayReadAtItsStart) {
  FakeRun run({"DAY1=THURSDAY"}, "12-24-2026");
  // A day has 8,640,000 hundredths, so the first pause ends past that count, at 8,639,500 + 601 =
  // 8,640,101. The clock runs on without wrapping to zero.
  run.time.now = 8'639'500;  // 5 s before a midnight on the clock: it does not matter
  run.Go();
  // A single read of the date is what keeps the weekday fixed. A second one after midnight could
  // turn THURSDAY into FRIDAY between the days screen and the decision.
  EXPECT_EQ(run.localDate.Calls(), 1);
  EXPECT_EQ(run.file.writes.size(), 1U);
  EXPECT_EQ(run.time.sleeps, (std::vector<std::int64_t>{8'640'101, 8'640'702}));
}

TEST(RunDayTrigger, EachScreenIsShownWholeBeforeItsPause) {
  FakeRun run({"DAY1=FRIDAY"});
  run.Go();
  const auto& operations = run.console.operations;
  // Must hold before the steps back from the iterators below, which need a "show" with something
  // before it.
  ASSERT_EQ(std::count(operations.begin(), operations.end(), "show"), 2);
  // Once after the days screen's credit line, once at the very end.
  const auto first = std::find(operations.begin(), operations.end(), "show");
  EXPECT_EQ(*(first - 1), "FRIDAY");  // today's name, the test settings' last item
  EXPECT_EQ(operations.back(), "show");
  EXPECT_EQ(*(operations.end() - 2), "trigger");
}

TEST(RunDayTrigger, CalendarRefusalWritesItsLineAndEndsWithoutScreens) {
  FakeRun run({"DAY1=FRIDAY"}, "12-31-1582");
  run.Go();
  EXPECT_EQ(run.console.operations, (std::vector<std::string>{"Date2Julian: Year is less than 1583"}));
  // A line: written with a line end, which takes the cursor to the next row.
  EXPECT_EQ(run.console.model.Cursor(), (daytrigger::console::CursorPosition{2, 1}));
  EXPECT_TRUE(run.time.sleeps.empty());
  EXPECT_TRUE(run.file.writes.empty());
}

TEST(RunDayTrigger, RefusedDateFieldEndsThroughFatalError) {
  // A month that is not a number and a year of five digits are refused with different error
  // numbers, both before the console is touched.
  for (const auto& [date, number] : {std::pair{"%1-01-2000", 13}, std::pair{"01-01-99999", 6}}) {
    FakeRun run({"DAY1=FRIDAY"}, date);
    try {
      run.Go();
      ADD_FAILURE() << date;
    } catch (const FatalErrorCalled& called) {
      EXPECT_EQ(called.number, number) << date;
    }
    EXPECT_TRUE(run.console.operations.empty());
  }
}

TEST(RunDayTrigger, FailedTriggerFileEndsBeforeTheTriggerScreenAndSecondPause) {
  FakeRun run({"DAY1=FRIDAY"});
  run.file.failWith = daytrigger::console::error::kDiskFull;
  try {
    run.Go();
    ADD_FAILURE() << "the run went on";
  } catch (const FatalErrorCalled& called) {
    EXPECT_EQ(called.number, daytrigger::console::error::kDiskFull);
  }
  // The first pause is over before the file is written, so one sleep has been made when the write
  // fails.
  EXPECT_EQ(run.time.sleeps.size(), 1U);
  EXPECT_EQ(run.console.Row(19), std::string(28, ' ') + "And today is FRIDAY");  // days screen stays
}

// A date or clock that the system cannot deliver (a 32-bit time past
// 2038, a failing clock_gettime) ends the run through the report: never a
// made-up weekday, never a pause that spins.
struct ClockFailure {
  const char* name;
  bool dateUnreadable;
  // Counts readings from 0, with -1 for no failure: 0 is the start of the first pause and 1 the
  // reading after its sleep.
  int failingReading;
  // Counts sleeps in the same way.
  int failingSleep;
  std::size_t screensShown;  // before the failure
};

class UnreadableClock : public testing::TestWithParam<ClockFailure> {};

TEST_P(UnreadableClock, EndsThroughTheReportWithDeviceUnavailable) {
  const ClockFailure& failure = GetParam();
  // FRIDAY would match if the run went on, so an empty list of writes shows that it stopped before
  // deciding.
  FakeRun run({"DAY1=FRIDAY"});
  run.localDate.unreadable = failure.dateUnreadable;
  run.time.failingReading = failure.failingReading;
  run.time.failingSleep = failure.failingSleep;
  try {
    run.Go();
    ADD_FAILURE() << "the run went on";
  } catch (const FatalErrorCalled& called) {
    EXPECT_EQ(called.number, daytrigger::console::error::kDeviceUnavailable);
  }
  EXPECT_EQ(run.console.shown.size(), failure.screensShown);
  EXPECT_TRUE(run.file.writes.empty()) << "decided without a clock";
}

// An unreadable date ends the run before any screen. The three clock faults come during the first
// pause, when the days screen has already been shown.
INSTANTIATE_TEST_SUITE_P(RunDayTrigger, UnreadableClock,
                         testing::Values(ClockFailure{"LocalDate", true, -1, -1, 0},
                                         ClockFailure{"StartOfThePause", false, 0, -1, 1},
                                         ClockFailure{"Sleep", false, -1, 0, 1},
                                         ClockFailure{"EndOfThePause", false, 1, -1, 1}),
                         [](const auto& param) { return std::string(param.param.name); });

// An environment whose values cannot be held: the space for texts is gone,
// and the allocation ends the run as the real console's does.
class ExhaustedEnvironment final : public daytrigger::trigger::Environment {
 public:
  explicit ExhaustedEnvironment(FakeConsole& console) : console_(console) {}
  // Nothing is returned because RunOutOfMemory does not come back: it leaves by an exception.
  [[nodiscard]] std::string Lookup(std::string_view) const override { console_.RunOutOfMemory(); }

 private:
  FakeConsole& console_;
};

TEST(RunDayTrigger, NoRoomForTheRunsTextsIsOutOfStringSpace) {
  FakeConsole console;
  const ExhaustedEnvironment environment(console);
  const FakeLocalDate localDate(kFriday);
  FakeTime time;
  FakeTriggerFile file;
  try {
    daytrigger::trigger::RunDayTrigger(kSettings, {environment, localDate, time, time, file}, console);
    ADD_FAILURE() << "the run went on";
  } catch (const FatalErrorCalled& called) {
    EXPECT_EQ(called.number, daytrigger::console::error::kOutOfStringSpace);
  }
  // The variables are looked up before the first screen, so the failure leaves the console
  // untouched.
  EXPECT_TRUE(console.operations.empty());
}

// A trigger file whose buffer cannot be obtained.
class ExhaustedTriggerFile final : public daytrigger::trigger::TriggerFile {
 public:
  explicit ExhaustedTriggerFile(FakeConsole& console) : console_(console) {}
  [[nodiscard]] std::optional<daytrigger::trigger::FileFailure> Write(std::string_view, std::string_view) override {
    console_.RunOutOfMemory();
  }

 private:
  FakeConsole& console_;
};

TEST(RunDayTrigger, NoRoomForTheTriggerFilesBufferIsOutOfMemoryAndOnlyThere) {
  // The value has to match today, or the run would skip the file and never reach the failing
  // Write.
  const FakeEnvironment environment({"DAY2=friday"});
  const FakeLocalDate localDate(kFriday);
  FakeTime time;
  FakeConsole console;
  ExhaustedTriggerFile file(console);
  try {
    daytrigger::trigger::RunDayTrigger(kSettings, {environment, localDate, time, time, file}, console);
    ADD_FAILURE() << "the run went on";
  } catch (const FatalErrorCalled& called) {
    EXPECT_EQ(called.number, daytrigger::console::error::kOutOfMemory);
  }
  // The texts' number again once the file's memory was obtained or not.
  EXPECT_EQ(console.memoryFailureNumber, daytrigger::console::error::kOutOfStringSpace);
  FakeRun run({"DAY1=FRIDAY"});
  run.Go();
  // A run that succeeds switches the number exactly twice, to out of memory for the file and back
  // again afterwards.
  EXPECT_EQ(run.console.memoryNumbers,
            (std::vector<daytrigger::console::ErrorNumber>{daytrigger::console::error::kOutOfMemory,
                                                           daytrigger::console::error::kOutOfStringSpace}));
}

TEST(Capitals, ChangesOnlyTheLettersAToZ) {
  std::string every;
  std::string expected;
  // The counter is an int because an unsigned char would wrap at 255 and never end the loop.
  for (int byte = 0; byte < 256; ++byte) {
    every += static_cast<char>(byte);
    expected += static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 32 : byte);
  }
  EXPECT_EQ(daytrigger::trigger::Capitals(every), expected);
}

TEST(LookupEnvironment, TakesEverythingAfterTheFirstEqualsSign) {
  // A list in the form of the process environment, ended by a null pointer. An empty result can
  // mean an empty value (A), an entry without an equals sign (B), a name that is only the start of
  // another (MAILDAY) or no list at all, so callers cannot tell these apart.
  const char* entries[] = {"A=", "MAILDAY1=MON=DAY=", "MAILDAY1=second", "B", nullptr};
  EXPECT_EQ(daytrigger::trigger::LookupEnvironment(entries, "MAILDAY1"), "MON=DAY=");
  EXPECT_EQ(daytrigger::trigger::LookupEnvironment(entries, "A"), "");
  EXPECT_EQ(daytrigger::trigger::LookupEnvironment(entries, "B"), "");
  EXPECT_EQ(daytrigger::trigger::LookupEnvironment(entries, "MAILDAY"), "");
  EXPECT_EQ(daytrigger::trigger::LookupEnvironment(nullptr, "A"), "");
}

}  // namespace
