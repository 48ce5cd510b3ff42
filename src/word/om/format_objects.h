/*
 * Read-only views over formatting values, named after Word's object model. Shading, Border, Font
 * and TabStop copy a plain value struct and answer each getter from that copy. Borders and
 * TabStops build a fresh shared view on each Item call. ParagraphFormat either owns a copy of the
 * first paragraph's properties or points into properties kept alive by a shared handle. Style,
 * Styles, the list classes and Frames hold a ModelPtr plus a definition pointer or indices and
 * work out most answers in out-of-line methods.
 */
#pragma once
// Formatting views: Font, ParagraphFormat, Style, lists, borders, shading, frames.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "word/format/member_values.h"
#include "word/format/props.h"
#include "word/om/fwd.h"

namespace word {

// Only declared here, because Style stores a pointer to a StyleDef and never its value.
struct StyleDef;

class Shading {
 public:
  // The texture and both pattern colors are stored exactly as given and returned unchanged.
  Shading(int32_t texture, int32_t foreground, int32_t background)
      : texture_(texture), fg_(foreground), bg_(background) {}
  int32_t Texture() const { return texture_; }
  int32_t ForegroundPatternColor() const { return fg_; }
  int32_t BackgroundPatternColor() const { return bg_; }

 private:
  int32_t texture_, fg_, bg_;
};

class Border {
 public:
  // Holds its own copy of the BorderProps, so the Border does not follow later edits to the
  // source; LineWidth is computed out of line, and the other getters read fields directly.
  explicit Border(const BorderProps& b) : b_(b) {}
  int32_t LineStyle() const { return b_.line_style; }
  int32_t LineWidth() const;
  int32_t Color() const { return b_.color; }
  // A line style of 0 means no border, whatever width or color the props hold.
  bool Visible() const { return b_.line_style != 0; }

 private:
  BorderProps b_;
};

// Borders of a paragraph/frame (wdBorderTop -1, Left -2, Bottom -3, Right -4) or of a table.
class Borders {
 public:
  // The sides are read in the order top, left, bottom, right. The Distance getters below use
  // indices 0 to 3 through side(). The inside line defaults to width 0 and kColorAutomatic.
  Borders(std::vector<BorderProps> sides, int32_t inside_width = 0, int32_t inside_color = kColorAutomatic)
      : sides_(std::move(sides)), inside_width_(inside_width), inside_color_(inside_color) {}
  std::shared_ptr<Border> Item(int32_t index) const;
  int32_t Shadow() const;
  float DistanceFromTop() const { return side(0).space; }
  float DistanceFromLeft() const { return side(1).space; }
  float DistanceFromBottom() const { return side(2).space; }
  float DistanceFromRight() const { return side(3).space; }
  int32_t InsideLineWidth() const { return inside_width_; }
  int32_t InsideColor() const { return inside_color_; }

 private:
  // Returns a reference, so the Distance getters copy out only the space field.
  const BorderProps& side(size_t i) const;
  std::vector<BorderProps> sides_;  // top, left, bottom, right
  int32_t inside_width_, inside_color_;
};

class Font {
 public:
  // Keeps a copy of the FontValues, so a Font is a snapshot taken when it is built.
  explicit Font(FontValues v) : v_(std::move(v)) {}
  int32_t Bold() const { return v_.bold; }
  int32_t Italic() const { return v_.italic; }
  int32_t SmallCaps() const { return v_.small_caps; }
  int32_t AllCaps() const { return v_.all_caps; }
  int32_t StrikeThrough() const { return v_.strike; }
  int32_t DoubleStrikeThrough() const { return v_.double_strike; }
  int32_t Hidden() const { return v_.hidden; }
  int32_t Subscript() const { return v_.subscript; }
  int32_t Superscript() const { return v_.superscript; }
  int32_t Underline() const { return v_.underline; }
  int32_t UnderlineColor() const { return v_.underline_color; }
  float Size() const { return v_.size; }
  int32_t Color() const { return v_.color; }
  float Spacing() const { return v_.spacing; }
  float Position() const { return v_.position; }
  int32_t Scaling() const { return v_.scaling; }
  std::u16string Name() const { return v_.name; }
  // A new Shading is made on each call, with texture 0, an automatic foreground and the font's
  // shading_background; two calls give distinct objects with equal values.
  std::shared_ptr<word::Shading> Shading() const {
    return std::make_shared<word::Shading>(0, kColorAutomatic, v_.shading_background);
  }
  // The reference stays valid only as long as this Font lives.
  const FontValues& values() const { return v_; }

