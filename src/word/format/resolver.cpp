/*
 * Works out the effective formatting of paragraphs, runs, paragraph marks, list numbers, tables,
 * rows and cells in a WordprocessingML tree, then interns each result to a FormatId. It builds
 * each result as a cascade: document defaults, then table-style blocks, then list levels, then
 * paragraph and character style chains, then direct properties. The helpers in the anonymous
 * namespace parse single property elements such as colors, widths, borders, shading, frames and
 * fonts. Each apply_* function walks one w:*Pr element, overwriting fields and marking them in the
 * struct's set mask. Public FormatResolver methods first check a cache keyed by the node's pugixml
 * object pointer, build the cascade (through Impl for runs, table-style use and numbering), and
 * remember the answer. After the tree changes, callers must call invalidate or forget, or cached
 * IDs come back unchanged.
 */
#include "word/format/resolver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>

#include "platform/strings.h"
#include "word/numbering/numbering.h"

namespace word {

namespace {

// All pugixml handles to the same node share this internal pointer, so it identifies the node in
// every node-keyed cache whichever handle is passed; an empty node gives a null pointer.
const void* key(pugi::xml_node n) { return n.internal_object(); }

// Stores an answer unless the node is empty (an empty node is no identity).
void remember(NodeFormats& cache, pugi::xml_node n, FormatId id) {
  if (n) cache.insert(key(n), id);
}

// A missing attribute gives pugixml's empty value, so callers compare against their known words
// and fall to their default branch on absence.
std::string_view val(pugi::xml_node n) { return attr(n, "val").value(); }

// An explicit hex value wins unless it parses to kColorAutomatic. Otherwise a theme color
// reference is looked up and adjusted by tint and shade. An unknown theme name, or no theme
// attribute at all, yields kColorAutomatic. The attribute names are parameters so that both the
// foreground trio and the shading fill trio share this logic.
int32_t resolve_color_attrs(pugi::xml_node element, std::string_view val_attr, std::string_view theme_attr,
                            std::string_view tint_attr, std::string_view shade_attr, const Theme& theme) {
  std::string_view v = attr(element, val_attr).value();
  // A hex value equal to kColorAutomatic does not end the search, so a themeColor beside it still
  // applies.
  if (auto c = color_from_hex(v); c && *c != kColorAutomatic) return *c;
  if (auto t = attr(element, theme_attr)) {
    if (auto c = theme.color(t.value()))
      return Theme::apply_tint_shade(*c, attr(element, tint_attr).value(), attr(element, shade_attr).value());
  }
  return kColorAutomatic;
}

// Branches are tried in order: nil, percent (by type or by a trailing '%'), auto, then any other
// type (dxa, none or unrecognised) read as twips. If that last read fails, the default WidthSpec
// is returned unchanged.
WidthSpec parse_width(pugi::xml_node n) {
  WidthSpec w;
  std::string_view type = attr(n, "type").value();
  std::string_view raw = attr(n, "w").value();
  if (type == "nil") {
    w.type = WidthSpec::Nil;
  } else if (type == "pct" || (!raw.empty() && raw.back() == '%')) {
    w.type = WidthSpec::Percent;
    std::optional<double> pct;
    // Both spellings give the same share: w="50%" is read as 50 directly, while type="pct"
    // w="2500" gives 2500 / 50 = 50.
    if (!raw.empty() && raw.back() == '%') pct = parse_number(raw.substr(0, raw.size() - 1));
    else if (auto v = number_attr(n, "w")) pct = *v / 50.0;  // fiftieths of a percent
    // Beyond any meaningful share a hostile value is clamped.
    if (pct) w.value = static_cast<float>(std::clamp(*pct, -1000.0, 1000.0));
  } else if (type == "auto") {
    w.type = WidthSpec::Auto;
  } else if (auto v = twips_attr(n, "w")) {  // dxa, or absent type
    w.type = WidthSpec::Points;
    // For example, w="1440" with type dxa gives 72 points.
    w.value = twips_to_pt(*v);
  }
  return w;
}

// Value fields each have their own case. Every other RunField falls to the default branch and is
// copied as a boolean through flag/set_flag, so a new non-boolean field needs a case here or it
// would be copied as a flag.
void copy_field(RunProps& to, const RunProps& from, RunField f) {
  switch (f) {
    case RunField::VertAlign: to.vert_align = from.vert_align; break;
    case RunField::Underline: to.underline = from.underline; break;
    case RunField::UnderlineColor: to.underline_color = from.underline_color; break;
    case RunField::Size: to.size = from.size; break;
    case RunField::SizeCs: to.size_cs = from.size_cs; break;
    case RunField::Color: to.color = from.color; break;
    case RunField::Shading: to.shading = from.shading; break;
    case RunField::Spacing: to.spacing = from.spacing; break;
    case RunField::Position: to.position = from.position; break;
    case RunField::Scaling: to.scaling = from.scaling; break;
    case RunField::Highlight: to.highlight = from.highlight; break;
    case RunField::FontAscii: to.font_ascii = from.font_ascii; break;
    case RunField::FontHAnsi: to.font_hansi = from.font_hansi; break;
    case RunField::FontEastAsia: to.font_east_asia = from.font_east_asia; break;
    case RunField::FontCs: to.font_cs = from.font_cs; break;
    case RunField::CharStyle: to.char_style = from.char_style; break;
    default: to.set_flag(f, from.flag(f)); break;
  }
  // The field is marked set even when the copied value equals the default, so later levels and
  // lookups see it as specified.
  to.set.set(f);
}

// Layers a level's set fields over acc. With toggles on, a toggle field the level turns on flips
// acc's current value, and one the level turns off leaves the value alone. A toggle switched on by
// two style levels therefore ends off. Without toggles, every set field simply replaces acc's.
void merge_run(RunProps& acc, const RunProps& level, bool toggles) {
  // The fields the level sets, lowest first; a level sets a few of them.
  constexpr uint64_t kFields = (uint64_t{1} << static_cast<unsigned>(RunField::Count)) - 1;
  // bits &= bits - 1 clears the lowest set bit, so the loop runs once per set field, and
  // countr_zero names that field. For example, bits 0b10100 visits field 2, then field 4. The mask
  // above needs RunField::Count below 64 for its shift.
  for (uint64_t bits = level.set.bits & kFields; bits != 0; bits &= bits - 1) {
    auto f = static_cast<RunField>(std::countr_zero(bits));
    if (toggles && is_toggle(f)) {
      if (level.flag(f)) acc.set_flag(f, !acc.flag(f));
      // The field counts as specified at this level even when the level's value was off and acc's
      // value did not change.
      acc.set.set(f);
    } else {
      copy_field(acc, level, f);
    }
  }
}

// The theme attribute t is preferred, and is used only when it names a nonempty theme font.
// Otherwise the literal attribute a is used. With neither attribute usable, slot and the set mask
// are left as they were, so the inherited font stays.
void read_font(pugi::xml_attribute t, pugi::xml_attribute a, const Theme& theme, RunField field,
               std::u16string& slot, RunProps& into) {
  if (t) {
    const std::u16string& name = theme.font(t.value());
    if (!name.empty()) {
      slot = name;
      into.set.set(field);
      return;
    }
  }
  if (a) {
    std::string_view v = a.value();
    // DrawingML-style references to the theme fonts ("+mn-lt", "+mj-ea") and
    // Word's "+Body"/"+Headings" are never names of real fonts.
    if (!v.empty() && v[0] == '+') {
      // Worked cases: "+mj-ea" becomes "majorEastAsia", "+mn-cs" becomes "minorBidi", and "+mn"
      // with no script becomes "minorHAnsi". "+Body" takes substr(4) = "y" and so becomes
      // "minorHAnsi"; "+Headings" takes "dings" and becomes "majorHAnsi".
      bool major = v.substr(0, 3) == "+mj" || v == "+Headings";
      std::string_view script = v.size() > 4 ? v.substr(4) : std::string_view("lt");
      std::string key = std::string(major ? "major" : "minor") + (script == "ea" ? "EastAsia" : script == "cs" ? "Bidi" : "HAnsi");
      const std::u16string& name = theme.font(key);
      // A theme lacking that font leaves the field unset rather than storing an empty name.
      if (name.empty()) return;
      slot = name;
    } else {
      slot = brv::from_utf8(v);
    }
    into.set.set(field);
  }
}

// The whole side is replaced, so a later level's border element drops every attribute an earlier
// level gave that side.
void apply_side(pugi::xml_node n, const Theme& theme, BorderProps& slot) { slot = parse_border(n, theme); }

// Position of a run-level toggle/flag field by element name. The one name a first letter
// and length can stand for is compared: most children of a w:rPr are no flag at all.
bool flag_field(std::string_view name, RunField& f) {
  // The switch picks one candidate from the first letter and the length, and the final comparison
  // rejects look-alikes. For example, "color" picks "caps" and fails, "sz" and "spacing" pick
  // "strike" and fail, and "shd" picks "shadow" and fails.
  if (name.empty()) return false;
  std::string_view want;
  RunField field{};
  switch (name[0]) {
    case 'b':
      if (name.size() == 1) want = "b", field = RunField::Bold;
      else want = "bCs", field = RunField::BoldCs;
      break;
    case 'i':
      if (name.size() == 1) want = "i", field = RunField::Italic;
      else if (name.size() == 3) want = "iCs", field = RunField::ItalicCs;
      else want = "imprint", field = RunField::Imprint;
      break;
    case 'c': want = "caps", field = RunField::Caps; break;
    case 's':
      if (name.size() == 9) want = "smallCaps", field = RunField::SmallCaps;
      else if (name.size() == 10) want = "specVanish", field = RunField::SpecVanish;
      else if (name.size() > 1 && name[1] == 'h') want = "shadow", field = RunField::Shadow;
      else want = "strike", field = RunField::Strike;
      break;
    case 'd': want = "dstrike", field = RunField::DoubleStrike; break;
    case 'v': want = "vanish", field = RunField::Hidden; break;
    case 'o': want = "outline", field = RunField::Outline; break;
    case 'e': want = "emboss", field = RunField::Emboss; break;
    case 'r': want = "rtl", field = RunField::RightToLeft; break;
    case 'n': want = "noProof", field = RunField::NoProof; break;
    default: return false;
  }
  if (name != want) return false;
  f = field;
  return true;
}

}  // namespace

// The same theme attributes serve every caller; only the hex attribute differs, such as "val" on
// w:color and "color" on borders and underlines.
int32_t resolve_color(pugi::xml_node element, std::string_view val_attr, const Theme& theme) {
  return resolve_color_attrs(element, val_attr, "themeColor", "themeTint", "themeShade", theme);
}

// An empty node gives an unset BorderProps. Any present element is marked set, even with no
// attributes. sz and space are stored as read, with no unit conversion.
BorderProps parse_border(pugi::xml_node n, const Theme& theme) {
  BorderProps b;
  if (!n) return b;
  b.set = true;
  b.line_style = line_style_from_ooxml(val(n));
  b.width = static_cast<int32_t>(number_attr(n, "sz").value_or(0));
  b.color = resolve_color(n, "color", theme);
  b.space = static_cast<float>(number_attr(n, "space").value_or(0));
  auto sh = attr(n, "shadow");
  std::string_view shv = sh.value();
  // Only "1", "true" and "on" turn the shadow on; an absent attribute leaves it off.
  b.shadow = sh && (shv == "1" || shv == "true" || shv == "on");
  return b;
}

// The foreground comes from the color/themeColor/themeTint/themeShade attributes, and the
// background from fill/themeFill/themeFillTint/themeFillShade.
ShadingProps parse_shading(pugi::xml_node n, const Theme& theme) {
  ShadingProps s;
  if (!n) return s;
  s.set = true;
  s.texture = texture_from_ooxml(val(n));
  s.foreground = resolve_color_attrs(n, "color", "themeColor", "themeTint", "themeShade", theme);
  s.background = resolve_color_attrs(n, "fill", "themeFill", "themeFillTint", "themeFillShade", theme);
  return s;
}

// dropCap maps drop to 1, margin to 2 and anything else to 0; hRule maps atLeast to 1, exact to 2
// and anything else to 0. Width, x and y carry has_ flags so that an absent value differs from
// zero, while height, hSpace and vSpace simply default to 0.
FramePr parse_frame(pugi::xml_node n) {
  FramePr f;
  if (!n) return f;
  f.set = true;
  std::string_view cap = attr(n, "dropCap").value();
  f.drop_cap = cap == "drop" ? 1 : cap == "margin" ? 2 : 0;
  f.lines = static_cast<int32_t>(number_attr(n, "lines").value_or(0));
  if (auto w = twips_attr(n, "w")) {
    f.has_width = true;
    f.width = twips_to_pt(*w);
  }
  f.height = twips_to_pt(twips_attr(n, "h").value_or(0));
  std::string_view rule = attr(n, "hRule").value();
  f.height_rule = rule == "atLeast" ? 1 : rule == "exact" ? 2 : 0;
  if (auto x = twips_attr(n, "x")) {
    f.has_x = true;
    f.x = twips_to_pt(*x);
  }
  if (auto y = twips_attr(n, "y")) {
    f.has_y = true;
    f.y = twips_to_pt(*y);
  }
  f.x_align = attr(n, "xAlign").value();
  f.y_align = attr(n, "yAlign").value();
  f.h_anchor = attr(n, "hAnchor").value();
  f.v_anchor = attr(n, "vAnchor").value();
  f.wrap = attr(n, "wrap").value();
  f.h_space = twips_to_pt(twips_attr(n, "hSpace").value_or(0));
  f.v_space = twips_to_pt(twips_attr(n, "vSpace").value_or(0));
  auto lock = attr(n, "anchorLock");
  std::string_view lv = lock.value();
  f.anchor_lock = lock && (lv == "1" || lv == "true" || lv == "on");
  return f;
}

// Walks the element children in document order, so a repeated child overrides an earlier one.
// Unknown children are skipped. An empty rpr has no children and leaves into untouched, which
// callers rely on for runs without a w:rPr.
void apply_rpr(pugi::xml_node rpr, const Theme& theme, RunProps& into) {
  for (auto c = rpr.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view name = local_name(c.name());
    RunField flag;
    if (flag_field(name, flag)) {
      into.set_flag(flag, on_off(c));
      into.set.set(flag);
    } else if (name == "vertAlign") {
      std::string_view v = val(c);
      // superscript gives 1, subscript gives 2, and any other value, including a missing one,
      // gives 0.
      into.vert_align = v == "superscript" ? 1 : v == "subscript" ? 2 : 0;
      into.set.set(RunField::VertAlign);
    } else if (name == "u") {
      // Style and color are read independently, so a w:u carrying only a color changes the
      // underline color and keeps the inherited underline style.
      if (attr(c, "val")) {
        into.underline = underline_from_ooxml(val(c));
        into.set.set(RunField::Underline);
      }
      if (attr(c, "color") || attr(c, "themeColor")) {
        into.underline_color = resolve_color(c, "color", theme);
        into.set.set(RunField::UnderlineColor);
      }
    } else if (name == "sz") {
      if (auto v = number_attr(c, "val")) {
        // For example, w:sz val="24" gives 12 points.
        into.size = half_points_to_pt(*v);
        into.set.set(RunField::Size);
      }
    } else if (name == "szCs") {
      if (auto v = number_attr(c, "val")) {
        into.size_cs = half_points_to_pt(*v);
        into.set.set(RunField::SizeCs);
      }
    } else if (name == "color") {
      into.color = resolve_color(c, "val", theme);
      into.set.set(RunField::Color);
    } else if (name == "shd") {
      into.shading = parse_shading(c, theme);
      into.set.set(RunField::Shading);
    } else if (name == "spacing") {
      if (auto v = twips_attr(c, "val")) {
        into.spacing = twips_to_pt(*v);
        into.set.set(RunField::Spacing);
      }
    } else if (name == "position") {
      if (auto v = number_attr(c, "val")) {
        // Read in half points like sizes: val="-6" gives -3 points.
        into.position = half_points_to_pt(*v);
        into.set.set(RunField::Position);
      }
    } else if (name == "w") {
      std::string_view v = val(c);
      // A trailing '%' is accepted. The result is clamped to 1..600, so "150%" gives 150 and "0"
      // gives 1.
      if (!v.empty() && v.back() == '%') v.remove_suffix(1);
      if (auto n = parse_number(v)) {
        into.scaling = static_cast<int32_t>(std::clamp(*n, 1.0, 600.0));
        into.set.set(RunField::Scaling);
      }
    } else if (name == "highlight") {
      into.highlight = highlight_from_ooxml(val(c));
      into.set.set(RunField::Highlight);
    } else if (name == "rFonts") {
      // One pass over the attributes (the first of each name counts, as attr() has it).
      static constexpr std::array<std::string_view, 8> names = {"ascii",    "asciiTheme",    "hAnsi", "hAnsiTheme",
                                                                "eastAsia", "eastAsiaTheme", "cs",    "cstheme"};
      // attrs returns one attribute per name in the array's order, so each even index holds the
      // literal font and the following odd index holds its theme reference.
      const auto f = attrs(c, names);
      read_font(f[1], f[0], theme, RunField::FontAscii, into.font_ascii, into);
      read_font(f[3], f[2], theme, RunField::FontHAnsi, into.font_hansi, into);
      read_font(f[5], f[4], theme, RunField::FontEastAsia, into.font_east_asia, into);
      read_font(f[7], f[6], theme, RunField::FontCs, into.font_cs, into);
    } else if (name == "rStyle") {
      // Only the style id text is kept here; run_cascade resolves the character style itself.
      into.char_style = val(c);
      into.set.set(RunField::CharStyle);
    }
  }
}

// Caps how many w:tab children of one w:tabs element are examined.
constexpr size_t kMaxTabElements = 256;

// Same pattern as apply_rpr, but for paragraph properties. include_tabs is false when a list
// level's pPr is applied, so the level's tab stop does not become a paragraph stop.
void apply_ppr(pugi::xml_node ppr, const Theme& theme, ParaProps& into, bool include_tabs) {
  for (auto c = ppr.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view name = local_name(c.name());
    if (name == "pStyle") {
      into.style = val(c);
      into.set.set(ParaField::Style);
    } else if (name == "jc") {
      into.alignment = paragraph_alignment_from_jc(val(c));
      into.set.set(ParaField::Alignment);
    } else if (name == "ind") {
      enum { kLeft, kStart, kLeftChars, kStartChars, kRight, kEnd, kRightChars, kEndChars, kHanging, kFirstLine,
             kHangingChars, kFirstLineChars };
      static constexpr std::array<std::string_view, 12> names = {
          "left",  "start", "leftChars",  "startChars", "right",        "end",
          "rightChars", "endChars", "hanging", "firstLine", "hangingChars", "firstLineChars"};
      const auto a = attrs(c, names);
      // Twips attributes (left, else start) win over character-count attributes (leftChars, else
      // startChars). Choosing twips clears the chars flag so that paragraph() will not rescale an
      // indent inherited in characters. For example, a style with leftChars=200 and direct
      // left=720 ends at 36 points.
      auto side = [&](size_t tw_a, size_t tw_b, size_t chars_a, size_t chars_b, float& pt, float& chars,
                      ParaField f, ParaField fc) {
        auto tw = twips_value(a[tw_a]);
        if (!tw) tw = twips_value(a[tw_b]);
        if (tw) {
          pt = twips_to_pt(*tw);
          into.set.set(f);
          into.set.clear(fc);
          return;
        }
        auto ch = number_value(a[chars_a]);
        if (!ch) ch = number_value(a[chars_b]);
        if (ch) {
          chars = static_cast<float>(*ch);
          into.set.set(f);
          into.set.set(fc);
        }
      };
      side(kLeft, kStart, kLeftChars, kStartChars, into.left_indent, into.left_chars, ParaField::LeftIndent,
           ParaField::LeftIndentChars);
      side(kRight, kEnd, kRightChars, kEndChars, into.right_indent, into.right_chars, ParaField::RightIndent,
           ParaField::RightIndentChars);
      // A hanging indent wins over a first-line indent given beside it.
      if (auto h = twips_value(a[kHanging])) {
        // A hanging indent is stored as a negative first-line indent: hanging=360 gives -18
        // points.
        into.first_line_indent = -twips_to_pt(*h);
        into.set.set(ParaField::FirstLineIndent);
        into.set.clear(ParaField::FirstLineIndentChars);
      } else if (auto fl = twips_value(a[kFirstLine])) {
        into.first_line_indent = twips_to_pt(*fl);
        into.set.set(ParaField::FirstLineIndent);
        into.set.clear(ParaField::FirstLineIndentChars);
      } else if (auto hc = number_value(a[kHangingChars])) {
        // Character counts stay in hundredths of a character; paragraph() converts them with the
        // mark's font size.
        into.first_line_chars = -static_cast<float>(*hc);
        into.set.set(ParaField::FirstLineIndent);
        into.set.set(ParaField::FirstLineIndentChars);
      } else if (auto fc = number_value(a[kFirstLineChars])) {
        into.first_line_chars = static_cast<float>(*fc);
        into.set.set(ParaField::FirstLineIndent);
        into.set.set(ParaField::FirstLineIndentChars);
      }
    } else if (name == "spacing") {
      enum { kBefore, kBeforeLines, kAfter, kAfterLines, kBeforeAuto, kAfterAuto, kLine, kLineRule };
      static constexpr std::array<std::string_view, 8> names = {
          "before", "beforeLines", "after", "afterLines", "beforeAutospacing", "afterAutospacing", "line", "lineRule"};
      const auto a = attrs(c, names);
      // Twips win over beforeLines. Lines are counted in hundredths and scaled by 12 points, so
      // beforeLines=100 gives 12 points.
      if (auto v = twips_value(a[kBefore])) {
        into.space_before = twips_to_pt(*v);
        into.set.set(ParaField::SpaceBefore);
      } else if (auto l = number_value(a[kBeforeLines])) {
        into.space_before = static_cast<float>(*l * 12.0 / 100.0);
        into.set.set(ParaField::SpaceBefore);
      }
      if (auto v = twips_value(a[kAfter])) {
        into.space_after = twips_to_pt(*v);
        into.set.set(ParaField::SpaceAfter);
      } else if (auto l = number_value(a[kAfterLines])) {
        into.space_after = static_cast<float>(*l * 12.0 / 100.0);
        into.set.set(ParaField::SpaceAfter);
      }
      if (auto b = a[kBeforeAuto]) {
        std::string_view v = b.value();
        into.space_before_auto = v == "1" || v == "true" || v == "on";
        into.set.set(ParaField::SpaceBeforeAuto);
      }
      if (auto b = a[kAfterAuto]) {
        std::string_view v = b.value();
        into.space_after_auto = v == "1" || v == "true" || v == "on";
        into.set.set(ParaField::SpaceAfterAuto);
      }
      // With atLeast or exact rules, the value is twips. Otherwise, 240, 360 and 480 map to rules
      // 0, 1 and 2 with spacings 12, 18 and 24. Any other value takes rule 5 with the value read
      // as twips, so line=276 gives 13.8.
      if (auto line = number_value(a[kLine])) {
        std::string_view rule = a[kLineRule].value();
        double n = *line;
        if (rule == "atLeast") {
          into.line_spacing_rule = 3;
          into.line_spacing = twips_to_pt(n);
        } else if (rule == "exact" || rule == "exactly") {
          into.line_spacing_rule = 4;
          into.line_spacing = twips_to_pt(n);
        } else if (n == 240) {
          into.line_spacing_rule = 0;
          into.line_spacing = 12;
        } else if (n == 360) {
          into.line_spacing_rule = 1;
          into.line_spacing = 18;
        } else if (n == 480) {
          into.line_spacing_rule = 2;
          into.line_spacing = 24;
        } else {
          into.line_spacing_rule = 5;
          into.line_spacing = twips_to_pt(n);
        }
        into.set.set(ParaField::LineSpacing);
      }
    } else if (name == "pageBreakBefore") {
      into.page_break_before = on_off(c);
      into.set.set(ParaField::PageBreakBefore);
    } else if (name == "keepNext") {
      into.keep_next = on_off(c);
      into.set.set(ParaField::KeepNext);
    } else if (name == "keepLines") {
      into.keep_together = on_off(c);
      into.set.set(ParaField::KeepTogether);
    } else if (name == "widowControl") {
      into.widow_control = on_off(c);
      into.set.set(ParaField::WidowControl);
    } else if (name == "bidi") {
      into.bidi = on_off(c);
      into.set.set(ParaField::Bidi);
    } else if (name == "contextualSpacing") {
      into.contextual_spacing = on_off(c);
      into.set.set(ParaField::ContextualSpacing);
    } else if (name == "suppressAutoHyphens") {
      into.suppress_auto_hyphens = on_off(c);
      into.set.set(ParaField::SuppressAutoHyphens);
    } else if (name == "outlineLvl") {
      if (auto v = number_attr(c, "val")) {
        int32_t lvl = static_cast<int32_t>(*v);
        // Levels 0..8 become 1..9, and anything outside that range becomes 10; val="0" gives 1.
        into.outline_level = (lvl >= 0 && lvl <= 8) ? lvl + 1 : 10;
        into.set.set(ParaField::OutlineLevel);
      }
    } else if (name == "numPr") {
      // numId and ilvl are independent, so a w:numPr holding only one of them leaves the other
      // inherited. ilvl is clamped to 0..8.
      if (auto id = number_attr(child(c, "numId"), "val")) {
        into.num_id = static_cast<int32_t>(*id);
        into.set.set(ParaField::NumId);
      }
      if (auto lvl = number_attr(child(c, "ilvl"), "val")) {
        into.ilvl = std::clamp(static_cast<int32_t>(*lvl), 0, 8);
        into.set.set(ParaField::Ilvl);
      }
    } else if (name == "tabs" && include_tabs) {
      // Word keeps at most 64 custom stops; a hostile list is cut long before
      // its merging could grow quadratic.
      size_t seen = 0;
      // Only w:tab elements count toward the cap. Each stop first removes any existing stop within
      // 0.001 points of its position. A "clear" then ends there, so a style's stop at pos=720 is
      // removed by a direct clear at 720.
      for (auto t = c.first_child(); t && seen < kMaxTabElements; t = t.next_sibling()) {
        if (t.type() != pugi::node_element || local_name(t.name()) != "tab") continue;
        ++seen;
        auto pos = twips_attr(t, "pos");
        if (!pos) continue;
        float pt = twips_to_pt(*pos);
        auto& tabs = into.tabs;
        tabs.erase(std::remove_if(tabs.begin(), tabs.end(),
                                  [&](const TabStopDef& s) { return std::fabs(s.position - pt) < 0.001f; }),
                   tabs.end());
        std::string_view kind = val(t);
        if (kind != "clear") {
          TabStopDef stop{pt, tab_alignment_from_ooxml(kind), tab_leader_from_ooxml(attr(t, "leader").value())};
          // upper_bound keeps the list sorted by position; no equal position remains after the
          // erase above.
          tabs.insert(std::upper_bound(tabs.begin(), tabs.end(), stop,
                                       [](const TabStopDef& a, const TabStopDef& b) { return a.position < b.position; }),
                      stop);
        }
      }
      // Tabs are marked set even if every child was a clear or lacked pos, so an emptied list
      // still overrides lower levels.
      into.set.set(ParaField::Tabs);
    } else if (name == "shd") {
      into.shading = parse_shading(c, theme);
      into.set.set(ParaField::Shading);
    } else if (name == "framePr") {
      into.frame = parse_frame(c);
      into.set.set(ParaField::Frame);
    } else if (name == "pBdr") {
      // start and end are renamed to left and right. The set bit is BorderTop plus the side index,
      // so the ParaField border entries must follow BorderSide's order.
      static const std::array<std::pair<std::string_view, BorderSide>, 6> sides = {{
          {"top", kTop}, {"left", kLeft}, {"bottom", kBottom}, {"right", kRight}, {"between", kBetween},
          {"bar", kBar}}};
      for (auto b = c.first_child(); b; b = b.next_sibling()) {
        std::string_view bn = local_name(b.name());
        if (bn == "start") bn = "left";
        if (bn == "end") bn = "right";
        for (const auto& [sn, side] : sides)
          if (sn == bn) {
            apply_side(b, theme, into.borders[side]);
            into.set.set(static_cast<ParaField>(static_cast<unsigned>(ParaField::BorderTop) + side));
          }
      }
    }
  }
}

// Table properties follow the same pattern. Indent, cell spacing and cell margins keep only point
// widths; a percent, auto or nil width becomes 0.
void apply_tblpr(pugi::xml_node tblpr, const Theme& theme, TableProps& into) {
  for (auto c = tblpr.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view name = local_name(c.name());
    if (name == "tblStyle") {
      into.style = val(c);
      into.set.set(TableField::Style);
    } else if (name == "tblW") {
      into.width = parse_width(c);
      into.set.set(TableField::Width);
    } else if (name == "jc") {
      into.alignment = row_alignment_from_jc(val(c));
      into.set.set(TableField::Alignment);
    } else if (name == "tblInd") {
      WidthSpec w = parse_width(c);
      into.indent = w.type == WidthSpec::Points ? w.value : 0;
      into.set.set(TableField::Indent);
    } else if (name == "tblCellMar") {
      for (auto m = c.first_child(); m; m = m.next_sibling()) {
        std::string_view mn = local_name(m.name());
        WidthSpec w = parse_width(m);
        float v = w.type == WidthSpec::Points ? w.value : 0;
        if (mn == "top") {
          into.cell_margin_top = v;
          into.set.set(TableField::CellMarginTop);
        } else if (mn == "left" || mn == "start") {
          into.cell_margin_left = v;
          into.set.set(TableField::CellMarginLeft);
        } else if (mn == "bottom") {
          into.cell_margin_bottom = v;
          into.set.set(TableField::CellMarginBottom);
        } else if (mn == "right" || mn == "end") {
          into.cell_margin_right = v;
          into.set.set(TableField::CellMarginRight);
        }
      }
    } else if (name == "tblCellSpacing") {
      WidthSpec w = parse_width(c);
      into.cell_spacing = w.type == WidthSpec::Points ? w.value : 0;
      into.set.set(TableField::CellSpacing);
    } else if (name == "shd") {
      into.shading = parse_shading(c, theme);
      into.set.set(TableField::Shading);
    } else if (name == "bidiVisual") {
      into.bidi_visual = on_off(c);
      into.set.set(TableField::BidiVisual);
    } else if (name == "tblLayout") {
      into.fixed_layout = std::string_view(attr(c, "type").value()) == "fixed";
      into.set.set(TableField::Layout);
    } else if (name == "tblLook") {
      // The hex val is read first, then each named attribute overrides its own bit on or off. For
      // example, val="04A0" sets bits 0x0020, 0x0080 and 0x0400, which turn on first row, first
      // column and no vertical banding. A further lastRow="1" adds last row. Unparsable hex yields
      // 0.
      uint32_t look = 0;
      if (auto v = attr(c, "val")) {
        unsigned long bits = std::strtoul(v.value(), nullptr, 16);
        if (bits & 0x0020) look |= kLookFirstRow;
        if (bits & 0x0040) look |= kLookLastRow;
        if (bits & 0x0080) look |= kLookFirstColumn;
        if (bits & 0x0100) look |= kLookLastColumn;
        if (bits & 0x0200) look |= kLookNoHBand;
        if (bits & 0x0400) look |= kLookNoVBand;
      }
      auto flag = [&](std::string_view a, uint32_t bit) {
        if (auto x = attr(c, a)) {
          std::string_view v = x.value();
          if (v == "1" || v == "true" || v == "on") look |= bit;
          else look &= ~bit;
        }
      };
      flag("firstRow", kLookFirstRow);
      flag("lastRow", kLookLastRow);
      flag("firstColumn", kLookFirstColumn);
      flag("lastColumn", kLookLastColumn);
      flag("noHBand", kLookNoHBand);
      flag("noVBand", kLookNoVBand);
      into.look = look;
      into.set.set(TableField::Look);
    } else if (name == "tblStyleRowBandSize") {
      // A missing val gives 1, and values below 1 are raised to 1.
      into.row_band_size = std::max(1, static_cast<int32_t>(number_attr(c, "val").value_or(1)));
      into.set.set(TableField::RowBandSize);
    } else if (name == "tblStyleColBandSize") {
      into.col_band_size = std::max(1, static_cast<int32_t>(number_attr(c, "val").value_or(1)));
      into.set.set(TableField::ColBandSize);
    } else if (name == "tblBorders") {
      // start and end alias left and right. TableField border bits follow TableBorder's order
      // through BorderTop plus the side index.
      static const std::array<std::pair<std::string_view, TableBorder>, 8> sides = {{
          {"top", kTblTop}, {"left", kTblLeft}, {"start", kTblLeft}, {"bottom", kTblBottom},
          {"right", kTblRight}, {"end", kTblRight}, {"insideH", kTblInsideH}, {"insideV", kTblInsideV}}};
      for (auto b = c.first_child(); b; b = b.next_sibling()) {
        const std::string_view bn = local_name(b.name());
        for (const auto& [sn, side] : sides)
          if (sn == bn) {
            into.borders[side] = parse_border(b, theme);
            into.set.set(static_cast<TableField>(static_cast<unsigned>(TableField::BorderTop) + side));
          }
      }
    }
  }
}

// Row properties need no theme. A trHeight always marks both height and rule: exact gives 2, auto
// gives 0, and anything else, including absence, gives 1.
void apply_trpr(pugi::xml_node trpr, RowProps& into) {
  for (auto c = trpr.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view name = local_name(c.name());
    if (name == "trHeight") {
      into.height = twips_to_pt(twips_attr(c, "val").value_or(0));
      std::string_view rule = attr(c, "hRule").value();
      into.height_rule = rule == "exact" ? 2 : rule == "auto" ? 0 : 1;
      into.set.set(RowField::Height);
      into.set.set(RowField::HeightRule);
    } else if (name == "tblHeader") {
      into.header = on_off(c);
      into.set.set(RowField::Header);
    } else if (name == "cantSplit") {
      into.cant_split = on_off(c);
      into.set.set(RowField::CantSplit);
    } else if (name == "gridBefore") {
      // Negative counts are raised to 0, and a missing val gives 0.
      into.grid_before = std::max(0, static_cast<int32_t>(number_attr(c, "val").value_or(0)));
      into.set.set(RowField::GridBefore);
    } else if (name == "gridAfter") {
      into.grid_after = std::max(0, static_cast<int32_t>(number_attr(c, "val").value_or(0)));
      into.set.set(RowField::GridAfter);
    }
  }
}

// Cell properties follow the same pattern. tcMar is read like tblCellMar, and tcBorders also
// covers the two diagonals.
void apply_tcpr(pugi::xml_node tcpr, const Theme& theme, CellProps& into) {
  for (auto c = tcpr.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view name = local_name(c.name());
    if (name == "tcW") {
      into.width = parse_width(c);
      into.set.set(CellField::Width);
    } else if (name == "gridSpan") {
      into.grid_span = std::max(1, static_cast<int32_t>(number_attr(c, "val").value_or(1)));
      into.set.set(CellField::GridSpan);
    } else if (name == "vMerge") {
      // "restart" gives 1, and any other value, including a missing one, gives 2. hMerge below
      // follows the same rule.
      into.v_merge = val(c) == std::string_view("restart") ? 1 : 2;
      into.set.set(CellField::VMerge);
    } else if (name == "hMerge") {
      into.h_merge = val(c) == std::string_view("restart") ? 1 : 2;
      into.set.set(CellField::HMerge);
    } else if (name == "vAlign") {
      into.vertical_alignment = vertical_alignment_from_ooxml(val(c));
      into.set.set(CellField::VerticalAlignment);
    } else if (name == "shd") {
      into.shading = parse_shading(c, theme);
      into.set.set(CellField::Shading);
    } else if (name == "noWrap") {
      into.no_wrap = on_off(c);
      into.set.set(CellField::NoWrap);
    } else if (name == "textDirection") {
      into.text_direction = val(c);
      into.set.set(CellField::TextDirection);
    } else if (name == "tcMar") {
      for (auto m = c.first_child(); m; m = m.next_sibling()) {
        std::string_view mn = local_name(m.name());
        WidthSpec w = parse_width(m);
        float v = w.type == WidthSpec::Points ? w.value : 0;
        if (mn == "top") {
          into.margin_top = v;
          into.set.set(CellField::MarginTop);
        } else if (mn == "left" || mn == "start") {
          into.margin_left = v;
          into.set.set(CellField::MarginLeft);
        } else if (mn == "bottom") {
          into.margin_bottom = v;
          into.set.set(CellField::MarginBottom);
        } else if (mn == "right" || mn == "end") {
          into.margin_right = v;
          into.set.set(CellField::MarginRight);
        }
      }
    } else if (name == "tcBorders") {
      static const std::array<std::pair<std::string_view, CellBorder>, 10> sides = {{
          {"top", kCellTop}, {"left", kCellLeft}, {"start", kCellLeft}, {"bottom", kCellBottom},
          {"right", kCellRight}, {"end", kCellRight}, {"insideH", kCellInsideH}, {"insideV", kCellInsideV},
          {"tl2br", kCellTl2Br}, {"tr2bl", kCellTr2Bl}}};
      for (auto b = c.first_child(); b; b = b.next_sibling()) {
        const std::string_view bn = local_name(b.name());
        for (const auto& [sn, side] : sides)
          if (sn == bn) {
            into.borders[side] = parse_border(b, theme);
            into.set.set(static_cast<CellField>(static_cast<unsigned>(CellField::BorderTop) + side));
          }
      }
    }
  }
}

// Style levels merge with toggles; direct formatting and list-level run properties use
// merge_absolute and simply replace.
void merge_toggle_level(RunProps& acc, const RunProps& level) { merge_run(acc, level, true); }
void merge_absolute(RunProps& acc, const RunProps& level) { merge_run(acc, level, false); }

// ------------------------------------------------------------------ conditions

int32_t leading_header_rows(pugi::xml_node tbl) {
  // Only a bounded number of rows is looked at: heading rows are few.
  int32_t count = 0;
  // Counts consecutive leading w:tr rows whose tblHeader is on, stopping at the first row without
  // one, and looks at most at 100 rows. The result is at least 1, so row 0 still counts as the
  // first row. For example, header, header, plain gives 2.
  for (auto tr = tbl.first_child(); tr && count < 100; tr = tr.next_sibling()) {
    if (tr.type() != pugi::node_element || local_name(tr.name()) != "tr") continue;
    auto header = child(child(tr, "trPr"), "tblHeader");
    if (!header || !on_off(header)) break;
    ++count;
  }
  return std::max(1, count);
}

// Every cell gets WholeTable; the other conditions apply only when the look enables them. All
// header rows count as first rows.
CondMask table_conditions(const TableContext& ctx, uint32_t look, int32_t row_band, int32_t col_band,
                          int32_t header_rows) {
  CondMask m = cond_bit(TableCond::WholeTable);
  // An unknown position yields only WholeTable; table_style then uses cnfStyle instead.
  if (ctx.row < 0 || ctx.col < 0) return m;
  header_rows = std::max(1, header_rows);
  bool first_row = (look & kLookFirstRow) && ctx.row < header_rows;
  bool last_row = (look & kLookLastRow) && ctx.row == ctx.row_count - 1;
  bool first_col = (look & kLookFirstColumn) && ctx.col == 0;
  bool last_col = (look & kLookLastColumn) && ctx.col == ctx.col_count - 1;
  if (first_row) m |= cond_bit(TableCond::FirstRow);
  if (last_row) m |= cond_bit(TableCond::LastRow);
  if (first_col) m |= cond_bit(TableCond::FirstCol);
  if (last_col) m |= cond_bit(TableCond::LastCol);
  // Header and total rows do not take part in row banding, nor first and last
  // columns in column banding.
  if (!(look & kLookNoHBand) && !first_row && !last_row) {
    // Row bands are counted after the header rows when first-row formatting is on. With one header
    // row and a band size of 1, row 1 gives Band1Horz and row 2 gives Band2Horz. With a band size
    // of 2, rows 1 and 2 give Band1Horz and rows 3 and 4 give Band2Horz.
    int32_t r = ctx.row - ((look & kLookFirstRow) ? header_rows : 0);
    if (r >= 0) m |= cond_bit(((r / std::max(1, row_band)) % 2 == 0) ? TableCond::Band1Horz : TableCond::Band2Horz);
  }
  if (!(look & kLookNoVBand) && !first_col && !last_col) {
    // Columns are banded the same way, skipping the first column when its formatting is on.
    int32_t c = ctx.col - ((look & kLookFirstColumn) ? 1 : 0);
    if (c >= 0) m |= cond_bit(((c / std::max(1, col_band)) % 2 == 0) ? TableCond::Band1Vert : TableCond::Band2Vert);
  }
  // A corner condition needs both its row and its column conditions.
  if (first_row && first_col) m |= cond_bit(TableCond::NwCell);
  if (first_row && last_col) m |= cond_bit(TableCond::NeCell);
  if (last_row && first_col) m |= cond_bit(TableCond::SwCell);
  if (last_row && last_col) m |= cond_bit(TableCond::SeCell);
  return m;
}

// A missing cnfStyle gives only WholeTable. For example, val="100000000000" adds FirstRow; a named
// attribute overrides its character either way, and positions past the string's end count as off.
CondMask conditions_from_cnf(pugi::xml_node cnf) {
  CondMask m = cond_bit(TableCond::WholeTable);
  if (!cnf) return m;
  // Bit string order of @w:val and the attribute names that say the same.
  static const std::array<std::pair<std::string_view, TableCond>, 12> order = {{
      {"firstRow", TableCond::FirstRow}, {"lastRow", TableCond::LastRow},
      {"firstColumn", TableCond::FirstCol}, {"lastColumn", TableCond::LastCol},
      {"oddVBand", TableCond::Band1Vert}, {"evenVBand", TableCond::Band2Vert},
      {"oddHBand", TableCond::Band1Horz}, {"evenHBand", TableCond::Band2Horz},
      {"firstRowFirstColumn", TableCond::NwCell}, {"firstRowLastColumn", TableCond::NeCell},
      {"lastRowFirstColumn", TableCond::SwCell}, {"lastRowLastColumn", TableCond::SeCell}}};
  std::string_view bits = attr(cnf, "val").value();
  for (size_t i = 0; i < order.size(); ++i) {
    bool on = i < bits.size() && bits[i] == '1';
    if (auto a = attr(cnf, order[i].first)) {
      std::string_view v = a.value();
      on = v == "1" || v == "true" || v == "on";
    }
    if (on) m |= cond_bit(order[i].second);
  }
  return m;
}

// ------------------------------------------------------------------ resolver

FormatResolver::FormatResolver(const StyleSheet& styles, const NumberingDefs* numbering)
    : styles_(styles), numbering_(numbering) {}

// Clears every cache. Fields that point into cleared maps, run_paragraph_ and last_direct_, are
// reset too, so no stale pointer survives.
void FormatResolver::invalidate() {
  para_cache_.clear();
  run_cache_.clear();
  mark_cache_.clear();
  number_cache_.clear();
  table_cache_.clear();
  cell_cache_.clear();
  table_level_cache_.clear();
  table_cell_level_cache_.clear();
  // Emptied by assignment, so that none keeps memory of the buffer given back below.
  const auto empty = [this](auto& map) { map = std::remove_reference_t<decltype(map)>(&cache_memory_); };
  empty(run_base_cache_);
  empty(para_style_cache_);
  empty(para_base_cache_);
  empty(chain_num_pr_cache_);
  para_style_of_.clear();
  last_direct_ = {};
  empty(header_rows_cache_);
  run_paragraph_ = {};
  // Released last, after every map drawing on the resource has been rebuilt with nothing in it.
  cache_memory_.release();
}

// Drops one node's entries from the node-keyed caches. Caches keyed by styles, masks or
// combinations stay, since they do not depend on any single node. run_paragraph_ is reset because
// it may describe this node.
void FormatResolver::forget(pugi::xml_node node) {
  const void* k = key(node);
  for (auto* cache : {&para_cache_, &run_cache_, &mark_cache_, &number_cache_, &table_cache_, &cell_cache_})
    cache->erase(k);
  header_rows_cache_.erase(k);
  para_style_of_.erase(k);
  run_paragraph_ = {};
}

namespace {

// The table style of a table and the conditions that apply to a cell.
struct TableStyleUse {
  // chain.back() is the table's own style; style_level uses it as a cache key.
  StyleChain chain;  // root first
  CondMask mask = 0;
};

}  // namespace

struct FormatResolver::Impl {
  // Two contexts match only with the same table, row and cell nodes and the same positions and
  // counts, so a paragraph's cached table level is reused only within one cell.
  static bool same_context(const TableContext& a, const TableContext& b) {
    return a.tbl == b.tbl && a.tr == b.tr && a.tc == b.tc && a.row == b.row && a.row_count == b.row_count &&
           a.col == b.col && a.col_count == b.col_count;
  }

