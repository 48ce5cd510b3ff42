#pragma once
// The format stage (this folder): takes Word's formatting of paragraphs, characters,
// cells and frames; gives the engine's formatting records, cached by level, and their
// CSS, for the paragraph and table stages as for the style sheet.
//
// The engine's only reader of paragraph and character formatting, and the cache
// levels that keep Word calls to the properties that vary.
#include "engine/conversion.h"
#include "engine/formatting_types.h"

namespace brv {

void ResetParagraphInfo(TParagraphInfo& info);
void ResetFontInfo(TFontInfo& info, bool boldUndefined);
void ClearFontLinkTexts(TFontInfo& info);
void SimplifyUnderline(int& underline);

// Whether a read row (element 0 is its count) lists the id.
template <class Row>
bool RowHas(const Row& row, int id) {
  for (int k = 1; k <= row[0] && k < static_cast<int>(row.size()); ++k)
    if (row[static_cast<std::size_t>(k)] == id) return true;
  return false;
}

// The rows of the current paragraph and font level, from that level's record.
void BuildParagraphReadOrder(Conversion& cv, bool readAll);
void BuildFontReadOrder(Conversion& cv, bool readAll, bool withLinks);
// Adds colour and underline (as the options ask for them) to the current font row:
// links added to a paragraph after the document-wide pass bring their style's values,
// which that pass did not see vary.
void ReadLinkStyleValues(Conversion& cv);

// Font level stack of the current table level: push copies the current level
// into the next one (the cache grows when needed); pop goes back.
// The current levels are asked for per character: they are read in place.
void PushFontLevel(Conversion& cv);
void PopFontLevel(Conversion& cv);
// The current font row once the rows have grown to the current level.
const TFontReadRow& GrownFontRow(TTableState& t);
inline TFontInfo& CurrentFontLevel(Conversion& cv) {
  TTableState& t = cv.CurTable();
  return t.FontInfos[static_cast<std::size_t>(t.FontLevel)];
}
inline const TFontReadRow& CurrentFontRow(Conversion& cv) {
  TTableState& t = cv.CurTable();
  if (static_cast<std::size_t>(t.FontLevel) >= t.FontReadOrder.size()) return GrownFontRow(t);
  return t.FontReadOrder[static_cast<std::size_t>(t.FontLevel)];
}
void PushParaLevel(Conversion& cv);
void PopParaLevel(Conversion& cv);
inline TParagraphInfo& CurrentParaLevel(Conversion& cv) {
  TTableState& t = cv.CurTable();
  return t.ParaInfos[static_cast<std::size_t>(t.ParaLevel)];
}
inline const TParaReadRow& CurrentParaRow(Conversion& cv) {
  TTableState& t = cv.CurTable();
  return t.ParaReadOrder[static_cast<std::size_t>(t.ParaLevel)];
}

// The fields that reading the ids of Row sets, taken from a record read from the
// same range with at least those ids.
void CopyParagraphIds(TParagraphInfo& to, const TParagraphInfo& from, const TParaReadRow& row);

// Merging one note's formatting into the document-wide record.
void MergeParagraphInfo(TParagraphInfo& acc, const TParagraphInfo& note);
void MergeFontInfo(TFontInfo& acc, const TFontInfo& note);

}  // namespace brv
