#pragma once
// Text set in several newspaper columns, written as a division with CSS columns or as
// a one-row table with one cell per column, as the paragraph options choose.
#include <string>

#include "word/word.h"

namespace brv {

struct Conversion;

// Steps of the structure transition between two paragraphs: they compare the
// previous and the current paragraph record and append to Out.
void CloseColumnSection(Conversion& cv, std::string& out);
void OpenColumnSection(Conversion& cv, word::Paragraph* paragraph, std::string& out);

// The colgroup of the column table: each column's share of the summed widths; Count,
// when given, receives the number of col elements.
std::string ColumnWidthsColgroup(Conversion& cv, word::Paragraph& paragraph, int* count = nullptr);
// The percentages of the widths (rounded, halves to even).
std::string ColgroupOfWidths(Conversion& cv, const std::vector<float>& widths);

}  // namespace brv
