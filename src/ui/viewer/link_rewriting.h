#pragma once
// The built-in browser shows the editor's unsaved text from a temporary file. Relative
// links and pictures of that text belong to the folder of the file the text comes from,
// so before the text is written out its pictures, scripts and style sheets are pointed at
// that folder, a BASE element naming the folder is added when the text has none, and
// in-page anchors are pointed back at the temporary file (the BASE would send them to the
// folder). Pure text work: tested with tables, no browser needed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brv {

// The elements whose links are rewritten, as bits: IMG src, A href, SCRIPT src, LINK href.
enum TLinkKind : unsigned { lkImg = 1, lkAnchor = 2, lkScript = 4, lkLink = 8 };

// A URL that points into the temporary folder (not at the temporary file itself) or is
// relative; never an empty one, an in-page "#..." or a "javascript:" one.
bool UrlToBeRewritten(std::u16string_view url, std::u16string_view temp_folder_url,
                      std::u16string_view temp_file_url);

// The new value of one element's link, nothing when it stays. For anchors, Url is the
// link as the page resolves it (a "#..." or "?..." link already joined to the base).
std::optional<std::u16string> RewriteLinkUrl(TLinkKind kind, std::u16string_view url,
                                             std::u16string_view source_folder_url,
                                             std::u16string_view temp_folder_url,
                                             std::u16string_view temp_file_url);

struct TLinkRewriteResult {
  std::u16string Html;
  bool HadBase = false;    // the text has a BASE element of its own, left as it was
  bool BaseAdded = false;  // a BASE element naming the source folder was added
  bool HadHead = false;
};

// Rewrites the links of kinds Kinds (and adds the BASE element) in an HTML text.
TLinkRewriteResult RewriteDocumentLinks(std::u16string_view html, std::u16string_view source_folder_url,
                                        std::u16string_view temp_folder_url, std::u16string_view temp_file_url,
                                        unsigned kinds = lkImg | lkAnchor | lkScript | lkLink);

// One tag of an HTML text, as the rewriting finds them (comments, and the insides of
// scripts and style blocks, are passed over).
struct THtmlAttr {
  std::u16string Name;  // lower case
  size_t ValuePos = 0;  // the value's first character (after an opening quote)
  size_t ValueLen = 0;
  char16_t Quote = 0;   // '"', '\'' or 0 for an unquoted (or missing) value
  bool HasValue = false;
};
struct THtmlTag {
  size_t Start = 0, End = 0;  // "<" and one past ">"
  std::u16string Name;        // lower case; "/head" for an end tag, "!doctype" for the declaration
  std::vector<THtmlAttr> Attrs;
  const THtmlAttr* Attr(std::u16string_view name) const;
};
std::vector<THtmlTag> ScanHtmlTags(std::u16string_view html);

}  // namespace brv
