#pragma once
// The engine's only reader of paragraph and character formatting, and the cache
// levels that keep Word calls to the properties that vary.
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
void BuildParagraphReadOrder(bool readAll);
void BuildFontReadOrder(bool readAll, bool withLinks);

// Font level stack of the current table level: push copies the current level
// into the next one (the cache grows when needed); pop goes back.
void PushFontLevel();
void PopFontLevel();
TFontInfo& CurrentFontLevel();
const TFontReadRow& CurrentFontRow();
void PushParaLevel();
void PopParaLevel();
TParagraphInfo& CurrentParaLevel();
const TParaReadRow& CurrentParaRow();

// The fields that reading the ids of Row sets, taken from a record read from the
// same range with at least those ids.
void CopyParagraphIds(TParagraphInfo& to, const TParagraphInfo& from, const TParaReadRow& row);

// Merging one note's formatting into the document-wide record.
void MergeParagraphInfo(TParagraphInfo& acc, const TParagraphInfo& note);
void MergeFontInfo(TFontInfo& acc, const TFontInfo& note);

}  // namespace brv
