#pragma once
// Wrapping of long lines of generated HTML.
#include <string>

namespace brv {

struct Conversion;

// Breaks the lines of Html that are wider than Threshold columns (less the
// current indentation). Breaks only at white space that is already there -
// between words or between a tag's attributes - so the page looks the same.
void WrapLines(Conversion& cv, std::string& html, int threshold);

}  // namespace brv
