// The fused read of the plain date and time forms against the general field
// conversion rule, field by field, over every value each field can write.
#include "plain_fields.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "date_valid_general.hpp"
#include "daytrigger/calendar.hpp"
#include "field_conversion_general.hpp"

namespace {

using daytrigger::calendar::detail::ConvertFieldGeneral;

// Pads with zeros to at least the given width: 7 at width 2 gives "07". The buffer holds seven
// characters and the closing null, enough for the four-digit years used here.
std::string Digits(int value, int width) {
  char text[8];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

// The fields lie at fixed positions: characters 0 and 1, 3 and 4, and from 6 on. A failed
// ASSERT_TRUE leaves only this helper, which keeps the empty optional from being read; the
// caller's loop goes on.
void ExpectDateAsTheGeneralRuleReadsIt(const std::string& text) {
  const auto fused = daytrigger::calendar::detail::PlainDateFields(text);
  ASSERT_TRUE(fused.has_value()) << text;
  EXPECT_EQ(fused->month, ConvertFieldGeneral(text.substr(0, 2))) << text;
  EXPECT_EQ(fused->day, ConvertFieldGeneral(text.substr(3, 2))) << text;
  EXPECT_EQ(fused->year, ConvertFieldGeneral(text.substr(6))) << text;
}

TEST(PlainDateFields, ReadEveryMonthAndDayAndEveryYearAsTheGeneralRule) {
  // The characters between the fields are not checked by the fused read, so even 'x' must be
  // accepted there. Months and days run to 99 because this step reads numbers and does not judge
  // dates.
  for (const char separator : {'-', '/', 'x', ' '}) {
    for (int month = 0; month <= 99; ++month) {
      for (int day = 0; day <= 99; ++day) {
        ExpectDateAsTheGeneralRuleReadsIt(Digits(month, 2) + separator + Digits(day, 2) + separator + "2000");
      }
    }
  }
  // The year varies alone, with month and day fixed, which adds 10000 texts instead of multiplying
  // the 40000 above.
  for (int year = 0; year <= 9999; ++year) {
    ExpectDateAsTheGeneralRuleReadsIt("07-04-" + Digits(year, 4));
  }
}

TEST(PlainDateFields, LeaveEveryOtherTextToTheGeneralRule) {
  const std::string plain = "12-25-2026";
  // Positions 2 and 5 are left out because they hold the separators, where other characters are
  // allowed.
  for (const std::size_t position : {0U, 1U, 3U, 4U, 6U, 7U, 8U, 9U}) {
    for (const char other : {' ', '+', '-', '.', '&', 'E', '%', '\t'}) {
      std::string text = plain;
      text[position] = other;
      EXPECT_FALSE(daytrigger::calendar::detail::PlainDateFields(text).has_value()) << text;
    }
  }
  // Texts of 9, 11, 0 and 8 characters: the plain form is exactly 10 long.
  for (const std::string text : {"12-25-202", "12-25-20266", "", "1-1-1990"}) {
    EXPECT_FALSE(daytrigger::calendar::detail::PlainDateFields(text).has_value()) << text;
  }
}

TEST(PlainTimeFields, ReadEveryHourMinuteAndSecondAsTheGeneralRule) {
  const auto expect = [](const std::string& text) {
    const auto fused = daytrigger::calendar::detail::PlainTimeFields(text);
    ASSERT_TRUE(fused.has_value()) << text;
    EXPECT_EQ(fused->hour, ConvertFieldGeneral(text.substr(0, 2))) << text;
    EXPECT_EQ(fused->minute, ConvertFieldGeneral(text.substr(3, 2))) << text;
    EXPECT_EQ(fused->second, ConvertFieldGeneral(text.substr(6))) << text;
  };
  for (int hour = 0; hour <= 99; ++hour) {
    for (int minute = 0; minute <= 99; ++minute) {
      expect(Digits(hour, 2) + ":" + Digits(minute, 2) + ":59");
    }
  }
  for (int second = 0; second <= 99; ++second) {
    expect("23.59." + Digits(second, 2));
  }
  // Turned down for a length of 7, a length of 10, and a blank in place of the first hour digit.
  EXPECT_FALSE(daytrigger::calendar::detail::PlainTimeFields("12:34:5").has_value());
  EXPECT_FALSE(daytrigger::calendar::detail::PlainTimeFields("12:34:56.7").has_value());
  EXPECT_FALSE(daytrigger::calendar::detail::PlainTimeFields(" 7:30:00").has_value());
}

// A routine's answer, or the refusal it ends with.
template <typename Routine>
std::string Outcome(Routine routine) {
  // Turning values and errors into text lets one comparison cover both. The prefix keeps a field
  // error from matching a refusal with the same words.
  try {
    return std::to_string(routine());
  } catch (const daytrigger::calendar::Refusal& refusal) {
    return refusal.what();
  } catch (const daytrigger::calendar::FieldError& error) {
    return std::string("field error: ") + error.what();
  }
}

// The routines that read fields give the same answers by either way: the
// plain text and the same date written so that only the general rule reads it.
TEST(PlainDateFields, GiveTheRoutinesTheAnswersOfTheGeneralWay) {
  for (int month = 0; month <= 99; ++month) {
    for (int day = 0; day <= 99; ++day) {
      // 1600 and 2000 are leap years and 1900 is not, which covers both kinds of century year;
      // 1584 is a leap year close to the lower limit of 1583.
      for (const char* year : {"1584", "1600", "1900", "1990", "2000", "2047", "9999"}) {
        const std::string plain = Digits(month, 2) + "-" + Digits(day, 2) + "-" + year;
        // The blank makes the text 11 characters long, so the fused read turns it down, while the
        // general rule skips the blank and reads the same year.
        const std::string general = Digits(month, 2) + "-" + Digits(day, 2) + "-" + year + " ";  // a blank after
        ASSERT_EQ(Outcome([&] { return daytrigger::calendar::Date2Julian(plain); }),
                  Outcome([&] { return daytrigger::calendar::Date2Julian(general); }))
            << plain;
        ASSERT_EQ(Outcome([&] { return daytrigger::calendar::DayOfYear(plain); }),
                  Outcome([&] { return daytrigger::calendar::DayOfYear(general); }))
            << plain;
        ASSERT_EQ(Outcome([&] { return daytrigger::calendar::DayOfCentury(plain); }),
                  Outcome([&] { return daytrigger::calendar::DayOfCentury(general); }))
            << plain;
      }
    }
  }
  // The second time is nine characters long and so not plain, but its seconds still read as 30.
  EXPECT_EQ(daytrigger::calendar::TimeDate2Second("13:45:30", "07-04-1990"),
            daytrigger::calendar::TimeDate2Second("13:45: 30", "07-04-1990"));
}

// Every character of the plain forms changed, one at a time, to each kind
// of byte a field can hold: the routines answer as the general way does,
// whether or not the change still leaves a plain form.
TEST(PlainFields, AChangeAtAnyPositionGivesTheAnswersOfTheGeneralWay) {
  using daytrigger::calendar::detail::ConvertFieldGeneral;
  using daytrigger::calendar::detail::JulianOfFields;
  // The literal is split because a hex escape takes in every hex digit that follows: joined, \x80
  // and 07 would become one escape.
  const std::string bytes =
      " +-.:/E%\t\x80"
      "07";
  const std::string plainDate = "12-25-2026";
  const std::string plainTime = "12:34:56";
  for (std::size_t position = 0; position < plainDate.size(); ++position) {
    for (const char other : bytes) {
      std::string text = plainDate;
      text[position] = other;
      // Argument evaluation order is unspecified in C++, but with a single changed position at
      // most one field can raise an error, so the expected outcome does not depend on it.
      const auto general = [&] {
        return JulianOfFields(ConvertFieldGeneral(text.substr(0, 2)), ConvertFieldGeneral(text.substr(3, 2)),
                              ConvertFieldGeneral(text.substr(6)));
      };
      EXPECT_EQ(Outcome([&] { return daytrigger::calendar::Date2Julian(text); }), Outcome(general)) << text;
      EXPECT_EQ(Outcome([&] { return daytrigger::calendar::DateValid(text); }),
                Outcome([&] { return daytrigger::calendar::detail::DateValidGeneral(text); }))
          << text;
    }
  }
  for (std::size_t position = 0; position < plainTime.size(); ++position) {
    for (const char other : bytes) {
      std::string text = plainTime;
      text[position] = other;
      const auto general = [&] {
        // 01-02-1980 is one day after the zero of the count, hence the 86400. The unchanged text
        // gives 86400 + 43200 + 2040 + 56 = 131696.
        return 86400 + ConvertFieldGeneral(text.substr(0, 2)) * 3600 + ConvertFieldGeneral(text.substr(3, 2)) * 60 +
               ConvertFieldGeneral(text.substr(6));
      };
      EXPECT_EQ(Outcome([&] { return daytrigger::calendar::TimeDate2Second(text, "01-02-1980"); }), Outcome(general))
          << text;
      // Only the minute is converted, so a bad hour or second must not surface here: "%2:34:56"
      // still gives 34.
      EXPECT_EQ(Outcome([&] { return daytrigger::calendar::TimeMinute(text); }),
                Outcome([&] { return ConvertFieldGeneral(text.substr(3, 2)); }))
          << text;
    }
  }
}

}  // namespace
