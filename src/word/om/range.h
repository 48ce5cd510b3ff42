#pragma once
// Range: a live span of one story's positions.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "word/model/edit_listener.h"
#include "word/om/fwd.h"

namespace word {

struct FontValues;
struct ParaFormatValues;

// A range listens to its document's edits, so that it keeps covering the same text.
class Range : public std::enable_shared_from_this<Range>, private model::EditListener {
 public:
  // Clamps to the story; starts listening to the document's edits.
  static std::shared_ptr<Range> create(ModelPtr model, int story, int32_t start, int32_t end);
  virtual ~Range();
  Range(const Range&) = delete;
  Range& operator=(const Range&) = delete;

  int32_t Start() const;
  int32_t End() const;
  void SetStart(int32_t v);
  void SetEnd(int32_t v);
  void SetRange(int32_t start, int32_t end);
  int32_t StoryType() const;
  std::shared_ptr<word::Document> Document() const;

  std::u16string Text() const;
  std::shared_ptr<word::TextRetrievalMode> TextRetrievalMode();
  std::shared_ptr<Range> Duplicate() const;
  void Collapse(int32_t direction = 1);
  int32_t Expand(int32_t unit);
  int32_t Move(int32_t unit = 1, int32_t count = 1);
  int32_t MoveStart(int32_t unit = 1, int32_t count = 1);
  int32_t MoveEnd(int32_t unit = 1, int32_t count = 1);
  void Select();
  bool InRange(const Range& other) const;

  std::shared_ptr<word::Characters> Characters();
  std::shared_ptr<word::Paragraphs> Paragraphs();
  // Where each item of Paragraphs() starts and ends, in order, without the objects.
  std::vector<std::pair<int32_t, int32_t>> paragraph_spans();
  std::shared_ptr<word::Fields> Fields();
  std::shared_ptr<word::Hyperlinks> Hyperlinks();
  // The form fields that begin in the range (word/om/form_fields.h).
  std::shared_ptr<word::FormFields> FormFields();
  std::shared_ptr<word::Bookmarks> Bookmarks();
  // Whether Bookmarks() / Fields() of one type would hold anything, without the objects.
  bool meets_bookmark();
  bool meets_field_of_type(int32_t type);
  // Whether a range over [a, b) lists a bookmark over [start, end) among its Bookmarks: a
  // point bookmark inside it (or where the collapsed range stands), any other it overlaps.
  static bool holds_bookmark(int32_t a, int32_t b, int32_t start, int32_t end) {
    return start == end ? (a <= start && start < b) || (a == b && a == start) : start < b && end > a;
  }
  std::shared_ptr<word::Footnotes> Footnotes();
  std::shared_ptr<word::Footnotes> Endnotes();
  std::shared_ptr<word::InlineShapes> InlineShapes();
  // The floating shapes anchored in the range.
  std::shared_ptr<word::Shapes> ShapeRange();
  std::shared_ptr<word::Tables> Tables();
  std::shared_ptr<word::Cells> Cells();
  // What Cells() answers; null where Cells() refuses (the range is not in a table).
  std::shared_ptr<word::Cells> cells_if_in_table();
  // What Cells() answers, without the objects: its NestingLevel(), Count(),
  // Item(1)->ColumnIndex() (0 when it holds none) and, when asked, Width() and what
  // vertical_alignment_and_background() reads. With the width, Left: where the first
  // cell (or the cell of a range that holds none) begins in its row, in points.
  struct CellsAnswers {
    int32_t nesting = 0;
    int32_t count = 0;
    int32_t first_column = 0;
    float width = 0;
    float left = 0;
    int32_t alignment = 0;
    int32_t background = 0;
  };
  // False (Out left alone) where Cells() refuses.
  bool cells_answers(CellsAnswers& out, bool withWidth, bool withFormat = false);
  // The same, throwing what Cells() throws where it refuses.
  CellsAnswers cells_answers_or_refuse(bool withWidth, bool withFormat = false);
  // Cells()->Item(1) without the Cells; null when Cells() holds none (throws where it refuses).
  std::shared_ptr<word::Cell> first_cell();
  std::shared_ptr<word::Rows> Rows();
  std::shared_ptr<word::Sections> Sections();
  std::shared_ptr<word::Font> Font();
  // What Font() answers, without the object.
  FontValues font();
  std::shared_ptr<word::ParagraphFormat> ParagraphFormat();
  // What ParagraphFormat() answers, without the object.
  ParaFormatValues paragraph_format();
  std::shared_ptr<word::ListFormat> ListFormat();
  // ListFormat()->ListType() without the object; when it is not 0, ListString,
  // ListLevelNumber and ListTemplate too (left as they are otherwise), in one look-up.
  int32_t list_format(std::u16string& list_string, int32_t& level, std::shared_ptr<ListTemplate>& list_template);
  std::shared_ptr<word::Frames> Frames();
  std::shared_ptr<word::PageSetup> PageSetup();
  // WdInformation: 1, 3, 4, 6, 12, 31; others throw.
  int32_t Information(int32_t type);

  // Virtual clipboard: Copy puts the first inline picture (if any) and the text;
  // Paste inserts the clipboard's picture or text at the range.
  void Copy();
  void Paste();

  // Removes the range's content (tracked nothing; see the edit rules).
  void Delete();
  // Inserts text at the range's end / replaces the range by text.
  void InsertAfter(const std::u16string& text);
  void SetText(const std::u16string& text);

  // Extension: position of the character at offset i of Text() (Text().size() maps to End).
  int32_t TextOffsetToPosition(int32_t offset) const;
  // Extension: the position of every character of Text(), in order.
  std::vector<int32_t> TextPositions() const;

  // Retrieval mode: -1 unset, 0 false, 1 true.
  int8_t include_field_codes = -1;
  int8_t include_hidden_text = -1;

  const ModelPtr& model() const { return model_; }
  int story_id() const { return story_; }

 protected:
  Range(ModelPtr model, int story, int32_t start, int32_t end);
  void check() const;
  // Positions and text of Text() in the current mode.
  void retrieve(std::u16string* text, std::vector<int32_t>* positions) const;

  ModelPtr model_;
  int story_;
  int32_t start_;
  int32_t end_;

 private:
  void inserted(int story, int32_t p, int32_t n) override;
  void deleted(int story, int32_t p, int32_t n) override;
  void story_replaced(int story, int32_t length) override;
};

class TextRetrievalMode {
 public:
  explicit TextRetrievalMode(std::shared_ptr<Range> r) : r_(std::move(r)) {}
  bool IncludeFieldCodes() const;
  void SetIncludeFieldCodes(bool v) { r_->include_field_codes = v ? 1 : 0; }
  bool IncludeHiddenText() const;
  void SetIncludeHiddenText(bool v) { r_->include_hidden_text = v ? 1 : 0; }

 private:
  std::shared_ptr<Range> r_;
};

}  // namespace word
