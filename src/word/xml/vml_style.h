#pragma once
// Lengths in a VML shape's style attribute ("width:72pt;height:1in;margin-left:3cm"), VML's
// truth values, and the picture a v:imagedata names.
#include <string_view>

#include "word/xml/ns.h"

namespace word::xml {

// The value of `key` in points (units pt, in, cm, mm, px, pc; a bare number is points);
// 0 when the key is absent.
float vml_style_length(std::string_view style, std::string_view key);

// A VML truth value ("t", "true", "on", "1"); Dflt when empty.
bool vml_on(std::string_view value, bool dflt);

// The attribute of a v:imagedata that names its picture's relationship: r:id, else o:relid,
// which means the same and which some writers use instead; empty when it names none.
pugi::xml_attribute vml_image_rel(const NsMap& ns, pugi::xml_node imagedata);

}  // namespace word::xml
