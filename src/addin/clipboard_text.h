#pragma once
// The text of converted HTML as it goes on the clipboard: the output bytes read in
// their own encoding. UTF-16 output is read two bytes at a time in its byte order (so
// it is not cut at its first zero byte); a byte-order mark is removed only when the
// text begins with one.
#include <cstdint>
#include <string>
#include <string_view>

namespace brv {

std::u16string ClipboardTextFromOutput(std::string_view bytes, std::uint32_t encoding);

}  // namespace brv
