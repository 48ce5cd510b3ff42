// Table and cell formatting: table-style conditional blocks, cell shading
// fallbacks, borders, padding, rows; frames and page setup.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>

#include "word/format/member_values.h"
#include "word/format/resolver.h"
#include "word/format/section.h"
#include "word/format/table_grid.h"
#include "word/format/stylesheet.h"
#include "word/format_fixture.h"

using namespace word;

namespace {

// Splits a 0xRRGGBB literal into its red, green and blue bytes and hands them to bgr, so expected
// colours can be written as ordinary hex yet compared in the resolver's encoding; the band checks
// further down read red from the low byte of that encoding.
int32_t rgb(uint32_t hex) { return bgr((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF); }

// Two styles: the default TableNormal, with 108-twip side margins and zero top and bottom margins,
// and Grid based on it. Grid overrides only the left margin (144 twips), adds grey inside borders,
// centres cells vertically and declares firstRow, firstCol, band1Horz and nwCell blocks with a row
// band size of 1, so each body row alternates band.
const char* kGridStyle = R"(
  <w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/>
    <w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/>
      <w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>
  <w:style w:type="table" w:styleId="Grid"><w:name w:val="Grid"/><w:basedOn w:val="TableNormal"/>
    <w:tblPr><w:tblStyleRowBandSize w:val="1"/><w:tblBorders><w:insideH w:val="single" w:sz="4" w:color="808080"/>
      <w:insideV w:val="single" w:sz="4" w:color="808080"/></w:tblBorders><w:tblCellMar><w:left w:w="144" w:type="dxa"/></w:tblCellMar></w:tblPr>
    <w:tcPr><w:vAlign w:val="center"/></w:tcPr>
    <w:tblStylePr w:type="firstRow"><w:rPr><w:b/></w:rPr><w:tcPr><w:shd w:val="clear" w:color="auto" w:fill="4472C4"/></w:tcPr></w:tblStylePr>
    <w:tblStylePr w:type="firstCol"><w:tcPr><w:shd w:val="clear" w:color="auto" w:fill="00FF00"/></w:tcPr></w:tblStylePr>
    <w:tblStylePr w:type="band1Horz"><w:tcPr><w:shd w:val="clear" w:color="auto" w:themeFill="accent1" w:themeFillTint="33"/></w:tcPr></w:tblStylePr>
    <w:tblStylePr w:type="nwCell"><w:tcPr><w:vAlign w:val="bottom"/></w:tcPr></w:tblStylePr>
  </w:style>)";

// Wraps already built cell markup in a table row.
std::string row(const std::string& cells) { return "<w:tr>" + cells + "</w:tr>"; }
// Every cell gets a tcPr, possibly empty, and one paragraph holding one run, so tests can reach a
// paragraph and a run in any cell.
std::string cell(const std::string& tcpr = "") {
  return "<w:tc><w:tcPr>" + tcpr + "</w:tcPr><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc>";
}

// Declaration order is load order: theme_xml is initialised before theme parses it, and the
// constructor builds sheet before resolver. The owned documents must outlive tbl, which is only a
// handle into body_xml.
struct TableDoc {
  std::unique_ptr<pugi::xml_document> theme_xml = wfix::theme(), styles_xml, body_xml;
  Theme theme = Theme::parse(theme_xml.get(), nullptr);
  std::unique_ptr<StyleSheet> sheet;
  std::unique_ptr<FormatResolver> resolver;
  pugi::xml_node tbl;

  // The sheet has to exist before the resolver is built on it. The table properties are placed in
  // the table's own tblPr, and tbl is the first w:tbl in the body.
  TableDoc(const std::string& styles, const std::string& tblpr, const std::string& rows) {
    styles_xml = wfix::styles(styles);
    sheet = std::make_unique<StyleSheet>(styles_xml.get(), theme);
    resolver = std::make_unique<FormatResolver>(*sheet);
    body_xml = wfix::body("<w:tbl><w:tblPr>" + tblpr + "</w:tblPr>" + rows + "</w:tbl>");
    tbl = body_xml->select_node("//w:tbl").node();
  }
  // Collects only direct w:tr and w:tc children, and col_count is the cell count of row r alone.
  // Out-of-range indices throw from vector::at. With positioned false, row and col become -1,
  // which makes the resolver fall back to the cell's cnfStyle, as the shading test checks.
  TableContext at(int r, int c, bool positioned = true) {
    std::vector<pugi::xml_node> trs;
    for (auto tr = tbl.child("w:tr"); tr; tr = tr.next_sibling("w:tr")) trs.push_back(tr);
    std::vector<pugi::xml_node> tcs;
    for (auto tc = trs.at(r).child("w:tc"); tc; tc = tc.next_sibling("w:tc")) tcs.push_back(tc);
    // Field order is table, row, cell, row index, row count, column index, column count.
    TableContext ctx{tbl, trs.at(r), tcs.at(c), r, static_cast<int32_t>(trs.size()), c, static_cast<int32_t>(tcs.size())};
    if (!positioned) ctx.row = ctx.col = -1;
    return ctx;
  }
  // Shortcut for the common path: resolve the positioned cell, then read its properties.
  const CellProps& cell(int r, int c) { return resolver->cell_props(resolver->cell(at(r, c))); }
};

}  // namespace

