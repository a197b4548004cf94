/*
 * Checks the text shown when a program fails with an error number, one step at a time. A
 * SourcePlace records a file and line, FailureLocation turns it into an address of two groups of
 * four hex digits, and FatalReport sets a message, a module name and an address into one line. The
 * report tests pass literal addresses, so they do not depend on where the code stands.
 */
#include "console/fatal_report.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

TEST(FatalReport, IsOneLineBetweenTwoLineEnds) {
  EXPECT_EQ(daytrigger::console::FatalReport(61, "VORLIDAN", "1A2B:00FF").View(),
            "\r\nDisk full in module VORLIDAN at address 1A2B:00FF\r\n");
  EXPECT_EQ(daytrigger::console::FatalReport(75, "BEXMUNDO", "0000:0001").View(),
            "\r\nPath/File access error in module BEXMUNDO at address 0000:0001\r\n");
}

TEST(FatalReport, TheLongestMessageAndModuleNameFitWhole) {
  // With both line ends this is 66 bytes; comparing the whole text also catches a lost closing
  // line end.
  const std::string longest = "\r\nPath/File access error in module ABCDEFGH at address FFFF:FFFF\r\n";
  EXPECT_EQ(daytrigger::console::FatalReport(75, "ABCDEFGH", "FFFF:FFFF").View(), longest);
}

TEST(FatalReport, NumbersWithoutAnEntryAreUnprintable) {
  for (const int number : {0, 1, 8, 62, 99, 255}) {
    EXPECT_EQ(daytrigger::console::ErrorMessage(static_cast<daytrigger::console::ErrorNumber>(number)),
              "Unprintable error")
        << number;
  }
  EXPECT_EQ(daytrigger::console::ErrorMessage(5), "Illegal function call");
  EXPECT_EQ(daytrigger::console::ErrorMessage(72), "Disk-media error");
}

TEST(FailureLocation, HasTheFixedFormAndFollowsTheFailingPlace) {
  const auto here = daytrigger::console::SourcePlace::Here();
  const auto there = daytrigger::console::SourcePlace::Here();
  const std::string location(daytrigger::console::FailureLocation(here).View());
  EXPECT_TRUE(std::regex_match(location, std::regex("[0-9A-F]{4}:[0-9A-F]{4}"))) << location;
  EXPECT_EQ(location, daytrigger::console::FailureLocation(here).View());
  EXPECT_NE(location, daytrigger::console::FailureLocation(there).View());
  // The two places differ only in their line, so the first group follows the file and the
  // difference lies in the second.
  EXPECT_EQ(location.substr(0, 4), daytrigger::console::FailureLocation(there).View().substr(0, 4));  // same file
}

daytrigger::console::SourcePlace PlaceOfTheCall(
    daytrigger::console::SourcePlace where = daytrigger::console::SourcePlace::Here()) {
  return where;
}

TEST(SourcePlace, AsADefaultArgumentNamesTheCaller) {
  // The call must stay on the very next line, or the expected number is wrong.
  const auto line = __LINE__ + 1;
  const auto where = PlaceOfTheCall();
  EXPECT_EQ(where.line, static_cast<std::uint_least32_t>(line));
  EXPECT_NE(std::string(where.file).find("fatal_report_test.cpp"), std::string::npos);
}

}  // namespace
