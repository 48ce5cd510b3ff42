#pragma once
// The end of each part file when a document is split at headings: the naming stage
// numbered and named the parts ahead of the walk (naming/part_split.h); the walk
// finishes one at each splitting heading it meets, and the last at its end.
#include "engine/walk/structure.h"
#include "word/word.h"

namespace brv {

struct Conversion;

// Ends the current part when the walk meets a splitting heading (Heading): closes the
// open structures, writes its notes, footer and file, and opens the next part with
// its header.
void FinishPart(Conversion& cv, TExtParaInfo& ext, word::Paragraph& heading);

// Ends the last part when the walk is through: its notes and footer (its file is
// written by the driver). LastEnd is the end of the last paragraph.
void FinishLastPart(Conversion& cv, TExtParaInfo& ext, int lastEnd);

}  // namespace brv
