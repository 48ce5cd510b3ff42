#pragma once
// Every character of document text that reaches the output goes through one table
// that gives, per UTF-16 unit, the bytes to write in the output code page.
#include <string>
#include <string_view>

namespace brv {

void BuildEscapeTable();
// Sets one table entry (at most 10 bytes are kept).
void SetEscapeEntry(char16_t unit, std::string_view bytes);
std::string_view EscapeEntry(char16_t unit);

std::string EscapeText(std::u16string_view text);
// User-written markup: "<", ">", "&", the double quote, CR and LF pass unchanged.
std::string EncodeMarkupText(std::u16string_view text);
// Bytes below 128 through the table, the others unchanged.
std::string EscapeAnsiText(std::string_view text);

}  // namespace brv
