/*
 * Parses Word field codes by index scanning over UTF-16 views: a REF target, the N-th word, and
 * the first quoted argument with its escapes removed. For phonetic guides, ParsePhoneticGuide
 * calls ReadEqLexeme once per switch in a fixed order (jc, Font, hps, o or an alignment switch,
 * then s and up inside that argument) and fills TPhoneticGuideParams. WriteRuby turns those
 * parameters into ruby elements or into three nested spans, as the options choose, and flags in
 * the conversion state which form it used.
 */
#include "engine/format/field_codes.h"

#include <algorithm>
#include <climits>

#include <unicode/uchar.h>

#include "engine/conversion.h"
#include "engine/output/escape_table.h"
#include "engine/output/html_writer.h"

namespace brv {
namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsWordChar(char16_t c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == u'_'; }

void SkipBlanks(std::u16string_view text, std::size_t& i) {
  while (i < text.size() && text[i] == u' ') ++i;
}

// The quote characters that open or close an argument.
bool IsArgumentQuote(char16_t c) { return c == u'"' || c == 0x201C || c == 0x201D; }

struct LexemeDesc {
  std::u16string_view Name;
  int Kind;
};
// Names match exactly, case included, so "font" is unknown; the three alignment names share one
// kind.
constexpr LexemeDesc kLexemes[] = {
    {u"Font", kLexFont}, {u"ad", kLexAlign}, {u"al", kLexAlign}, {u"ar", kLexAlign}, {u"do", kLexDown},
    {u"hps", kLexHps},   {u"jc", kLexJc},    {u"o", kLexO},      {u"s", kLexS},      {u"up", kLexUp},
};

int LexemeKind(std::u16string_view name) {
  for (const LexemeDesc& d : kLexemes)
    if (d.Name == name) return d.Kind;
  return kLexUnknown;
}

// Allowed is a LexKinds bit set; kLexUnknown is bit 0, so an unknown name passes only when the
// caller includes that bit.
bool Allowed(std::uint16_t allowed, int kind) { return (allowed & LexKinds(kind)) != 0; }

// A font name that can stand between quotes in CSS without ending them, or the
// declaration, or the element around it.
bool IsSafeCssFontName(std::u16string_view name) {
  return std::none_of(name.begin(), name.end(), [](char16_t c) {
    return c == u'\'' || c == u'"' || c == u'\\' || c == u';' || c == u'<' || c == u'>' || c < 32;
  });
}

}  // namespace

bool ParseRefField(std::u16string_view code, std::u16string& bookmarkName) {
  bookmarkName.clear();
  std::size_t i = 0;
  if (i < code.size() && code[i] == 19) ++i;
  if (i < code.size() && code[i] == u' ') ++i;
  if (code.substr(i, 4) != u"REF ") return false;
  i += 4;
  while (i < code.size()) {
    const char16_t c = code[i];
    // Non-ASCII letters and digits count too, but a surrogate ends the name, so a character
    // outside the BMP stops it. Example: "REF Intro_2 \h" gives Intro_2, ending at the blank.
    if (!(IsWordChar(c) || (c > 0x7F && !(c >= 0xD800 && c <= 0xDFFF) && u_isalnum(c)))) break;
    bookmarkName += c;
    ++i;
  }
  return !bookmarkName.empty();
}

std::u16string GetFieldCodeWord(std::u16string_view code, int n, std::u16string_view defaultValue) {
  std::size_t i = 0;
  // Each pass skips separators (anything that is not an ASCII word character, backslashes
  // included) and then one word. Example: for "PAGEREF _Toc12 \h", n=1 gives _Toc12 and n=2 gives
  // h; a larger or a negative n gives Default.
  for (int word = 0;; ++word) {
    while (i < code.size() && !IsWordChar(code[i])) ++i;
    if (i >= code.size()) return std::u16string(defaultValue);
    const std::size_t start = i;
    while (i < code.size() && IsWordChar(code[i])) ++i;
    if (word == n) return std::u16string(code.substr(start, i - start));
  }
}

bool IsFieldQuoteChar(char16_t c) {
  return c == 34 || c == 147 || c == 148 || c == 171 || c == 187 || c == 0x201C || c == 0x201D;
}

std::u16string UnescapeFieldQuotes(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == u'\\' && i + 1 < text.size() && IsFieldQuoteChar(text[i + 1]))) out += text[i];
  return out;
}

std::u16string FieldCodeArgument(std::u16string_view code) {
  std::size_t open = 0;
  while (open < code.size() && !IsArgumentQuote(code[open])) ++open;
  if (open == 0 || open >= code.size()) return {};
  const std::u16string_view rest = code.substr(open + 1);
  for (std::size_t j = 0; j < rest.size(); ++j) {
    if (!IsArgumentQuote(rest[j])) continue;
    // An escaped quote belongs to the argument, unless only one character follows it.
    if (j > 0 && rest[j - 1] == u'\\' && j + 2 != rest.size()) continue;
    if (j == 0) return {};
    // Example: for XE "a\"b" the quote at 2 of the rest is escaped and skipped, the one at 4
    // closes, and a"b is returned; an empty pair gives empty.
    return UnescapeFieldQuotes(rest.substr(0, j));
  }
  return {};
}

