/*
 * Converts text between UTF-16 and code pages given by their Windows numbers, using ICU
 * converters. Each number maps to one or more ICU names; the first converter that opens is cached
 * for the thread. Every conversion resets that converter and sets its own error callback before
 * use. UTF-8, and code pages with no converter, go through the UTF-8 helpers instead.
 * OutputCodePage derives the code page from the output encoding option.
 */
#include "engine/codepage_port.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/strings.h"

namespace brv {
namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Names are tried in order, so a windows- table wins over a cp or ibm table of the same number.
// Example: 28591 to 28605 map to ISO-8859-1 to ISO-8859-15, so 28595 gives ISO-8859-5.
std::vector<std::string> IcuNamesFor(std::uint32_t cp) {
  switch (cp) {
    case 65001: return {"UTF-8"};
    case 65000: return {"UTF-7"};
    case 1200: return {"UTF-16LE"};
    case 1201: return {"UTF-16BE"};
    case 12000: return {"UTF-32LE"};
    case 12001: return {"UTF-32BE"};
    case 20127: return {"US-ASCII"};
    case 20866: return {"KOI8-R"};
    case 21866: return {"KOI8-U"};
    case 54936: return {"GB18030"};
    case 51932: case 20932: return {"EUC-JP"};
    case 51949: return {"EUC-KR"};
    case 50220: case 50221: case 50222: return {"ISO-2022-JP"};
    case 50225: return {"ISO-2022-KR"};
    case 52936: return {"HZ-GB-2312"};
    default: break;
  }
  if (cp >= 28591 && cp <= 28605) return {"ISO-8859-" + std::to_string(cp - 28590)};
  return {"windows-" + std::to_string(cp), "cp" + std::to_string(cp), "ibm-" + std::to_string(cp)};
}

// One converter per code page, opened on first use; conversions never overlap.
UConverter* ConverterFor(std::uint32_t cp) {
  // A code page that no name opens is cached as null, so the failed lookup is not repeated on
  // every call.
  thread_local std::map<std::uint32_t, ConverterPtr> cache;
  auto it = cache.find(cp);
  if (it != cache.end()) return it->second.get();
  UConverter* found = nullptr;
  for (const auto& name : IcuNamesFor(cp)) {
    UErrorCode err = U_ZERO_ERROR;
    UConverter* c = ucnv_open(name.c_str(), &err);
    if (U_SUCCESS(err) && c) {
      // With fallbacks off, a character that has only a one-way mapping counts as unmappable and
      // is not replaced by a look-alike.
      ucnv_setFallback(c, false);
      found = c;
      break;
    }
    if (c) ucnv_close(c);
  }
  cache.emplace(cp, ConverterPtr(found));
  return found;
}

}  // namespace

std::uint32_t SystemAnsiCodePage() { return 1252; }

std::uint32_t OutputCodePage(std::uint32_t outputEncoding) {
  // Any bit in the top byte selects UTF-8. Otherwise the low 16 bits are the code page, and 0
  // means the system's: 0x01000000 gives 65001, and 0x00010000 gives 1252.
  if ((outputEncoding & 0xFF000000u) != 0) return 65001;
  std::uint32_t cp = outputEncoding & 0xFFFFu;
  return cp == 0 ? SystemAnsiCodePage() : cp;
}

std::optional<std::string> EncodeStrict(std::uint32_t codePage, std::u16string_view text) {
  UConverter* c = ConverterFor(codePage);
  if (!c) return std::nullopt;
  UErrorCode err = U_ZERO_ERROR;
  // The stop callback turns the first unmappable character into a failure, so nullopt means the
  // text cannot be written in this code page. Text needing more than 64 bytes also fails, on
  // overflow.
  ucnv_reset(c);
  ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  if (U_FAILURE(err)) return std::nullopt;
  char buf[64];
  err = U_ZERO_ERROR;
  int32_t n = ucnv_fromUChars(c, buf, sizeof buf, reinterpret_cast<const UChar*>(text.data()),
                              static_cast<int32_t>(text.size()), &err);
  if (U_FAILURE(err) || err == U_STRING_NOT_TERMINATED_WARNING) {
    if (err != U_STRING_NOT_TERMINATED_WARNING) return std::nullopt;
  }
  return std::string(buf, static_cast<std::size_t>(n));
}

std::string EncodeToCodePage(std::u16string_view text, std::uint32_t codePage) {
  if (codePage == 65001) return to_utf8(text);
  UConverter* c = ConverterFor(codePage);
  if (!c) return to_utf8(text);
  UErrorCode err = U_ZERO_ERROR;
  ucnv_reset(c);
  ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
  // Four bytes per UTF-16 unit plus 16 is the first guess. On overflow, ICU returns the length it
  // needs, and the second pass converts into exactly that plus one.
  std::string out(text.size() * 4 + 16, '\0');
  err = U_ZERO_ERROR;
  int32_t n = ucnv_fromUChars(c, out.data(), static_cast<int32_t>(out.size()),
                              reinterpret_cast<const UChar*>(text.data()),
                              static_cast<int32_t>(text.size()), &err);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    out.resize(static_cast<std::size_t>(n) + 1);
    err = U_ZERO_ERROR;
    ucnv_reset(c);
    n = ucnv_fromUChars(c, out.data(), static_cast<int32_t>(out.size()),
                        reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                        &err);
  }
  if (U_FAILURE(err)) return {};
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::u16string DecodeFromCodePage(std::string_view bytes, std::uint32_t codePage) {
  if (codePage == 65001) return from_utf8(bytes);
  UConverter* c = ConverterFor(codePage);
  if (!c) return from_utf8(bytes);
  UErrorCode err = U_ZERO_ERROR;
  ucnv_reset(c);
  ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
  // Two UTF-16 units are reserved per byte, plus 16. A failed conversion returns an empty string.
  std::u16string out(bytes.size() * 2 + 16, u'\0');
  err = U_ZERO_ERROR;
  int32_t n = ucnv_toUChars(c, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                            bytes.data(), static_cast<int32_t>(bytes.size()), &err);
  if (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING) return {};
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Returns the converter's substitute when it is a single printable byte, else '?'.
char CodePageDefaultChar(std::uint32_t codePage) {
  UConverter* c = ConverterFor(codePage);
  if (!c) return '?';
  char sub[8];
  int8_t len = sizeof sub;
  UErrorCode err = U_ZERO_ERROR;
  ucnv_getSubstChars(c, sub, &len, &err);
  if (U_FAILURE(err) || len < 1) return '?';
  // Multi-byte substitutes (and the control-character one of some tables) fall back to "?".
  if (len != 1 || static_cast<unsigned char>(sub[0]) < 0x20) return '?';
  return sub[0];
}

}  // namespace brv
