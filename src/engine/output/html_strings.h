#pragma once
// Small text functions shared by every unit that writes HTML. All work on the
// engine's 8-bit output text unless a wide text is named.
#include <cstdint>
#include <string>
#include <string_view>

namespace brv {

struct Conversion;
struct ConversionInputs;

// "#" + six lower-case hex digits red, green, blue; red is in the low byte.
std::string ColorToHtml(std::uint32_t colour);
std::string QuoteEscape(std::string_view text);
std::string QuoteAttrValue(const ConversionInputs& cv, std::string_view value);
std::string CssDeclaration(const ConversionInputs& cv, std::string_view name, std::string_view value,
                           std::string_view unit);
// The same declaration appended to `out`.
void AppendCssDeclaration(const ConversionInputs& cv, std::string& out, std::string_view name, std::string_view value,
                          std::string_view unit);
// "left", "center", "right", "justify" for 0 to 3; empty for anything else, so
// that no "text-align" is written for alignments without a CSS word.
std::string AlignmentName(int alignment);
void AppendBgColorAttr(const ConversionInputs& cv, std::uint32_t colour, std::string& tag);
// UrlEncodeUtf8's address with controls, quotes, angle brackets and the characters
// of `also` percent-encoded as well.
std::string PercentEncodedUrl(std::u16string_view path, std::string_view also);
// A file's address as the result file sees it, percent-encoded where a file name's
// character would end or change the address or the markup around it.
std::string FileUrl(std::u16string_view path);
bool IsEmptyElement(std::string_view name);
std::string TrimTagEnd(std::string_view text);

std::string MakeElement(const ConversionInputs& cv, std::string_view name, std::string_view content,
                        std::string_view attr1 = {}, std::string_view value1 = {}, std::string_view attr2 = {},
                        std::string_view value2 = {});
std::string MakeElementW(const ConversionInputs& cv, std::string_view name, std::u16string_view content,
                         std::string_view attr1 = {}, std::u16string_view value1 = {}, std::string_view attr2 = {},
                         std::u16string_view value2 = {});
std::string MakeEmptyTag(const ConversionInputs& cv, std::string_view name);
std::string MakeOpenTag(const ConversionInputs& cv, std::string_view name, std::string_view attrName = {},
                        std::string_view attrValue = {});
std::string MakeCloseTag(const ConversionInputs& cv, std::string_view name);

// 0, or the errno of reading the file; Text is left alone on failure.
int LoadTextFileForOutput(Conversion& cv, const std::string& fileName, std::string& text);

}  // namespace brv
