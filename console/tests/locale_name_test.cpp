// Which locale names select UTF-8 glyphs: the codeset after the first ".",
// in any case, with or without its hyphen, before any "@modifier".
#include <gtest/gtest.h>

#include <string_view>

#include "console/glyphs.hpp"

namespace {

TEST(LocaleName, OnlyAUtf8CodesetSelectsUtf8) {
  for (const std::string_view name : {"en_US.UTF-8", "en_US.utf8", "C.UTF-8", "de_DE.UTF-8@euro", "sr_RS.utf8@latin",
                                      "en_GB.Utf-8", "x.UTF8", "x.u-t-f-8"}) {
    EXPECT_TRUE(daytrigger::console::IsUtf8LocaleName(name)) << name;
  }
  for (const std::string_view name :
       {"de_DE.ISO-8859-15", "de_DE.iso885915@euro", "fr_FR.ISO-8859-1", "ru_RU.KOI8-R", "ja_JP.eucJP", "zh_CN.GB18030",
        "en_US.UTF-16", "en_US.UTF-8x", "en_US.UTF-88", "en_US.utf", "en_US.UTF-8-UTF-8", "C", "POSIX", "", "en_US",
        "UTF-8", ".", "de_DE@euro.UTF-8x", "en_US.@UTF-8"}) {
    EXPECT_FALSE(daytrigger::console::IsUtf8LocaleName(name)) << name;
  }
}

}  // namespace
