/*
 * Stores clipboard entries in a list that holds at most one entry per format number, kept in the
 * order each format was first set. It also converts the CF_UNICODETEXT entry between a UTF-16
 * string and little-endian bytes that end in a NUL.
 */
#include "word/om/clipboard.h"

namespace word {

std::vector<uint32_t> VirtualClipboard::Formats() const {
  std::vector<uint32_t> out;
  for (const auto& e : entries_) out.push_back(e.format);
  return out;
}

const ClipboardEntry* VirtualClipboard::Get(uint32_t format) const {
  for (const auto& e : entries_)
    if (e.format == format) return &e;
  return nullptr;
}

void VirtualClipboard::Set(ClipboardEntry entry) {
  for (auto& e : entries_)
    if (e.format == entry.format) {
      e = std::move(entry);
      return;
    }
  entries_.push_back(std::move(entry));
}

std::u16string VirtualClipboard::UnicodeText() const {
  const ClipboardEntry* e = Get(CF_UNICODETEXT);
  if (!e) return {};
  std::u16string out;
  // Reads byte pairs with the low byte first and stops at the first NUL. An odd trailing byte is
  // ignored, so bytes 41 00 00 00 read as u"A".
  for (size_t i = 0; i + 1 < e->bytes.size(); i += 2) {
    char16_t c = static_cast<char16_t>(static_cast<unsigned char>(e->bytes[i]) |
                                       (static_cast<unsigned char>(e->bytes[i + 1]) << 8));
    if (c == 0) break;
    out += c;
  }
  return out;
}

void VirtualClipboard::SetUnicodeText(const std::u16string& text) {
  ClipboardEntry e;
  e.format = CF_UNICODETEXT;
  for (char16_t c : text) {
    e.bytes += static_cast<char>(c & 0xFF);
    e.bytes += static_cast<char>(c >> 8);
  }
  // Two zero bytes make the terminating NUL that UnicodeText() stops at.
  e.bytes += std::string(2, '\0');
  Set(std::move(e));
}

}  // namespace word
