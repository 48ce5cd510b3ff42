#pragma once
// The walk stage (this folder): takes the prepared document; gives, paragraph by
// paragraph in output order, what lies between paragraphs (parts, notes, frames,
// columns, fields and scripts) to the body buffer, and each paragraph to the paragraph stage.
//
// The walk over stories and paragraphs in the order their HTML is generated.
#include <memory>

#include "engine/walk/structure.h"
#include "word/word.h"

namespace brv {

void ConvertStories();
void WalkRangeParagraphs(const std::shared_ptr<word::Paragraphs>& paragraphs, bool withProgress);
void ConvertNotes(word::Range& range);
void ConvertFootnotes(word::Range& range);
void ConvertEndnotes(word::Range& range);
void WriteHeader();
void WriteFooter();

}  // namespace brv
