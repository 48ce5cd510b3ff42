#pragma once
// Tokenizers of the source editor's three languages, HTML (with style sheets and scripts
// embedded between the scheme tags), CSS and JavaScript. They work line by line on UTF-8
// bytes, the editor's own storage: every character that matters to the syntax is ASCII,
// and the other bytes simply belong to the token around them. What a line leaves open
// (a comment, a quoted value, an embedded block) is carried to the next line as an int.
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace brv {

enum class TLexLanguage { lxHtmlMulti, lxCss, lxJs };

// Style numbers: one block per language (32 to 39 are the editor's own styles).
namespace lexstyle {
enum Html { hText = 0, hComment, hEscape, hIdentifier, hKey, hSpace, hSymbol, hUndefKey, hValue, hCount };
enum Css {
  cComment = 16, cColor, cIdentifier, cKey, cNumber, cSpace, cString, cSymbol, cUndefProperty, cCountEnd
};
enum Js { jComment = 40, jIdentifier, jKey, jNumber, jSpace, jString, jSymbol, jCountEnd };
// The tags that open and close an embedded block: one style per scheme, from here on.
inline constexpr int kMarkerBase = 56;
}  // namespace lexstyle

// One embedded block: text from Start to End (both compared without regard to case) is
// lexed as Language; the two tags are shown in the scheme's marker style.
struct TLexScheme {
  std::string_view Start;
  std::string_view End;
  TLexLanguage Language;
};
// The schemes of the HTML highlighter, in the order they are tried.
const std::vector<TLexScheme>& HtmlSchemes();

// Receives the styled runs of a line, in order, covering every byte.
using TStyleSink = std::function<void(size_t length, int style)>;

// Lexes one line (with its line break, if any) starting in State (0 at the top of the
// text) and returns the state at its end.
int LexLine(TLexLanguage language, std::string_view line, int state, const TStyleSink& sink);

// Whether a name is a known HTML element, a known CSS property, a JavaScript keyword.
bool IsKnownHtmlTag(std::string_view name);
bool IsKnownCssProperty(std::string_view name);
bool IsJsKeyword(std::string_view name);

}  // namespace brv
