#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <pugixml.hpp>
#include <set>

#include "base/exceptions.h"
#include "conversion_fixture.h"
#include "corpus.h"
#include "engine/conversion.h"
#include "engine/table/table_attrs.h"
#include "engine/table/table_emit.h"
#include "engine/table/table_grid.h"
#include "engine_test_util.h"
#include "platform/strings.h"
#include "recording_progress.h"
#include "services/debug_trace.h"
#include "word/docx_fixture.h"
#include "word/word.h"

namespace brv {
namespace {

namespace fs = std::filesystem;
using test::para;
using test::run;

// WordprocessingML pieces of a table.
std::string Tc(const std::string& text, const std::string& tcPr = "") {
  return "<w:tc>" + (tcPr.empty() ? std::string() : "<w:tcPr>" + tcPr + "</w:tcPr>") + para(run(text)) + "</w:tc>";
}
std::string TcBody(const std::string& body, const std::string& tcPr = "") {
  return "<w:tc>" + (tcPr.empty() ? std::string() : "<w:tcPr>" + tcPr + "</w:tcPr>") + body + "</w:tc>";
}
std::string Tr(const std::string& cells, const std::string& trPr = "") {
  return "<w:tr>" + (trPr.empty() ? std::string() : "<w:trPr>" + trPr + "</w:trPr>") + cells + "</w:tr>";
}
std::string Tbl(std::initializer_list<int> gridTwips, const std::string& rows, const std::string& tblPr = "") {
  std::string grid;
  for (int w : gridTwips) grid += "<w:gridCol w:w=\"" + std::to_string(w) + "\"/>";
  return "<w:tbl><w:tblPr>" + tblPr + "</w:tblPr><w:tblGrid>" + grid + "</w:tblGrid>" + rows + "</w:tbl>";
}

// A body converted with the progress indicator a test may give.
struct TableConversion : test::DocumentConversion {
  std::shared_ptr<IConversionProgress3> progress;

  explicit TableConversion(const std::string& body) : DocumentConversion(test::BodySpec(body)) {}

