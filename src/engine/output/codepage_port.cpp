#include "engine/output/codepage_port.h"

#include <map>
#include <mutex>

#include "platform/strings.h"

namespace brv {

std::uint32_t OutputCodePage(std::uint32_t outputEncoding) {
  if ((outputEncoding & 0xFF000000u) != 0) return kCodePageUtf8;
  const std::uint32_t cp = outputEncoding & 0xFFFFu;
  return cp == 0 ? static_cast<std::uint32_t>(SystemAnsiCodePage()) : cp;
}

std::optional<std::string> EncodeStrict(std::uint32_t codePage, std::u16string_view text) {
  std::string out;
  bool usedDefault = false;
  if (!EncodeText(codePage, text, out, &usedDefault) || usedDefault) return std::nullopt;
  return out;
}

std::string EncodeToCodePage(std::u16string_view text, std::uint32_t codePage) {
  std::string out;
  if (!EncodeText(codePage, text, out)) return to_utf8(text);
  return out;
}

std::u16string DecodeFromCodePage(std::string_view bytes, std::uint32_t codePage) {
  std::u16string out;
  if (!DecodeText(codePage, bytes, out)) return from_utf8(bytes);
  return out;
}

char CodePageDefaultChar(std::uint32_t codePage) {
  if (codePage == kCodePageUtf8 || codePage == kCodePageUtf7) return '?';
  // A code page's substitute never changes: each one's is asked for once per process.
  static std::mutex mutex;
  static std::map<std::uint32_t, char> known;
  std::lock_guard lock(mutex);
  if (const auto it = known.find(codePage); it != known.end()) return it->second;
  char c = '?';
  std::string out;
  bool usedDefault = false;
  if (EncodeText(codePage, u"\uFFFF", out, &usedDefault) && usedDefault && out.size() == 1) c = out[0];
  known.emplace(codePage, c);
  return c;
}

}  // namespace brv
