#include "engine/walk/column_sections.h"

#include <cmath>
#include <vector>

#include "engine/alg_state.h"
#include "engine/output/code_layout.h"
#include "engine/output/html_strings.h"
#include "services/debug_trace.h"

namespace brv {
namespace {

const TParagraphInfo& PrevInfo() { return State.ParaInfos[static_cast<std::size_t>(1 - State.ParaInfoIndex)]; }
const TParagraphInfo& CurInfo() { return State.ParaInfos[static_cast<std::size_t>(State.ParaInfoIndex)]; }

bool MultiColumn(int columns) { return columns > 1 && columns != kUndefined; }

// The same section's next column: same column count and page, and the text moved up.
bool NextColumn(const TParagraphInfo& prev, const TParagraphInfo& cur) {
  return cur.TextColumns == prev.TextColumns && cur.PageNumber == prev.PageNumber &&
         cur.VerticalPosition < prev.VerticalPosition;
}

}  // namespace

std::string ColgroupOfWidths(const std::vector<float>& widths) {
  double sum = 0;
  for (float w : widths) sum += w;
  std::string out = MakeOpenTag("colgroup");
  for (float w : widths) {
    const double share = sum > 0 ? w * 100.0 / sum : 0;
    // nearbyint rounds halves to even in the default rounding mode.
    const long percent = std::lrint(std::nearbyint(share));
    out += MakeOpenTag("col", "width", std::to_string(percent) + "%");
  }
  out += MakeCloseTag("colgroup");
  return out;
}

std::string ColumnWidthsColgroup(word::Paragraph& paragraph) {
  std::vector<float> widths;
  auto columns = paragraph.Range()->PageSetup()->TextColumns();
  for (int i = 1; i <= columns->Count(); ++i) widths.push_back(columns->Item(i)->Width());
  return ColgroupOfWidths(widths);
}

void CloseColumnSection(std::string& out) {
  if (!Opt().ParaClear.ProcessTextColumns) return;
  const TParagraphInfo& prev = PrevInfo();
  const TParagraphInfo& cur = CurInfo();
  if (!Opt().ParaClear.TableTextColumns) {
    if (prev.TextColumns != cur.TextColumns && MultiColumn(prev.TextColumns)) {
      DecIndent(1);
      out += BeginLine(MakeCloseTag("div"));
    }
    return;
  }
  if (MultiColumn(prev.TextColumns) && NextColumn(prev, cur)) {
    out += BeginLine(MakeCloseTag("td"));
  } else if (MultiColumn(prev.TextColumns) &&
             (prev.TextColumns != cur.TextColumns || prev.PageNumber != cur.PageNumber)) {
    DecIndent(1);
    out += BeginLine(MakeCloseTag("td") + MakeCloseTag("tr") + MakeCloseTag("table"));
  }
}

void OpenColumnSection(word::Paragraph* paragraph, std::string& out) {
  if (!Opt().ParaClear.ProcessTextColumns) return;
  const TParagraphInfo& prev = PrevInfo();
  const TParagraphInfo& cur = CurInfo();
  if (!Opt().ParaClear.TableTextColumns) {
    if (cur.TextColumns != prev.TextColumns && MultiColumn(cur.TextColumns)) {
      // CSS columns: an element every output format knows, which browsers set in columns.
      out += BeginLine("!") +
             MakeOpenTag("div", "style", CssDeclaration("column-count", std::to_string(cur.TextColumns), ""));
      IncIndent(1);
    }
    return;
  }
  if (MultiColumn(cur.TextColumns) && NextColumn(prev, cur)) {
    out += MakeOpenTag("td");
  } else if (MultiColumn(cur.TextColumns) &&
             (prev.TextColumns != cur.TextColumns || prev.PageNumber != cur.PageNumber)) {
    std::string colgroup;
    if (paragraph) {
      try {
        colgroup = ColumnWidthsColgroup(*paragraph);
      } catch (const word::Error& e) {
        DebugOutError(u"Column widths not read", e);
      }
    }
    out += BeginLine("!") + MakeOpenTag("table", "width", "100%") + colgroup + MakeOpenTag("tr") +
           MakeOpenTag("td");
    IncIndent(1);
  }
}

}  // namespace brv
