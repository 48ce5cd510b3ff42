/*
 * Exposes a story's tables, rows and cells through object-model wrappers. Each wrapper holds an
 * identity key (the pugixml internal object of the record's XML element) plus an index hint, and
 * re-finds its record in the story when read. Cell, Row and Table each hold one ElementRef, while
 * Cells, Rows and Tables hold lists of keys and hints and resolve them per access. Formatting is
 * read through the model's FormatResolver. Widths come from the table's laid-out grid, which
 * laid_out_grid computes once per table record and stores on it. The collection aggregates give a
 * value when every member agrees and wdUndefined otherwise.
 */
#include <algorithm>
#include <cmath>

#include "word/format/table_grid.h"
#include "word/om/constants.h"
#include "word/om/format_objects.h"
#include "word/om/document.h"
#include "word/om/resolve.h"

namespace word {

using internal::cell_width;
using internal::make_ref;
using internal::resolve;
using story::Story;
using xml::Ns;

namespace {
// Identity keys. The key stays the same when the record's index in the story vectors changes, so
// make_ref, resolve and find_by_key can find the record again, with the stored index passed as a
// hint.
const void* cell_key(const story::CellRec& c) { return c.tc.internal_object(); }
const void* row_key(const story::RowRec& r) { return r.tr.internal_object(); }
const void* table_key(const story::TableRec& t) { return t.tbl.internal_object(); }

pugi::xml_node tc_pr(const Story& s, const story::CellRec& c) { return xml::child(*s.ns, c.tc, Ns::W, "tcPr"); }

// Returns the resolver's props for the cell by reference into the FormatResolver. A format already
// known for the cell's w:tc is used as it is. Otherwise the model builds the cell's TableContext
// and the resolver computes the format from it.
const CellProps& cell_props(model::DocModel& m, int story, int32_t cell) {
  FormatResolver& f = m.formats();
  if (const FormatId known = f.known_cell(m.story(story).cells[cell].tc); known != kNoFormat) return f.cell_props(known);
  TableContext ctx = m.cell_context(story, cell);
  return f.cell_props(f.cell(ctx));
}

// Half-open span of a row in story positions: from the start of its first cell's first paragraph
// to the end of its row-mark paragraph. A row with no cells spans only its mark paragraph.
std::pair<int32_t, int32_t> row_span(const Story& s, const story::RowRec& r) {
  int32_t rs = r.cells.empty() ? s.paras[r.mark_para].start : s.paras[s.cells[r.cells.front()].first_para].start;
  return {rs, s.paras[r.mark_para].end};
}

// Gives -1 when the row's w:trPr has w:tblHeader switched on, and 0 when it is off or absent. -1
// is the same on-value that Table::Uniform returns.
int32_t row_heading(const Story& s, const story::RowRec& r) {
  pugi::xml_node trpr = xml::child(*s.ns, r.tr, Ns::W, "trPr");
  auto v = xml::on_off_prop(*s.ns, xml::child(*s.ns, trpr, Ns::W, "tblHeader"));
  return v && *v ? -1 : 0;
}
}  // namespace

namespace internal {

namespace {

// The table's preferred width in points (w:tblW), read as the cells' percentages read it.
float table_preferred_width(const xml::NsMap& ns, pugi::xml_node tbl) {
  pugi::xml_node tblw = xml::child(ns, xml::child(ns, tbl, Ns::W, "tblPr"), Ns::W, "tblW");
  // twips() converts the w attribute to points, with 0 as the fallback. The tblW type is not
  // looked at here.
  return internal::twips(xml::attr(ns, tblw, Ns::W, "w").value(), 0.f);
}

// The cell's own width (w:tcW) in points; 0 when it has none.
float cell_preferred_width(const Story& s, const story::CellRec& c) {
  const xml::NsMap& ns = *s.ns;
  pugi::xml_node tcw = xml::child(ns, tc_pr(s, c), Ns::W, "tcW");
  std::string_view type = xml::attr(ns, tcw, Ns::W, "type").value();
  const char* w = xml::attr(ns, tcw, Ns::W, "w").value();
  // Percent widths are taken of the table's preferred width. A value ending in '%' is a plain
  // percentage, and a bare number is in fiftieths of a percent. Example: w="2500" in a 400 pt
  // table gives 2500 / 50 = 50%, so 400 * 50 / 100 = 200 pt; w="25%" gives 100 pt.
  if (type == "pct") {
    const float table_w = table_preferred_width(ns, s.tables[c.table].tbl);
    std::string_view v(w);
    float pct = v.ends_with("%") ? std::strtof(w, nullptr) : std::strtof(w, nullptr) / 50.f;
    return table_w * pct / 100.f;
  }
  // auto and nil carry no width of their own, so cell_width falls back to the grid sum.
  if (type == "auto" || type == "nil") return 0;
  // Any other type is read as twips, and a negative result is clamped to 0.
  return std::max(0.f, internal::twips(w, 0.f));
}

// The grid Word lays the table out on: w:tblGrid completed where cells have no width
// in it (columns without one, rows with more cells than the grid).
const std::vector<float>& laid_out_grid(const Story& s, const story::TableRec& table) {
  // Computed once per table record. grid_read, grid_widths and has_grid are written through the
  // const reference, and later calls return the stored widths without reading the XML again.
  if (table.grid_read) return table.grid_widths;
  table.grid_read = true;
  const xml::NsMap& ns = *s.ns;
  std::vector<float> cols;
  // has_grid records that w:tblGrid exists even when it lists no w:gridCol. cell_width uses this
  // flag to choose between grid widths and cell widths.
  if (pugi::xml_node grid = xml::child(ns, table.tbl, Ns::W, "tblGrid")) {
    table.has_grid = true;
    for (pugi::xml_node g = grid.first_child(); g; g = g.next_sibling())
      if (xml::is(ns, g, Ns::W, "gridCol")) cols.push_back(internal::twips(xml::attr(ns, g, Ns::W, "w").value(), 0.f));
  }
  // Every cell of every row supplies its grid start, span and own preferred width, so
  // complete_grid can fill the columns the grid leaves unset or missing.
  std::vector<CellExtent> cells;
  for (int32_t r : table.rows)
    for (int32_t ci : s.rows[r].cells) {
      const story::CellRec& c = s.cells[ci];
      cells.push_back({c.grid_start, c.grid_span, cell_preferred_width(s, c)});
    }
  const pugi::xml_node tblw = xml::child(ns, xml::child(ns, table.tbl, Ns::W, "tblPr"), Ns::W, "tblW");
  const std::string_view type = xml::attr(ns, tblw, Ns::W, "type").value();
  // Only a fixed table width (dxa, or no type) is passed on; percent and auto table widths pass 0.
  const float table_w = type.empty() || type == "dxa" ? table_preferred_width(ns, table.tbl) : 0.f;
  table.grid_widths = complete_grid(std::move(cols), cells, table_w);
  return table.grid_widths;
}

}  // namespace

float cell_width(const Story& s, const story::CellRec& c) {
  const story::TableRec& table = s.tables[c.table];
  const std::vector<float>& cols = laid_out_grid(s, table);
  float w = 0;
  // Sums the grid columns the cell spans. Example: with columns {100, 150, 200} pt, grid_start 1
  // and grid_span 2 give 150 + 200 = 350. A span running past the grid sums nothing and leaves w
  // at 0.
  const bool in_grid = c.grid_start + c.grid_span <= static_cast<int32_t>(cols.size());
  if (in_grid)
    for (int32_t i = c.grid_start; i < c.grid_start + c.grid_span; ++i) w += cols[i];
  // Without a declared grid a cell's own width decides, as the grid would be made from it.
  if (table.has_grid && in_grid) return w;
  // Reached when the table has no w:tblGrid or the span overflows it. A positive own width wins;
  // otherwise the grid sum is used, which is 0 when the span is out of the grid.
  const float own = cell_preferred_width(s, c);
  return own > 0 ? own : w;
}

// Left edge measured from the table's first grid column: the sum of the columns before grid_start.
// The sum stops at the grid's end if grid_start lies past it.
float cell_left(const Story& s, const story::CellRec& c) {
  const std::vector<float>& cols = laid_out_grid(s, s.tables[c.table]);
  float left = 0;
  for (int32_t i = 0; i < c.grid_start && i < static_cast<int32_t>(cols.size()); ++i) left += cols[i];
  return left;
}

// Fills both values from a single props lookup.
void cell_alignment_and_background(model::DocModel& m, int story, int32_t cell, int32_t& alignment,
                                   int32_t& background) {
  const CellProps& c = cell_props(m, story, cell);
  alignment = c.vertical_alignment;
  background = c.shading.background;
}

}  // namespace internal

// --- Cell -----------------------------------------------------------------------

Cell::Cell(ModelPtr m, int story, int32_t index) {
  // The key is taken from the cell record at index now, and index is kept as the hint that resolve
  // starts from.
  ref_ = make_ref(m, story, index, cell_key(m->story(story).cells[index]));
}

// Every Cell accessor first resolves the reference to the cell's current index in the story.
int32_t Cell::ColumnIndex() const {
  const Story& s = ref_.model->story(ref_.story);
  return s.cells[resolve(ref_, s.cells, cell_key)].col_index;
}

int32_t Cell::RowIndex() const {
  const Story& s = ref_.model->story(ref_.story);
  return s.rows[s.cells[resolve(ref_, s.cells, cell_key)].row].index;
}

std::shared_ptr<Range> Cell::Range() const {
  const Story& s = ref_.model->story(ref_.story);
  const auto& c = s.cells[resolve(ref_, s.cells, cell_key)];
  // Runs from the start of the cell's first paragraph to the end of its last paragraph.
  return Range::create(ref_.model, ref_.story, s.paras[c.first_para].start, s.paras[c.last_para].end);
}

float Cell::Width() const {
  const Story& s = ref_.model->story(ref_.story);
  return cell_width(s, s.cells[resolve(ref_, s.cells, cell_key)]);
}

int32_t Cell::VerticalAlignment() const {
  const Story& s = ref_.model->story(ref_.story);
  return cell_props(*ref_.model, ref_.story, resolve(ref_, s.cells, cell_key)).vertical_alignment;
}

std::shared_ptr<word::Shading> Cell::Shading() const {
  const Story& s = ref_.model->story(ref_.story);
  const ShadingProps& sh = cell_props(*ref_.model, ref_.story, resolve(ref_, s.cells, cell_key)).shading;
  return std::make_shared<word::Shading>(sh.texture, sh.foreground, sh.background);
}

int32_t Cell::NestingLevel() const {
  const Story& s = ref_.model->story(ref_.story);
  // The nesting level is that of the table record the cell belongs to.
  return s.tables[s.cells[resolve(ref_, s.cells, cell_key)].table].level;
}

// Keeps one key and one hint per given cell. probe is a cell read in place of the members when the
// list is empty (Row::Cells passes the row's last cell), or -1 for none. table is the owning
// table's index, and NestingLevel is its only reader.
Cells::Cells(ModelPtr m, int story, std::vector<int32_t> cells, int32_t probe, int32_t table)
    : m_(std::move(m)), story_(story), probe_(probe), table_(table) {
  const Story& s = m_->story(story_);
  for (int32_t c : cells) keys_.push_back(cell_key(s.cells[c]));
  hints_ = std::move(cells);
}

// Counts the keys taken at construction. A cell deleted since then is not noticed until cell_at
// reaches it.
int32_t Cells::Count() const {
  if (m_->closed) throw_deleted();
  return static_cast<int32_t>(keys_.size());
}

// Finds the k-th member's current index. A member whose XML element can no longer be found throws
// as deleted.
int32_t Cells::cell_at(size_t k) const {
  const Story& s = m_->story(story_);
  int32_t i = internal::find_by_key(s.cells, keys_[k], cell_key, hints_[k]);
  if (i < 0) throw_deleted();
  return i;
}

std::shared_ptr<Cell> Cells::Item(int32_t index) const {
  if (m_->closed) throw_deleted();
  if (index < 1 || index > static_cast<int32_t>(keys_.size())) throw_no_such_item();
  return std::make_shared<Cell>(m_, story_, cell_at(static_cast<size_t>(index - 1)));
}

Snapshot<Cell> Cells::Enumerate() const {
  Snapshot<Cell> out;
  // Count() is evaluated again on each pass, and each Item re-finds its cell, so a deleted member
  // throws during enumeration.
  for (int32_t i = 1; i <= Count(); ++i) out.items.push_back(Item(i));
  return out;
}

int32_t Cells::NestingLevel() const {
  if (m_->closed) throw_deleted();
  const Story& s = m_->story(story_);
  // A table index outside the story's tables reads as level 1.
  return table_ >= 0 && table_ < static_cast<int32_t>(s.tables.size()) ? s.tables[table_].level : 1;
}

float Cells::Width() const {
  if (m_->closed) throw_deleted();
  const Story& s = m_->story(story_);
  // With no members, the probe cell's width stands in, or wdUndefined when there is no probe.
  if (keys_.empty()) return probe_ >= 0 ? cell_width(s, s.cells[probe_]) : static_cast<float>(wd::wdUndefined);
  // The aggregates read each cell where it is now, without a Cell of its own.
  float w = -1;
  // Widths within 0.01 pt of the first cell's width count as equal, and the first cell's width is
  // returned. Example: 72.004 and 72.0 agree, while 72.0 and 72.5 give wdUndefined.
  for (size_t k = 0; k < keys_.size(); ++k) {
    float x = cell_width(s, s.cells[cell_at(k)]);
    if (k == 0) w = x;
    else if (std::fabs(x - w) > 0.01f) return static_cast<float>(wd::wdUndefined);
  }
  return w;
}

int32_t Cells::VerticalAlignment() const {
  if (m_->closed) throw_deleted();
  // Same scheme as Width: use the probe when there are no members, otherwise every member must
  // match the first.
  if (keys_.empty()) return probe_ >= 0 ? cell_props(*m_, story_, probe_).vertical_alignment : wd::wdUndefined;
  int32_t v = 0;
  for (size_t k = 0; k < keys_.size(); ++k) {
    int32_t x = cell_props(*m_, story_, cell_at(k)).vertical_alignment;
    if (k == 0) v = x;
    else if (x != v) return wd::wdUndefined;
  }
  return v;
}

std::shared_ptr<word::Shading> Cells::Shading() const {
  if (m_->closed) throw_deleted();
  if (keys_.empty()) {
    if (probe_ < 0) return std::make_shared<word::Shading>(wd::wdUndefined, wd::wdUndefined, wd::wdUndefined);
    const ShadingProps& sh = cell_props(*m_, story_, probe_).shading;
    return std::make_shared<word::Shading>(sh.texture, sh.foreground, sh.background);
  }
  // Each of the three shading fields is compared on its own. Cells that share a background but
  // differ in texture give that background with texture set to wdUndefined.
  int32_t t = 0, f = 0, b = 0;
  for (size_t k = 0; k < keys_.size(); ++k) {
    const ShadingProps& sh = cell_props(*m_, story_, cell_at(k)).shading;
    if (k == 0) {
      t = sh.texture;
      f = sh.foreground;
      b = sh.background;
      continue;
    }
    if (sh.texture != t) t = wd::wdUndefined;
    if (sh.foreground != f) f = wd::wdUndefined;
    if (sh.background != b) b = wd::wdUndefined;
  }
  return std::make_shared<word::Shading>(t, f, b);
}

int32_t Cells::first_column_index() const {
  if (m_->closed) throw_deleted();
  // Requires at least one member: an empty collection throws here rather than using the probe.
  if (keys_.empty()) throw_no_such_item();
  return m_->story(story_).cells[cell_at(0)].col_index;
}

// Applies the agreement rule of VerticalAlignment and Shading in one pass, reading each cell's
// props once.
void Cells::vertical_alignment_and_background(int32_t& alignment, int32_t& background) const {
  if (m_->closed) throw_deleted();
  if (keys_.empty()) {
    if (probe_ < 0) {
      alignment = background = wd::wdUndefined;
      return;
    }
    const CellProps& c = cell_props(*m_, story_, probe_);
    alignment = c.vertical_alignment;
    background = c.shading.background;
    return;
  }
  for (size_t k = 0; k < keys_.size(); ++k) {
    const CellProps& c = cell_props(*m_, story_, cell_at(k));
    if (k == 0) {
      alignment = c.vertical_alignment;
      background = c.shading.background;
      continue;
    }
    if (c.vertical_alignment != alignment) alignment = wd::wdUndefined;
    if (c.shading.background != background) background = wd::wdUndefined;
  }
}

// --- Row / Rows ----------------------------------------------------------------------

Row::Row(ModelPtr m, int story, int32_t index) { ref_ = make_ref(m, story, index, row_key(m->story(story).rows[index])); }

std::shared_ptr<Range> Row::Range() const {
  const Story& s = ref_.model->story(ref_.story);
  auto [a, b] = row_span(s, s.rows[resolve(ref_, s.rows, row_key)]);
  return Range::create(ref_.model, ref_.story, a, b);
}

int32_t Row::Index() const {
  const Story& s = ref_.model->story(ref_.story);
  return s.rows[resolve(ref_, s.rows, row_key)].index;
}

// Cells with vmerge 2 are left out, just as Table::Cell refuses them. The row's last cell is kept
// as the probe, so a row whose cells are all left out still answers Width, VerticalAlignment and
// Shading from it.
std::shared_ptr<word::Cells> Row::Cells() const {
  const Story& s = ref_.model->story(ref_.story);
  const auto& r = s.rows[resolve(ref_, s.rows, row_key)];
  std::vector<int32_t> cells;
  for (int32_t c : r.cells)
    if (s.cells[c].vmerge != 2) cells.push_back(c);
  int32_t probe = r.cells.empty() ? -1 : r.cells.back();
  return std::make_shared<word::Cells>(ref_.model, ref_.story, std::move(cells), probe, r.table);
}

int32_t Row::HeadingFormat() const {
  const Story& s = ref_.model->story(ref_.story);
  return row_heading(s, s.rows[resolve(ref_, s.rows, row_key)]);
}

namespace {

// Builds the row's TableContext. RowRec::index is 1-based while the context's row is 0-based, and
// col_count is this row's own cell count.
RowProps row_props(model::DocModel& m, int story, const story::RowRec& r) {
  const Story& s = m.story(story);
  const auto& t = s.tables[r.table];
  TableContext ctx;
  ctx.tbl = t.tbl;
  ctx.tr = r.tr;
  ctx.row = r.index - 1;
  ctx.row_count = static_cast<int32_t>(t.rows.size());
  ctx.col_count = static_cast<int32_t>(r.cells.size());
  return m.formats().row(ctx);
}

}  // namespace

float Row::Height() const {
  const Story& s = ref_.model->story(ref_.story);
  const auto& r = s.rows[resolve(ref_, s.rows, row_key)];
  RowProps p = row_props(*ref_.model, ref_.story, r);
  // Gives 0 when no height is set for the row.
  return p.set.has(RowField::Height) ? p.height : 0.f;
}

int32_t Row::HeightRule() const {
  const Story& s = ref_.model->story(ref_.story);
  const auto& r = s.rows[resolve(ref_, s.rows, row_key)];
  RowProps p = row_props(*ref_.model, ref_.story, r);
  // Gives wdRowHeightAuto when no height rule is set.
  return p.set.has(RowField::HeightRule) ? p.height_rule : wd::wdRowHeightAuto;
}

// An empty row list means the whole table. all_ is set, and current() then reads the table's rows
// as they stand at each call. Otherwise the given rows are tracked by key, with their indexes as
// hints.
Rows::Rows(ModelPtr m, int story, int32_t table, std::vector<int32_t> rows) : m_(std::move(m)), story_(story) {
  const Story& s = m_->story(story_);
  table_key_ = table_key(s.tables[table]);
  table_hint_ = table;
  all_ = rows.empty();
  for (int32_t r : rows) keys_.push_back(row_key(s.rows[r]));
  hints_ = std::move(rows);
}

// Listed rows that can no longer be found are dropped without an error. Only a lost table (in
// whole-table mode) or a closed model throws.
std::vector<int32_t> Rows::current() const {
  if (m_->closed) throw_deleted();
  const Story& s = m_->story(story_);
  std::vector<int32_t> out;
  if (all_) {
    int32_t t = internal::find_by_key(s.tables, table_key_, table_key, table_hint_);
    if (t < 0) throw_deleted();
    return s.tables[t].rows;
  }
  for (size_t i = 0; i < keys_.size(); ++i) {
    int32_t r = internal::find_by_key(s.rows, keys_[i], row_key, hints_[i]);
    if (r >= 0) out.push_back(r);
  }
  return out;
}

int32_t Rows::Count() const { return static_cast<int32_t>(current().size()); }

std::shared_ptr<Row> Rows::Item(int32_t index) const {
  auto rows = current();
  const Story& s = m_->story(story_);
  int32_t t = internal::find_by_key(s.tables, table_key_, table_key, table_hint_);
  // Whole-table access refuses a table with vertically merged cells before the index is checked,
  // so even an out-of-range index throws the merge error in that case.
  if (all_ && t >= 0 && s.tables[t].has_vmerge) throw_vertically_merged();
  if (index < 1 || index > static_cast<int32_t>(rows.size())) throw_no_such_item();
  return std::make_shared<Row>(m_, story_, rows[index - 1]);
}

Snapshot<Row> Rows::Enumerate() const {
  Snapshot<Row> out;
  auto rows = current();
  const Story& s = m_->story(story_);
  int32_t t = internal::find_by_key(s.tables, table_key_, table_key, table_hint_);
  if (all_ && t >= 0 && s.tables[t].has_vmerge) throw_vertically_merged();
  for (int32_t r : rows) out.items.push_back(std::make_shared<Row>(m_, story_, r));
  return out;
}

// Returns -1 or 0 when all rows agree and wdUndefined when they differ; an empty list gives 0.
int32_t Rows::HeadingFormat() const {
  auto rows = current();
  const Story& s = m_->story(story_);
  int32_t v = 0;
  for (size_t k = 0; k < rows.size(); ++k) {
    int32_t x = row_heading(s, s.rows[rows[k]]);
    if (k == 0) v = x;
    else if (x != v) return wd::wdUndefined;
  }
  return v;
}

// Indent, alignment and direction are table-wide values, read from the table's resolved props
// rather than from the listed rows.
float Rows::LeftIndent() const {
  if (m_->closed) throw_deleted();
  const Story& s = m_->story(story_);
  int32_t t = internal::find_by_key(s.tables, table_key_, table_key, table_hint_);
  if (t < 0) throw_deleted();
  return m_->formats().table_props(m_->formats().table(s.tables[t].tbl)).indent;
}

int32_t Rows::Alignment() const {
  if (m_->closed) throw_deleted();
  const Story& s = m_->story(story_);
  int32_t t = internal::find_by_key(s.tables, table_key_, table_key, table_hint_);
  if (t < 0) throw_deleted();
  return m_->formats().table_props(m_->formats().table(s.tables[t].tbl)).alignment;
}

int32_t Rows::TableDirection() const {
  if (m_->closed) throw_deleted();
  const Story& s = m_->story(story_);
  int32_t t = internal::find_by_key(s.tables, table_key_, table_key, table_hint_);
  if (t < 0) throw_deleted();
  return m_->formats().table_props(m_->formats().table(s.tables[t].tbl)).bidi_visual ? wd::wdTableDirectionRtl
                                                                                      : wd::wdTableDirectionLtr;
}

// --- Table / Tables ---------------------------------------------------------------------

Table::Table(ModelPtr m, int story, int32_t index) {
  ref_ = make_ref(m, story, index, table_key(m->story(story).tables[index]));
}

// Resolves the table's current index; every Table accessor goes through this.
int32_t Table::index() const { return resolve(ref_, ref_.model->story(ref_.story).tables, table_key); }

int32_t Table::NestingLevel() const { return ref_.model->story(ref_.story).tables[index()].level; }

std::shared_ptr<Range> Table::Range() const {
  const Story& s = ref_.model->story(ref_.story);
  const auto& t = s.tables[index()];
  return Range::create(ref_.model, ref_.story, s.paras[t.first_para].start, s.paras[t.last_para].end);
}

// Returns -1 when every row has the same number of cells and no row has gridBefore or gridAfter
// above 0; otherwise 0. A table with no rows gives -1.
int32_t Table::Uniform() const {
  const Story& s = ref_.model->story(ref_.story);
  const auto& t = s.tables[index()];
  // Word does not count a table with vertically merged cells as uniform.
  if (t.has_vmerge) return 0;
  size_t n = 0;
  for (size_t k = 0; k < t.rows.size(); ++k) {
    const auto& r = s.rows[t.rows[k]];
    if (k == 0) n = r.cells.size();
    else if (r.cells.size() != n) return 0;
    pugi::xml_node trpr = xml::child(*s.ns, r.tr, Ns::W, "trPr");
    for (const char* g : {"gridBefore", "gridAfter"})
      if (auto v = xml::int_attr(*s.ns, xml::child(*s.ns, trpr, Ns::W, g), Ns::W, "val"); v && *v > 0) return 0;
  }
  return -1;
}

// row and column are 1-based. column counts the cells of that row, not grid columns, so a row with
// spans has fewer columns. A cell with vmerge 2 is reported as no such item.
std::shared_ptr<word::Cell> Table::Cell(int32_t row, int32_t column) const {
  const Story& s = ref_.model->story(ref_.story);
  const auto& t = s.tables[index()];
  if (row < 1 || row > static_cast<int32_t>(t.rows.size())) throw_no_such_item();
  const auto& r = s.rows[t.rows[row - 1]];
  if (column < 1 || column > static_cast<int32_t>(r.cells.size())) throw_no_such_item();
  int32_t ci = r.cells[column - 1];
  if (s.cells[ci].vmerge == 2) throw_no_such_item();
  return std::make_shared<word::Cell>(ref_.model, ref_.story, ci);
}

std::shared_ptr<word::Rows> Table::Rows() const {
  // The empty list puts Rows into whole-table mode.
  return std::make_shared<word::Rows>(ref_.model, ref_.story, index(), std::vector<int32_t>());
}

namespace {
// Resolved props of the table's w:tbl, returned by reference into the FormatResolver.
const TableProps& table_props_of(const ElementRef& ref, int32_t i) {
  return ref.model->formats().table_props(ref.model->formats().table(ref.model->story(ref.story).tables[i].tbl));
}
}  // namespace

float Table::LeftPadding() const { return table_props_of(ref_, index()).cell_margin_left; }
float Table::RightPadding() const { return table_props_of(ref_, index()).cell_margin_right; }
float Table::TopPadding() const { return table_props_of(ref_, index()).cell_margin_top; }
float Table::BottomPadding() const { return table_props_of(ref_, index()).cell_margin_bottom; }

std::shared_ptr<word::Borders> Table::Borders() const {
  const TableProps& p = table_props_of(ref_, index());
  // Outer borders in the order top, left, bottom, right, followed by the inside line width and
  // colour.
  return std::make_shared<word::Borders>(
      std::vector<BorderProps>{p.borders[kTblTop], p.borders[kTblLeft], p.borders[kTblBottom], p.borders[kTblRight]},
      p.inside_line_width(), p.inside_color());
}

// Tracks the given tables by key so Item finds each one where it is now. Count stays as fixed at
// construction.
Tables::Tables(ModelPtr m, int story, std::vector<int32_t> tables) : m_(std::move(m)), story_(story) {
  const Story& s = m_->story(story_);
  for (int32_t t : tables) keys_.push_back(table_key(s.tables[t]));
  hints_ = std::move(tables);
}

int32_t Tables::Count() const {
  if (m_->closed) throw_deleted();
  return static_cast<int32_t>(keys_.size());
}

std::shared_ptr<Table> Tables::Item(int32_t index) const {
  if (m_->closed) throw_deleted();
  if (index < 1 || index > static_cast<int32_t>(keys_.size())) throw_no_such_item();
  int32_t t = internal::find_by_key(m_->story(story_).tables, keys_[index - 1], table_key, hints_[index - 1]);
  if (t < 0) throw_deleted();
  return std::make_shared<Table>(m_, story_, t);
}

Snapshot<Table> Tables::Enumerate() const {
  Snapshot<Table> out;
  for (int32_t i = 1; i <= Count(); ++i) out.items.push_back(Item(i));
  return out;
}

}  // namespace word
