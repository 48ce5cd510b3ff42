#pragma once
// Views on a story's elements. Each answers from the current document and
// throws word::Error (Deleted) once its element is gone.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "word/om/fwd.h"
#include "word/om/range.h"

namespace pugi {
class xml_node;
}

namespace word {

// Binding of a view to one element of a story's tables.
struct ElementRef {
  ModelPtr model;
  int story = 0;
  const void* key = nullptr;   // XML node identity
  mutable int32_t index = -1;
  mutable uint64_t generation = 0;
};

// --- Characters ---------------------------------------------------------
// Extension: one unit of Characters as positions and text, without a Range.
struct CharacterUnit {
  int32_t start = 0, end = 0;  // as the unit's Range gives them
  std::u16string text;         // as the unit's Range.Text() gives it
  // Every character of this unit has the character formatting of every character
  // of the unit before it, so the two units' Font() answer alike (false for the first).
  bool same_formatting = false;
};

// Extension: where a reading of Characters a batch at a time stands.
struct CharacterUnitCursor {
  int32_t position = -1;               // the next unit's start (-1: none read yet)
  uint32_t previous_format = UINT32_MAX;  // the formatting of the unit read last
  bool done = false;
};

class Characters {
 public:
  Characters(ModelPtr m, int story, int32_t start, int32_t end);
  int32_t Count() const;
  std::shared_ptr<Range> Item(int32_t index) const;
  std::shared_ptr<Range> First() const { return Item(1); }
  std::shared_ptr<Range> Last() const { return Item(Count()); }
  Snapshot<Range> Enumerate() const;
  // Extension: the units Enumerate() gives, in order, for readers that need a Range
  // only for some of them.
  std::vector<CharacterUnit> Units() const;
  // Extension: the same units at most `max` at a time, into `out` (emptied first), from
  // where the cursor stands; false when none are left. A reader of a long range holds one
  // batch instead of a unit for each of its characters.
  bool NextUnits(CharacterUnitCursor& cursor, size_t max, std::vector<CharacterUnit>& out) const;

 private:
  std::vector<std::pair<int32_t, int32_t>> units() const;
  ModelPtr m_;
  int story_;
  int32_t start_, end_;
};

// --- Paragraphs -----------------------------------------------------------
class Paragraph {
 public:
  Paragraph(ModelPtr m, int story, int32_t index);
  std::shared_ptr<word::Range> Range() const;
  std::shared_ptr<Paragraph> Next(int32_t count = 1) const;
  std::shared_ptr<Paragraph> Previous(int32_t count = 1) const;
  bool IsSame(const Paragraph& other) const { return ref_.key == other.ref_.key; }
  std::shared_ptr<word::Style> Style() const;
  int32_t OutlineLevel() const;
  std::shared_ptr<word::ParagraphFormat> Format() const;
  std::shared_ptr<word::ParagraphFormat> ParagraphFormat() const { return Format(); }
  std::shared_ptr<word::ListFormat> ListFormat() const;
  int32_t index() const;  // current 0-based index in the story
  int story_id() const { return ref_.story; }

 private:
  ElementRef ref_;
};

class Paragraphs {
 public:
  // Paragraphs of the story intersecting [start, end) (collapsed: the one containing it).
  Paragraphs(ModelPtr m, int story, int32_t start, int32_t end, bool whole_story);
  int32_t Count() const;
  std::shared_ptr<Paragraph> Item(int32_t index) const;
  std::shared_ptr<Paragraph> First() const { return Item(1); }
  std::shared_ptr<Paragraph> Last() const { return Item(Count()); }
  Snapshot<Paragraph> Enumerate() const;
  // The style all paragraphs share, else null.
  std::shared_ptr<word::Style> Style() const;
  std::shared_ptr<word::ParagraphFormat> Format() const;

