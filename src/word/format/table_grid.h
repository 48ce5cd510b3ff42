#pragma once
// Table grid arithmetic: where each cell of a row starts in w:tblGrid and how
// wide it is (Cell.Width, Cells.Width).
#include <cstddef>
#include <cstdint>
#include <vector>

#include <pugixml.hpp>

#include "word/format/props.h"

namespace word {

// w:tblGrid/w:gridCol widths in points (empty when the table has no grid).
std::vector<float> table_grid(pugi::xml_node tbl);

struct GridCell {
  pugi::xml_node tc;
  int32_t grid_start = 0;  // 0-based grid column where the cell begins
  int32_t span = 1;        // w:gridSpan
};

// The w:tc elements of a row (content controls and custom XML wrappers are
// looked through) with their grid positions; w:gridBefore counts first.
std::vector<GridCell> row_cells(pugi::xml_node tr);

// Width of a cell in points: the sum of its grid columns; without a usable
// grid, the cell's own w:tcW (points, or percent of `table_width`).
float cell_width(const std::vector<float>& grid, const GridCell& cell, const CellProps& props, float table_width);

// Where a cell lies in the grid and the width it asks for (w:tcW in points; 0 when
// it has none, or an automatic one).
struct CellExtent {
  int32_t start = 0;
  int32_t span = 1;
  float preferred = 0;
};

// The grid as Word lays it out from the declared one (points): widened to the last
// column a cell reaches, and, where a cell would have no width (columns without a
// width, or beyond the grid), given the cell's preferred width, else an equal share
// of what the table's width leaves (`table_width`, 0 when unknown), else the mean of
// the other columns. Columns with a width keep it; a column of no width inside a
// cell that has one stays as it is. At most kMaxGridColumns columns.
constexpr std::size_t kMaxGridColumns = 1 << 14;
std::vector<float> complete_grid(std::vector<float> grid, const std::vector<CellExtent>& cells, float table_width);

}  // namespace word