  // Falls back to the default table style when the named style is missing, unknown or not of type
  // 3. The mask comes from the position when both row and column are known, with header rows
  // counted once per table. Otherwise it is the union of the cell's and row's cnfStyle.
  static TableStyleUse table_style(FormatResolver& self, const TableContext& ctx) {
    TableStyleUse use;
    const TableProps& tp = self.table_props(self.table(ctx.tbl));
    const StyleDef* s = tp.style.empty() ? nullptr : self.styles_.find(tp.style);
    if (!s || s->type != 3) s = self.styles_.default_table();
    if (s) use.chain = self.styles_.chain(*s);
    if (ctx.row >= 0 && ctx.col >= 0) {
      auto hit = self.header_rows_cache_.find(key(ctx.tbl));
      if (hit == self.header_rows_cache_.end())
        hit = self.header_rows_cache_.emplace(key(ctx.tbl), leading_header_rows(ctx.tbl)).first;
      use.mask = table_conditions(ctx, tp.look, tp.row_band_size, tp.col_band_size, hit->second);
    } else {
      use.mask = conditions_from_cnf(child(child(ctx.tc, "tcPr"), "cnfStyle")) |
                 conditions_from_cnf(child(child(ctx.tr, "trPr"), "cnfStyle"));
    }
    return use;
  }

