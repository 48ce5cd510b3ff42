#pragma once
// Whole text files as the platform's Unicode string list reads them: a byte-order mark
// chooses UTF-16LE, UTF-16BE or UTF-8; without one the bytes are ANSI text.
#include <string>
#include <string_view>
#include <vector>

namespace brv {

std::u16string decode_text(std::string_view bytes);
// Splits at CR LF, LF or CR; a final line break does not add an empty line.
std::vector<std::u16string> split_lines(std::u16string_view text);
// UTF-16LE bytes of text (no byte-order mark).
std::string utf16le_bytes(std::u16string_view text);
// The same appended to `out`.
void append_utf16le_bytes(std::string& out, std::u16string_view text);

}  // namespace brv
