/*
 * Gives the resolved property sets their derived Word answers and the hashes the intern pool
 * buckets them by. Hasher folds fields one by one into a running value: integers and float bit
 * patterns go through a multiply-xor step, strings through std::hash and a shift-add combine, and
 * borders and shadings are packed into one word each. The frame and table members map stored
 * attribute strings and pairs of inside borders to Word's numbers.
 */
#include "word/format/props.h"

#include <bit>
#include <functional>
#include <string>

namespace word {

namespace {

// Each hash_value adds only fields that operator== compares, and both zeros mix alike, so equal
// sets always hash equal. Fields left out, as in ParaProps and CellProps, only let unequal sets
// share a bucket, and intern's == check separates them.
struct Hasher {
  size_t h = 1469598103934665603ull;
  void mix(uint64_t v) { h = (h ^ v) * 0x100000001b3ull; }
  void add(bool v) { mix(v); }
  // Goes through uint32_t, so -1 mixes as 0xFFFFFFFF rather than sign-extended.
  void add(int32_t v) { mix(static_cast<uint32_t>(v)); }
  void add(uint32_t v) { mix(v); }
  void add(uint64_t v) { mix(v); }
  // By bit pattern, with both zeros alike since they compare equal (std::hash<float>
  // goes through a byte hash for every non-zero value).
  void add(float v) { mix(v == 0.f ? 0u : std::bit_cast<uint32_t>(v)); }
  template <class C>
  void add(const std::basic_string<C>& v) {
    h ^= std::hash<std::basic_string<C>>{}(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  }
  // Every field counts, so that a document cannot crowd one bucket with borders that
  // differ only in a field left out.
  void add(const BorderProps& b) {
    // set and shadow take the top two bits, line_style starts at bit 40, width at bit 24 and the
    // colour fills the low 32, all xored into one word before space is added.
    mix((uint64_t{b.set} << 63) ^ (uint64_t{b.shadow} << 62) ^ (uint64_t(static_cast<uint32_t>(b.line_style)) << 40) ^
        (uint64_t(static_cast<uint32_t>(b.width)) << 24) ^ static_cast<uint32_t>(b.color));
    add(b.space);
  }
  void add(const ShadingProps& s) {
    mix((uint64_t{s.set} << 63) ^ (uint64_t(static_cast<uint32_t>(s.texture)) << 32) ^ static_cast<uint32_t>(s.foreground));
    add(s.background);
  }
  void add(const WidthSpec& w) {
    add(static_cast<int32_t>(w.type));
    add(w.value);
  }
};

}  // namespace

// Only ascii and hAnsi decide Name; the eastAsia and cs faces never do.
std::u16string RunProps::name() const {
  if (!font_ascii.empty()) return font_ascii;
  if (!font_hansi.empty()) return font_hansi;
  return u"Times New Roman";
}

int32_t FramePr::text_wrap() const { return (wrap == "none" || wrap == "notBeside") ? 0 : -1; }

int32_t FramePr::width_rule() const { return has_width ? 2 : 0; }

float FramePr::horizontal_position() const {
  // A stored alignment wins over x; any value besides right, center, inside or outside, left
  // included, gives -999998.
  if (!x_align.empty()) {
    if (x_align == "right") return -999996;
    if (x_align == "center") return -999995;
    if (x_align == "inside") return -999994;
    if (x_align == "outside") return -999993;
    return -999998;
  }
  return x;
}

int32_t FramePr::relative_horizontal_position() const {
  // Any other anchor, empty included, is page 1.
  if (h_anchor == "margin") return 0;
  if (h_anchor == "text") return 2;
  return 1;  // page, ECMA-376's default
}

float FramePr::vertical_position() const {
  // As for x_align: inline gives 0, and any unnamed value, top included, gives -999999.
  if (!y_align.empty()) {
    if (y_align == "bottom") return -999997;
    if (y_align == "center") return -999995;
    if (y_align == "inside") return -999994;
    if (y_align == "outside") return -999993;
    if (y_align == "inline") return 0;
    return -999999;
  }
  return y;
}

int32_t FramePr::relative_vertical_position() const {
  if (v_anchor == "margin") return 0;
  if (v_anchor == "text") return 2;
  return 1;  // page, ECMA-376's default
}

int32_t TableProps::inside_line_width() const {
  const auto& h = borders[kTblInsideH];
  const auto& v = borders[kTblInsideV];
  // A side without a line has no width of its own: the other side's width is the
  // inside width (as for the colour); two lines of different widths are mixed.
  if (h.line_style == 0 && v.line_style == 0) return 0;
  // Widths are compared after conversion, so insideH at 4 and insideV at 6 eighths agree if both
  // map to the same WdLineWidth; a side with line_style 0 is skipped whatever its stored width.
  if (h.line_style == 0) return line_width_from_eighths(v.width);
  if (v.line_style == 0) return line_width_from_eighths(h.width);
  const int32_t wh = line_width_from_eighths(h.width), wv = line_width_from_eighths(v.width);
  return wh == wv ? wh : kUndefined;
}

int32_t TableProps::inside_color() const {
  const auto& h = borders[kTblInsideH];
  const auto& v = borders[kTblInsideV];
  // A side counts as absent by line_style 0 alone, even with a colour stored.
  bool hn = h.line_style == 0, vn = v.line_style == 0;
  if (hn && vn) return kColorAutomatic;
  if (hn) return v.color;
  if (vn) return h.color;
  return h.color == v.color ? h.color : kUndefined;
}

size_t hash_value(const RunProps& r) {
  Hasher h;
  h.add(r.set.bits);
  h.add(r.flags);
  h.add(r.vert_align);
  h.add(r.underline);
  h.add(r.underline_color);
  h.add(r.size);
  h.add(r.size_cs);
  h.add(r.color);
  h.add(r.shading);
  h.add(r.spacing);
  h.add(r.position);
  h.add(r.scaling);
  h.add(r.highlight);
  h.add(r.font_ascii);
  h.add(r.font_hansi);
  h.add(r.font_east_asia);
  h.add(r.font_cs);
  h.add(r.char_style);
  return h.h;
}

size_t hash_value(const ParaProps& p) {
  Hasher h;
  h.add(p.set.bits);
  h.add(p.style);
  h.add(p.alignment);
  h.add(p.left_indent);
  h.add(p.right_indent);
  h.add(p.first_line_indent);
  h.add(p.space_before);
  h.add(p.space_after);
  h.add(p.line_spacing_rule);
  h.add(p.line_spacing);
  h.add(p.outline_level);
  h.add(p.num_id);
  h.add(p.ilvl);
  // Only the tab count and positions are mixed; alignments, leaders, and frame members other than
  // set are left out.
  h.add(p.tabs.size());
  for (const auto& t : p.tabs) h.add(t.position);
  h.add(p.shading);
  h.add(p.frame.set);
  for (const auto& b : p.borders) h.add(b);
  return h.h;
}

size_t hash_value(const CellProps& c) {
  Hasher h;
  h.add(c.set.bits);
  h.add(c.width);
  h.add(c.grid_span);
  h.add(c.v_merge);
  h.add(c.vertical_alignment);
  h.add(c.shading);
  for (const auto& b : c.borders) h.add(b);
  return h.h;
}

size_t hash_value(const TableProps& t) {
  Hasher h;
  h.add(t.set.bits);
  h.add(t.style);
  h.add(t.width);
  h.add(t.alignment);
  h.add(t.indent);
  h.add(t.look);
  h.add(t.shading);
  for (const auto& b : t.borders) h.add(b);
  return h.h;
}

}  // namespace word
