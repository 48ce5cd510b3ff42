#pragma once
// Text boxes inside a floating group become frames like text boxes that stand alone:
// otherwise their text would go with the group when the floating shapes are deleted.
#include "word/word.h"

namespace brv {

// Converts every text box among Group's members, in their order in the document, adding to
// the counters of the floating-shapes pass. Request exceptions pass on.
void ConvertGroupTextBoxes(word::Shape& group, int& converted, int& failed);

}  // namespace brv
