#pragma once
// What lies between two paragraphs: part boundaries, notes, structure changes.
#include <memory>
#include <string>
#include <vector>

#include "engine/naming/part_split.h"
#include "word/word.h"

namespace brv {

struct Conversion;

struct TExtParaInfo {
  TParagraphInfo2 Info;
  int PartStart = 0;
  bool RowEnd = false;
  std::shared_ptr<word::Paragraph> Paragraph;
  bool ShowProgress = false;
  // Per paragraph of the walk, whether links were added to its addresses before the
  // walk (see DetectHyperlinksAhead); empty when they are sought per paragraph.
  std::vector<signed char> LinksAddedAhead;
};

// Closes and opens the structures (tables, lists, column sections) between the
// previous and the current paragraph and places Between in the middle. Sets
// RowEnd for a table row's end mark. Without a paragraph every open structure
// is closed.
std::string EmitStructureTransitions(Conversion& cv, bool& rowEnd, word::Paragraph* paragraph,
                                     const std::string& between);


}  // namespace brv
