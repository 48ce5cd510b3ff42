/*
 * Builds the object-model views of formatting: fonts and paragraph formats of ranges, paragraphs
 * and styles, plus styles, list templates and levels, frames, borders and shading. Values come
 * from the model's format resolver by FormatId, and results that span several runs or paragraphs
 * are folded together with aggregate, so mixed values come out undefined. Style and list-template
 * views are cached in the model's om_cache so repeated calls return the same object. Stored styles
 * of a sheet share one vector, each view being an aliasing pointer into it; styles outside a sheet
 * are keyed by definition pointer, and templates by index. Most entry points first throw if the
 * model is closed.
 */
#include "word/om/format_objects.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "platform/strings.h"
#include "word/format/values.h"
#include "word/om/constants.h"
#include "word/om/document.h"
#include "word/om/internal.h"
#include "word/om/resolve.h"

namespace word {

using story::Story;

namespace {

// The views of a sheet's stored styles, made together in one block.
const std::shared_ptr<void>& stored_style_views(const ModelPtr& m, const StyleSheet& sheet) {
  // The slot is keyed by the sheet's address and filled once, with views in the order of stored();
  // stored_style_view indexes that vector by def->position, so position must be the def's index in
  // stored().
  auto& slot = m->om_cache[&sheet];
  if (!slot) {
    const auto& stored = sheet.stored();
    auto views = std::make_shared<std::vector<Style>>();
    views->reserve(stored.size());
    for (const StyleDef* s : stored) views->emplace_back(m, s);
    slot = std::move(views);
  }
  return slot;
}

std::shared_ptr<Style> stored_style_view(const std::shared_ptr<void>& views, const StyleDef* def) {
  // Aliasing constructor: the returned pointer shares ownership of the whole vector while pointing
  // at one element, so the vector lives as long as any single style view.
  return std::shared_ptr<Style>(views, &(*static_cast<std::vector<Style>*>(views.get()))[def->position]);
}

std::shared_ptr<Style> style_view(const ModelPtr& m, const StyleDef* def) {
  if (!def) return nullptr;
  // A definition that belongs to no sheet gets its own Style, cached under the definition's
  // address.
  if (!def->sheet) {
    auto& slot = m->om_cache[def];
    if (!slot) slot = std::make_shared<Style>(m, def);
    return std::static_pointer_cast<Style>(slot);
  }
  return stored_style_view(stored_style_views(m, *def->sheet), def);
}

// Abstract numbering i, as abstracts().at(i) would give it.
const AbstractNum& abstract_at(const ModelPtr& m, int32_t i) {
  const NumberingDefs& defs = m->numbering();
  // Out-of-range indexes throw std::out_of_range rather than reading past the definitions.
  if (i < 0 || static_cast<size_t>(i) >= defs.abstract_count()) throw std::out_of_range("list template");
  return defs.abstract(static_cast<size_t>(i));
}

std::shared_ptr<ListTemplate> template_view(const ModelPtr& m, int32_t index) {
  if (index < 0) return nullptr;
  if (index >= static_cast<int32_t>(m->numbering().abstract_count())) return nullptr;
  // Keyed by index: the definitions are re-read after numbering edits.
  auto& slot = m->om_cache[reinterpret_cast<const void*>(static_cast<uintptr_t>(index) + 1)];
  if (!slot) slot = std::make_shared<ListTemplate>(m, index);
  return std::static_pointer_cast<ListTemplate>(slot);
}

std::vector<BorderProps> para_sides(const ParaProps& p) {
  // Order top, left, bottom, right: Borders::Item maps -1 to top, -2 to left, -3 to bottom and -4
  // to right.
  return {p.borders[kTop], p.borders[kLeft], p.borders[kBottom], p.borders[kRight]};
}

// The values of paragraphs first..last together (mixed ones undefined).
ParaFormatValues para_values_of(model::DocModel& m, int story, int32_t first, int32_t last) {
  if (m.closed) throw_deleted();
  FormatResolver& f = m.formats();
  // Only a change of FormatId from one paragraph to the next is folded in. A run of paragraphs
  // with the same id costs one lookup, but A, B, A still folds A twice, which leaves the result
  // unchanged.
  FormatId prev = m.para_format(story, first);
  ParaFormatValues acc = para_format_values(f.para_props(prev));
  for (int32_t i = first + 1; i <= last; ++i) {
    FormatId id = m.para_format(story, i);
    if (id == prev) continue;
    prev = id;
    aggregate(acc, para_format_values(f.para_props(id)));
  }
  return acc;
}

std::shared_ptr<ParagraphFormat> para_format_of(const ModelPtr& m, int story, int32_t first, int32_t last) {
  ParaFormatValues acc = para_values_of(*m, story, first, last);
  // Besides the folded values, the format keeps the first paragraph's own properties; Borders and
  // Shading are read from those.
  return std::make_shared<ParagraphFormat>(std::move(acc), m->formats().para_props(m->para_format(story, first)));
}

}  // namespace

// The border width is stored in eighths and converted here to the line-width value.
int32_t Border::LineWidth() const { return line_width_from_eighths(b_.width); }

const BorderProps& Borders::side(size_t i) const {
  static const BorderProps none;
  // A side past the stored ones reads as a default-constructed border.
  return i < sides_.size() ? sides_[i] : none;
}

std::shared_ptr<Border> Borders::Item(int32_t index) const {
  // Only -1 to -4 are accepted; -index - 1 turns them into sides 0 to 3.
  if (index > -1 || index < -4) throw_no_such_item();
  return std::make_shared<Border>(side(static_cast<size_t>(-index - 1)));
}

int32_t Borders::Shadow() const {
  // Returns -1 (true) if any one side has a shadow, 0 otherwise.
  for (const auto& b : sides_)
    if (b.shadow) return -1;
  return 0;
}

std::shared_ptr<TabStop> TabStops::Item(int32_t index) const {
  // 1-based: Item(1) is t_[0].
  if (index < 1 || index > Count()) throw_no_such_item();
  return std::make_shared<TabStop>(t_[index - 1]);
}

std::shared_ptr<word::Borders> ParagraphFormat::Borders() const {
  return std::make_shared<word::Borders>(para_sides(*first_));
}

std::shared_ptr<word::Shading> ParagraphFormat::Shading() const {
  return std::make_shared<word::Shading>(first_->shading.texture, first_->shading.foreground, first_->shading.background);
}

// --- Range formatting ---------------------------------------------------------------

std::shared_ptr<word::Font> Range::Font() { return std::make_shared<word::Font>(font()); }

FontValues Range::font() {
  check();
  story::Story& s = model_->story(story_);
  FormatResolver& f = model_->formats();
  int32_t a = start_, b = end_;
  // Example: with the paragraph starting at 5, an insertion point at 10 looks at 9..10, while one
  // at 5 looks at 5..6.
  if (a == b) {
    // An insertion point answers for the character before it (at a paragraph start: the first).
    int32_t pa = s.para_at(a);
    if (a > s.paras[pa].start) a = a - 1;
    b = a + 1;
  }
  const auto& d = model_->displayed(story_);
  bool any = false;
  FontValues acc;
  // Folding a formatting in again changes nothing: each one is folded once (the
  // first few kept in mind are most of a long range's).
  std::array<FormatId, 16> folded;
  size_t folded_count = 0;
  // Segment by segment: every position of one has the same formatting.
  const int32_t stop = std::min(b, s.length());
  int32_t seg = -1;
  for (int32_t p = a; p < stop;) {
    // Segments are sorted: the next one usually starts where this one ends.
    const size_t next = static_cast<size_t>(seg + 1);
    // Fast path: take the next segment if it starts exactly at p and is non-empty; otherwise fall
    // back to seg_at. Either way, all positions of a segment share one formatting, so one lookup
    // covers it.
    if (seg >= 0 && next < s.segs.size() && s.segs[next].start == p && s.segs[next].len > 0)
      seg = static_cast<int32_t>(next);
    else
      seg = s.seg_at(p);
    // With no segment at p, the step covers just that one position.
    int32_t seg_end = seg >= 0 ? std::min(stop, s.segs[seg].start + s.segs[seg].len) : p + 1;
    // For ranges longer than one position, only a segment with a displayed position counts, and
    // its formatting is read at the first such position; a segment with none (q == seg_end) is
    // skipped. A one-position range always reads p.
    const int32_t q = b - a > 1 ? internal::first_shown(d, p, seg_end) : p;
    p = seg_end;
    if (q == seg_end) continue;
    FormatId id = model_->char_format(story_, q, seg);
    if (std::find(folded.begin(), folded.begin() + folded_count, id) != folded.begin() + folded_count) continue;
    if (folded_count < folded.size()) folded[folded_count++] = id;
    FontValues v = font_values(f.run_props(id));
    if (!any) acc = std::move(v);
    else aggregate(acc, v);
    any = true;
  }
  // If nothing was folded, for example when no position was displayed, the font of the character
  // at a (at most the last position) is used, so a result is always returned.
  if (!any) acc = font_values(f.run_props(model_->char_format(story_, std::min(a, s.length() - 1))));
  return acc;
}

std::shared_ptr<word::ParagraphFormat> Range::ParagraphFormat() {
  check();
  story::Story& s = model_->story(story_);
  int32_t first = s.para_at(start_);
  // end_ is exclusive, so end_ - 1 is the last character inside the range. A range ending right
  // after a paragraph mark does not take in the next paragraph, and a collapsed range uses
  // start_'s paragraph.
  int32_t last = s.para_at(end_ > start_ ? end_ - 1 : start_);
  return para_format_of(model_, story_, first, last);
}

ParaFormatValues Range::paragraph_format() {
  check();
  story::Story& s = model_->story(story_);
  int32_t first = s.para_at(start_);
  int32_t last = s.para_at(end_ > start_ ? end_ - 1 : start_);
  return para_values_of(*model_, story_, first, last);
}

std::shared_ptr<word::ListFormat> Range::ListFormat() {
  check();
  // The list format is that of the paragraph holding the range start.
  return std::make_shared<word::ListFormat>(model_, story_, model_->story(story_).para_at(start_));
}

std::shared_ptr<word::Frames> Range::Frames() {
  check();
  return std::make_shared<word::Frames>(model_, story_, start_, end_, false);
}

std::shared_ptr<word::PageSetup> Range::PageSetup() {
  check();
  // The page setup covers every section the range touches, as range_sections returns them.
  return std::make_shared<word::PageSetup>(model_, internal::range_sections(*model_, story_, start_, end_));
}

// --- Paragraph formatting ---------------------------------------------------------------

std::shared_ptr<word::Style> Paragraph::Style() const {
  int32_t i = index();
  const ParaProps& p = ref_.model->formats().para_props(ref_.model->para_format(ref_.story, i));
  // style_view returns null when paragraph_style finds no definition for p.style.
  return style_view(ref_.model, ref_.model->styles().paragraph_style(p.style));
}

int32_t Paragraph::OutlineLevel() const {
  int32_t i = index();
  return ref_.model->formats().para_props(ref_.model->para_format(ref_.story, i)).outline_level;
}

std::shared_ptr<word::ParagraphFormat> Paragraph::Format() const {
  int32_t i = index();
  return para_format_of(ref_.model, ref_.story, i, i);
}

std::shared_ptr<word::ListFormat> Paragraph::ListFormat() const {
  return std::make_shared<word::ListFormat>(ref_.model, ref_.story, index());
}

std::shared_ptr<word::Style> Paragraphs::Style() const {
  auto [a, b] = span();
  // Every paragraph must have the same style definition, otherwise the result is null; an empty
  // span leaves shared null and also returns null.
  const StyleDef* shared = nullptr;
  for (int32_t i = a; i < b; ++i) {
    const ParaProps& p = m_->formats().para_props(m_->para_format(story_, i));
    const StyleDef* s = m_->styles().paragraph_style(p.style);
    if (i == a) shared = s;
    else if (s != shared) return nullptr;
  }
  return style_view(m_, shared);
}

std::shared_ptr<word::ParagraphFormat> Paragraphs::Format() const {
  auto [a, b] = span();
  // std::max keeps last at or after first when the span is empty (b == a).
  return para_format_of(m_, story_, a, std::max(a, b - 1));
}

// --- Styles -------------------------------------------------------------------------------

std::u16string Style::NameLocal() const { return std::u16string(def_->name_local()); }
std::u16string_view Style::name_local() const { return def_->name_local(); }
int32_t Style::Type() const { return def_->type; }
int32_t Style::InUse() const { return def_->in_use(); }
std::shared_ptr<Style> Style::BaseStyle() const { return style_view(m_, def_->base); }

std::shared_ptr<word::Font> Style::Font() const { return std::make_shared<word::Font>(run_values()); }

std::shared_ptr<word::ParagraphFormat> Style::ParagraphFormat() const {
  if (m_->closed) throw_deleted();
  // A style's properties stay with the model's style sheets: no copy of them.
  const ParaProps& p = m_->styles().style_para(*def_);
  return std::make_shared<word::ParagraphFormat>(para_format_values(p), p, m_);
}

FontValues Style::run_values() const {
  if (m_->closed) throw_deleted();
  return m_->styles().style_font_values(*def_);
}

ParaFormatValues Style::paragraph_values() const {
  if (m_->closed) throw_deleted();
  return m_->styles().style_para_values(*def_);
}

int32_t Styles::Count() const {
  if (m_->closed) throw_deleted();
  return static_cast<int32_t>(m_->styles().stored().size());
}

std::shared_ptr<Style> Styles::Item(const std::u16string& name) const {
  if (m_->closed) throw_deleted();
  const StyleSheet& ss = m_->styles();
  // Lookup order: find_by_name, then a case-insensitive match on local names among stored styles
  // (the last match wins), then a built-in style number derived from the name. If all three fail,
  // it throws.
  const StyleDef* d = ss.find_by_name(name);
  if (!d) {
    for (const StyleDef* s : ss.stored())
      if (equal_ci(s->name_local(), name)) d = s;
  }
  if (!d) {
    int32_t b = builtin_style_number(name);
    if (b != 0) d = ss.builtin(b);
  }
  if (!d) throw_no_such_item();
  return style_view(m_, d);
}

std::shared_ptr<Style> Styles::Item(int32_t index) const {
  if (m_->closed) throw_deleted();
  const StyleSheet& ss = m_->styles();
  const StyleDef* d = nullptr;
  // Negative indexes are built-in style numbers; positive ones are 1-based into stored(); 0 and
  // indexes past the count throw.
  if (index < 0) d = ss.builtin(index);
  else if (index >= 1 && index <= static_cast<int32_t>(ss.stored().size())) d = ss.stored()[index - 1];
  if (!d) throw_no_such_item();
  return style_view(m_, d);
}

Snapshot<Style> Styles::Enumerate() const {
  Snapshot<Style> out;
  const StyleSheet& sheet = m_->styles();
  const auto& stored = sheet.stored();
  // An empty sheet returns an empty snapshot without building the cached vector.
  if (stored.empty()) return out;
  const std::shared_ptr<void>& views = stored_style_views(m_, sheet);
  for (const StyleDef* s : stored) out.items.push_back(stored_style_view(views, s));
  return out;
}

// --- Lists ----------------------------------------------------------------------------------

namespace {
const ListInfo& list_info(const ModelPtr& m, int story, int32_t para) {
  if (m->closed) throw_deleted();
  const auto& v = m->lists(story);
  // Paragraphs outside the model's list table read a default-constructed ListInfo.
  static const ListInfo none;
  return para >= 0 && para < static_cast<int32_t>(v.size()) ? v[para] : none;
}
}  // namespace

int32_t ListFormat::ListType() const { return list_info(m_, story_, para_).list_type; }

int32_t Range::list_format(std::u16string& list_string, int32_t& level,
                           std::shared_ptr<word::ListTemplate>& list_template) {
  check();
  const ListInfo& info = list_info(model_, story_, model_->story(story_).para_at(start_));
  const int32_t type = info.list_type;
  // For a paragraph that is not in a list (type 0), the out-parameters are left untouched.
  if (type == 0) return 0;
  list_string = info.text;
  level = info.level;
  list_template = template_view(model_, info.template_index);
  return type;
}
std::u16string ListFormat::ListString() const { return list_info(m_, story_, para_).text; }
int32_t ListFormat::ListValue() const { return list_info(m_, story_, para_).value; }
int32_t ListFormat::ListLevelNumber() const { return list_info(m_, story_, para_).level; }
std::shared_ptr<word::ListTemplate> ListFormat::ListTemplate() const {
  return template_view(m_, list_info(m_, story_, para_).template_index);
}

int32_t ListTemplates::Count() const {
  if (m_->closed) throw_deleted();
  return static_cast<int32_t>(m_->numbering().abstract_count());
}

std::shared_ptr<ListTemplate> ListTemplates::Item(int32_t index) const {
  // Item is 1-based; template_view takes the 0-based abstract numbering index.
  if (index < 1 || index > Count()) throw_no_such_item();
  return template_view(m_, index - 1);
}

Snapshot<ListTemplate> ListTemplates::Enumerate() const {
  Snapshot<ListTemplate> out;
  for (int32_t i = 1; i <= Count(); ++i) out.items.push_back(Item(i));
  return out;
}

std::u16string ListTemplate::Name() const {
  if (m_->closed) throw_deleted();
  return abstract_at(m_, index_).name;
}

int32_t ListTemplate::OutlineNumbered() const {
  if (m_->closed) throw_deleted();
  return abstract_at(m_, index_).outline_numbered();
}

std::shared_ptr<word::ListLevels> ListTemplate::ListLevels() const {
  return std::make_shared<word::ListLevels>(m_, index_);
}

std::shared_ptr<ListLevel> ListLevels::Item(int32_t index) const {
  // Levels 1 to 9 are accepted here; level_def reads them with at(), so a template with fewer
  // levels throws std::out_of_range when a property is read.
  if (index < 1 || index > 9) throw_no_such_item();
  return std::make_shared<ListLevel>(m_, template_, index);
}

ListLevel::ListLevel(ModelPtr m, int32_t template_index, int32_t level)
    : m_(std::move(m)), template_(template_index), level_(level) {}

namespace {
const LevelDef& level_def(const ModelPtr& m, int32_t t, int32_t level) {
  if (m->closed) throw_deleted();
  return abstract_at(m, t).levels.at(static_cast<size_t>(level - 1));
}
}  // namespace

std::u16string ListLevel::NumberFormat() const { return level_def(m_, template_, level_).lvl_text; }
int32_t ListLevel::NumberStyle() const { return level_def(m_, template_, level_).number_style(); }
float ListLevel::NumberPosition() const { return level_def(m_, template_, level_).number_position(); }
float ListLevel::TextPosition() const { return level_def(m_, template_, level_).text_position(); }
float ListLevel::TabPosition() const { return level_def(m_, template_, level_).tab_position(); }
int32_t ListLevel::Alignment() const { return level_def(m_, template_, level_).jc; }
int32_t ListLevel::TrailingCharacter() const { return level_def(m_, template_, level_).suffix; }
// reset_on_higher is given the 0-based level, level_ - 1.
int32_t ListLevel::ResetOnHigher() const { return level_def(m_, template_, level_).reset_on_higher(level_ - 1); }
int32_t ListLevel::ResetOnHigherOld() const { return level_def(m_, template_, level_).reset_on_higher_old(); }
int32_t ListLevel::StartAt() const { return level_def(m_, template_, level_).start; }
std::u16string ListLevel::LinkedStyle() const {
  const LevelDef& d = level_def(m_, template_, level_);
  // The linked style is looked up by the level's style id; an empty id or an id with no matching
  // style gives an empty name.
  if (d.p_style.empty()) return {};
  const StyleDef* s = m_->styles().find(d.p_style);
  return s ? std::u16string(s->name_local()) : std::u16string();
}

// --- Frames ----------------------------------------------------------------------------------

Frame::Frame(ModelPtr m, int story, int32_t first_para, int32_t last_para) : m_(std::move(m)), story_(story) {
  const Story& s = m_->story(story_);
  // The frame spans from the start of its first paragraph to the end of its last; its properties,
  // borders and shading come from the first paragraph alone.
  start_ = s.paras[first_para].start;
  end_ = s.paras[last_para].end;
  first_ = m_->formats().para_props(m_->para_format(story_, first_para));
  fp_ = first_.frame;
}

std::shared_ptr<Range> Frame::Range() const { return Range::create(m_, story_, start_, end_); }

std::shared_ptr<word::Borders> Frame::Borders() const { return std::make_shared<word::Borders>(para_sides(first_)); }

std::shared_ptr<word::Shading> Frame::Shading() const {
  return std::make_shared<word::Shading>(first_.shading.texture, first_.shading.foreground, first_.shading.background);
}

Frames::Frames(ModelPtr m, int story, int32_t start, int32_t end, bool whole_story) : m_(std::move(m)), story_(story) {
  if (m_->closed) throw_deleted();
  const Story& s = m_->story(story_);
  for (const auto& [first, last] : m_->frame_spans(story_)) {
    int32_t a = s.paras[first].start, b = s.paras[last].end;
    // Unless the whole story is wanted, the scan stops at the first frame starting at or after
    // max(end, start + 1), which relies on frame_spans being ordered by position.
    if (!whole_story && a >= std::max(end, start + 1)) break;
    // A collapsed range hits the frame that contains start (a <= start < b); otherwise the two
    // spans must overlap. Example: a frame over 10..20 and a range over 20..25 give 20 > 20, which
    // is false, so that frame is not taken.
    bool hit = whole_story || (start == end ? (a <= start && start < b) : (a < end && b > start));
    if (hit) spans_.push_back({first, last});
  }
}

std::shared_ptr<Frame> Frames::Item(int32_t index) const {
  if (index < 1 || index > Count()) throw_no_such_item();
  return std::make_shared<Frame>(m_, story_, spans_[index - 1].first, spans_[index - 1].second);
}

Snapshot<Frame> Frames::Enumerate() const {
  Snapshot<Frame> out;
  for (int32_t i = 1; i <= Count(); ++i) out.items.push_back(Item(i));
  return out;
}

// --- Document ------------------------------------------------------------------------------

std::shared_ptr<word::Styles> Document::Styles() const {
  check();
  return std::make_shared<word::Styles>(model_);
}

std::shared_ptr<word::ListTemplates> Document::ListTemplates() const {
  check();
  return std::make_shared<word::ListTemplates>(model_);
}

std::shared_ptr<word::Frames> Document::Frames() const {
  check();
  // Whole-story mode over story 0 collects every frame in the main text, whatever the range
  // bounds.
  return std::make_shared<word::Frames>(model_, 0, 0, 0, true);
}

}  // namespace word