bool ReadEqLexeme(std::u16string_view text, std::size_t& pos, TRTFLexem& lexeme, std::uint16_t allowed) {
  lexeme = TRTFLexem();
  std::size_t i = pos;
  SkipBlanks(text, i);
  if (i >= text.size() || text[i] != u'\\') return false;
  ++i;
  SkipBlanks(text, i);
  if (i < text.size() && text[i] == u'*') {
    lexeme.Starred = true;
    ++i;
    SkipBlanks(text, i);
  }
  if (i >= text.size()) return false;
  if (text[i] == u'"') {
    const std::size_t close = text.find(u'"', i + 1);
    if (close == std::u16string_view::npos) return false;
    const std::u16string_view inner = text.substr(i + 1, close - i - 1);
    const std::size_t colon = inner.find(u':');
    // Without a colon the whole text is the argument, and the empty name makes the kind
    // kLexUnknown.
    if (colon == std::u16string_view::npos) {
      lexeme.Argument.assign(inner);
    } else {
      lexeme.Name.assign(inner.substr(0, colon));
      lexeme.Argument.assign(inner.substr(colon + 1));
    }
    lexeme.Kind = LexemeKind(lexeme.Name);
    // Here Pos moves past the closing quote even when the kind is refused; the letter form leaves
    // Pos unchanged on every failure, since it checks the kind before reading on.
    pos = close + 1;
    return Allowed(allowed, lexeme.Kind);
  }
  if (!IsAsciiLetter(text[i])) return false;
  const std::size_t nameStart = i;
  while (i < text.size() && IsAsciiLetter(text[i])) ++i;
  lexeme.Name.assign(text.substr(nameStart, i - nameStart));
  lexeme.Kind = LexemeKind(lexeme.Name);
  if (!Allowed(allowed, lexeme.Kind)) return false;
  SkipBlanks(text, i);
  while (i < text.size() && IsAsciiDigit(text[i])) {
    // A run of digits too long for a number keeps the largest it can hold.
    const int digit = text[i] - u'0';
    lexeme.Number = lexeme.Number > (INT_MAX - digit) / 10 ? INT_MAX : lexeme.Number * 10 + digit;
    ++i;
  }
  if (i < text.size() && text[i] == u'(') {
    int depth = 0;
    std::size_t j = i;
    for (; j < text.size(); ++j) {
      if (text[j] == u'(') {
        ++depth;
      } else if (text[j] == u')' && --depth == 0) {
        break;
      }
    }
    if (j >= text.size()) return false;
    lexeme.Argument.assign(text.substr(i + 1, j - i - 1));
    i = j + 1;
  }
  pos = i;
  return true;
}

bool ParsePhoneticGuide(std::u16string_view code, TPhoneticGuideParams& params, int textSize) {
  params = TPhoneticGuideParams();
  std::size_t i = 0;
  // A field's code as the document keeps it may begin with its mark and blanks.
  if (i < code.size() && code[i] == 19) ++i;
  SkipBlanks(code, i);
  if (code.substr(i, 3) != u"EQ ") return false;
  i += 3;
  TRTFLexem lex;
  if (!ReadEqLexeme(code, i, lex, LexKinds(kLexJc))) return false;
  params.Alignment = lex.Number;
  if (!ReadEqLexeme(code, i, lex, LexKinds(kLexFont))) return false;
  params.FontName = lex.Argument;
  if (!ReadEqLexeme(code, i, lex, LexKinds(kLexHps))) return false;
  // hps counts half points; (n+1)/2 rounds up, e.g. 11 gives 6, and INT_MAX stays as it is so that
  // the addition cannot overflow.
  params.FontSize = lex.Number == INT_MAX ? lex.Number : (lex.Number + 1) / 2;
  if (!ReadEqLexeme(code, i, lex, LexKinds(kLexO))) return false;
  // When o has no argument of its own, it is taken from the alignment switch that follows, as in
  // \o\ad(...).
  if (lex.Argument.empty() && !ReadEqLexeme(code, i, lex, LexKinds(kLexAlign))) return false;
  const std::u16string overstrike = std::move(lex.Argument);
  std::size_t j = 0;
  if (!ReadEqLexeme(overstrike, j, lex, LexKinds(kLexS))) return false;
  if (!ReadEqLexeme(overstrike, j, lex, LexKinds(kLexUp))) return false;
  // An up of 22 over 10-point text gives a raise of 13; a smaller up gives 0, as does an unknown
  // size.
  params.Raise = (textSize == kUndefined || textSize == 0) ? 0 : std::max(lex.Number - textSize + 1, 0);
  params.RubyText = lex.Argument;
  SkipBlanks(overstrike, j);
  // The base text runs from after the comma or semicolon to the end of the argument.
  if (j >= overstrike.size() || (overstrike[j] != u',' && overstrike[j] != u';')) return false;
  params.BaseText = overstrike.substr(j + 1);
  return true;
}