  // Calls f(nodes) for every applicable table-style block, in the order they apply.
  template <class F>
  static void for_each_block(const TableStyleUse& use, F&& f) {
    // Every style's own block comes first, root to leaf. Then, for each condition in
    // kTableCondOrder, each style's conditional block follows. Later conditions thus override
    // earlier ones, and a derived style overrides its base within a condition.
    for (const StyleDef* s : use.chain) f(s->own);
    for (TableCond c : kTableCondOrder) {
      if (!(use.mask & cond_bit(c))) continue;
      for (const StyleDef* s : use.chain) f(s->conditional(c));
    }
  }

  // What the table style's blocks under the use's condition mask give (applied in their
  // order over fresh properties), kept per style and mask in `cache`. The use must name a
  // style.
  template <class Props, class Apply>
  static const Props& style_level(std::unordered_map<const StyleDef*, std::unordered_map<uint32_t, Props>>& cache,
                                  const TableStyleUse& use, Apply&& apply) {
    // Cached per leaf style and then per mask. Blocks are applied over default-constructed Props,
    // so only what the table style sets is marked. References into these maps stay valid until
    // they are cleared.
    auto& per_mask = cache[use.chain.back()];
    auto it = per_mask.find(use.mask);
    if (it == per_mask.end()) {
      Props level;
      for_each_block(use, [&](const PropertyNodes& n) { apply(n, level); });
      it = per_mask.emplace(use.mask, std::move(level)).first;
    }
    return it->second;
  }

