#pragma once
// Style rules and the element of each paragraph style.
#include <string>

#include "engine/word_format.h"

namespace brv {

// Level 0 of the formatting cache: what the document has in common. Without
// a style sheet every property counts as varying, so paragraphs carry their own.
void BuildDefaultStyleRules();

struct TagAndClass {
  std::string Element;
  std::string Class;  // "." + class name, or empty
};
// The block element of a paragraph: a heading element for outline levels 1 to 6,
// else the default element.
TagAndClass StyleToTagAndClass(const WordStyle& style, int outlineLevel, const std::string& defaultElement = "p");

}  // namespace brv
