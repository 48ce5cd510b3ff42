#pragma once
// Indentation of the generated code, the line-starting variants, and three small
// CSS value producers (line height, underline as bottom border, defined integers).
#include <cstdint>
#include <string>
#include <string_view>

namespace brv {

void IncIndent(int n = 1);
void DecIndent(int n = 1);
void ResetIndent();
std::string IndentSpaces(int n);
std::string LineIndent();
// "!" as text means: only the line break and the indentation.
std::string BeginLine(std::string_view text);
// BeginLine(text) with room for `more` bytes that the caller appends.
std::string BeginLineWithRoom(std::string_view text, std::size_t more);
std::string BeginLineWhenIndenting(std::string_view text);
std::string BeginContentLine(std::string_view text);
std::string DefinedIntToStr(int n);
std::string LineHeightToCss(int lineSpacing, int rule, int fontSize);
std::string UnderlineBorderStyle(int style);
std::string UnderlineBorderWidth(int style);
std::string UnderlineBorderValue(int style, std::uint32_t colour, bool& bordered);

}  // namespace brv
