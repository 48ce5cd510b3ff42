#include "platform/regexpr.h"
#include "platform/strings.h"

#include <gtest/gtest.h>

namespace brv {
namespace {

TEST(RegExpr, WholeTextMatchIsAnchoredAtBothEnds) {
  struct Case {
    std::u16string pattern, text;
    bool whole;
  } cases[] = {
      {u".*", u"", true},
      {u".*", u"any text\r\nacross lines", true},
      {u"Figure", u"Figure 1", false},
      {u"Figure.*", u"Figure 1", true},
      {u"a|ab", u"ab", true},  // alternation must not stop at the shorter branch
      {u"\\d+", u"x12", false},
      {u"\u00e9t\u00e9", u"\u00e9t\u00e9", true},
  };
  for (const auto& c : cases) {
    RegExprW re(c.pattern);
    EXPECT_EQ(re.matches_whole(c.text), c.whole) << to_utf8(c.pattern) << " / " << to_utf8(c.text);
  }
}

TEST(RegExpr, InvalidExpressionThrowsOnCompileNotOnSet) {
  RegExprW re;
  EXPECT_NO_THROW(re.set_expression(u"(unclosed"));
  EXPECT_THROW(re.compile(), RegExprError);
  EXPECT_THROW(re.exec(u"x"), RegExprError);
  re.set_expression(u"ok");
  EXPECT_TRUE(re.exec(u"is ok, ok"));
  EXPECT_EQ(re.match_pos(), 3u);
  EXPECT_TRUE(re.exec_from(4));
  EXPECT_EQ(re.match_pos(), 7u);
  EXPECT_FALSE(re.exec_from(8));
  EXPECT_FALSE(re.exec_from(100));
}

TEST(RegExpr, ByteVariantWorksOnCodePageBytes) {
  RegExprA re("\xe9+");  // bytes of a single-byte code page, not UTF-8
  ASSERT_TRUE(re.exec("caf\xe9\xe9!"));
  EXPECT_EQ(re.match_pos(), 3u);
  EXPECT_EQ(re.match_len(), 2u);
}

TEST(RegExpr, ReplaceAllWithGroupsAndLiterally) {
  RegExprW re(u"(\\w+)@(\\w+)");
  std::size_t n = 0;
  EXPECT_EQ(re.replace_all(u"a@b, c@d", u"$2 at ${1}", true, &n), u"b at a, d at c");
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(re.replace_all(u"a@b", u"$2", false), u"$2");
  RegExprW empty(u"x*");
  EXPECT_EQ(empty.replace_all(u"ab", u"-", false), u"-a-b-");
}

TEST(RegExpr, CaseInsensitiveModifierRecompiles) {
  RegExprW re(u"word");
  EXPECT_FALSE(re.exec(u"WORD"));
  re.set_case_insensitive(true);
  EXPECT_TRUE(re.exec(u"WORD"));
}

// Expressions of the same pattern share its compiled form, never their matches.
TEST(RegExpr, SamePatternKeepsEachExpressionsOwnMatch) {
  RegExprW a(u"b+"), b(u"b+"), caseless(u"b+");
  caseless.set_case_insensitive(true);
  ASSERT_TRUE(a.exec(u"abbbc"));
  ASSERT_TRUE(b.exec(u"bxb"));
  EXPECT_EQ(a.match(), u"bbb");
  EXPECT_EQ(b.match(), u"b");
  EXPECT_TRUE(b.exec_next());
  EXPECT_EQ(b.match_pos(), 2u);
  EXPECT_EQ(a.match_pos(), 1u);
  EXPECT_FALSE(a.exec(u"BBB"));
  ASSERT_TRUE(caseless.exec(u"BBB"));
  EXPECT_EQ(caseless.match(), u"BBB");
}

TEST(RegExpr, InvalidUtf16InSubjectDoesNotFail) {
  RegExprW re(u"b");
  std::u16string text = u"a";
  text.push_back(char16_t(0xD800));  // lone surrogate
  text += u"b";
  EXPECT_TRUE(re.exec(text));
}

}  // namespace
}  // namespace brv
