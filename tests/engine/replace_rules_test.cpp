#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/output/escape_table.h"
#include "engine/replace_rules.h"
#include "engine_test_util.h"
#include "platform/strings.h"

namespace brv {
namespace {

constexpr TReplaceSearchOptions kSkipTags = 1u << 0;
constexpr TReplaceSearchOptions kWholeWords = 1u << 1;
constexpr TReplaceSearchOptions kCaseSensitive = 1u << 2;
constexpr TSearchMethod kPlain = TSearchMethod::smSimpleSearch;
constexpr TSearchMethod kRegex = TSearchMethod::smPerlRegExp;

struct Reports {
  std::vector<std::u16string> texts;
  ReportSink Fn() {
    return [this](ReportKind kind, const std::u16string& text) {
      EXPECT_EQ(kind, ReportKind::ItemProblem);
      texts.push_back(text);
    };
  }
};

// Rules prepared as a conversion prepares them for output in CodePage.
ReplaceRules Prepared(const std::vector<ReplaceRuleSource>& rules, std::uint32_t codePage, Reports& reports) {
  TOpt o;
  o.OutputEncoding = codePage;
  Conversion cv;
  test::FreshState(cv, o);
  ReplaceRules r;
  r.Prepare(
      rules, codePage, [&cv](std::u16string_view text) { return EncodeMarkupText(cv, text); }, reports.Fn());
  return r;
}

struct RuleCase {
  const char* name;
  std::uint32_t codePage;
  TSearchMethod method;
  std::u16string find, replace;
  TReplaceSearchOptions options;
  std::string input, expected;
  int count;
};

TEST(ReplaceRules, RuleTable) {
  const std::string cyrUpper = "\xCF\xD0\xC8\xC2\xC5\xD2";  // the same word in capitals, code page 1251
  const std::string cyrLower = "\xEF\xF0\xE8\xE2\xE5\xF2";
  const RuleCase cases[] = {
      {"plain, any case", 1252, kPlain, u"cat", u"dog", 0, "Cat cat CAT", "dog dog dog", 3},
      {"plain, case-sensitive", 1252, kPlain, u"cat", u"dog", kCaseSensitive, "Cat cat", "Cat dog", 1},
      {"whole words", 1252, kPlain, u"cat", u"dog", kWholeWords, "cat concat cat.", "dog concat dog.", 2},
      {"tags are text without skip-tags", 1252, kPlain, u"b", u"i", 0, "<b>b</b>", "<i>i</i>", 3},
      {"skip-tags leaves tags alone", 1252, kPlain, u"b", u"i", kSkipTags, "<b>b</b>", "<b>i</b>", 1},
      {"a quoted > does not end a tag", 1252, kPlain, u"x", u"y", kSkipTags, "<a title=\"x>x\">x</a>",
       "<a title=\"x>x\">y</a>", 1},
      {"skip-tags: an entity is one character", 1252, kPlain, u"amp", u"X", kSkipTags, "a &amp; amp", "a &amp; X", 1},
      {"skip-tags: no match ends inside an entity", 1252, kPlain, u"a&", u"X", kSkipTags, "a&amp; a&", "a&amp; X", 1},
      {"regex with a group", 1252, kRegex, u"c(a)t", u"[$1]", 0, "cat cut", "[a] cut", 1},
      {"regex, any case", 1252, kRegex, u"CAT", u"dog", 0, "a cat", "a dog", 1},
      {"regex whole words look behind the actual match", 1252, kRegex, u"ab+", u"X", kWholeWords, "abbb abx ab",
       "X abx X", 2},
      {"regex skip-tags", 1252, kRegex, u"b+", u"i", kSkipTags, "<b>bb</b>", "<b>i</b>", 1},
      {"empty matches copy one character and move on", 1252, kRegex, u"x*", u"-", 0, "ab", "-a-b", 2},
      {"empty match before an entity keeps it whole", 1252, kRegex, u"(?=&)", u"|", kSkipTags, "a&amp;b", "a|&amp;b",
       1},
      {"regex on UTF-8 text runs on characters", 65001, kRegex, u"\u00E9+", u"e", 0, "caf\xC3\xA9\xC3\xA9", "cafe", 1},
      {"UTF-8 case-insensitive plain text", 65001, kPlain, u"\u00C9t\u00E9", u"x", 0, "\xC3\xA9T\xC3\x89!", "x!", 1},
      {"code page 1251 compares its own letters without case", 1251, kPlain, u"\u043F\u0440\u0438\u0432\u0435\u0442",
       u"-", 0, cyrUpper + " " + cyrLower, "- -", 2},
      {"a replacement the code page lacks gets its output form", 1252, kPlain, u"x", u"\u0416", 0, "x",
       "&#1046;", 1},
      {"no match leaves the text", 1252, kRegex, u"q+", u"-", kSkipTags, "<p>abc</p>", "<p>abc</p>", 0},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Reports reports;
    ReplaceRules rules = Prepared({{c.method, c.find, c.replace, c.options, true}}, c.codePage, reports);
    ASSERT_EQ(rules.Size(), 1u);
    std::string text = c.input;
    EXPECT_EQ(rules.Apply(text, reports.Fn()), c.count);
    EXPECT_EQ(text, c.expected);
    EXPECT_TRUE(reports.texts.empty());
  }
}

TEST(ReplaceRules, RulesRunInOrderOnEachOthersResult) {
  Reports reports;
  ReplaceRules rules = Prepared({{kPlain, u"a", u"b", 0, true}, {kPlain, u"b", u"c", 0, true},
                                 {kPlain, u"z", u"y", 0, false}},
                                1252, reports);
  std::string text = "ab z";
  EXPECT_EQ(ApplyReplaceRules(text, rules, reports.Fn()), 3);
  EXPECT_EQ(text, "cc z");  // the switched-off rule does nothing
}

TEST(ReplaceRules, FaultyRulesAreReportedAndLeftOut) {
  Reports reports;
  ReplaceRules rules = Prepared({{kPlain, u"ok", u"fine", 0, true},
                                 {kPlain, u"<b>", u"", kSkipTags, true},
                                 {kRegex, u"(unclosed", u"", 0, true}},
                                65001, reports);
  ASSERT_EQ(reports.texts.size(), 2u);
  EXPECT_NE(reports.texts[0].find(u"Rule #2"), std::u16string::npos);
  EXPECT_NE(reports.texts[0].find(u"<b>"), std::u16string::npos);
  EXPECT_NE(reports.texts[1].find(u"Rule #3 cannot be compiled"), std::u16string::npos);
  EXPECT_NE(reports.texts[1].find(u"(unclosed"), std::u16string::npos);
  std::string text = "ok <b>x</b>";
  EXPECT_EQ(rules.Apply(text, nullptr), 1);
  EXPECT_EQ(text, "fine <b>x</b>");
}

TEST(ReplaceRules, CodePageWithoutLocaleFoldsOnlyAscii) {
  Reports reports;
  ReplaceRules rules = Prepared({{kPlain, u"\u00E9a", u"-", 0, true}}, 437, reports);
  ASSERT_EQ(reports.texts.size(), 1u);
  EXPECT_NE(reports.texts[0].find(u"(437)"), std::u16string::npos);
  std::string text = "\x82" "A \x90" "a";  // e acute with capital A, capital E acute with a
  EXPECT_EQ(rules.Apply(text, nullptr), 1);
  EXPECT_EQ(text, "- \x90" "a");
}

TEST(ReplaceRules, Utf7OutputRunsNoRule) {
  Reports reports;
  ReplaceRules rules = Prepared({{kPlain, u"a", u"b", 0, true}}, 65000, reports);
  std::string text = "a";
  EXPECT_EQ(rules.Apply(text, nullptr), 0);
  EXPECT_EQ(text, "a");
}

TEST(ReplaceRules, RunawayExpressionIsReportedAndKeepsEarlierReplacements) {
  Reports reports;
  ReplaceRules rules = Prepared({{kRegex, u"b|(a|aa)+\\d", u"B", 0, true}}, 1252, reports);
  std::string text = "b " + std::string(60, 'a') + "!";
  EXPECT_EQ(rules.Apply(text, reports.Fn()), 1);
  EXPECT_EQ(text, "B " + std::string(60, 'a') + "!");
  ASSERT_EQ(reports.texts.size(), 1u);
  EXPECT_NE(reports.texts[0].find(u"Error while trying to make a replacement"), std::u16string::npos);
}

// A search that started over at every position would take minutes here.
TEST(ReplaceRules, LongTextWithoutMatchesIsOnePass) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "<p class=\"c\">word &amp; word</p>";
  const std::string original = text;
  for (TSearchMethod method : {kPlain, kRegex}) {
    for (std::uint32_t cp : {1252u, 65001u}) {
      Reports reports;
      ReplaceRules rules = Prepared({{method, u"absent", u"x", kSkipTags | kWholeWords, true}}, cp, reports);
      EXPECT_EQ(rules.Apply(text, nullptr), 0);
      EXPECT_EQ(text, original);
    }
  }
}

}  // namespace
}  // namespace brv
