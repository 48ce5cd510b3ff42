/*
 * Reads lengths in a VML inline style and converts them to points, parses VML truth values, and
 * finds the attribute of a v:imagedata that names its picture's relationship.
 */
#include "word/xml/vml_style.h"

#include <cstdlib>
#include <string>

namespace word::xml {

bool vml_on(std::string_view value, bool dflt) {
  if (value.empty()) return dflt;
  // Anything else is false, including "f" and "True".
  return value == "t" || value == "true" || value == "on" || value == "1";
}

float vml_style_length(std::string_view style_view, std::string_view key) {
  const std::string style(style_view);
  const std::string k = std::string(key) + ":";
  size_t p = 0;
  // The key must start a declaration, so "margin-left" is not found inside "mso-margin-left".
  while ((p = style.find(k, p)) != std::string::npos) {
    if (p == 0 || style[p - 1] == ';' || style[p - 1] == ' ') break;
    // Skips this match and searches again.
    p += k.size();
  }
  if (p == std::string::npos) return 0.f;
  const char* v = style.c_str() + p + k.size();
  char* end = nullptr;
  // strtod skips spaces after the colon. With no number, x is 0 and `end` stays at the value.
  double x = std::strtod(v, &end);
  const std::string_view unit(end, std::min<size_t>(2, std::char_traits<char>::length(end)));
  // For example "1in" gives 72, "3cm" about 85.04 and "10px" 7.5; "pt" and unknown units leave the
  // number as it is.
  if (unit == "in") x *= 72;
  else if (unit == "cm") x *= 72 / 2.54;
  else if (unit == "mm") x *= 72 / 25.4;
  else if (unit == "px") x *= 0.75;
  else if (unit == "pc") x *= 12;
  return static_cast<float>(x);
}

pugi::xml_attribute vml_image_rel(const NsMap& ns, pugi::xml_node imagedata) {
  // r:id is preferred when both are present.
  if (pugi::xml_attribute id = attr(ns, imagedata, Ns::R, "id")) return id;
  return attr(ns, imagedata, Ns::O, "relid");
}

}  // namespace word::xml
