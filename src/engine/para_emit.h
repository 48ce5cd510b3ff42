#pragma once
// Writing one paragraph: block element, paragraph CSS, characters.
#include <string>

#include "word/word.h"

namespace brv {

std::string EmitParagraph(word::Paragraph& paragraph);
// The paragraph's HTML (nothing for a table row's end mark).
std::string ParagraphToHtml(word::Paragraph& paragraph);

}  // namespace brv
