#pragma once
// The document theme (word/theme/theme1.xml): font scheme and colour scheme,
// and the colour mapping of settings.xml (w:clrSchemeMapping).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace word {

class Theme {
 public:
  // An empty theme: no fonts, Office default colours.
  Theme();
  // theme: the parsed theme part (may be empty); settings: settings.xml (may be
  // empty) for w:clrSchemeMapping.
  static Theme parse(const pugi::xml_document* theme, const pugi::xml_document* settings);
  // Takes the colour mapping of settings.xml (may be empty) over this theme's colours.
  void map_colors(const pugi::xml_document* settings);

  // Typeface for a w:asciiTheme/w:hAnsiTheme/w:eastAsiaTheme/w:cstheme value
  // ("majorHAnsi", "minorEastAsia", ...); "" when the theme names none.
  const std::u16string& font(std::string_view theme_font) const;

  // BGR colour of a w:themeColor value ("accent1", "text1", "background2",
  // "hyperlink", ...), mapping text/background through clrSchemeMapping;
  // nullopt for unknown names.
  std::optional<int32_t> color(std::string_view theme_color) const;

  // Applies w:themeTint / w:themeShade (hex byte "99"; empty = none) to a BGR
  // colour by ECMA-376's luminance rules (HSL: tint moves toward white,
  // shade toward black).
  // True when a theme part supplied the colour scheme (not the built-in defaults).
  bool loaded() const { return loaded_; }

  static int32_t apply_tint_shade(int32_t bgr, std::string_view tint, std::string_view shade);

 private:
  enum Slot { kDk1, kLt1, kDk2, kLt2, kA1, kA2, kA3, kA4, kA5, kA6, kHlink, kFolHlink, kSlotCount };
  std::array<int32_t, kSlotCount> colors_{};
  // Scheme mapping for bg1, tx1, bg2, tx2 (slot indexes).
  std::array<int, 4> mapping_{kLt1, kDk1, kLt2, kDk2};
  bool loaded_ = false;
  std::u16string major_latin_, major_ea_, major_cs_;
  std::u16string minor_latin_, minor_ea_, minor_cs_;
};

}  // namespace word
