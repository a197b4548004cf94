/*
 * Checks the time routines: building a time text, taking its fields, and converting between a date
 * with a time and a 32-bit count of seconds from 01-01-1980. Fixed examples pin the odd inputs,
 * the ends of the range and the order in which errors win. A final round trip sends dates and
 * times through the count and back to the same texts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "daytrigger/calendar.hpp"

namespace {

TEST(HMS2Time, KeepsTheLastTwoDigitsOfEachMagnitude) {
  EXPECT_EQ(daytrigger::calendar::HMS2Time(7, 5, 0), "07:05:00");
  // 123 keeps 23 and -5 loses its sign. The magnitude of -32768 is 32768, which does not fit 16
  // bits, so it must be formed in a wider type to give 68.
  EXPECT_EQ(daytrigger::calendar::HMS2Time(123, -5, -32768), "23:05:68");
  EXPECT_EQ(daytrigger::calendar::HMS2Time(24, 60, 99), "24:60:99");
  EXPECT_EQ(daytrigger::calendar::HMS2Time(100, 0, 32767), "00:00:67");
}

// In "7:30:00" the hour is "7:", which ends at the colon and gives 7; the minute is characters 3
// and 4, "0:", and gives 0. The second runs from character 6 to the end, so "56.7" rounds to 57
// and "40000" overflows. A field past the end of the text is empty and gives 0.
TEST(TimeFields, GoByPositionNotByTheColons) {
  EXPECT_EQ(daytrigger::calendar::TimeHour("7:30:00"), 7);
  EXPECT_EQ(daytrigger::calendar::TimeMinute("7:30:00"), 0);
  EXPECT_EQ(daytrigger::calendar::TimeSecond("7:30:00"), 0);
  EXPECT_EQ(daytrigger::calendar::TimeSecond("12:34:5"), 5);
  EXPECT_EQ(daytrigger::calendar::TimeSecond("12:34:56.7"), 57);
  EXPECT_EQ(daytrigger::calendar::TimeHour(""), 0);
  EXPECT_EQ(daytrigger::calendar::TimeMinute("12:"), 0);
  EXPECT_EQ(daytrigger::calendar::TimeSecond("12:34:"), 0);
  try {
    (void)daytrigger::calendar::TimeSecond("00:00:40000");
    ADD_FAILURE();
  } catch (const daytrigger::calendar::FieldError& error) {
    EXPECT_EQ(error.errorNumber(), 6);
  }
}

TEST(TimeDate2Second, GivesTheExamples) {
  struct Case {
    const char* time;
    const char* date;
    std::int32_t seconds;
  };
  // 07-04-1990 is day 3837, so 3837 * 86400 + 49530 = 331566330. The last two rows match seconds
  // taken from the last two characters, unlike TimeSecond: ":5" gives 0 and ".7" rounds to 1.
  for (const auto& c : {Case{"00:00:00", "01-01-1980", 0}, Case{"12:00:00", "01-02-1980", 129600},
                        Case{"13:45:30", "07-04-1990", 331566330}, Case{"23:59:59", "12-31-2047", 2145916799},
                        Case{"99:99:99", "12-31-2047", 2146192839}, Case{"-9:-9:-9", "01-01-1980", -32949},
                        Case{"12:34:5", "01-01-1980", 45240}, Case{"12:34:56.7", "01-01-1980", 45241}}) {
    EXPECT_EQ(daytrigger::calendar::TimeDate2Second(c.time, c.date), c.seconds) << c.time << " " << c.date;
  }
}

TEST(TimeDate2Second, RefusesInTheOrderOfItsSteps) {
  for (const char* date : {"01-01-2048", "12-31-1979"}) {
    try {
      (void)daytrigger::calendar::TimeDate2Second("12:00:00", date);
      ADD_FAILURE() << date;
    } catch (const daytrigger::calendar::Refusal& refusal) {
      EXPECT_STREQ(refusal.what(), "TimeDate2Second: Not in range 1980 to 2047");
    }
  }
  // Both arguments are bad, and the refusal of the year shows that the date is converted before
  // the field "%1" is read.
  try {
    (void)daytrigger::calendar::TimeDate2Second("%1:00:00", "01-01-1500");  // the date first
    ADD_FAILURE();
  } catch (const daytrigger::calendar::Refusal& refusal) {
    EXPECT_STREQ(refusal.what(), "Date2Julian: Year is less than 1583");
  }
  try {
    (void)daytrigger::calendar::TimeDate2Second("00:00:%1", "01-01-2048");  // fields before the range test
    ADD_FAILURE();
  } catch (const daytrigger::calendar::FieldError& error) {
    EXPECT_EQ(error.errorNumber(), 13);
  }
  EXPECT_THROW((void)daytrigger::calendar::TimeDate2Second("12:00:00", ""), daytrigger::calendar::Refusal);
}

TEST(SecondCounts, GiveTheExamplesAndTheEndsOfThe32BitRange) {
  struct Case {
    std::int32_t seconds;
    const char* date;
    const char* time;
  };
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  // Counts of 0 or less have no time and give the pattern text. The day is the count divided by
  // 86400, cut towards zero: -86399 still falls on 01-01-1980, and -86400 is the first to reach
  // 12-31-1979.
  for (const auto& c :
       {Case{0, "01-01-1980", "HH:MM:SS"}, Case{1, "01-01-1980", "00:00:01"}, Case{86399, "01-01-1980", "23:59:59"},
        Case{-1, "01-01-1980", "HH:MM:SS"}, Case{-5, "01-01-1980", "HH:MM:SS"}, Case{-86399, "01-01-1980", "HH:MM:SS"},
        Case{86400, "01-02-1980", "00:00:00"}, Case{-86400, "12-31-1979", "HH:MM:SS"},
        Case{kMax, "01-19-2048", "03:14:07"}, Case{kMin, "12-14-1911", "HH:MM:SS"}}) {
    EXPECT_EQ(daytrigger::calendar::Second2Date(c.seconds), c.date) << c.seconds;
    EXPECT_EQ(daytrigger::calendar::Second2Time(c.seconds), c.time) << c.seconds;
  }
}

// Every date from 01-01-1980 to 12-31-2047 with a time that walks through
// every hour, minute and second value, and every second of one whole day.
TEST(SecondCounts, RoundTripEveryDateAndTimeBackToTheTexts) {
  const auto check = [](std::int32_t dayNumber, std::int16_t hour, std::int16_t minute, std::int16_t second) {
    const std::string date = daytrigger::calendar::Julian2Date(dayNumber);
    const std::string time = daytrigger::calendar::HMS2Time(hour, minute, second);
    const std::int32_t count = daytrigger::calendar::TimeDate2Second(time, date);
    ASSERT_EQ(daytrigger::calendar::Second2Date(count), date) << time << " " << date;
    // 00:00:00 on 01-01-1980 is count 0, the one case here whose time does not come back.
    ASSERT_EQ(daytrigger::calendar::Second2Time(count), count == 0 ? "HH:MM:SS" : time) << time << " " << date;
  };
  // 2444240 is the day number of 01-01-1980, and 24836 days later is 12-31-2047, the last date
  // that TimeDate2Second accepts.
  for (std::int32_t dayNumber = 2444240; dayNumber <= 2444240 + 24836; ++dayNumber) {
    const std::int32_t k = dayNumber - 2444240;
    // 7 has no common factor with 60, so k * 7 % 60 takes all 60 second values within 60 days; the
    // minute moves on every 7 days.
    check(dayNumber, static_cast<std::int16_t>(k % 24), static_cast<std::int16_t>(k / 7 % 60),
          static_cast<std::int16_t>(k * 7 % 60));
  }
  // Day 2451545 is 01-01-2000. Second 45296, for example, splits into 12, 34 and 56.
  for (std::int32_t second = 0; second < 86400; ++second) {
    check(2451545, static_cast<std::int16_t>(second / 3600), static_cast<std::int16_t>(second / 60 % 60),
          static_cast<std::int16_t>(second % 60));
  }
}

}  // namespace
