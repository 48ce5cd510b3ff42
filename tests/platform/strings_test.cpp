#include "platform/strings.h"

#include <gtest/gtest.h>

namespace brv {

TEST(Strings, Utf8RoundTripKeepsSurrogatePairsAndReplacesBrokenInput) {
  const std::u16string text = u"a\u00e9\u4e2d\U0001F600";
  EXPECT_EQ(from_utf8(to_utf8(text)), text);
  EXPECT_EQ(to_utf8(u"\u00e9"), "\xc3\xa9");
  EXPECT_EQ(from_utf8("a\xff" "b"), u"a\ufffd" u"b");
  std::u16string lone(1, char16_t(0xD800));
  EXPECT_EQ(to_utf8(lone), "\xef\xbf\xbd");
  // ASCII, control characters and NUL included, converts unit for unit.
  EXPECT_EQ(from_utf8(std::string_view("x\0\x7f", 3)), std::u16string(u"x\0\x7f", 3));
  EXPECT_EQ(to_utf8(std::u16string_view(u"x\0\x7f", 3)), std::string("x\0\x7f", 3));
}

TEST(Strings, CaseRulesCoverNonAscii) {
  EXPECT_EQ(wide_upper(u"stra\u00dfe"), u"STRASSE");
  EXPECT_EQ(wide_lower(u"\u0130X"), u"i\u0307x");
  EXPECT_TRUE(wide_equal_ci(u"\u00c9cole", u"\u00e9COLE"));
  EXPECT_LT(wide_compare_ci(u"apple", u"Banana"), 0);
  EXPECT_TRUE(ascii_equal_ci("OPTIONS", "options"));
  EXPECT_FALSE(ascii_equal_ci("OPTION", "options"));
}

}  // namespace brv
