#include "platform/strings.h"

#include <algorithm>

#include <unicode/unistr.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace brv {

// ASCII text (most names, numbers and markup) converts unit for unit, without ICU.
std::string to_utf8(std::u16string_view text) {
  std::string out;
  if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; })) {
    out.assign(text.begin(), text.end());
    return out;
  }
  icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(out);
  return out;
}

static std::u16string to_u16(const icu::UnicodeString& u) {
  return std::u16string(u.getBuffer(), static_cast<size_t>(u.length()));
}

std::u16string from_utf8(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::u16string(text.begin(), text.end());
  return to_u16(icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))));
}

std::u16string wide_upper(std::u16string_view text) {
  icu::UnicodeString u(text.data(), static_cast<int32_t>(text.size()));
  return to_u16(u.toUpper(icu::Locale::getRoot()));
}

std::u16string wide_lower(std::u16string_view text) {
  icu::UnicodeString u(text.data(), static_cast<int32_t>(text.size()));
  return to_u16(u.toLower(icu::Locale::getRoot()));
}

namespace {

char16_t fold_ascii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool all_ascii(std::u16string_view s) {
  for (char16_t c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

int wide_compare_ci(std::u16string_view a, std::u16string_view b) {
  // An ASCII unit folds to one ASCII unit, so while both sides are ASCII their folded
  // forms share the prefix and the first difference decides; anything else goes to ICU.
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  for (; i < n; ++i) {
    const char16_t ca = a[i], cb = b[i];
    if (ca >= 0x80 || cb >= 0x80) break;
    const char16_t fa = fold_ascii(ca), fb = fold_ascii(cb);
    if (fa != fb) return fa < fb ? -1 : 1;
  }
  if (i == n && all_ascii(a.substr(n)) && all_ascii(b.substr(n))) {
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  }
  UErrorCode status = U_ZERO_ERROR;
  int r = u_strCaseCompare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                           static_cast<int32_t>(b.size()), U_FOLD_CASE_DEFAULT, &status);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

std::u16string wide_fold(std::u16string_view text) {
  icu::UnicodeString u(text.data(), static_cast<int32_t>(text.size()));
  return to_u16(u.foldCase(U_FOLD_CASE_DEFAULT));
}

bool wide_equal_ci(std::u16string_view a, std::u16string_view b) {
  return wide_compare_ci(a, b) == 0;
}

}  // namespace brv
