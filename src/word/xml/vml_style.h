#pragma once
// Lengths in a VML shape's style attribute ("width:72pt;height:1in;margin-left:3cm"), and
// VML's truth values.
#include <string_view>

namespace word::xml {

// The value of `key` in points (units pt, in, cm, mm, px, pc; a bare number is points);
// 0 when the key is absent.
float vml_style_length(std::string_view style, std::string_view key);

// A VML truth value ("t", "true", "on", "1"); Dflt when empty.
bool vml_on(std::string_view value, bool dflt);

}  // namespace word::xml
