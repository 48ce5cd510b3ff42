#pragma once
// Reading paragraph and character formatting from Word objects into the
// engine's records, with the row of the current cache level.
#include "engine/formatting_types.h"
#include "engine/word_format.h"

namespace brv {

void ReadParagraphFormat(TParagraphInfo& info, word::Paragraph& paragraph);
void ReadRangeParagraphFormat(TParagraphInfo& info, word::Range& range);
void ReadStyleParagraphFormat(TParagraphInfo& info, const WordStyle& style);
// Reads the ids of the current font row (every id with ReadAll). Ids 8, 14 and 15
// need Range and do nothing without it.
void ReadFontFormat(TFontInfo& info, const word::FontValues& font, bool force, bool readAll,
                    bool* someUndefined = nullptr, word::Range* range = nullptr);
TPageMargins ReadPageMargins(word::Document& document);
int RoundPoints(float points);

}  // namespace brv
