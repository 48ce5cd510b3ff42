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

// The ASCII shortcut of the comparison must order as the full case folding does, also
// where ASCII meets non-ASCII text that folds to ASCII letters.
TEST(Strings, CaseInsensitiveOrderMatchesFullFolding) {
  struct Case {
    std::u16string_view a, b;
    int expected;
  };
  const Case cases[] = {
      {u"", u"", 0},
      {u"", u"a", -1},
      {u"ab", u"AB", 0},
      {u"ab", u"abc", -1},
      {u"Abd", u"abc", 1},
      {u"a_b", u"aB", -1},  // '_' (0x5F) sorts below 'b' once folded, above 'B'
      {u"Page", u"Page Reference", -1},
      {u"strasse", u"STRA\u00dfE", 0},
      {u"\u212a", u"k", 0},  // the Kelvin sign folds to an ASCII letter
      {u"ak", u"A\u212a", 0},
      {u"ab", u"ab\u00e9", -1},
      {u"ab\u00e9", u"AB\u00c9", 0},
      {u"\u00e9a", u"\u00e9b", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wide_compare_ci(c.a, c.b), c.expected) << to_utf8(c.a) << " / " << to_utf8(c.b);
    EXPECT_EQ(wide_compare_ci(c.b, c.a), -c.expected) << to_utf8(c.b) << " / " << to_utf8(c.a);
    EXPECT_EQ(wide_equal_ci(c.a, c.b), c.expected == 0);
    // Equal without regard to case exactly when the foldings are equal.
    EXPECT_EQ(wide_fold(c.a) == wide_fold(c.b), c.expected == 0) << to_utf8(c.a) << " / " << to_utf8(c.b);
  }
  EXPECT_EQ(wide_fold(u"STRA\u00dfE \u212a"), u"strasse k");
}

}  // namespace brv
