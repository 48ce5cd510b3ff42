#pragma once
// Turning a Word table into a regular grid of columns, spans and row heights.
#include <vector>

#include "engine/table_types.h"
#include "word/word.h"

namespace brv {

struct Conversion;

// Fills Info from the table; false (and a report item) when the grid could not be built.
bool AnalyseTable(Conversion& cv, word::Table& table, TTableInfo& info);
void AnalyseTableGrid(Conversion& cv, word::Table& table, TTableInfo& info, bool secondPass);
// Index of the edge within Tolerance of Value, searched from StartIndex; the value
// is inserted in order when no edge is close enough.
int AddToArray(std::vector<float>& edges, int startIndex, float tolerance, float value);
// Sum of the rounded widths of the row that holds the cell; 9999999 when one is unknown.
int GetRowWidth(const Conversion& cv, word::Cell& cell);

}  // namespace brv