 private:
  FontValues v_;
};

class TabStop {
 public:
  explicit TabStop(TabStopDef t) : t_(t) {}
  float Position() const { return t_.position; }
  int32_t Alignment() const { return t_.alignment; }
  int32_t Leader() const { return t_.leader; }

 private:
  TabStopDef t_;
};

class TabStops {
 public:
  // Owns its tab definitions; Count narrows the vector size to int32_t.
  explicit TabStops(std::vector<TabStopDef> t) : t_(std::move(t)) {}
  int32_t Count() const { return static_cast<int32_t>(t_.size()); }
  std::shared_ptr<TabStop> Item(int32_t index) const;

 private:
  std::vector<TabStopDef> t_;
};

class ParagraphFormat {
 public:
  // `first`: the first paragraph's full properties (tabs, borders, shading).
  ParagraphFormat(ParaFormatValues v, ParaProps first) : v_(std::move(v)), own_(std::move(first)), first_(&own_) {}
  // Over properties that live as long as `keep` does (a style's, kept by its model).
  ParagraphFormat(ParaFormatValues v, const ParaProps& first, std::shared_ptr<const void> keep)
      : v_(std::move(v)), first_(&first), keep_(std::move(keep)) {}
  // Copying is deleted because first_ may point at own_: a copy would still point at the source's
  // own_ and dangle once the source is destroyed.
  ParagraphFormat(const ParagraphFormat&) = delete;
  ParagraphFormat& operator=(const ParagraphFormat&) = delete;
  int32_t Alignment() const { return v_.alignment; }
  float FirstLineIndent() const { return v_.first_line_indent; }
  float LeftIndent() const { return v_.left_indent; }
  float RightIndent() const { return v_.right_indent; }
  float SpaceBefore() const { return v_.space_before; }
  float SpaceAfter() const { return v_.space_after; }
  int32_t SpaceBeforeAuto() const { return v_.space_before_auto; }
  int32_t SpaceAfterAuto() const { return v_.space_after_auto; }
  int32_t PageBreakBefore() const { return v_.page_break_before; }
  int32_t LineSpacingRule() const { return v_.line_spacing_rule; }
  float LineSpacing() const { return v_.line_spacing; }
  int32_t OutlineLevel() const { return v_.outline_level; }
  int32_t ReadingOrder() const { return v_.reading_order; }
  // Copies first_->tabs into a new collection on each call, so the returned TabStops never writes
  // back into the paragraph properties.
  std::shared_ptr<word::TabStops> TabStops() const { return std::make_shared<word::TabStops>(first_->tabs); }
  std::shared_ptr<word::Borders> Borders() const;
  std::shared_ptr<word::Shading> Shading() const;
  // Resolves to own_ or to the kept external properties, depending on which constructor ran.
  const ParaProps& first() const { return *first_; }

 private:
  ParaFormatValues v_;
  // Filled only by the owning constructor; in the kept case it stays default-constructed and
  // unused.
  ParaProps own_;
  // Points at own_ or at caller storage; it is never null after construction.
  const ParaProps* first_;
  // A type-erased owner whose only job is to keep the external ParaProps alive; it is null in the
  // owning case.
  std::shared_ptr<const void> keep_;
};

class Style {
 public:
  // def_ does not own the StyleDef; the shared model pointer is held next to it.
  Style(ModelPtr m, const StyleDef* def) : m_(std::move(m)), def_(def) {}
  std::u16string NameLocal() const;
  // NameLocal() without a copy, held by the document's styles.
  std::u16string_view name_local() const;
  int32_t Type() const;
  int32_t InUse() const;
  std::shared_ptr<Style> BaseStyle() const;
  std::shared_ptr<word::Font> Font() const;
  std::shared_ptr<word::ParagraphFormat> ParagraphFormat() const;
  // What Font() and ParagraphFormat() answer, without making their objects.
  FontValues run_values() const;
  ParaFormatValues paragraph_values() const;
  // A raw pointer that is valid for as long as the Style's own def_ is.
  const StyleDef* def() const { return def_; }

 private:
  ModelPtr m_;
  const StyleDef* def_;
};

class Styles {
 public:
  explicit Styles(ModelPtr m) : m_(std::move(m)) {}
  int32_t Count() const;
  std::shared_ptr<Style> Item(const std::u16string& name) const;
  std::shared_ptr<Style> Item(int32_t index_or_builtin) const;  // negative: WdBuiltinStyle
  // Returns shared Style objects collected into a Snapshot, so a loop over it is unaffected by
  // later changes to the collection.
  Snapshot<Style> Enumerate() const;