  int Run(const TOpt& options) {
    test::ConversionSetup setup;
    if (progress) {
      setup.services.progress = progress;
      setup.services.progressTicks = test::UnthrottledTicks();
    }
    return DocumentConversion::Run(options, std::move(setup));
  }
};

// Options that leave only the table structure: no widths, borders or formatting.
TOpt StructureOnly() {
  TOpt o;
  o.OutputEncoding = 65001;
  o.ParaClear.EmptyParagraphOptions = TEmptyParagraphOptions::epoOmitCompletely;
  auto& t = o.TableClear;
  t.ProcessCellpadding = t.ProcessCellspacing = t.ProcessBorder = t.ProcessBordercolor = false;
  t.ProcessLeftMargin = t.TableAlignment = t.ProcessCellsWidth = t.ProcessTableWidth = false;
  t.ProcessValign = t.ProcessBgColor = false;
  return o;
}

// Strips line breaks so that expectations read as one line.
std::string Flat(std::string s) {
  std::string out;
  for (char c : s)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

TEST(TableStructure, Cases) {
  const std::string w = "<w:tcW w:w=\"2000\" w:type=\"dxa\"/>";
  struct Case {
    const char* name;
    std::string body;
    std::string expected;
  } cases[] = {
      {"two by two",
       Tbl({2000, 2000}, Tr(Tc("a") + Tc("b")) + Tr(Tc("c") + Tc("d"))) + para(""),
       "<table><tr><td><p>a</p></td><td><p>b</p></td></tr><tr><td><p>c</p></td><td><p>d</p></td></tr>"
       "</table>"},
      {"horizontal merge",
       Tbl({2000, 2000}, Tr(Tc("ab", "<w:gridSpan w:val=\"2\"/>")) + Tr(Tc("c") + Tc("d"))) + para(""),
       "<table><tr><td colspan=\"2\"><p>ab</p></td></tr><tr><td><p>c</p></td><td><p>d</p></td></tr>"
       "</table>"},
      {"vertical merge",
       Tbl({2000, 2000},
           Tr(Tc("a", "<w:vMerge w:val=\"restart\"/>") + Tc("b")) + Tr(TcBody(para(""), "<w:vMerge/>") + Tc("d"))) +
           para(""),
       "<table><tr><td rowspan=\"2\"><p>a</p></td><td><p>b</p></td></tr><tr><td><p>d</p></td></tr>"
       "</table>"},
      {"uneven rows",
       Tbl({1000, 1000, 2000}, Tr(Tc("a", "<w:gridSpan w:val=\"2\"/>") + Tc("b")) +
                                   Tr(Tc("c") + Tc("d", "<w:gridSpan w:val=\"2\"/>"))) +
           para(""),
       "<table><tr><td colspan=\"2\"><p>a</p></td><td><p>b</p></td></tr>"
       "<tr><td><p>c</p></td><td colspan=\"2\"><p>d</p></td></tr></table>"},
      // Word leaves the grid columns a row skips (w:gridBefore) blank, and the other rows'
      // cells stay in line with the row's.
      {"row skipping a grid column",
       Tbl({500, 2000, 2000}, Tr(Tc("a") + Tc("b"), "<w:gridBefore w:val=\"1\"/><w:wBefore w:w=\"500\" w:type=\"dxa\"/>") +
                                  Tr(Tc("c", "<w:gridSpan w:val=\"2\"/>") + Tc("d"))) +
           para(""),
       "<table><tr><td></td><td><p>a</p></td><td><p>b</p></td></tr>"
       "<tr><td colspan=\"2\"><p>c</p></td><td><p>d</p></td></tr></table>"},
      {"every row skipping the first grid column",
       Tbl({500, 2000}, Tr(Tc("a"), "<w:gridBefore w:val=\"1\"/>") + Tr(Tc("b"), "<w:gridBefore w:val=\"1\"/>")) +
           para(""),
       "<table><tr><td><p>a</p></td></tr><tr><td><p>b</p></td></tr></table>"},
      {"heading row",
       Tbl({2000}, Tr(Tc("h"), "<w:tblHeader/>") + Tr(Tc("x"))) + para(""),
       "<table><thead><tr><td><p>h</p></td></tr></thead><tbody><tr><td><p>x</p></td></tr></tbody></table>"},
      {"only heading rows", Tbl({2000}, Tr(Tc("h"), "<w:tblHeader/>")) + para(""),
       "<table><tr><td><p>h</p></td></tr></table>"},
      {"nested table at the start of a cell",
       Tbl({4000, 2000},
           Tr(TcBody(Tbl({2000}, Tr(Tc("in"))) + para(run("after"))) + Tc("b"))) + para(""),
       "<table><tr><td><table><tr><td><p>in</p></td></tr></table><p>after</p></td>"
       "<td><p>b</p></td></tr></table>"},
      // A broken file whose body ends inside a table: every table is still closed.
      {"table at the very end", Tbl({2000}, Tr(Tc("a"))), "<table><tr><td><p>a</p></td></tr></table>"},
      {"nested table at the very end", Tbl({4000}, Tr(TcBody(Tbl({2000}, Tr(Tc("in")))))),
       "<table><tr><td><table><tr><td><p>in</p></td></tr></table></td></tr></table>"},
      {"paragraphs before and after",
       para(run("x")) + Tbl({2000}, Tr(Tc("a"))) + para(run("y")),
       "<p>x</p><table><tr><td><p>a</p></td></tr></table><p>y</p>"},
      // Some writers put a table inside a paragraph: it follows the paragraph's text.
      {"table inside a paragraph",
       "<w:p>" + run("x") + Tbl({2000}, Tr(Tc("a"))) + run("y") + "</w:p>" + para(run("z")),
       "<p>xy</p><table><tr><td><p>a</p></td></tr></table><p>z</p>"},
      {"table inside a cell's paragraph",
       Tbl({4000}, Tr(TcBody("<w:p>" + run("x") + Tbl({2000}, Tr(Tc("in"))) + "</w:p>"))) + para(""),
       "<table><tr><td><p>x</p><table><tr><td><p>in</p></td></tr></table></td></tr></table>"},
  };
  (void)w;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableConversion conv(c.body);
    ASSERT_EQ(conv.Run(StructureOnly()), 0);
    EXPECT_EQ(Flat(conv.Body()), c.expected);
  }
}

// Two tables with no paragraph between them: Word shows them as one, each row with its own
// cells. One of the same columns and look goes on in the same table element, any other is
// a table of its own; every row stays a row. When the first table's last row skipped a
// grid column, the second's rows were run into that row.
TEST(TableStructure, TouchingTablesKeepEveryRow) {
  const std::string skip = "<w:gridBefore w:val=\"1\"/><w:wBefore w:w=\"500\" w:type=\"dxa\"/>";
  const std::string rows = Tr(Tc("c1") + Tc("c2") + Tc("c3")) + Tr(Tc("d1") + Tc("d2") + Tc("d3"));
  const std::string rowsHtml =
      "<tr><td><p>c1</p></td><td><p>c2</p></td><td><p>c3</p></td></tr>"
      "<tr><td><p>d1</p></td><td><p>d2</p></td><td><p>d3</p></td></tr>";
  const std::string second = Tbl({2000, 2000, 2000}, rows);
  const std::string skipping = Tr(Tc("a0") + Tc("a1") + Tc("a2")) + Tr(Tc("b1") + Tc("b2"), skip);
  const std::string skippingHtml =
      "<tr><td><p>a0</p></td><td><p>a1</p></td><td><p>a2</p></td></tr>"
      "<tr><td></td><td><p>b1</p></td><td><p>b2</p></td></tr>";
  const std::string centred = "<w:jc w:val=\"center\"/>";
  struct Case {
    const char* name;
    std::string body;
    std::string expected;
  } cases[] = {
      {"the first's last row skips a grid column, the second has other columns",
       para(run("x")) + Tbl({500, 2000, 2000}, skipping) + second + para(run("y")),
       "<p>x</p><table>" + skippingHtml + "</table><table>" + rowsHtml + "</table><p>y</p>"},
      {"the first's last row skips a grid column, the second has the same columns",
       para(run("x")) + Tbl({500, 2000, 2000}, skipping) + Tbl({500, 2000, 2000}, rows) + para(run("y")),
       "<p>x</p><table>" + skippingHtml + rowsHtml + "</table><p>y</p>"},
      {"same columns", para(run("x")) + Tbl({2000, 2000, 2000}, Tr(Tc("a1") + Tc("a2") + Tc("a3"))) + second,
       "<p>x</p><table><tr><td><p>a1</p></td><td><p>a2</p></td><td><p>a3</p></td></tr>" + rowsHtml + "</table>"},
      {"same columns, the second centred",
       para(run("x")) + Tbl({2000, 2000, 2000}, Tr(Tc("a1") + Tc("a2") + Tc("a3"))) +
           Tbl({2000, 2000, 2000}, rows, centred),
       "<p>x</p><table><tr><td><p>a1</p></td><td><p>a2</p></td><td><p>a3</p></td></tr></table>"
       "<table style=\"margin-left: auto; margin-right: auto;\">" + rowsHtml + "</table>"},
      {"other columns", para(run("x")) + Tbl({2000, 2000}, Tr(Tc("a1") + Tc("a2"))) + second + para(run("y")),
       "<p>x</p><table><tr><td><p>a1</p></td><td><p>a2</p></td></tr></table><table>" + rowsHtml + "</table><p>y</p>"},
      {"the second starts with a nested table",
       para(run("x")) + Tbl({2000, 2000}, Tr(Tc("a1") + Tc("a2"))) +
           Tbl({2000, 2000, 2000}, Tr(TcBody(Tbl({1000}, Tr(Tc("n"))) + para("")) + Tc("c2") + Tc("c3"))) +
           para(run("y")),
       "<p>x</p><table><tr><td><p>a1</p></td><td><p>a2</p></td></tr></table><table><tr><td><table><tr><td><p>n</p>"
       "</td></tr></table></td><td><p>c2</p></td><td><p>c3</p></td></tr></table><p>y</p>"},
      {"in a cell",
       Tbl({6000}, Tr(TcBody(Tbl({2000, 2000}, Tr(Tc("a1") + Tc("a2"))) + second + para("")))) + para(""),
       "<table><tr><td><table><tr><td><p>a1</p></td><td><p>a2</p></td></tr></table><table>" + rowsHtml +
           "</table></td></tr></table>"},
  };
  TOpt options = StructureOnly();
  options.TableClear.TableAlignment = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableConversion conv(c.body);
    ASSERT_EQ(conv.Run(options), 0);
    EXPECT_EQ(Flat(conv.Body()), c.expected);
    EXPECT_EQ(conv.stat().TablesErrorsCount, 0);
  }
}

// Option forms of the emission: row heights, col elements for widths, attributes for colours.
TEST(TableEmission, OptionForms) {
  const std::string body =
      Tbl({1000, 1000, 2000},
          Tr(Tc("a", "<w:gridSpan w:val=\"2\"/><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FF0000\"/>") + Tc("b"),
             "<w:trHeight w:val=\"600\" w:hRule=\"exact\"/>") +
              Tr(Tc("c") + Tc("d", "<w:gridSpan w:val=\"2\"/>"))) +
      para("");
  struct Case {
    const char* name;
    void (*options)(TOpt&);
    std::string expected;
  } cases[] = {
      // Cells without shading read as white, which differs from the mixed shading of the first row.
      {"hidden row of widths, heights as CSS, background as CSS",
       [](TOpt& o) { o.TableClear.ProcessRowsHeight = true; },
       "<table cellspacing=\"0\"><tr style=\"display:none;\"><td width=\"25%\"></td><td width=\"25%\"></td>"
       "<td width=\"50%\"></td></tr><tr style=\"vertical-align:top;height:40px;\">"
       "<td style=\"background-color:#ff0000;\" colspan=\"2\"><p>a</p></td>"
       "<td style=\"background-color:#ffffff;\"><p>b</p></td></tr>"
       "<tr style=\"background-color:#ffffff;vertical-align:top;\"><td><p>c</p></td><td colspan=\"2\"><p>d</p></td></tr>"
       "</table>"},
      {"col elements and bgcolor",
       [](TOpt& o) {
         o.TableClear.UseColTagForCellsWidth = true;
         o.TableClear.UseStyledBgColor = false;
         o.TableClear.ProcessValign = false;
       },
       "<table cellspacing=\"0\"><colgroup><col width=\"25%\"><col width=\"25%\"><col width=\"50%\"></colgroup>"
       "<tr><td bgcolor=\"#ff0000\" colspan=\"2\"><p>a</p></td><td bgcolor=\"#ffffff\"><p>b</p></td></tr>"
       "<tr bgcolor=\"#ffffff\"><td><p>c</p></td><td colspan=\"2\"><p>d</p></td></tr></table>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableConversion conv(body);
    TOpt o;
    o.OutputEncoding = 65001;
    o.ParaClear.EmptyParagraphOptions = TEmptyParagraphOptions::epoOmitCompletely;
    o.TableClear.ProcessTableWidth = false;
    c.options(o);
    ASSERT_EQ(conv.Run(o), 0);
    EXPECT_EQ(Flat(conv.Body()), c.expected);
  }
}

// Measures with their unit and percentages with their sign, as Strict documents write
// them, give the widths their numbers in twips and fiftieths of a percent give.
TEST(TableEmission, MeasuresWithUnits) {
  const auto table = [](const std::string& grid, const std::string& cellWidth, const std::string& tableWidth) {
    const std::string tcPr = "<w:tcW w:w=\"" + cellWidth + "\" w:type=\"" +
                             (cellWidth.ends_with("%") || cellWidth == "2500" ? "pct" : "dxa") + "\"/>";
    std::string cols;
    if (!grid.empty()) cols = "<w:tblGrid><w:gridCol w:w=\"" + grid + "\"/><w:gridCol w:w=\"" + grid + "\"/></w:tblGrid>";
    return "<w:tbl><w:tblPr><w:tblW w:w=\"" + tableWidth + "\" w:type=\"dxa\"/></w:tblPr>" + cols +
           Tr(Tc("a", tcPr) + Tc("b", tcPr)) + "</w:tbl>";
  };
  const auto section = [](const std::string& page, const std::string& margin) {
    return "<w:sectPr><w:pgSz w:w=\"" + page + "\" w:h=\"15840\"/><w:pgMar w:top=\"" + margin + "\" w:bottom=\"" +
           margin + "\" w:left=\"" + margin + "\" w:right=\"" + margin + "\"/></w:sectPr>";
  };
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"twips", table("2000", "2000", "4000") + para("") + section("12240", "1440")},
      {"points", table("100pt", "100pt", "200pt") + para("") + section("612pt", "72pt")},
      {"other units", table("1.3889in", "35.278mm", "7.0556cm") + para("") + section("8.5in", "2.54cm")},
      {"cell percentages, no grid", table("", "50%", "200pt") + para("") + section("612pt", "1in")},
      {"cell fiftieths, no grid", table("", "2500", "4000") + para("") + section("12240", "1440")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableConversion conv(c.body);
    TOpt o;
    o.OutputEncoding = 65001;
    ASSERT_EQ(conv.Run(o), 0);
    const std::string body = Flat(conv.Body());
    EXPECT_NE(body.find("<table width=\"42.7%\""), std::string::npos) << body;
    EXPECT_NE(body.find("<td width=\"50%\">"), std::string::npos) << body;
  }
}

// A whole document with a heading row, a merged cell and a nested table, written
// with indentation and the default table options. Only the cells of the first row
// that has a cell in every column carry widths.
TEST(TableEmission, GoldenIndentedDocument) {
  const std::string body =
      para(run("Before")) +
      Tbl({2000, 2000},
          Tr(Tc("Name") + Tc("Value"), "<w:tblHeader/>") +
              Tr(Tc("merged", "<w:gridSpan w:val=\"2\"/>")) +
              Tr(TcBody(Tbl({1000}, Tr(Tc("inner"))) + para(run("x"))) + Tc("y")),
          "<w:jc w:val=\"center\"/>") +
      para(run("After"));
  TableConversion conv(body);
  TOpt o;
  o.OutputEncoding = 65001;
  o.IndentHTMLCode = true;
  ASSERT_EQ(conv.Run(o), 0);
  const std::string expected = R"(
  <p>Before</p>
  <table width="42.7%" cellspacing="0" style="margin-left: auto; margin-right: auto;">
    <thead>
      <tr style="vertical-align:top;">
        <td width="50%">
          <p>Name</p>
        </td>
        <td width="50%">
          <p>Value</p>
        </td>
      </tr>
    </thead>
    <tbody>
      <tr style="vertical-align:top;">
        <td colspan="2">
          <p>merged</p>
        </td>
      </tr>
      <tr style="vertical-align:top;">
        <td>
          <table width="50%" cellspacing="0">
            <tr style="vertical-align:top;">
              <td>
                <p>inner</p>
              </td>
            </tr>
          </table>
          <p>x</p>
        </td>
        <td>
          <p>y</p>
        </td>
      </tr>
    </tbody>
  </table>
  <p>After</p>
)";
  std::string got = conv.Body();
  got.erase(std::remove(got.begin(), got.end(), '\r'), got.end());
  EXPECT_EQ(got, expected);
}