 private:
  std::pair<int32_t, int32_t> span() const;
  ModelPtr m_;
  int story_;
  std::shared_ptr<word::Range> range_;  // live bounds (null for a whole story)
};

// --- Fields ---------------------------------------------------------------
class LinkFormat {
 public:
  LinkFormat(int32_t type, std::u16string source, bool saved_with_document)
      : type_(type), source_(std::move(source)), saved_(saved_with_document) {}
  int32_t Type() const { return type_; }
  std::u16string SourceFullName() const { return source_; }
  int32_t SavePictureWithDocument() const { return saved_ ? -1 : 0; }

 private:
  int32_t type_;
  std::u16string source_;
  bool saved_;
};

class Field {
 public:
  Field(ModelPtr m, int story, int32_t index);
  int32_t Type() const;
  std::shared_ptr<Range> Code() const;
  std::shared_ptr<Range> Result() const;
  bool ShowCodes() const;
  void SetShowCodes(bool v);
  void Select();
  std::shared_ptr<word::LinkFormat> LinkFormat() const;
  void Update();
  void Delete();
  // Extension: [begin, end + 1) of the whole field.
  std::shared_ptr<Range> WholeRange() const;
  int32_t index() const;

 private:
  ElementRef ref_;
};

class Fields {
 public:
  Fields(ModelPtr m, int story, std::shared_ptr<word::Range> range);  // range null: whole story
  int32_t Count() const;
  std::shared_ptr<Field> Item(int32_t index) const;
  Snapshot<Field> Enumerate() const;
  // Inserts a field at the range (which is replaced first).
  std::shared_ptr<Field> Add(const std::shared_ptr<word::Range>& range, int32_t type,
                             const std::u16string& text = {}, bool preserve_formatting = false);

 private:
  std::vector<int32_t> indexes() const;
  ModelPtr m_;
  int story_;
  std::shared_ptr<word::Range> range_;
};

// --- Hyperlinks -----------------------------------------------------------
class Hyperlink {
 public:
  Hyperlink(ModelPtr m, int story, int32_t field_index);
  std::u16string Address() const;
  std::u16string SubAddress() const;
  std::u16string ScreenTip() const;
  std::u16string Target() const;
  std::shared_ptr<word::Range> Range() const;
  std::u16string TextToDisplay() const;
  void Delete();
  std::shared_ptr<word::Field> Field() const;

 private:
  ElementRef ref_;
};

// A link to an address over [start, end) of a story.
struct LinkSpan {
  int32_t start = 0, end = 0;
  std::u16string address;
};

class Hyperlinks {
 public:
  Hyperlinks(ModelPtr m, int story, std::shared_ptr<word::Range> range);
  int32_t Count() const;
  std::shared_ptr<Hyperlink> Item(int32_t index) const;
  Snapshot<Hyperlink> Enumerate() const;
  std::shared_ptr<Hyperlink> Add(const std::shared_ptr<word::Range>& anchor, const std::u16string& address,
                                 const std::u16string& sub_address = {},
                                 const std::u16string& screen_tip = {},
                                 const std::u16string& text_to_display = {},
                                 const std::u16string& target = {});
  // A link over each span of the story of `within`, as Add over a range of it with its
  // address would make it, but the story is read again once for all of them rather than
  // once per link (a paragraph may hold thousands of addresses). The spans are in
  // document order and do not overlap.
  void AddEach(const word::Range& within, const std::vector<LinkSpan>& links);

 private:
  std::vector<int32_t> indexes() const;
  ModelPtr m_;
  int story_;
  std::shared_ptr<word::Range> range_;
};

// --- Bookmarks ------------------------------------------------------------
class Bookmark {
 public:
  Bookmark(ModelPtr m, int story, int32_t index);
  std::u16string Name() const;
  std::shared_ptr<word::Range> Range() const;
  int32_t Start() const;
  int32_t End() const;
  void Delete();

 private:
  ElementRef ref_;
};

class Bookmarks {
 public:
  // Document bookmarks (alphabetical) when range is null, else position order.
  Bookmarks(ModelPtr m, int story, std::shared_ptr<word::Range> range);
  int32_t Count() const;
  std::shared_ptr<Bookmark> Item(int32_t index) const;
  std::shared_ptr<Bookmark> Item(const std::u16string& name) const;
  bool Exists(const std::u16string& name) const;
  Snapshot<Bookmark> Enumerate() const;
  bool ShowHidden() const;
  void SetShowHidden(bool v);

