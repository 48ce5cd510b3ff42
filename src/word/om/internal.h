#pragma once
// Helpers shared by the object-model views (not part of the public API).
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "word/model/model.h"
#include "word/om/fwd.h"

namespace word::internal {

std::shared_ptr<Document> document_of(const ModelPtr& m);

// Innermost table containing the whole range, or -1.
int32_t innermost_table(const story::Story& s, int32_t start, int32_t end);
// Range.Tables: the innermost table containing the range, else the top-level
// tables that intersect it.
std::vector<int32_t> range_tables(const story::Story& s, int32_t start, int32_t end);
// The first of them (-1: none).
int32_t first_range_table(const story::Story& s, int32_t start, int32_t end);
// A cell's width in points, as Cell.Width gives it.
float cell_width(const story::Story& s, const story::CellRec& c);
// Where a cell begins in its row, in points from the row's start: the grid columns before
// it (those a row skips with w:gridBefore included).
float cell_left(const story::Story& s, const story::CellRec& c);
// A cell's vertical alignment and background colour, as Cell.VerticalAlignment and
// Cell.Shading give them.
void cell_alignment_and_background(model::DocModel& m, int story, int32_t cell, int32_t& alignment,
                                   int32_t& background);

// Range.Text and its positions over [start, end) of a story in the given field mode,
// hidden text shown or not (a cell's or row's end mark reads "\r\a", both at its position).
void retrieve(model::DocModel& model, int story, int32_t start, int32_t end, model::FieldMode fm, bool hidden,
              std::u16string* text, std::vector<int32_t>* positions);

// The first position of [p, end) the mask shows, else end. Hidden stretches (field
// codes, deleted text) can be long: they are passed over eight positions at a time.
inline int32_t first_shown(const std::vector<uint8_t>& mask, int32_t p, int32_t end) {
  const uint8_t* m = mask.data();
  while (p + 8 <= end) {
    uint64_t w;
    std::memcpy(&w, m + p, sizeof w);
    if (w != 0) break;
    p += 8;
  }
  while (p < end && !m[p]) ++p;
  return p;
}

// Character units (displayed positions).
int32_t next_unit_end(model::DocModel& m, int story, int32_t p);
// The same over a story and its display mask already at hand (for walks over many units).
int32_t next_unit_end_any(const story::Story& s, const std::vector<uint8_t>& displayed, int32_t p);
inline int32_t next_unit_end(const story::Story& s, const std::vector<uint8_t>& displayed, int32_t p) {
  // Most units are one shown character, neither a surrogate pair's first half nor
  // followed by a combining mark, before another shown one.
  const auto q = static_cast<size_t>(p);
  if (p >= 0 && q + 1 < s.text.size() && displayed[q] && displayed[q + 1] && (s.text[q] < 0xD800 || s.text[q] > 0xDBFF) &&
      s.text[q + 1] != 0x0313)
    return p + 1;
  return next_unit_end_any(s, displayed, p);
}
int32_t prev_unit_start(model::DocModel& m, int story, int32_t p);
// Start of the unit that holds position p (the story's length at or after its end).
int32_t unit_start_of(model::DocModel& m, int story, int32_t p);

// Sections (1-based) whose range intersects [start, end) of a story.
std::vector<int32_t> range_sections(model::DocModel& m, int story, int32_t start, int32_t end);
int32_t section_count(model::DocModel& m);
// [start, end) of section i (1-based) in the main story.
std::pair<int32_t, int32_t> section_span(model::DocModel& m, int32_t i);
pugi::xml_node section_props(model::DocModel& m, int32_t i);

// Layout approximations.
int32_t page_of(model::DocModel& m, int story, int32_t p);
int32_t page_count(model::DocModel& m);
float vertical_position(model::DocModel& m, int story, int32_t p);

// Element lookup by XML identity after a rebuild; -1 when gone.
template <class Vec, class Key>
int32_t find_by_key(const Vec& v, const void* key, Key key_of) {
  for (size_t i = 0; i < v.size(); ++i)
    if (key_of(v[i]) == key) return static_cast<int32_t>(i);
  return -1;
}
// The same, first trying `hint` (where the element was when the view was made).
template <class Vec, class Key>
int32_t find_by_key(const Vec& v, const void* key, Key key_of, int32_t hint) {
  if (hint >= 0 && hint < static_cast<int32_t>(v.size()) && key_of(v[static_cast<size_t>(hint)]) == key) return hint;
  return find_by_key(v, key, key_of);
}

// Protection check for content edits.
void check_editable(model::DocModel& m);

std::u16string u16(const char* s);
float twips(const char* v, float dflt);

}  // namespace word::internal
