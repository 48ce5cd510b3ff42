#pragma once
// Reading the codes of Word fields: REF targets, words and quoted arguments of a
// code, and phonetic guides (EQ fields that put ruby text over their base text),
// which are written as ruby markup or as its emulation with span elements.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/formatting_types.h"

namespace brv {

struct Conversion;

// The bookmark a REF field's code names ("REF name ..."); false when the code is
// no REF field or names nothing.
bool ParseRefField(std::u16string_view code, std::u16string& bookmarkName);

// The N-th word (from 0) of a field code, or Default; a word is a run of ASCII
// letters, digits and "_" (so that a keyword can never hold a path).
std::u16string GetFieldCodeWord(std::u16string_view code, int n, std::u16string_view defaultValue = {});
// The double quote, the curly double quotes and the quotes Word keeps from older
// code pages.
bool IsFieldQuoteChar(char16_t c);
// Removes the backslash before every quote character.
std::u16string UnescapeFieldQuotes(std::u16string_view text);
// The first quoted argument of a code (XE "entry"), unescaped; empty when there is none.
std::u16string FieldCodeArgument(std::u16string_view code);

// The span form of ruby text: the container, the ruby text and the base text.
inline constexpr const char* kRubyContainerStyle = "display: inline-block; text-align: center;";
inline constexpr const char* kRubyTextStyle = "display: block; margin: 0;";
inline constexpr const char* kRubyBaseStyle = "display: block; width: auto;";

struct TPhoneticGuideParams {
  std::u16string BaseText;
  std::u16string RubyText;
  int Alignment = kUndefined;  // the jc switch's number
  int FontSize = kUndefined;   // ruby font size in points
  int Raise = 0;            // vertical offset in points
  std::u16string FontName;
};

// One switch of an EQ code: "\name number(argument)" or a quoted "\* "name:argument"".
struct TRTFLexem {
  int Kind = 1;
  std::u16string Name;
  int Number = 0;
  std::u16string Argument;
  bool Starred = false;
};

// Kinds of the known switches (0: a name not among them).
enum EqLexemeKind : int {
  kLexUnknown = 0,
  kLexJc = 2,
  kLexFont = 3,
  kLexHps = 4,
  kLexO = 5,
  kLexAlign = 6,  // ad, al, ar
  kLexDown = 7,
  kLexUp = 8,
  kLexS = 9,
};
constexpr std::uint16_t LexKinds(int kind) { return static_cast<std::uint16_t>(1u << kind); }

// Reads the switch at Pos; on success Pos moves behind it. Allowed is a set of kinds
// (LexKinds).
bool ReadEqLexeme(std::u16string_view text, std::size_t& pos, TRTFLexem& lexeme, std::uint16_t allowed);

// Reads a phonetic guide's code as Word writes it; TextSize is the font size of the
// text around the field in points (0 or kUndefined when unknown).
bool ParsePhoneticGuide(std::u16string_view code, TPhoneticGuideParams& params, int textSize);

// "center" for 0 and 1, "justify", "left", "right" for 2 to 4; empty otherwise.
const char* RubyAlignmentName(int alignment);

// The guide as ruby markup, or with the span emulation; marks in the conversion
// state what the style sheet and the closing warnings need to know.
std::string WriteRuby(Conversion& cv, const TPhoneticGuideParams& params, int textSize,
                      std::u16string_view textFontName);

}  // namespace brv
