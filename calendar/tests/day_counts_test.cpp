/*
 * Tests the routines that count days: between two dates, within a year and within a century.
 * Expected counts come from std::chrono where the dates are real, and from fixed tables at the
 * edges. The tables also pin down which reference date a count starts from, since a reference year
 * before 1583 leads to a refusal.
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

TEST(DaysBetween, AgreesWithChronoInEitherOrder) {
  const chr::sys_days anchor = chr::year{2000} / 3 / 1;
  // Steps of 97 days sample the whole range without testing each day. The anchor lies inside the
  // range, so each argument order meets both earlier and later dates, and the count must stay
  // non-negative.
  for (chr::sys_days day = chr::year{1583} / 1 / 1; day <= chr::sys_days{chr::year{9999} / 12 / 31};
       day += chr::days{97}) {
    const auto expected = static_cast<std::int32_t>(std::abs((day - anchor).count()));
    ASSERT_EQ(daytrigger::calendar::DaysBetween(DateText(chr::year_month_day{day}), "03-01-2000"), expected);
    ASSERT_EQ(daytrigger::calendar::DaysBetween("03-01-2000", DateText(chr::year_month_day{day})), expected);
  }
  EXPECT_EQ(daytrigger::calendar::DaysBetween("01-01-1980", "01-01-2000"), 7305);
  // The leap day 02-29-2000 lies between them.
  EXPECT_EQ(daytrigger::calendar::DaysBetween("02-28-2000", "03-01-2000"), 2);
  EXPECT_EQ(daytrigger::calendar::DaysBetween("07-04-1776", "07-04-1776"), 0);
}

// Each text fails in its own way, so the kind of exception shows which one was read first: "%1"
// gives error 13, and 1582 gives a refusal.
TEST(DaysBetween, ReadsTheFirstTextFirst) {
  try {
    (void)daytrigger::calendar::DaysBetween("%1-01-2000", "12-31-1582");
    ADD_FAILURE();
  } catch (const daytrigger::calendar::FieldError& error) {
    EXPECT_EQ(error.errorNumber(), 13);
  }
  EXPECT_THROW((void)daytrigger::calendar::DaysBetween("12-31-1582", "%1-01-2000"), daytrigger::calendar::Refusal);
}

TEST(DayOfYearAndCentury, AgreeWithChronoForEveryDateFrom1600To2400) {
  for (chr::sys_days day = chr::year{1600} / 1 / 1; day <= chr::sys_days{chr::year{2400} / 12 / 31};
       day += chr::days{1}) {
    const chr::year_month_day date{day};
    const std::string text = DateText(date);
    // Both counts start at 1, so 1 is added to the difference.
    const auto inYear = (day - chr::sys_days{date.year() / 1 / 1}).count() + 1;
    // Centuries start at the years ending in 00: 1999 / 100 * 100 = 1900.
    const int centuryStart = static_cast<int>(date.year()) / 100 * 100;
    const auto inCentury = (day - chr::sys_days{chr::year{centuryStart} / 1 / 1}).count() + 1;
    ASSERT_EQ(daytrigger::calendar::DayOfYear(text), inYear) << text;
    ASSERT_EQ(daytrigger::calendar::DayOfCentury(text), inCentury) << text;
  }
}

// The count runs from 12-31 of the year before, and its sign is dropped: 00-01-1990 counts as
// 12-01-1989, 30 days before 12-31-1989, and gives 30. The reference year keeps four digits, so
// 32767 is measured from 12-31-2766. That is 10957276 days, whose low 16 bits are 12764.
TEST(DayOfYear, FollowsItsReferenceTextAtTheEdges) {
  struct Case {
    const char* text;
    std::int16_t day;
  };
  for (const auto& c : {Case{"01-01-1990", 1}, Case{"12-31-1990", 365}, Case{"12-31-2000", 366}, Case{"03-01-2000", 61},
                        Case{"03-01-1900", 60}, Case{"02-29-1900", 60}, Case{"00-01-1990", 30}, Case{"01-01-1584", 1},
                        Case{"06-15-10000", 167}, Case{"01-01-32767", 12764}}) {
    EXPECT_EQ(daytrigger::calendar::DayOfYear(c.text), c.day) << c.text;
  }
  // The reference years come out as 1582, 0000 (from 10000) and 1582 (from 11582), all before
  // 1583.
  for (const char* text : {"01-01-1583", "01-01-10001", "06-30-11583"}) {
    EXPECT_THROW((void)daytrigger::calendar::DayOfYear(text), daytrigger::calendar::Refusal) << text;
  }
}

TEST(DayOfCentury, FollowsItsReferenceTextAtTheEdges) {
  struct Case {
    const char* text;
    std::int32_t day;
  };
  // 12-31-1999 is day 36524: 100 * 365 plus 24 leap days, as 1900 has none.
  for (const auto& c : {Case{"01-01-1990", 32873}, Case{"01-01-2000", 1}, Case{"12-31-2000", 366},
                        Case{"02-29-2000", 60}, Case{"01-01-1600", 1}, Case{"12-31-1999", 36524}}) {
    EXPECT_EQ(daytrigger::calendar::DayOfCentury(c.text), c.day) << c.text;
  }
  // These dates are accepted by Date2Julian, but their century starts in 1500, which is refused.
  for (const char* text : {"12-31-1599", "06-15-1583"}) {
    EXPECT_THROW((void)daytrigger::calendar::DayOfCentury(text), daytrigger::calendar::Refusal) << text;
  }
}

}  // namespace
