// Frame divisions, column sections and the passes over the document before the walk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "conversion_fixture.h"
#include "engine/driver.h"
#include "engine/paragraph/paragraph_content.h"
#include "engine/prepare/prep_passes.h"
#include "engine/walk/column_sections.h"
#include "engine/walk/frame_divs.h"
#include "engine_test_util.h"
#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

namespace brv {
namespace {

using test::para;
using test::run;

// Converts a body and returns what lies between the body tags; Adjust changes the
// options before the conversion, Report (when given) receives its report items.
std::string Convert(const std::string& body, const std::function<void(TOpt&)>& adjust = {},
                    std::string* report = nullptr) {
  test::DocumentConversion d(test::BodySpec(body), "f.docx");
  TOpt o;
  o.OutputEncoding = 65001;
  if (adjust) adjust(o);
  EXPECT_EQ(d.Run(o), 0);
  if (report)
    for (const std::u16string& text : d.last.Reports()) *report += to_utf8(text) + "\n";
  return d.Body();
}

// --- Frames ------------------------------------------------------------------

TFrameBorder Border(int color, int style, int width) { return {color, style, width}; }

TEST(FrameCss, BordersMarginsPaddingAndBackground) {
  Conversion cv;
  test::FreshState(cv);
  TFrameFormat f;
  f.BorderLeft = f.BorderTop = f.BorderRight = f.BorderBottom = Border(0xFF, 1, 12);
  EXPECT_EQ(FrameBordersCss(cv, f), "border:1.5pt solid #ff0000;");
  f.BorderRight = Border(0, 0, 0);
  EXPECT_EQ(FrameBordersCss(cv, f),
            "border-top:1.5pt solid #ff0000;border-right:none;border-bottom:1.5pt solid #ff0000;"
            "border-left:1.5pt solid #ff0000;");
  EXPECT_EQ(BorderCss(Border(kUndefined, 1, 8)), "none");
  EXPECT_EQ(BorderCss(Border(0, 7, 6)), "0.8pt double #000000");

  struct StyleCase {
    int style;
    const char* name;
  } styles[] = {{0, "none"}, {1, "solid"}, {2, "dotted"}, {4, "dashed"}, {7, "double"}, {21, "ridge"},
                {22, "groove"}, {23, "outset"}, {24, "inset"}, {12, "solid"}, {99, "solid"}};
  for (const auto& c : styles) EXPECT_EQ(BorderStyleName(c.style), c.name) << c.style;

  f.MarginTop = f.MarginBottom = f.MarginLeft = f.MarginRight = 9;
  EXPECT_EQ(FrameMarginCss(cv, f, 0), "margin:9pt;");
  EXPECT_EQ(FrameMarginCss(cv, f, famLeft | famRight), "margin:9pt auto 9pt auto;");
  f.MarginTop = kUndefined;
  EXPECT_EQ(FrameMarginCss(cv, f, 0), "margin:0pt 9pt 9pt 9pt;");

  f.PaddingTop = f.PaddingLeft = f.PaddingBottom = f.PaddingRight = 4;
  EXPECT_EQ(FramePaddingCss(cv, f), "padding:4pt;");
  f.PaddingLeft = 1;
  EXPECT_EQ(FramePaddingCss(cv, f), "padding:4pt 4pt 4pt 1pt;");

  f.ShadingTexture = 1000;
  for (int colour : {kAutoColor, 0xFFFFFF, kUndefined}) {
    f.ShadingColor = colour;
    EXPECT_EQ(FrameBackgroundCss(cv, f), "") << colour;
  }
  f.ShadingColor = 0x00FF00;
  EXPECT_EQ(FrameBackgroundCss(cv, f), "background-color:#00ff00;");
  f.ShadingTexture = 0;
  EXPECT_EQ(FrameBackgroundCss(cv, f), "");
}

TEST(FrameCss, PositionAndSize) {
  Conversion cv;
  test::FreshState(cv);
  struct Case {
    int position;
    bool wrap;
    int relative;
    const char* css;
    unsigned bits;
  } cases[] = {
      {-999998, true, 0, "float:left;", 0},      {-999998, false, 0, "", famRight},
      {-999994, true, 0, "float:left;", 0},      {-999996, true, 0, "float:right;", 0},
      {-999993, false, 0, "", famLeft},          {-999995, true, 0, "", famLeft | famRight},
      {36, true, 2, "position:relative;left:36pt;", 0}, {36, true, 1, "", 0},
  };
  for (const auto& c : cases) {
    TFrameFormat f;
    f.HorizontalPosition = c.position;
    f.TextWrap = c.wrap;
    f.RelativeHorizontalPosition = c.relative;
    unsigned bits = 0;
    EXPECT_EQ(FramePositionCss(cv, f, bits), c.css) << c.position;
    EXPECT_EQ(bits, c.bits) << c.position;
  }
  TFrameFormat f;
  f.WidthRule = 2, f.Width = 144.4f, f.HeightRule = 1, f.Height = 72;
  EXPECT_EQ(FrameSizeCss(cv, f), "width:144pt;min-height:72pt;");
  f.WidthRule = 0, f.HeightRule = 2, f.Height = static_cast<float>(kUndefined);
  EXPECT_EQ(FrameSizeCss(cv, f), "min-width:144pt;");
  cv.mutable_opt().FrameClear.UseAutoWidth = false;
  EXPECT_EQ(FrameSizeCss(cv, f), "");
}

std::string Framed(const std::string& text, const std::string& frame) {
  return para(run(text), "<w:framePr " + frame + "/>");
}

TEST(FrameDivs, FramedParagraphsInOneDivWithTheirCss) {
  const std::string frame =
      "w:w=\"2880\" w:h=\"1440\" w:hRule=\"exact\" w:hSpace=\"180\" w:vSpace=\"180\" w:wrap=\"notBeside\" "
      "w:hAnchor=\"margin\" w:xAlign=\"center\"";
  const std::string borders =
      "<w:pBdr><w:top w:val=\"single\" w:sz=\"12\" w:color=\"0000FF\"/><w:left w:val=\"single\" w:sz=\"12\" "
      "w:color=\"0000FF\"/><w:bottom w:val=\"single\" w:sz=\"12\" w:color=\"0000FF\"/><w:right w:val=\"single\" "
      "w:sz=\"12\" w:color=\"0000FF\"/></w:pBdr>";
  const std::string body = para(run("before")) + para(run("one"), "<w:framePr " + frame + "/>" + borders) +
                           para(run("two"), "<w:framePr " + frame + "/>" + borders) + para(run("after"));
  const std::string html = Convert(body);
  EXPECT_EQ(html.find("<div"), html.rfind("<div")) << html;  // one div for both paragraphs
  const std::size_t open = html.find("<div style=\"");
  ASSERT_NE(open, std::string::npos) << html;
  const std::string style = html.substr(open, html.find('>', open) - open);
  EXPECT_NE(style.find("width:144pt;height:72pt;"), std::string::npos) << style;
  EXPECT_NE(style.find("border:1.5pt solid #0000ff;"), std::string::npos) << style;
  EXPECT_NE(style.find("margin:9pt auto 9pt auto;"), std::string::npos) << style;  // centred, no wrapping
  EXPECT_LT(html.find("before"), open);
  EXPECT_LT(open, html.find("one"));
  EXPECT_LT(html.find("two"), html.find("</div>"));
  EXPECT_LT(html.find("</div>"), html.find("after"));

  // Wrapped and aligned left: it floats, with numeric margins.
  const std::string left = Convert(
      Framed("x", "w:w=\"1440\" w:hSpace=\"180\" w:vSpace=\"180\" w:wrap=\"around\" w:xAlign=\"left\""));
  EXPECT_NE(left.find("float:left;"), std::string::npos) << left;
  EXPECT_NE(left.find("margin:9pt;"), std::string::npos) << left;

  // Without divisions no div is written; with none of the CSS switches, a bare div.
  EXPECT_EQ(Convert(body, [](TOpt& o) { o.FrameClear.UseDivs = false; }).find("<div"), std::string::npos);
  const std::string bare = Convert(body, [](TOpt& o) {
    auto& c = o.FrameClear;
    c.UseHeight = c.UseAutoHeight = c.UseWidth = c.UseAutoWidth = c.UsePosition = c.UseBorders = c.UseMargins =
        c.UsePadding = c.UseBgColor = false;
  });
  EXPECT_NE(bare.find("<div>"), std::string::npos) << bare;
}

// --- Column sections -----------------------------------------------------------

std::string Section(int columns, bool last, const std::string& extra = "") {
  const std::string cols = "<w:cols w:num=\"" + std::to_string(columns) + "\" w:space=\"720\"/>" + extra;
  const std::string sect = "<w:sectPr><w:type w:val=\"continuous\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/>" + cols +
                           "</w:sectPr>";
  return last ? sect : "<w:pPr>" + sect + "</w:pPr>";
}

// A paragraph that ends a section of the given column count.
std::string SectionEnd(const std::string& text, int columns) {
  return "<w:p>" + Section(columns, false) + run(text) + "</w:p>";
}

TEST(ColumnSections, CssColumnsForm) {
  // One column, then two, then three: each change closes the open section and opens the next.
  const std::string body =
      SectionEnd("single", 1) + para(run("a")) + SectionEnd("b", 2) + para(run("c")) + para(run("d")) + Section(3, true);
  const std::string html = Convert(body, [](TOpt& o) {
    o.ParaClear.ProcessTextColumns = true;
    o.ParaClear.TableTextColumns = false;
  });
  const std::size_t two = html.find("<div style=\"column-count:2;\">");
  const std::size_t three = html.find("<div style=\"column-count:3;\">");
  ASSERT_NE(two, std::string::npos) << html;
  ASSERT_NE(three, std::string::npos) << html;
  EXPECT_LT(html.find("single"), two);
  EXPECT_LT(two, html.find(">a<"));
  const std::size_t firstClose = html.find("</div>");
  EXPECT_LT(html.find(">b<"), firstClose);
  EXPECT_LT(firstClose, three);
  EXPECT_LT(html.find(">d<"), html.rfind("</div>"));
  EXPECT_NE(html.rfind("</div>"), firstClose);

  // Without the option, no section is written.
  EXPECT_EQ(Convert(body, [](TOpt& o) { o.ParaClear.ProcessTextColumns = false; }).find("column-count"),
            std::string::npos);
}

TEST(ColumnSections, TableForm) {
  // Two columns with a column break between b and c, then three columns on the same page.
  const std::string body = para(run("a")) + para(run("b")) +
                           para("<w:r><w:br w:type=\"column\"/></w:r>" + run("c")) + SectionEnd("d", 2) +
                           para(run("e")) + Section(3, true);
  const std::string html = Convert(body, [](TOpt& o) {
    o.ParaClear.ProcessTextColumns = true;
    o.ParaClear.TableTextColumns = true;
  });
  const std::size_t t1 = html.find("<table width=\"100%\">");
  ASSERT_NE(t1, std::string::npos) << html;
  const std::size_t t2 = html.find("<table width=\"100%\">", t1 + 1);
  ASSERT_NE(t2, std::string::npos) << html;
  EXPECT_NE(html.find("<colgroup><col width=\"50%\"><col width=\"50%\"></colgroup><tr><td>", t1), std::string::npos)
      << html;
  EXPECT_NE(html.find("<colgroup><col width=\"33%\"><col width=\"33%\"><col width=\"33%\"></colgroup>", t2),
            std::string::npos)
      << html;
  // The column break starts the second cell of the first table.
  const std::string first = html.substr(t1, t2 - t1);
  const std::size_t cellEnd = first.find("</td>");
  EXPECT_LT(first.find(">b<"), cellEnd) << first;
  EXPECT_LT(cellEnd, first.find(">c<")) << first;
  EXPECT_NE(first.find("</td></tr></table>"), std::string::npos) << first;
  EXPECT_LT(html.find(">e<"), html.rfind("</td></tr></table>"));
  // The text never reaches the second and third columns of the second table: they get
  // empty cells, so that every col element has a cell.
  EXPECT_NE(html.find("</td><td></td><td></td></tr></table>", t2), std::string::npos) << html.substr(t2);
}

TEST(ColumnSections, ColgroupWidthsAreSharesRoundedHalfToEven) {
  Conversion cv;
  test::FreshState(cv);
  EXPECT_EQ(ColgroupOfWidths(cv, {100, 100, 200}),
            "<colgroup><col width=\"25%\"><col width=\"25%\"><col width=\"50%\"></colgroup>");
  // 12.5% and 87.5%: halves go to the even neighbour.
  EXPECT_EQ(ColgroupOfWidths(cv, {1, 7}), "<colgroup><col width=\"12%\"><col width=\"88%\"></colgroup>");
}

// --- Preparation passes ----------------------------------------------------------

std::string Bookmark(const std::string& name) {
  return "<w:bookmarkStart w:id=\"7\" w:name=\"" + name + "\"/>" + run("target") + "<w:bookmarkEnd w:id=\"7\"/>";
}
std::string LinkTo(const std::string& anchor, const std::string& text) {
  return "<w:hyperlink w:anchor=\"" + anchor + "\">" + run(text) + "</w:hyperlink>";
}

TEST(PreparationPasses, BrokenHyperlinksAreRemovedTheirTextKept) {
  auto clean = [](TOpt& o) { o.DeleteBrokenHyperlinks = true; };
  struct Case {
    const char* name;
    std::string body;
    bool linkStays;
  } cases[] = {
      // Without any bookmark every link with only a sub-address goes.
      {"no bookmarks", para(LinkTo("nowhere", "L")), false},
      // With bookmarks, a link keeps its sub-address (collected from the link itself).
      {"to a bookmark", para(Bookmark("here") + LinkTo("here", "L")), true},
      {"to a missing bookmark", para(Bookmark("here") + LinkTo("nowhere", "L")), true},
      {"bookmark names without case", para(Bookmark("Here") + LinkTo("HERE", "L")), true},
  };
  for (const auto& c : cases) {
    const std::string html = Convert(c.body, clean);
    EXPECT_NE(html.find(">L<"), std::string::npos) << c.name << html;  // the text stays
    EXPECT_EQ(html.find("href=") != std::string::npos, c.linkStays) << c.name << html;
    // Without the option every link is written as it is.
    EXPECT_NE(Convert(c.body).find("href="), std::string::npos) << c.name;
  }
}

TEST(PreparationPasses, OnlyReferencedBookmarksKeepAnchors) {
  const std::string body = para(Bookmark("linked") + Bookmark("alone") + Bookmark("_Ref123") + LinkTo("linked", "L")) +
                           para("<w:fldSimple w:instr=\" PAGEREF _Ref123 \\h \">" + run("1") + "</w:fldSimple>");
  const std::string html = Convert(body, [](TOpt& o) { o.DeleteWastedBookmarks = true; });
  EXPECT_NE(html.find("name=\"linked\""), std::string::npos) << html;
  EXPECT_NE(html.find("Ref123\">"), std::string::npos) << html;  // a name the format takes
  EXPECT_EQ(html.find("name=\"alone\""), std::string::npos) << html;

  EXPECT_EQ(ReferencedBookmark(37, 0, u" PAGEREF _Ref123 \\h "), u"_Ref123");
  EXPECT_EQ(ReferencedBookmark(3, 3, u" REF Name \\h "), u"Name");
  EXPECT_EQ(ReferencedBookmark(3, 0, u" REF Name \\h "), u"");
  EXPECT_EQ(ReferencedBookmark(88, 0, u" HYPERLINK \\l Name "), u"");
}

const std::string kTextBox =
    "<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\">"
    "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
    "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
    "<wp:extent cx=\"2540000\" cy=\"1270000\"/><wp:wrapSquare wrapText=\"bothSides\"/>"
    "<wp:docPr id=\"2\" name=\"Text Box 2\"/><a:graphic><a:graphicData><wps:wsp><wps:cNvSpPr txBox=\"1\"/>"
    "<wps:txbx><w:txbxContent>" +
    test::para(test::run("boxed words")) +
    "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";

TEST(PreparationPasses, TextBoxesBecomeFramedDivisions) {
  const std::string body = para(run("anchor") + kTextBox);
  std::string report;
  const std::string html = Convert(body, {}, &report);
  const std::size_t div = html.find("<div");
  ASSERT_NE(div, std::string::npos) << html;
  EXPECT_LT(div, html.find("boxed words")) << html;
  EXPECT_LT(html.find("boxed words"), html.find("</div>")) << html;
  EXPECT_EQ(report, "");
  // Not converted, the text box is deleted with the other floating shapes.
  EXPECT_EQ(Convert(body, [](TOpt& o) { o.FrameClear.ConvertTextBoxes = false; }).find("boxed"), std::string::npos);
}

// A text box laid out in its table cell, anchored in the cell's first paragraph: its
// division stands inside that cell, not between the rows.
TEST(PreparationPasses, TextBoxInACellStaysInTheCell) {
  std::string box = kTextBox;
  const std::string square = "<wp:wrapSquare wrapText=\"bothSides\"/>", anchor = "<wp:anchor ";
  box.replace(box.find(square), square.size(), "<wp:wrapNone/>");
  box.replace(box.find(anchor), anchor.size(), "<wp:anchor layoutInCell=\"1\" ");
  const auto row = [](const std::string& content) {
    return "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/></w:tcPr>" + content + "</w:tc></w:tr>";
  };
  const std::string body = "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"4000\"/></w:tblGrid>" + row(para(run("one"))) +
                           row(para(run("two") + box)) + row(para(run("three"))) + row(para(run("four"))) +
                           "</w:tbl>" + para(run("after"));
  const std::string html = Convert(body);
  const std::size_t div = html.find("<div");
  ASSERT_NE(div, std::string::npos) << html;
  const std::size_t cellStart = html.rfind("<td", div), cellEnd = html.find("</td>", div);
  ASSERT_NE(cellStart, std::string::npos) << html;
  // Nothing ends or begins a row or cell between the cell's start and the division's.
  EXPECT_EQ(html.substr(cellStart, div - cellStart).find("</t"), std::string::npos) << html;
  EXPECT_LT(html.find("boxed words"), html.find("</div>")) << html;
  EXPECT_LT(html.find("</div>"), cellEnd) << html;
  EXPECT_LT(html.find("two"), cellEnd) << html;
  EXPECT_GT(html.find("two"), cellStart) << html;
}

// --- Fields pass -----------------------------------------------------------------

std::string Field(const std::string& code, const std::string& result) {
  return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">" + code +
         "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run(result) +
         "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// Which fields show their code and which are updated, by type and options.
TEST(FieldsPass, CodesAndUpdatesByType) {
  Conversion cv;
  const std::string body = para(Field(" REF target ", "old") + Field(" SEQ Figure ", "7") +
                                Field(" DATE \\@ \"yyyy\" ", "1999") + Field(" HYPERLINK \"http://a.b/\" ", "link")) +
                           "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"target\"/>" + run("new") +
                           "<w:bookmarkEnd w:id=\"0\"/></w:p>";
  struct Case {
    const char* name;
    bool script, update;
    // Per type REF, SEQ, DATE, HYPERLINK: shows its code; its result afterwards ("" = changed).
    bool codes[4];
    const char* results[4];
  } cases[] = {
      {"no update", false, false, {false, false, false, false}, {"old", "7", "1999", "link"}},
      {"update", false, true, {false, false, false, false}, {"new", "7", "", "link"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    word::Application app;
    auto doc = app.Documents()->Open(from_utf8(test::docx_with_body(body)));
    test::FreshState(cv);
    cv.Doc = doc;
    cv.mutable_opt().UpdateFields = c.update;
    cv.mutable_opt().UseJavaScript = c.script;
    auto fields = doc->Fields();
    ASSERT_EQ(fields->Count(), 4);
    for (int i = 1; i <= 4; ++i) PrepareFieldCallback(cv, fields->Item(i), i);
    for (int i = 1; i <= 4; ++i) {
      auto f = fields->Item(i);
      EXPECT_EQ(f->ShowCodes(), c.codes[i - 1]) << f->Type();
      f->SetShowCodes(false);  // the result is read as shown
      const std::string result = to_utf8(f->Result()->Text());
      if (*c.results[i - 1])
        EXPECT_EQ(result, c.results[i - 1]) << f->Type();
      else
        EXPECT_NE(result, "1999") << f->Type();
    }
    cv.Doc.reset();
  }
}

}  // namespace
}  // namespace brv
