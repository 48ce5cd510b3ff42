/*
 * Converts the stored 32-bit colour values to Qt colours and back, and keeps the ordered list of
 * named colours that the colour boxes show. ToQColor sends the none and default markers to the
 * caller's fallback, system colours to the application palette through SystemQColor, and all other
 * values to an RGB triple taken byte by byte. FromQColor packs only red, green and blue, so it
 * never produces a system colour or a marker.
 */
#include "ui/editor/colors.h"

#include <QApplication>
#include <QPalette>

namespace brv {

namespace {

// The palette colour standing for a system colour index.
QColor SystemQColor(int index) {
  // The palette is read on every call, so a system colour follows palette changes made after
  // start-up.
  const QPalette p = QApplication::palette();
  // Several system indices share one palette role, for example 2, 13, 27 and 29 all give
  // Highlight, so different system colours can draw the same.
  switch (index) {
    case 0: return p.color(QPalette::Button);             // scroll bar
    case 1: return p.color(QPalette::Dark);               // desktop
    case 2: return p.color(QPalette::Highlight);          // active caption
    case 3: return p.color(QPalette::Mid);                // inactive caption
    case 4: return p.color(QPalette::Window);             // menu
    case 5: return p.color(QPalette::Base);               // window
    case 6: return p.color(QPalette::Shadow);             // window frame
    case 7: return p.color(QPalette::WindowText);         // menu text
    case 8: return p.color(QPalette::Text);               // window text
    case 9: return p.color(QPalette::HighlightedText);    // caption text
    case 10: return p.color(QPalette::Button);            // active border
    case 11: return p.color(QPalette::Button);            // inactive border
    case 12: return p.color(QPalette::Dark);              // application workspace
    case 13: return p.color(QPalette::Highlight);
    case 14: return p.color(QPalette::HighlightedText);
    case 15: return p.color(QPalette::Button);            // button face
    case 16: return p.color(QPalette::Dark);              // button shadow
    case 17: return p.color(QPalette::Disabled, QPalette::Text);
    case 18: return p.color(QPalette::ButtonText);
    case 19: return p.color(QPalette::Disabled, QPalette::WindowText);
    case 20: return p.color(QPalette::Light);             // button highlight
    case 21: return p.color(QPalette::Shadow);            // dark 3D shadow
    case 22: return p.color(QPalette::Midlight);          // 3D light
    case 23: return p.color(QPalette::ToolTipText);
    case 24: return p.color(QPalette::ToolTipBase);
    case 26: return p.color(QPalette::Link);              // hot light
    case 27: return p.color(QPalette::Highlight);
    case 28: return p.color(QPalette::Mid);
    case 29: return p.color(QPalette::Highlight);         // menu highlight
    case 30: return p.color(QPalette::Window);            // menu bar
    // Index 25, indices above 30 and any other index without a case fall back to the Window
    // colour.
    default: return p.color(QPalette::Window);
  }
}

}  // namespace

QColor ToQColor(TColor color, const QColor& fallback) {
  // The markers are checked first because they would otherwise pass as plain RGB values;
  // clDefault's low bytes, for example, would give black.
  if (color == clNone || color == clDefault) return fallback;
  const auto v = static_cast<std::uint32_t>(color);
  // A top byte of 0xFF marks a system colour, and only the low byte is taken as its index.
  // clWindow is SystemColor(5) = 0xFF000005, which gives index 5 and so the palette's Base colour.
  if ((v & 0xFF000000u) == 0xFF000000u) return SystemQColor(static_cast<int>(v & 0xFF));
  // Red sits in the low byte: clRed = 0x0000FF gives QColor(255, 0, 0), and clBlue = 0xFF0000
  // gives QColor(0, 0, 255).
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

TColor FromQColor(const QColor& color) {
  // Alpha is dropped and the channels are packed with red lowest, so QColor(255, 128, 0) becomes
  // 0x0080FF.
  return static_cast<TColor>(static_cast<std::uint32_t>(color.red()) | (static_cast<std::uint32_t>(color.green()) << 8) |
                             (static_cast<std::uint32_t>(color.blue()) << 16));
}

const std::vector<TNamedColor>& NamedColors() {
  // Built on the first call and returned by reference afterwards. The system entries are not in
  // index order; the order here is the order in which the colour boxes list them.
  static const std::vector<TNamedColor> colors = {
      {clBlack, u"Black", false},
      {clMaroon, u"Maroon", false},
      {clGreen, u"Green", false},
      {clOlive, u"Olive green", false},
      {clNavy, u"Navy blue", false},
      {clPurple, u"Purple", false},
      {clTeal, u"Teal", false},
      {clGray, u"Gray", false},
      {clSilver, u"Silver", false},
      {clRed, u"Red", false},
      {clLime, u"Lime", false},
      {clYellow, u"Yellow", false},
      {clBlue, u"Blue", false},
      {clFuchsia, u"Fuchsia", false},
      {clAqua, u"Aqua", false},
      {clWhite, u"White", false},
      {clMoneyGreen, u"Money green", false},
      {clSkyBlue, u"Sky blue", false},
      {clCream, u"Cream", false},
      {clMedGray, u"Medium gray", false},
      {SystemColor(0), u"Scrollbar", true},
      {SystemColor(1), u"Desktop background", true},
      {SystemColor(2), u"Active window title bar", true},
      {SystemColor(3), u"Inactive window title bar", true},
      {SystemColor(4), u"Menu background", true},
      {SystemColor(5), u"Window background", true},
      {SystemColor(6), u"Window frame", true},
      {SystemColor(7), u"Menu text", true},
      {SystemColor(8), u"Window text", true},
      {SystemColor(9), u"Active window title bar text", true},
      {SystemColor(10), u"Active window border", true},
      {SystemColor(11), u"Inactive window border", true},
      {SystemColor(12), u"Application workspace", true},
      {SystemColor(13), u"Selection background", true},
      {SystemColor(14), u"Selection text", true},
      {SystemColor(15), u"Button face", true},
      {SystemColor(16), u"Button shadow", true},
      {SystemColor(17), u"Dimmed text", true},
      {SystemColor(18), u"Button text", true},
      {SystemColor(19), u"Inactive window title bar text", true},
      {SystemColor(20), u"Button highlight", true},
      {SystemColor(21), u"Dark shadow 3D elements", true},
      {SystemColor(22), u"Highlight 3D elements", true},
      {SystemColor(23), u"Tooltip text", true},
      {SystemColor(24), u"Tooltip background", true},
      {SystemColor(27), u"Gradient Active Caption", true},
      {SystemColor(28), u"Gradient Inactive Caption", true},
      {SystemColor(26), u"Hot Light", true},
      {SystemColor(30), u"Menu Bar", true},
      {SystemColor(29), u"Menu Highlight", true},
  };
  return colors;
}

std::u16string ColorName(TColor color) {
  // A linear search where the first equal value wins; custom RGB values and the two markers give
  // an empty name.
  for (const auto& c : NamedColors())
    if (c.Value == color) return c.Name;
  return {};
}

}  // namespace brv