 private:
  ModelPtr m_;
};

class ListLevel {
 public:
  // A level is addressed by its template's index plus its level number; every answer is looked up
  // in the model through both.
  ListLevel(ModelPtr m, int32_t template_index, int32_t level);
  std::u16string NumberFormat() const;
  int32_t NumberStyle() const;
  float NumberPosition() const;
  float TextPosition() const;
  float TabPosition() const;
  int32_t Alignment() const;
  int32_t TrailingCharacter() const;
  int32_t ResetOnHigher() const;
  int32_t ResetOnHigherOld() const;
  std::u16string LinkedStyle() const;
  int32_t StartAt() const;
  // Returns the level number exactly as it was passed in, with no conversion.
  int32_t Index() const { return level_; }

 private:
  ModelPtr m_;
  int32_t template_, level_;
};

class ListLevels {
 public:
  ListLevels(ModelPtr m, int32_t template_index) : m_(std::move(m)), template_(template_index) {}
  // Always answers 9, whatever the template holds.
  int32_t Count() const { return 9; }
  std::shared_ptr<ListLevel> Item(int32_t index) const;

 private:
  ModelPtr m_;
  int32_t template_;
};

class ListTemplate {
 public:
  // Holds only the model and an index; Name, SetName and OutlineNumbered are all resolved through
  // that index.
  ListTemplate(ModelPtr m, int32_t index) : m_(std::move(m)), index_(index) {}
  std::u16string Name() const;
  void SetName(const std::u16string& name);
  int32_t OutlineNumbered() const;
  // Builds a new ListLevels view over the same model and template index on each call.
  std::shared_ptr<word::ListLevels> ListLevels() const;
  int32_t index() const { return index_; }

 private:
  ModelPtr m_;
  int32_t index_;
};

class ListTemplates {
 public:
  explicit ListTemplates(ModelPtr m) : m_(std::move(m)) {}
  int32_t Count() const;
  std::shared_ptr<ListTemplate> Item(int32_t index) const;
  Snapshot<ListTemplate> Enumerate() const;

 private:
  ModelPtr m_;
};

class ListFormat {
 public:
  // Identifies a paragraph by story number and paragraph index; the list answers are worked out
  // out of line.
  ListFormat(ModelPtr m, int story, int32_t para) : m_(std::move(m)), story_(story), para_(para) {}
  int32_t ListType() const;
  std::u16string ListString() const;
  int32_t ListValue() const;
  int32_t ListLevelNumber() const;
  std::shared_ptr<word::ListTemplate> ListTemplate() const;

 private:
  ModelPtr m_;
  int story_;
  int32_t para_;
};

class Frame {
 public:
  // Copies the FramePr and the first paragraph's properties when it is built, so the getters below
  // read these stored copies rather than the model.
  Frame(ModelPtr m, int story, int32_t first_para, int32_t last_para);
  std::shared_ptr<word::Range> Range() const;
  int32_t TextWrap() const { return fp_.text_wrap(); }
  int32_t WidthRule() const { return fp_.width_rule(); }
  // Answers 0 when no width was recorded, even if fp_.width holds a value.
  float Width() const { return fp_.has_width ? fp_.width : 0.f; }
  int32_t HeightRule() const { return fp_.height_rule_value(); }
  float Height() const { return fp_.height; }
  float HorizontalPosition() const { return fp_.horizontal_position(); }
  int32_t RelativeHorizontalPosition() const { return fp_.relative_horizontal_position(); }
  float VerticalPosition() const { return fp_.vertical_position(); }
  int32_t RelativeVerticalPosition() const { return fp_.relative_vertical_position(); }
  // Returns -1 for set and 0 for clear, the usual COM boolean values.
  int32_t LockAnchor() const { return fp_.anchor_lock ? -1 : 0; }
  float VerticalDistanceFromText() const { return fp_.v_space; }
  float HorizontalDistanceFromText() const { return fp_.h_space; }
  std::shared_ptr<word::Borders> Borders() const;
  std::shared_ptr<word::Shading> Shading() const;

 private:
  ModelPtr m_;
  int story_;
  int32_t start_, end_;
  FramePr fp_;
  ParaProps first_;
};

class Frames {
 public:
  // Collects the paragraph spans that form frames within [start, end) of the story, or across the
  // whole story when whole_story is set; Count is the number of spans found.
  Frames(ModelPtr m, int story, int32_t start, int32_t end, bool whole_story);
  int32_t Count() const { return static_cast<int32_t>(spans_.size()); }
  std::shared_ptr<Frame> Item(int32_t index) const;
  Snapshot<Frame> Enumerate() const;

 private:
  ModelPtr m_;
  int story_;
  std::vector<std::pair<int32_t, int32_t>> spans_;  // first and last paragraph
};

}  // namespace word
