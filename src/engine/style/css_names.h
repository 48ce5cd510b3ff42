#pragma once
// CSS class names made from Word style and list template names.
#include <string>
#include <string_view>

namespace brv {

struct Conversion;
struct ConversionInputs;

// One character of a class name as CSS writes it: ASCII letters and digits as
// they are, other ASCII (and everything with EscapeCharsCSS) as a six-digit
// escape, the rest in the output code page where it has the character.
std::string EscapeCssChar(const ConversionInputs& cv, char32_t c);

// The class name of a style. With escape: for the selector in a CSS rule;
// without: for the class attribute. Both name the same class, and blanks become
// "_" in both, so a name with a blank stays one class.
std::string StyleNameToClass(const ConversionInputs& cv, std::u16string_view name, bool escape);
// The same, appended to `out`.
void AppendStyleNameClass(const ConversionInputs& cv, std::string& out, std::u16string_view name, bool escape);

// Style-sheet text with the escape table's entities (font names, for instance)
// written as CSS escapes instead: neither a style element nor a .css file
// decodes entities, so "&amp;" there would reach the browser as it stands.
std::string EntitiesToCssEscapes(std::string_view text);

}  // namespace brv
