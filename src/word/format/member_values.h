#pragma once
// Font and ParagraphFormat member values in Word's numbers, and their
// aggregation over a range: a member answers kUndefined (9999999) when the
// characters or paragraphs of the range differ (Font.Name answers "").
#include <cstdint>
#include <string>

#include "word/format/props.h"
#include "word/format/section.h"

namespace word {

struct FontValues {
  int32_t bold = 0, italic = 0, small_caps = 0, all_caps = 0, strike = 0, double_strike = 0,
          hidden = 0, subscript = 0, superscript = 0;   // -1 / 0 / kUndefined
  int32_t underline = 0;                                // WdUnderline
  int32_t underline_color = kColorAutomatic;
  float size = 10;                                      // points or kUndefined
  int32_t color = kColorAutomatic;
  int32_t shading_background = kColorAutomatic;        // Font.Shading.BackgroundPatternColor
  float spacing = 0;                                    // points
  float position = 0;                                   // points
  int32_t scaling = 100;
  std::u16string name;                                  // "" when mixed
  int32_t right_to_left = 0;                            // w:rtl: -1 / 0 / kUndefined
  bool operator==(const FontValues&) const = default;
};

struct ParaFormatValues {
  int32_t alignment = 0;
  float left_indent = 0, right_indent = 0, first_line_indent = 0;
  float space_before = 0, space_after = 0;
  int32_t space_before_auto = 0, space_after_auto = 0;
  int32_t page_break_before = 0;
  int32_t line_spacing_rule = 0;
  float line_spacing = 12;
  int32_t outline_level = 10;
  int32_t reading_order = 1;  // WdReadingOrder: right-to-left 0 (w:bidi), left-to-right 1
  bool operator==(const ParaFormatValues&) const = default;
};

// Cells.Width / VerticalAlignment / Shading of a set of cells.
struct CellValues {
  float width = 0;                                  // points
  int32_t vertical_alignment = 0;
  int32_t shading_background = kColorAutomatic;
  int32_t shading_foreground = kColorAutomatic;
  int32_t shading_texture = 0;
  bool operator==(const CellValues&) const = default;
};

// PageSetup of a set of sections.
struct PageSetupValues {
  float page_width = 612, page_height = 792;
  float top_margin = 72, bottom_margin = 72, left_margin = 72, right_margin = 72;
  int32_t column_count = 1;
  bool operator==(const PageSetupValues&) const = default;
};

// One member folded: becomes kUndefined when the values differ.
template <class T>
void fold_undefined(T& acc, const T& next) {
  if (acc != next) acc = static_cast<T>(kUndefined);
}

FontValues font_values(const RunProps& r);
CellValues cell_values(const CellProps& c, float width);
PageSetupValues page_setup_values(const SectionProps& s);
ParaFormatValues para_format_values(const ParaProps& p);

// Folds `next` into `acc`: each member that differs becomes kUndefined ("" for Name).
void aggregate(FontValues& acc, const FontValues& next);
void aggregate(ParaFormatValues& acc, const ParaFormatValues& next);
void aggregate(CellValues& acc, const CellValues& next);
void aggregate(PageSetupValues& acc, const PageSetupValues& next);

}  // namespace word
