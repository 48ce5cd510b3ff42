#pragma once
// What a document window shows, read from the object model: the main story as
// paragraphs and tables, each paragraph as runs of equally formatted text, with the
// object model's position of every character shown, so that a selection on screen is
// a selection of exact positions (and the other way round). Kept apart from the
// widgets so that it is tested without a display.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "word/format/member_values.h"
#include "word/word.h"

namespace brv::host {

struct LayoutRun {
  std::u16string text;             // what is shown; line breaks as U+2028
  std::vector<std::int32_t> positions;  // the position of each unit of `text`
  std::int32_t end = 0;            // the position after the run
  word::FontValues font;
  // An inline picture: its file bytes when the format is one a window can show.
  bool picture = false;
  std::string image;
  float width_pt = 0, height_pt = 0;
};

struct LayoutParagraph {
  std::int32_t start = 0, end = 0;  // [start, end), the mark included
  std::int32_t mark = -1;           // the mark's position; -1 when the paragraph has none
  word::ParaFormatValues format;
  std::u16string list_string;       // "1.", a bullet; shown, but no position of its own
  std::int32_t list_level = 0;
  std::vector<LayoutRun> runs;
};

struct LayoutCell {
  std::int32_t start = 0, end = 0;
  std::vector<LayoutParagraph> paragraphs;
};

struct LayoutTable {
  std::int32_t start = 0, end = 0;
  std::int32_t columns = 0;
  std::vector<std::vector<LayoutCell>> rows;
};

struct LayoutBlock {
  // Exactly one of the two.
  std::unique_ptr<LayoutParagraph> paragraph;
  std::unique_ptr<LayoutTable> table;
};

struct DocumentLayout {
  std::vector<LayoutBlock> blocks;
  std::int32_t story_end = 0;
};

// Reads the main story of an open document. A table nested in a cell is shown as the
// paragraphs of that cell.
DocumentLayout BuildDocumentLayout(word::Document& document);

// The same a slice at a time, so that a window shows the beginning of a large document
// while the rest is read: each call adds blocks to the layout in story order.
class DocumentLayoutReader {
 public:
  explicit DocumentLayoutReader(word::Document& document);
  // Goes on in another open copy of the same text.
  void rebind(word::Document& document);
  // Adds up to `max_blocks` blocks; True when the story has been read to its end.
  bool read(DocumentLayout& layout, std::size_t max_blocks);
  bool done() const { return next_span_ >= spans_.size(); }
  // Reads no further: the text read so far is all there will be.
  void stop() { next_span_ = spans_.size(); }
  // How far the reading has come, 0 to 100.
  int percent() const;

 private:
  word::Document* document_;
  std::int32_t story_end_ = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> spans_;
  std::size_t next_span_ = 0;
  std::vector<std::shared_ptr<word::Table>> tables_;
  std::size_t next_table_ = 0;
  std::int32_t skip_until_ = -1;
};

// Every shown character's position in order, with the marks of the paragraphs (as the
// window joins paragraphs); for tests of the mapping.
std::vector<std::int32_t> ShownPositions(const DocumentLayout& layout);

}  // namespace brv::host
