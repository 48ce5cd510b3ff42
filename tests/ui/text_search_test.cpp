// Finding and replacing over a table of texts: plain, whole word, letter case, regular
// expressions, backwards, inside the selection, from the caret or over the entire scope.
#include "ui/editor/text_search.h"

#include <gtest/gtest.h>

namespace brv {
namespace {

using D = TSynEditSearchReplaceData;

// "[" and "]" mark the selection in the texts below ("|" the caret when nothing is selected).
struct Marked {
  // Text with the markers removed. The positions index into that cleaned text.
  std::u16string text;
  size_t sel_start = 0, sel_end = 0, caret = 0;
};

// "|" is removed first, then "[" and "]". close is looked up after "[" is gone, so it already
// indexes the shortened text. For example, "a [a a] a" gives text "a a a a" with selection 2 to 5
// and caret 5.
Marked Parse(std::u16string s) {
  Marked m;
  if (auto bar = s.find(u'|'); bar != std::u16string::npos) {
    s.erase(bar, 1);
    m.sel_start = m.sel_end = m.caret = bar;
  }
  if (auto open = s.find(u'['); open != std::u16string::npos) {
    s.erase(open, 1);
    // Every "[" in the table has a matching "]" after it.
    auto close = s.find(u']');
    s.erase(close, 1);
    m.sel_start = open;
    m.sel_end = m.caret = close;
  }
  m.text = s;
  return m;
}

// "]" is inserted first so that SelStart still points at the right place. With nothing selected,
// only the caret bar is shown.
std::u16string Show(const TStringSearchBuffer& b) {
  std::u16string s = b.Text();
  if (b.SelEnd() > b.SelStart()) {
    s.insert(b.SelEnd(), u"]");
    s.insert(b.SelStart(), u"[");
  } else {
    s.insert(b.Caret(), u"|");
  }
  return s;
}

struct Case {
  const char* name;
  std::u16string before;
  std::u16string search;
  std::u16string replace;
  uint32_t options;
  bool regex;
  std::u16string after;
  // The expected Count that SearchReplace returns.
  int count;
};

TEST(TextSearch, FindAndReplaceTable) {
  // Short names for the option bits, combined with | in the table.
  const uint32_t R = D::ssoReplace, A = D::ssoReplaceAll, C = D::ssoMatchCase, W = D::ssoWholeWord,
                 B = D::ssoBackwards, E = D::ssoEntireScope, S = D::ssoSelectedOnly;
  // For example, "a1 a2 |a3" backwards finds the "a" at index 3. "x*" over "ab" matches empty text
  // at 0, 1 and 2, giving "-a-b-" with three replacements. A single replace leaves the caret after
  // the new text with nothing selected.
  const Case cases[] = {
      {"plain find ignores case", u"|one Two two", u"two", u"", 0, false, u"one [Two] two", 1},
      {"case-sensitive find", u"|one Two two", u"two", u"", C, false, u"one Two [two]", 1},
      {"whole word skips parts of words", u"|twofold two", u"two", u"", W, false, u"twofold [two]", 1},
      {"from the caret", u"two |x two", u"two", u"", 0, false, u"two x [two]", 1},
      {"entire scope starts at the top", u"two |x two", u"two", u"", E, false, u"[two] x two", 1},
      {"backwards from the caret", u"a1 a2 |a3", u"a", u"", B, false, u"a1 [a]2 a3", 1},
      {"backwards over the entire scope", u"|a1 a2 a3", u"a", u"", B | E, false, u"a1 a2 [a]3", 1},
      {"next after a found match", u"ab [ab] ab", u"ab", u"", 0, false, u"ab ab [ab]", 1},
      {"previous before a found match", u"ab [ab] ab", u"ab", u"", B, false, u"[ab] ab ab", 1},
      {"not found leaves the text", u"|abc", u"x", u"", 0, false, u"|abc", 0},
      {"regular expression", u"|id=12 id=345", u"id=(\\d+)", u"", E, true, u"[id=12] id=345", 1},
      {"regular expression backwards", u"id=12 id=345|", u"id=\\d+", u"", B, true, u"id=12 [id=345]", 1},
      {"regex case-insensitive", u"|ABC", u"b", u"", 0, true, u"A[B]C", 1},
      {"replace one", u"|a b a", u"a", u"x", R, false, u"x| b a", 1},
      {"replace all", u"|a b a", u"a", u"xy", R | A, false, u"xy b xy|", 2},
      {"replace all whole words and case", u"|Tab tab table tab", u"tab", u"T", R | A | W | C, false,
       u"Tab T table T|", 2},
      {"replace all backwards", u"a b a|", u"a", u"x", R | A | B, false, u"|x b x", 2},
      {"replace all in the selection only", u"a [a a] a", u"a", u"b", R | A | S | E, false, u"a b b| a", 2},
      {"find in the selection only", u"a1 [b a2] a3", u"a", u"", S | E, false, u"a1 b [a]2 a3", 1},
      {"regex groups in the replacement", u"|x=1 y=22", u"(\\w)=(\\d+)", u"$2:$1", R | A, true, u"1:x 22:y|", 2},
      {"literal dollar and braces", u"|v", u"(v)", u"\\$${1}$", R | A, true, u"$v$|", 1},
      {"empty regex matches do not loop", u"|ab", u"x*", u"-", R | A | E, true, u"-a-b-|", 3},
      {"replacement containing the search", u"|aa", u"a", u"aa", R | A, false, u"aaaa|", 2},
      {"lines anchor at each line", u"|a\nb", u"^", u"> ", R | A | E, true, u"> a\n> |b", 2},
  };
  for (const auto& c : cases) {
    const Marked m = Parse(c.before);
    TStringSearchBuffer buffer(m.text);
    buffer.Select(m.sel_start, m.sel_end, false);
    // An empty selection is replaced by a plain caret at the marked position.
    if (m.sel_start == m.sel_end) buffer.Select(m.caret, m.caret, false);
    D data;
    data.Options = c.options;
    data.SearchText = c.search;
    data.ReplaceText = c.replace;
    data.RegularExpression = c.regex;
    const TSearchResult r = SearchReplace(buffer, data);
    EXPECT_EQ(r.Count, c.count) << c.name;
    EXPECT_EQ(Show(buffer), c.after) << c.name;
  }
}

// The answers are Replace, Skip and then Replace All, which replaces the last match without
// asking, giving "b a b b" after three prompts. Count is 4 because the skipped match is counted
// too. A lone Cancel still counts its match, 1, and changes nothing.
TEST(TextSearch, PromptDecidesEachReplacement) {
  TStringSearchBuffer buffer(u"a a a a");
  D data;
  data.Options = D::ssoReplace | D::ssoReplaceAll | D::ssoPrompt | D::ssoEntireScope;
  data.SearchText = u"a";
  data.ReplaceText = u"b";
  std::vector<TReplaceAction> answers = {TReplaceAction::raReplace, TReplaceAction::raSkip,
                                         TReplaceAction::raReplaceAll};
  std::vector<std::u16string> selected;
  size_t asked = 0;
  // The prompt receives the found text and the match's start and end; selected records what the
  // buffer holds there.
  auto prompt = [&](const std::u16string& found, const std::u16string&, size_t start, size_t end) {
    EXPECT_EQ(found, u"a");
    selected.push_back(buffer.Text().substr(start, end - start));
    return answers[asked++];
  };
  const TSearchResult r = SearchReplace(buffer, data, prompt);
  EXPECT_EQ(buffer.Text(), u"b a b b");  // Yes to All stops asking
  EXPECT_EQ(asked, 3u);
  EXPECT_EQ(r.Count, 4);

  TStringSearchBuffer cancelled(u"a a");
  // data and prompt are reused. asked is reset so the new answers list is read from its start.
  asked = 0;
  answers = {TReplaceAction::raCancel};
  EXPECT_EQ(SearchReplace(cancelled, data, prompt).Count, 1);
  EXPECT_EQ(cancelled.Text(), u"a a");
}

// "(" is not a valid regular expression. The search finds nothing and returns an error text
// instead.
TEST(TextSearch, BadRegularExpressionReportsItsError) {
  TStringSearchBuffer buffer(u"abc");
  D data;
  data.SearchText = u"(";
  data.RegularExpression = true;
  const TSearchResult r = SearchReplace(buffer, data);
  EXPECT_EQ(r.Count, 0);
  EXPECT_FALSE(r.Error.empty());
}

}  // namespace
}  // namespace brv
