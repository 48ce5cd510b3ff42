// Object-model views over formatting, lists, tables and sections.
#include <gtest/gtest.h>

#include <map>

#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

using namespace brv::test;
namespace wd = word::wd;

namespace {

// Writes the spec to v.docx in a temporary directory and opens it in `app`.
std::shared_ptr<word::Document> open(word::Application& app, const DocxSpec& spec) {
  return app.Documents()->Open(brv::from_utf8(write_docx(spec, temp_dir() + "/v.docx")));
}

// Normal is 12 points (w:sz counts half-points). Heading1 is based on it, with outline level 0,
// bold and 16 points. Strong is a character style that is also bold.
const char* kStyles =
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
    "<w:rPr><w:sz w:val=\"24\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>"
    "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name w:val=\"Strong\"/><w:rPr><w:b/></w:rPr></w:style>";

TEST(FontViews, CascadeToggleAndMixedValues) {
  word::Application app;
  DocxSpec spec;
  spec.styles = kStyles;
  // Paragraph 1 is "Head" (0-4) then "Strong" (4-10), under Heading1. Paragraph 2 is "plain" then
  // "red".
  spec.body = para(run("Head") + run("Strong", "<w:rStyle w:val=\"Strong\"/>"), "<w:pStyle w:val=\"Heading1\"/>") +
              para(run("plain") + run("red", "<w:color w:val=\"FF0000\"/>"));
  auto doc = open(app, spec);
  auto p1 = doc->Paragraphs()->Item(1);
  // The style's stored name "heading 1" is shown as "Heading 1", and outline level 0 reads as 1.
  EXPECT_EQ(p1->Style()->NameLocal(), u"Heading 1");
  EXPECT_EQ(p1->OutlineLevel(), 1);
  EXPECT_EQ(doc->Range(0, 4)->Font()->Bold(), wd::wdTrue);
  // An sz of 32 half-points gives 16 points.
  EXPECT_FLOAT_EQ(doc->Range(0, 4)->Font()->Size(), 16.f);
  // Strong inside a bold heading toggles bold off.
  EXPECT_EQ(doc->Range(4, 10)->Font()->Bold(), wd::wdFalse);
  // A range covering both the bold run and the toggled-off run reports neither value, only
  // wdUndefined.
  EXPECT_EQ(doc->Range(0, 10)->Font()->Bold(), wd::wdUndefined);
  auto p2 = doc->Paragraphs()->Item(2)->Range();
  // The w:color text FF0000 gives its channels in red-green-blue order. It reads with red in the
  // lowest byte, 0x0000FF.
  EXPECT_EQ(doc->Range(p2->Start() + 5, p2->Start() + 8)->Font()->Color(), 0x0000FF);
  EXPECT_EQ(doc->Range(p2->Start(), p2->Start() + 5)->Font()->Color(), wd::wdColorAutomatic);
  // The two paragraphs have different styles, so the collection's style is null.
  EXPECT_EQ(doc->Content()->Paragraphs()->Style(), nullptr);
  EXPECT_EQ(doc->Paragraphs()->Item(2)->Style()->NameLocal(), u"Normal");
  // Style identity is stable.
  EXPECT_EQ(doc->Paragraphs()->Item(2)->Style(), doc->Styles()->Item(-1));
}

// What a style sheet asks of a document: the built-in styles by index, which
// styles are in use, a style's base, the page colour and the formatting of
// the whole content (undefined where it is mixed).
TEST(StyleViews, BuiltInsBaseStylesPageColourAndWholeContent) {
  word::Application app;
  DocxSpec spec;
  spec.styles = std::string(kStyles) +
                "<w:style w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"Mine\"><w:name w:val=\"Mine\"/>"
                "<w:basedOn w:val=\"Heading1\"/><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:style>";
  spec.background = "<w:background w:color=\"FFFF00\"/>";
  spec.body = para(run("Head"), "<w:pStyle w:val=\"Heading1\"/>") + para(run("mine"), "<w:pStyle w:val=\"Mine\"/>") +
              para(run("plain", "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/>"));
  auto doc = open(app, spec);
  auto styles = doc->Styles();
  const char16_t* names[] = {u"Normal",    u"Heading 1", u"Heading 2", u"Heading 3",
                             u"Heading 4", u"Heading 5", u"Heading 6"};
  // Negative indices name built-in styles: -1 is Normal, and -2 to -7 are Heading 1 to Heading 6.
  for (int k = 0; k < 7; ++k) EXPECT_EQ(styles->Item(-1 - k)->NameLocal(), names[k]);
  // Styles the document defines are in use; built-ins made up on request are not.
  EXPECT_EQ(styles->Item(-2)->InUse(), wd::wdTrue);
  EXPECT_EQ(styles->Item(-3)->InUse(), wd::wdFalse);
  // Mine is based on Heading1, reached here by its built-in index, while Normal has no base.
  EXPECT_EQ(styles->Item(u"Mine")->BaseStyle(), styles->Item(-2));
  EXPECT_EQ(styles->Item(-1)->BaseStyle(), nullptr);
  // One object per style, however it is reached.
  auto all = styles->Enumerate();
  ASSERT_EQ(static_cast<int32_t>(all.items.size()), styles->Count());
  // Enumeration and one-based Item give the same objects in the same order.
  for (size_t i = 0; i < all.items.size(); ++i) EXPECT_EQ(all.items[i], styles->Item(static_cast<int32_t>(i + 1)));
  EXPECT_EQ(styles->Item(-3), styles->Item(-3));
  EXPECT_EQ(doc->Paragraphs()->Item(2)->Style(), styles->Item(u"Mine"));
  // The values read without the Font and ParagraphFormat objects are theirs.
  for (int32_t b : {-1, -2, -3, -86}) {
    // These are four built-ins, among them -86, which the styles part does not define.
    auto s = styles->Item(b);
    EXPECT_EQ(s->run_values(), s->Font()->values()) << b;
    auto pf = s->ParagraphFormat();
    EXPECT_EQ(s->paragraph_values().alignment, pf->Alignment()) << b;
    EXPECT_EQ(s->paragraph_values().outline_level, pf->OutlineLevel()) << b;
    EXPECT_EQ(s->paragraph_values().space_after, pf->SpaceAfter()) << b;
  }
  // Mine's centre justification reads 1.
  EXPECT_EQ(styles->Item(u"Mine")->paragraph_values().alignment, 1);
  // The Hyperlink character style, even where the document does not define it.
  auto link = styles->Item(-86);
  EXPECT_EQ(link->Type(), 2);
  EXPECT_EQ(link->Font()->Underline(), 1);
  EXPECT_EQ(link->Font()->Color(), 0xFF0000);
  // The page colour FFFF00 reads 0x00FFFF, the same byte order as font colours.
  auto fill = doc->Background()->Fill();
  EXPECT_EQ(fill->Visible(), wd::wdTrue);
  EXPECT_EQ(fill->ForeColor()->RGB(), 0x00FFFF);
  // Over the whole content, bold and size differ between the heading and plain text, so each is
  // undefined. The font name differs between Arial and the default, so it is "". Alignment differs
  // between centred Mine and the rest, so it is undefined. No run is italic and no paragraph is
  // indented, so those have one value each.
  auto content = doc->Content();
  EXPECT_EQ(content->Font()->Bold(), wd::wdUndefined);
  EXPECT_FLOAT_EQ(content->Font()->Size(), static_cast<float>(wd::wdUndefined));
  EXPECT_EQ(content->Font()->Name(), u"");
  EXPECT_EQ(content->Font()->Italic(), wd::wdFalse);
  EXPECT_EQ(content->ParagraphFormat()->Alignment(), wd::wdUndefined);
  EXPECT_FLOAT_EQ(content->ParagraphFormat()->LeftIndent(), 0.f);
}

// Direction: a paragraph's reading order (from its style or its own w:bidi), a run's
// w:rtl, and the order of a table's columns (w:bidiVisual).
TEST(DirectionViews, ReadingOrderRunsAndTables) {
  word::Application app;
  DocxSpec spec;
  spec.styles = std::string(kStyles) +
                "<w:style w:type=\"paragraph\" w:styleId=\"Arabic\"><w:name w:val=\"Arabic\"/>"
                "<w:basedOn w:val=\"Normal\"/><w:pPr><w:bidi/></w:pPr></w:style>";
  // Paragraph 3 takes the Arabic style's bidi but switches it off with its own w:bidi 0. The first
  // table is visually reversed, and the second is not.
  spec.body = para(run("ltr")) + para(run("rtl", "<w:rtl/>"), "<w:pStyle w:val=\"Arabic\"/>") +
              para(run("back"), "<w:pStyle w:val=\"Arabic\"/><w:bidi w:val=\"0\"/>") +
              "<w:tbl><w:tblPr><w:bidiVisual/></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>" +
              para(run("cell")) + "</w:tc></w:tr></w:tbl>" +
              "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>" + para(run("cell")) +
              "</w:tc></w:tr></w:tbl>" + para("");
  auto doc = open(app, spec);
  auto ps = doc->Paragraphs();
  EXPECT_EQ(ps->Item(1)->Format()->ReadingOrder(), wd::wdReadingOrderLtr);
  EXPECT_EQ(ps->Item(2)->Format()->ReadingOrder(), wd::wdReadingOrderRtl);
  EXPECT_EQ(ps->Item(3)->Format()->ReadingOrder(), wd::wdReadingOrderLtr);
  EXPECT_EQ(doc->Styles()->Item(u"Arabic")->ParagraphFormat()->ReadingOrder(), wd::wdReadingOrderRtl);
  // Range 0-8 takes paragraphs 1 and 2, one left-to-right and one right-to-left.
  EXPECT_EQ(doc->Range(0, 8)->ParagraphFormat()->ReadingOrder(), wd::wdUndefined);
  // The runs' text, without the paragraph marks.
  EXPECT_EQ(doc->Range(0, 3)->Font()->values().right_to_left, wd::wdFalse);
  // "ltr" takes 0-3 with its paragraph mark at 3, so "rtl" runs from 4 to 7. Range 0-7 covers a
  // plain run and an rtl one.
  EXPECT_EQ(doc->Range(4, 7)->Font()->values().right_to_left, wd::wdTrue);
  EXPECT_EQ(doc->Range(0, 7)->Font()->values().right_to_left, wd::wdUndefined);
  EXPECT_EQ(doc->Tables()->Item(1)->Rows()->TableDirection(), wd::wdTableDirectionRtl);
  EXPECT_EQ(doc->Tables()->Item(2)->Rows()->TableDirection(), wd::wdTableDirectionLtr);
}

TEST(ListViews, NumbersAndTemplates) {
  word::Application app;
  DocxSpec spec;
  spec.numbering =
      "<w:abstractNum w:abstractNumId=\"0\"><w:multiLevelType w:val=\"hybridMultilevel\"/>"
      "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl>"
      "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"lowerLetter\"/><w:lvlText w:val=\"%2)\"/></w:lvl>"
      "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
  // Builds a paragraph in num 1 at level `lvl`.
  auto item = [](const char* text, int lvl) {
    return para(run(text), "<w:numPr><w:ilvl w:val=\"" + std::to_string(lvl) + "\"/><w:numId w:val=\"1\"/></w:numPr>");
  };
  spec.body = item("one", 0) + item("sub", 1) + item("two", 0) + para(run("none"));
  auto doc = open(app, spec);
  auto ps = doc->Paragraphs();
  EXPECT_EQ(ps->Item(1)->Range()->ListFormat()->ListString(), u"1.");
  EXPECT_EQ(ps->Item(2)->Range()->ListFormat()->ListString(), u"a)");
  // ilvl 1 reads as level 2.
  EXPECT_EQ(ps->Item(2)->Range()->ListFormat()->ListLevelNumber(), 2);
  // The sub-item at level 1 does not advance level 0, so "two" has the value 2.
  EXPECT_EQ(ps->Item(3)->Range()->ListFormat()->ListValue(), 2);
  EXPECT_EQ(ps->Item(4)->Range()->ListFormat()->ListType(), 0);
  EXPECT_EQ(ps->Item(4)->Range()->ListFormat()->ListTemplate(), nullptr);
  auto lt = ps->Item(1)->Range()->ListFormat()->ListTemplate();
  ASSERT_NE(lt, nullptr);
  // The paragraph's template is the same object as the collection's first entry.
  EXPECT_EQ(lt, doc->ListTemplates()->Item(1));
  EXPECT_EQ(lt->ListLevels()->Item(2)->NumberStyle(), 4);
}

// Renaming list templates (as every conversion does) changes their names and nothing of
// their lists, whether the template had a name before or not.
TEST(ListViews, RenamedTemplatesKeepTheirLists) {
  word::Application app;
  DocxSpec spec;
  // Abstract 0 has an nsid and no name. Abstract 7 is named Old and starts at 4 in roman. Num 1
  // uses abstract 0, and num 2 uses abstract 7.
  spec.numbering =
      "<w:abstractNum w:abstractNumId=\"0\"><w:nsid w:val=\"1A2B3C4D\"/><w:multiLevelType w:val=\"hybridMultilevel\"/>"
      "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl>"
      "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"lowerLetter\"/><w:lvlText w:val=\"%2)\"/></w:lvl>"
      "</w:abstractNum>"
      "<w:abstractNum w:abstractNumId=\"7\"><w:name w:val=\"Old\"/>"
      "<w:lvl w:ilvl=\"0\"><w:start w:val=\"4\"/><w:numFmt w:val=\"upperRoman\"/><w:lvlText w:val=\"%1:\"/></w:lvl>"
      "</w:abstractNum>"
      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num><w:num w:numId=\"2\"><w:abstractNumId w:val=\"7\"/></w:num>";
  auto item = [](const char* text, int lvl, int num) {
    return para(run(text), "<w:numPr><w:ilvl w:val=\"" + std::to_string(lvl) + "\"/><w:numId w:val=\"" +
                               std::to_string(num) + "\"/></w:numPr>");
  };
  spec.body = item("one", 0, 1) + item("sub", 1, 1) + item("four", 0, 2) + item("two", 0, 1);
  auto doc = open(app, spec);
  auto strings = [&doc] {
    std::vector<std::u16string> out;
    auto ps = doc->Paragraphs();
    for (int i = 1; i <= ps->Count(); ++i) out.push_back(ps->Item(i)->Range()->ListFormat()->ListString());
    return out;
  };
  const std::vector<std::u16string> before = strings();
  // Num 1's items count 1, a), 2. across the num 2 item between them, which shows IV: from its
  // start of 4.
  EXPECT_EQ(before, (std::vector<std::u16string>{u"1.", u"a)", u"IV:", u"2."}));
  auto templates = doc->ListTemplates();
  // Template 2 is abstract 7, the second in the file, and it keeps its stored name.
  EXPECT_EQ(templates->Item(2)->Name(), u"Old");
  // Renames every template, L1, L2 and so on, in collection order.
  for (int i = 1; i <= templates->Count(); ++i) templates->Item(i)->SetName(u"L" + brv::from_utf8(std::to_string(i)));
  EXPECT_EQ(templates->Count(), 2);
  EXPECT_EQ(templates->Item(1)->Name(), u"L1");
  EXPECT_EQ(templates->Item(2)->Name(), u"L2");
  EXPECT_EQ(strings(), before);
  // A template reached again through a paragraph carries the new name.
  EXPECT_EQ(doc->Paragraphs()->Item(2)->Range()->ListFormat()->ListTemplate()->Name(), u"L1");
}

// Style and list template views hold their document's model; closing the document
// must still free the model (a batch run would otherwise keep every document it
// converted).
TEST(ListViews, ClosingFreesTheModelBehindCachedViews) {
  word::Application app;
  DocxSpec spec;
  spec.styles = kStyles;
  spec.numbering =
      "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
      "<w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
  spec.body = para(run("one"), "<w:pStyle w:val=\"Heading1\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>");
  // Only a weak reference to the model is kept outside the block, so the reference alone does not
  // keep the model alive.
  std::weak_ptr<const void> model;
  {
    auto doc = open(app, spec);
    // Style and list template views are built before closing, so the test covers them holding the
    // model.
    model = doc->model();
    auto range = doc->Paragraphs()->Item(1)->Range();
    ASSERT_NE(range->ListFormat()->ListTemplate(), nullptr);
    EXPECT_EQ(doc->Paragraphs()->Item(1)->Style()->NameLocal(), u"Heading 1");
    EXPECT_NE(doc->Styles()->Item(-1), nullptr);
    doc->Close();
  }
  // At the block's end the document, range and view pointers are gone and the document is closed,
  // so nothing keeps the model alive.
  EXPECT_TRUE(model.expired());
}

// A 2x2 table whose first column is merged vertically.
std::string merged_table() {
  // Grid columns are 1440 and 2880 twips (72 and 144 points). Row 1 is a header row whose first
  // cell starts a vertical merge, centred. Row 2's first cell continues the merge, shaded 00FF00
  // and holding an empty paragraph. The paragraphs are A 1, B 2, row mark 3, continuation 4, D 5,
  // row mark 6 and "after" 7.
  return "<w:tbl><w:tblGrid><w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"2880\"/></w:tblGrid>"
         "<w:tr><w:trPr><w:tblHeader/></w:trPr><w:tc><w:tcPr><w:vMerge w:val=\"restart\"/><w:vAlign w:val=\"center\"/></w:tcPr>" +
         para(run("A")) + "</w:tc><w:tc>" + para(run("B")) + "</w:tc></w:tr>"
         "<w:tr><w:tc><w:tcPr><w:vMerge/><w:shd w:val=\"clear\" w:fill=\"00FF00\"/></w:tcPr><w:p/></w:tc><w:tc>" +
         para(run("D")) + "</w:tc></w:tr></w:tbl>" + para(run("after"));
}

TEST(TableViews, VerticallyMergedCellsBehaveAsInWord) {
  word::Application app;
  DocxSpec spec;
  spec.body = merged_table();
  auto doc = open(app, spec);
  ASSERT_EQ(doc->Tables()->Count(), 1);
  auto t = doc->Tables()->Item(1);
  EXPECT_EQ(t->NestingLevel(), 1);
  // A merged table is not uniform. Only its first row is a heading, so HeadingFormat is mixed.
  EXPECT_EQ(t->Uniform(), 0);
  EXPECT_EQ(t->Rows()->Count(), 2);
  EXPECT_EQ(t->Rows()->HeadingFormat(), wd::wdUndefined);
  // Row access is refused once a row holds a vertically merged cell, whether through Item or
  // through Enumerate, and the error kind says why.
  EXPECT_THROW(t->Rows()->Item(1), word::Error);
  try {
    t->Rows()->Enumerate();
    FAIL();
  } catch (const word::Error& e) {
    EXPECT_EQ(e.kind(), word::ErrorKind::VerticallyMerged);
  }
  // The continuation cell has no Cell object, and the cell after it keeps column index 2.
  EXPECT_THROW(t->Cell(2, 1), word::Error);
  EXPECT_EQ(t->Cell(2, 2)->ColumnIndex(), 2);
  // A cell's text ends with the paragraph mark and then the end-of-cell mark.
  EXPECT_EQ(t->Cell(1, 1)->Range()->Text(), u"A\r\a");
  // 2880 twips / 20 = 144 points.
  EXPECT_FLOAT_EQ(t->Cell(1, 2)->Width(), 144.f);
  EXPECT_EQ(t->Cell(1, 1)->VerticalAlignment(), wd::wdCellAlignVerticalCenter);
  // Inside the continuation cell: in a table, no cells, aggregates from that w:tc.
  auto cont = doc->Paragraphs()->Item(4)->Range();
  EXPECT_EQ(cont->Text(), u"\r\a");
  EXPECT_EQ(cont->Information(wd::wdWithInTable), -1);
  EXPECT_EQ(cont->Information(wd::wdAtEndOfRowMarker), 0);
  auto cells = cont->Cells();
  EXPECT_EQ(cells->Count(), 0);
  EXPECT_THROW(cells->Item(1), word::Error);
  // Width and shading come from the continuation w:tc itself: 1440 / 20 = 72 points, fill 00FF00.
  EXPECT_FLOAT_EQ(cells->Width(), 72.f);
  EXPECT_EQ(cells->Shading()->BackgroundPatternColor(), 0x00FF00);
  // The table found from the continuation cell starts at the document's start.
  EXPECT_EQ(cont->Tables()->Item(1)->Range()->Start(), 0);
  // Row-end mark: in table, at end of row, no cells, aggregates of the row's last cell.
  auto mark = doc->Paragraphs()->Item(3)->Range();
  EXPECT_EQ(mark->Information(wd::wdAtEndOfRowMarker), -1);
  EXPECT_EQ(mark->Cells()->Count(), 0);
  // The row mark reads its row's last cell, B, which sets no vertical alignment, so the alignment
  // is top.
  EXPECT_EQ(mark->Cells()->VerticalAlignment(), wd::wdCellAlignVerticalTop);
  EXPECT_EQ(mark->Rows()->Count(), 1);
  // Range.Cells skips continuation cells.
  EXPECT_EQ(t->Range()->Cells()->Count(), 3);
  // The table range already spans the table, so Expand adds nothing and returns 0.
  EXPECT_EQ(t->Range()->Expand(wd::wdTable), 0);
  auto outside = doc->Paragraphs()->Last()->Range();
  // The "after" paragraph lies outside any table, so Cells and Expand to a row both throw.
  EXPECT_THROW(outside->Cells(), word::Error);
  EXPECT_THROW(outside->Expand(wd::wdRow), word::Error);
}

TEST(TableViews, ExpandToCellsTakesTheCellsTheRangeMeets) {
  word::Application app;
  DocxSpec spec;
  spec.body = merged_table();
  auto doc = open(app, spec);
  // A 0-1 (cell mark), B 2-3, row mark 4; the continuation cell's mark 5, D 6-7, row mark 8.
  auto expanded = [&](int32_t start, int32_t end) {
    auto r = doc->Range(start, end);
    r->Expand(wd::wdCell);
    return std::make_pair(r->Start(), r->End());
  };
  // An empty range in B grows to B's cell, its text and its cell mark: 2 to 4.
  EXPECT_EQ(expanded(2, 2), std::make_pair(2, 4));
  EXPECT_EQ(expanded(6, 7), std::make_pair(6, 8));
  // Even the continuation cell, which has no Cell object, expands to its own span, 5 to 6.
  EXPECT_EQ(expanded(5, 5), std::make_pair(5, 6));
  EXPECT_EQ(expanded(2, 7), std::make_pair(2, 8));  // from B across the row end to D
  EXPECT_EQ(expanded(0, 3), std::make_pair(0, 4));
}

TEST(TableViews, OnePassCellReadsAnswerAsTheObjects) {
  word::Application app;
  DocxSpec spec;
  spec.body = merged_table();
  auto doc = open(app, spec);
  auto paragraphs = doc->Paragraphs();
  struct Case {
    const char* what;
    std::shared_ptr<word::Range> range;
  } cases[] = {
      {"first cell", paragraphs->Item(1)->Range()},
      {"continuation cell (no cells)", paragraphs->Item(4)->Range()},
      {"row-end mark (no cells)", paragraphs->Item(3)->Range()},
      {"whole table (cells differ)", doc->Tables()->Item(1)->Range()},
      {"second row", doc->Range(paragraphs->Item(4)->Range()->Start(), paragraphs->Item(5)->Range()->End())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The one-pass read must exist for each of these ranges, even where Cells() holds no items.
    auto cells = c.range->cells_if_in_table();
    ASSERT_TRUE(cells);
    int32_t alignment = -1, background = -1;
    // Both values come out of one call and must equal the two separate properties, undefined
    // values included.
    cells->vertical_alignment_and_background(alignment, background);
    EXPECT_EQ(alignment, c.range->Cells()->VerticalAlignment());
    EXPECT_EQ(background, c.range->Cells()->Shading()->BackgroundPatternColor());
    if (cells->Count() > 0) {
      EXPECT_EQ(cells->first_column_index(), cells->Item(1)->ColumnIndex());
    }
  }
  // Where Cells() refuses, the one-pass read answers nothing: outside the table and across its end.
  for (auto range : {paragraphs->Last()->Range(), doc->Content()}) {
    EXPECT_FALSE(range->cells_if_in_table());
    EXPECT_THROW(range->Cells(), word::Error);
  }
}

TEST(TableViews, RangeCellsAndNestingInsideAndAcrossCells) {
  word::Application app;
  DocxSpec spec;
  const std::string nested = "<w:tbl><w:tr><w:tc>" + para(run("N")) + "</w:tc><w:tc>" + para(run("M")) +
                             "</w:tc></w:tr></w:tbl>";
  // A 2x2 table. Cell (1,2) holds paragraph B, a one-row nested table with N and M, and paragraph
  // Y. Cell (2,1) holds C and E, and Z follows the table.
  spec.body = "<w:tbl><w:tr><w:tc>" + para(run("A")) + "</w:tc><w:tc>" + para(run("B")) + nested +
              para(run("Y")) + "</w:tc></w:tr><w:tr><w:tc>" + para(run("C")) + para(run("E")) + "</w:tc><w:tc>" +
              para(run("D")) + "</w:tc></w:tr></w:tbl>" + para(run("Z"));
  auto doc = open(app, spec);
  // Where each paragraph's letter lies.
  std::map<char16_t, int32_t> starts;
  // Each letter appears in just one paragraph, and paragraphs of marks alone start with no
  // capital. So the map keys each letter to its paragraph's start.
  for (const auto& p : doc->Paragraphs()->Enumerate().items) {
    auto r = p->Range();
    const std::u16string text = r->Text();
    if (!text.empty() && text[0] >= u'A' && text[0] <= u'Z') starts[text[0]] = r->Start();
  }
  auto at = [&](char16_t c) { return starts.at(c); };
  struct Case {
    const char* what;
    int32_t start, end;
    int32_t nesting;
    std::vector<std::pair<int32_t, int32_t>> cells;  // (row, column); none: not in one table
  } cases[] = {
      {"in a cell", at(u'B'), at(u'B') + 1, 1, {{1, 2}}},
      {"a cell's paragraphs around its nested table", at(u'B'), at(u'Y') + 1, 1, {{1, 2}}},
      {"in a nested cell", at(u'N'), at(u'N') + 1, 2, {{1, 1}}},
      {"from a nested cell to its outer cell", at(u'N'), at(u'Y') + 1, 1, {{1, 2}}},
      {"a cell's two paragraphs", at(u'C'), at(u'E') + 1, 1, {{2, 1}}},
      {"at a cell's start", at(u'C'), at(u'C'), 1, {{2, 1}}},
      {"across two cells", at(u'A'), at(u'B') + 1, 1, {{1, 1}, {1, 2}}},
      {"across two rows", at(u'Y'), at(u'D') + 1, 1, {{1, 2}, {2, 1}, {2, 2}}},
      {"out of the table", at(u'D'), at(u'Z') + 1, 1, {}},
      {"after the table", at(u'Z'), at(u'Z') + 1, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto range = doc->Range(c.start, c.end);
    // The nesting level is that of the range's first table, or 0 where the range touches none.
    EXPECT_EQ(range->Tables()->Count() > 0 ? range->Tables()->Item(1)->NestingLevel() : 0, c.nesting);
    auto cells = range->cells_if_in_table();
    // An empty cell list in a case means the range is not inside one table's cells, so the
    // one-pass read must answer nothing.
    if (c.cells.empty()) {
      EXPECT_FALSE(cells);
      continue;
    }
    ASSERT_TRUE(cells);
    ASSERT_EQ(cells->Count(), static_cast<int32_t>(c.cells.size()));
    for (size_t k = 0; k < c.cells.size(); ++k) {
      EXPECT_EQ(cells->Item(static_cast<int32_t>(k) + 1)->RowIndex(), c.cells[k].first);
      EXPECT_EQ(cells->Item(static_cast<int32_t>(k) + 1)->ColumnIndex(), c.cells[k].second);
    }
  }
}

TEST(TableViews, AnswersWithoutObjectsAgreeWithTheObjectsOnEveryRange) {
  // A merged table, and a table holding a nested one whose cells have no grid (their
  // widths from w:tcW, one of them a percentage of the table's); cells of either differ
  // in alignment and shading.
  const std::string nested = "<w:tbl><w:tblPr><w:tblW w:w=\"2880\" w:type=\"dxa\"/></w:tblPr><w:tr>"
                             "<w:tc><w:tcPr><w:tcW w:w=\"720\" w:type=\"dxa\"/></w:tcPr>" + para(run("N")) +
                             "</w:tc><w:tc><w:tcPr><w:tcW w:w=\"50%\" w:type=\"pct\"/></w:tcPr>" + para(run("M")) +
                             "</w:tc></w:tr></w:tbl>";
  // The second body puts the nested table in cell (1,2). That table is 2880 twips wide, so its 50%
  // cell is 1440 twips beside the 720-twip one.
  const std::string bodies[] = {
      merged_table(),
      "<w:tbl><w:tblGrid><w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"1440\"/></w:tblGrid><w:tr><w:tc>"
      "<w:tcPr><w:vAlign w:val=\"bottom\"/><w:shd w:val=\"clear\" w:fill=\"0000FF\"/></w:tcPr>" +
          para(run("A")) + "</w:tc><w:tc>" + nested + para(run("Y")) + "</w:tc></w:tr><w:tr><w:tc>" + para(run("C")) +
          para(run("E")) + "</w:tc><w:tc>" + para(run("D")) + "</w:tc></w:tr></w:tbl>" + para(run("Z")),
  };
  for (const std::string& body : bodies) {
    word::Application app;
    DocxSpec spec;
    spec.body = body;
    auto doc = open(app, spec);
    const int32_t length = doc->Content()->End();
    // Every range with start <= end over the whole document is tried, empty ones included, so the
    // work grows with the square of the length.
    for (int32_t start = 0; start <= length; ++start) {
      for (int32_t end = start; end <= length; ++end) {
        SCOPED_TRACE(testing::Message() << "range " << start << "-" << end);
        auto range = doc->Range(start, end);
        // The spans read without Paragraph objects must match each paragraph's own range, one for
        // one.
        const auto spans = range->paragraph_spans();
        const auto paragraphs = range->Paragraphs()->Enumerate().items;
        ASSERT_EQ(spans.size(), paragraphs.size());
        for (size_t k = 0; k < spans.size(); ++k) {
          auto own = paragraphs[k]->Range();
          EXPECT_EQ(spans[k], std::make_pair(own->Start(), own->End()));
        }
        word::Range::CellsAnswers answers;
        const bool answered = range->cells_answers(answers, true, true);
        std::shared_ptr<word::Cells> cells;
        try {
          cells = range->Cells();
        } catch (const word::Error&) {
        }
        std::shared_ptr<word::Cell> first;
        bool refused = false;
        try {
          first = range->first_cell();
        } catch (const word::Error&) {
          refused = true;
        }
        // The one-pass answers exist exactly where Cells() succeeds, and first_cell throws exactly
        // where Cells() throws.
        ASSERT_EQ(answered, cells != nullptr);
        ASSERT_EQ(refused, cells == nullptr);
        if (!cells) continue;
        EXPECT_EQ(answers.nesting, cells->NestingLevel());
        ASSERT_EQ(answers.count, cells->Count());
        // With no cells, the first column is reported as 0.
        EXPECT_EQ(answers.first_column, cells->Count() > 0 ? cells->Item(1)->ColumnIndex() : 0);
        EXPECT_FLOAT_EQ(answers.width, cells->Width());
        int32_t alignment = -1, background = -1;
        cells->vertical_alignment_and_background(alignment, background);
        EXPECT_EQ(answers.alignment, alignment);
        EXPECT_EQ(answers.background, background);
        // Where Cells() succeeds but is empty, first_cell gives null instead of throwing.
        ASSERT_EQ(first != nullptr, cells->Count() > 0);
        if (first) {
          EXPECT_EQ(first->Range()->Start(), cells->Item(1)->Range()->Start());
          EXPECT_EQ(first->Range()->End(), cells->Item(1)->Range()->End());
        }
      }
    }
  }
}

TEST(TableViews, RowHeightFollowsTheTableStyle) {
  word::Application app;
  DocxSpec spec;
  // Base sets an exact row height of 600 twips. Grid inherits it and adds 800 twips for the first
  // row and 100 for the first column.
  spec.styles = R"(<w:style w:type="table" w:styleId="Base"><w:name w:val="Base"/>
      <w:trPr><w:trHeight w:val="600" w:hRule="exact"/></w:trPr></w:style>
    <w:style w:type="table" w:styleId="Grid"><w:name w:val="Grid"/><w:basedOn w:val="Base"/>
      <w:tblStylePr w:type="firstRow"><w:trPr><w:trHeight w:val="800"/></w:trPr></w:tblStylePr>
      <w:tblStylePr w:type="firstCol"><w:trPr><w:trHeight w:val="100"/></w:trPr></w:tblStylePr></w:style>)";
  auto cell = [](const std::string& t) { return "<w:tc>" + para(run(t)) + "</w:tc>"; };
  // tblLook turns on both the first-row and the first-column blocks.
  spec.body = "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/><w:tblLook w:firstRow=\"1\" w:firstColumn=\"1\"/>"
              "</w:tblPr><w:tr>" + cell("h") + "</w:tr><w:tr>" + cell("a") + "</w:tr>"
              "<w:tr><w:trPr><w:trHeight w:val=\"200\" w:hRule=\"auto\"/></w:trPr>" + cell("b") + "</w:tr></w:tbl>" +
              para(run("after"));
  auto doc = open(app, spec);
  auto rows = doc->Tables()->Item(1)->Rows();
  struct Case {
    int32_t row;
    float height;
    int32_t rule;
  } cases[] = {
      {1, 40.f, wd::wdRowHeightAtLeast},  // first-row block over the inherited whole-table height
      {2, 30.f, wd::wdRowHeightExactly},  // inherited from the base style; column blocks do not apply
      {3, 10.f, wd::wdRowHeightAuto},     // direct formatting wins
  };
  // Heights are twips over 20: 800 gives 40, 600 gives 30 and 200 gives 10.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_FLOAT_EQ(rows->Item(c.row)->Height(), c.height);
    EXPECT_EQ(rows->Item(c.row)->HeightRule(), c.rule);
  }
}

TEST(SectionViews, HeadersFootersAndPageSetup) {
  word::Application app;
  DocxSpec spec;
  // One header part and, with the last argument true, one footer part, each holding one paragraph.
  spec.add_header("rIdH1", "header1.xml", para(run("Head 1")));
  spec.add_header("rIdF1", "footer1.xml", para(run("Foot")), true);
  // Section 1's properties sit in paragraph s1's own properties: A4 size with titlePg. Section 2's
  // are the body's last, continuous, with a negative top margin.
  spec.body = para(run("s1"), "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/>"
                              "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:titlePg/></w:sectPr>") +
              para(run("s2")) +
              "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdF1\"/><w:type w:val=\"continuous\"/>"
              "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"-1440\" w:left=\"1800\"/></w:sectPr>";
  auto doc = open(app, spec);
  auto secs = doc->Sections();
  ASSERT_EQ(secs->Count(), 2);
  // The paragraph that ends section 1 ends in a section break character instead of a paragraph
  // mark.
  EXPECT_EQ(secs->Item(1)->Range()->Text(), u"s1\f");
  EXPECT_EQ(secs->Item(2)->Range()->Text(), u"s2\r");
  EXPECT_EQ(secs->Item(1)->Headers()->Item(1)->Range()->Text(), u"Head 1\r");
  EXPECT_EQ(secs->Item(1)->Headers()->Item(1)->Range()->StoryType(), wd::wdPrimaryHeaderStory);
  // Section 2 inherits the primary header; section 1 has no footer: an empty story.
  EXPECT_EQ(secs->Item(2)->Headers()->Item(1)->Range()->Text(), u"Head 1\r");
  EXPECT_EQ(secs->Item(1)->Footers()->Item(1)->Range()->Text(), u"\r");
  // Only a header or footer without a part of its own or inherited is the empty paragraph.
  EXPECT_TRUE(secs->Item(1)->Headers()->Item(1)->names_part());
  EXPECT_TRUE(secs->Item(2)->Headers()->Item(1)->names_part());
  EXPECT_TRUE(secs->Item(2)->Footers()->Item(1)->names_part());
  EXPECT_FALSE(secs->Item(1)->Footers()->Item(1)->names_part());
  // Header 2 of section 1 is the first-page header that titlePg asks for, and no part names it.
  EXPECT_FALSE(secs->Item(1)->Headers()->Item(2)->names_part());
  EXPECT_EQ(secs->Item(1)->Headers()->Item(2)->Range()->Text(), u"\r");
  // Exists is -1 for section 1, which has titlePg, and 0 for section 2, which does not.
  EXPECT_EQ(secs->Item(1)->Headers()->Item(2)->Exists(), -1);
  EXPECT_EQ(secs->Item(2)->Headers()->Item(2)->Exists(), 0);
  // Header index 4 is out of range and throws.
  EXPECT_THROW(secs->Item(1)->Headers()->Item(4), word::Error);
  // 11906 twips / 20 = 595.3 points.
  EXPECT_FLOAT_EQ(secs->Item(1)->PageSetup()->PageWidth(), 595.3f);
  // A top margin of -1440 twips reads as its size, 72 points. The left margin is 1800 / 20 = 90.
  EXPECT_FLOAT_EQ(secs->Item(2)->PageSetup()->TopMargin(), 72.f);
  EXPECT_FLOAT_EQ(secs->Item(2)->PageSetup()->LeftMargin(), 90.f);
  // The two sections' page widths differ, so the document's width is undefined. Its bottom margin
  // is 72, a value neither section sets.
  EXPECT_FLOAT_EQ(doc->PageSetup()->PageWidth(), static_cast<float>(wd::wdUndefined));
  EXPECT_FLOAT_EQ(doc->PageSetup()->BottomMargin(), 72.f);
}

TEST(SectionViews, HeaderTextBoxesStayOutOfTheTextFrameStory) {
  auto box = [](const std::string& text) {
    // An anchored text box whose own story holds one paragraph of `text`.
    return "<w:r><w:drawing><wp:anchor><wp:extent cx=\"100\" cy=\"100\"/><wp:docPr id=\"2\" name=\"b\"/>"
           "<a:graphic><a:graphicData><wps:wsp><wps:cNvSpPr txBox=\"1\"/><wps:txbx><w:txbxContent>" +
           para(run(text)) + "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
  };
  word::Application app;
  DocxSpec spec;
  spec.add_header("rIdH1", "header1.xml", para(run("Head") + box("in header")));
  spec.body = para(run("body") + box("in body")) +
              "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/></w:sectPr>";
  auto doc = open(app, spec);
  // The header's text leaves out its box's text.
  EXPECT_EQ(doc->Sections()->Item(1)->Headers()->Item(1)->Range()->Text(), u"Head\r");
  // Only the body's box counts among the document's shapes.
  ASSERT_EQ(doc->Shapes()->Count(), 1);
  auto frame = doc->Shapes()->Item(1)->TextFrame()->TextRange();
  EXPECT_EQ(frame->Text(), u"in body\r");
  // The whole text-frame story is the main story's box alone.
  frame->Expand(wd::wdStory);
  EXPECT_EQ(frame->Text(), u"in body\r");
}

TEST(PageViews, PagesFromBreaksAndStatistics) {
  word::Application app;
  DocxSpec spec;
  // "one", then a page break, then a run that opens with lastRenderedPageBreak and holds "two".
  // The second paragraph forces a page before it.
  spec.body = para(run("one") + "<w:r><w:br w:type=\"page\"/></w:r><w:r><w:lastRenderedPageBreak/><w:t>two</w:t></w:r>") +
              para(run("three"), "<w:pageBreakBefore/>");
  auto doc = open(app, spec);
  auto r = doc->Content();
  // "one" takes 0-3 and the break character sits at 3, so 4-5 is the first letter of "two".
  EXPECT_EQ(doc->Range(0, 1)->Information(wd::wdActiveEndPageNumber), 1);
  // The hard break and the rendered break after it count once.
  EXPECT_EQ(doc->Range(4, 5)->Information(wd::wdActiveEndPageNumber), 2);
  auto last = doc->Paragraphs()->Last()->Range();
  EXPECT_EQ(last->Information(wd::wdActiveEndPageNumber), 3);
  // The breaks give three pages, and the text holds three words.
  EXPECT_EQ(doc->ComputeStatistics(wd::wdStatisticPages), 3);
  EXPECT_EQ(doc->ComputeStatistics(wd::wdStatisticWords), 3);
  // Vertical positions grow down a page and restart after a boundary.
  float y1 = doc->Range(0, 1)->Information(wd::wdVerticalPositionRelativeToPage);
  float y2 = doc->Range(3, 4)->Information(wd::wdVerticalPositionRelativeToPage);
  float y3 = last->Information(wd::wdVerticalPositionRelativeToPage);
  // The first line sits at the default top margin, 72 points.
  EXPECT_FLOAT_EQ(y1, 72.f);
  EXPECT_GE(y2, y1);
  EXPECT_LT(y3, y2 + 1);
  // An unknown statistic number throws.
  EXPECT_THROW(doc->ComputeStatistics(42), word::Error);
  DocxSpec with_app = spec;
  // Once the app properties carry a Pages statistic, that value is reported instead of the count
  // from breaks.
  with_app.app_props = "<Pages>7</Pages>";
  auto doc2 = open(app, with_app);
  EXPECT_EQ(doc2->ComputeStatistics(wd::wdStatisticPages), 7);
}

}  // namespace