// table_conditions turns a cell position in a 4x3 table, the tblLook bits and the row and column
// band sizes (both 1 here) into a bit mask of conditional blocks.
TEST(FormatTable, ConditionalMasksFromPositionAndLook) {
  TableContext ctx;
  ctx.row_count = 4;
  ctx.col_count = 3;
  auto mask = [&](int r, int c, uint32_t look) {
    ctx.row = r;
    ctx.col = c;
    // The two trailing arguments are the row and column band sizes.
    return table_conditions(ctx, look, 1, 1);
  };
  // Header row and first column on, vertical banding off.
  uint32_t look = kLookFirstRow | kLookFirstColumn | kLookNoVBand;
  // Top-left cell under firstRow and firstColumn is the nw corner.
  EXPECT_TRUE(mask(0, 0, look) & cond_bit(TableCond::NwCell));
  EXPECT_FALSE(mask(0, 1, look) & cond_bit(TableCond::Band1Horz));  // header rows are not banded
  // Banding counts from the first row after the header, so row 1 is band 1 and row 2 is band 2.
  EXPECT_TRUE(mask(1, 1, look) & cond_bit(TableCond::Band1Horz));
  EXPECT_TRUE(mask(2, 1, look) & cond_bit(TableCond::Band2Horz));
  EXPECT_FALSE(mask(2, 1, look) & cond_bit(TableCond::Band1Vert));
  // Without a first-row flag, row 0 is band 1, which makes row 1 band 2.
  EXPECT_TRUE(mask(1, 1, kLookLastRow | kLookLastColumn) & cond_bit(TableCond::Band2Horz));
  // Bottom-right cell with last row and last column on is the se corner.
  EXPECT_TRUE(mask(3, 2, kLookLastRow | kLookLastColumn) & cond_bit(TableCond::SeCell));
  // With look 0 there is no first column, so column 0 is vertical band 1 and column 1 is band 2.
  EXPECT_TRUE(mask(1, 1, 0) & cond_bit(TableCond::Band2Vert));
  // With banding off and no edge flags, only WholeTable is left in the mask.
  EXPECT_EQ(mask(1, 1, kLookNoHBand | kLookNoVBand), cond_bit(TableCond::WholeTable));
  // Row bands of two rows.
  ctx.row = 3;
  ctx.col = 1;
  // With a row band size of 2, rows 0–1 form band 1 and rows 2–3 form band 2, so row 3 is
  // Band2Horz.
  EXPECT_TRUE(table_conditions(ctx, 0, 2, 1) & cond_bit(TableCond::Band2Horz));

  // cnfStyle carries the mask explicitly: the first position of val marks firstRow, and oddHBand
  // adds Band1Horz.
  auto doc = wfix::parse(std::string("<w:cnfStyle ") + wfix::kNs + R"( w:val="100000000000" w:oddHBand="1"/>)");
  CondMask cnf = conditions_from_cnf(doc->document_element());
  EXPECT_TRUE(cnf & cond_bit(TableCond::FirstRow));
  EXPECT_TRUE(cnf & cond_bit(TableCond::Band1Horz));
  EXPECT_FALSE(cnf & cond_bit(TableCond::LastRow));
}

