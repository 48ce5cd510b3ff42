#pragma once
// One story's stored text and the position tables built from its XML in a
// single walk: paragraphs, fields, bookmarks, notes, shapes and tables.
#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "word/xml/ns.h"

namespace word::story {

// WdStoryType numbers.
enum StoryType : int32_t {
  kMainText = 1, kFootnotes = 2, kEndnotes = 3, kComments = 4, kTextFrame = 5,
  kEvenHeader = 6, kPrimaryHeader = 7, kEvenFooter = 8, kPrimaryFooter = 9,
  kFirstHeader = 10, kFirstFooter = 11,
};

enum class EndKind : uint8_t { Paragraph, Section, Cell, Row };

struct Para {
  pugi::xml_node node;  // w:p; w:tr for a row-end mark; w:tc for a cell without paragraphs
  int32_t start = 0;
  int32_t end = 0;      // after the mark
  EndKind kind = EndKind::Paragraph;
  int32_t cell = -1;    // innermost cell containing the paragraph (row marks: -1)
  int32_t row = -1;     // row-end marks: their row
  int32_t table = -1;   // innermost table (row marks included)
};

enum PosFlag : uint8_t {
  kHidden = 1,      // w:vanish on the run
  kDeleted = 2,     // inside w:del / w:moveFrom
  kSynthetic = 4,   // generated field code text
};

enum class SegKind : uint8_t { Text, Char, FieldChar, Synthetic, Math };

// A stretch of stored characters produced by one XML item.
struct Seg {
  int32_t start = 0;
  int32_t len = 0;
  pugi::xml_node node;  // w:t, w:tab, w:fldChar, ... ; synthetic: the generating element
  int32_t offset = 0;   // offset inside the node's text
  SegKind kind = SegKind::Text;
};

enum class FieldSource : uint8_t { Complex, Simple, Hyperlink, Ruby, Object };

struct FieldRec {
  int32_t begin = 0;
  int32_t sep = -1;       // -1: no separator (result-less)
  int32_t end = 0;        // position of the end mark (21)
  int32_t parent = -1;
  int32_t type = -1;      // WdFieldType
  FieldSource source = FieldSource::Complex;
  pugi::xml_node node;    // begin w:fldChar, or w:fldSimple / w:hyperlink / w:ruby / w:object
  pugi::xml_node sep_node, end_node;
  bool show_codes = false;
};

struct BookmarkRec {
  std::u16string name;
  std::string id;
  int32_t start = 0, end = 0;
  pugi::xml_node start_node, end_node;
};

struct NoteRefRec {
  int32_t pos = 0;        // reference mark (main story)
  int32_t len = 1;        // custom marks: their characters
  bool endnote = false;
  std::string id;         // w:id of the note
  pugi::xml_node node;    // w:footnoteReference / w:endnoteReference
};

struct InlineRec {
  int32_t pos = 0;
  pugi::xml_node node;    // wp:inline, or the VML shape / w:object
  pugi::xml_node container;  // w:drawing / w:pict / w:object
  pugi::xml_node run;
};

struct AnchorRec {
  int32_t para = 0;       // paragraph holding the anchor
  int32_t pos = 0;        // position where the anchor sits (no character)
  pugi::xml_node node;    // wp:anchor, or the VML shape
  pugi::xml_node container;  // w:drawing / w:pict / w:object, or the mc:AlternateContent around it
  pugi::xml_node run;
  pugi::xml_node txbx;    // w:txbxContent, if any
  int32_t frame_start = -1, frame_end = -1;  // its text in the text-frame story
};

struct CellRec {
  pugi::xml_node tc;
  int32_t table = 0, row = 0;
  int32_t col_index = 0;    // 1-based index of the w:tc in its w:tr
  int32_t grid_start = 0, grid_span = 1;
  uint8_t vmerge = 0;       // 0 none, 1 restart, 2 continuation
  int32_t first_para = 0, last_para = 0;
};

struct RowRec {
  pugi::xml_node tr;
  int32_t table = 0;
  int32_t index = 0;        // 1-based in the table
  std::vector<int32_t> cells;
  int32_t mark_para = 0;
};

struct TableRec {
  pugi::xml_node tbl;
  int32_t parent_cell = -1;
  int32_t level = 1;
  std::vector<int32_t> rows;
  int32_t first_para = 0, last_para = 0;
  bool has_vmerge = false;
  // Column widths in points of the grid Word lays the table out on (w:tblGrid, completed
  // where cells have no width in it), and whether the table declares a grid; read when
  // a cell's width is first asked (the story is built anew whenever the table's XML changes).
  mutable std::vector<float> grid_widths;
  mutable bool has_grid = false;
  mutable bool grid_read = false;
};

struct SectionMark {
  int32_t para = -1;        // paragraph whose mark ends the section; -1: the body's final sectPr
  pugi::xml_node sect_pr;
};

struct Story {
  int32_t type = kMainText;
  std::string part;          // the XML part its nodes belong to
  const xml::NsMap* ns = nullptr;
  std::u16string text;       // one unit per position; cell and row marks stored as 13
  std::vector<uint8_t> flags;
  std::vector<Para> paras;
  std::vector<Seg> segs;
  std::vector<FieldRec> fields;
  std::vector<BookmarkRec> bookmarks;   // position order
  std::vector<NoteRefRec> notes;        // note references (main story)
  std::vector<int32_t> note_marks;      // own marks of notes (note stories): position of each note's mark
  std::vector<std::pair<int32_t, int32_t>> note_ranges;  // note stories: [first, end) per note
  std::vector<InlineRec> inlines;
  std::vector<AnchorRec> anchors;
  std::vector<CellRec> cells;
  std::vector<RowRec> rows;
  std::vector<TableRec> tables;
  std::vector<int32_t> top_tables;      // the tables not inside another, in order
  std::vector<SectionMark> sections;
  std::vector<int32_t> rendered_breaks; // positions of w:lastRenderedPageBreak
  bool nesting_cut = false;             // content nested too deep to be read was left out
  uint64_t generation = 0;

  int32_t length() const { return static_cast<int32_t>(text.size()); }
  // Index of the paragraph containing position p (p clamped to the story).
  int32_t para_at(int32_t p) const;
  int32_t seg_at(int32_t p) const;
  bool is_mark(int32_t p, EndKind* kind = nullptr) const;

  // The paragraph and segment last found: positions are mostly asked in order, so the
  // next answer is usually one of them or the one after (checked before use).
  mutable size_t para_hint = 0, seg_hint = 0;
};

// What the builder needs from the package.
struct BuildContext {
  const xml::NsMap* ns = nullptr;
  // Target of an external relationship id of the story's part ("" when unknown).
  std::function<std::string(const std::string& rid)> rel_target;
};

struct TextBoxSource {
  pugi::xml_node content;  // w:txbxContent
  int32_t anchor = -1;     // index in the main story's anchors
};

// Builds the main story (text-box contents are collected into `boxes`).
Story build_body(pugi::xml_node body, const BuildContext& ctx, std::vector<TextBoxSource>* boxes);
// Builds a story from several block containers in order (notes, text boxes,
// a header or footer part's root). `ranges` receives [start, end) per container.
Story build_containers(int32_t type, const std::vector<pugi::xml_node>& containers,
                       const BuildContext& ctx, std::vector<std::pair<int32_t, int32_t>>* ranges);

// WdFieldType of a field code's first word (-1 when empty or unknown).
int32_t field_type_of_code(std::u16string_view code);
std::u16string field_keyword(int32_t type);

}  // namespace word::story
