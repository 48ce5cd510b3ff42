#pragma once
// Colours as the editor settings keep them: a 32-bit value with red in the low byte, the
// system colours as 0xFF000000 plus their index, and two markers, "none" and "default".
// The stored settings use these numbers, so a settings file keeps its meaning.
#include <QColor>
#include <cstdint>
#include <string>
#include <vector>

namespace brv {

using TColor = std::int32_t;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                        clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                        clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                        clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                        clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF, clMedGray = 0xA4A0A0;

// System colours by index.
constexpr TColor SystemColor(int index) { return static_cast<TColor>(0xFF000000u | static_cast<std::uint32_t>(index)); }
inline constexpr TColor clWindow = SystemColor(5), clWindowText = SystemColor(8), clHighlight = SystemColor(13),
                        clHighlightText = SystemColor(14), clBtnFace = SystemColor(15);

// A colour as Qt draws it; none and default give Fallback. System colours come from the
// application's palette.
QColor ToQColor(TColor color, const QColor& fallback = QColor());
// An RGB colour as a stored value.
TColor FromQColor(const QColor& color);

// The colour names the colour boxes show, in their order: standard colours, then the
// system colours.
struct TNamedColor {
  TColor Value;
  const char16_t* Name;
  bool System;
};
const std::vector<TNamedColor>& NamedColors();
// The name of a colour of that list, empty for any other.
std::u16string ColorName(TColor color);

}  // namespace brv
