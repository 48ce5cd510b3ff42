/*
 * Decodes whole text files into UTF-16, choosing the decoder from a leading byte-order mark, and
 * splits the result into lines. decode_text passes the bytes after the mark to decode_utf16 or
 * from_utf8, and passes unmarked bytes whole to ansi_to_wide. utf16le_bytes is a thin wrapper over
 * append_utf16le_bytes, which writes the reverse direction.
 */
#include "platform/text_file.h"

#include <bit>
#include <cstring>

#include "platform/ansi.h"
#include "platform/strings.h"

namespace brv {

namespace {

// Takes bytes.size()/2 units, so an odd trailing byte is dropped; when the requested order matches
// the machine's, one memcpy does the whole copy.
std::u16string decode_utf16(std::string_view bytes, bool big_endian) {
  std::u16string out(bytes.size() / 2, u'\0');
  if (big_endian == (std::endian::native == std::endian::big)) {
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
  }
  for (size_t i = 0; i < out.size(); ++i) {
    auto a = static_cast<unsigned char>(bytes[2 * i]);
    auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    // Example: bytes 0x41 0x00 read little-endian give b<<8|a = 0x0041.
    out[i] = static_cast<char16_t>(big_endian ? (a << 8 | b) : (b << 8 | a));
  }
  return out;
}

}  // namespace

std::u16string decode_text(std::string_view bytes) {
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') return decode_utf16(bytes.substr(2), false);
  if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') return decode_utf16(bytes.substr(2), true);
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return from_utf8(bytes.substr(3));
  return ansi_to_wide(bytes);
}

std::vector<std::u16string> split_lines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Example: "a\r\nb\n" yields "a" and "b"; "\n\n" yields two empty lines; empty text yields
    // none.
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    // A CR LF pair is consumed as one break.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string utf16le_bytes(std::u16string_view text) {
  std::string out;
  append_utf16le_bytes(out, text);
  return out;
}

void append_utf16le_bytes(std::string& out, std::u16string_view text) {
  const size_t at = out.size();
  out.resize(at + text.size() * 2);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out.data() + at, text.data(), text.size() * 2);
    return;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    out[at + 2 * i] = static_cast<char>(text[i] & 0xFF);
    out[at + 2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
}

}  // namespace brv
