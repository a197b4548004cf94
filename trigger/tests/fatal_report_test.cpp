/*
 * Checks the text that reports a failed run: an error number, a module name and an address give
 * one line with a carriage return and line feed at both ends. The address has the form that
 * FailureLocation makes from a SourcePlace, so the tests also check that a place records its
 * caller's line and file.
 */
#include "trigger/fatal_report.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

TEST(FatalReport, IsOneLineBetweenTwoLineEnds) {
  EXPECT_EQ(trigger::FatalReport(61, "VORLIDAN", "1A2B:00FF"),
            "\r\nDisk full in module VORLIDAN at address 1A2B:00FF\r\n");
  EXPECT_EQ(trigger::FatalReport(75, "BEXMUNDO", "0000:0001"),
            "\r\nPath/File access error in module BEXMUNDO at address 0000:0001\r\n");
}

TEST(FatalReport, NumbersWithoutAnEntryAreUnprintable) {
  for (const int number : {0, 1, 8, 62, 99, 255}) {
    EXPECT_EQ(trigger::ErrorMessage(static_cast<trigger::ErrorNumber>(number)), "Unprintable error") << number;
  }
  EXPECT_EQ(trigger::ErrorMessage(5), "Illegal function call");
  EXPECT_EQ(trigger::ErrorMessage(72), "Disk-media error");
}

TEST(FailureLocation, HasTheFixedFormAndFollowsTheFailingPlace) {
  // The two places must stay on separate lines: the line is all that tells them apart, and the
  // second half of the location has to differ.
  const auto here = trigger::SourcePlace::Here();
  const auto there = trigger::SourcePlace::Here();
  const std::string location = trigger::FailureLocation(here);
  EXPECT_TRUE(std::regex_match(location, std::regex("[0-9A-F]{4}:[0-9A-F]{4}"))) << location;
  EXPECT_EQ(location, trigger::FailureLocation(here));
  EXPECT_NE(location, trigger::FailureLocation(there));
  EXPECT_EQ(location.substr(0, 4), trigger::FailureLocation(there).substr(0, 4));  // same file
}

trigger::SourcePlace PlaceOfTheCall(trigger::SourcePlace where = trigger::SourcePlace::Here()) { return where; }

TEST(SourcePlace, AsADefaultArgumentNamesTheCaller) {
  // The call must stay on the very next line, or the expected number is wrong.
  const auto line = __LINE__ + 1;
  const auto where = PlaceOfTheCall();
  EXPECT_EQ(where.line, static_cast<std::uint_least32_t>(line));
  EXPECT_NE(std::string(where.file).find("fatal_report_test.cpp"), std::string::npos);
}

}  // namespace
