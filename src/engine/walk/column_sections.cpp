/*
 * Sets off text that Word lays out in several newspaper columns, driven by changes from one
 * paragraph to the next. Both entry points compare the previous paragraph record with the current
 * one. Without the table option, a change to a multi-column count opens a div with CSS
 * column-count, and a change away from it closes the div. With the table option, a section becomes
 * a one-row table with one cell per column. The cell and column counters in cv.Walk carry the
 * table's state from the opening call to the closing one.
 */
#include "engine/walk/column_sections.h"

#include <cmath>
#include <vector>

#include "engine/conversion.h"
#include "engine/output/code_layout.h"
#include "engine/output/html_strings.h"
#include "services/debug_trace.h"

namespace brv {
namespace {

// ParaInfos holds two alternating records selected by ParaInfoIndex (0 or 1), so the other slot, 1
// - index, holds the previous paragraph's record.
const TParagraphInfo& PrevInfo(Conversion& cv) {
  return cv.Formatting.ParaInfos[static_cast<std::size_t>(1 - cv.Formatting.ParaInfoIndex)];
}
const TParagraphInfo& CurInfo(Conversion& cv) {
  return cv.Formatting.ParaInfos[static_cast<std::size_t>(cv.Formatting.ParaInfoIndex)];
}

// An undefined column count never counts as several columns, whatever its value.
bool MultiColumn(int columns) { return columns > 1 && columns != kUndefined; }

// The same section's next column: same column count and page, and the text moved up.
bool NextColumn(const TParagraphInfo& prev, const TParagraphInfo& cur) {
  return cur.TextColumns == prev.TextColumns && cur.PageNumber == prev.PageNumber &&
         cur.VerticalPosition < prev.VerticalPosition;
}

}  // namespace

// Each width becomes its percentage of the sum: widths 100 and 300 give 25% and 75%. Three equal
// widths give 33% each, which sums to 99. A zero or empty sum gives 0% for every column.
std::string ColgroupOfWidths(Conversion& cv, const std::vector<float>& widths) {
  double sum = 0;
  for (float w : widths) sum += w;
  std::string out = MakeOpenTag(cv, "colgroup");
  for (float w : widths) {
    const double share = sum > 0 ? w * 100.0 / sum : 0;
    // nearbyint rounds halves to even in the default rounding mode.
    const long percent = std::lrint(std::nearbyint(share));
    out += MakeOpenTag(cv, "col", "width", std::to_string(percent) + "%");
  }
  out += MakeCloseTag(cv, "colgroup");
  return out;
}

// Columns are read 1-based from the page setup of the paragraph's range; a word::Error from these
// reads is not caught here.
std::string ColumnWidthsColgroup(Conversion& cv, word::Paragraph& paragraph, int* count) {
  std::vector<float> widths;
  auto columns = paragraph.Range()->PageSetup()->TextColumns();
  for (int i = 1; i <= columns->Count(); ++i) widths.push_back(columns->Item(i)->Width());
  if (count) *count = static_cast<int>(widths.size());
  return ColgroupOfWidths(cv, widths);
}

void CloseColumnSection(Conversion& cv, std::string& out) {
  if (!cv.opt().ParaClear.ProcessTextColumns) return;
  const TParagraphInfo& prev = PrevInfo(cv);
  const TParagraphInfo& cur = CurInfo(cv);
  // The division form reacts only to a change of column count. When the count moves between two
  // multi-column values, the division closes here and the next one opens in OpenColumnSection.
  if (!cv.opt().ParaClear.TableTextColumns) {
    if (prev.TextColumns != cur.TextColumns && MultiColumn(prev.TextColumns)) {
      DecIndent(cv, 1);
      out += BeginLine(cv, MakeCloseTag(cv, "div"));
    }
    return;
  }
  // The next column of the same section ends only the current cell; the opening step starts the
  // next cell.
  if (MultiColumn(prev.TextColumns) && NextColumn(prev, cur)) {
    out += BeginLine(cv, MakeCloseTag(cv, "td"));
  } else if (MultiColumn(prev.TextColumns) &&
             (prev.TextColumns != cur.TextColumns || prev.PageNumber != cur.PageNumber)) {
    DecIndent(cv, 1);
    // Columns the text never reached get empty cells: a col element without a cell
    // beginning in its column is invalid in HTML5, and the text keeps its column's width.
    std::string empty;
    // A three-column table whose text filled two cells gets one empty cell here. When the widths
    // were not read, the column count is 0 and nothing is added.
    for (int n = cv.Walk.ColumnTableCells; n < cv.Walk.ColumnTableColumns; ++n)
      empty += MakeOpenTag(cv, "td") + MakeCloseTag(cv, "td");
    // Both counters go back to zero, so the next table starts fresh.
    cv.Walk.ColumnTableColumns = cv.Walk.ColumnTableCells = 0;
    out += BeginLine(cv, MakeCloseTag(cv, "td") + empty + MakeCloseTag(cv, "tr") + MakeCloseTag(cv, "table"));
  }
}

void OpenColumnSection(Conversion& cv, word::Paragraph* paragraph, std::string& out) {
  if (!cv.opt().ParaClear.ProcessTextColumns) return;
  const TParagraphInfo& prev = PrevInfo(cv);
  const TParagraphInfo& cur = CurInfo(cv);
  if (!cv.opt().ParaClear.TableTextColumns) {
    if (cur.TextColumns != prev.TextColumns && MultiColumn(cur.TextColumns)) {
      // CSS columns: an element every output format knows, which browsers set in columns.
      out += BeginLine(cv, "!") +
             MakeOpenTag(cv, "div", "style", CssDeclaration(cv, "column-count", std::to_string(cur.TextColumns), ""));
      IncIndent(cv, 1);
    }
    return;
  }
  // Same section, next column: a new cell, counted so that the close can pad the columns the text
  // never reached.
  if (MultiColumn(cur.TextColumns) && NextColumn(prev, cur)) {
    out += MakeOpenTag(cv, "td");
    ++cv.Walk.ColumnTableCells;
  } else if (MultiColumn(cur.TextColumns) &&
             (prev.TextColumns != cur.TextColumns || prev.PageNumber != cur.PageNumber)) {
    std::string colgroup;
    cv.Walk.ColumnTableColumns = 0;
    // The count starts at 1 for the cell opened below.
    cv.Walk.ColumnTableCells = 1;
    if (paragraph) {
      try {
        colgroup = ColumnWidthsColgroup(cv, *paragraph, &cv.Walk.ColumnTableColumns);
      } catch (const word::Error& e) {
        // Without widths the table has no colgroup and a column count of 0, so closing it adds no
        // empty cells.
        cv.Walk.ColumnTableColumns = 0;
        DebugOutError(u"Column widths not read", e);
      }
    }
    out += BeginLine(cv, "!") + MakeOpenTag(cv, "table", "width", "100%") + colgroup + MakeOpenTag(cv, "tr") +
           MakeOpenTag(cv, "td");
    IncIndent(cv, 1);
  }
}

}  // namespace brv
