#include "engine/table/table_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "base/exceptions.h"
#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/engine_messages.h"
#include "engine/format/formatting_reader.h"
#include "engine/output/skeleton.h"
#include "engine/word_walk.h"
#include "platform/strings.h"
#include "services/debug_trace.h"
#include "services/progress.h"

namespace brv {
namespace {

constexpr float kEdgeTolerance = 0.1f;

// A grid that Word's answers do not fit; the analysis ends with the report item.
struct GridMismatch : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Slot {
  int Span = 0;
  int Covered = 0;
};

struct CellPos {
  int Column = 0;
  int Row = 0;
  bool FirstInRow = false;
};

// Walk state of one pass.
struct TCurStateH {
  float X = 0;
  float Width = 0;
  int CellCount = -1;
  int Row = -1;
  int Column = 0;
  int NextColumn = 0;
  int CellsInRow = 0;
  std::vector<std::vector<Slot>> Grid;
  std::vector<CellPos> CellList;
  int FirstComplete = -1;
  int GridColumns = 0;
  bool SecondPass = false;
  std::vector<float> Edges;
  int LastColumnIndex = -1;
  int NestingLevel = 0;
  bool InRow = false;  // the current row's first cell (or covered slot) is met
};

bool IsUndefined(float v) { return v >= static_cast<float>(kUndefined) - 0.5f; }

std::u16string ActionText(const char* message, int number) { return EngineMsgFmt(message, {number}); }

void ShowAction(TProgressIndicator* progress, const char* message, int number) {
  if (progress) progress->SetActionText(ActionText, message, number);
}

// The trace line of an edge found or added; formatted only when the trace is on.
void TraceEdge(const char* what, float value, int index) {
  if (!IsDebugOutputEnabled()) return;
  char line[96];
  std::snprintf(line, sizeof line, "AddToArray %s Value - %0.2f, Index=%d", what, static_cast<double>(value), index);
  DebugOut(from_utf8(line));
}

// What the walk asks Word of one paragraph of the table, kept for the second pass,
// which asks the same of the same paragraphs.
struct ParagraphAnswers {
  std::optional<int> Nesting, CellCount, Column;
  std::optional<bool> Within, AtRowEnd;
  std::optional<int> StartCellCount;
  std::optional<float> CellWidth, RangeWidth;
  // Where the cell begins in its row (points): a row that skips grid columns before its
  // first cell (w:gridBefore) starts there, not at the table's left edge.
  float CellLeft = 0, RangeLeft = 0;
};

// The first cell or covered slot of a row: the row starts where it begins.
void StartRow(TCurStateH& h, float left) {
  if (h.InRow) return;
  h.InRow = true;
  if (left <= 0 || IsUndefined(left)) return;
  h.X = left;
  const int at = AddToArray(h.Edges, 0, kEdgeTolerance, left);
  if (h.SecondPass) {
    if (at <= 0 || at >= h.GridColumns) throw GridMismatch("row start outside the grid");
    h.Column = at;
  }
}

// One paragraph of the table's range, [Start, End) of its story; false ends the walk.
// Scratch is a range of that story, moved to each span the walk asks about.
bool AnalyseTableParagraph(TCurStateH& h, int rowCount, int start, int end, int n, ParagraphAnswers& a,
                           word::Range& scratch, TProgressIndicator* progress) {
  ShowAction(progress, "sProcessingTableParaD", n);
  const auto at = [&](int from, int to) -> word::Range& {
    scratch.SetRange(from, to);
    return scratch;
  };
  // The paragraph's range, and its start as a collapsed range.
  const auto paragraphRange = [&]() -> word::Range& { return at(start, end); };
  const auto startRange = [&]() -> word::Range& { return at(start, start); };
  // What Cells() answers of a range; where it refuses, the call throws what it does.
  const auto cellsOf = [](word::Range& r, bool withWidth) { return r.cells_answers_or_refuse(withWidth); };
  if (!a.Nesting) {
    const word::Range::CellsAnswers cells = cellsOf(paragraphRange(), false);
    a.Nesting = cells.nesting;
    a.CellCount = cells.count;
    if (cells.count > 0) a.Column = cells.first_column;
  }
  if (*a.Nesting != h.NestingLevel) return true;  // a nested table's paragraph
  if (*a.CellCount > 0) {
    if (*a.Column == h.LastColumnIndex) return true;  // a later paragraph of the same cell
    h.LastColumnIndex = *a.Column;
  } else {
    h.LastColumnIndex = 0;
  }
  if (h.SecondPass) {
    if (h.Row >= rowCount) return false;
    if (h.CellsInRow == h.GridColumns && h.FirstComplete < 0) h.FirstComplete = h.Row;
  }
  if (!a.Within) a.Within = startRange().Information(word::wd::wdWithInTable) != 0;
  const bool within = *a.Within;
  int rightEdge = h.Column;
  if (within && !a.StartCellCount) a.StartCellCount = cellsOf(startRange(), false).count;
  const auto atRowEnd = [&] {
    if (!a.AtRowEnd) a.AtRowEnd = startRange().Information(word::wd::wdAtEndOfRowMarker) != 0;
    return *a.AtRowEnd;
  };
  if (within && *a.StartCellCount > 0) {
    if (!a.CellWidth) {
      word::Range& cell = startRange();
      cell.Expand(word::wd::wdCell);
      const word::Range::CellsAnswers answers = cellsOf(cell, true);
      a.CellWidth = answers.width;
      a.CellLeft = answers.left;
    }
    StartRow(h, a.CellLeft);
    h.Width = *a.CellWidth;
    if (h.SecondPass) {
      if (IsUndefined(h.Width)) throw GridMismatch("undefined cell width");
      ++h.CellCount;
      h.CellList.push_back({h.Column, h.Row, h.CellsInRow == 0});
      ++h.CellsInRow;
      h.X += h.Width;
      rightEdge = AddToArray(h.Edges, h.Column, kEdgeTolerance, h.X);
      // Every edge must be one the first pass found, and a cell takes at least one column.
      if (rightEdge <= h.Column || rightEdge > h.GridColumns || h.Row < 0 || h.Row >= rowCount)
        throw GridMismatch("cell outside the grid");
      auto& row = h.Grid[static_cast<std::size_t>(h.Row)];
      row[static_cast<std::size_t>(h.Column)] = {rightEdge - h.Column, 1};
      for (int c = h.Column + 1; c < rightEdge; ++c) row[static_cast<std::size_t>(c)] = {0, 0};
    }
  } else if (within && !atRowEnd()) {
    if (!a.RangeWidth) {
      const word::Range::CellsAnswers answers = cellsOf(paragraphRange(), true);
      a.RangeWidth = answers.width;
      a.RangeLeft = answers.left;
    }
    StartRow(h, a.RangeLeft);
    h.Width = *a.RangeWidth;
    if (h.SecondPass) {
      if (IsUndefined(h.Width)) throw GridMismatch("undefined cell width");
      h.X += h.Width;
      rightEdge = AddToArray(h.Edges, h.Column, kEdgeTolerance, h.X);
      if (rightEdge < h.Column || rightEdge > h.GridColumns || h.Row < 0 || h.Row >= rowCount)
        throw GridMismatch("covered cell outside the grid");
      auto& row = h.Grid[static_cast<std::size_t>(h.Row)];
      for (int c = h.Column; c < rightEdge; ++c) row[static_cast<std::size_t>(c)] = {0, 1};
    }
  } else {
    h.X = 0;
    h.Width = 0;
    h.CellsInRow = 0;
    h.InRow = false;
    DebugOut(u"End Of Row");
    if (h.Row >= rowCount - 1) return false;
    ++h.Row;
    h.Column = 0;
    h.NextColumn = 0;
    return true;
  }
  if (h.SecondPass) {
    h.Column = rightEdge;
    return true;
  }
  if (IsUndefined(h.Width)) return false;
  h.X += h.Width;
  if (h.X != 0) AddToArray(h.Edges, 0, kEdgeTolerance, h.X);
  return true;
}

void ReportTableError(Conversion& cv, const std::string& what) {
  AddReportItem(cv, ReportKind::Processing, EngineMsgFmt("sErrorTableProc", {from_utf8(what)}));
}

}  // namespace

int AddToArray(std::vector<float>& edges, int startIndex, float tolerance, float value) {
  // Edges are compared in whole twips, the unit of the document's widths: as floats a
  // sum of widths misses by a little (50.1 is 50.0999985), and two edges a tenth of a
  // point apart would fall within a tenth of a point of each other.
  const auto twips = [](float points) { return std::llround(static_cast<double>(points) * 20.0); };
  const long long near = twips(tolerance), at = twips(value);
  std::size_t i = static_cast<std::size_t>(std::max(0, startIndex));
  for (; i < edges.size(); ++i) {
    if (std::llabs(twips(edges[i]) - at) < near) {
      TraceEdge("match", value, static_cast<int>(i));
      return static_cast<int>(i);
    }
    if (edges[i] >= value) break;
  }
  edges.insert(edges.begin() + static_cast<std::ptrdiff_t>(i), value);
  TraceEdge("added", value, static_cast<int>(i));
  return static_cast<int>(i);
}

namespace {

// One pass over the table's paragraphs; Answers keeps what Word said of each for
// the other pass.
// What both passes walk, read by the first: the table's range, its row count and
// its paragraphs.
struct TableWalk {
  std::shared_ptr<word::Range> Range;
  std::shared_ptr<word::Range> Scratch;  // moved to each place the walk asks about
  int RowCount = 0;
  bool ParagraphsRead = false;
  std::vector<std::pair<int, int>> Paragraphs;  // where each starts and ends
};

// A grid column in which no cell begins (every cell of it spans over it from the left)
// is no column of the written table: its width goes to the column on its left (on its
// right for the first), the spans over it shrink, and the width row is the first row
// that now has a cell in every column. A written grid column without a beginning cell
// is invalid in HTML5 and of no use elsewhere.
//
// RowEnds: per row, the grid column after its last cell or covered slot; they become
// each row's shortfall against the written columns.
void DropColumnsWithoutCells(TTableInfo& info, const std::vector<CellPos>& cells, std::vector<int> rowEnds) {
  const int columns = static_cast<int>(info.ColumnEdges.size()) - 1;
  const auto shortfalls = [&info, &rowEnds](int count) {
    info.RowShortfall.clear();
    for (int end : rowEnds) info.RowShortfall.push_back(std::max(0, count - end));
  };
  shortfalls(columns);
  if (columns < 2 || cells.size() != info.Cells.size()) return;
  std::vector<bool> begun(static_cast<std::size_t>(columns), false);
  for (const CellPos& pos : cells)
    if (pos.Column >= 0 && pos.Column < columns) begun[static_cast<std::size_t>(pos.Column)] = true;
  // Kept[c]: how many kept columns lie before column c.
  std::vector<int> kept(static_cast<std::size_t>(columns) + 1, 0);
  for (int c = 0; c < columns; ++c) kept[c + 1] = kept[c] + (begun[static_cast<std::size_t>(c)] ? 1 : 0);
  const int remaining = kept[static_cast<std::size_t>(columns)];
  if (remaining == columns || remaining == 0) return;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int from = std::clamp(cells[i].Column, 0, columns);
    const int to = std::clamp(cells[i].Column + info.Cells[i].ColSpan, from, columns);
    info.Cells[i].ColSpan = std::max(1, kept[static_cast<std::size_t>(to)] - kept[static_cast<std::size_t>(from)]);
    const int skipped = std::clamp(from - info.Cells[i].Before, 0, from);
    info.Cells[i].Before = kept[static_cast<std::size_t>(from)] - kept[static_cast<std::size_t>(skipped)];
  }
  // Edge c + 1 closes column c; dropping a column removes the edge between it and its neighbour.
  std::vector<float> edges{info.ColumnEdges.front()};
  for (int c = 0; c < columns; ++c) {
    const bool keepEdge = c + 1 == columns ? true : begun[static_cast<std::size_t>(c + 1)] && kept[c + 1] > 0;
    if (keepEdge) edges.push_back(info.ColumnEdges[static_cast<std::size_t>(c) + 1]);
  }
  info.ColumnEdges = std::move(edges);
  std::vector<int> perRow;
  for (const CellPos& pos : cells) {
    if (pos.Row < 0) continue;
    if (perRow.size() <= static_cast<std::size_t>(pos.Row)) perRow.resize(static_cast<std::size_t>(pos.Row) + 1, 0);
    ++perRow[static_cast<std::size_t>(pos.Row)];
  }
  info.WidthRow = -1;
  for (std::size_t r = 0; r < perRow.size() && info.WidthRow < 0; ++r)
    if (perRow[r] == remaining) info.WidthRow = static_cast<int>(r);
  for (int& end : rowEnds) end = kept[static_cast<std::size_t>(std::clamp(end, 0, columns))];
  shortfalls(remaining);
}

void AnalyseGrid(Conversion& cv, word::Table& table, TTableInfo& info, bool secondPass,
                 std::vector<ParagraphAnswers>& answers, TableWalk& walk) {
  if (!walk.Range) {
    walk.Range = table.Range();
    walk.RowCount = walk.Range->Rows()->Count();
  }
  if (!walk.Scratch) walk.Scratch = walk.Range->Duplicate();
  const std::shared_ptr<word::Range>& range = walk.Range;
  const int rowCount = walk.RowCount;
  TCurStateH h;
  h.SecondPass = secondPass;
  h.NestingLevel = table.NestingLevel();
  h.Row = 0;
  if (!secondPass) {
    if (IsDebugOutputEnabled()) {
      DebugOut(u"CellCount=" + from_utf8(std::to_string(range->Cells()->Count())));
      DebugOut(u"RowCount=" + from_utf8(std::to_string(rowCount)));
    }
    info.ColumnEdges.assign(1, 0.0f);
    info.RowHeights.clear();
    if (cv.opt().TableClear.ProcessRowsHeight) {
      info.RowHeights.assign(static_cast<std::size_t>(rowCount), TRowInfo());
      try {
        WalkItems<word::Row>(*cv.Requests, table.Rows()->Enumerate(), [&](const auto& row, int index) {
          if (index < 1 || index > rowCount) return false;
          ShowAction(cv.Progress.get(), "sProcessingTableRow", index);
          const float height = row->Height();
          TRowInfo& r = info.RowHeights[static_cast<std::size_t>(index - 1)];
          if (height > 0 && !IsUndefined(height)) {
            r.Height = static_cast<int>(std::nearbyint(WordPointsToPixels(height, true)));
            r.HeightSet = row->HeightRule() != 0;
          }
          return true;
        });
      } catch (const ERequestException&) {
        throw;
      } catch (const std::exception&) {
        for (TRowInfo& r : info.RowHeights) r = TRowInfo();
      }
    }
    h.Edges = info.ColumnEdges;
  } else {
    h.Edges = info.ColumnEdges;
    h.GridColumns = static_cast<int>(info.ColumnEdges.size()) - 1;
    h.Grid.assign(static_cast<std::size_t>(std::max(0, rowCount)),
                  std::vector<Slot>(static_cast<std::size_t>(std::max(0, h.GridColumns))));
  }
  if (!walk.ParagraphsRead) {
    walk.Paragraphs = range->paragraph_spans();
    walk.ParagraphsRead = true;
  }
  // Each paragraph by its span, with the request check after each as every walk has.
  int n = 0;
  for (const auto& [start, end] : walk.Paragraphs) {
    ++n;
    if (static_cast<std::size_t>(n) >= answers.size()) answers.resize(static_cast<std::size_t>(n) + 1);
    if (!AnalyseTableParagraph(h, rowCount, start, end, n, answers[static_cast<std::size_t>(n)], *walk.Scratch,
                                cv.Progress.get()))
      break;
    if (RequestCheck(*cv.Requests)) break;
  }
  if (!secondPass) {
    info.ColumnEdges = h.Edges;
    return;
  }
  info.Cells.clear();
  for (const CellPos& pos : h.CellList) {
    TCellInfo cell;
    const auto& slot = h.Grid[static_cast<std::size_t>(pos.Row)][static_cast<std::size_t>(pos.Column)];
    cell.ColSpan = std::max(1, slot.Span);
    cell.RowSpan = 1;
    for (int r = pos.Row + 1; r < rowCount; ++r) {
      const auto& below = h.Grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(pos.Column)];
      if (below.Span != 0 || below.Covered != 1) break;
      ++cell.RowSpan;
    }
    cell.FirstInRow = pos.FirstInRow;
    // The grid columns a row skips before its first cell, which no cell covers.
    if (pos.FirstInRow) {
      const auto& row = h.Grid[static_cast<std::size_t>(pos.Row)];
      while (cell.Before < pos.Column && row[static_cast<std::size_t>(cell.Before)].Span == 0 &&
             row[static_cast<std::size_t>(cell.Before)].Covered == 0)
        ++cell.Before;
    }
    info.Cells.push_back(cell);
  }
  info.RowCount = rowCount;
  info.WidthRow = h.FirstComplete;
  std::vector<int> rowEnds;
  for (const std::vector<Slot>& row : h.Grid) {
    int end = 0;
    for (int c = 0; c < static_cast<int>(row.size()); ++c) {
      const Slot& slot = row[static_cast<std::size_t>(c)];
      if (slot.Span > 0) end = std::max(end, c + slot.Span);
      if (slot.Span == 0 && slot.Covered == 1) end = std::max(end, c + 1);
    }
    rowEnds.push_back(end);
  }
  DropColumnsWithoutCells(info, h.CellList, std::move(rowEnds));
}

}  // namespace

