#pragma once
// Numbered and bulleted paragraphs as nested ol/ul/li elements. What is open and which
// templates were met is the record's ListState (Conversion::Lists), kept by this stage.
#include <memory>
#include <string>
#include <string_view>

#include "word/word.h"

namespace brv {

struct Conversion;

struct TParagraphInfo;

// End tags of the list levels and items that end between the previous and the
// current paragraph. Returns the level that stays open for EmitListStructure.
int CloseLists(Conversion& cv, const TParagraphInfo& prev, const TParagraphInfo& cur, std::string& out);

// Open tags of the new levels and of the current paragraph's item.
void EmitListStructure(Conversion& cv, const TParagraphInfo& cur, int keep, word::Paragraph* paragraph,
                       std::string& out);

// Whether two list templates number differently (also when one is missing).
bool ListTemplatesDiffer(const word::ListTemplate* a, const word::ListTemplate* b);

// The number of one level (from 1) in a list text such as "2.c.": a single
// letter becomes its place in the alphabet, anything else stays as it is.
std::u16string ListNumberPart(std::u16string_view listText, int level);

}  // namespace brv
