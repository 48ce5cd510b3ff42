/*
 * Helpers for the object-model views, all reading positions as offsets in a story, with story 0
 * the main one. They walk character units with the display mask, find the tables and sections a
 * range touches, and estimate layout. Page boundaries in the main story are built lazily into the
 * model's page_bounds and reused while page_bounds_valid holds. Footnote, endnote and text-frame
 * positions are mapped to their reference or anchor in the main story first. Vertical positions
 * use paragraph-height prefix sums cached against the display epoch, format epoch, story length
 * and text width.
 */
#include "word/om/internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/strings.h"
#include "word/error.h"
#include "word/format/values.h"
#include "word/layout/layout.h"
#include "word/interruption.h"
#include "word/om/document.h"

namespace word::internal {

using story::EndKind;
using xml::Ns;

// A null pointer is read as an empty string.
std::u16string u16(const char* s) { return brv::from_utf8(s ? s : ""); }

// Twentieths of a point become points: "240" gives 12.0; an empty or unreadable value gives dflt.
float twips(const char* v, float dflt) {
  if (!v || !*v) return dflt;
  // A plain whole number (nearly every value) is read without the general conversion,
  // to the same value it gives.
  const char* p = v;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  const char* const digits = p;
  int64_t n = 0;
  // Nine digits at most: larger values are clamped by the general reading.
  while (*p >= '0' && *p <= '9' && p - digits < 9) n = n * 10 + (*p++ - '0');
  // The shortcut applies only when the digits run to the end of the string and at least one was
  // read; "12.5", "2.5cm" or a ten-digit value go to twips_text.
  if (*p == '\0' && p > digits) {
    const double whole = negative ? -static_cast<double>(n) : static_cast<double>(n);
    return static_cast<float>(whole / 20.0);
  }
  // Strict documents give measures with their unit ("155.80pt", "2.5cm").
  const std::optional<double> x = twips_text(v);
  return x ? static_cast<float>(*x / 20.0) : dflt;
}

std::shared_ptr<Document> document_of(const ModelPtr& m) { return m->owner.lock(); }

void check_editable(model::DocModel& m) {
  if (m.closed) throw_deleted();
  // Any protection value other than -1 blocks edits.
  if (m.protection != -1) throw_protected();
}

namespace {
// Follows each table's parent cell outward; with the outermost first, two chains can be compared
// from the front.
std::vector<int32_t> table_chain(const story::Story& s, int32_t t) {
  std::vector<int32_t> chain;
  while (t >= 0) {
    chain.push_back(t);
    int32_t pc = s.tables[t].parent_cell;
    t = pc >= 0 ? s.cells[pc].table : -1;
  }
  std::reverse(chain.begin(), chain.end());  // outermost first
  return chain;
}
}  // namespace

int32_t innermost_table(const story::Story& s, int32_t start, int32_t end) {
  if (s.paras.empty()) return -1;
  const int32_t first = s.para_at(start);
  // A collapsed range uses its start as its last position.
  const int32_t last_pos = end > start ? end - 1 : start;
  // Most ranges lie in one paragraph: no second search for their last position.
  const int32_t last = last_pos < s.paras[first].end ? first : s.para_at(last_pos);
  int32_t a = s.paras[first].table;
  int32_t b = s.paras[last].table;
  // If either end lies outside every table, no table holds the whole range.
  if (a < 0 || b < 0) return -1;
  if (a == b) return a;
  // The deepest table both chains share: [0, 3, 5] and [0, 3, 7] give 3.
  auto ca = table_chain(s, a), cb = table_chain(s, b);
  int32_t common = -1;
  for (size_t i = 0; i < ca.size() && i < cb.size() && ca[i] == cb[i]; ++i) common = ca[i];
  return common;
}

namespace {
// Calls take(table) for each table of range_tables in its order until take says false.
template <class Take>
void visit_range_tables(const story::Story& s, int32_t start, int32_t end, Take&& take) {
  int32_t t = innermost_table(s, start, end);
  if (t >= 0) {
    take(t);
    return;
  }
  // Top-level tables follow each other: from the first one ending after start.
  auto table_end = [&](int32_t i) { return s.paras[s.tables[i].last_para].end; };
  // top_tables is searched in document order for the first table whose end is past start.
  auto it = std::upper_bound(s.top_tables.begin(), s.top_tables.end(), start,
                             [&](int32_t v, int32_t i) { return v < table_end(i); });
  for (; it != s.top_tables.end(); ++it) {
    const auto& tb = s.tables[*it];
    int32_t ts = s.paras[tb.first_para].start, te = s.paras[tb.last_para].end;
    // A collapsed range stops at the first table starting after it and hits a table holding the
    // point; a span stops at a table starting at or after its end and hits any table overlapping
    // it.
    if (start == end ? ts > start : ts >= end) break;
    bool hit = start == end ? (ts <= start && start < te) : (ts < end && te > start);
    if (hit && !take(*it)) return;
  }
}
}  // namespace

std::vector<int32_t> range_tables(const story::Story& s, int32_t start, int32_t end) {
  std::vector<int32_t> out;
  visit_range_tables(s, start, end, [&](int32_t t) {
    out.push_back(t);
    return true;
  });
  return out;
}

int32_t first_range_table(const story::Story& s, int32_t start, int32_t end) {
  int32_t first = -1;
  visit_range_tables(s, start, end, [&](int32_t t) {
    first = t;
    return false;
  });
  return first;
}

namespace {
bool high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
}  // namespace

int32_t next_unit_end(model::DocModel& m, int id, int32_t p) {
  const auto& d = m.displayed(id);
  return next_unit_end(m.story(id), d, p);
}

// A unit is the next shown character, plus its low surrogate when it is a high one, plus a shown
// 0x0313 after it.
int32_t next_unit_end_any(const story::Story& s, const std::vector<uint8_t>& d, int32_t p) {
  int32_t n = s.length();
  if (p >= n) return n;
  const int32_t q = first_shown(d, p, n);
  if (q >= n) return n;
  int32_t e = q + 1;
  if (high_surrogate(s.text[q]) && e < n && low_surrogate(s.text[e])) ++e;
  if (e < n && s.text[e] == 0x0313 && d[e]) ++e;
  // Hidden positions at the very end of the story belong to the last unit.
  if (first_shown(d, e, n) == n) e = n;
  return e;
}

namespace {

// Start of the unit whose end is the boundary p.
int32_t unit_start_before_boundary(model::DocModel& m, int id, int32_t p) {
  story::Story& s = m.story(id);
  const auto& d = m.displayed(id);
  if (p <= 0) return 0;
  int32_t q = p - 1;
  while (q > 0 && !d[q]) --q;  // the displayed character of the previous unit
  // The same pairs next_unit_end_any joins are stepped over back to the unit's first character.
  if (q > 0 && s.text[q] == 0x0313 && d[q - 1]) --q;
  if (q > 0 && low_surrogate(s.text[q]) && high_surrogate(s.text[q - 1])) --q;
  // Its unit starts right after the displayed character before it.
  int32_t r = q - 1;
  while (r >= 0 && !d[r]) --r;
  return r + 1;
}

}  // namespace

int32_t unit_start_of(model::DocModel& m, int id, int32_t p) {
  int32_t n = m.story(id).length();
  if (p >= n) return n;
  if (p <= 0) return 0;
  // The start is found by going to the end of p's unit and walking back from there.
  return unit_start_before_boundary(m, id, next_unit_end(m, id, p));
}

int32_t prev_unit_start(model::DocModel& m, int id, int32_t p) {
  if (p <= 0) return 0;
  // From inside a unit the nearest boundary back is that unit's own start.
  return unit_start_of(m, id, std::min(p, m.story(id).length()) - 1);
}

int32_t section_count(model::DocModel& m) {
  // A story with no recorded sections still counts as one section.
  return std::max<int32_t>(1, static_cast<int32_t>(m.story(0).sections.size()));
}

std::pair<int32_t, int32_t> section_span(model::DocModel& m, int32_t i) {
  story::Story& s = m.story(0);
  int32_t n = section_count(m);
  if (i < 1 || i > n) throw_no_such_item();
  int32_t start = 0;
  if (i > 1) {
    // Section i starts after the paragraph holding section i-1's properties, and ends with its own
    // such paragraph, or at the story's end when it has none.
    int32_t prev_para = s.sections[i - 2].para;
    start = prev_para >= 0 ? s.paras[prev_para].end : 0;
  }
  int32_t end = s.length();
  if (i <= static_cast<int32_t>(s.sections.size()) && s.sections[i - 1].para >= 0)
    end = s.paras[s.sections[i - 1].para].end;
  return {start, end};
}

pugi::xml_node section_props(model::DocModel& m, int32_t i) {
  story::Story& s = m.story(0);
  if (i < 1 || i > static_cast<int32_t>(s.sections.size())) return {};
  return s.sections[i - 1].sect_pr;
}

std::vector<int32_t> range_sections(model::DocModel& m, int id, int32_t start, int32_t end) {
  // Every position of a story other than the main one is in section 1.
  if (id != 0) return {1};
  std::vector<int32_t> out;
  int32_t n = section_count(m);
  for (int32_t i = 1; i <= n; ++i) {
    auto [a, b] = section_span(m, i);
    // A point at the story's very end still belongs to the last section.
    bool hit = start == end ? (a <= start && start < b) || (i == n && start == b) : (a < end && b > start);
    if (hit) out.push_back(i);
  }
  if (out.empty()) out.push_back(n);
  return out;
}

namespace {
// Page starts are gathered from page-break characters in w:br, paragraphs with page-break-before
// (the first paragraph skipped), section ends whose next section's type is empty, nextPage,
// oddPage or evenPage, and rendered breaks. After sorting and deduping, boundaries at 0 or the
// story length are dropped, as is one with only hidden text or marks since the last kept boundary.
void build_page_bounds(model::DocModel& m) {
  story::Story& s = m.story(0);
  const xml::NsMap& ns = *s.ns;
  std::vector<int32_t> b;
  for (const auto& seg : s.segs)
    if (seg.kind == story::SegKind::Char && s.text[seg.start] == 12 && xml::is(ns, seg.node, Ns::W, "br"))
      b.push_back(seg.start + 1);
  InterruptionCounter interruptions(1024);
  for (size_t i = 1; i < s.paras.size(); ++i) {
    interruptions.tick();
    if (!xml::is(ns, s.paras[i].node, Ns::W, "p")) continue;
    if (m.formats().para_props(m.para_format(0, static_cast<int32_t>(i))).page_break_before) b.push_back(s.paras[i].start);
  }
  for (size_t i = 0; i + 1 < s.sections.size(); ++i) {
    if (s.sections[i].para < 0) continue;
    pugi::xml_node next = s.sections[i + 1].sect_pr;
    std::string_view type = xml::attr(ns, xml::child(ns, next, Ns::W, "type"), Ns::W, "val").value();
    if (type.empty() || type == "nextPage" || type == "oddPage" || type == "evenPage")
      b.push_back(s.paras[s.sections[i].para].end);
  }
  b.insert(b.end(), s.rendered_breaks.begin(), s.rendered_breaks.end());
  std::sort(b.begin(), b.end());
  b.erase(std::unique(b.begin(), b.end()), b.end());
  const auto& d = m.displayed(0);
  std::vector<int32_t> merged;
  for (int32_t x : b) {
    if (x <= 0 || x >= s.length()) continue;
    if (!merged.empty()) {
      bool only_marks = true;
      for (int32_t p = merged.back(); p < x && only_marks; ++p)
        if (d[p] && !s.is_mark(p)) only_marks = false;
      if (only_marks) continue;
    }
    merged.push_back(x);
  }
  m.page_bounds = std::move(merged);
  m.page_bounds_valid = true;
}

int32_t main_position_of(model::DocModel& m, int id, int32_t p) {
  if (id == 0) return p;
  story::Story& s = m.story(id);
  story::Story& main = m.story(0);
  if (s.type == story::kFootnotes || s.type == story::kEndnotes) {
    bool endnote = s.type == story::kEndnotes;
    auto& of_ref = endnote ? m.endnote_of_ref : m.footnote_of_ref;
    for (size_t i = 0; i < s.note_ranges.size(); ++i) {
      // The position's note index is found by its note range, then the reference naming that note
      // gives the main-story position.
      if (p < s.note_ranges[i].first || p >= s.note_ranges[i].second) continue;
      for (size_t r = 0; r < of_ref.size(); ++r)
        if (of_ref[r] == static_cast<int32_t>(i)) return main.notes[r].pos;
    }
    return -1;
  }
  if (s.type == story::kTextFrame) {
    for (const auto& a : main.anchors)
      if (a.frame_start >= 0 && p >= a.frame_start && p < a.frame_end) return a.pos;
  }
  return -1;
}
}  // namespace

int32_t page_of(model::DocModel& m, int id, int32_t p) {
  int32_t mp = main_position_of(m, id, p);
  // Positions with no main-story counterpart are on page 1.
  if (mp < 0) return 1;
  if (!m.page_bounds_valid) build_page_bounds(m);
  // With page_bounds {100, 250}: 50 is page 1, 100 page 2, 300 page 3.
  return 1 + static_cast<int32_t>(std::upper_bound(m.page_bounds.begin(), m.page_bounds.end(), mp) -
                                  m.page_bounds.begin());
}

int32_t page_count(model::DocModel& m) {
  // A positive Pages value in the extended properties wins; an error reading that part is ignored
  // and the count falls back to page bounds.
  if (pkg::XmlPart* app = [&]() -> pkg::XmlPart* {
        const pkg::Relationship* r = m.package().first_rel_of_kind("", "extended-properties");
        if (!r || r->resolved.empty()) return nullptr;
        try {
          return m.package().xml(r->resolved);
        } catch (const Error&) {
          return nullptr;
        }
      }()) {
    pugi::xml_node pages = xml::child(app->ns, app->doc.document_element(), Ns::ExtProps, "Pages");
    long v = std::atol(pages.text().get());
    if (v > 0) return static_cast<int32_t>(v);
  }
  if (!m.page_bounds_valid) build_page_bounds(m);
  return 1 + static_cast<int32_t>(m.page_bounds.size());
}

float vertical_position(model::DocModel& m, int id, int32_t p) {
  // The last section's page size and margins are used for every position, 72 pt margins and a 612
  // pt width when absent.
  pugi::xml_node sect = section_props(m, section_count(m));
  const xml::NsMap& ns = m.ns();
  pugi::xml_node mar = xml::child(ns, sect, Ns::W, "pgMar");
  float top = std::fabs(twips(xml::attr(ns, mar, Ns::W, "top").value(), 72.f));
  // Positions outside the main story are put at the top margin.
  if (id != 0) return top;
  story::Story& s = m.story(0);
  if (!m.page_bounds_valid) build_page_bounds(m);
  pugi::xml_node sz = xml::child(ns, sect, Ns::W, "pgSz");
  float width = twips(xml::attr(ns, sz, Ns::W, "w").value(), 612.f) -
                twips(xml::attr(ns, mar, Ns::W, "left").value(), 72.f) -
                twips(xml::attr(ns, mar, Ns::W, "right").value(), 72.f);
  // Estimated paragraph heights from each paragraph's own metrics.
  auto metrics = [&](int32_t i, float* size, float* line, float* before, float* after) {
    const ParaProps& pp = m.formats().para_props(m.para_format(0, i));
    *size = m.formats().run_props(m.char_format(0, s.paras[i].end - 1)).size;
    LineMetrics lm;
    lm.font_size = *size;
    lm.line_spacing_rule = pp.line_spacing_rule;
    lm.line_spacing = pp.line_spacing;
    *line = line_height(lm);
    *before = pp.space_before;
    *after = pp.space_after;
  };
  auto height = [&](int32_t i, int32_t from) {
    float size, line, before, after;
    metrics(i, &size, &line, &before, &after);
    // Only the characters from `from` to the paragraph's end are measured.
    int32_t chars = s.paras[i].end - std::max(s.paras[i].start, from);
    return before + static_cast<float>(line_count(chars, width, size)) * line + after;
  };
  // The whole paragraphs' heights and the column breaks are worked out once per text
  // and formatting, so that asking for every paragraph of a page is not quadratic.
  auto& vc = m.vertical_cache;
  // The cache is rebuilt when display, formatting, story length or text width has changed.
  if (vc.display != m.display_epoch || vc.format != m.format_epoch() || vc.length != s.length() ||
      vc.width != width) {
    vc.prefix.assign(s.paras.size() + 1, 0.0);
    for (size_t i = 0; i < s.paras.size(); ++i)
      vc.prefix[i + 1] = vc.prefix[i] + height(static_cast<int32_t>(i), s.paras[i].start);
    vc.column_breaks.clear();
    for (int32_t q = 0; q < s.length(); ++q)
      if (s.text[q] == 14) vc.column_breaks.push_back(q);
    vc.display = m.display_epoch;
    vc.format = m.format_epoch();
    vc.length = s.length();
    vc.width = width;
  }
  auto it = std::upper_bound(m.page_bounds.begin(), m.page_bounds.end(), p);
  int32_t page_start = it == m.page_bounds.begin() ? 0 : *(it - 1);
  // Column breaks restart the estimate too.
  auto cb = std::lower_bound(vc.column_breaks.begin(), vc.column_breaks.end(), p);
  // A column break after the page's start makes the text after it the new start.
  if (cb != vc.column_breaks.begin() && *(cb - 1) >= page_start) page_start = *(cb - 1) + 1;
  float y = top;
  int32_t pa = s.para_at(p);
  int32_t first = s.para_at(page_start);
  if (first >= 0 && first < pa) {
    // The page's first paragraph counts from the page start; the others whole.
    y += height(first, page_start);
    y += static_cast<float>(vc.prefix[static_cast<size_t>(pa)] - vc.prefix[static_cast<size_t>(first) + 1]);
  }
  float size, line, before, after;
  metrics(pa, &size, &line, &before, &after);
  int32_t in_para = p - std::max(s.paras[pa].start, page_start);
  // Lines before p in its paragraph come from the characters before it on this page divided by the
  // characters per line.
  y += before + static_cast<float>(in_para / chars_per_line(width, size)) * line;
  return y;
}

}  // namespace word::internal
