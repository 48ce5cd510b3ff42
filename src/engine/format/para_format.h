#pragma once
// Paragraph formatting as CSS, and the paragraph writer.
#include <string>
#include <string_view>

#include "engine/formatting_types.h"
#include "engine/word_format.h"

namespace brv {

struct Conversion;

std::string ParagraphFormatToCss(Conversion& cv, const TParagraphInfo& base, const TParagraphInfo& info);
std::string SpaceBeforeToCss(const TParagraphInfo& info);
std::string SpaceAfterToCss(const TParagraphInfo& info);
bool SpaceBeforeDiffers(Conversion& cv, const TParagraphInfo& info, const TParagraphInfo& base);
bool SpaceAfterDiffers(Conversion& cv, const TParagraphInfo& info, const TParagraphInfo& base);
// The Normal style's paragraph and character formatting against the current
// cache levels, for the style sheet's "p" rule.
std::string NormalStyleToCss(Conversion& cv, const WordStyle& normal);
// Only blanks, tabs, line ends and complete tags.
bool IsOnlyTags(std::string_view text);

}  // namespace brv
