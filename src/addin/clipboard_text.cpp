/*
 * Turns converted output bytes into clipboard text: UTF-16 flags pick a two-byte decode in the
 * flagged order, other encodings go through DecodeText with a Latin-1 fallback, and one leading
 * byte-order mark is dropped.
 */
#include "addin/clipboard_text.h"

#include "services/codepages.h"

namespace brv {

std::u16string ClipboardTextFromOutput(std::string_view bytes, std::uint32_t encoding) {
  std::u16string text;
  constexpr std::uint32_t kUtf16Flags = kUtf16MsbFlag | kUtf16LsbFlag | kUtf16BeFlag | kUtf16LeFlag;
  if (encoding & kUtf16Flags) {
    const bool big_endian = (encoding & (kUtf16MsbFlag | kUtf16BeFlag)) != 0;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
      text.push_back(static_cast<char16_t>(big_endian ? (a << 8) | b : (b << 8) | a));
    }
  } else if (!DecodeText(encoding, bytes, text)) {
    // A code page that cannot be read here: the bytes as Latin-1, so nothing is lost.
    text.assign(bytes.begin(), bytes.end());
    // Where char is signed, a byte above 0x7F widens to a value like 0xFFE9; the cast through
    // unsigned char brings it back to 0x00E9.
    for (char16_t& c : text) c = static_cast<char16_t>(static_cast<unsigned char>(c));
  }
  if (!text.empty() && text.front() == 0xFEFF) text.erase(0, 1);
  return text;
}

}  // namespace brv