// (verify) Word reports table-style shading as the cell's shading.
TEST(FormatTable, CellShadingThroughTableStyle) {
  // tblLook 04A0 is firstRow 0x0020 plus firstColumn 0x0080 plus noVBand 0x0400. The table's own
  // EEEEEE fill is what shows through where no block shades the cell.
  TableDoc d(kGridStyle, R"(<w:tblStyle w:val="Grid"/><w:tblLook w:val="04A0"/><w:shd w:val="clear" w:color="auto" w:fill="EEEEEE"/>)",
             row(cell() + cell()) + row(cell() + cell()) + row(cell() + cell()));
  // Row 0 column 1 falls under the firstRow block only.
  EXPECT_EQ(d.cell(0, 1).shading.background, rgb(0x4472C4));  // first row
  // accent1 tinted 0x33: Word's "Accent 1, lighter 80%" is D9E2F3.
  int32_t band = d.cell(1, 1).shading.background;
  // Tinting a theme colour rounds, so each channel is allowed a difference of 1.
  EXPECT_NEAR(band & 0xFF, 0xD9, 1);
  EXPECT_NEAR((band >> 8) & 0xFF, 0xE2, 1);
  EXPECT_NEAR((band >> 16) & 0xFF, 0xF3, 1);
  // Direct cell shading wins (row 1 col 1 is band1 too).
  TableDoc e(kGridStyle, R"(<w:tblStyle w:val="Grid"/><w:tblLook w:val="04A0"/>)",
             row(cell() + cell() + cell()) +
                 row(cell() + cell(R"(<w:shd w:val="clear" w:color="auto" w:fill="FF0000"/>)") + cell()));
  // Direct tcPr shading beats the band1Horz block that also covers this cell.
  EXPECT_EQ(e.cell(1, 1).shading.background, rgb(0xFF0000));
  // The next cell of the same band keeps the style's shading.
  EXPECT_EQ(e.cell(1, 2).shading.background, band);
  // Band 2 has no style shading: the table's own shading is reported.
  EXPECT_EQ(d.cell(2, 1).shading.background, rgb(0xEEEEEE));
  // First column over row band: later blocks win.
  EXPECT_EQ(d.cell(1, 0).shading.background, rgb(0x00FF00));
  // First row over first column (Office applies rows after columns).
  EXPECT_EQ(d.cell(0, 0).shading.background, rgb(0x4472C4));
  // Vertical alignment: whole table centre, corner cell bottom.
  EXPECT_EQ(d.cell(1, 1).vertical_alignment, 1);
  // The resolver encodes bottom as 3 and centre as 1. The nwCell block on the corner overrides the
  // whole-table centre.
  EXPECT_EQ(d.cell(0, 0).vertical_alignment, 3);
  // Without a position the cell's cnfStyle decides.
  TableDoc f(kGridStyle, R"(<w:tblStyle w:val="Grid"/>)",
             row(cell(R"(<w:cnfStyle w:val="100000000000"/>)")) + row(cell()));
  // With row and column at -1, the cnfStyle mask selects firstRow, so the blue fill appears
  // without a position.
  EXPECT_EQ(f.resolver->cell_props(f.resolver->cell(f.at(0, 0, false))).shading.background, rgb(0x4472C4));
  // Row 1 has no cnfStyle, and neither Grid's whole-table properties nor this table set a fill, so
  // shading stays unset.
  EXPECT_FALSE(f.resolver->cell_props(f.resolver->cell(f.at(1, 0, false))).shading.set);
}

// Checks precedence: firstRow over the column band over the row band, and that tblHeader rows all
// count as first rows.
TEST(FormatTable, ColumnBandsOverRowBandsAndHeaderRows) {
  const char* style = R"(<w:style w:type="table" w:styleId="Bands"><w:name w:val="Bands"/>
    <w:tblStylePr w:type="band1Horz"><w:tcPr><w:shd w:val="clear" w:fill="111111"/></w:tcPr></w:tblStylePr>
    <w:tblStylePr w:type="band1Vert"><w:tcPr><w:shd w:val="clear" w:fill="222222"/></w:tcPr></w:tblStylePr>
    <w:tblStylePr w:type="firstRow"><w:tcPr><w:shd w:val="clear" w:fill="333333"/></w:tcPr></w:tblStylePr></w:style>)";
  // Each copy of this row is marked as a repeated heading.
  std::string header = R"(<w:tr><w:trPr><w:tblHeader/></w:trPr>)" + cell() + cell() + "</w:tr>";
  // tblLook in attribute form, with firstRow on and both bandings on.
  TableDoc d(style, R"(<w:tblStyle w:val="Bands"/><w:tblLook w:firstRow="1" w:noHBand="0" w:noVBand="0"/>)",
             header + header + row(cell() + cell()) + row(cell() + cell()));
  EXPECT_EQ(d.cell(0, 1).shading.background, rgb(0x333333));
  EXPECT_EQ(d.cell(1, 1).shading.background, rgb(0x333333));  // a repeated heading row is a first row
  // Row 2 column 0 is in band1Horz and band1Vert; the vertical block is applied later and wins.
  EXPECT_EQ(d.cell(2, 0).shading.background, rgb(0x222222));  // column band applied after row band
  EXPECT_EQ(d.cell(2, 1).shading.background, rgb(0x111111));  // first row band after the headings
  // Row 3 column 1 is band 2 both ways, and the style defines no band-2 blocks, so nothing is
  // shaded.
  EXPECT_FALSE(d.cell(3, 1).shading.set);
  // Counts the consecutive tblHeader rows at the top of the table: 2 here.
  EXPECT_EQ(leading_header_rows(d.tbl), 2);
}

// Run properties in a conditional block reach text only inside the matching cells: bold from
// firstRow in row 0, none in row 1.
TEST(FormatTable, TableStyleRunPropertiesReachCellText) {
  TableDoc d(kGridStyle, R"(<w:tblStyle w:val="Grid"/><w:tblLook w:firstRow="1" w:firstColumn="0" w:noVBand="1"/>)",
             row(cell() + cell()) + row(cell() + cell()));
  auto ctx0 = d.at(0, 1), ctx1 = d.at(1, 1);
  auto p0 = ctx0.tc.child("w:p"), p1 = ctx1.tc.child("w:p");
  // run_of takes the table context by pointer; the context is what brings the table style's blocks
  // into run resolution.
  EXPECT_TRUE(d.resolver->run_of(p0, p0.child("w:r"), &ctx0).flag(RunField::Bold));
  EXPECT_FALSE(d.resolver->run_of(p1, p1.child("w:r"), &ctx1).flag(RunField::Bold));
}

