#pragma once
// The style element (or the link to the .css file), the CSS files it imports
// or includes, and the rules that depend on what the body used.
#include <string>

namespace brv {

struct Conversion;

// Builds the rules and the link or style element's surrounding text for the head.
void WriteStyleSheet(Conversion& cv);

// "@import" lines for the options' CSS files that exist, before the generated rules.
void WriteCssImports(Conversion& cv);
// The text of the options' CSS files that can be read, before the generated rules.
void IncludeCssFiles(Conversion& cv);

// A file's address as the result file sees it, and its "@import" line. Both
// names are absolute paths; nothing when either is too short to be one.
struct RelativeUrl {
  std::u16string Path;     // unencoded
  std::string ImportLine;  // empty when there is no address
};
RelativeUrl MakeRelativeUrl(Conversion& cv, const std::u16string& fileName, bool relative);

// The fixed rules added after the body: ruby, marked errors, headings and "p",
// inherited cell borders, lists, header and footer.
void AddExtraStyleRules(Conversion& cv);

}  // namespace brv
