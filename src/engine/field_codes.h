#pragma once
// Reading the codes of Word fields.
#include <string>
#include <string_view>

namespace brv {

// The bookmark a REF field's code names ("REF name ..."); false when the code is
// no REF field or names nothing.
bool ParseRefField(std::u16string_view code, std::u16string& bookmarkName);

}  // namespace brv