// Paragraphs with direct formatting in cells under different conditional blocks of one
// table style, asked one after another, each keep their own blocks' properties.
TEST(FormatTable, TableStyleParagraphPropertiesPerCondition) {
  // The whole-table spacing after of 120 twips gives 6 pt in every cell. The firstRow block adds
  // centring and italics for row 0 only.
  const char* style = R"(<w:style w:type="table" w:styleId="Heads"><w:name w:val="Heads"/>
    <w:pPr><w:spacing w:after="120"/></w:pPr>
    <w:tblStylePr w:type="firstRow"><w:pPr><w:jc w:val="center"/></w:pPr><w:rPr><w:i/></w:rPr></w:tblStylePr></w:style>)";
  // Every paragraph carries a direct left indent of 720 twips (36 pt) and two runs, so direct and
  // style values mix in each cell.
  auto para = [](const std::string& text) {
    return "<w:tc><w:p><w:pPr><w:ind w:left=\"720\"/></w:pPr><w:r><w:t>" + text + "</w:t></w:r><w:r><w:t>" +
           text + "</w:t></w:r></w:p></w:tc>";
  };
  TableDoc d(style, R"(<w:tblStyle w:val="Heads"/><w:tblLook w:firstRow="1"/>)",
             row(para("a") + para("b")) + row(para("c") + para("d")));
  // The second pass repeats every query after all four cells have been resolved once, so one
  // cell's blocks must not show up in another's result.
  for (int pass = 0; pass < 2; ++pass)
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        // Labels any failure with the cell and the pass.
        SCOPED_TRACE(testing::Message() << "row " << r << " col " << c << " pass " << pass);
        auto ctx = d.at(r, c);
        auto p = ctx.tc.child("w:p");
        const ParaProps& pp = d.resolver->para_of(p, &ctx);
        // Centre maps to 1, and the default left alignment is 0.
        EXPECT_EQ(pp.alignment, r == 0 ? 1 : 0);
        EXPECT_FLOAT_EQ(pp.left_indent, 36.0f);
        EXPECT_FLOAT_EQ(pp.space_after, 6.0f);
        for (auto run = p.child("w:r"); run; run = run.next_sibling("w:r"))
          EXPECT_EQ(d.resolver->run_of(p, run, &ctx).flag(RunField::Italic), r == 0);
      }
}

TEST(FormatTable, TablePropertiesPaddingBordersAndIndent) {
  // tblInd 360 twips is 18 pt. A pct table width is in fiftieths of a percent, so 2500 means 50 %.
  TableDoc d(kGridStyle, R"(<w:tblStyle w:val="Grid"/><w:jc w:val="center"/><w:tblInd w:w="360" w:type="dxa"/>
                            <w:tblW w:w="2500" w:type="pct"/>)",
             row(cell()));
  const TableProps& t = d.resolver->table_props(d.resolver->table(d.tbl));
  EXPECT_FLOAT_EQ(t.cell_margin_left, 7.2f);  // the style's own margin over its base
  // Grid sets only a left margin, so the right margin still comes from TableNormal: 108 twips, or
  // 5.4 pt.
  EXPECT_FLOAT_EQ(t.cell_margin_right, 5.4f);
  EXPECT_FLOAT_EQ(t.cell_margin_top, 0);
  EXPECT_EQ(t.alignment, 1);
  EXPECT_FLOAT_EQ(t.indent, 18);
  EXPECT_EQ(t.width.type, WidthSpec::Percent);
  EXPECT_FLOAT_EQ(t.width.value, 50);
  // sz 4 in eighths of a point maps to line width 4, matching line_width_from_eighths(4).
  EXPECT_EQ(t.inside_line_width(), 4);
  EXPECT_EQ(t.inside_color(), rgb(0x808080));

  // Defaults with no style at all: Word's 5.4 pt side padding, no inside borders.
  TableDoc e("", "", row(cell()));
  const TableProps& u = e.resolver->table_props(e.resolver->table(e.tbl));
  // An empty stylesheet still gives 5.4 pt side padding.
  EXPECT_FLOAT_EQ(u.cell_margin_left, 5.4f);
  EXPECT_EQ(u.inside_line_width(), 0);
  EXPECT_EQ(u.inside_color(), kColorAutomatic);

  // The two inside borders differ in style, width and colour, so neither value is reported.
  TableDoc f("", R"(<w:tblBorders><w:insideH w:val="single" w:sz="4" w:color="FF0000"/>
                     <w:insideV w:val="double" w:sz="12" w:color="0000FF"/></w:tblBorders>)", row(cell()));
  const TableProps& v = f.resolver->table_props(f.resolver->table(f.tbl));
  // A mixed inside border is reported as kUndefined, not as either side.
  EXPECT_EQ(v.inside_line_width(), kUndefined);
  EXPECT_EQ(v.inside_color(), kUndefined);

  // Only one inside side drawn: its line is the inside border (the other has no width).
  TableDoc g("", R"(<w:tblBorders><w:insideH w:val="single" w:sz="12" w:color="FF0000"/>
                     <w:insideV w:val="nil"/></w:tblBorders>)", row(cell()));
  // insideV nil has no width, so insideH alone gives width 12 and red.
  const TableProps& w = g.resolver->table_props(g.resolver->table(g.tbl));
  EXPECT_EQ(w.inside_line_width(), 12);
  EXPECT_EQ(w.inside_color(), rgb(0xFF0000));
}

