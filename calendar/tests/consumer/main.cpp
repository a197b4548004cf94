// Calls every routine of the installed library and exits non-zero if any
// answer differs from the known one.
#include <cstdio>
#include <daytrigger/calendar.hpp>
#include <string>

int main() {
  int wrong = 0;
  // Counts a wrong answer and carries on, so one run reports all wrong answers unless an
  // unexpected exception ends it.
  const auto expect = [&wrong](bool right, const char* what) {
    if (!right) {
      std::printf("wrong: %s\n", what);
      ++wrong;
    }
  };
  // The &H prefix marks hexadecimal: 7D0 is 7 * 256 + 13 * 16 = 2000.
  expect(daytrigger::calendar::ConvertField("&H7D0") == 2000, "ConvertField");
  expect(daytrigger::calendar::DateMonth("12-25-2024") == 12, "DateMonth");
  expect(daytrigger::calendar::DateDay("12-25-2024") == 25, "DateDay");
  expect(daytrigger::calendar::DateYear("12-25-2024") == 2024, "DateYear");
  expect(daytrigger::calendar::Date2Julian("12-25-2024") == 2460670, "Date2Julian");
  expect(daytrigger::calendar::DayName("12-25-2024") == "Wednesday", "DayName");
  expect(daytrigger::calendar::MDY2Date(7, 4, 1776) == "07-04-1776", "MDY2Date");
  expect(daytrigger::calendar::Julian2Date(2444240) == "01-01-1980", "Julian2Date");
  // A valid date is reported as -1, not 1.
  expect(daytrigger::calendar::DateValid("02-29-2000") == -1, "DateValid");
  // MonthName takes a non-const reference and may rewrite the text, so it needs a named string
  // rather than a literal.
  std::string text = "07-04-1776";
  expect(daytrigger::calendar::MonthName(text) == "July", "MonthName");
  // 20 * 365 days plus the five leap days of 1980, 1984, 1988, 1992 and 1996.
  expect(daytrigger::calendar::DaysBetween("01-01-1980", "01-01-2000") == 7305, "DaysBetween");
  expect(daytrigger::calendar::DayOfYear("12-31-2000") == 366, "DayOfYear");
  // 90 * 365 + 22 leap days from 1904 to 1988, plus 1 because the first day of the century counts
  // as 1.
  expect(daytrigger::calendar::DayOfCentury("01-01-1990") == 32873, "DayOfCentury");
  expect(daytrigger::calendar::HMS2Time(7, 5, 0) == "07:05:00", "HMS2Time");
  expect(daytrigger::calendar::TimeHour("13:45:30") == 13, "TimeHour");
  expect(daytrigger::calendar::TimeMinute("13:45:30") == 45, "TimeMinute");
  expect(daytrigger::calendar::TimeSecond("13:45:30") == 30, "TimeSecond");
  // 07-04-1990 is 3837 days after the epoch: 3837 * 86400 + 49530 seconds for 13:45:30.
  expect(daytrigger::calendar::TimeDate2Second("13:45:30", "07-04-1990") == 331566330, "TimeDate2Second");
  expect(daytrigger::calendar::Second2Date(86400) == "01-02-1980", "Second2Date");
  expect(daytrigger::calendar::Second2Time(86399) == "23:59:59", "Second2Time");
  try {
    (void)daytrigger::calendar::Date2Julian("12-31-1582");
    // Reached only if the call returns instead of throwing, which counts as a wrong answer.
    expect(false, "Refusal");
  } catch (const daytrigger::calendar::Refusal& refusal) {
    // Wrapping what() in a string compares the characters, not the pointers.
    expect(std::string(refusal.what()) == "Date2Julian: Year is less than 1583", "Refusal");
  }
  try {
    (void)daytrigger::calendar::DateYear("01-01-32768");
    expect(false, "FieldError");
  } catch (const daytrigger::calendar::FieldError& error) {
    // 32768 is one more than a 16-bit field can hold, which is reported as error 6.
    expect(error.errorNumber() == 6, "FieldError");
  }
  std::printf("%d wrong\n", wrong);
  // Returns 1 rather than the count, because many systems keep only the low eight bits of an exit
  // status.
  return wrong == 0 ? 0 : 1;
}
