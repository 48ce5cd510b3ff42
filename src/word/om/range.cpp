/*
 * Range is a [start, end) span of positions in one story of a DocModel, held inside 0..story
 * length with start no greater than end. Each range registers with the model as a listener when
 * built and unregisters when destroyed, and the model's inserted, deleted and story_replaced calls
 * shift its ends as the story changes. Text and position queries go through internal::retrieve,
 * which walks the model's visibility mask for the chosen field-code and hidden-text mode. Table
 * queries take the innermost table around the span and walk its rows in story order. A binary
 * search skips rows ending before the start, and a shared visitor picks the cells met, leaving
 * continuation cells out.
 */
#include "word/om/range.h"

#include <algorithm>
#include <cmath>

#include "word/error.h"
#include "word/model/model.h"
#include "word/om/constants.h"
#include "word/om/document.h"
#include "word/om/internal.h"
#include "word/om/objects.h"

namespace word {

using story::EndKind;

// make_shared cannot call the non-public constructor, so a local subclass with a public
// constructor forwards to it.
std::shared_ptr<Range> Range::create(ModelPtr model, int story, int32_t start, int32_t end) {
  // One allocation for the range and its count (the constructor is not public).
  struct Made : Range {
    Made(ModelPtr m, int s, int32_t a, int32_t b) : Range(std::move(m), s, a, b) {}
  };
  return std::make_shared<Made>(std::move(model), story, start, end);
}

// Both ends are clamped into 0..length and end is lifted to start. In a 10-character story, (5, 2)
// gives [5,5) and (-3, 40) gives [0,10).
Range::Range(ModelPtr model, int story, int32_t start, int32_t end)
    : model_(std::move(model)), story_(story), start_(start), end_(end) {
  int32_t len = model_->story(story_).length();
  start_ = std::clamp(start_, 0, len);
  end_ = std::clamp(end_, 0, len);
  if (end_ < start_) end_ = start_;
  model_->add_listener(this);
}

Range::~Range() { model_->remove_listener(this); }

void Range::check() const {
  model_->assert_thread();
  if (model_->closed) throw_deleted();
}

int32_t Range::Start() const {
  check();
  return start_;
}
int32_t Range::End() const {
  check();
  return end_;
}

// Moving start past end drags end along, so SetStart(8) on [2,5) gives [8,8).
void Range::SetStart(int32_t v) {
  check();
  start_ = std::clamp(v, 0, model_->story(story_).length());
  if (start_ > end_) end_ = start_;
}

// This mirrors SetStart: an end set below start pulls start down with it.
void Range::SetEnd(int32_t v) {
  check();
  end_ = std::clamp(v, 0, model_->story(story_).length());
  if (end_ < start_) start_ = end_;
}

// Unlike SetEnd, an end below the start here collapses onto the start.
void Range::SetRange(int32_t s, int32_t e) {
  check();
  int32_t len = model_->story(story_).length();
  start_ = std::clamp(s, 0, len);
  end_ = std::clamp(e, 0, len);
  if (end_ < start_) end_ = start_;
}

int32_t Range::StoryType() const {
  check();
  return model_->story(story_).type;
}

std::shared_ptr<Document> Range::Document() const {
  check();
  return internal::document_of(model_);
}

// Both settings are three-way. A negative value follows the document's current display, 1
// includes, and any other value excludes, which for fields means their results.
void Range::retrieve(std::u16string* text, std::vector<int32_t>* positions) const {
  check();
  model::FieldMode fm = include_field_codes < 0   ? model::FieldMode::Display
                        : include_field_codes == 1 ? model::FieldMode::Codes
                                                   : model::FieldMode::Results;
  bool hidden = include_hidden_text < 0 ? model_->hidden_text_shown() : include_hidden_text == 1;
  internal::retrieve(*model_, story_, start_, end_, fm, hidden, text, positions);
}

namespace internal {
// Appends to text, positions or both; either pointer may be null. positions receives one story
// position per emitted character, so positions[i] is where text[i] came from. Masked-out positions
// emit nothing.
void retrieve(model::DocModel& model, int story, int32_t start, int32_t end, model::FieldMode fm, bool hidden,
              std::u16string* text, std::vector<int32_t>* positions) {
  story::Story& s = model.story(story);
  const auto& m = model.mask(story, fm, hidden);
  // The reservation allows one output per position. Cell and row marks emit two, and the
  // containers grow as needed.
  const auto span = static_cast<size_t>(std::max(0, end - start));
  if (text) text->reserve(text->size() + span);
  if (positions) positions->reserve(positions->size() + span);
  for (int32_t p = start; p < end;) {
    if (!m[p]) {
      ++p;
      continue;
    }
    EndKind k;
    // A 13 that ends a cell or a row comes out as CR followed by BEL, and both characters map back
    // to position p.
    if (s.text[p] == 13 && s.is_mark(p, &k) && (k == EndKind::Cell || k == EndKind::Row)) {
      if (text) *text += u"\r\a";
      if (positions) positions->insert(positions->end(), {p, p});
      ++p;
      continue;
    }
    // Shown characters up to the next hidden one or paragraph mark go in at once.
    int32_t q = p + 1;
    while (q < end && m[q] && s.text[q] != 13) ++q;
    if (text) text->append(s.text, static_cast<size_t>(p), static_cast<size_t>(q - p));
    if (positions)
      for (int32_t x = p; x < q; ++x) positions->push_back(x);
    p = q;
  }
}
}  // namespace internal

std::u16string Range::Text() const {
  std::u16string t;
  retrieve(&t, nullptr);
  return t;
}

// A negative offset maps to start_, and one past the text maps to end_. For a cell mark at 9, the
// offsets of both its "\r" and its "\a" give 9.
int32_t Range::TextOffsetToPosition(int32_t offset) const {
  std::vector<int32_t> pos;
  retrieve(nullptr, &pos);
  if (offset < 0) return start_;
  if (offset >= static_cast<int32_t>(pos.size())) return end_;
  return pos[offset];
}

std::vector<int32_t> Range::TextPositions() const {
  std::vector<int32_t> pos;
  retrieve(nullptr, &pos);
  return pos;
}

// The mode object holds this range through shared_from_this, which needs the range to be owned by
// a shared_ptr; create always makes it so.
std::shared_ptr<word::TextRetrievalMode> Range::TextRetrievalMode() {
  check();
  return std::make_shared<word::TextRetrievalMode>(shared_from_this());
}

// An unset (negative) setting reports the model's show_field_codes flag.
bool TextRetrievalMode::IncludeFieldCodes() const {
  if (r_->include_field_codes >= 0) return r_->include_field_codes == 1;
  return r_->model()->show_field_codes;
}

bool TextRetrievalMode::IncludeHiddenText() const {
  if (r_->include_hidden_text >= 0) return r_->include_hidden_text == 1;
  return r_->model()->hidden_text_shown();
}

// The retrieval settings are copied so the duplicate's Text matches this range's.
std::shared_ptr<Range> Range::Duplicate() const {
  check();
  auto r = create(model_, story_, start_, end_);
  r->include_field_codes = include_field_codes;
  r->include_hidden_text = include_hidden_text;
  return r;
}

// Any direction other than wdCollapseEnd collapses to the start.
void Range::Collapse(int32_t direction) {
  check();
  if (direction == wd::wdCollapseEnd) start_ = end_;
  else end_ = start_;
}

// Only positions are compared and check is not called. A collapsed range at the other's end counts
// as inside.
bool Range::InRange(const Range& other) const {
  return story_ == other.story_ && start_ >= other.start_ && end_ <= other.end_;
}

namespace {
// What the table questions (Cells, Rows, Expand to a cell ...) throw outside a table.
[[noreturn]] void refuse_not_in_table() { throw_not_available("because the object does not refer to a table."); }

// A row without cells starts at its end-mark paragraph; any other row starts at its first cell's
// first paragraph.
int32_t row_start(const story::Story& s, int32_t ri) {
  const auto& row = s.rows[ri];
  return row.cells.empty() ? s.paras[row.mark_para].start : s.paras[s.cells[row.cells.front()].first_para].start;
}

// The first of a table's rows (in story order) that ends after position p.
std::vector<int32_t>::const_iterator first_row_ending_after(const story::Story& s, const std::vector<int32_t>& rows,
                                                             int32_t p) {
  // The rows must be in story order so their mark ends ascend. With rows ending at 10, 20 and 30
  // and p = 20, this yields the third row.
  return std::upper_bound(rows.begin(), rows.end(), p,
                          [&](int32_t v, int32_t ri) { return v < s.paras[s.rows[ri].mark_para].end; });
}
}  // namespace

// Returns the change in length, so [5,7) expanded to the paragraph [0,12) returns 10. Table, row
// and cell units throw outside a table, and units not listed are not available.
int32_t Range::Expand(int32_t unit) {
  check();
  story::Story& s = model_->story(story_);
  int32_t old = end_ - start_;
  auto table_of_range = [&]() -> int32_t {
    auto t = internal::innermost_table(s, start_, end_);
    if (t < 0) refuse_not_in_table();
    return t;
  };
  switch (unit) {
    case wd::wdCharacter: {
      // Both ends snap outwards to whole units; an insertion point takes the unit that follows it.
      int32_t last = end_ > start_ ? end_ - 1 : start_;
      start_ = internal::unit_start_of(*model_, story_, start_);
      end_ = internal::next_unit_end(*model_, story_, internal::unit_start_of(*model_, story_, last));
      if (end_ < start_) end_ = start_;
      break;
    }
    case wd::wdParagraph: {
      int32_t a = s.para_at(start_);
      // end-1 is used so that a range ending exactly at a paragraph boundary does not take in the
      // next paragraph.
      int32_t b = s.para_at(end_ > start_ ? end_ - 1 : start_);
      start_ = s.paras[a].start;
      end_ = s.paras[b].end;
      break;
    }
    case wd::wdStory:
      start_ = 0;
      end_ = s.length();
      break;
    case wd::wdTable: {
      int32_t t = table_of_range();
      start_ = s.paras[s.tables[t].first_para].start;
      end_ = s.paras[s.tables[t].last_para].end;
      break;
    }
    case wd::wdRow: {
      int32_t t = table_of_range();
      int32_t r1 = -1, r2 = -1;
      for (int32_t ri : s.tables[t].rows) {
        const auto& row = s.rows[ri];
        int32_t rs = row.cells.empty() ? s.paras[row.mark_para].start : s.paras[s.cells[row.cells.front()].first_para].start;
        int32_t re = s.paras[row.mark_para].end;
        // A row is met when it starts no later than the last covered position and ends after
        // start. r1 keeps the first met row's start and r2 the last one's end; when no row is met
        // the range stays as it was.
        if (rs <= std::max(start_, end_ - 1) && re > start_) {
          if (r1 < 0) r1 = rs;
          r2 = re;
        }
      }
      if (r1 >= 0) {
        start_ = r1;
        end_ = r2;
      }
      break;
    }
    case wd::wdCell: {
      int32_t t = table_of_range();
      int32_t c1 = -1, c2 = -1;
      // A row's cells lie inside the row: only the rows the range meets hold cells it meets.
      const int32_t hi = std::max(start_, end_ - 1);
      const auto& rows = s.tables[t].rows;
      for (auto it = first_row_ending_after(s, rows, start_); it != rows.end() && row_start(s, *it) <= hi; ++it)
        for (int32_t ci : s.rows[*it].cells) {
          int32_t cs = s.paras[s.cells[ci].first_para].start, ce = s.paras[s.cells[ci].last_para].end;
          if (cs <= hi && ce > start_) {
            if (c1 < 0) c1 = cs;
            c2 = ce;
          }
        }
      if (c1 >= 0) {
        start_ = c1;
        end_ = c2;
      }
      break;
    }
    default:
      throw_not_available();
  }
  return (end_ - start_) - old;
}

// Only characters are supported. The end steps one unit at a time and stops once a step no longer
// changes the position, so count 5 with two characters left returns 2. The return value carries
// the sign of count.
int32_t Range::MoveEnd(int32_t unit, int32_t count) {
  check();
  if (unit != wd::wdCharacter) throw_not_available();
  int32_t moved = 0;
  for (; moved < std::abs(count); ++moved) {
    int32_t np = count > 0 ? internal::next_unit_end(*model_, story_, end_)
                           : internal::prev_unit_start(*model_, story_, end_);
    if (np == end_) break;
    end_ = np;
  }
  if (end_ < start_) start_ = end_;
  return count > 0 ? moved : -moved;
}

// This mirrors MoveEnd; a start moved past end drags end along.
int32_t Range::MoveStart(int32_t unit, int32_t count) {
  check();
  if (unit != wd::wdCharacter) throw_not_available();
  int32_t moved = 0;
  for (; moved < std::abs(count); ++moved) {
    int32_t np = count > 0 ? internal::next_unit_end(*model_, story_, start_)
                           : internal::prev_unit_start(*model_, story_, start_);
    if (np == start_) break;
    start_ = np;
  }
  if (start_ > end_) end_ = start_;
  return count > 0 ? moved : -moved;
}

// The range first collapses toward the direction of travel, then the insertion point moves, so the
// result is always collapsed. A count of 0 leaves the range unchanged.
int32_t Range::Move(int32_t unit, int32_t count) {
  check();
  if (unit != wd::wdCharacter) throw_not_available();
  if (count == 0) return 0;
  Collapse(count > 0 ? wd::wdCollapseEnd : wd::wdCollapseStart);
  int32_t moved = 0;
  int32_t p = start_;
  for (; moved < std::abs(count); ++moved) {
    int32_t np = count > 0 ? internal::next_unit_end(*model_, story_, p) : internal::prev_unit_start(*model_, story_, p);
    if (np == p) break;
    p = np;
  }
  start_ = end_ = p;
  return count > 0 ? moved : -moved;
}

// The active window's selection takes this range's story and ends. Without a document nothing
// happens.
void Range::Select() {
  check();
  auto doc = internal::document_of(model_);
  if (!doc) return;
  auto sel = doc->ActiveWindow()->Selection();
  if (sel->story_ != story_) {
    // The selection moves to this story.
    sel->story_ = story_;
  }
  sel->start_ = start_;
  sel->end_ = end_;
}

std::shared_ptr<word::Characters> Range::Characters() {
  check();
  return std::make_shared<word::Characters>(model_, story_, start_, end_);
}

std::shared_ptr<word::Paragraphs> Range::Paragraphs() {
  check();
  return std::make_shared<word::Paragraphs>(model_, story_, start_, end_, false);
}

// Returns the span of each paragraph the range touches, first to last. An insertion point gives
// its own paragraph, and an empty story gives none.
std::vector<std::pair<int32_t, int32_t>> Range::paragraph_spans() {
  check();
  const story::Story& s = model_->story(story_);
  std::vector<std::pair<int32_t, int32_t>> out;
  if (s.paras.empty()) return out;
  const int32_t first = s.para_at(start_);
  const int32_t last = s.para_at(end_ > start_ ? end_ - 1 : start_);
  out.reserve(static_cast<size_t>(last - first + 1));
  for (int32_t i = first; i <= last; ++i) out.emplace_back(s.paras[i].start, s.paras[i].end);
  return out;
}

// Each collection gets a duplicate, so later moves of this range do not change it.
std::shared_ptr<word::Fields> Range::Fields() {
  check();
  return std::make_shared<word::Fields>(model_, story_, Duplicate());
}

std::shared_ptr<word::Hyperlinks> Range::Hyperlinks() {
  check();
  return std::make_shared<word::Hyperlinks>(model_, story_, Duplicate());
}

std::shared_ptr<word::Bookmarks> Range::Bookmarks() {
  check();
  return std::make_shared<word::Bookmarks>(model_, story_, Duplicate());
}

std::shared_ptr<word::Footnotes> Range::Footnotes() {
  check();
  return std::make_shared<word::Footnotes>(model_, false, story_, Duplicate());
}

std::shared_ptr<word::Footnotes> Range::Endnotes() {
  check();
  return std::make_shared<word::Footnotes>(model_, true, story_, Duplicate());
}

std::shared_ptr<word::InlineShapes> Range::InlineShapes() {
  check();
  return std::make_shared<word::InlineShapes>(model_, story_, Duplicate());
}

std::shared_ptr<word::Shapes> Range::ShapeRange() {
  check();
  return std::make_shared<word::Shapes>(model_, story_, Duplicate());
}

std::shared_ptr<word::Tables> Range::Tables() {
  check();
  return std::make_shared<word::Tables>(model_, story_, internal::range_tables(model_->story(story_), start_, end_));
}

// Same as cells_if_in_table, but throws outside a table instead of returning null.
std::shared_ptr<word::Cells> Range::Cells() {
  auto cells = cells_if_in_table();
  if (!cells) refuse_not_in_table();
  return cells;
}

namespace {
// The cells Cells() lists for [start, end) in table t (continuation cells left out), each
// given to take in story order. Returns the cell whose values answer the aggregates of an
// empty list (-1: none); for a list that holds cells, its first.
template <class Take>
int32_t visit_range_cells(const story::Story& s, int32_t start, int32_t end, int32_t t, Take&& take) {
  // When start lies on a row end mark of t, nothing is listed, and the probe is that row's last
  // cell, or -1 for a row without cells.
  const story::Para& para = s.paras[s.para_at(start)];
  if (para.kind == EndKind::Row && para.table == t) {
    const auto& row = s.rows[para.row];
    return row.cells.empty() ? -1 : row.cells.back();
  }
  // The single-cell case applies only when end does not pass the end of the cell holding start.
  if (para.cell >= 0 && s.cells[para.cell].table == t && end <= s.paras[s.cells[para.cell].last_para].end) {
    // Within one cell of the table: that cell alone meets the range (a continuation lists none).
    if (s.cells[para.cell].vmerge != 2) take(para.cell);
    return para.cell;
  }
  int32_t first = -1;
  const int32_t hi = std::max(start, end - 1);
  const auto& rows = s.tables[t].rows;
  for (auto it = first_row_ending_after(s, rows, start); it != rows.end(); ++it) {
    if (row_start(s, *it) > hi) break;
    for (int32_t ci : s.rows[*it].cells) {
      const auto& c = s.cells[ci];
      if (c.vmerge == 2) continue;
      int32_t cs = s.paras[c.first_para].start, ce = s.paras[c.last_para].end;
      if (cs <= hi && ce > start) {
        if (first < 0) first = ci;
        take(ci);
      }
    }
  }
  return first;
}
}  // namespace

// Returns null outside a table. The probe goes to Cells, which uses it to answer aggregates for an
// empty list.
std::shared_ptr<word::Cells> Range::cells_if_in_table() {
  check();
  story::Story& s = model_->story(story_);
  int32_t t = internal::innermost_table(s, start_, end_);
  if (t < 0) return nullptr;
  std::vector<int32_t> cells;
  const int32_t probe = visit_range_cells(s, start_, end_, t, [&](int32_t c) { cells.push_back(c); });
  return std::make_shared<word::Cells>(model_, story_, std::move(cells), probe, t);
}

// Returns false outside a table. Widths within 0.01 count as equal: 100 and 100.005 give 100,
// while 100 and 100.5 give wdUndefined.
bool Range::cells_answers(CellsAnswers& out, bool withWidth, bool withFormat) {
  check();
  const story::Story& s = model_->story(story_);
  const int32_t t = internal::innermost_table(s, start_, end_);
  if (t < 0) return false;
  out = CellsAnswers();
  out.nesting = s.tables[t].level;
  // Width as Cells.Width reads it: the first cell's, unless another differs; the format
  // as Cells.vertical_alignment_and_background: each value undefined once a cell differs.
  float width = 0;
  bool mixed = false;
  const int32_t probe = visit_range_cells(s, start_, end_, t, [&](int32_t c) {
    if (out.count++ == 0) {
      out.first_column = s.cells[c].col_index;
      if (withWidth) {
        width = internal::cell_width(s, s.cells[c]);
        out.left = internal::cell_left(s, s.cells[c]);
      }
      if (withFormat) internal::cell_alignment_and_background(*model_, story_, c, out.alignment, out.background);
      return;
    }
    if (withWidth && !mixed && std::fabs(internal::cell_width(s, s.cells[c]) - width) > 0.01f) mixed = true;
    if (withFormat) {
      int32_t alignment = 0, background = 0;
      internal::cell_alignment_and_background(*model_, story_, c, alignment, background);
      if (alignment != out.alignment) out.alignment = wd::wdUndefined;
      if (background != out.background) out.background = wd::wdUndefined;
    }
  });
  // An empty list, on a row mark or inside a continuation cell, answers from the probe cell, or
  // with wdUndefined when there is no probe.
  if (out.count == 0) {
    if (withWidth) {
      out.width = probe >= 0 ? internal::cell_width(s, s.cells[probe]) : static_cast<float>(wd::wdUndefined);
      if (probe >= 0) out.left = internal::cell_left(s, s.cells[probe]);
    }
    if (withFormat) {
      if (probe >= 0)
        internal::cell_alignment_and_background(*model_, story_, probe, out.alignment, out.background);
      else
        out.alignment = out.background = wd::wdUndefined;
    }
  } else if (withWidth) {
    out.width = mixed ? static_cast<float>(wd::wdUndefined) : width;
  }
  return true;
}

Range::CellsAnswers Range::cells_answers_or_refuse(bool withWidth, bool withFormat) {
  CellsAnswers out;
  if (!cells_answers(out, withWidth, withFormat)) refuse_not_in_table();
  return out;
}

// Returns null when the range meets only continuation cells or a row mark.
std::shared_ptr<word::Cell> Range::first_cell() {
  check();
  story::Story& s = model_->story(story_);
  int32_t t = internal::innermost_table(s, start_, end_);
  if (t < 0) refuse_not_in_table();
  int32_t first = -1;
  visit_range_cells(s, start_, end_, t, [&](int32_t c) {
    if (first < 0) first = c;
  });
  return first < 0 ? nullptr : std::make_shared<word::Cell>(model_, story_, first);
}

std::shared_ptr<word::Rows> Range::Rows() {
  check();
  story::Story& s = model_->story(story_);
  int32_t t = internal::innermost_table(s, start_, end_);
  if (t < 0) refuse_not_in_table();
  std::vector<int32_t> rows;
  int32_t hi = std::max(start_, end_ - 1);
  const auto& all = s.tables[t].rows;
  // Rows run from the first one ending after start to the last one starting at or before hi.
  // Unlike cells, no row is skipped.
  for (auto it = first_row_ending_after(s, all, start_); it != all.end() && row_start(s, *it) <= hi; ++it)
    rows.push_back(*it);
  return std::make_shared<word::Rows>(model_, story_, t, std::move(rows));
}

std::shared_ptr<word::Sections> Range::Sections() {
  check();
  return std::make_shared<word::Sections>(model_, internal::range_sections(*model_, story_, start_, end_));
}

// A true answer is -1 and a false one 0. Page questions use the last covered position, and both
// page-number types give the same answer.
int32_t Range::Information(int32_t type) {
  check();
  story::Story& s = model_->story(story_);
  switch (type) {
    case wd::wdWithInTable: {
      int32_t pa = s.para_at(start_);
      return s.paras[pa].table >= 0 ? -1 : 0;
    }
    case wd::wdAtEndOfRowMarker: {
      int32_t pa = s.para_at(start_);
      return s.paras[pa].kind == EndKind::Row ? -1 : 0;
    }
    case wd::wdActiveEndAdjustedPageNumber:
    case wd::wdActiveEndPageNumber:
      return internal::page_of(*model_, story_, end_ > start_ ? end_ - 1 : start_);
    case wd::wdNumberOfPagesInDocument:
      return internal::page_count(*model_);
    case wd::wdVerticalPositionRelativeToPage:
      return static_cast<int32_t>(internal::vertical_position(*model_, story_, end_ > start_ ? end_ - 1 : start_));
    default:
      throw_not_available();
  }
}

// An end exactly at p does not move. After inserting 3 at 5, [5,5) stays [5,5), while [5,8)
// becomes [5,11) and takes in the new text.
void Range::inserted(int story, int32_t p, int32_t n) {
  if (story != story_) return;
  if (start_ > p) start_ += n;
  if (end_ > p) end_ += n;
}

void Range::deleted(int story, int32_t p, int32_t n) {
  if (story != story_) return;
  // Positions before p stay, those inside the deleted span collapse to p, and later ones shift
  // down by n. Deleting 3 at 4 turns [2,9) into [2,6) and [5,6) into [4,4).
  auto f = [&](int32_t b) { return b <= p ? b : (b < p + n ? p : b - n); };
  start_ = f(start_);
  end_ = f(end_);
}

// The range collapses to its start, clamped to the new length.
void Range::story_replaced(int story, int32_t length) {
  if (story != story_) return;
  start_ = std::min(start_, length);
  end_ = start_;
}

}  // namespace word
