#pragma once
// Reading the codes of Word fields.
#include <string>
#include <string_view>

namespace brv {

// The bookmark a REF field's code names ("REF name ..."); false when the code is
// no REF field or names nothing.
bool ParseRefField(std::u16string_view code, std::u16string& bookmarkName);

}  // namespace brv

namespace brv {

// The span form of ruby text: the container, the ruby text and the base text.
inline constexpr const char* kRubyContainerStyle = "display: inline-block; text-align: center;";
inline constexpr const char* kRubyTextStyle = "display: block; margin: 0;";
inline constexpr const char* kRubyBaseStyle = "display: block; width: auto;";

}  // namespace brv