const char* RubyAlignmentName(int alignment) {
  switch (alignment) {
    case 0:
    case 1:
      return "center";
    case 2:
      return "justify";
    case 3:
      return "left";
    case 4:
      return "right";
    default:
      return "";
  }
}

std::string WriteRuby(Conversion& cv, const TPhoneticGuideParams& params, int /*textSize*/,
                      std::u16string_view textFontName) {
  const TOpt& o = cv.opt();
  // Each declaration needs its option and a known, non-zero value; the same style serves both
  // output forms.
  std::string rubyStyle;
  bool sizeGiven = false;
  if (o.RubyClear.UseFontSize && params.FontSize != kUndefined && params.FontSize != 0) {
    rubyStyle += "font-size: " + std::to_string(params.FontSize) + "pt; ";
    sizeGiven = true;
  }
  // The font is written only when it differs from the surrounding text's font and cannot break out
  // of the quotes.
  if (params.FontName != textFontName && o.FontClear.ProcessName && !params.FontName.empty() &&
      IsSafeCssFontName(params.FontName))
    rubyStyle += "font-family: '" + EscapeText(cv, params.FontName) + "' ; ";
  if (params.Raise != 0 && params.Raise != kUndefined && o.ParaClear.ProcessLineSpacing)
    rubyStyle += (o.RubyClear.UseSpan ? "margin-bottom: " : "vertical-align: ") + std::to_string(params.Raise) + "pt; ";
  const std::string_view align = RubyAlignmentName(params.Alignment);
  // Negative alignments pass the unsigned test but map to an empty name; 0 and 1 (center) are
  // never written.
  if (static_cast<unsigned>(params.Alignment) > 1 && o.ParaClear.ProcessAlignment && !align.empty())
    rubyStyle += "text-align: " + std::string(align) + "; ";

  std::string html;
  std::string open, close;
  // Span form: the ruby-text block precedes the base block inside an inline-block, so it stands
  // above it; without an explicit size a small element shrinks it. DontIncludeStyles puts the
  // styles inline, otherwise the classes ruby, rt and rb are used.
  if (o.RubyClear.UseSpan) {
    cv.Styles.RubyStylesNeeded = true;
    const bool inline_ = o.DontIncludeStyles;
    std::string rubyOpen, rubyClose, baseOpen, baseClose;
    if (inline_) {
      MakeTag(cv, open, close, "span", "style", kRubyContainerStyle);
      MakeTag(cv, rubyOpen, rubyClose, "span", "style", kRubyTextStyle + rubyStyle);
      MakeTag(cv, baseOpen, baseClose, "span", "style", kRubyBaseStyle);
    } else {
      MakeTag(cv, open, close, "span", "class", "ruby");
      if (rubyStyle.empty())
        MakeTag(cv, rubyOpen, rubyClose, "span", "class", "rt");
      else
        MakeTag(cv, rubyOpen, rubyClose, "span", "class", "rt", "style", rubyStyle);
      MakeTag(cv, baseOpen, baseClose, "span", "class", "rb");
    }
    if (!sizeGiven) {
      std::string smallOpen, smallClose;
      MakeTag(cv, smallOpen, smallClose, "small");
      rubyOpen += smallOpen;
      rubyClose = smallClose + rubyClose;
    }
    html = open + rubyOpen + EscapeText(cv, params.RubyText) + rubyClose + baseOpen + EscapeText(cv, params.BaseText) +
           baseClose + close;
    return html;
  }
  // Element form: base text first, then rt wrapped in rp parentheses when UseRpTag; open and close
  // are reused for the rp tags, and only this form sets RubyUsed.
  std::string parenOpen, parenClose;
  if (o.RubyClear.UseRpTag) {
    MakeTag(cv, open, close, "rp");
    parenOpen = open + "(" + close;
    parenClose = open + ")" + close;
  }
  std::string rubyOpen, rubyClose, rtOpen, rtClose, rbOpen, rbClose;
  MakeTag(cv, rubyOpen, rubyClose, "ruby");
  if (rubyStyle.empty())
    MakeTag(cv, rtOpen, rtClose, "rt");
  else
    MakeTag(cv, rtOpen, rtClose, "rt", "style", rubyStyle);
  if (o.RubyClear.UseRbTag || IsXmlOutputFormat(o.OutputFormat)) MakeTag(cv, rbOpen, rbClose, "rb");
  html = rubyOpen + rbOpen + EscapeText(cv, params.BaseText) + rbClose + parenOpen + rtOpen +
         EscapeText(cv, params.RubyText) + rtClose + parenClose + rubyClose;
  cv.RubyUsed = true;
  return html;
}

}  // namespace brv
