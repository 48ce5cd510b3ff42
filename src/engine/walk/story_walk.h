#pragma once
// The walk stage (this folder): takes the prepared document; gives, paragraph by
// paragraph in output order, what lies between paragraphs (parts, notes, frames,
// columns) to the body buffer, and each paragraph to the paragraph stage.
//
// The walk over stories and paragraphs in the order their HTML is generated.
#include <memory>

#include "engine/walk/structure.h"
#include "word/word.h"

namespace brv {

struct Conversion;

void ConvertStories(Conversion& cv);
void WalkRangeParagraphs(Conversion& cv, const std::shared_ptr<word::Paragraphs>& paragraphs, bool withProgress);
void ConvertNotes(Conversion& cv, word::Range& range);
void ConvertFootnotes(Conversion& cv, word::Range& range);
void ConvertEndnotes(Conversion& cv, word::Range& range);
void WriteHeader(Conversion& cv);
void WriteFooter(Conversion& cv);

}  // namespace brv