  // Effective numPr of a paragraph before the numbering level is known: the
  // direct one, else the nearest in the paragraph style chain.
  static void take_num_pr(pugi::xml_node numpr, ChainNumPr& into) {
    // Fills only the pieces still missing, so callers pass numPr elements nearest first.
    if (!numpr) return;
    if (!into.have_id)
      if (auto id = number_attr(child(numpr, "numId"), "val")) {
        into.num_id = static_cast<int32_t>(*id);
        into.have_id = true;
      }
    if (!into.have_lvl)
      if (auto l = number_attr(child(numpr, "ilvl"), "val")) {
        into.ilvl = std::clamp(static_cast<int32_t>(*l), 0, 8);
        into.have_lvl = true;
      }
  }

  static void num_pr(FormatResolver& self, pugi::xml_node ppr, const StyleDef* pstyle, int32_t& num_id,
                     int32_t& ilvl) {
    // The direct numPr is read first, then the style chain for what it lacks. For example, a
    // direct numId 3 with no ilvl, under a style giving ilvl 1, resolves to 3/1. If no ilvl is
    // found anywhere, linked_level searches list 3 for a level tied to the style.
    const NumberingDefs* defs = self.numbering_;
    ChainNumPr found;
    take_num_pr(child(ppr, "numPr"), found);
    if (pstyle && !(found.have_id && found.have_lvl)) {
      // Nearest first, as far as the chain reaches; the same for every paragraph of the style.
      auto [slot, fresh] = self.chain_num_pr_cache_.try_emplace(pstyle);
      if (fresh) {
        size_t depth = 0;
        // Walks base pointers up from the paragraph style, but never more than kMaxChainDepth
        // styles. The cached result does not depend on the direct numPr.
        for (const StyleDef* x = pstyle; x && depth < StyleSheet::kMaxChainDepth; x = x->base, ++depth)
          take_num_pr(child(x->own.ppr, "numPr"), slot->second);
      }
      const ChainNumPr& chain = slot->second;
      if (!found.have_id && chain.have_id) {
        found.num_id = chain.num_id;
        found.have_id = true;
      }
      if (!found.have_lvl && chain.have_lvl) {
        found.ilvl = chain.ilvl;
        found.have_lvl = true;
      }
    }
    num_id = found.num_id;
    ilvl = found.ilvl;
    const bool have_id = found.have_id, have_lvl = found.have_lvl;
    // A style tied to a list level (w:lvl/w:pStyle) without its own w:ilvl
    // takes that level.
    if (have_id && !have_lvl && pstyle && defs) ilvl = linked_level(*defs, num_id, pstyle->id, ilvl);
  }

