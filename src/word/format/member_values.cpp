/*
 * Turns resolved property sets into the member values Word reports, and folds those of several
 * characters, paragraphs, cells or sections into one. A caller takes the first item's values as
 * the accumulator and calls aggregate with each later item's. Each member folds on its own, and
 * once a member is kUndefined every later fold keeps it so.
 */
#include "word/format/member_values.h"

namespace word {

namespace {

// Takes every member through fold_undefined, so bold -1 folded with 0 becomes kUndefined, while -1
// folded with -1 stays -1.
template <class T>
void fold(T& acc, const T& next) {
  fold_undefined(acc, next);
}

}  // namespace

// Width comes from the caller, not from c.width; the shading members keep their automatic and 0
// defaults unless w:shd appeared in the cascade.
CellValues cell_values(const CellProps& c, float width) {
  CellValues v;
  v.width = width;
  v.vertical_alignment = c.vertical_alignment;
  if (c.shading.set) {
    v.shading_background = c.shading.background;
    v.shading_foreground = c.shading.foreground;
    v.shading_texture = c.shading.texture;
  }
  return v;
}

// The braced list follows PageSetupValues' member order, so a reordered or added member must be
// matched here.
PageSetupValues page_setup_values(const SectionProps& s) {
  return {s.page_width, s.page_height, s.top_margin, s.bottom_margin, s.left_margin, s.right_margin, s.column_count};
}

// Two cells of equal width but different shading keep the width and get kUndefined shading.
void aggregate(CellValues& acc, const CellValues& n) {
  fold(acc.width, n.width);
  fold(acc.vertical_alignment, n.vertical_alignment);
  fold(acc.shading_background, n.shading_background);
  fold(acc.shading_foreground, n.shading_foreground);
  fold(acc.shading_texture, n.shading_texture);
}

void aggregate(PageSetupValues& acc, const PageSetupValues& n) {
  fold(acc.page_width, n.page_width);
  fold(acc.page_height, n.page_height);
  fold(acc.top_margin, n.top_margin);
  fold(acc.bottom_margin, n.bottom_margin);
  fold(acc.left_margin, n.left_margin);
  fold(acc.right_margin, n.right_margin);
  fold(acc.column_count, n.column_count);
}

FontValues font_values(const RunProps& r) {
  FontValues v;
  v.bold = word_bool(r.flag(RunField::Bold));
  v.italic = word_bool(r.flag(RunField::Italic));
  v.small_caps = word_bool(r.flag(RunField::SmallCaps));
  v.all_caps = word_bool(r.flag(RunField::Caps));
  v.strike = word_bool(r.flag(RunField::Strike));
  v.double_strike = word_bool(r.flag(RunField::DoubleStrike));
  v.hidden = word_bool(r.flag(RunField::Hidden));
  // Both come from the one vert_align, so a single run is never both superscript and subscript.
  v.superscript = word_bool(r.vert_align == 1);
  v.subscript = word_bool(r.vert_align == 2);
  v.underline = r.underline;
  v.underline_color = r.underline_color;
  v.size = r.size;
  v.color = r.color;
  v.shading_background = r.shading.set ? r.shading.background : kColorAutomatic;
  v.spacing = r.spacing;
  v.position = r.position;
  v.scaling = r.scaling;
  // name() never returns empty, so "" appears only through aggregate.
  v.name = r.name();
  v.right_to_left = word_bool(r.flag(RunField::RightToLeft));
  return v;
}

ParaFormatValues para_format_values(const ParaProps& p) {
  ParaFormatValues v;
  v.alignment = p.alignment;
  v.left_indent = p.left_indent;
  v.right_indent = p.right_indent;
  v.first_line_indent = p.first_line_indent;
  v.space_before = p.space_before;
  v.space_after = p.space_after;
  v.space_before_auto = word_bool(p.space_before_auto);
  v.space_after_auto = word_bool(p.space_after_auto);
  v.page_break_before = word_bool(p.page_break_before);
  v.line_spacing_rule = p.line_spacing_rule;
  v.line_spacing = p.line_spacing;
  v.outline_level = p.outline_level;
  // Inverted from bidi: w:bidi gives 0, and its absence gives 1.
  v.reading_order = p.bidi ? 0 : 1;
  return v;
}

void aggregate(FontValues& acc, const FontValues& n) {
  fold(acc.bold, n.bold);
  fold(acc.italic, n.italic);
  fold(acc.small_caps, n.small_caps);
  fold(acc.all_caps, n.all_caps);
  fold(acc.strike, n.strike);
  fold(acc.double_strike, n.double_strike);
  fold(acc.hidden, n.hidden);
  fold(acc.subscript, n.subscript);
  fold(acc.superscript, n.superscript);
  fold(acc.underline, n.underline);
  fold(acc.underline_color, n.underline_color);
  fold(acc.size, n.size);
  fold(acc.color, n.color);
  fold(acc.shading_background, n.shading_background);
  fold(acc.spacing, n.spacing);
  fold(acc.position, n.position);
  fold(acc.scaling, n.scaling);
  // Name is a string, so it is cleared to "" instead of being set to kUndefined: Arial then
  // Calibri gives "", and a later Arial leaves "" because it differs from "".
  if (acc.name != n.name) acc.name.clear();
  fold(acc.right_to_left, n.right_to_left);
}

void aggregate(ParaFormatValues& acc, const ParaFormatValues& n) {
  fold(acc.alignment, n.alignment);
  fold(acc.left_indent, n.left_indent);
  fold(acc.right_indent, n.right_indent);
  fold(acc.first_line_indent, n.first_line_indent);
  fold(acc.space_before, n.space_before);
  fold(acc.space_after, n.space_after);
  fold(acc.space_before_auto, n.space_before_auto);
  fold(acc.space_after_auto, n.space_after_auto);
  fold(acc.page_break_before, n.page_break_before);
  fold(acc.line_spacing_rule, n.line_spacing_rule);
  fold(acc.line_spacing, n.line_spacing);
  fold(acc.outline_level, n.outline_level);
  fold(acc.reading_order, n.reading_order);
}

}  // namespace word