 private:
  std::vector<int32_t> indexes() const;
  ModelPtr m_;
  int story_;
  std::shared_ptr<word::Range> range_;
};

// --- Notes ----------------------------------------------------------------
class Footnote {
 public:
  Footnote(ModelPtr m, bool endnote, int32_t ref_index);
  std::shared_ptr<word::Range> Reference() const;
  std::shared_ptr<word::Range> Range() const;
  int32_t Index() const;

 private:
  ElementRef ref_;  // keyed by the reference element in the main story
  bool endnote_;
};

class Footnotes {
 public:
  Footnotes(ModelPtr m, bool endnote, int story, std::shared_ptr<word::Range> range);
  int32_t Count() const;
  std::shared_ptr<Footnote> Item(int32_t index) const;
  Snapshot<Footnote> Enumerate() const;

 private:
  std::vector<int32_t> indexes() const;
  ModelPtr m_;
  bool endnote_;
  int story_;
  std::shared_ptr<word::Range> range_;
};

// --- Pictures and shapes ----------------------------------------------------
class InlineShape {
 public:
  InlineShape(ModelPtr m, int story, int32_t index);
  int32_t Type() const;
  std::u16string AlternativeText() const;
  float Width() const;
  float Height() const;
  std::shared_ptr<word::Range> Range() const;
  std::shared_ptr<word::Field> Field() const;
  std::shared_ptr<word::LinkFormat> LinkFormat() const;
  int32_t LockAspectRatio() const;
  void SetLockAspectRatio(int32_t v);
  void SetWidth(float points);
  void SetHeight(float points);
  float ScaleWidth() const;
  float ScaleHeight() const;
  void SetScaleWidth(float percent);
  void SetScaleHeight(float percent);
  std::shared_ptr<word::PictureFormat> PictureFormat() const;
  // Extension: the text boxes of this drawing (the drawing itself when it is a text box and
  // nothing else, or the text boxes of its group) leave it: their content (paragraphs,
  // tables, content controls) stands after the drawing's paragraph, in their order. A
  // drawing with nothing left to show goes. Answers how many text boxes left it.
  int32_t PlaceTextBoxesAfter();

 private:
  friend class PictureFormat;
  ElementRef ref_;
};

// Crop of an inline picture, in points of its original size.
class PictureFormat {
 public:
  explicit PictureFormat(ElementRef ref) : ref_(std::move(ref)) {}
  float CropLeft() const;
  float CropTop() const;
  float CropRight() const;
  float CropBottom() const;
  void SetCropLeft(float v);
  void SetCropTop(float v);
  void SetCropRight(float v);
  void SetCropBottom(float v);

 private:
  float get(int side) const;
  void set(int side, float v);
  ElementRef ref_;
};

class InlineShapes {
 public:
  InlineShapes(ModelPtr m, int story, std::shared_ptr<word::Range> range);
  int32_t Count() const;
  std::shared_ptr<InlineShape> Item(int32_t index) const;
  Snapshot<InlineShape> Enumerate() const;

 private:
  std::vector<int32_t> indexes() const;
  ModelPtr m_;
  int story_;
  std::shared_ptr<word::Range> range_;
};

class TextFrame {
 public:
  TextFrame(ModelPtr m, int32_t anchor_index, const void* key);
  int32_t HasText() const;
  std::shared_ptr<Range> TextRange() const;

 private:
  ElementRef ref_;
};

class Shape {
 public:
  // The floating shape at Index of Story's anchors (the main text's unless told).
  Shape(ModelPtr m, int32_t index, int story = 0);
  // A member of the group shape at Index (from GroupItems); Member is its XML node's identity.
  Shape(ModelPtr m, int32_t index, const void* member, int story = 0);
  int32_t Type() const;
  std::shared_ptr<Range> Anchor() const;
  std::shared_ptr<word::TextFrame> TextFrame() const;
  std::u16string AlternativeText() const;
  void Delete();
  std::shared_ptr<InlineShape> ConvertToInlineShape();
  std::shared_ptr<word::Frame> ConvertToFrame();
  // The shapes of a group, those of the groups in it included; refused for other shapes.
  std::shared_ptr<GroupShapes> GroupItems() const;

