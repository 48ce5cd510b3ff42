#include <gtest/gtest.h>

#include "engine/format/formatting_reader.h"
#include "engine/format/para_format.h"
#include "engine/paragraph/para_emit.h"
#include "conversion_fixture.h"
#include "engine_test_util.h"

namespace brv {
namespace {

using test::FreshState;

TParagraphInfo Normal() {
  TParagraphInfo p;
  ResetParagraphInfo(p);
  p.SpaceBefore = 0;
  p.SpaceAfter = 0;
  p.SpaceBeforeAuto = p.SpaceAfterAuto = 0;
  p.LineSpacing = 12;
  p.LineSpacingRule = 0;
  return p;
}

void AllParagraphIds(Conversion& cv) {
  auto& row = cv.CurTable().ParaReadOrder[0];
  row = {10, 4, 5, 6, 7, 8, 9, 10, 11, 3, 1};
}

TEST(ParagraphCss, OnlyDifferencesInRowOrder) {
  Conversion cv;
  FreshState(cv);
  AllParagraphIds(cv);
  TParagraphInfo base = Normal();
  TParagraphInfo p = base;
  EXPECT_EQ(ParagraphFormatToCss(cv, base, p), "");
  p.Alignment = 1;
  p.FirstLineIndent = 18;
  p.LeftIndent = kUndefined;  // mixed: nothing
  p.SpaceAfter = 6;
  p.PageBreakBefore = -1;
  p.LineSpacing = 18;
  p.LineSpacingRule = 5;
  p.LineSpacingLines = 150;
  EXPECT_EQ(ParagraphFormatToCss(cv, base, p),
            "text-align:center;text-indent:18pt;margin-bottom:6pt;page-break-before:always;line-height:1.80;");
}

// Each paragraph's "line-height" declaration, in order ("-" for a paragraph without one).
std::vector<std::string> LineHeights(const std::string& body) {
  std::vector<std::string> out;
  for (std::size_t at = body.find("<p"); at != std::string::npos; at = body.find("<p", at + 1)) {
    const std::string tag = body.substr(at, body.find('>', at) - at);
    const std::size_t lh = tag.find("line-height:");
    out.push_back(lh == std::string::npos ? "-" : tag.substr(lh + 12, tag.find(';', lh) - lh - 12));
  }
  return out;
}

// A multiple of lines is a multiple of a line of the paragraph's own size, whatever that
// size: 1.15 lines at 22 points is no smaller than at 8 (it was 0.76em there, so that the
// lines overlapped, and 2.10em at 8 points). Exact and at-least spacings stay in points.
TEST(ParagraphCss, LineSpacingAtEveryFontSize) {
  const auto p = [](int halfPoints, const std::string& spacing) {
    return test::para(test::run("text", "<w:sz w:val=\"" + std::to_string(halfPoints) + "\"/>"),
                      "<w:spacing " + spacing + "/>");
  };
  std::string body;
  std::vector<std::string> expected;
  const struct {
    const char* spacing;
    const char* css;
  } rules[] = {
      {"w:line=\"276\" w:lineRule=\"auto\"", "1.38"},   // 1.15 lines
      {"w:line=\"259\" w:lineRule=\"auto\"", "1.30"},   // 1.08 lines
      {"w:line=\"720\" w:lineRule=\"auto\"", "3.60"},   // 3 lines
      {"w:line=\"480\" w:lineRule=\"auto\"", "240%"},   // double
      {"w:line=\"300\" w:lineRule=\"exact\"", "15pt"},
      {"w:line=\"300\" w:lineRule=\"atLeast\"", "18pt"},
  };
  for (int size : {16, 22, 44})
    for (const auto& r : rules) {
      body += p(size, r.spacing);
      expected.push_back(r.css);
    }
  test::DocumentConversion d(test::BodySpec(body));
  TOpt o;
  o.NoCrLf = true;
  ASSERT_EQ(d.Run(o), 0);
  EXPECT_EQ(LineHeights(d.Body()), expected) << d.Body();
}

TEST(ParagraphCss, ListsAlignmentsAndAutoSpacing) {
  Conversion cv;
  FreshState(cv);
  AllParagraphIds(cv);
  TParagraphInfo base = Normal();
  TParagraphInfo p = base;
  p.ListType = 2;
  p.LeftIndent = 36;
  p.FirstLineIndent = -18;
  p.Alignment = 7;  // a distributed alignment has no CSS word
  EXPECT_EQ(ParagraphFormatToCss(cv, base, p), "");
  TParagraphInfo a = base;
  a.SpaceBeforeAuto = -1;
  EXPECT_EQ(ParagraphFormatToCss(cv, base, a), "margin-top:auto;");
  TParagraphInfo u = base;
  u.SpaceBeforeAuto = 0;
  TParagraphInfo undefinedBase = base;
  undefinedBase.SpaceBeforeAuto = kUndefined;
  EXPECT_FALSE(SpaceBeforeDiffers(cv, u, undefinedBase));
  TOpt o;
  o.ParaClear.ProcessSpaceBefore = false;
  FreshState(cv, o);
  AllParagraphIds(cv);
  EXPECT_EQ(ParagraphFormatToCss(cv, base, a), "");
}

// No line of a paragraph starts left of the edge (the window's, 0; with the page margins
// written, the page's, minus its left margin): a negative left indent and a first line
// hanging out of the paragraph stop there.
TEST(ParagraphCss, NoLineStartsLeftOfTheEdge) {
  constexpr int U = kUndefined;
  const struct {
    int least, baseLeft, baseFirst, left, first;
    bool firstLineRead;  // the first line's indent varies in the document
    const char* expected;
  } cases[] = {
      {0, 0, 0, -117, 0, true, ""},
      {0, 36, 0, -36, -18, true, "margin-left:0;"},
      {0, 0, 0, 0, -36, true, ""},
      {0, 0, 0, 36, -36, true, "text-indent:-36pt;margin-left:36pt;"},
      {0, 0, 0, 18, -36, true, "text-indent:-18pt;margin-left:18pt;"},
      {-72, 0, 0, -117, 0, true, "margin-left:-72pt;"},
      {-72, 0, 0, -36, -18, true, "text-indent:-18pt;margin-left:-36pt;"},
      {-72, 0, 0, -72, -18, true, "margin-left:-72pt;"},
      // The first line's indent is the document's (the style sheet's default rule has
      // it): where the left indent changes, so may the first line's start.
      {0, U, -18, 0, -18, false, "margin-left:0;text-indent:0;"},
      {0, U, -18, 36, -18, false, "margin-left:36pt;"},
  };
  for (const auto& c : cases) {
    Conversion cv;
    FreshState(cv);
    cv.LeastLeftIndent = c.least;
    AllParagraphIds(cv);
    if (!c.firstLineRead) cv.CurTable().ParaReadOrder[0] = {9, 4, 6, 7, 8, 9, 10, 11, 3, 1};
    TParagraphInfo base = Normal();
    base.LeftIndent = c.baseLeft;
    base.FirstLineIndent = c.baseFirst;
    TParagraphInfo p = base;
    p.LeftIndent = c.left;
    p.FirstLineIndent = c.first;
    EXPECT_EQ(ParagraphFormatToCss(cv, base, p), c.expected)
        << c.least << ": " << c.left << "/" << c.first << " over " << c.baseLeft << "/" << c.baseFirst;
  }
}

// A right-to-left paragraph starts on the right: Word's left indent (its start) is the
// right margin, its left alignment the right side; against a base the other way round
// every side is written.
TEST(ParagraphCss, RightToLeftSidesAreThePagesOtherSides) {
  constexpr int Rtl = 0, Ltr = 1;
  const struct {
    int baseOrder, order, left, right, alignment;
    const char* expected;
  } cases[] = {
      {Rtl, Rtl, 0, 0, 0, ""},
      {Rtl, Rtl, 36, 0, 0, "margin-right:36pt;"},
      {Rtl, Rtl, 0, 18, 2, "text-align:left;margin-left:18pt;"},
      {Ltr, Rtl, 0, 0, 0, "text-align:right;"},
      {Ltr, Rtl, 36, 0, 0, "text-align:right;margin-right:36pt;"},
      {Rtl, Ltr, 36, 0, 1, "text-align:center;margin-left:36pt;"},
      // The base's left is a browser's start, which a paragraph the other way round
      // turns over: its own side is written even where it is the base's.
      {Ltr, Rtl, 0, 0, 2, "text-align:left;"},
      {Rtl, Ltr, 0, 0, 0, "text-align:left;"},
      // The left edge is the window's for an end indent too.
      {Rtl, Rtl, 0, -36, 0, ""},
  };
  for (const auto& c : cases) {
    Conversion cv;
    FreshState(cv);
    auto& row = cv.CurTable().ParaReadOrder[0];
    row = {11, 4, 5, 6, 7, 8, 9, 10, 11, 3, 1, 15};
    TParagraphInfo base = Normal();
    base.ReadingOrder = c.baseOrder;
    TParagraphInfo p = base;
    p.ReadingOrder = c.order;
    p.LeftIndent = c.left;
    p.RightIndent = c.right;
    p.Alignment = c.alignment;
    EXPECT_EQ(ParagraphFormatToCss(cv, base, p), c.expected)
        << c.baseOrder << "/" << c.order << " " << c.left << " " << c.right << " " << c.alignment;
  }
}

TEST(ParagraphCss, IsOnlyTags) {
  EXPECT_TRUE(IsOnlyTags(""));
  EXPECT_TRUE(IsOnlyTags(" <a name=\"x>y\"></a>\r\n\t<img src=\"p.png\">"));
  EXPECT_TRUE(IsOnlyTags("<b>  <i"));
  EXPECT_FALSE(IsOnlyTags("<b>x</b>"));
  EXPECT_FALSE(IsOnlyTags("&nbsp;"));
}

// A division without attributes adds nothing but a line break, which a cell's or a
// list item's end gives already.
TEST(ParagraphTags, BareDivisionIsDropped) {
  Conversion cv;
  FreshState(cv);
  struct Case {
    const char* start;
    bool endsCellOrInList;
    const char* expectedStart;
    const char* expectedEnd;
  } cases[] = {
      {"<div>", false, "", "<br>"},
      {"<DIV>", true, "", ""},
      {"<div class=\"x\">", false, "<div class=\"x\">", "</div>"},
      {"<div><u>", false, "<div><u>", "</div>"},
  };
  for (const Case& c : cases) {
    std::string start = c.start, end = "</div>";
    DropBareDivision(cv, start, end, c.endsCellOrInList);
    EXPECT_EQ(start, c.expectedStart) << c.start;
    EXPECT_EQ(end, c.expectedEnd) << c.start;
  }
}

}  // namespace
}  // namespace brv
