/*
 * Compares the conversions between day numbers and date texts, the validity check and the month
 * names with std::chrono where real dates exist, and with fixed tables where they do not. Day
 * numbers pass through chrono_dates to get the expected text, and from 1583 on the text is also
 * converted back. DateValid is held against both chrono and its own general rule. Long loops use
 * ASSERT, so the first mismatch ends the test instead of repeating itself for thousands of days.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <regex>
#include <string>

#include "chrono_dates.hpp"
#include "date_valid_general.hpp"
#include "daytrigger/calendar.hpp"

namespace {

namespace chr = std::chrono;

struct MdyCase {
  std::int16_t month, day, year;
  const char* text;
};

// Signs are dropped and high digits cut: 123, -5, 12345 becomes 23, 05, 2345. For -32768 the
// magnitude is 32768, which 16 bits cannot hold as a signed number, yet its digits 68 and 2768
// must come out.
TEST(MDY2Date, KeepsTheLastDigitsOfEachMagnitude) {
  for (const auto& c :
       {MdyCase{7, 4, 1776, "07-04-1776"}, MdyCase{12, 31, 5, "12-31-0005"}, MdyCase{123, -5, 12345, "23-05-2345"},
        MdyCase{0, 0, 0, "00-00-0000"}, MdyCase{-32768, -32768, -32768, "68-68-2768"},
        MdyCase{100, 7, -1990, "00-07-1990"}, MdyCase{32767, 32767, 32767, "67-67-2767"}}) {
    EXPECT_EQ(daytrigger::calendar::MDY2Date(c.month, c.day, c.year), c.text);
  }
}

TEST(Julian2Date, AgreesWithChronoFrom03010000To12319999AndRoundTripsFrom1583) {
  for (std::int32_t dayNumber = 1721120; dayNumber <= 5373484; ++dayNumber) {
    const std::string text = daytrigger::calendar::Julian2Date(dayNumber);
    ASSERT_EQ(text, chrono_dates::DateText(chr::year_month_day{chrono_dates::DayOf(dayNumber)})) << dayNumber;
    // Day 2299239 is 01-01-1583. Earlier days are checked in one direction only; DateValid below
    // throws for a date in 1582.
    if (dayNumber >= 2299239) {
      ASSERT_EQ(daytrigger::calendar::Date2Julian(text), dayNumber) << text;
    }
  }
}

TEST(Julian2Date, GivesTheExamplesAndFixedFormsBeyondTheRealDates) {
  struct Case {
    std::int32_t dayNumber;
    const char* text;
  };
  // Day 5373485 is the first day of year 10000, so its year shows as 0000. Day 1721119 gives the
  // same text as 1721120, the real 03-01-0000, so texts this early do not identify one day.
  for (const auto& c : {Case{2444240, "01-01-1980"}, Case{2451545, "01-01-2000"}, Case{2299239, "01-01-1583"},
                        Case{2298923, "02-19-1582"}, Case{5373484, "12-31-9999"}, Case{5373485, "01-01-0000"},
                        Case{1721119, "03-01-0000"}, Case{0, "00-01-4712"}}) {
    EXPECT_EQ(daytrigger::calendar::Julian2Date(c.dayNumber), c.text) << c.dayNumber;
  }
  // regex_match must cover the whole text, so a minus sign or a fifth year digit fails. 536870911
  // and 536870912 lie on either side of the point where four times the number leaves the signed
  // 32-bit range.
  const std::regex fixedForm("[0-9]{2}-[0-9]{2}-[0-9]{4}");
  for (const std::int32_t dayNumber :
       {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min() + 1, -1, 1, 13692056,
        536870911, 536870912, std::numeric_limits<std::int32_t>::max()}) {
    EXPECT_TRUE(std::regex_match(daytrigger::calendar::Julian2Date(dayNumber), fixedForm)) << dayNumber;
  }
}

// Beyond 12-31-9999 the same steps give the real date with its year cut to
// the last four digits, up to the last day that chrono knows (in 32767);
// every eleventh day, which meets every place in the 4- and 400-year
// cycles and the months.
TEST(Julian2Date, BeyondYear9999KeepsTheLastFourDigitsOfTheRealYear) {
  const std::int32_t last = chrono_dates::DayNumberOf(chr::sys_days{chr::year{32767} / chr::December / 31});
  // 11 shares no factor with 1461 or 146097, the days in the 4- and 400-year cycles, so the stride
  // drifts through every position of both.
  for (std::int32_t dayNumber = 5373485; dayNumber <= last; dayNumber += 11) {
    const chr::year_month_day date{chrono_dates::DayOf(dayNumber)};
    char expected[16];
    // DateText would print all five digits of such a year; the remainder cuts 12345 to 2345.
    std::snprintf(expected, sizeof expected, "%02u-%02u-%04d", static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(date.year()) % 10000);
    ASSERT_EQ(daytrigger::calendar::Julian2Date(dayNumber), expected) << dayNumber;
  }
}

// Below 03-01-0000 and past year 32767 the steps give texts that name no
// real date, with the wrap-around of their first step: what the steps
// give, worked out from them apart from this code (truncating division,
// the low 16 bits of each field).
TEST(Julian2Date, GivesWhatTheStepsGiveWhereNoRealDateIs) {
  struct Case {
    std::int32_t dayNumber;
    const char* text;
  };
  // The wrap-around shows in pairs: 2147483647 gives the text of -1, and -2147483647 that of 1,
  // because four times each number has the same low 32 bits.
  for (const auto& c :
       {Case{1, "00-00-4712"}, Case{-1, "00-02-4712"}, Case{59, "02-04-4712"}, Case{365, "00-01-4711"},
        Case{1000, "03-06-4709"}, Case{100000, "02-16-4438"}, Case{1000000, "01-04-1974"}, Case{1721000, "00-24-0000"},
        Case{1721058, "02-28-0000"}, Case{1721118, "03-01-0000"}, Case{20000000, "01-14-5490"},
        Case{536870911, "07-12-3398"}, Case{536870912, "07-13-3398"}, Case{2147483647, "00-02-4712"},
        Case{-2147483647, "00-00-4712"}, Case{-1000000, "02-28-7450"}}) {
    EXPECT_EQ(daytrigger::calendar::Julian2Date(c.dayNumber), c.text) << c.dayNumber;
  }
}

TEST(DateValid, AgreesWithChronoForEveryMonthAndDayTextOfWholeYears) {
  // 1600, 2000 and 2024 have a February 29; 1900, a century not divisible by 400, and 2023 do not.
  for (const int year : {1600, 1900, 2000, 2023, 2024}) {
    for (unsigned month = 0; month <= 13; ++month) {
      for (unsigned day = 0; day <= 32; ++day) {
        char text[16];
        std::snprintf(text, sizeof text, "%02u-%02u-%04d", month, day, year);
        // Chrono accepts month 0 or day 32 when the object is built and only ok() rejects them, so
        // impossible values can be passed in.
        const bool real = chr::year_month_day{chr::year{year}, chr::month{month}, chr::day{day}}.ok();
        ASSERT_EQ(daytrigger::calendar::DateValid(text), real ? -1 : 0) << text;
      }
    }
  }
}

TEST(DateValid, FastPathAgreesWithTheGeneralRuleForEveryPlainText) {
  for (const int year : {1583, 1584, 1600, 1700, 1900, 2000, 2023, 2024, 2100, 9996, 9999}) {
    for (int month = 0; month <= 99; ++month) {
      for (int day = 0; day <= 99; ++day) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d-%02d-%04d", month, day, year);
        ASSERT_EQ(daytrigger::calendar::DateValid(text), daytrigger::calendar::detail::DateValidGeneral(text)) << text;
      }
    }
  }
}

TEST(DateValid, RefusesEveryOtherWrittenForm) {
  for (const char* text : {"02-29-1900", "13-01-1990", "00-01-1990", "01-00-1990", "07/04/1776", "01-01-10000",
                           " 1-01-1990", "01-01-1990 ", "01-01-+1990", "1-01-01990"}) {
    EXPECT_EQ(daytrigger::calendar::DateValid(text), 0) << text;
  }
  for (const char* text : {"02-29-2000", "01-01-1583", "12-31-9999"}) {
    EXPECT_EQ(daytrigger::calendar::DateValid(text), -1) << text;
  }
  // By fixed positions the years here are 1582, "000" and "990", all before 1583, and that throws
  // instead of giving 0. "1-01-01990" above has "1990" in the year's place, so it is merely not
  // valid.
  for (const char* text : {"12-31-1582", "2-29-2000", "1-01-1990"}) {
    EXPECT_THROW((void)daytrigger::calendar::DateValid(text), daytrigger::calendar::Refusal) << text;
  }
}

TEST(MonthName, NamesByTheFirstTwoCharactersAndReplacesTextsOfAnotherLength) {
  struct Case {
    std::string text;
    const char* name;
    std::string afterwards;
  };
  for (const auto& c :
       {Case{"07-04-1776", "July", "07-04-1776"}, Case{"07/04/1776", "July", "07/04/1776"},
        Case{"01-31-2000", "January", "01-31-2000"}, Case{"12xxxxxxxx", "December", "12xxxxxxxx"},
        Case{"13-01-1990", "?MonthName?", "13-01-1990"}, Case{"00-01-1990", "?MonthName?", "00-01-1990"},
        Case{" 7-04-1776", "?MonthName?", " 7-04-1776"}, Case{"7-4-1776", "?MonthName?", "MM-DD-YYYY"},
        Case{"", "?MonthName?", "MM-DD-YYYY"}, Case{"01-01-1990 ", "?MonthName?", "MM-DD-YYYY"}}) {
    // MonthName may overwrite its argument, so it gets a copy and the table keeps the input for
    // the messages. A text that is not ten characters long becomes "MM-DD-YYYY"; an unknown month
    // alone changes nothing.
    std::string text = c.text;
    EXPECT_EQ(daytrigger::calendar::MonthName(text), c.name) << c.text;
    EXPECT_EQ(text, c.afterwards) << c.text;
  }
}

}  // namespace