TEST(FormatTable, RowAndCellValues) {
  // Row 0 has a height without hRule; row 1 has an exact height; row 2 has no trPr at all. Cell 0
  // spans two grid columns and opens a vertical merge, and cell 1 continues it.
  TableDoc d("", "", R"(<w:tr><w:trPr><w:trHeight w:val="400"/><w:tblHeader/></w:trPr>)" +
                         cell(R"(<w:tcW w:w="1440" w:type="dxa"/><w:gridSpan w:val="2"/><w:vMerge w:val="restart"/>)") +
                         "</w:tr>" + R"(<w:tr><w:trPr><w:trHeight w:val="300" w:hRule="exact"/></w:trPr>)" +
                         cell(R"(<w:vMerge/><w:tcW w:w="50%"/>)") + "</w:tr>" + row(cell()));
  auto tr0 = d.tbl.child("w:tr");
  RowProps r0 = d.resolver->row(tr0);
  // 400 twips is 20 pt. A height with no hRule takes rule 1, while exact takes 2.
  EXPECT_FLOAT_EQ(r0.height, 20);
  EXPECT_EQ(r0.height_rule, 1);
  EXPECT_TRUE(r0.header);
  RowProps r1 = d.resolver->row(tr0.next_sibling("w:tr"));
  EXPECT_EQ(r1.height_rule, 2);
  RowProps r2 = d.resolver->row(tr0.next_sibling("w:tr").next_sibling("w:tr"));
  EXPECT_EQ(r2.height_rule, 0);
  // With no trHeight, both rule and height are 0.
  EXPECT_FLOAT_EQ(r2.height, 0);
  const CellProps& c0 = d.cell(0, 0);
  EXPECT_EQ(c0.width.type, WidthSpec::Points);
  // 1440 dxa is 72 pt.
  EXPECT_FLOAT_EQ(c0.width.value, 72);
  EXPECT_EQ(c0.grid_span, 2);
  EXPECT_EQ(c0.v_merge, 1);
  const CellProps& c1 = d.cell(1, 0);
  // vMerge without val continues the merge (2); restart gives 1.
  EXPECT_EQ(c1.v_merge, 2);
  // A tcW written as "50%" is read as a percentage even without a type.
  EXPECT_EQ(c1.width.type, WidthSpec::Percent);
  EXPECT_FLOAT_EQ(c1.width.value, 50);
}