 private:
  pugi::xml_node member_node() const;
  std::shared_ptr<word::Frame> member_to_frame();
  ElementRef ref_;
  const void* member_ = nullptr;
};

class GroupShapes {
 public:
  GroupShapes(ModelPtr m, int32_t anchor_index, const void* key, int story = 0);
  int32_t Count() const;
  std::shared_ptr<Shape> Item(int32_t index) const;
  Snapshot<Shape> Enumerate() const;

 private:
  std::vector<const void*> keys() const;
  ElementRef ref_;
};

class Shapes {
 public:
  // The document's: the shapes anchored in the main text.
  explicit Shapes(ModelPtr m);
  // Range's ShapeRange: the shapes anchored in the range, of whichever story.
  Shapes(ModelPtr m, int story, std::shared_ptr<word::Range> range);
  int32_t Count() const;
  std::shared_ptr<Shape> Item(int32_t index) const;
  Snapshot<Shape> Enumerate() const;

 private:
  std::vector<int32_t> indexes() const;
  ModelPtr m_;
  int story_ = 0;
  std::shared_ptr<word::Range> range_;  // none: the whole main text
};

// --- Tables -----------------------------------------------------------------
class Cell {
 public:
  Cell(ModelPtr m, int story, int32_t index);
  int32_t ColumnIndex() const;
  int32_t RowIndex() const;
  std::shared_ptr<word::Range> Range() const;
  float Width() const;
  int32_t VerticalAlignment() const;
  int32_t NestingLevel() const;
  std::shared_ptr<word::Shading> Shading() const;

 private:
  ElementRef ref_;
};

class Cells {
 public:
  // The given cell indexes (continuation cells already excluded); `probe` is the
  // cell whose values answer the aggregates when the list is empty.
  Cells(ModelPtr m, int story, std::vector<int32_t> cells, int32_t probe, int32_t table);
  int32_t Count() const;
  std::shared_ptr<Cell> Item(int32_t index) const;
  Snapshot<Cell> Enumerate() const;
  int32_t NestingLevel() const;
  float Width() const;
  int32_t VerticalAlignment() const;
  std::shared_ptr<word::Shading> Shading() const;
  // Item(1)->ColumnIndex() without the Cell (the list must not be empty).
  int32_t first_column_index() const;
  // VerticalAlignment() and Shading()->BackgroundPatternColor() read in one pass.
  void vertical_alignment_and_background(int32_t& alignment, int32_t& background) const;

 private:
  // The story index of cell k (0-based) of the view; throws when it is gone.
  int32_t cell_at(size_t k) const;

  ModelPtr m_;
  int story_;
  std::vector<const void*> keys_;
  std::vector<int32_t> hints_;  // where each cell was when the view was made
  int32_t probe_;
  int32_t table_;
};

class Row {
 public:
  Row(ModelPtr m, int story, int32_t index);
  std::shared_ptr<word::Range> Range() const;
  int32_t Index() const;
  std::shared_ptr<word::Cells> Cells() const;
  int32_t HeadingFormat() const;
  float Height() const;
  int32_t HeightRule() const;

 private:
  ElementRef ref_;
};

class Rows {
 public:
  // `rows` empty with `whole_table`: every row of the table.
  Rows(ModelPtr m, int story, int32_t table, std::vector<int32_t> rows);
  int32_t Count() const;
  std::shared_ptr<Row> Item(int32_t index) const;
  Snapshot<Row> Enumerate() const;
  int32_t HeadingFormat() const;
  float LeftIndent() const;
  int32_t Alignment() const;
  int32_t TableDirection() const;

