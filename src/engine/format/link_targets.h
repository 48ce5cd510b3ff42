#pragma once
// Where the document's links and anchors may go: which bookmarks still need an anchor
// element, and which addresses may be written as links at all.
#include <string>
#include <string_view>

namespace brv {

struct Conversion;

// Whether a bookmark still needs its anchor element.
bool NeedBookmarkAnchor(Conversion& cv, const std::u16string& name);

// Whether an address from the document may be written as a link. Addresses that
// run code or carry a page of their own ("javascript:", "vbscript:", "data:") are
// not: their text stays plain and a report item (once per address) says why.
bool AcceptLinkAddress(Conversion& cv, std::u16string_view address);
bool IsScriptAddress(std::u16string_view address);

}  // namespace brv
