#pragma once
// Resolved formatting property sets. Each struct keeps its values in Word's
// units and numbers (see values.h) plus one "is set" bit per property, so the
// cascade can tell "not said" from "said to be the default". A struct that
// leaves the resolver is complete: properties nobody set hold Word's defaults
// and their bits stay clear.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "word/format/values.h"

namespace word {

// Bit set over an enum class whose last enumerator is Count.
template <class E>
struct FieldBits {
  uint64_t bits = 0;
  bool has(E f) const { return (bits >> static_cast<unsigned>(f)) & 1u; }
  void set(E f) { bits |= uint64_t{1} << static_cast<unsigned>(f); }
  void clear(E f) { bits &= ~(uint64_t{1} << static_cast<unsigned>(f)); }
  bool any() const { return bits != 0; }
  bool operator==(const FieldBits&) const = default;
};

// One border line (w:top, w:insideH, ... of pBdr, tblBorders, tcBorders).
struct BorderProps {
  bool set = false;          // the element appeared somewhere in the cascade
  int32_t line_style = 0;    // WdLineStyle; 0 none
  int32_t width = 0;         // eighths of a point as stored (w:sz); see line_width_from_eighths
  int32_t color = kColorAutomatic;
  float space = 0;           // points (w:space)
  bool shadow = false;
  // Borders(i).LineWidth: the nearest WdLineWidth, 0 when there is no line.
  int32_t line_width() const { return line_style == 0 ? 0 : line_width_from_eighths(width); }
  bool operator==(const BorderProps&) const = default;
};

// w:shd.
struct ShadingProps {
  bool set = false;
  int32_t texture = 0;                      // WdTextureIndex
  int32_t foreground = kColorAutomatic;     // @w:color
  int32_t background = kColorAutomatic;     // @w:fill
  bool operator==(const ShadingProps&) const = default;
};

// One custom tab stop.
struct TabStopDef {
  float position = 0;   // points
  int32_t alignment = 0;  // WdTabAlignment: left 0, center 1, right 2, decimal 3, bar 4, list 6
  int32_t leader = 0;     // WdTabLeader: spaces 0, dots 1, dashes 2, lines 3, heavy 4, middle dot 5
  bool operator==(const TabStopDef&) const = default;
};

// Width with a type (w:tcW, w:tblW).
struct WidthSpec {
  enum Type : int32_t { Auto = 0, Nil = 1, Points = 2, Percent = 3 };
  Type type = Auto;
  float value = 0;  // points for Points, percent (0..100+) for Percent
  bool operator==(const WidthSpec&) const = default;
};

// ---------------------------------------------------------------- run

enum class RunField : uint8_t {
  // Toggle properties first (their values live in RunProps::flags).
  Bold, Italic, Caps, SmallCaps, Strike, DoubleStrike, Hidden, Outline, Shadow, Emboss, Imprint,
  BoldCs, ItalicCs,
  SpecVanish,  // not a toggle, but a plain on/off; kept with the flags
  VertAlign, Underline, UnderlineColor, Size, SizeCs, Color, Shading, Spacing, Position, Scaling,
  Highlight, FontAscii, FontHAnsi, FontEastAsia, FontCs, CharStyle, RightToLeft, NoProof,
  Count
};
inline constexpr unsigned kToggleFieldCount = 13;  // Bold .. ItalicCs
inline bool is_toggle(RunField f) { return static_cast<unsigned>(f) < kToggleFieldCount; }

struct RunProps {
  FieldBits<RunField> set;
  uint32_t flags = 0;             // value bits of Bold..SpecVanish and RightToLeft/NoProof (bit = field index)
  int32_t vert_align = 0;         // 0 baseline, 1 superscript, 2 subscript
  int32_t underline = 0;          // WdUnderline
  int32_t underline_color = kColorAutomatic;
  float size = 10;                // points (w:sz)
  float size_cs = 10;             // points (w:szCs)
  int32_t color = kColorAutomatic;
  ShadingProps shading;           // w:rPr/w:shd (w:highlight is separate)
  float spacing = 0;              // points (w:spacing)
  float position = 0;             // points, + raised (w:position)
  int32_t scaling = 100;          // percent (w:w)
  int32_t highlight = 0;          // WdColorIndex, 0 none
  // Typefaces with theme references already resolved; empty = not set.
  std::u16string font_ascii, font_hansi, font_east_asia, font_cs;
  std::string char_style;         // w:rStyle id as stored ("" none)

