#include "engine/style/css_names.h"

#include <algorithm>
#include <cstdio>

#include "engine/conversion.h"
#include "engine/output/escape_table.h"
#include "engine/output/html_writer.h"

namespace brv {
namespace {

std::string HexEscape(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\%06x", static_cast<unsigned>(c));
  return buf;
}

}  // namespace

std::string EscapeCssChar(const ConversionInputs& cv, char32_t c) {
  if (c < 128 && IsAsciiAlnum(static_cast<int>(c))) return std::string(1, static_cast<char>(c));
  if (c < 128 || cv.opt().EscapeCharsCSS) return HexEscape(c);
  std::u16string unit;
  if (c >= 0x10000) {
    unit += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    unit += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    unit += static_cast<char16_t>(c);
  }
  const std::string written = EscapeText(cv, unit);
  if (written.empty() || written[0] == '&') return HexEscape(c);
  return written;
}

void AppendStyleNameClass(const ConversionInputs& cv, std::string& out, std::u16string_view name, bool escape) {
  const std::size_t start = out.size();
  if (!escape) {
    AppendEscapedText(cv, out, name);
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), ' ', '_');
    return;
  }
  out.reserve(start + name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    char32_t c = name[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (name[i + 1] - 0xDC00);
      ++i;
    }
    if (c == u' ')
      out += '_';
    else if (c < 128 && IsAsciiAlnum(static_cast<int>(c)))
      out += static_cast<char>(c);  // what EscapeCssChar gives, without a string of its own
    else
      out += EscapeCssChar(cv, c);
  }
  // A class name must not begin with a digit.
  if (out.size() > start && out[start] >= '0' && out[start] <= '9')
    out.replace(start, 1, HexEscape(static_cast<unsigned char>(out[start])));
}

std::string StyleNameToClass(const ConversionInputs& cv, std::u16string_view name, bool escape) {
  std::string out;
  AppendStyleNameClass(cv, out, name, escape);
  return out;
}

std::string EntitiesToCssEscapes(std::string_view text) {
  static constexpr struct {
    std::string_view name;
    char32_t code;
  } kNamed[] = {{"amp", 38}, {"lt", 60}, {"gt", 62}, {"quot", 34}, {"apos", 39}, {"nbsp", 160}};
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) break;
    out.append(text, i, amp - i);
    const std::size_t semi = text.find(';', amp);
    char32_t code = 0;
    bool known = false;
    if (semi != std::string_view::npos && semi - amp <= 10) {
      const std::string_view body = text.substr(amp + 1, semi - amp - 1);
      if (body.size() > 1 && body[0] == '#') {
        const bool hex = body[1] == 'x' || body[1] == 'X';
        const std::string_view digits = body.substr(hex ? 2 : 1);
        known = !digits.empty();
        for (char d : digits) {
          int v = -1;
          if (d >= '0' && d <= '9') v = d - '0';
          else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
          else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
          if (v < 0 || code > 0x10FFFF) {
            known = false;
            break;
          }
          code = code * (hex ? 16 : 10) + static_cast<char32_t>(v);
        }
        known = known && code > 0 && code <= 0x10FFFF;
      } else {
        for (const auto& n : kNamed)
          if (body == n.name) {
            code = n.code;
            known = true;
          }
      }
    }
    if (known) {
      out += HexEscape(code);
      i = semi + 1;
    } else {
      out += '&';
      i = amp + 1;
    }
  }
  out.append(text, i, std::string_view::npos);
  return out;
}

}  // namespace brv