TEST(TableGrid, AddToArrayMatchesWithinATenthOfAPoint) {
  std::vector<float> edges{0.0f, 100.0f};
  EXPECT_EQ(AddToArray(edges, 0, 0.1f, 100.05f), 1);
  EXPECT_EQ(edges.size(), 2u);
  EXPECT_EQ(AddToArray(edges, 0, 0.1f, 100.2f), 2);  // further than 0.1 apart: a new edge
  EXPECT_EQ(AddToArray(edges, 0, 0.1f, 50.0f), 1);   // inserted in order
  EXPECT_EQ(edges, (std::vector<float>{0.0f, 50.0f, 100.0f, 100.2f}));
  EXPECT_EQ(AddToArray(edges, 0, 0.1f, 100.0f), 2);  // an exact duplicate is a match
  EXPECT_EQ(AddToArray(edges, 0, 0.1f, 50.1f), 2);   // a tenth of a point apart: two edges
}

// The grid of each table: spans, the width row and the column edges.
TEST(TableGrid, AnalysedGrids) {
  Conversion cv;
  struct Case {
    const char* name;
    std::string body;
    std::vector<float> edges;
    std::vector<std::pair<int, int>> spans;  // (colspan, rowspan) per cell
    int widthRow;
  } cases[] = {
      {"regular", Tbl({2000, 3000}, Tr(Tc("a") + Tc("b")) + Tr(Tc("c") + Tc("d"))), {0, 100, 250},
       {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 0},
      {"merged across and down",
       Tbl({1000, 1000, 2000}, Tr(Tc("a", "<w:gridSpan w:val=\"2\"/><w:vMerge w:val=\"restart\"/>") + Tc("b")) +
                                   Tr(TcBody(para(""), "<w:gridSpan w:val=\"2\"/><w:vMerge/>") + Tc("c")) +
                                   Tr(Tc("d") + Tc("e") + Tc("f"))),
       {0, 50, 100, 200}, {{2, 2}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}, 2},
      {"no complete row",
       Tbl({1000, 1000, 1000}, Tr(Tc("a", "<w:gridSpan w:val=\"2\"/>") + Tc("b")) +
                                   Tr(Tc("c") + Tc("d", "<w:gridSpan w:val=\"2\"/>"))),
       {0, 50, 100, 150}, {{2, 1}, {1, 1}, {1, 1}, {2, 1}}, -1},
      {"cell with two paragraphs", Tbl({2000}, Tr(TcBody(para(run("x")) + para(run("y"))))), {0, 100}, {{1, 1}}, 0},
      // A tenth of a point apart is apart: 50.1 is no 50.0 (as floats they lie a little
      // less than 0.1 apart).
      {"edges a tenth of a point apart",
       Tbl({1000, 2, 998}, Tr(Tc("a", "<w:gridSpan w:val=\"2\"/>") + Tc("b")) +
                               Tr(Tc("c") + Tc("d", "<w:gridSpan w:val=\"2\"/>"))),
       {0, 50, 50.1f, 100}, {{2, 1}, {1, 1}, {1, 1}, {2, 1}}, -1},
      {"nested table skipped",
       Tbl({4000}, Tr(TcBody(Tbl({1000, 1000}, Tr(Tc("p") + Tc("q"))) + para(run("z"))))), {0, 200}, {{1, 1}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableConversion conv(c.body + para(""));
    test::FreshState(cv);
    auto table = conv.doc->Tables()->Item(1);
    TTableInfo info;
    ASSERT_TRUE(AnalyseTable(cv, *table, info));
    EXPECT_TRUE(info.Analysed);
    EXPECT_EQ(info.ColumnEdges, c.edges);
    EXPECT_EQ(info.ColumnCount, static_cast<int>(c.edges.size()) - 1);
    std::vector<std::pair<int, int>> spans;
    for (const TCellInfo& cell : info.Cells) spans.emplace_back(cell.ColSpan, cell.RowSpan);
    EXPECT_EQ(spans, c.spans);
    EXPECT_EQ(info.WidthRow, c.widthRow);
  }
}

// Widths too narrow to tell apart give no grid: the analysis fails with a report item
// and nothing divides by zero.
TEST(TableGrid, TooNarrowWidthsFailCleanly) {
  Conversion cv;
  TableConversion conv(Tbl({1, 1}, Tr(Tc("a") + Tc("b"))) + para(""));
  test::FreshState(cv);
  TTableInfo info;
  EXPECT_FALSE(AnalyseTable(cv, *conv.doc->Tables()->Item(1), info));
  EXPECT_FALSE(info.Analysed);
  EXPECT_EQ(info.ColumnCount, 9999999);
  EXPECT_EQ(info.WidthRow, 0);
  ASSERT_EQ(cv.Stat->ErrorMessages.Count(), 1u);
  EXPECT_EQ(cv.Stat->ErrorMessages.At(0)->Kind, ReportKind::Processing);
  EXPECT_EQ(cv.Stat->ErrorMessages.At(0)->ShortDescription.rfind(u"Error during table processing!!", 0), 0u);
}

// Grids that leave a cell without a width (a column without one, no grid, a row with
// more cells than the grid) are laid out as Word lays them out, and the table converts.
TEST(TableGrid, CellsWithoutAGridWidthConvert) {
  const auto table = [](const std::string& grid, const std::string& rows, const std::string& tblPr = "") {
    return "<w:tbl><w:tblPr>" + tblPr + "</w:tblPr>" + grid + rows + "</w:tbl>" + para("");
  };
  const std::string grid2 = "<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>";
  const std::string own = "<w:tcW w:w=\"1000\" w:type=\"dxa\"/>";
  struct Case {
    const char* name;
    std::string body;
    std::vector<float> edges;
    std::vector<std::pair<int, int>> spans;
  } cases[] = {
      {"a column without a width takes the others' mean",
       table("<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol/><w:gridCol w:w=\"2000\"/></w:tblGrid>",
             Tr(Tc("a") + Tc("b") + Tc("c"))),
       {0, 100, 200, 300}, {{1, 1}, {1, 1}, {1, 1}}},
      {"a column without a width takes the cell's own",
       table("<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol/></w:tblGrid>", Tr(Tc("a") + Tc("b", own))),
       {0, 100, 150}, {{1, 1}, {1, 1}}},
      {"columns without a width share the table's",
       table("<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol/><w:gridCol w:w=\"0\"/></w:tblGrid>",
             Tr(Tc("a") + Tc("b") + Tc("c")), "<w:tblW w:w=\"6000\" w:type=\"dxa\"/>"),
       {0, 100, 200, 300}, {{1, 1}, {1, 1}, {1, 1}}},
      {"no width anywhere", table("<w:tblGrid><w:gridCol/><w:gridCol/></w:tblGrid>", Tr(Tc("a") + Tc("b"))),
       {0, 72, 144}, {{1, 1}, {1, 1}}},
      {"no grid", table("", Tr(Tc("a") + Tc("b"))), {0, 72, 144}, {{1, 1}, {1, 1}}},
      {"a second row with more cells than the grid",
       table(grid2, Tr(Tc("a") + Tc("b")) + Tr(Tc("c") + Tc("d") + Tc("e"))), {0, 100, 200, 300},
       {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}},
      {"the extra cell with a width of its own",
       table(grid2, Tr(Tc("a") + Tc("b")) + Tr(Tc("c") + Tc("d") + Tc("e", own))), {0, 100, 200, 250},
       {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Conversion cv;
    TableConversion conv(c.body);
    test::FreshState(cv);
    TTableInfo info;
    ASSERT_TRUE(AnalyseTable(cv, *conv.doc->Tables()->Item(1), info));
    EXPECT_EQ(info.ColumnEdges, c.edges);
    std::vector<std::pair<int, int>> spans;
    for (const TCellInfo& cell : info.Cells) spans.emplace_back(cell.ColSpan, cell.RowSpan);
    EXPECT_EQ(spans, c.spans);
    EXPECT_EQ(cv.Stat->ErrorMessages.Count(), 0u);
    EXPECT_EQ(conv.Run(StructureOnly()), 0);
    EXPECT_EQ(conv.Body().find("errtable"), std::string::npos) << conv.Body();
  }
}

// A grid column in which no cell begins (a short row's edge that the cell above spans)
// is left out, in every format: HTML5 does not allow it.
TEST(TableGrid, ColumnsWhereNoCellBeginsAreLeftOut) {
  Conversion cv;
  const std::string body =
      Tbl({1000, 1000, 2000}, Tr(Tc("a", "<w:gridSpan w:val=\"2\"/>") + Tc("b")) + Tr(Tc("c"))) + para("");
  TableConversion conv(body);
  test::FreshState(cv);
  TTableInfo info;
  ASSERT_TRUE(AnalyseTable(cv, *conv.doc->Tables()->Item(1), info));
  EXPECT_EQ(info.ColumnEdges, (std::vector<float>{0, 100, 200}));
  EXPECT_EQ(info.ColumnCount, 2);
  std::vector<std::pair<int, int>> spans;
  for (const TCellInfo& cell : info.Cells) spans.emplace_back(cell.ColSpan, cell.RowSpan);
  EXPECT_EQ(spans, (std::vector<std::pair<int, int>>{{1, 1}, {1, 1}, {1, 1}}));
  EXPECT_EQ(info.WidthRow, 0);
  TOpt o = StructureOnly();
  ASSERT_EQ(conv.Run(o), 0);
  EXPECT_EQ(Flat(conv.Body()), "<table><tr><td><p>a</p></td><td><p>b</p></td></tr><tr><td><p>c</p></td></tr></table>");
  // Where col elements give the column count, the short row is filled to it with one
  // empty cell (HTML5 allows no row narrower than the column markup).
  o.TableClear.ProcessCellsWidth = o.TableClear.UseColTagForCellsWidth = true;
  ASSERT_EQ(conv.Run(o), 0);
  EXPECT_EQ(Flat(conv.Body()),
            "<table><colgroup><col width=\"50%\"><col width=\"50%\"></colgroup><tr><td><p>a</p></td><td><p>b</p></td>"
            "</tr><tr><td><p>c</p></td><td></td></tr></table>");
}

TEST(TableGrid, RowHeightsOnlyWithTheOption) {
  Conversion cv;
  const std::string body =
      Tbl({2000}, Tr(Tc("a"), "<w:trHeight w:val=\"720\" w:hRule=\"exact\"/>") + Tr(Tc("b"))) + para("");
  TableConversion conv(body);
  TOpt o;
  test::FreshState(cv, o);
  TTableInfo info;
  AnalyseTable(cv, *conv.doc->Tables()->Item(1), info);
  EXPECT_TRUE(info.RowHeights.empty());
  o.TableClear.ProcessRowsHeight = true;
  test::FreshState(cv, o);
  AnalyseTable(cv, *conv.doc->Tables()->Item(1), info);
  ASSERT_EQ(info.RowHeights.size(), 2u);
  EXPECT_EQ(info.RowHeights[0].Height, 48);  // 36 pt
  EXPECT_TRUE(info.RowHeights[0].HeightSet);
  EXPECT_FALSE(info.RowHeights[1].HeightSet);
}

// While a table is analysed, the progress shows its rows and paragraphs, and the
// trace (when on) follows the grid as it is built.
TEST(TableGrid, ProgressTextsAndTraceLines) {
  TableConversion conv(Tbl({2000, 3000}, Tr(Tc("a") + Tc("b")) + Tr(Tc("c") + Tc("d"))) + para(""));
  auto progress = std::make_shared<test::RecordingProgress>();
  conv.progress = progress;
  std::vector<std::string> trace;
  SetDebugOutputChannel([&](const std::u16string& line) { trace.push_back(to_utf8(line)); });
  SetDebugOutputEnabled(true);
  TOpt o;
  o.TableClear.ProcessRowsHeight = true;
  const int result = conv.Run(o);
  SetDebugOutputEnabled(false);
  SetDebugOutputChannel({});
  ASSERT_EQ(result, 0);
  for (const char* text : {"text Processing table row #1", "text Processing table row #2",
                           "text Processing table paragraph #1", "text Processing table paragraph #6"})
    EXPECT_TRUE(progress->Has(text)) << text;
  for (const char* line : {"CellCount=4", "RowCount=2", "AddToArray added Value - 100.00, Index=1",
                           "AddToArray added Value - 250.00, Index=2", "AddToArray match Value - 100.00, Index=1",
                           "End Of Row", "Table. Uniform:1, Columns=2, Rows=2"}) {
    const bool found = std::any_of(trace.begin(), trace.end(),
                                   [&](const std::string& t) { return t.find(line) != std::string::npos; });
    EXPECT_TRUE(found) << line;
  }
}

TEST(TableAttributes, Writers) {
  Conversion cv;
  struct Case {
    const char* name;
    TTableFormat format;
    void (*options)(TOpt&);
    std::string attributes, css;
  } cases[] = {
      {"border and padding", {4, 4, 4, 4, 8, 0xFF, 0, 0}, [](TOpt&) {},
       " border=\"2\" cellspacing=\"0\" cellpadding=\"4\"", ""},
      {"quarter-point border", {0, 0, 0, 0, 2, 0, 0, 0}, [](TOpt&) {}, " border=\"0\" cellspacing=\"0\"", ""},
      {"uneven paddings", {2, 2, 2, 3, 0, 0, 0, 0}, [](TOpt&) {}, " cellspacing=\"0\"", ""},
      {"centred ignores indent", {0, 0, 0, 0, 0, 0, 20, 1}, [](TOpt&) {}, " cellspacing=\"0\"",
       "margin-left: auto; margin-right: auto;"},
      {"indent", {0, 0, 0, 0, 0, 0, 20, 0}, [](TOpt&) {}, " cellspacing=\"0\"", "margin-left: 20pt;"},
      {"right as attribute", {0, 0, 0, 0, 0, 0, 0, 2}, [](TOpt& o) { o.TableClear.CSSTableAlignment = false; },
       " align=\"right\" cellspacing=\"0\"", ""},
      {"border colour only for Explorer", {0, 0, 0, 0, 4, 0x0000FF, 0, 0},
       [](TOpt& o) { o.TargetBrowser = TTargetBrowser::tbExplorer; },
       " border=\"1\" cellspacing=\"0\"", "border-color: #ff0000;"},
      {"border colour not for others", {0, 0, 0, 0, 4, 0x0000FF, 0, 0}, [](TOpt&) {},
       " border=\"1\" cellspacing=\"0\"", ""},
      {"undefined", {9999999, 9999999, 9999999, 9999999, 9999999, 9999999, 9999999, 9999999},
       [](TOpt&) {}, " cellspacing=\"0\"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOpt o;
    c.options(o);
    test::FreshState(cv, o);
    const TableAttributeText t = TableAttributes(cv, c.format);
    EXPECT_EQ(t.Attributes, c.attributes);
    EXPECT_EQ(t.Css, c.css);
  }
}

// The border attribute comes from the table's inside lines, also when only the
// lines between rows are drawn.
TEST(TableAttributes, BorderFromTheInsideLinesThatAreDrawn) {
  struct Case {
    const char* borders;
    const char* table;
  } cases[] = {
      {"<w:insideH w:val=\"single\" w:sz=\"8\"/>", "<table border=\"2\" cellspacing=\"0\">"},
      {"<w:insideV w:val=\"single\" w:sz=\"4\"/><w:insideH w:val=\"nil\"/>", "<table border=\"1\" cellspacing=\"0\">"},
      {"<w:insideH w:val=\"single\" w:sz=\"8\"/><w:insideV w:val=\"single\" w:sz=\"4\"/>",
       "<table cellspacing=\"0\">"},
      {"<w:top w:val=\"single\" w:sz=\"8\"/>", "<table cellspacing=\"0\">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.borders);
    TableConversion conv(Tbl({2000}, Tr(Tc("a")) + Tr(Tc("b")), std::string("<w:tblBorders>") + c.borders + "</w:tblBorders>") +
                         para(run("x")));
    TOpt o;
    o.OutputEncoding = 65001;
    o.TableClear.ProcessTableWidth = false;
    ASSERT_EQ(conv.Run(o), 0);
    const std::string body = Flat(conv.Body());
    EXPECT_EQ(body.substr(0, body.find('>') + 1), c.table) << body;
  }
}

TEST(TableEmission, FormatPercent) {
  Conversion cv;
  test::FreshState(cv);
  struct Case {
    int kind;
    double value;
    const char* text;
  } cases[] = {{1, 50.0, "50%"},  {1, 33.3333, "33.3%"}, {2, 0.5, "0.5%"},   {2, 1.005, "1%"},
               {2, 9.876, "9.88%"}, {0, 100.0, "100%"},  {1, 0.0, "0%"},    {2, 12.5, "12.5%"}};
  for (const Case& c : cases) EXPECT_EQ(FormatPercent(cv, c.kind, c.value), c.text) << c.value;
  TOpt o;
  o.TableClear.NoDecimalsPercentsCells = true;
  test::FreshState(cv, o);
  EXPECT_EQ(FormatPercent(cv, 2, 12.5), "12%");  // halves to even
  EXPECT_EQ(FormatPercent(cv, 1, 12.5), "12.5%");
  EXPECT_THROW(FormatPercent(cv, 3, 1.0), WideException);
}

// Width of each row of a table in grid columns, rowspans from above included.
std::vector<int> RowWidths(pugi::xml_node table) {
  std::vector<int> widths;
  std::map<int, int> carried;  // column -> rows still covered
  auto rows = [&](auto&& self, pugi::xml_node parent) -> void {
    for (pugi::xml_node n : parent.children()) {
      const std::string name = n.name();
      if (name == "thead" || name == "tbody") self(self, n);
      if (name != "tr" || std::string(n.attribute("style").value()).find("display") != std::string::npos) continue;
      int column = 0, width = 0;
      std::map<int, int> next;
      auto skipCovered = [&] {
        while (carried.count(column) && carried[column] > 0) {
          if (carried[column] > 1) next[column] = carried[column] - 1;
          ++column;
          ++width;
        }
      };
      for (pugi::xml_node td : n.children("td")) {
        skipCovered();
        const int colspan = std::max(1, td.attribute("colspan").as_int(1));
        const int rowspan = std::max(1, td.attribute("rowspan").as_int(1));
        for (int k = 0; k < colspan; ++k)
          if (rowspan > 1) next[column + k] = rowspan - 1;
        column += colspan;
        width += colspan;
      }
      skipCovered();
      carried = next;
      widths.push_back(width);
    }
  };
  rows(rows, table);
  return widths;
}

// The corpus documents with tables come out with one table element per Word
// table, one row element per Word row and a rectangular grid in every table.
TEST(TableCorpus, TablesKeepTheirStructure) {
  Conversion cv;
  BRV_SKIP_WITHOUT_CORPUS();
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(BRV_CORPUS_DIR) / "docx")) {
    const std::string name = e.path().filename().string();
    if (name.find("table") != std::string::npos && e.path().extension() == ".docx") files.push_back(e.path());
  }
  ASSERT_GE(files.size(), 10u);
  const fs::path out = test::temp_dir();
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    word::Application app;
    auto doc = app.Documents()->Open(from_utf8(file.string()), word::OpenOptions{false, true});
    // Word's tables and rows, nested ones included.
    std::set<std::pair<int, int>> tables;
    int wordRows = 0;
    for (const auto& p : doc->Paragraphs()->Enumerate().items) {
      auto r = p->Range();
      if (r->Information(word::wd::wdWithInTable) == 0) continue;
      auto t = r->Tables()->Item(1);
      auto tr = t->Range();
      if (tables.insert({tr->Start(), tr->End()}).second) wordRows += tr->Rows()->Count();
    }
    TOpt o;
    o.OutputFormat = TOutputFormat::ofXML10;
    o.OutputEncoding = 65001;
    test::ConversionSetup setup;
    setup.resultFileName = (out / (file.stem().string() + ".html")).u16string();
    const test::Converted c = test::ConvertDocument(doc, app, o, std::move(setup));
    ASSERT_EQ(c.CodeOrThrow(), 0);
    EXPECT_EQ(c.stat->TablesErrorsCount, 0);
    pugi::xml_document x;
    ASSERT_TRUE(x.load_file(c.output.c_str(), pugi::parse_default | pugi::parse_doctype));
    const auto htmlTables = x.select_nodes("//table");
    EXPECT_EQ(htmlTables.size(), tables.size());
    int htmlRows = 0;
    for (const auto& t : htmlTables) {
      const std::vector<int> widths = RowWidths(t.node());
      htmlRows += static_cast<int>(widths.size());
      const int widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
      for (int w : widths) EXPECT_EQ(w, widest) << "uneven grid in a table";
    }
    EXPECT_EQ(htmlRows, wordRows);
  }
  ResetConversionContext(cv, nullptr, false);
  fs::remove_all(out);
}

}  // namespace
}  // namespace brv