void AnalyseTableGrid(Conversion& cv, word::Table& table, TTableInfo& info, bool secondPass) {
  std::vector<ParagraphAnswers> answers;
  TableWalk walk;
  AnalyseGrid(cv, table, info, secondPass, answers, walk);
}

bool AnalyseTable(Conversion& cv, word::Table& table, TTableInfo& info) {
  info.Uniform = table.Uniform() != 0;
  info.NestingLevel = table.NestingLevel();
  info.Cells.clear();
  bool ok = false;
  try {
    std::vector<ParagraphAnswers> answers;
    TableWalk walk;
    AnalyseGrid(cv, table, info, false, answers, walk);
    AnalyseGrid(cv, table, info, true, answers, walk);
    info.ColumnCount = static_cast<int>(info.ColumnEdges.size()) - 1;
    if (IsDebugOutputEnabled()) {
      char line[96];
      std::snprintf(line, sizeof line, "Table. Uniform:%d, Columns=%d, Rows=%d", info.Uniform ? 1 : 0,
                    info.ColumnCount, info.RowCount);
      DebugOut(from_utf8(line));
    }
    ok = info.ColumnCount >= 1;
    if (!ok) ReportTableError(cv, "the table has no columns of any width");
  } catch (const ERequestException&) {
    throw;
  } catch (const WideException& e) {
    ReportTableError(cv, e.what());
  } catch (const std::exception& e) {
    ReportTableError(cv, e.what());
  }
  if (!ok) {
    info.WidthRow = 0;
    info.ColumnCount = kUndefined;
    info.Cells.clear();
  }
  info.Analysed = ok;
  return ok;
}

int GetRowWidth(const Conversion& cv, word::Cell& cell) {
  auto range = cell.Range();
  range->Expand(word::wd::wdRow);
  long long sum = 0;
  bool stopped = false;
  try {
    WalkItems<word::Cell>(*cv.Requests, range->Cells()->Enumerate(), [&](const std::shared_ptr<word::Cell>& c, int) {
      const float w = c->Width();
      if (IsUndefined(w)) {
        stopped = true;
        return false;
      }
      sum += std::lrint(w);
      return true;
    });
  } catch (const ERequestException&) {
    throw;
  } catch (const std::exception&) {
    stopped = true;
  }
  if (stopped || sum >= kUndefined) return kUndefined;
  return static_cast<int>(sum);
}

}  // namespace brv
