/*
 * Tests the conversion from date text to day number, and the weekday name that goes with it. Real
 * dates are compared with std::chrono day by day, while tables cover texts that name no real date
 * but still convert. The last tests fix the range of results and the order of failures: field
 * errors in month, day, year order, then the refusal of years before 1583.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "chrono_dates.hpp"
#include "daytrigger/calendar.hpp"

namespace {

namespace chr = std::chrono;

using chrono_dates::DateText;

std::string ChronoWeekdayName(const chr::weekday& day) {
  static const char* const kNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  // iso_encoding gives 1 for Monday to 7 for Sunday, so the table must start with Monday.
  return kNames[day.iso_encoding() - 1];
}

// The loop covers 3074246 days, from number 2299239 to 5373484, and stops at the first mismatch.
TEST(Date2Julian, AgreesWithChronoForEveryDateFrom1583To9999) {
  const chr::sys_days first = chr::year{1583} / 1 / 1;
  const chr::sys_days last = chr::year{9999} / 12 / 31;
  for (chr::sys_days day = first; day <= last; day += chr::days{1}) {
    const std::string text = DateText(chr::year_month_day{day});
    ASSERT_EQ(daytrigger::calendar::Date2Julian(text), chrono_dates::DayNumberOf(day)) << text;
    ASSERT_EQ(daytrigger::calendar::DayName(text), ChronoWeekdayName(chr::weekday{day})) << text;
  }
}

struct DayCase {
  std::string text;
  std::int32_t dayNumber;
  std::string name;
};

class DayNumberExamples : public testing::TestWithParam<DayCase> {};

TEST_P(DayNumberExamples, GiveTheDayNumberAndWeekday) {
  const auto& c = GetParam();
  EXPECT_EQ(daytrigger::calendar::Date2Julian(c.text), c.dayNumber);
  EXPECT_EQ(daytrigger::calendar::DayName(c.text), c.name);
}

// Real dates, and texts that are no real dates but still convert.
INSTANTIATE_TEST_SUITE_P(
    Examples, DayNumberExamples,
    testing::Values(DayCase{"01-01-1980", 2444240, "Tuesday"}, DayCase{"12-31-1999", 2451544, "Friday"},
                    DayCase{"01-01-2000", 2451545, "Saturday"}, DayCase{"07-04-1776", 2369916, "Thursday"},
                    DayCase{"12-25-2024", 2460670, "Wednesday"}, DayCase{"01-01-1583", 2299239, "Saturday"},
                    DayCase{" 1- 1-1990", 2447893, "Monday"}, DayCase{"01-01-32767", 13688961, "Sunday"},
                    DayCase{"02-29-1900", 2415080, "Thursday"}, DayCase{"03-01-1900", 2415080, "Thursday"},
                    DayCase{"01-01-19 99", 2451180, "Friday"}));

struct SameDayCase {
  std::string text;
  std::string sameAs;
};

class UncheckedDates : public testing::TestWithParam<SameDayCase> {};

// Comparing two texts avoids fixed numbers: an out-of-range month or day must land on the same day
// number as the real date it runs over into.
TEST_P(UncheckedDates, UseMonthAndDayAsTheyCome) {
  EXPECT_EQ(daytrigger::calendar::Date2Julian(GetParam().text), daytrigger::calendar::Date2Julian(GetParam().sameAs));
}

// Month 13 becomes 10 after the shift by 3, just as month 1 of the next year does after adding 9
// and taking a year off. Month 0 becomes 9 of 1989, the same as December 1989. Day 30 of February
// 1990 runs two days into March.
INSTANTIATE_TEST_SUITE_P(Examples, UncheckedDates,
                         testing::Values(SameDayCase{"13-01-1990", "01-01-1991"},
                                         SameDayCase{"00-01-1990", "12-01-1989"},
                                         SameDayCase{"02-30-1990", "03-02-1990"}));

// Two characters hold at least -9 and at most 99. In the first text month -9 becomes 0 of 1582, so
// the sum is 547863 + 29950 - 9 + 1721119 = 2298923. In the second it is 11943429 + 24471 + 3037 +
// 1721119 = 13692056.
TEST(Date2Julian, ReachesTheEndsOfItsRangeAtTheFieldExtremes) {
  EXPECT_EQ(daytrigger::calendar::Date2Julian("-9--9-1583"), 2298923);
  EXPECT_EQ(daytrigger::calendar::Date2Julian("99-99-32767"), 13692056);
}

TEST(Date2Julian, RefusesEveryYearBefore1583) {
  // The year is what stands from character 7 on: "1-1-1990" gives 90, "12-31" and the empty text
  // give 0, "abc" gives 0 and "-2000" is negative.
  for (const char* text : {"12-31-1582", "10-15-1582", "1-1-1990", "12-31", "", "01-01-abc", "01-01--2000"}) {
    try {
      (void)daytrigger::calendar::Date2Julian(text);
      // Reached only when no exception came; without it, an accepted text would pass unnoticed.
      ADD_FAILURE() << text << " was accepted";
    } catch (const daytrigger::calendar::Refusal& refusal) {
      EXPECT_STREQ(refusal.what(), "Date2Julian: Year is less than 1583") << text;
    }
  }
  EXPECT_THROW((void)daytrigger::calendar::DayName("12-31-1582"), daytrigger::calendar::Refusal);
}

TEST(Date2Julian, ReportsFieldErrorsInFieldOrderBeforeTheYearTest) {
  struct OrderCase {
    const char* text;
    std::uint8_t error;
  };
  // Month before day before year; all of them before the refusal.
  for (const auto& c : {OrderCase{"%1-%1-32768", 13}, OrderCase{"01-%1-32768", 13}, OrderCase{"01-01-32768", 6},
                        OrderCase{"%1-01-1500", 13}, OrderCase{"01-01-2000.%", 13}}) {
    try {
      (void)daytrigger::calendar::Date2Julian(c.text);
      ADD_FAILURE() << c.text << " gave no error";
    } catch (const daytrigger::calendar::FieldError& error) {
      // An 8-bit number would be printed as a character on failure, so both sides are widened to
      // int.
      EXPECT_EQ(int{error.errorNumber()}, int{c.error}) << c.text;
    }
  }
}

}  // namespace
