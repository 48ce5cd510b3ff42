/*
 * Holds a document's theme colours and fonts and resolves w:themeColor and theme-font names
 * against them. The constructor loads Office's default colour scheme. parse then overwrites the
 * slots that the theme's clrScheme gives and reads the major and minor typefaces. After that,
 * map_colors takes the w:clrSchemeMapping of settings.xml, which decides the slots that
 * background1, text1, background2 and text2 stand for. color() and font() read this state, and
 * apply_tint_shade changes a colour's HSL luminance.
 */
#include "word/format/theme.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/strings.h"
#include "word/format/values.h"

namespace word {

namespace {

// Indexes follow the Slot enum (kDk1 .. kFolHlink), and kWordNames uses the same indexes.
constexpr std::array<std::string_view, 12> kSlotNames = {
    "dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6",
    "hlink", "folHlink"};
// w:themeColor / clrSchemeMapping spelling of the same slots.
constexpr std::array<std::string_view, 12> kWordNames = {
    "dark1", "light1", "dark2", "light2", "accent1", "accent2", "accent3", "accent4", "accent5",
    "accent6", "hyperlink", "followedHyperlink"};

// The local part of a qualified name (after its last colon).
std::string_view local_of(const char* qualified) {
  // "a:srgbClr" gives "srgbClr"; an unprefixed name comes back whole.
  const char* colon = std::strrchr(qualified, ':');
  return colon ? colon + 1 : qualified;
}

int slot_of_word_name(std::string_view name) {
  for (size_t i = 0; i < kWordNames.size(); ++i)
    if (kWordNames[i] == name) return static_cast<int>(i);
  return -1;
}

// The whole string must be hex with a value of at most 255. "99" gives 153/255 = 0.6, while "1FF",
// "9Z" and "" give nullopt.
std::optional<double> hex_byte(std::string_view s) {
  if (s.empty()) return std::nullopt;
  unsigned v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  if (ec != std::errc() || ptr != s.data() + s.size() || v > 255) return std::nullopt;
  return v / 255.0;
}

struct Hsl {
  double h, s, l;
};

// Channels and results are all in 0..1. Pure red (1,0,0) gives l 0.5, s 1 and h 0. A grey (max
// equals min) keeps h and s at 0.
Hsl to_hsl(double r, double g, double b) {
  double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double l = (mx + mn) / 2, h = 0, s = 0;
  double d = mx - mn;
  if (d > 1e-12) {
    s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    if (mx == r) h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    h /= 6;
  }
  return {h, s, l};
}

// The hue t arrives as h ± 1/3, between -1/3 and 4/3, so one wrap brings it into 0..1.
double hue_to_rgb(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 1.0 / 2) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

// It clamps before rounding, so 0.6 gives 153 and 1.02 gives 255.
int channel(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

}  // namespace

Theme::Theme() {
  // Office's default colour scheme, for documents without a theme part.
  const uint32_t defaults[kSlotCount] = {0x000000, 0xFFFFFF, 0x44546A, 0xE7E6E6, 0x4472C4, 0xED7D31,
                                         0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47, 0x0563C1, 0x954F72};
  // The defaults are written as RRGGBB and split into bytes for bgr().
  for (int i = 0; i < kSlotCount; ++i)
    colors_[i] = bgr((defaults[i] >> 16) & 0xFF, (defaults[i] >> 8) & 0xFF, defaults[i] & 0xFF);
}

Theme Theme::parse(const pugi::xml_document* theme, const pugi::xml_document* settings) {
  Theme t;
  if (theme) {
    auto root = theme->document_element();
    auto elements = child(root, "themeElements");
    if (auto scheme = child(elements, "clrScheme")) {
      // loaded_ is set only when a clrScheme exists; slots that the scheme omits keep Office's
      // defaults.
      t.loaded_ = true;
      // The slots in one pass over the scheme (the first of each name counts).
      std::array<pugi::xml_node, kSlotNames.size()> slots{};
      for (auto c = scheme.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const std::string_view local = local_of(c.name());
        for (size_t i = 0; i < kSlotNames.size(); ++i)
          if (local == kSlotNames[i]) {
            if (!slots[i]) slots[i] = c;
            break;
          }
      }
      for (size_t i = 0; i < kSlotNames.size(); ++i) {
        auto slot = slots[i];
        if (!slot) continue;
        std::optional<int32_t> c;
        if (auto srgb = child(slot, "srgbClr")) c = color_from_hex(attr(srgb, "val").value());
        else if (auto sys = child(slot, "sysClr")) c = color_from_hex(attr(sys, "lastClr").value());
        // An automatic or unreadable colour leaves the slot's default in place.
        if (c && *c != kColorAutomatic) t.colors_[i] = *c;
      }
    }
    if (auto fonts = child(elements, "fontScheme")) {
      auto read = [](pugi::xml_node font, std::u16string& latin, std::u16string& ea, std::u16string& cs) {
        latin = brv::from_utf8(attr(child(font, "latin"), "typeface").value());
        ea = brv::from_utf8(attr(child(font, "ea"), "typeface").value());
        cs = brv::from_utf8(attr(child(font, "cs"), "typeface").value());
      };
      read(child(fonts, "majorFont"), t.major_latin_, t.major_ea_, t.major_cs_);
      read(child(fonts, "minorFont"), t.minor_latin_, t.minor_ea_, t.minor_cs_);
    }
  }
  // The mapping is read even when no theme part exists, and then applies over the defaults.
  t.map_colors(settings);
  return t;
}

// mapping_ starts as bg1→lt1, t1→dk1, bg2→lt2, t2→dk2. Values use the kWordNames spelling
// ("light1"), and an unknown value keeps the default. The scan stops once all four keys were seen.
void Theme::map_colors(const pugi::xml_document* settings) {
  if (!settings) return;
  auto map = child(settings->document_element(), "clrSchemeMapping");
  const std::array<std::string_view, 4> keys = {"bg1", "t1", "bg2", "t2"};
  // One pass over the mapping's attributes, which usually starts with the four; the
  // first of each name counts.
  std::array<bool, 4> seen{};
  size_t found = 0;
  for (auto a = map.first_attribute(); a && found < keys.size(); a = a.next_attribute()) {
    const std::string_view local = local_of(a.name());
    for (size_t i = 0; i < keys.size(); ++i)
      if (local == keys[i]) {
        if (!seen[i]) {
          seen[i] = true;
          ++found;
          int slot = slot_of_word_name(a.value());
          if (slot >= 0) mapping_[i] = slot;
        }
        break;
      }
  }
}

// Any name not starting with "major" counts as minor. "majorHAnsi" gives the major Latin face,
// "minorEastAsia" the minor East Asian one and "minorBidi" the minor complex-script one. Any other
// suffix falls to Latin.
const std::u16string& Theme::font(std::string_view theme_font) const {
  bool major = theme_font.substr(0, 5) == "major";
  std::string_view rest = theme_font.size() > 5 ? theme_font.substr(5) : std::string_view{};
  if (rest == "EastAsia") return major ? major_ea_ : minor_ea_;
  if (rest == "Bidi") return major ? major_cs_ : minor_cs_;
  return major ? major_latin_ : minor_latin_;
}

// Only the four text and background names go through the mapping; "dark1" or "accent1" index their
// slots directly.
std::optional<int32_t> Theme::color(std::string_view theme_color) const {
  if (theme_color == "background1") return colors_[mapping_[0]];
  if (theme_color == "text1") return colors_[mapping_[1]];
  if (theme_color == "background2") return colors_[mapping_[2]];
  if (theme_color == "text2") return colors_[mapping_[3]];
  int slot = slot_of_word_name(theme_color);
  if (slot < 0) return std::nullopt;
  return colors_[slot];
}

int32_t Theme::apply_tint_shade(int32_t color, std::string_view tint, std::string_view shade) {
  if (color == kColorAutomatic) return color;
  auto t = hex_byte(tint);
  auto s = hex_byte(shade);
  if (!t && !s) return color;
  double r = (color & 0xFF) / 255.0, g = ((color >> 8) & 0xFF) / 255.0, b = ((color >> 16) & 0xFF) / 255.0;
  Hsl hsl = to_hsl(r, g, b);
  if (s) hsl.l = hsl.l * *s;
  if (t) hsl.l = hsl.l * *t + (1 - *t);
  double q = hsl.l < 0.5 ? hsl.l * (1 + hsl.s) : hsl.l + hsl.s - hsl.l * hsl.s;
  double p = 2 * hsl.l - q;
  // With no saturation, all three channels take the luminance directly, since the hue means
  // nothing there.
  if (hsl.s <= 1e-12) {
    r = g = b = hsl.l;
  } else {
    r = hue_to_rgb(p, q, hsl.h + 1.0 / 3);
    g = hue_to_rgb(p, q, hsl.h);
    b = hue_to_rgb(p, q, hsl.h - 1.0 / 3);
  }
  return bgr(channel(r), channel(g), channel(b));
}

}  // namespace word
