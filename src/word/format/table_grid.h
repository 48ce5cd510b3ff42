#pragma once
// Table grid arithmetic: where each cell of a row starts in w:tblGrid and how
// wide it is (Cell.Width, Cells.Width).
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

}  // namespace word
