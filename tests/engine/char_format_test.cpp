/*
 * Checks how WriteRunFormatting turns the change between two consecutive character formats into
 * HTML open and close tags, and how CloseInlineElements unwinds the tag stack down to a given top.
 * It also checks how FontFormatToCss writes only the differences between two formats, and how
 * FillUndefinedFont fills gaps. Start resets the conversion, sets the paragraph's base font in
 * both RunFonts slots and sets the current level's font read order. Next then flips FontInfoIndex
 * and stores the new format, so the writer sees the previous and the current run side by side. The
 * ids given to SetRow, and their order, decide which elements are written and how they nest.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/format/char_format.h"
#include "engine/format/formatting_reader.h"
#include "engine_test_util.h"

namespace brv {
namespace {

using test::FreshState;

TFontInfo Plain() {
  TFontInfo f;
  ResetFontInfo(f, false);
  f.Size = 12;
  f.Color = kAutoColor;
  f.Name = u"Arial";
  return f;
}

// Slot 0 of the row holds the count and slots 1 to n the ids in the given order; FontReadCount
// repeats the count. For example {8, 14, 1} gives the row [3, 8, 14, 1, 0, ...].
void SetRow(Conversion& cv, std::initializer_list<int> ids) {
  auto& row = cv.CurTable().FontReadOrder[static_cast<std::size_t>(cv.CurTable().FontLevel)];
  row = {};
  int n = 0;
  for (int id : ids) row[static_cast<std::size_t>(++n)] = id;
  row[0] = n;
  cv.CurTable().FontReadCount = n;
}

// Writes the transition to F as the next character.
std::string Next(Conversion& cv, const TFontInfo& f) {
  // FontInfoIndex alternates between 0 and 1, so the previous format stays at the old index while
  // the new one goes to the other.
  cv.Formatting.FontInfoIndex = 1 - cv.Formatting.FontInfoIndex;
  cv.Formatting.RunFonts[static_cast<std::size_t>(cv.Formatting.FontInfoIndex)] = f;
  return WriteRunFormatting(cv, false, false, false);
}

class RunFormatting : public ::testing::Test {
 protected:
  Conversion cv;
  void Start(const TFontInfo& base, std::initializer_list<int> row, const TOpt& o = TOpt()) {
    FreshState(cv, o);
    cv.CurTable().FontInfos[0] = base;
    SetRow(cv, row);
    // Both slots start equal to the base, so the first Next compares against the paragraph's own
    // format.
    cv.Formatting.RunFonts[0] = cv.Formatting.RunFonts[1] = base;
  }
};

TEST_F(RunFormatting, BoldInPlainAndPlainInBoldParagraph) {
  TFontInfo base = Plain();
  Start(base, {1});
  TFontInfo bold = base;
  bold.Bold = -1;
  EXPECT_EQ(Next(cv, bold), "<b>");
  EXPECT_EQ(Next(cv, base), "</b>");
  // Closing the bold returns the stack to its starting top.
  EXPECT_EQ(cv.TagTop, 0);

  // In a bold paragraph, non-bold text cannot be a tag, so it becomes a span with a style;
  // SpacesInInlineStyles adds the spaces seen in the expected output.
  base.Bold = -1;
  TOpt o;
  o.SpacesInInlineStyles = true;
  Start(base, {1}, o);
  TFontInfo normal = base;
  normal.Bold = 0;
  EXPECT_EQ(Next(cv, normal), "<span style=\"font-weight: normal; \">");
  EXPECT_EQ(CloseInlineElements(cv, 0), "</span>");
}

TEST_F(RunFormatting, ClosingStopsAtTheNewTop) {
  TFontInfo base = Plain();
  Start(base, {1});
  TTagInfo wrapper;
  wrapper.Key = 3;
  wrapper.OpenTag = "<span class=\"U\">";
  wrapper.CloseTag = "</span>";
  // Entry 1 stands for a paragraph wrapper that is already open, so the run's tags are pushed
  // above it.
  cv.TagStack[1] = wrapper;
  cv.TagTop = 1;
  TFontInfo bold = base;
  bold.Bold = -1;
  EXPECT_EQ(Next(cv, bold), "<b>");
  // The entries at and below the new top (the paragraph's wrapper) stay open.
  EXPECT_EQ(CloseInlineElements(cv, 1), "</b>");
  EXPECT_EQ(cv.TagTop, 1);
  EXPECT_EQ(CloseInlineElements(cv, 0), "</span>");
  EXPECT_EQ(cv.TagTop, 0);
}

TEST_F(RunFormatting, StrongAndEmOptions) {
  TOpt o;
  o.FontClear.UseStrongInsteadOfBold = true;
  o.FontClear.UseEmInsteadOfItalic = true;
  TFontInfo base = Plain();
  Start(base, {1, 2}, o);
  TFontInfo f = base;
  f.Bold = f.Italic = -1;
  EXPECT_EQ(Next(cv, f), "<em><strong>");
}

TEST_F(RunFormatting, InnerChangeReopensOuterElements) {
  TFontInfo base = Plain();
  Start(base, {1, 2, 4});
  TFontInfo bi = base;
  bi.Bold = bi.Italic = -1;
  EXPECT_EQ(Next(cv, bi), "<i><b>");
  TFontInfo b = base;
  b.Bold = -1;
  // Italic was opened outside bold, so dropping italic closes both and reopens bold, since HTML
  // elements cannot overlap.
  EXPECT_EQ(Next(cv, b), "</b></i><b>");
  TFontInfo big = b;
  big.Size = 14;
  EXPECT_EQ(Next(cv, big), "<span style=\"font-size:14pt;\">");
  // Closing the size span leaves the bold open underneath it.
  EXPECT_EQ(Next(cv, b), "</span>");
  EXPECT_EQ(CloseInlineElements(cv, 0), "</b>");
}

TEST_F(RunFormatting, ColoursIncludingBlackAgainstColouredParagraph) {
  TFontInfo base = Plain();
  base.Color = 0x0000FF;  // red
  Start(base, {5});
  TFontInfo black = base;
  black.Color = 0;
  // Black has to be written explicitly against a red paragraph. Moving from black to automatic
  // writes nothing.
  EXPECT_EQ(Next(cv, black), "<font color=\"#000000\">");
  TFontInfo autoColour = base;
  autoColour.Color = kAutoColor;
  EXPECT_EQ(Next(cv, autoColour), "");  // automatic is written as black too
  EXPECT_EQ(Next(cv, base), "</font>");

  Start(Plain(), {5});
  TFontInfo b2 = Plain();
  b2.Color = 0;
  EXPECT_EQ(Next(cv, b2), "");  // black on an automatic paragraph needs nothing
}

TEST_F(RunFormatting, FontFaceIsEscaped) {
  TFontInfo base = Plain();
  Start(base, {7});
  TFontInfo f = base;
  f.Name = u"A&B \"Sans\"";
  // Both the ampersand and the double quotes become entities inside the face attribute.
  EXPECT_EQ(Next(cv, f), "<font face=\"A&amp;B &quot;Sans&quot;\">");
}

TEST_F(RunFormatting, HyperlinkOpensLevelAndCloses) {
  TFontInfo base = Plain();
  Start(base, {8, 14, 1});
  // A link opens a new font level, so changes inside it are compared within the link; leaving the
  // link closes the inner b before the a and returns to the outer level.
  const int level = cv.CurTable().FontLevel;
  TFontInfo link = base;
  link.HyperlinkAddress = u"http://a.example/?x=1&y=2";
  // Colour and underline take the hyperlink style values, and the expected output has no extra tag
  // for them.
  link.Color = cv.Styles.HyperlinkColor;
  link.Underline = 1;
  EXPECT_EQ(Next(cv, link), "<a href=\"http://a.example/?x=1&amp;y=2\">");
  EXPECT_EQ(cv.CurTable().FontLevel, level + 1);
  TFontInfo boldLink = link;
  boldLink.Bold = -1;
  EXPECT_EQ(Next(cv, boldLink), "<b>");
  EXPECT_EQ(Next(cv, base), "</b></a>");
  EXPECT_EQ(cv.CurTable().FontLevel, level);

  Next(cv, link);
  // Closing also drops the level that the open link added.
  EXPECT_EQ(CloseInlineElements(cv, 0), "</a>");
  EXPECT_EQ(cv.CurTable().FontLevel, level);
}

TEST_F(RunFormatting, BookmarkAnchorsOncePerName) {
  TOpt o;
  o.OutputFormat = TOutputFormat::ofXML10;
  // With XML output kept HTML-compatible, the anchor carries both id and name.
  o.PreserveHTMLCompatibility = true;
  TFontInfo base = Plain();
  Start(base, {15}, o);
  TFontInfo bm = base;
  bm.BookmarkName = u"intro";
  EXPECT_EQ(Next(cv, bm), "<a id=\"intro\" name=\"intro\">");
  EXPECT_EQ(Next(cv, base), "</a>");
  // The name is recorded once it is written, so the same bookmark later writes nothing.
  EXPECT_TRUE(cv.Anchors.Written.contains(u"intro"));
  EXPECT_EQ(Next(cv, bm), "");
}

TEST_F(RunFormatting, ParagraphLevelKeepOpenWritesNoLinks) {
  TFontInfo base = Plain();
  Start(base, {8, 14, 1});
  TFontInfo f = base;
  f.Bold = -1;
  f.HyperlinkAddress = u"http://x";
  cv.Formatting.FontInfoIndex = 1;
  cv.Formatting.RunFonts[1] = f;
  // With the first flag true, only the bold is written; the hyperlink of the same format is left
  // out.
  EXPECT_EQ(WriteRunFormatting(cv, true, false, false), "<b>");
}

TEST_F(RunFormatting, DeepNestingGrowsTheStack) {
  TFontInfo base = Plain();
  // Seventeen ids, with every matching property changed below, so one transition pushes more
  // entries than the stack starts with.
  Start(base, {1, 2, 4, 5, 6, 7, 9, 11, 12, 13, 16, 17, 3, 10, 15, 8, 14});
  cv.Styles.HyperlinkUnderline = 0;
  TFontInfo f = base;
  f.Bold = f.Italic = f.StrikeThrough = f.SmallCaps = f.Subscript = f.Superscript = -1;
  f.Underline = 1;
  f.Size = 20;
  f.Color = 0xFF;
  f.BackgroundColor = 0xFFFF;
  f.Name = u"Courier";
  f.Spacing = 2;
  f.Position = 3;
  f.Scaling = 150;
  f.BookmarkName = u"b";
  f.HyperlinkSubAddress = u"b";
  // The paragraph's span wrapper is below them all.
  TTagInfo wrapper;
  wrapper.Key = 3;
  wrapper.OpenTag = "<span class=\"U\">";
  wrapper.CloseTag = "</span>";
  cv.TagStack[1] = wrapper;
  cv.TagTop = 1;
  const std::string open = Next(cv, f);
  EXPECT_GE(cv.TagTop, 18);  // beyond the 18 entries the stack starts with
  // The bookmark inside the link is an empty anchor before the link's start.
  EXPECT_EQ(open.rfind("<a name=\"b\"></a>", 0), 0u) << open;
  // Exactly one named anchor appears, and only at the very start.
  EXPECT_EQ(open.find("<a name", 1), std::string::npos) << open;
  const std::string close = CloseInlineElements(cv, 0);
  EXPECT_EQ(cv.TagTop, 0);
  EXPECT_FALSE(open.empty());
  EXPECT_FALSE(close.empty());
}

// Anchors never nest in links and a bookmark's name is written once.
TEST_F(RunFormatting, AnchorsStayOutsideLinksAndAreWrittenOnce) {
  TFontInfo base = Plain();
  auto start = [&] {
    Start(base, {8, 14, 1, 15});
    cv.Styles.HyperlinkUnderline = 0;
    cv.Styles.HyperlinkColor = kAutoColor;
  };
  start();
  TFontInfo bm = base;
  bm.BookmarkName = u"bm";
  TFontInfo linked = bm;
  linked.HyperlinkSubAddress = u"target";
  // A link that begins where the anchor begins: the anchor stands before it, empty.
  EXPECT_EQ(Next(cv, linked), "<a name=\"bm\"></a><a href=\"#target\">");
  EXPECT_EQ(Next(cv, base), "</a>");

  // A bookmark that begins inside an open link splits the link around the anchor.
  start();
  TFontInfo link = base;
  link.HyperlinkSubAddress = u"target";
  EXPECT_EQ(Next(cv, link), "<a href=\"#target\">");
  TFontInfo inner = link;
  inner.BookmarkName = u"in";
  // The link is closed, the empty anchor written, and the link reopened with the same target.
  EXPECT_EQ(Next(cv, inner), "</a><a name=\"in\"></a><a href=\"#target\">");
  EXPECT_EQ(CloseInlineElements(cv, 0), "</a>");

  // An anchor open when a link begins is ended first; a change of an inner
  // property does not begin the anchor again.
  start();
  EXPECT_EQ(Next(cv, bm), "<a name=\"bm\">");
  TFontInfo boldBm = bm;
  boldBm.Bold = -1;
  EXPECT_EQ(Next(cv, boldBm), "<b>");
  EXPECT_EQ(Next(cv, bm), "</b>");
  TFontInfo boldOnly = bm;
  boldOnly.Bold = -1;
  Next(cv, boldOnly);
  TFontInfo linkBm = bm;
  linkBm.HyperlinkSubAddress = u"t";
  const std::string html = Next(cv, linkBm);
  // The anchor was already open before the link, so the link must not begin it again.
  EXPECT_EQ(html.find("name="), std::string::npos) << html;
  EXPECT_NE(html.find("<a href=\"#t\">"), std::string::npos) << html;
  const std::string rest = html + CloseInlineElements(cv, 0);
  // No anchor is open when the link begins.
  EXPECT_LT(rest.find("</a>"), rest.find("<a href")) << rest;
}

TEST(FontCss, DifferencesOnly) {
  Conversion cv;
  TOpt o;
  o.FontClear.ProcessUnderlineColorStyle = false;
  FreshState(cv, o);
  SetRow(cv, {1, 2, 4, 6, 7, 9, 10, 11, 12, 13, 3, 5, 16, 17});
  TFontInfo base = Plain();
  TFontInfo same = base;
  // Equal formats give an empty string; only differing properties produce declarations.
  EXPECT_EQ(FontFormatToCss(cv, base, same, false), "");
  TFontInfo f = base;
  f.Bold = -1;
  f.Size = 9999999;  // mixed: nothing written
  // The quote and the backslash in the name are escaped with a backslash inside single quotes.
  f.Name = u"O'Neil \\ Sans";
  f.Superscript = -1;
  f.StrikeThrough = -1;
  f.Underline = 1;
  f.Color = 0;
  f.Position = 3;
  f.Scaling = 80;
  // Underline and line-through share one text-decoration; Position 3 becomes a relative bottom
  // offset of 3pt, and Scaling 80 becomes zoom:80%.
  EXPECT_EQ(FontFormatToCss(cv, base, f, false),
            "font-weight:bold;font-family:'O\\'Neil \\\\ Sans';vertical-align:super;position:relative;bottom:3pt;"
            "zoom:80%;text-decoration:line-through underline;");
  TFontInfo bg = base;
  bg.BackgroundColor = 0x00FFFF;
  // With the fourth argument true, the background colour is left out.
  EXPECT_EQ(FontFormatToCss(cv, base, bg, true), "");
  // Colours are held with red in the low byte, so 0x00FFFF is written as #ffff00 and 0x0000FF as
  // #ff0000.
  EXPECT_EQ(FontFormatToCss(cv, base, bg, false), "background-color:#ffff00;");
  TFontInfo red = base;
  red.Color = 0x0000FF;
  EXPECT_EQ(FontFormatToCss(cv, base, red, false), "color:#ff0000;");
  TFontInfo black = red;
  black.Color = 0;
  // Moving from a red base to black writes black explicitly.
  EXPECT_EQ(FontFormatToCss(cv, red, black, false), "color:#000000;");
}

TEST(FontCss, UnderlineAsBottomBorder) {
  Conversion cv;
  FreshState(cv);
  SetRow(cv, {3});
  TFontInfo base = Plain();
  TFontInfo f = base;
  f.Underline = 4;  // dotted
  f.UnderlineColor = 0xFF0000;
  std::string border;
  // Here ProcessUnderlineColorStyle keeps its FreshState value, and the coloured dotted underline
  // comes out as a bottom border instead of text-decoration; 0xFF0000 is written as #0000ff. The
  // test expects f itself to be marked BorderUnderline afterwards.
  EXPECT_EQ(FontFormatToCss(cv, base, f, false, &border), "border-bottom:dotted 1px #0000ff;");
  EXPECT_TRUE(f.BorderUnderline);
  TFontInfo g = base;
  g.Underline = 1;
  // With the fourth argument true, the declaration goes into border rather than into the result; a
  // plain underline becomes solid 1px black.
  EXPECT_EQ(FontFormatToCss(cv, base, g, true, &border), "");
  EXPECT_EQ(border, "border-bottom:solid 1px #000000;");
}

TEST(FontCss, FillUndefinedTakesOnlyUndefined) {
  TFontInfo t = Plain(), s = Plain();
  t.Bold = kUndefined;
  t.Subscript = kUndefined;
  t.Name.clear();
  s.Bold = -1;
  s.Subscript = -1;
  s.Name = u"X";
  s.Italic = -1;
  // Bold and the empty name are filled from s, and Italic keeps its defined 0. Subscript is
  // expected to stay undefined even though s defines it.
  FillUndefinedFont(t, s);
  EXPECT_EQ(t.Bold, -1);
  EXPECT_EQ(t.Italic, 0);
  EXPECT_EQ(t.Subscript, kUndefined);
  EXPECT_EQ(t.Name, u"X");
}

}  // namespace
}  // namespace brv
