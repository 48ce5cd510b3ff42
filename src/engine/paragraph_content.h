#pragma once
// Paragraph content helpers used while characters are written.
#include <string>

namespace brv {

// Whether a bookmark still needs its anchor element.
bool NeedBookmarkAnchor(const std::u16string& name);

}  // namespace brv