TEST(FormatValues, EnumerationConversions) {
  struct Case {
    // Each case pairs a converter with an OOXML keyword and the code it must return.
    int32_t (*fn)(std::string_view);
    const char* in;
    int32_t out;
  };
  const Case cases[] = {
      {underline_from_ooxml, "none", 0},        {underline_from_ooxml, "words", 2},
      {underline_from_ooxml, "wave", 11},       {underline_from_ooxml, "dashLongHeavy", 55},
      {underline_from_ooxml, "wavyDouble", 43}, {line_style_from_ooxml, "nil", 0},
      {line_style_from_ooxml, "thick", 1},      {line_style_from_ooxml, "dashed", 4},
      {line_style_from_ooxml, "thinThickThinLargeGap", 17}, {line_style_from_ooxml, "inset", 24},
      {line_style_from_ooxml, "apples", 1},     {texture_from_ooxml, "clear", 0},
      {texture_from_ooxml, "solid", 1000},      {texture_from_ooxml, "pct5", 50},
      {texture_from_ooxml, "pct95", 950},       {texture_from_ooxml, "pct12", 125},
      {paragraph_alignment_from_jc, "both", 3}, {paragraph_alignment_from_jc, "end", 2},
      {paragraph_alignment_from_jc, "thaiDistribute", 9}, {vertical_alignment_from_ooxml, "bottom", 3},
      {vertical_alignment_from_ooxml, "both", 1}, {row_alignment_from_jc, "end", 2},
      {number_style_from_ooxml, "lowerLetter", 4}, {number_style_from_ooxml, "decimalZero", 22},
      {number_style_from_ooxml, "bullet", 23},  {number_style_from_ooxml, "hebrew1", 45},
      {number_style_from_ooxml, "none", 255},   {number_style_from_ooxml, "klingon", 0},
  };
  // The streamed input names the failing case.
  for (const auto& c : cases) EXPECT_EQ(c.fn(c.in), c.out) << c.in;
  EXPECT_EQ(line_width_from_eighths(4), 4);
  // Widths in eighths map onto a coarser scale: 5 gives 4, 10 gives 8, 96 gives 48.
  EXPECT_EQ(line_width_from_eighths(5), 4);
  EXPECT_EQ(line_width_from_eighths(10), 8);
  EXPECT_EQ(line_width_from_eighths(96), 48);
  EXPECT_EQ(line_width_from_eighths(0), 0);
  EXPECT_EQ(color_from_hex("FF8000"), bgr(0xFF, 0x80, 0x00));
  EXPECT_EQ(color_from_hex("auto"), kColorAutomatic);
  // Anything but six hex digits or "auto" gives no colour.
  EXPECT_FALSE(color_from_hex("FF80").has_value());
  EXPECT_FALSE(color_from_hex("GG0000").has_value());
  // The automatic colour is pinned negative.
  EXPECT_LT(kColorAutomatic, 0);
  EXPECT_EQ(parse_number(" 12.5 "), 12.5);
  // Results are clamped to ±1e9 rather than overflowing.
  EXPECT_EQ(parse_number("1e300"), 1e9);
  EXPECT_EQ(parse_number("-1e300"), -1e9);
  // Trailing units, NaN and empty strings give no value.
  EXPECT_FALSE(parse_number("12px").has_value());
  EXPECT_FALSE(parse_number("nan").has_value());
  EXPECT_FALSE(parse_number("").has_value());
  // Plain integers, and what only looks like one.
  const std::pair<const char*, std::optional<double>> numbers[] = {
      {"240", 240.0},          {"-360", -360.0},      {"+12", 12.0},         {"007", 7.0},
      {" 22\t", 22.0},         {"2000000000", 1e9},   {"-2000000000", -1e9}, {"1234567890123456789", 1e9},
      {"-", std::nullopt},     {"+-5", -5.0},         {"--5", std::nullopt}, {"12 3", std::nullopt},
      {"1e3", 1000.0},         {"-12.75", -12.75},    {"9a", std::nullopt}};
  // Padding is trimmed and leading zeros are accepted. Out-of-range values clamp to ±1e9, and
  // "+-5" is accepted while "--5" is not.
  for (const auto& [in, out] : numbers) EXPECT_EQ(parse_number(in), out) << in;
  // EXPECT_EQ would treat -0 and 0 as equal, so signbit checks that the sign survives.
  EXPECT_TRUE(std::signbit(*parse_number("-0")));
  pugi::xml_document doc;
  // twips_attr accepts a plain number as twips, "in" times 1440 and "pt" times 20. The units must
  // be lower case, a unit alone is rejected, and trailing space is accepted.
  ASSERT_TRUE(doc.load_string(R"(<e a="240" b="1in" c="-12pt" d="5 " e="2.5" f="3PT" g="in"/>)"));
  const pugi::xml_node e = doc.first_child();
  const std::pair<const char*, std::optional<double>> twips[] = {
      {"a", 240.0}, {"b", 1440.0}, {"c", -240.0}, {"d", 5.0}, {"e", 2.5}, {"f", std::nullopt}, {"g", std::nullopt}};
  for (const auto& [name, out] : twips) EXPECT_EQ(twips_attr(e, name), out) << name;
}

TEST(FormatFrame, FrameAndBorderMembers) {
  // The first paragraph has a fully specified frame, a top border, a nil left border and patterned
  // shading. The second has only wrap and a right alignment.
  auto doc = wfix::body(R"(<w:p><w:pPr><w:framePr w:w="2880" w:h="1440" w:hRule="exact" w:hSpace="180" w:vSpace="90"
        w:wrap="around" w:hAnchor="margin" w:vAnchor="text" w:x="720" w:yAlign="center"/>
      <w:pBdr><w:top w:val="double" w:sz="6" w:space="4" w:color="FF0000" w:shadow="1"/><w:left w:val="nil"/></w:pBdr>
      <w:shd w:val="pct25" w:color="000000" w:fill="FFFFFF"/></w:pPr></w:p>
      <w:p><w:pPr><w:framePr w:wrap="notBeside" w:xAlign="right"/></w:pPr></w:p>)");
  // A default theme and a null styles document give a resolver with no styles, so every value
  // comes from direct formatting.
  Theme theme;
  StyleSheet sheet(nullptr, theme);
  FormatResolver r(sheet);
  auto ps = wfix::paragraphs(*doc);
  const ParaProps& p = r.para_of(ps[0]);
  ASSERT_TRUE(p.frame.set);
  // A frame that sets a width reports width rule 2; the second paragraph, with no width, reports
  // 0.
  EXPECT_EQ(p.frame.width_rule(), 2);
  // 2880 twips is 144 pt, and 1440 twips is 72 pt.
  EXPECT_FLOAT_EQ(p.frame.width, 144);
  EXPECT_EQ(p.frame.height_rule, 2);
  EXPECT_FLOAT_EQ(p.frame.height, 72);
  // wrap around gives -1, while notBeside gives 0.
  EXPECT_EQ(p.frame.text_wrap(), -1);
  EXPECT_FLOAT_EQ(p.frame.horizontal_position(), 36);
  EXPECT_EQ(p.frame.relative_horizontal_position(), 0);
  // An alignment keyword such as yAlign center gives a fixed negative sentinel instead of a
  // position in points.
  EXPECT_FLOAT_EQ(p.frame.vertical_position(), -999995);
  // A margin anchor gives 0 and a text anchor gives 2.
  EXPECT_EQ(p.frame.relative_vertical_position(), 2);
  // hSpace 180 twips is 9 pt.
  EXPECT_FLOAT_EQ(p.frame.h_space, 9);
  EXPECT_EQ(p.borders[kTop].line_style, 7);
  // The border width keeps the raw sz value of 6, and space stays in points (4).
  EXPECT_EQ(p.borders[kTop].width, 6);
  EXPECT_EQ(p.borders[kTop].color, rgb(0xFF0000));
  EXPECT_FLOAT_EQ(p.borders[kTop].space, 4);
  EXPECT_TRUE(p.borders[kTop].shadow);
  EXPECT_EQ(p.borders[kLeft].line_style, 0);
  // pct25 is texture 250. The black pattern colour gives foreground 0, and the fill becomes the
  // background.
  EXPECT_EQ(p.shading.texture, 250);
  EXPECT_EQ(p.shading.foreground, 0);
  EXPECT_EQ(p.shading.background, rgb(0xFFFFFF));
  const ParaProps& q = r.para_of(ps[1]);
  EXPECT_EQ(q.frame.text_wrap(), 0);
  EXPECT_EQ(q.frame.width_rule(), 0);
  EXPECT_FLOAT_EQ(q.frame.horizontal_position(), -999996);
  // The two frames differ, so frame equality compares their members.
  EXPECT_FALSE(p.frame == q.frame);
}

