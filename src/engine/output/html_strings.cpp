#include "engine/output/html_strings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/conversion.h"
#include "engine/output/codepage_port.h"
#include "engine/output/escape_table.h"
#include "engine/output/html_writer.h"
#include "platform/strings.h"
#include "services/utils.h"

namespace brv {
namespace {

std::string_view TrimBlanks(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

bool AllAsciiAlnum(std::string_view s) {
  for (char c : s)
    if (!IsAsciiAlnum(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::string ColorToHtml(std::uint32_t colour) {
  static const char kHex[] = "0123456789abcdef";
  std::string out(7, '#');
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t byte = (colour >> (8 * i)) & 0xFFu;  // red, green, blue
    out[static_cast<std::size_t>(1 + 2 * i)] = kHex[byte >> 4];
    out[static_cast<std::size_t>(2 + 2 * i)] = kHex[byte & 0xFu];
  }
  return out;
}

namespace {

// The text appended with each double quote written as "&quot;", the pieces between
// them at once.
void AppendQuoteEscaped(std::string& out, std::string_view text) {
  for (std::size_t quote = text.find('"'); quote != std::string_view::npos; quote = text.find('"')) {
    out.append(text.data(), quote);
    out += "&quot;";
    text.remove_prefix(quote + 1);
  }
  out += text;
}

}  // namespace

std::string QuoteEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendQuoteEscaped(out, text);
  return out;
}

std::string QuoteAttrValue(const ConversionInputs& cv, std::string_view value) {
  // An empty value keeps its quotes: `alt= border=0` reads as alt="border=0".
  if (cv.opt().NoAttrQuotes && !value.empty() && AllAsciiAlnum(value)) return std::string(value);
  std::string out;
  out.reserve(value.size() + 2);
  out += '"';
  AppendQuoteEscaped(out, value);
  out += '"';
  return out;
}

void AppendCssDeclaration(const ConversionInputs& cv, std::string& out, std::string_view name, std::string_view value,
                          std::string_view unit) {
  const std::string_view v = TrimBlanks(value);
  const std::string_view space = cv.Tokens.InlineStyleSpace;
  if (v == "0") unit = {};
  // The declaration is written in one piece; a list of them grows in few steps.
  const std::size_t at = out.size();
  const std::size_t size = name.size() + v.size() + unit.size() + 2 * space.size() + 2;
  if (out.capacity() < at + size) out.reserve(std::max<std::size_t>({at + size, 2 * out.capacity(), 96}));
  out.resize(at + size);
  char* p = out.data() + at;
  const auto put = [&p](std::string_view piece) {
    if (!piece.empty()) std::memcpy(p, piece.data(), piece.size());
    p += piece.size();
  };
  put(name);
  *p++ = ':';
  put(space);
  put(v);
  put(unit);
  *p++ = ';';
  put(space);
}

std::string CssDeclaration(const ConversionInputs& cv, std::string_view name, std::string_view value,
                           std::string_view unit) {
  std::string out;
  AppendCssDeclaration(cv, out, name, value, unit);
  return out;
}

std::string AlignmentName(int alignment) {
  switch (alignment) {
    case 0: return "left";
    case 1: return "center";
    case 2: return "right";
    case 3: return "justify";
    default: return {};
  }
}

void AppendBgColorAttr(const ConversionInputs& cv, std::uint32_t colour, std::string& tag) {
  tag += " bgcolor=" + QuoteAttrValue(cv, ColorToHtml(colour));
}

std::string PercentEncodedUrl(std::u16string_view path, std::string_view also) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : UrlEncodeUtf8(path)) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '"' || c == '<' || c == '>' || also.find(c) != std::string_view::npos) {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string FileUrl(std::u16string_view path) { return PercentEncodedUrl(path, "#?&"); }

bool IsEmptyElement(std::string_view name) {
  switch (name.size()) {
    case 2: return ascii_equal_ci(name, "hr") || ascii_equal_ci(name, "br");
    case 3: return ascii_equal_ci(name, "col") || ascii_equal_ci(name, "img");
    case 4: return ascii_equal_ci(name, "link") || ascii_equal_ci(name, "base") || ascii_equal_ci(name, "meta");
    default: return false;
  }
}

std::string TrimTagEnd(std::string_view text) {
  std::size_t e = text.size();
  while (e > 0 && (text[e - 1] == ' ' || text[e - 1] == '/' || text[e - 1] == '>')) --e;
  return std::string(text.substr(0, e));
}

namespace {

std::string AddSecondAttribute(const ConversionInputs& cv, std::string_view name, const std::string& openTag,
                               std::string_view attr2, const std::string& value2) {
  std::string tag = TrimTagEnd(openTag);
  tag += ' ';
  tag += attr2;
  tag += '=';
  tag += QuoteAttrValue(cv, value2);
  if (IsEmptyElement(name))
    tag += cv.Tokens.EmptyTagEnd;
  else
    tag += '>';
  return tag;
}

}  // namespace

std::string MakeElement(const ConversionInputs& cv, std::string_view name, std::string_view content,
                        std::string_view attr1, std::string_view value1, std::string_view attr2,
                        std::string_view value2) {
  std::string open, end;
  MakeTag(cv, open, end, name, attr1, value1);
  if (!attr2.empty()) open = AddSecondAttribute(cv, name, open, attr2, std::string(value2));
  std::string out = open + EscapeAnsiText(cv, content);
  if (!IsEmptyElement(name)) out += end;
  return out;
}

std::string MakeElementW(const ConversionInputs& cv, std::string_view name, std::u16string_view content,
                         std::string_view attr1, std::u16string_view value1, std::string_view attr2,
                         std::u16string_view value2) {
  std::string open, end;
  MakeTagW(cv, open, end, name, attr1, value1);
  if (!attr2.empty()) open = AddSecondAttribute(cv, name, open, attr2, EscapeText(cv, value2));
  std::string out = std::move(open);
  AppendEscapedText(cv, out, content);
  if (!IsEmptyElement(name)) out += end;
  return out;
}

std::string MakeEmptyTag(const ConversionInputs& cv, std::string_view name) {
  return "<" + FormatTagName(cv, name) + cv.Tokens.EmptyTagEnd;
}

std::string MakeOpenTag(const ConversionInputs& cv, std::string_view name, std::string_view attrName,
                        std::string_view attrValue) {
  std::string open, end;
  MakeTag(cv, open, end, name, attrName, attrValue);
  return open;
}

std::string MakeCloseTag(const ConversionInputs& cv, std::string_view name) {
  std::string open, end;
  MakeTag(cv, open, end, name);
  return end;
}

int LoadTextFileForOutput(Conversion& cv, const std::string& fileName, std::string& text) {
  errno = 0;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return errno != 0 ? errno : ENOENT;
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return errno != 0 ? errno : EIO;

  const std::uint32_t encoding = cv.opt().OutputEncoding;
  const std::uint32_t cp = OutputCodePage(encoding);
  const bool utf16Output = (encoding & 0xFF000000u) != 0;
  auto u = [&](std::size_t i) { return static_cast<unsigned char>(raw[i]); };

  if (raw.size() >= 3 && u(0) == 0xEF && u(1) == 0xBB && u(2) == 0xBF) {
    raw.erase(0, 3);
    text = cp == 65001 ? raw : EncodeToCodePage(from_utf8(raw), cp);
    return 0;
  }
  if (raw.size() >= 2 && ((u(0) == 0xFF && u(1) == 0xFE) || (u(0) == 0xFE && u(1) == 0xFF))) {
    const bool bigEndian = u(0) == 0xFE;
    std::u16string wide;
    for (std::size_t i = 2; i + 1 < raw.size(); i += 2) {
      const char16_t lo = static_cast<char16_t>(bigEndian ? u(i + 1) : u(i));
      const char16_t hi = static_cast<char16_t>(bigEndian ? u(i) : u(i + 1));
      wide += static_cast<char16_t>(lo | (hi << 8));
    }
    text = EncodeToCodePage(wide, cp);
    return 0;
  }
  text = utf16Output ? to_utf8(DecodeFromCodePage(raw, static_cast<std::uint32_t>(SystemAnsiCodePage()))) : raw;
  return 0;
}

}  // namespace brv
