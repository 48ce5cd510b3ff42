#include "word/format/table_grid.h"

#include <algorithm>

#include "word/format/values.h"

namespace word {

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

void collect(pugi::xml_node parent, std::vector<GridCell>& out, int32_t& column, int depth = 0) {
  if (depth > kMaxWrapperDepth) return;
  for (auto c = parent.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view name = local_name(c.name());
    if (name == "tc") {
      GridCell cell;
      cell.tc = c;
      cell.grid_start = column;
      cell.span = std::clamp(static_cast<int32_t>(number_attr(child(child(c, "tcPr"), "gridSpan"), "val").value_or(1)),
                             1, 1000);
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

}  // namespace word
