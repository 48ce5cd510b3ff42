#pragma once
// Conversions between the system's wide text (UTF-16) and the UTF-8 used at the
// operating-system boundary, and the case rules that Windows applies to wide text.
#include <string>
#include <string_view>

namespace brv {

// Invalid sequences become U+FFFD; nothing throws.
std::string to_utf8(std::u16string_view text);
std::u16string from_utf8(std::string_view text);

// Full Unicode case mapping (root locale), as the Windows wide-string functions do.
std::u16string wide_upper(std::u16string_view text);
std::u16string wide_lower(std::u16string_view text);
// Case-insensitive equality and ordering (Unicode case folding).
bool wide_equal_ci(std::u16string_view a, std::u16string_view b);
int wide_compare_ci(std::u16string_view a, std::u16string_view b);
// Full Unicode case folding: texts are equal without regard to case exactly when
// their foldings are equal.
std::u16string wide_fold(std::u16string_view text);

// ASCII-only helpers for keys, identifiers and protocol text. Inline: they are
// called often on short texts, from every library.
inline char ascii_lower_char(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

inline bool ascii_equal_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && ascii_lower_char(a[i]) != ascii_lower_char(b[i])) return false;
  return true;
}

inline std::string ascii_lower(std::string_view text) {
  std::string out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) out[i] = ascii_lower_char(text[i]);
  return out;
}

}  // namespace brv
