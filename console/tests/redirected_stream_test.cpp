#include "console/redirected_stream.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RedirectedStream, EndsEveryLineAndEveryLineFeedOrReturnWith13And10) {
  daytrigger::console::RedirectedStream stream;
  EXPECT_EQ(stream.Write("one", true), "one\r\n");
  EXPECT_EQ(stream.Write("a\nb\rc", false), "a\r\nb\r\nc");
  EXPECT_EQ(stream.Column(), 2);
  EXPECT_EQ(stream.Write("", true), "\r\n");
}

TEST(RedirectedStream, TodaysNameSharesTheLineOfAndTodayIs) {
  daytrigger::console::RedirectedStream stream;
  EXPECT_EQ(stream.Write("And today is ", false) + stream.Write("WEDNESDAY", true), "And today is WEDNESDAY\r\n");
}

TEST(RedirectedStream, FitsRuleUsesTheStreamColumn) {
  daytrigger::console::RedirectedStream stream;
  (void)stream.Write(std::string(34, 'a'), false);  // column 35
  EXPECT_EQ(stream.Write(std::string(46, 'b'), false), std::string(46, 'b'));
  EXPECT_EQ(stream.Column(), 81);
  EXPECT_EQ(stream.Write("c", false), "\r\nc");  // 1 byte does not fit at column 81
  daytrigger::console::RedirectedStream fresh;
  EXPECT_EQ(fresh.Write(std::string(200, 'x'), false), std::string(200, 'x'));  // column 1: never
  // Past column 81 even an empty text is longer than the room left.
  EXPECT_EQ(fresh.Write("", false), "\r\n");
}

TEST(RedirectedStream, TabsAndBytes11And12MoveTheColumnAndPassUnchanged) {
  daytrigger::console::RedirectedStream stream;
  EXPECT_EQ(stream.Write("ab\t", false), "ab\t");
  EXPECT_EQ(stream.Column(), 9);
  EXPECT_EQ(stream.Write("\t", false), "\t");
  EXPECT_EQ(stream.Column(), 17);
  EXPECT_EQ(stream.Write("x\v", false), "x\v");
  EXPECT_EQ(stream.Column(), 1);
  EXPECT_EQ(stream.Write("yy\f\a", false), "yy\f\a");
  EXPECT_EQ(stream.Column(), 2);  // the bell counts as a byte written
}

}  // namespace
