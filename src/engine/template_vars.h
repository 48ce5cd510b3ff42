#pragma once
// Template variables of part files and pictures.
#include <string>
#include <string_view>

namespace brv {

struct TParagraphInfo2;

// Expands the template variables of Text. Until part naming fills in variables,
// the text is returned as written.
std::u16string ExpandTemplate(std::u16string_view text, std::u16string_view templateName,
                              std::u16string_view fileName, const TParagraphInfo2* partInfo);

}  // namespace brv
