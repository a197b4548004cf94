#include "console/redirected_stream.hpp"

#include <gtest/gtest.h>

#include <cstddef>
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

// On a plain terminal no byte of a text acts on the terminal: no control
// byte but the stream's own line ends, no DEL, no C1 control (raw, or
// written as a UTF-8 character), and in a terminal that is not UTF-8
// nothing outside ASCII at all.
TEST(RedirectedStream, OnAPlainTerminalNoByteOfATextActsOnTheTerminal) {
  for (const bool utf8 : {true, false}) {
    for (int value = 0; value < 256; ++value) {
      if (value == '\n' || value == '\r') {
        continue;
      }
      auto stream = daytrigger::console::RedirectedStream::ForTerminal(utf8);
      const std::string out = stream.Write(std::string(1, static_cast<char>(value)), false);
      ASSERT_FALSE(out.empty()) << value;
      for (std::size_t at = 0; at < out.size(); ++at) {
        const auto byte = static_cast<unsigned char>(out[at]);
        EXPECT_TRUE(byte >= 32 && byte != 127)
            << "byte " << value << " gives " << int{byte} << " (utf8 " << utf8 << ")";
        EXPECT_TRUE(utf8 || byte < 128) << "byte " << value << " gives " << int{byte};
        const bool c1 = byte == 0xc2 && at + 1 < out.size() && static_cast<unsigned char>(out[at + 1]) < 0xa0;
        EXPECT_FALSE(c1 || (!utf8 && byte >= 0x80 && byte < 0xa0)) << "byte " << value << " gives a C1 control";
      }
    }
  }
}

}  // namespace
