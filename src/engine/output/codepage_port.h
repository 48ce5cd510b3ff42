#pragma once
// The engine's view of code-page conversion: the escape table needs the exact
// answer "this code page has no byte form for this unit", and loaded text files
// need a plain conversion with the code page's substitute.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "services/codepages.h"

namespace brv {

// The code page that 8-bit output text is written in: the low 16 bits of the
// encoding value, 0 mapped to the system ANSI code page; UTF-16 output uses UTF-8.
std::uint32_t OutputCodePage(std::uint32_t outputEncoding);

// Bytes of one UTF-16 unit (or surrogate pair) in the code page; nothing when the
// code page cannot represent it or is unknown.
std::optional<std::string> EncodeStrict(std::uint32_t codePage, std::u16string_view text);

// Plain conversions; unrepresentable characters become the code page's substitute.
std::string EncodeToCodePage(std::u16string_view text, std::uint32_t codePage);
std::u16string DecodeFromCodePage(std::string_view bytes, std::uint32_t codePage);

// The code page's default character, one byte.
char CodePageDefaultChar(std::uint32_t codePage);

}  // namespace brv