  static int32_t linked_level(const NumberingDefs& defs, int32_t num_id, const std::string& style, int32_t fallback) {
    // Returns the first of levels 0..8 whose pStyle equals the style id, otherwise fallback.
    for (int32_t k = 0; k < 9; ++k)
      if (const LevelDef* d = defs.level(num_id, k); d && d->p_style == style) return k;
    return fallback;
  }

  // A style chain's run-property level: what its styles set, root first, which
  // the style sheet builds once per style.
  static const RunProps& style_level(FormatResolver& self, const StyleDef& style) {
    // Built once per style by the style sheet, so a run cascade only merges ready-made levels.
    return self.styles_.chain_props(style).run;
  }

  // The run cascade of a run-level element whose direct formatting is direct_rpr. The levels
  // above the direct formatting depend only on the table-style level and the paragraph and
  // character styles, so their merge is kept per combination.
  static FormatId run_cascade(FormatResolver& self, pugi::xml_node p, pugi::xml_node direct_rpr,
                              const TableContext* table) {
    // Cascade order: run defaults, then the table-style run level, then the paragraph style chain
    // and the character style chain, all merged with toggles, then direct formatting merged
    // absolutely. Three caches avoid repeated work: run_paragraph_ keeps the last paragraph's
    // table level and style, run_base_cache_ keeps merged bases, and last_direct_ keeps the last
    // direct merge.
    const StyleSheet& styles = self.styles_;
    const Theme& theme = styles.theme();
    // What the paragraph gives its runs: the runs of one paragraph are asked one after
    // another, so the last paragraph's is kept.
    RunParagraph& para = self.run_paragraph_;
    const bool in_table = table && table->tbl;
    // Rebuilt whenever the paragraph, its table membership or its table position changes.
    if (!para.p || para.p != p.internal_object() || para.in_table != in_table ||
        (in_table && !same_context(para.table, *table))) {
      para.p = p.internal_object();
      para.in_table = in_table;
      para.table = in_table ? *table : TableContext{};
      para.table_level = nullptr;
      if (in_table) {
        TableStyleUse use = table_style(self, *table);
        if (!use.chain.empty())
          para.table_level = &style_level(self.table_level_cache_, use, [&](const PropertyNodes& n, RunProps& level) {
            apply_rpr(n.rpr, theme, level);
          });
      }
      para.style = self.para_style_of_.find(key(p));
      if (!para.style) {
        pugi::xml_node ppr = child(p, "pPr");
        para.style = styles.paragraph_style(attr(child(ppr, "pStyle"), "val").value());
        // Only a real node with a resolved style is recorded.
        if (p && para.style) self.para_style_of_.insert(key(p), para.style);
      }
    }
    const RunProps* table_level = para.table_level;
    const StyleDef* ps = para.style;
    RunProps direct;
    apply_rpr(direct_rpr, theme, direct);
    // The character style is the first w:rStyle's; the direct properties tell whether
    // there is one at all.
    const StyleDef* cs = nullptr;
    // apply_rpr sets CharStyle even for an empty value. The first w:rStyle is re-read here, and
    // only a style of type 2 is taken.
    if (direct.set.has(RunField::CharStyle)) {
      std::string_view rstyle = attr(child(direct_rpr, "rStyle"), "val").value();
      if (!rstyle.empty())
        if (const StyleDef* s = styles.find(rstyle); s && s->type == 2) cs = s;
    }
    // One base per combination of table level, paragraph style and character style. The defaults
    // and levels are merged only when the entry is new.
    auto [slot, fresh] = self.run_base_cache_.try_emplace(RunBaseKey{table_level, ps, cs});
    RunBase& base = slot->second;
    if (fresh) {
      base.props = styles.default_run();
      if (table_level) merge_toggle_level(base.props, *table_level);
      if (ps) merge_toggle_level(base.props, style_level(self, *ps));
      if (cs) merge_toggle_level(base.props, style_level(self, *cs));
    }
    // A run with no direct properties shares the base's interned ID, which is computed once.
    if (!direct.set.any()) {
      if (base.id == kNoFormat) base.id = self.runs_.intern(base.props);
      return base.id;
    }
    LastDirect& last = self.last_direct_;
    // Consecutive runs with equal direct properties over the same base skip merging and interning.
    // The base pointer stays valid until invalidate, which also resets last_direct_.
    if (last.base == &base && last.direct == direct) return last.id;
    RunProps acc = base.props;
    merge_absolute(acc, direct);
    last.id = self.runs_.intern(acc);
    last.base = &base;
    last.direct = std::move(direct);
    return last.id;
  }
};

FormatId FormatResolver::paragraph(pugi::xml_node p, const TableContext* table) {
  // Steps: the node cache, then a per-style answer for style-only paragraphs, then numbering, then
  // a base built once per table/level/style combination. Direct pPr comes next, followed by
  // fix-ups for style id, level, outline and character indents.
  if (const FormatId known = para_cache_.find(key(p)); known != kNoFormat) return known;
  const Theme& theme = styles_.theme();
  pugi::xml_node ppr = child(p, "pPr");
  const StyleDef* pstyle = styles_.paragraph_style(attr(child(ppr, "pStyle"), "val").value());
  // Recorded so that run_cascade can skip the style lookup for this paragraph's runs.
  if (p && pstyle) para_style_of_.insert(key(p), pstyle);

  const bool in_table = table && table->tbl;
  // Outside tables, a paragraph whose w:pPr says nothing but its style (and its mark's
  // formatting) has its style's answer.
  bool style_only = !in_table;
  // Inside tables the answer also depends on table-style blocks, so the per-style shortcut is
  // never used there.
  for (auto c = ppr.first_child(); c && style_only; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view name = local_name(c.name());
    style_only = name == "pStyle" || name == "rPr";
  }
  if (style_only)
    if (auto it = para_style_cache_.find(pstyle); it != para_style_cache_.end()) {
      remember(para_cache_, p, it->second);
      return it->second;
    }
  const LevelDef* lvl = nullptr;
  if (numbering_) {
    int32_t num_id = 0, ilvl = 0;
    Impl::num_pr(*this, ppr, pstyle, num_id, ilvl);
    // A num_id of 0 means no list, so no level is looked up.
    if (num_id != 0) lvl = numbering_->level(num_id, ilvl);
  }
  ParaProps acc;
  // Without a table or list level, the style chain's prebuilt properties already hold everything
  // below the direct pPr.
  if (!in_table && !lvl && pstyle) {
    // Nothing between the document defaults and the style chain: the chain's
    // properties over the defaults, which the style sheet builds once per style.
    acc = styles_.chain_props(*pstyle).para;
  } else {
    // What lies above the direct formatting depends on the table style's blocks that
    // apply, the list level and the paragraph style alone: made once per combination.
    TableStyleUse use;
    if (in_table) use = Impl::table_style(*this, *table);
    const bool blocks = !use.chain.empty();
    // The leaf table style and the mask stand for the whole table-style contribution. With no
    // table style, both key parts are null and 0.
    auto [slot, fresh] = para_base_cache_.try_emplace(
        ParaBaseKey{blocks ? use.chain.back() : nullptr, blocks ? use.mask : 0, lvl, pstyle});
    if (fresh) {
      ParaProps& base = slot->second;
      base = styles_.default_para();
      // Defaults come first, then table-style blocks, the list level without tabs, and the
      // paragraph style chain. A paragraph style's indents therefore override the list level's.
      if (blocks) Impl::for_each_block(use, [&](const PropertyNodes& n) { apply_ppr(n.ppr, theme, base); });
      // The level's indents apply, its tab stop belongs to the number.
      if (lvl) apply_ppr(lvl->ppr, theme, base, false);
      if (pstyle)
        for (const StyleDef* s : styles_.chain(*pstyle)) apply_ppr(s->own.ppr, theme, base);
    }
    acc = slot->second;
  }
  // Direct pPr goes last and includes tab stops.
  apply_ppr(ppr, theme, acc);

  // The style is always the resolved id, or empty when the name did not resolve, replacing any
  // pStyle value copied from a style.
  acc.style = pstyle ? pstyle->id : std::string();
  acc.set.set(ParaField::Style);
  // Without an ilvl anywhere in the cascade, a level tied to the paragraph's style is used.
  if (numbering_ && acc.num_id != 0 && !acc.set.has(ParaField::Ilvl))
    acc.ilvl = Impl::linked_level(*numbering_, acc.num_id, acc.style, acc.ilvl);
  // A builtin value in -10..-2 overrides any outline level: -2 gives 1 and -10 gives 9.
  if (pstyle && pstyle->builtin <= -2 && pstyle->builtin >= -10) acc.outline_level = -pstyle->builtin - 1;
  if (acc.set.has(ParaField::LeftIndentChars) || acc.set.has(ParaField::RightIndentChars) ||
      acc.set.has(ParaField::FirstLineIndentChars)) {
    // Indents in hundredths of a character are scaled by the mark's size, so leftChars=200 with an
    // 11-point mark gives 22 points. Calling mark() may also reset run_paragraph_ to this
    // paragraph.
    float size = run_props(mark(p, table)).size;
    if (acc.set.has(ParaField::LeftIndentChars)) acc.left_indent = acc.left_chars / 100.0f * size;
    if (acc.set.has(ParaField::RightIndentChars)) acc.right_indent = acc.right_chars / 100.0f * size;
    if (acc.set.has(ParaField::FirstLineIndentChars)) acc.first_line_indent = acc.first_line_chars / 100.0f * size;
  }
  FormatId id = paras_.intern(acc);
  remember(para_cache_, p, id);
  // Indents in characters depend on the paragraph's own mark.
  if (style_only && !acc.set.has(ParaField::LeftIndentChars) && !acc.set.has(ParaField::RightIndentChars) &&
      !acc.set.has(ParaField::FirstLineIndentChars))
    para_style_cache_.emplace(pstyle, id);
  return id;
}

// Cached per run node, so a run keeps its first answer even if called later with a different
// paragraph or table, until forget or invalidate.
FormatId FormatResolver::run(pugi::xml_node p, pugi::xml_node r, const TableContext* table) {
  if (const FormatId known = run_cache_.find(key(r)); known != kNoFormat) return known;
  FormatId id = Impl::run_cascade(*this, p, child(r, "rPr"), table);
  remember(run_cache_, r, id);
  return id;
}

FormatId FormatResolver::mark(pugi::xml_node p, const TableContext* table) {
  if (const FormatId known = mark_cache_.find(key(p)); known != kNoFormat) return known;
  // The paragraph mark takes its direct formatting from w:pPr/w:rPr.
  FormatId id = Impl::run_cascade(*this, p, child(child(p, "pPr"), "rPr"), table);
  remember(mark_cache_, p, id);
  return id;
}

FormatId FormatResolver::list_number(pugi::xml_node p, const TableContext* table) {
  if (const FormatId known = number_cache_.find(key(p)); known != kNoFormat) return known;
  // The mark's properties are taken first, then the list level's rPr replaces whatever it sets;
  // the num_id and ilvl come from the paragraph's resolved properties.
  RunProps props = run_props(mark(p, table));
  const ParaProps& para = para_props(paragraph(p, table));
  if (numbering_ && para.num_id != 0)
    if (const LevelDef* lvl = numbering_->level(para.num_id, para.ilvl)) {
      RunProps level;
      apply_rpr(lvl->rpr, styles_.theme(), level);
      merge_absolute(props, level);
    }
  FormatId id = runs_.intern(props);
  remember(number_cache_, p, id);
  return id;
}

FormatId FormatResolver::table(pugi::xml_node tbl) {
  // Each style, root first, applies its own tblPr and then its whole-table conditional tblPr; the
  // direct tblPr goes last. When no style resolves, the direct tblStyle value read by apply_tblpr
  // is kept.
  if (const FormatId known = table_cache_.find(key(tbl)); known != kNoFormat) return known;
  const Theme& theme = styles_.theme();
  pugi::xml_node tblpr = child(tbl, "tblPr");
  std::string_view style_id = attr(child(tblpr, "tblStyle"), "val").value();
  const StyleDef* s = style_id.empty() ? nullptr : styles_.find(style_id);
  if (!s || s->type != 3) s = styles_.default_table();
  TableProps acc;
  if (s)
    for (const StyleDef* x : styles_.chain(*s)) {
      apply_tblpr(x->own.tblpr, theme, acc);
      apply_tblpr(x->conditional(TableCond::WholeTable).tblpr, theme, acc);
    }
  apply_tblpr(tblpr, theme, acc);
  if (s) acc.style = s->id;
  FormatId id = tables_.intern(acc);
  remember(table_cache_, tbl, id);
  return id;
}

FormatId FormatResolver::cell(const TableContext& ctx) {
  // Cached per cell node only, so the context given on the first call fixes the answer for that
  // cell.
  if (const FormatId known = cell_cache_.find(key(ctx.tc)); known != kNoFormat) return known;
  const Theme& theme = styles_.theme();
  CellProps acc;
  // The table style's blocks under one condition mask start every such cell alike.
  const TableStyleUse use = Impl::table_style(*this, ctx);
  // The table-style level is shared by every cell with the same leaf style and mask, and is copied
  // in before direct tcPr.
  if (!use.chain.empty())
    acc = Impl::style_level(table_cell_level_cache_, use,
                            [&](const PropertyNodes& n, CellProps& level) { apply_tcpr(n.tcpr, theme, level); });
  apply_tcpr(child(ctx.tc, "tcPr"), theme, acc);
  // A cell without shading from style or direct formatting takes the table's shading if it has
  // any.
  if (!acc.set.has(CellField::Shading)) {
    const TableProps& tp = table_props(table(ctx.tbl));
    if (tp.shading.set) acc.shading = tp.shading;
  }
  FormatId id = cells_.intern(acc);
  remember(cell_cache_, ctx.tc, id);
  return id;
}

// Reads only the row's direct trPr; no table style is consulted.
RowProps FormatResolver::row(pugi::xml_node tr) const {
  RowProps acc;
  apply_trpr(child(tr, "trPr"), acc);
  return acc;
}

RowProps FormatResolver::row(const TableContext& ctx) {
  // Only the whole-table and row conditions can shape a row; the position is taken at its first cell.
  TableContext at = ctx;
  at.tc = {};
  // With a known row, column 0 lets the position be used; otherwise -1 makes table_style fall back
  // to cnfStyle, where the cleared cell gives only the row's. col_count is raised to 1 to keep the
  // column tests meaningful.
  at.col = ctx.row >= 0 ? 0 : -1;
  at.col_count = std::max(1, ctx.col_count);
  TableStyleUse use = Impl::table_style(*this, at);
  // Column and corner bits, such as FirstCol picked up at column 0, are masked off here.
  use.mask &= cond_bit(TableCond::WholeTable) | cond_bit(TableCond::FirstRow) | cond_bit(TableCond::LastRow) |
              cond_bit(TableCond::Band1Horz) | cond_bit(TableCond::Band2Horz);
  RowProps acc;
  // The result is not cached, and each call rebuilds it.
  Impl::for_each_block(use, [&](const PropertyNodes& n) { apply_trpr(n.trpr, acc); });
  apply_trpr(child(ctx.tr, "trPr"), acc);
  return acc;
}

}  // namespace word
