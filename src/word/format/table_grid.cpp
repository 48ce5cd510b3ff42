/*
 * Reads a table's declared column widths, places each row's cells on that grid and works out
 * widths from it. table_grid turns each w:gridCol width into points; row_cells walks a row from
 * its w:gridBefore offset, looking through content-control and custom-XML wrappers, and gives
 * every w:tc its starting column and span. cell_width sums the grid columns a cell covers, falling
 * back to the cell's own w:tcW. complete_grid widens a declared grid to reach every cell, then
 * fills columns of no width from preferred widths, the table's leftover width or the mean column.
 */
#include "word/format/table_grid.h"

#include <algorithm>

#include "word/format/values.h"

namespace word {

// Siblings other than w:gridCol are skipped; a missing or negative w counts as 0, so the result
// has exactly one entry per w:gridCol.
std::vector<float> table_grid(pugi::xml_node tbl) {
  std::vector<float> grid;
  for (auto g = child(child(tbl, "tblGrid"), "gridCol"); g; g = g.next_sibling()) {
    if (g.type() != pugi::node_element || local_name(g.name()) != "gridCol") continue;
    grid.push_back(twips_to_pt(std::max(0.0, twips_attr(g, "w").value_or(0))));
  }
  return grid;
}

namespace {

// Content controls around cells nest only a few levels in real files.
constexpr int kMaxWrapperDepth = 32;

// `column` is shared by reference across the recursion, so cells inside wrappers keep counting
// from where the cells before them ended. Wrappers nested deeper than kMaxWrapperDepth contribute
// no cells.
void collect(pugi::xml_node parent, std::vector<GridCell>& out, int32_t& column, int depth = 0) {
  if (depth > kMaxWrapperDepth) return;
  for (auto c = parent.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view name = local_name(c.name());
    if (name == "tc") {
      GridCell cell;
      cell.tc = c;
      cell.grid_start = column;
      // A missing or zero w:gridSpan gives 1, and 5000 gives 1000.
      cell.span = std::clamp(static_cast<int32_t>(number_attr(child(child(c, "tcPr"), "gridSpan"), "val").value_or(1)),
                             1, 1000);
      // The cap keeps column plus any span (at most 2^20 + 1000) far below the int32 limit,
      // however many cells a row has.
      column = std::min(column + cell.span, 1 << 20);
      out.push_back(cell);
    } else if (name == "sdt" || name == "customXml" || name == "sdtContent") {
      collect(c, out, column, depth + 1);
    }
  }
}

}  // namespace

std::vector<GridCell> row_cells(pugi::xml_node tr) {
  std::vector<GridCell> out;
  int32_t column = std::clamp(
      static_cast<int32_t>(number_attr(child(child(tr, "trPr"), "gridBefore"), "val").value_or(0)), 0, 1000);
  collect(tr, out, column);
  return out;
}

// With grid {72, 36, 36}, a cell at 1 spanning 2 gives 72. A cell reaching past the grid, or
// covering only zero-width columns, uses w:tcW instead: 50 percent of a 400pt table gives 200.
// Automatic or missing gives 0.
float cell_width(const std::vector<float>& grid, const GridCell& cell, const CellProps& props, float table_width) {
  int32_t end = cell.grid_start + cell.span;
  if (!grid.empty() && end <= static_cast<int32_t>(grid.size())) {
    float sum = 0;
    for (int32_t i = cell.grid_start; i < end; ++i) sum += grid[static_cast<size_t>(i)];
    if (sum > 0) return sum;
  }
  if (props.width.type == WidthSpec::Points) return props.width.value;
  if (props.width.type == WidthSpec::Percent) return table_width * props.width.value / 100.0f;
  return 0;
}

namespace {

// A width Word's automatic layout gives a column when nothing says more.
constexpr float kAutomaticColumn = 72;
// A share narrower than this is no column a reader sees.
constexpr float kNarrowestShare = 1;

struct CellSpan {
  std::size_t begin = 0, end = 0;
  float sum = 0;
  int zeros = 0;
};

// The begin index is clamped to at least 0, the span to at least 1 and the end to the grid's size,
// so a cell lying wholly past the grid gets an empty range with sum 0 and zeros 0.
CellSpan span_of(const std::vector<float>& grid, const CellExtent& c) {
  CellSpan s;
  s.begin = static_cast<std::size_t>(std::max(0, c.start));
  s.end = std::min(grid.size(), s.begin + static_cast<std::size_t>(std::max(1, c.span)));
  for (std::size_t i = s.begin; i < s.end; ++i) {
    s.sum += grid[i];
    if (grid[i] <= 0) ++s.zeros;
  }
  return s;
}

}  // namespace

std::vector<float> complete_grid(std::vector<float> grid, const std::vector<CellExtent>& cells, float table_width) {
  const std::size_t declared = grid.size();
  std::size_t columns = declared;
  for (const CellExtent& c : cells)
    columns = std::max(columns, static_cast<std::size_t>(std::max(0, c.start)) + static_cast<std::size_t>(std::max(1, c.span)));
  // The grid grows only up to kMaxGridColumns, unless the declared grid is already longer; that
  // one is kept whole.
  grid.resize(std::min(columns, std::max(declared, kMaxGridColumns)), 0.f);
  for (float& w : grid) w = std::max(0.f, w);
  // A cell's preferred width fills the columns it has without a width.
  for (const CellExtent& c : cells) {
    const CellSpan s = span_of(grid, c);
    // A cell that already has some width and lies wholly within the declared grid leaves its zero
    // columns as they are. Cells are taken in order, so columns filled for one cell count as width
    // for later ones.
    if (s.zeros == 0 || (s.sum > 0 && s.end <= declared)) continue;
    // A cell asking for 144 over columns {72, 0, 0} gives each empty column (144 - 72) / 2 = 36.
    const float need = c.preferred - s.sum;
    if (need <= 0) continue;
    for (std::size_t i = s.begin; i < s.end; ++i)
      if (grid[i] <= 0) grid[i] = need / static_cast<float>(s.zeros);
  }
  // The columns of cells still without a width share the rest of the table's width.
  std::vector<bool> wanted(grid.size(), false);
  std::size_t count = 0;
  for (const CellExtent& c : cells) {
    const CellSpan s = span_of(grid, c);
    if (s.sum > 0) continue;
    for (std::size_t i = s.begin; i < s.end; ++i)
      if (!wanted[i]) wanted[i] = true, ++count;
  }
  if (count == 0) return grid;
  float total = 0;
  std::size_t known = 0;
  for (float w : grid)
    if (w > 0) total += w, ++known;
  // Say 200pt lies over 2 columns, with 2 more wanted. The share is the mean, 100, or 72 when no
  // column has a width. A 400pt table instead gives (400 - 200) / 2 = 100. A 210pt table with 20
  // wanted would give 0.5 each, under kNarrowestShare, so the mean is kept.
  float share = known > 0 ? total / static_cast<float>(known) : kAutomaticColumn;
  if (table_width > total && (table_width - total) / static_cast<float>(count) >= kNarrowestShare)
    share = (table_width - total) / static_cast<float>(count);
  for (std::size_t i = 0; i < grid.size(); ++i)
    if (wanted[i]) grid[i] = share;
  return grid;
}

}  // namespace word
