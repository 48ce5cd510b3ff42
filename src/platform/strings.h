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

// ASCII-only helpers for keys, identifiers and protocol text.
bool ascii_equal_ci(std::string_view a, std::string_view b);
std::string ascii_lower(std::string_view text);

}  // namespace brv