  bool flag(RunField f) const { return (flags >> static_cast<unsigned>(f)) & 1u; }
  void set_flag(RunField f, bool v) {
    if (v) flags |= 1u << static_cast<unsigned>(f);
    else flags &= ~(1u << static_cast<unsigned>(f));
  }
  // Font.Name: ascii, else hAnsi, else "Times New Roman".
  std::u16string name() const;
  bool operator==(const RunProps&) const = default;
};

// ---------------------------------------------------------------- frame

// w:framePr, kept as one unit (a later level replaces the whole element).
struct FramePr {
  bool set = false;
  int32_t drop_cap = 0;        // 0 none, 1 drop, 2 margin
  int32_t lines = 0;
  bool has_width = false;      // @w:w present
  float width = 0;             // points
  float height = 0;            // points (@w:h)
  int32_t height_rule = 0;     // WdFrameSizeRule: auto 0, atLeast 1, exact 2
  bool has_x = false, has_y = false;
  float x = 0, y = 0;          // points
  std::string x_align, y_align;        // as stored ("" none)
  std::string h_anchor, v_anchor;      // as stored ("" = absent: page, taken as ECMA-376's default)
  std::string wrap;                    // as stored
  float h_space = 0, v_space = 0;      // points
  bool anchor_lock = false;
  bool operator==(const FramePr&) const = default;

  // Frame members in Word's numbers.
  int32_t text_wrap() const;                   // -1 unless wrap is none or notBeside
  int32_t width_rule() const;                  // 2 with @w:w, else 0
  int32_t height_rule_value() const { return height_rule; }
  float horizontal_position() const;           // points, or wdFrameLeft -999998 ...
  int32_t relative_horizontal_position() const;  // margin 0, page 1, column 2
  float vertical_position() const;             // points, or wdFrameTop -999999 ...
  int32_t relative_vertical_position() const;  // margin 0, page 1, paragraph 2
};

// ---------------------------------------------------------------- paragraph

enum class ParaField : uint8_t {
  Style, Alignment, LeftIndent, RightIndent, FirstLineIndent, SpaceBefore, SpaceAfter,
  SpaceBeforeAuto, SpaceAfterAuto, LineSpacing, PageBreakBefore, KeepNext, KeepTogether,
  WidowControl, OutlineLevel, NumId, Ilvl, Tabs, Shading, Frame, Bidi, ContextualSpacing,
  SuppressAutoHyphens, BorderTop, BorderLeft, BorderBottom, BorderRight, BorderBetween, BorderBar,
  // The indent was given in hundredths of a character (w:ind @*Chars without the twips form);
  // the resolver converts it with the paragraph mark's font size.
  LeftIndentChars, RightIndentChars, FirstLineIndentChars,
  Count
};

enum BorderSide : int32_t { kTop = 0, kLeft = 1, kBottom = 2, kRight = 3, kBetween = 4, kBar = 5 };
// BorderSide of Word's WdBorderType index (wdBorderTop -1, Left -2, Bottom -3, Right -4); -1 otherwise.
inline int32_t border_side_of(int32_t wd_border) { return wd_border <= -1 && wd_border >= -4 ? -wd_border - 1 : -1; }

struct ParaProps {
  FieldBits<ParaField> set;
  std::string style;              // w:pStyle id as resolved ("" = default paragraph style missing)
  int32_t alignment = 0;          // WdParagraphAlignment
  float left_indent = 0;          // points
  float right_indent = 0;         // points
  float first_line_indent = 0;    // points; negative = hanging
  float space_before = 0;         // points
  float space_after = 0;          // points
  bool space_before_auto = false;
  bool space_after_auto = false;
  int32_t line_spacing_rule = 0;  // WdLineSpacing: single 0, 1.5 1, double 2, atLeast 3, exactly 4, multiple 5
  float line_spacing = 12;        // points (auto rules: points of 12-pt lines)
  bool page_break_before = false;
  bool keep_next = false;
  bool keep_together = false;
  bool widow_control = false;
  int32_t outline_level = 10;     // WdOutlineLevel 1..9, 10 body text (built-in headings applied)
  int32_t num_id = 0;             // effective w:numPr/w:numId (0 none)
  int32_t ilvl = 0;               // effective w:ilvl (0..8)
  std::vector<TabStopDef> tabs;      // custom stops, sorted by position, cleared ones removed
  ShadingProps shading;
  FramePr frame;
  bool bidi = false;
  bool contextual_spacing = false;
  bool suppress_auto_hyphens = false;
  std::array<BorderProps, 6> borders;  // indexed by BorderSide
  float left_chars = 0, right_chars = 0, first_line_chars = 0;  // hundredths of a character

