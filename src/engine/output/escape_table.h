#pragma once
// Every character of document text that reaches the output goes through one table
// that gives, per UTF-16 unit, the bytes to write in the output code page.
#include <string>
#include <string_view>

#include "engine/escape_entries.h"

namespace brv {

struct Conversion;
struct ConversionInputs;

void BuildEscapeTable(Conversion& cv);
// Sets one table entry (at most 10 bytes are kept).
void SetEscapeEntry(Conversion& cv, char16_t unit, std::string_view bytes);
std::string_view EscapeEntry(const ConversionInputs& cv, char16_t unit);

std::string EscapeText(const ConversionInputs& cv, std::u16string_view text);
// EscapeText(text) appended to out.
void AppendEscapedText(const ConversionInputs& cv, std::string& out, std::u16string_view text);
// User-written markup: "<", ">", "&", the double quote, CR and LF pass unchanged.
std::string EncodeMarkupText(Conversion& cv, std::u16string_view text);
// Bytes below 128 through the table, the others unchanged.
std::string EscapeAnsiText(const ConversionInputs& cv, std::string_view text);

}  // namespace brv
