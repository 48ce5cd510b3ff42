#pragma once
// Word's value conventions and the unit and enumeration conversions from
// WordprocessingML. Every conversion happens once, at the boundary: the
// property structs hold values in Word's units and numbers (points as float,
// colours 0x00BBGGRR, Word enumeration numbers).
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <pugixml.hpp>

namespace word {

// Word's "mixed or unknown" answer (wdUndefined).
inline constexpr int32_t kUndefined = 9999999;
// wdColorAutomatic (0xFF000000 as a signed value).
inline constexpr int32_t kColorAutomatic = -16777216;
// Word's Booleans.
inline constexpr int32_t kTrue = -1;
inline constexpr int32_t kFalse = 0;
inline int32_t word_bool(bool v) { return v ? kTrue : kFalse; }

inline float twips_to_pt(double twips) { return static_cast<float>(twips / 20.0); }
inline float half_points_to_pt(double hp) { return static_cast<float>(hp / 2.0); }
inline float eighths_to_pt(double e) { return static_cast<float>(e / 8.0); }
inline float emu_to_pt(double emu) { return static_cast<float>(emu / 12700.0); }
// A drawing's length as written in EMUs, in points at full precision (0 when unreadable).
double emu_pt(const char* v);

// Local name of an element or attribute ("w:b" -> "b"). Namespaces are matched
// by the caller's parser; formatting code compares local names only.
inline std::string_view local_name(const char* qualified) {
  // One pass: names are short, and most carry a prefix.
  const char* start = qualified;
  const char* p = qualified;
  for (; *p; ++p)
    if (*p == ':') start = p + 1;
  return {start, static_cast<size_t>(p - start)};
}
// First child element with the given local name, or an empty node.
pugi::xml_node child(pugi::xml_node parent, std::string_view local);
// Attribute by local name ("val" finds "w:val"), or an empty attribute.
pugi::xml_attribute attr(pugi::xml_node node, std::string_view local);

// The first attribute of each local name in `locals` (empty where none), read
// in one pass over the element's attributes.
template <size_t N>
std::array<pugi::xml_attribute, N> attrs(pugi::xml_node node, const std::array<std::string_view, N>& locals) {
  std::array<pugi::xml_attribute, N> found;
  for (auto a = node.first_attribute(); a; a = a.next_attribute()) {
    std::string_view n = local_name(a.name());
    for (size_t k = 0; k < N; ++k)
      if (n == locals[k]) {
        if (!found[k]) found[k] = a;
        break;
      }
  }
  return found;
}

// ST_OnOff: absent "val" is true; "1", "true", "on" true; "0", "false", "off" false.
bool on_off(pugi::xml_node element);
// A finite decimal number ("12", "-3.5", "+4"), blanks around allowed, clamped
// to +-1e9 so that it converts safely to int32 and float; nullopt otherwise.
std::optional<double> parse_number(std::string_view text);
// Integer attribute (also accepts a decimal point, as some producers write);
// nullopt when absent or not a number.
std::optional<double> number_attr(pugi::xml_node node, std::string_view local);
// Measurement attribute in twips that may carry a unit suffix ("1in", "2.5cm",
// "12pt", "10mm", "1pc", "1pi"); nullopt when absent or unreadable.
std::optional<double> twips_attr(pugi::xml_node node, std::string_view local);
// The same reading of a value's text: a number of twips, or a measure with its unit
// as Strict documents write them (ST_UniversalMeasure).
std::optional<double> twips_text(std::string_view text);
// The same readings of an attribute already found (nullopt when it is empty).
std::optional<double> number_value(pugi::xml_attribute a);
std::optional<double> twips_value(pugi::xml_attribute a);

// "RRGGBB" -> 0x00BBGGRR; "auto" -> kColorAutomatic; nullopt when not a colour.
std::optional<int32_t> color_from_hex(std::string_view text);
// 0x00BBGGRR <-> separate channels.
inline int32_t bgr(int r, int g, int b) { return (b << 16) | (g << 8) | r; }

// Enumeration conversions (OOXML token -> Word number).
int32_t underline_from_ooxml(std::string_view val);        // WdUnderline
int32_t line_style_from_ooxml(std::string_view val);       // WdLineStyle (borders)
int32_t line_width_from_eighths(int32_t eighths);          // nearest WdLineWidth (2..48), 0 for 0
int32_t texture_from_ooxml(std::string_view val);          // WdTextureIndex (w:shd/@w:val)
int32_t paragraph_alignment_from_jc(std::string_view val); // WdParagraphAlignment
int32_t row_alignment_from_jc(std::string_view val);       // WdRowAlignment 0/1/2
int32_t vertical_alignment_from_ooxml(std::string_view val);  // WdCellVerticalAlignment 0/1/3
int32_t highlight_from_ooxml(std::string_view val);        // WdColorIndex (0 none)
int32_t tab_alignment_from_ooxml(std::string_view val);    // WdTabAlignment
int32_t tab_leader_from_ooxml(std::string_view val);       // WdTabLeader
int32_t number_style_from_ooxml(std::string_view val);     // WdListNumberStyle

}  // namespace word
