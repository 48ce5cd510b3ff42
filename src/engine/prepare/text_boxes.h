#pragma once
// Text boxes give their text to the walk: those of a floating group become frames like text
// boxes that stand alone (otherwise their text would go with the group), and those of an
// inline drawing leave it for the paragraphs after it.
#include "word/word.h"

namespace brv {

// Converts every text box among Group's members, in their order in the document, and answers
// how many became frames. A member that cannot stays in the group. Request exceptions pass on.
int ConvertGroupTextBoxes(word::Shape& group);

// Places the content of the text boxes of the document's inline drawings after their
// paragraphs (the drawing goes when nothing else is left of it) and answers how many text
// boxes gave theirs. Request exceptions pass on.
int PlaceInlineTextBoxes(word::Document& doc);

}  // namespace brv