TEST(FormatSection, PageSetupAndColumns) {
  auto doc = wfix::body(R"(<w:sectPr><w:type w:val="continuous"/><w:pgSz w:w="11906" w:h="16838"/>
      <w:pgMar w:top="-1440" w:right="1134" w:bottom="1440" w:left="1134" w:header="708" w:footer="708" w:gutter="0"/>
      <w:cols w:num="2" w:space="720"/><w:titlePg/></w:sectPr>)");
  SectionProps s = parse_section(doc->select_node("//w:sectPr").node());
  // 11906 and 16838 twips divided by 20 are 595.3 and 841.9 pt.
  EXPECT_FLOAT_EQ(s.page_width, 595.3f);
  EXPECT_FLOAT_EQ(s.page_height, 841.9f);
  // A negative top margin of -1440 twips reads as its magnitude, 72 pt.
  EXPECT_FLOAT_EQ(s.top_margin, 72);
  EXPECT_FLOAT_EQ(s.left_margin, 56.7f);
  EXPECT_EQ(s.start, 0);
  // A continuous section has start 0 and does not begin a new page.
  EXPECT_FALSE(s.starts_page());
  EXPECT_TRUE(s.title_page);
  EXPECT_EQ(s.column_count, 2);
  EXPECT_FLOAT_EQ(s.column_spacing, 36);
  // Equal columns share the text width: (595.3 - 2 × 56.7 - 36) / 2 = 222.95 pt.
  EXPECT_NEAR(s.column_width(1), (595.3f - 2 * 56.7f - 36) / 2, 0.001);

  auto uneven = wfix::body(R"(<w:sectPr><w:cols w:num="2" w:equalWidth="0"><w:col w:w="2880" w:space="360"/><w:col w:w="5760"/></w:cols></w:sectPr>)");
  SectionProps u = parse_section(uneven->select_node("//w:sectPr").node());
  // With equalWidth off, each w:col gives its own width, and the index starts at 1: 2880 twips is
  // 144 pt, 5760 twips is 288 pt.
  EXPECT_FLOAT_EQ(u.column_width(1), 144);
  EXPECT_FLOAT_EQ(u.column_width(2), 288);

  // A null node yields Letter defaults: 612 × 792 pt, 72 pt margins, one column and a new page.
  SectionProps none = parse_section(pugi::xml_node{});
  EXPECT_FLOAT_EQ(none.page_width, 612);
  EXPECT_FLOAT_EQ(none.page_height, 792);
  EXPECT_FLOAT_EQ(none.top_margin, 72);
  EXPECT_EQ(none.column_count, 1);
  EXPECT_TRUE(none.starts_page());
}

// The grid Word lays out: declared widths kept, cells without a width given theirs,
// and a hostile span does not make a grid of millions of columns.
TEST(FormatTable, CompletedGrids) {
  // Each cell is given as start column, span and width. Declared widths are kept, and a zero
  // column stays zero when no cell gives it a width.
  EXPECT_EQ(complete_grid({100, 0, 50}, {{0, 2, 0}, {2, 1, 0}}, 0), (std::vector<float>{100, 0, 50}));
  // A zero grid column takes the width of the one-column cell that starts there.
  EXPECT_EQ(complete_grid({100, 0}, {{0, 1, 0}, {1, 1, 30}}, 0), (std::vector<float>{100, 30}));
  // The grid grows to cover a span past its end, and the cell's 40 is split evenly over its two
  // new columns.
  EXPECT_EQ(complete_grid({100}, {{0, 1, 0}, {1, 2, 40}}, 0), (std::vector<float>{100, 20, 20}));
  EXPECT_EQ(complete_grid({}, {{0, 1, 0}, {1, 1, 0}}, 0), (std::vector<float>{72, 72}));
  // Columns without any width get 72 pt each, or an even share of a non-zero table width: 300 / 2
  // = 150.
  EXPECT_EQ(complete_grid({}, {{0, 1, 0}, {1, 1, 0}}, 300), (std::vector<float>{150, 150}));
  // A span running far beyond any real table is capped at kMaxGridColumns.
  EXPECT_EQ(complete_grid({}, {{0, 1000, 0}, {1 << 20, 1000, 0}}, 0).size(), kMaxGridColumns);
}