 private:
  std::vector<int32_t> current() const;
  ModelPtr m_;
  int story_;
  const void* table_key_;
  int32_t table_hint_;
  std::vector<const void*> keys_;
  std::vector<int32_t> hints_;
  bool all_;
};

class Table {
 public:
  Table(ModelPtr m, int story, int32_t index);
  int32_t NestingLevel() const;
  std::shared_ptr<word::Range> Range() const;
  int32_t Uniform() const;
  std::shared_ptr<word::Cell> Cell(int32_t row, int32_t column) const;
  std::shared_ptr<word::Rows> Rows() const;
  float LeftPadding() const;
  float RightPadding() const;
  float TopPadding() const;
  float BottomPadding() const;
  std::shared_ptr<word::Borders> Borders() const;
  int32_t index() const;

 private:
  ElementRef ref_;
};

class Tables {
 public:
  Tables(ModelPtr m, int story, std::vector<int32_t> tables);
  int32_t Count() const;
  std::shared_ptr<Table> Item(int32_t index) const;
  Snapshot<Table> Enumerate() const;

 private:
  ModelPtr m_;
  int story_;
  std::vector<const void*> keys_;
  std::vector<int32_t> hints_;
};

// --- Sections, headers and footers --------------------------------------------
class TextColumn {
 public:
  explicit TextColumn(float width) : width_(width) {}
  float Width() const { return width_; }

 private:
  float width_;
};

class TextColumns {
 public:
  explicit TextColumns(std::shared_ptr<const word::PageSetup> ps) : ps_(std::move(ps)) {}
  int32_t Count() const;
  float Spacing() const;
  std::shared_ptr<TextColumn> Item(int32_t index) const;

 private:
  std::shared_ptr<const word::PageSetup> ps_;
};

class PageSetup : public std::enable_shared_from_this<PageSetup> {
 public:
  // Aggregate over the given sections (1-based indexes).
  PageSetup(ModelPtr m, std::vector<int32_t> sections);
  float PageWidth() const;
  float PageHeight() const;
  float TopMargin() const;
  float BottomMargin() const;
  float LeftMargin() const;
  float RightMargin() const;
  int32_t TextColumnsCount() const;
  float TextColumnsSpacing() const;
  float TextColumnWidth(int32_t index) const;
  std::shared_ptr<word::TextColumns> TextColumns() const {
    return std::make_shared<word::TextColumns>(shared_from_this());
  }

 private:
  float aggregate(float (*get)(model::DocModel&, int32_t)) const;
  ModelPtr m_;
  std::vector<int32_t> sections_;
};

class HeaderFooter {
 public:
  HeaderFooter(ModelPtr m, int32_t section, bool footer, int32_t index);
  int32_t Exists() const;
  std::shared_ptr<word::Range> Range() const;
  // Whether this section or an earlier one names a part for it; without one, Range() is
  // a single empty paragraph.
  bool names_part() const;
  int32_t Index() const { return index_; }

 private:
  ModelPtr m_;
  int32_t section_;
  bool footer_;
  int32_t index_;
};

class HeadersFooters {
 public:
  HeadersFooters(ModelPtr m, int32_t section, bool footer);
  int32_t Count() const { return 3; }
  std::shared_ptr<HeaderFooter> Item(int32_t index) const;

 private:
  ModelPtr m_;
  int32_t section_;
  bool footer_;
};

class Section {
 public:
  Section(ModelPtr m, int32_t index);  // 1-based
  std::shared_ptr<word::Range> Range() const;
  std::shared_ptr<HeadersFooters> Headers() const;
  std::shared_ptr<HeadersFooters> Footers() const;
  std::shared_ptr<word::PageSetup> PageSetup() const;
  int32_t Index() const { return index_; }

 private:
  ModelPtr m_;
  int32_t index_;
};

class Sections {
 public:
  Sections(ModelPtr m, std::vector<int32_t> sections);
  int32_t Count() const;
  std::shared_ptr<Section> Item(int32_t index) const;
  std::shared_ptr<Section> First() const { return Item(1); }
  std::shared_ptr<Section> Last() const { return Item(Count()); }
  Snapshot<Section> Enumerate() const;
  std::shared_ptr<word::PageSetup> PageSetup() const;

 private:
  ModelPtr m_;
  std::vector<int32_t> sections_;
};

}  // namespace word
