#include "platform/ansi.h"

#include <unicode/ucnv.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "platform/strings.h"

namespace brv {

namespace {

int initial_code_page() {
  if (const char* env = std::getenv("BRV_ANSI_CODE_PAGE")) {
    char* end = nullptr;
    long v = std::strtol(env, &end, 10);
    if (end != env && *end == '\0' && v > 0 && v < 65536) return static_cast<int>(v);
  }
  return 1252;
}

std::atomic<int>& code_page_setting() {
  static std::atomic<int> cp{initial_code_page()};
  return cp;
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter open_converter(int code_page) {
  UErrorCode status = U_ZERO_ERROR;
  std::string name = "windows-" + std::to_string(code_page);
  UConverter* c = ucnv_open(name.c_str(), &status);
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    name = "cp" + std::to_string(code_page);
    c = ucnv_open(name.c_str(), &status);
  }
  if (U_FAILURE(status)) return nullptr;
  return Converter(c);
}

bool all_ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool all_ascii(std::u16string_view s) {
  for (char16_t c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

int system_ansi_code_page() { return code_page_setting().load(); }
void set_system_ansi_code_page(int code_page) { code_page_setting().store(code_page); }

std::u16string code_page_to_wide(std::string_view text, int code_page) {
  if (all_ascii(text)) return std::u16string(text.begin(), text.end());
  if (code_page == 65001) return from_utf8(text);
  Converter conv = open_converter(code_page);
  if (!conv) {
    std::u16string out;
    for (char c : text) out.push_back(static_cast<unsigned char>(c));
    return out;
  }
  std::u16string out(text.size() * 2 + 4, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = ucnv_toUChars(conv.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                            static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) n = 0;
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string wide_to_code_page(std::u16string_view text, int code_page) {
  if (all_ascii(text)) return std::string(text.begin(), text.end());
  if (code_page == 65001) return to_utf8(text);
  Converter conv = open_converter(code_page);
  if (!conv) {
    std::string out;
    for (char16_t c : text) out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    return out;
  }
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setSubstChars(conv.get(), "?", 1, &status);
  status = U_ZERO_ERROR;
  std::string out(text.size() * 4 + 4, '\0');
  int32_t n = ucnv_fromUChars(conv.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                              static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) n = 0;
  out.resize(static_cast<size_t>(n));
  return out;
}

std::u16string ansi_to_wide(std::string_view text) { return code_page_to_wide(text, system_ansi_code_page()); }
std::string wide_to_ansi(std::u16string_view text) { return wide_to_code_page(text, system_ansi_code_page()); }

}  // namespace brv