  bool operator==(const ParaProps&) const = default;
};

// ---------------------------------------------------------------- table

enum class TableField : uint8_t {
  Style, Width, Alignment, Indent, CellMarginTop, CellMarginLeft, CellMarginBottom, CellMarginRight,
  CellSpacing, Shading, Layout, Look, RowBandSize, ColBandSize, BidiVisual,
  BorderTop, BorderLeft, BorderBottom, BorderRight, BorderInsideH, BorderInsideV,
  Count
};

enum TableBorder : int32_t { kTblTop = 0, kTblLeft = 1, kTblBottom = 2, kTblRight = 3, kTblInsideH = 4, kTblInsideV = 5 };

// w:tblLook bits.
enum TableLook : uint32_t {
  kLookFirstRow = 1, kLookLastRow = 2, kLookFirstColumn = 4, kLookLastColumn = 8,
  kLookNoHBand = 16, kLookNoVBand = 32
};

struct TableProps {
  FieldBits<TableField> set;
  std::string style;            // w:tblStyle id
  WidthSpec width;
  int32_t alignment = 0;        // WdRowAlignment
  float indent = 0;             // points (w:tblInd)
  float cell_margin_top = 0, cell_margin_left = 5.4f, cell_margin_bottom = 0, cell_margin_right = 5.4f;
  float cell_spacing = 0;       // points
  ShadingProps shading;
  bool fixed_layout = false;
  bool bidi_visual = false;     // w:bidiVisual: the first column on the right
  uint32_t look = kLookFirstRow | kLookFirstColumn | kLookNoVBand;  // Word's default look (0x04A0)
  int32_t row_band_size = 1, col_band_size = 1;
  std::array<BorderProps, 6> borders;  // indexed by TableBorder

  // Table.Borders.InsideLineWidth: WdLineWidth of the inside lines that are drawn (insideH and/or
  // insideV); kUndefined when two drawn lines differ; 0 when none is drawn.
  int32_t inside_line_width() const;
  // Table.Borders.InsideColor; kUndefined when they differ.
  int32_t inside_color() const;
  bool operator==(const TableProps&) const = default;
};

enum class RowField : uint8_t { Height, HeightRule, Header, CantSplit, GridBefore, GridAfter, Count };

struct RowProps {
  FieldBits<RowField> set;
  float height = 0;            // points
  int32_t height_rule = 0;     // WdRowHeightRule: auto 0, atLeast 1, exactly 2
  bool header = false;         // w:tblHeader
  bool cant_split = false;
  int32_t grid_before = 0, grid_after = 0;
  bool operator==(const RowProps&) const = default;
};

enum class CellField : uint8_t {
  Width, GridSpan, VMerge, HMerge, VerticalAlignment, Shading, NoWrap, TextDirection,
  MarginTop, MarginLeft, MarginBottom, MarginRight,
  BorderTop, BorderLeft, BorderBottom, BorderRight, BorderInsideH, BorderInsideV, BorderTl2Br, BorderTr2Bl,
  Count
};

enum CellBorder : int32_t {
  kCellTop = 0, kCellLeft = 1, kCellBottom = 2, kCellRight = 3, kCellInsideH = 4, kCellInsideV = 5,
  kCellTl2Br = 6, kCellTr2Bl = 7
};

struct CellProps {
  FieldBits<CellField> set;
  WidthSpec width;              // w:tcW
  int32_t grid_span = 1;
  int32_t v_merge = 0;          // 0 none, 1 restart, 2 continuation
  int32_t h_merge = 0;          // 0 none, 1 restart, 2 continuation
  int32_t vertical_alignment = 0;  // WdCellVerticalAlignment: top 0, center 1, bottom 3
  ShadingProps shading;         // effective: direct, else table style, else w:tblPr/w:shd
  bool no_wrap = false;
  std::string text_direction;   // as stored
  float margin_top = 0, margin_left = 0, margin_bottom = 0, margin_right = 0;  // set bits tell which apply
  std::array<BorderProps, 8> borders;  // indexed by CellBorder
  bool operator==(const CellProps&) const = default;
};

// Hashes for interning.
size_t hash_value(const RunProps&);
size_t hash_value(const ParaProps&);
size_t hash_value(const CellProps&);
size_t hash_value(const TableProps&);

}  // namespace word
