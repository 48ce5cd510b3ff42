#include <gtest/gtest.h>

#include "engine/format/formatting_reader.h"
#include "engine/format/para_format.h"
#include "engine/paragraph/para_emit.h"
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
  p.LineSpacingFontSize = 12;
  EXPECT_EQ(ParagraphFormatToCss(cv, base, p),
            "text-align:center;text-indent:18pt;margin-bottom:6pt;page-break-before:always;line-height:1.80em;");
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