TEST(FormatTable, GridStartsAndCellWidths) {
  auto doc = wfix::body(R"(<w:tbl><w:tblGrid><w:gridCol w:w="1440"/><w:gridCol w:w="2880"/><w:gridCol w:w="720"/></w:tblGrid>
      <w:tr><w:trPr><w:gridBefore w:val="1"/></w:trPr><w:tc><w:tcPr><w:gridSpan w:val="2"/></w:tcPr><w:p/></w:tc></w:tr>
      <w:tr><w:tc><w:p/></w:tc><w:sdt><w:sdtContent><w:tc><w:p/></w:tc></w:sdtContent></w:sdt>
        <w:tc><w:tcPr><w:gridSpan w:val="5"/><w:tcW w:w="1000" w:type="pct"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>)");
  auto tbl = doc->select_node("//w:tbl").node();
  // The grid is 1440, 2880 and 720 twips, which is 72, 144 and 36 pt.
  auto grid = table_grid(tbl);
  ASSERT_EQ(grid.size(), 3u);
  auto r0 = row_cells(tbl.child("w:tr"));
  ASSERT_EQ(r0.size(), 1u);
  // gridBefore 1 shifts the first cell to column 1.
  EXPECT_EQ(r0[0].grid_start, 1);
  // The cell spans columns 1 and 2: 144 + 36 = 180 pt.
  EXPECT_FLOAT_EQ(cell_width(grid, r0[0], CellProps{}, 0), 180);
  auto r1 = row_cells(tbl.child("w:tr").next_sibling("w:tr"));
  // The cell inside sdtContent is counted as a row cell and starts at column 1.
  ASSERT_EQ(r1.size(), 3u);
  EXPECT_EQ(r1[1].grid_start, 1);
  EXPECT_FLOAT_EQ(cell_width(grid, r1[1], CellProps{}, 0), 144);
  // Beyond the grid: the cell's own width, here 20 % of a 400-pt table.
  CellProps pct;
  pct.width = {WidthSpec::Percent, 20};
  // The third cell starts at column 2 with a span of 5, past the grid's end, so the width passed
  // in is used: 20 % of 400 is 80.
  EXPECT_FLOAT_EQ(cell_width(grid, r1[2], pct, 400), 80);
  // With no grid and no table width, the result is 0.
  EXPECT_FLOAT_EQ(cell_width({}, r1[0], CellProps{}, 400), 0);

  BorderProps b;
  b.line_style = 1;
  b.width = 5;
  // A drawn border with width 5 maps to 4, matching line_width_from_eighths(5).
  EXPECT_EQ(b.line_width(), 4);
  b.line_style = 0;
  // Line style 0 draws nothing, whatever the width.
  EXPECT_EQ(b.line_width(), 0);
  EXPECT_EQ(border_side_of(-3), kBottom);
  // -3 maps to the bottom side, while -5 has no side and gives -1.
  EXPECT_EQ(border_side_of(-5), -1);
}

TEST(FormatValues, CellAndPageSetupAggregates) {
  // a keeps defaults, while b differs in vertical alignment and shading, so aggregating them shows
  // which fields become mixed.
  CellProps a, b;
  b.vertical_alignment = 3;
  b.shading = {true, 0, kColorAutomatic, bgr(0xFF, 0, 0)};
  CellValues acc = cell_values(a, 72);
  // Aggregating equal values keeps them: width 72, automatic background.
  aggregate(acc, cell_values(a, 72));
  EXPECT_FLOAT_EQ(acc.width, 72);
  EXPECT_EQ(acc.shading_background, kColorAutomatic);
  aggregate(acc, cell_values(b, 36));
  // Any field that differs across the aggregated cells becomes kUndefined. Texture is 0 in both
  // and stays 0.
  EXPECT_FLOAT_EQ(acc.width, static_cast<float>(kUndefined));
  EXPECT_EQ(acc.vertical_alignment, kUndefined);
  EXPECT_EQ(acc.shading_background, kUndefined);
  EXPECT_EQ(acc.shading_texture, 0);

  // The default section is Letter; a4 changes only the width and the column count.
  SectionProps letter, a4;
  a4.page_width = 595.3f;
  a4.column_count = 2;
  PageSetupValues ps = page_setup_values(letter);
  aggregate(ps, page_setup_values(a4));
  EXPECT_FLOAT_EQ(ps.page_width, static_cast<float>(kUndefined));
  // The height is equal in both (792) and survives, while the width and the column count differ
  // and become kUndefined.
  EXPECT_FLOAT_EQ(ps.page_height, 792);
  EXPECT_EQ(ps.column_count, kUndefined);
}
