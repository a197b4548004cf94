/*
 * Checks the text reported for a fatal error and the address-like code that stands in it for a
 * place in the source. The report tests pass a number, a module name and a ready-made address, so
 * they don't depend on how locations are formed. The location tests start from a SourcePlace,
 * either captured where the code stands or built by hand from a file and a line, and compare the
 * text that FailureLocation makes of it.
 */
#include "console/fatal_report.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

namespace {

TEST(FatalReport, IsOneLineBetweenTwoLineEnds) {
  EXPECT_EQ(daytrigger::console::FatalReport(61, "VORLIDAN", "1A2B:00FF").View(),
            "\r\nDisk full in module VORLIDAN at address 1A2B:00FF\r\n");
  EXPECT_EQ(daytrigger::console::FatalReport(75, "BEXMUNDO", "0000:0001").View(),
            "\r\nPath/File access error in module BEXMUNDO at address 0000:0001\r\n");
}

// The whole text is 66 characters: 22 of message, 8 of name, 9 of address, 23 of fixed words and 4
// of line ends. A buffer with less room would fail here.
TEST(FatalReport, TheLongestMessageAndModuleNameFitWhole) {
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
  // These two captures must stay on separate lines: the file is the same, so only the line number
  // can make the two locations differ.
  const auto here = daytrigger::console::SourcePlace::Here();
  const auto there = daytrigger::console::SourcePlace::Here();
  const std::string location(daytrigger::console::FailureLocation(here).View());
  EXPECT_TRUE(std::regex_match(location, std::regex("[0-9A-F]{4}:[0-9A-F]{4}"))) << location;
  EXPECT_EQ(location, daytrigger::console::FailureLocation(here).View());
  EXPECT_NE(location, daytrigger::console::FailureLocation(there).View());
  EXPECT_EQ(location.substr(0, 4), daytrigger::console::FailureLocation(there).View().substr(0, 4));  // same file
}

// Builds the place by hand, so a test can choose paths and line numbers that this source file
// could not yield itself.
std::string LocationOf(const char* file, std::uint_least32_t line) {
  return std::string(daytrigger::console::FailureLocation(daytrigger::console::SourcePlace{file, line}).View());
}

// The second group is the line's low 16 bits as they are, odd or even.
TEST(FailureLocation, EndsWithTheLineInFourCapitalHexDigits) {
  const struct {
    std::uint_least32_t line;
    const char* digits;
  } kLines[] = {{0, "0000"},      {1, "0001"},      {0x1234, "1234"},  {0x1235, "1235"},
                {0xABCD, "ABCD"}, {0xFFFF, "FFFF"}, {0x10000, "0000"}, {0x2468B, "468B"}};
  // substr(4) drops the file's group and keeps the colon and the line's digits. For 0x2468B the
  // bits above the low 16 are lost, which leaves ":468B".
  for (const auto& [line, digits] : kLines) {
    EXPECT_EQ(LocationOf("trigger_file.cpp", line).substr(4), std::string(":") + digits) << line;
  }
}

// The first group is the file's name folded to 16 bits (FNV-1a, whose
// published 32-bit values for "a" and "foobar" are E40C292C and BF9CF968,
// the halves then combined by exclusive or): the same wherever the tree
// was built, and told apart for every source file that can fail.
TEST(FailureLocation, BeginsWithTheFilesNameAloneWhereverItWasBuilt) {
  // An empty name leaves the FNV-1a starting value 811C9DC5, and 811C xor 9DC5 is 1CD9. For
  // "foobar", BF9C xor F968 is 46F4, with "/src/" left out of the hash.
  EXPECT_EQ(LocationOf("", 7), "1CD9:0007");
  EXPECT_EQ(LocationOf("a", 7), "CD20:0007");
  EXPECT_EQ(LocationOf("/src/foobar", 7), "46F4:0007");
  for (const char* const built : {"/build/one/trigger/src/trigger_file.cpp", "/srv/ci/build-7/trigger_file.cpp",
                                  "../trigger/src/trigger_file.cpp", "trigger_file.cpp"}) {
    EXPECT_EQ(LocationOf(built, 40), LocationOf("trigger_file.cpp", 40)) << built;
  }
  const std::vector<std::string> files = {"trigger_file.cpp",      "run_day_trigger.cpp", "text_screen.cpp",
                                          "out_of_memory_end.cpp", "key_wait.cpp",        "field_conversion.cpp"};
  for (std::size_t a = 0; a < files.size(); ++a) {
    for (std::size_t b = a + 1; b < files.size(); ++b) {
      EXPECT_NE(LocationOf(files[a].c_str(), 1), LocationOf(files[b].c_str(), 1)) << files[a] << " " << files[b];
    }
  }
}

daytrigger::console::SourcePlace PlaceOfTheCall(
    daytrigger::console::SourcePlace where = daytrigger::console::SourcePlace::Here()) {
  return where;
}

TEST(SourcePlace, AsADefaultArgumentNamesTheCaller) {
  // The call must stay on the very next line, since __LINE__ + 1 is the line expected of it.
  const auto line = __LINE__ + 1;
  const auto where = PlaceOfTheCall();
  EXPECT_EQ(where.line, static_cast<std::uint_least32_t>(line));
  EXPECT_NE(std::string(where.file).find("fatal_report_test.cpp"), std::string::npos);
}

}  // namespace
