/*
 * Tests the template expander TTextParser: %NAME% is replaced from a NAME=value list matched
 * without regard to case, %% gives one %, and %IFDEF(X)%, %IFNDEF(X)%, %ELSE% and %ENDIF% nest.
 * The expand helper wires a parser to a result and collects errors through OnError, whose return
 * value decides whether parsing goes on; Parse returns false when stopped by an error or by
 * OnProgress.
 */
#include "services/text_parser.h"

#include <gtest/gtest.h>

namespace brv {
namespace {

struct Result {
  std::u16string output;
  std::vector<std::u16string> errors;
  bool finished;
};

// stop_on_error makes OnError return false, which halts Parse at the first error.
Result expand(std::u16string_view text, TTextParser::VariableList vars, bool report_unknown = false,
              bool stop_on_error = false) {
  Result r;
  TTextParser p;
  p.SetText(text);
  p.Output = &r.output;
  // The parser holds pointers, so r and vars must outlive Parse; both live until this function
  // returns.
  p.Variables = &vars;
  p.ReportUnknownVariables = report_unknown;
  p.OnError = [&](TTextParser&, const std::u16string& m) {
    r.errors.push_back(m);
    return !stop_on_error;
  };
  r.finished = p.Parse();
  return r;
}

}  // namespace

// X= with an empty value still counts as defined; an unknown variable expands to nothing; a
// trailing % stays, while the % of an unclosed directive is dropped.
TEST(TextParser, ExpandsVariablesAndConditionals) {
  struct Case {
    std::u16string text;
    TTextParser::VariableList vars;
    std::u16string expected;
  } cases[] = {
      {u"A%%B", {}, u"A%B"},
      {u"a%X%b", {u"X=1"}, u"a1b"},
      {u"a%x%b", {u"X=1"}, u"a1b"},
      {u"a%Y%b", {u"X=1"}, u"ab"},
      {u"%IFDEF(X)%yes%ELSE%no%ENDIF%", {u"X="}, u"yes"},
      {u"%IFDEF(X)%yes%ELSE%no%ENDIF%", {}, u"no"},
      {u"%IFNDEF(X)%yes%ELSE%no%ENDIF%", {u"X=0"}, u"no"},
      {u"%IFNDEF(X)%yes%ELSE%no%ENDIF%", {}, u"yes"},
      {u"%IFDEF(A)%1%IFDEF(B)%2%ENDIF%3%ENDIF%", {u"B=1"}, u""},
      {u"%IFDEF(A)%1%IFDEF(B)%2%ENDIF%3%ENDIF%", {u"A=1"}, u"13"},
      {u"%IFDEF(A)%x%ELSE%%IFDEF(B)%b%ELSE%c%ENDIF%%ENDIF%", {}, u"c"},
      {u"end%", {}, u"end%"},
      {u"part %PART_NUMBER% of 100%%", {u"PART_NUMBER=3"}, u"part 3 of 100%"},
      {u"x%OPEN", {}, u"xOPEN"},
  };
  for (const auto& c : cases) {
    auto r = expand(c.text, c.vars);
    EXPECT_EQ(r.output, c.expected) << std::string(c.text.begin(), c.text.end());
    EXPECT_TRUE(r.finished);
  }
}

TEST(TextParser, ReportsTemplateErrorsWithPositions) {
  auto unknown = expand(u"a%Y%b", {u"X=1"}, true);
  ASSERT_EQ(unknown.errors.size(), 1u);
  EXPECT_EQ(unknown.errors[0], u"Variable Y does not exist (pos: 1:2)");
  EXPECT_TRUE(expand(u"a%Y%b", {}, false).errors.empty());
  EXPECT_TRUE(expand(u"%IFDEF(Z)%%Y%%ENDIF%", {}, true).errors.empty()) << "not reported when skipped";

  auto endif = expand(u"%ENDIF%", {});
  EXPECT_EQ(endif.output, u"");
  ASSERT_EQ(endif.errors.size(), 1u);
  // A stray %ENDIF% writes nothing and is reported at its own position.
  EXPECT_EQ(endif.errors[0], u"Unbalanced %ENDIF% expression at pos 1:1");

  auto open = expand(u"%IFDEF(A)%", {});
  ASSERT_EQ(open.errors.size(), 1u);
  // Directives left open at the end are counted in the message.
  EXPECT_EQ(open.errors[0], u"Expected 1 %ENDIF% directives before end");

  auto unterminated = expand(u"A%B\nC", {});
  // An unterminated directive ends at the line break; its text stays, without the %.
  EXPECT_EQ(unterminated.output, u"AB\nC");
  ASSERT_EQ(unterminated.errors.size(), 1u);
  EXPECT_EQ(unterminated.errors[0], u"Unterminated directive (%B%) at pos 1:2");

  // Q is undefined, yet the unknown directive is still reported: the 10 characters of %IFDEF(Q)%
  // plus two blanks put it at column 13.
  auto unrecognized = expand(u"x\n%IFDEF(Q)%  %FOO(x)%%ENDIF%", {});
  ASSERT_EQ(unrecognized.errors.size(), 1u);
  EXPECT_EQ(unrecognized.errors[0], u"Unrecognized directive (%FOO(x)%) at pos 2:13");

  auto stray_else = expand(u"ab%ELSE%", {});
  ASSERT_EQ(stray_else.errors.size(), 1u);
  EXPECT_EQ(stray_else.errors[0], u"Unexpected %ELSE% expression at pos 1:3");
}

TEST(TextParser, AnErrorCallbackReturningFalseStopsButKeepsWhatWasPending) {
  // Output written before the failing directive is kept: ab.
  auto r = expand(u"ab%Y%cd", {}, true, true);
  EXPECT_FALSE(r.finished);
  EXPECT_EQ(r.output, u"ab");
  // The unterminated %Q ends at the line break, Q is written, then parsing stops.
  auto u = expand(u"ab%Q\nrest", {}, false, true);
  EXPECT_FALSE(u.finished);
  EXPECT_EQ(u.output, u"abQ");
}

TEST(TextParser, ProgressIsReportedEvery128CharactersAndCanStop) {
  std::u16string text(300, u'x');
  std::u16string out;
  std::vector<int> positions;
  TTextParser p;
  p.SetText(text);
  p.Output = &out;
  p.OnProgress = [&](TTextParser&, int length, int position) {
    EXPECT_EQ(length, 300);
    positions.push_back(position);
    // Returning false at 256 stops the parse, so exactly 256 characters were written.
    return position < 256;
  };
  EXPECT_FALSE(p.Parse());
  EXPECT_EQ(positions, (std::vector<int>{128, 256}));
  EXPECT_EQ(out.size(), 256u);
}

}  // namespace brv
