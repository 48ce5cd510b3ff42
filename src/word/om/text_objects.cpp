/*
 * Provides the text-level collections of a story: characters, paragraphs, fields, hyperlinks,
 * bookmarks and notes. Each hands out Range objects, or wrappers that keep an identity key and
 * re-find their record on use. Paragraphs, Fields, Hyperlinks, Bookmarks and Footnotes, when given
 * a range, read its current Start and End at each call to filter their members. Fields and
 * hyperlinks share one field-code tokenizer (parse_code) and one overlap search over the
 * begin-sorted field list (fields_meeting). Character units come from next_unit_end over the
 * story's displayed flags, and NextUnits hands them out in batches through a cursor the caller
 * keeps.
 */
#include <algorithm>
#include <utility>

#include "platform/strings.h"
#include "word/om/constants.h"
#include "word/om/document.h"
#include "word/om/resolve.h"

namespace word {

using internal::make_ref;
using internal::resolve;
using story::Story;

namespace {
// The span a copy of the range (Duplicate) would have: clamped to the story as a new range is.
std::pair<int32_t, int32_t> copied_span(int32_t start, int32_t end, int32_t length) {
  // Example with length 10: (-2, 20) gives {0, 10}, and (5, 3) gives {5, 5}, because end is never
  // placed before the clamped start.
  const int32_t a = std::clamp(start, 0, length);
  return {a, std::max(a, std::clamp(end, 0, length))};
}
}  // namespace

namespace internal {
// Splits a field code into tokens. Spaces, tabs and no-break spaces separate tokens. A quoted
// token keeps its inner spaces. A backslash followed by any character forms a two-character switch
// token. A bare word runs to the next space or tab. Example: HYPERLINK "a b" \l x gives HYPERLINK,
// a b, \l (is_switch) and x.
std::vector<CodeToken> parse_code(std::u16string_view code) {
  std::vector<CodeToken> out;
  size_t i = 0;
  while (i < code.size()) {
    char16_t c = code[i];
    if (c == u' ' || c == u'\t' || c == 0xA0) {
      ++i;
      continue;
    }
    CodeToken t;
    if (c == u'"') {
      ++i;
      while (i < code.size() && code[i] != u'"') {
        // Inside quotes, only a quote or a backslash after a backslash is an escape; any other
        // backslash is kept as text.
        if (code[i] == u'\\' && i + 1 < code.size() && (code[i + 1] == u'"' || code[i + 1] == u'\\')) ++i;
        t.text += code[i++];
      }
      // Steps past the closing quote. An unclosed quote runs to the end of the code.
      ++i;
    } else if (c == u'\\' && i + 1 < code.size()) {
      t.is_switch = true;
      t.text = code.substr(i, 2);
      i += 2;
    } else {
      // A no-break space does not end a bare word, even though it is skipped between tokens. A
      // doubled backslash here is read as one.
      while (i < code.size() && code[i] != u' ' && code[i] != u'\t') {
        if (code[i] == u'\\' && i + 1 < code.size() && code[i + 1] == u'\\') ++i;
        t.text += code[i++];
      }
    }
    out.push_back(std::move(t));
  }
  return out;
}
}  // namespace internal

// --- Characters -------------------------------------------------------------

Characters::Characters(ModelPtr m, int story, int32_t start, int32_t end)
    : m_(std::move(m)), story_(story), start_(start), end_(end) {}

namespace {

// Calls f(start, end) for each character unit of [start, end): a collapsed range has
// the one unit at its place.
template <class F>
void for_each_unit(const Story& s, const std::vector<uint8_t>& displayed, int32_t start, int32_t end, F&& f) {
  // A collapsed range still yields one unit: the one that starts at its position.
  if (start == end) {
    f(start, internal::next_unit_end(s, displayed, start));
    return;
  }
  for (int32_t p = start; p < end;) {
    const int32_t e = internal::next_unit_end(s, displayed, p);
    // next_unit_end making no progress ends the walk, so the loop cannot spin.
    if (e <= p) break;
    f(p, e);
    p = e;
  }
}

// Room for the units of [start, end): mostly one per position.
size_t units_expected(int32_t start, int32_t end) {
  // Used only as a capacity hint. Every unit covers at least one position, so end - start is an
  // upper bound for a non-collapsed range.
  return start == end ? 1 : static_cast<size_t>(std::max(0, end - start));
}

}  // namespace

// Half-open [start, end) pairs for each character unit in the range, rebuilt at each call.
std::vector<std::pair<int32_t, int32_t>> Characters::units() const {
  if (m_->closed) throw_deleted();
  std::vector<std::pair<int32_t, int32_t>> out;
  out.reserve(units_expected(start_, end_));
  const auto& d = m_->displayed(story_);
  const Story& s = m_->story(story_);
  for_each_unit(s, d, start_, end_, [&](int32_t a, int32_t b) { out.push_back({a, b}); });
  return out;
}

// Counts without next_unit_end. Each displayed position is one character, except a low surrogate
// right after a displayed high surrogate, or the character 0x0313 after a displayed position,
// which joins the one before. Hidden positions add nothing, and a collapsed range counts 1.
int32_t Characters::Count() const {
  if (m_->closed) throw_deleted();
  if (start_ == end_) return 1;
  const auto& d = m_->displayed(story_);
  const Story& s = m_->story(story_);
  int32_t n = 0;
  for (int32_t p = start_; p < end_; ++p) {
    if (!d[p]) continue;
    if (p > start_ && d[p - 1] && ((s.text[p] >= 0xDC00 && s.text[p] <= 0xDFFF && s.text[p - 1] >= 0xD800 && s.text[p - 1] <= 0xDBFF) ||
                                   s.text[p] == 0x0313))
      continue;
    ++n;
  }
  return n;
}

std::shared_ptr<Range> Characters::Item(int32_t index) const {
  auto u = units();
  // Builds the whole unit list for one lookup; index is 1-based.
  if (index < 1 || index > static_cast<int32_t>(u.size())) throw_no_such_item();
  return Range::create(m_, story_, u[index - 1].first, u[index - 1].second);
}

Snapshot<Range> Characters::Enumerate() const {
  Snapshot<Range> out;
  for (auto [a, b] : units()) out.items.push_back(Range::create(m_, story_, a, b));
  return out;
}

// A batch of unlimited size runs the cursor to the end in a single call.
std::vector<CharacterUnit> Characters::Units() const {
  std::vector<CharacterUnit> out;
  CharacterUnitCursor cursor;
  NextUnits(cursor, SIZE_MAX, out);
  return out;
}

// Fills out with up to max units, starting where the cursor stopped (a negative position means the
// range start), and returns whether any were given. Example: five one-position units with max 2
// give units 0–1, then 2–3, then 4 with done set, and a fourth call returns false.
bool Characters::NextUnits(CharacterUnitCursor& cursor, size_t max, std::vector<CharacterUnit>& out) const {
  // The units are those of units(), each made in its place as it is found.
  if (m_->closed) throw_deleted();
  // out is emptied first, even when no units follow.
  out.clear();
  if (cursor.done || max == 0) return false;
  const auto& d = m_->displayed(story_);
  const Story& story = m_->story(story_);
  // Every position of a segment has the same formatting: it is asked once per segment.
  int32_t seg_start = 0, seg_end = 0;
  FormatId seg_format = kNoFormat;
  // Keeps the format of the last segment looked up. Positions outside any segment (seg < 0) are
  // asked every time and never cached.
  auto char_format = [&](int32_t p) {
    if (p >= seg_start && p < seg_end) return seg_format;
    const int32_t seg = story.seg_at(p);
    const FormatId f = m_->char_format(story_, p, seg);
    if (seg >= 0) {
      seg_start = story.segs[static_cast<size_t>(seg)].start;
      seg_end = seg_start + story.segs[static_cast<size_t>(seg)].len;
      seg_format = f;
    }
    return f;
  };
  // A unit's formatting as Range::Font() reads it: a one-position unit's own, else
  // that of its displayed positions when they all agree (kNoFormat: mixed or none).
  auto format_of = [&](int32_t a, int32_t b) {
    if (b - a == 1) return char_format(a);
    FormatId id = kNoFormat;
    for (int32_t p = internal::first_shown(d, a, b); p < b; p = internal::first_shown(d, p + 1, b)) {
      const FormatId f = char_format(p);
      if (id == kNoFormat) id = f;
      else if (f != id) return kNoFormat;
    }
    return id;
  };
  // same_formatting compares with the unit just before. For a batch's first unit, that is the last
  // unit of the previous batch, carried in the cursor.
  FormatId previous = cursor.previous_format;
  // A unit's text is what a range over it reads (display mode): each shown
  // position's character on its own, and a cell's or row's end mark (one position)
  // as "\r\a". Units end at the story's end at the latest.
  auto add = [&](int32_t a, int32_t b) {
    CharacterUnit& u = out.emplace_back();
    u.start = a;
    u.end = b;
    for (int32_t p = internal::first_shown(d, a, b); p < b; p = internal::first_shown(d, p + 1, b)) {
      const char16_t c = story.text[static_cast<size_t>(p)];
      story::EndKind kind;
      if (c == 13 && story.is_mark(p, &kind) && (kind == story::EndKind::Cell || kind == story::EndKind::Row))
        u.text += u"\r\a";
      else
        u.text += c;
    }
    const FormatId f = format_of(a, b);
    // A unit with mixed or no formatting never counts as the same. It also sets previous to
    // kNoFormat, so the unit after it does not count as the same either.
    u.same_formatting = f != kNoFormat && f == previous;
    previous = f;
  };
  // A collapsed range gives its one unit in a single call and finishes the cursor.
  if (start_ == end_) {
    for_each_unit(story, d, start_, end_, add);
    cursor.done = true;
    return !out.empty();
  }
  out.reserve(std::min(max, units_expected(cursor.position < 0 ? start_ : cursor.position, end_)));
  int32_t p = cursor.position < 0 ? start_ : cursor.position;
  while (p < end_ && out.size() < max) {
    const int32_t e = internal::next_unit_end(story, d, p);
    // A unit that does not advance ends the walk at end_, which marks the cursor done below.
    if (e <= p) {
      p = end_;
      break;
    }
    const char16_t c = story.text[static_cast<size_t>(p)];
    if (e == p + 1 && d[static_cast<size_t>(p)] && c != 13) {
      // Most units: one shown character that is no mark; what add() gives, at less cost.
      CharacterUnit& u = out.emplace_back();
      u.start = p;
      u.end = e;
      u.text.assign(1, c);
      const FormatId f = char_format(p);
      u.same_formatting = f != kNoFormat && f == previous;
      previous = f;
    } else {
      add(p, e);
    }
    p = e;
  }
  // Saved for the next call. The cursor is done once the walk reaches end_.
  cursor.position = p;
  cursor.previous_format = previous;
  cursor.done = p >= end_;
  return !out.empty();
}

// --- Paragraphs ---------------------------------------------------------------

namespace {
const void* para_key(const story::Para& p) { return p.node.internal_object(); }
}  // namespace

Paragraph::Paragraph(ModelPtr m, int story, int32_t index) {
  const Story& s = m->story(story);
  // Keyed by the paragraph record's XML node, with index as the hint.
  ref_ = make_ref(m, story, index, para_key(s.paras[index]));
}

int32_t Paragraph::index() const { return resolve(ref_, ref_.model->story(ref_.story).paras, para_key); }

std::shared_ptr<Range> Paragraph::Range() const {
  int32_t i = index();
  const Story& s = ref_.model->story(ref_.story);
  return Range::create(ref_.model, ref_.story, s.paras[i].start, s.paras[i].end);
}

std::shared_ptr<Paragraph> Paragraph::Next(int32_t count) const {
  // count may be negative. A result before the first paragraph or past the last gives nullptr
  // rather than an error.
  int32_t i = index() + count;
  const Story& s = ref_.model->story(ref_.story);
  if (i < 0 || i >= static_cast<int32_t>(s.paras.size())) return nullptr;
  return std::make_shared<Paragraph>(ref_.model, ref_.story, i);
}

std::shared_ptr<Paragraph> Paragraph::Previous(int32_t count) const { return Next(-count); }

Paragraphs::Paragraphs(ModelPtr m, int story, int32_t start, int32_t end, bool whole_story)
    : m_(std::move(m)), story_(story) {
  // A whole-story collection keeps no range and covers every paragraph. Otherwise the bounds are
  // held in a Range and read back through Start and End at each call.
  if (!whole_story) range_ = Range::create(m_, story_, start, end);
}

std::pair<int32_t, int32_t> Paragraphs::span() const {
  if (m_->closed) throw_deleted();
  const Story& s = m_->story(story_);
  if (!range_) return {0, static_cast<int32_t>(s.paras.size())};
  int32_t a = range_->Start(), b = range_->End();
  // Half-open paragraph indexes the range touches. The last paragraph is looked up at b - 1, so a
  // range ending exactly where a paragraph starts does not take that paragraph in. A collapsed
  // range gives the one paragraph at its position.
  int32_t first = s.para_at(a);
  int32_t last = s.para_at(b > a ? b - 1 : a);
  return {first, last + 1};
}

int32_t Paragraphs::Count() const {
  auto [a, b] = span();
  return b - a;
}

std::shared_ptr<Paragraph> Paragraphs::Item(int32_t index) const {
  auto [a, b] = span();
  if (index < 1 || index > b - a) throw_no_such_item();
  return std::make_shared<Paragraph>(m_, story_, a + index - 1);
}

Snapshot<Paragraph> Paragraphs::Enumerate() const {
  auto [a, b] = span();
  Snapshot<Paragraph> out;
  out.items.reserve(static_cast<size_t>(b - a));
  for (int32_t i = a; i < b; ++i) out.items.push_back(std::make_shared<Paragraph>(m_, story_, i));
  return out;
}

// --- Fields -------------------------------------------------------------------

namespace {
const void* field_key(const story::FieldRec& f) { return f.node.internal_object(); }
}  // namespace

Field::Field(ModelPtr m, int story, int32_t index) {
  ref_ = make_ref(m, story, index, field_key(m->story(story).fields[index]));
}

int32_t Field::index() const { return resolve(ref_, ref_.model->story(ref_.story).fields, field_key); }

int32_t Field::Type() const { return ref_.model->story(ref_.story).fields[index()].type; }

std::shared_ptr<Range> Field::Code() const {
  const auto& f = ref_.model->story(ref_.story).fields[index()];
  // The code runs from just after the begin character to the separator, or to the end character
  // when the field has no separator.
  auto r = Range::create(ref_.model, ref_.story, f.begin + 1, f.sep >= 0 ? f.sep : f.end);
  // Word answers the code text whether the field shows its code or its result.
  r->include_field_codes = 1;
  return r;
}

std::shared_ptr<Range> Field::Result() const {
  const auto& f = ref_.model->story(ref_.story).fields[index()];
  // Without a separator the result is empty and placed at the field's end character.
  if (f.sep < 0) return Range::create(ref_.model, ref_.story, f.end, f.end);
  return Range::create(ref_.model, ref_.story, f.sep + 1, f.end);
}

std::shared_ptr<Range> Field::WholeRange() const {
  const auto& f = ref_.model->story(ref_.story).fields[index()];
  // end + 1 takes in the end character itself.
  return Range::create(ref_.model, ref_.story, f.begin, f.end + 1);
}

bool Field::ShowCodes() const { return ref_.model->story(ref_.story).fields[index()].show_codes; }

void Field::SetShowCodes(bool v) {
  auto& f = ref_.model->story(ref_.story).fields[index()];
  // view_changed is raised only when the value really changes.
  if (f.show_codes != v) {
    f.show_codes = v;
    ref_.model->view_changed();
  }
}

void Field::Select() { WholeRange()->Select(); }

std::shared_ptr<word::LinkFormat> Field::LinkFormat() const {
  const auto& f = ref_.model->story(ref_.story).fields[index()];
  int32_t lt;
  // Only the field types listed here map to a link type; any other field has no LinkFormat.
  switch (f.type) {
    case 3: lt = wd::wdLinkTypeReference; break;
    case 67: lt = wd::wdLinkTypePicture; break;
    case 68: lt = wd::wdLinkTypeInclude; break;
    case 55: lt = wd::wdLinkTypeImport; break;
    case 45: lt = wd::wdLinkTypeDDE; break;
    case 46: lt = wd::wdLinkTypeDDEAuto; break;
    case 56: lt = wd::wdLinkTypeOLE; break;
    default: return nullptr;
  }
  auto code = Code();
  auto tokens = internal::parse_code(code->Text());
  std::u16string source;
  bool has_d = false;
  // Token 0 is the field's name and is skipped. \d or \D sets has_d, and the first non-switch
  // argument becomes the source.
  for (size_t i = 1; i < tokens.size(); ++i) {
    if (tokens[i].is_switch) {
      if (tokens[i].text == u"\\d" || tokens[i].text == u"\\D") has_d = true;
      continue;
    }
    if (source.empty()) {
      // LINK's first argument is the class name; its source comes next.
      if (f.type == 56 && i == 1) continue;
      source = tokens[i].text;
    }
  }
  // saved can be true only for type 67, where it means no \d switch was given; every other type
  // gives false.
  bool saved = f.type == 67 ? !has_d : (f.type == 56 ? false : false);
  return std::make_shared<word::LinkFormat>(lt, source, saved);
}

Fields::Fields(ModelPtr m, int story, std::shared_ptr<word::Range> range)
    : m_(std::move(m)), story_(story), range_(std::move(range)) {}

namespace {
// Fields whose span [begin, end + 1) meets [a, b) (collapsed: begin <= a <= end), by begin.
// Fields nest, so those starting before a and still open there are one ancestor chain.
std::vector<int32_t> fields_meeting(const Story& s, int32_t a, int32_t b) {
  // s.fields must be sorted by begin for lower_bound. k is the first field beginning at or after
  // a. Field k - 1 and its parent chain began before a, and each is kept if it is still open
  // there. The walk keeps climbing even past a field that ends before a, since an ancestor can
  // still be open.
  std::vector<int32_t> out;
  auto first_at = std::lower_bound(s.fields.begin(), s.fields.end(), a,
                                   [](const story::FieldRec& f, int32_t v) { return f.begin < v; });
  int32_t k = static_cast<int32_t>(first_at - s.fields.begin());
  // Example: F0 spans 0..50 and its child F1 spans 5..10. For [20, 30), k is 2; F1 fails (11 > 20
  // is false) and F0 is kept.
  for (int32_t f = k - 1; f >= 0; f = s.fields[f].parent) {
    bool hit = a == b ? a <= s.fields[f].end : s.fields[f].end + 1 > a;
    if (hit) out.push_back(f);
  }
  // The chain was found innermost first. Reversing it puts the ancestors in begin order ahead of
  // the fields that begin inside the range.
  std::reverse(out.begin(), out.end());
  // A collapsed range also takes fields that begin exactly at a.
  int32_t stop = a == b ? a + 1 : b;
  for (int32_t f = k; f < static_cast<int32_t>(s.fields.size()) && s.fields[f].begin < stop; ++f) out.push_back(f);
  return out;
}
}  // namespace

std::vector<int32_t> Fields::indexes() const {
  if (m_->closed) throw_deleted();
  const Story& s = m_->story(story_);
  if (!range_) {
    std::vector<int32_t> all(s.fields.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int32_t>(i);
    return all;
  }
  return fields_meeting(s, range_->Start(), range_->End());
}

bool Range::meets_field_of_type(int32_t type) {
  check();
  const Story& s = model_->story(story_);
  // Tests the span a copy of this range would have, so a range lying partly outside the story is
  // clamped before the search.
  const auto [a, b] = copied_span(start_, end_, s.length());
  for (int32_t i : fields_meeting(s, a, b))
    if (s.fields[i].type == type) return true;
  return false;
}

int32_t Fields::Count() const { return static_cast<int32_t>(indexes().size()); }

std::shared_ptr<Field> Fields::Item(int32_t index) const {
  auto ix = indexes();
  if (index < 1 || index > static_cast<int32_t>(ix.size())) throw_no_such_item();
  return std::make_shared<Field>(m_, story_, ix[index - 1]);
}

Snapshot<Field> Fields::Enumerate() const {
  Snapshot<Field> out;
  for (int32_t i : indexes()) out.items.push_back(std::make_shared<Field>(m_, story_, i));
  return out;
}

// --- Hyperlinks -----------------------------------------------------------------

Hyperlink::Hyperlink(ModelPtr m, int story, int32_t field_index) {
  // Keyed by the field record, like Field, so Hyperlink::Field can hand out a Field on the same
  // record.
  ref_ = make_ref(m, story, field_index, field_key(m->story(story).fields[field_index]));
}

namespace {
struct LinkParts {
  std::u16string address, sub, tip, target;
};

// Reads all four parts again at each call. A w:hyperlink element gives the address from its
// relationship's target and the rest from its anchor, tooltip and tgtFrame attributes. A field
// takes them from its code: \l, \o and \t each take the next token when it is not a switch, and
// the first other argument is the address.
LinkParts link_parts(const ElementRef& ref) {
  int32_t i = resolve(ref, ref.model->story(ref.story).fields, field_key);
  const Story& s = ref.model->story(ref.story);
  const auto& f = s.fields[i];
  LinkParts lp;
  if (f.source == story::FieldSource::Hyperlink) {
    const xml::NsMap& ns = *s.ns;
    if (auto rid = xml::attr(ns, f.node, xml::Ns::R, "id")) {
      if (const pkg::Relationship* r = ref.model->package().rel(s.part, rid.value()))
        lp.address = internal::u16(r->target.c_str());
    }
    lp.sub = internal::u16(xml::attr(ns, f.node, xml::Ns::W, "anchor").value());
    lp.tip = internal::u16(xml::attr(ns, f.node, xml::Ns::W, "tooltip").value());
    lp.target = internal::u16(xml::attr(ns, f.node, xml::Ns::W, "tgtFrame").value());
  } else {
    // The code is read from the raw story text, between the begin character and the separator or
    // end character.
    std::u16string code = s.text.substr(f.begin + 1, (f.sep >= 0 ? f.sep : f.end) - f.begin - 1);
    auto tokens = internal::parse_code(code);
    bool have_address = false;
    for (size_t k = 1; k < tokens.size(); ++k) {
      if (tokens[k].is_switch) {
        std::u16string sw = tokens[k].text;
        bool has_arg = k + 1 < tokens.size() && !tokens[k + 1].is_switch;
        if (sw == u"\\l" && has_arg) lp.sub = tokens[++k].text;
        else if (sw == u"\\o" && has_arg) lp.tip = tokens[++k].text;
        else if (sw == u"\\t" && has_arg) lp.target = tokens[++k].text;
        continue;
      }
      if (!have_address) {
        lp.address = tokens[k].text;
        have_address = true;
      }
    }
  }
  // When no sub-address was given, a '#' in the address splits one off: doc.htm#part gives address
  // doc.htm and sub-address part.
  if (lp.sub.empty()) {
    size_t hash = lp.address.find(u'#');
    if (hash != std::u16string::npos) {
      lp.sub = lp.address.substr(hash + 1);
      lp.address = lp.address.substr(0, hash);
    }
  }
  return lp;
}
}  // namespace

std::u16string Hyperlink::Address() const { return link_parts(ref_).address; }
std::u16string Hyperlink::SubAddress() const { return link_parts(ref_).sub; }
std::u16string Hyperlink::ScreenTip() const { return link_parts(ref_).tip; }
std::u16string Hyperlink::Target() const { return link_parts(ref_).target; }

std::shared_ptr<word::Field> Hyperlink::Field() const {
  return std::make_shared<word::Field>(ref_.model, ref_.story,
                                       resolve(ref_, ref_.model->story(ref_.story).fields, field_key));
}

std::shared_ptr<Range> Hyperlink::Range() const { return Field()->Result(); }

std::u16string Hyperlink::TextToDisplay() const { return Range()->Text(); }

Hyperlinks::Hyperlinks(ModelPtr m, int story, std::shared_ptr<word::Range> range)
    : m_(std::move(m)), story_(story), range_(std::move(range)) {}

std::vector<int32_t> Hyperlinks::indexes() const {
  if (m_->closed) throw_deleted();
  std::vector<int32_t> out;
  const Story& s = m_->story(story_);
  // Hyperlinks are the fields of type 88, taken from the whole story or from those meeting the
  // range, in begin order.
  if (!range_) {
    for (size_t i = 0; i < s.fields.size(); ++i)
      if (s.fields[i].type == 88) out.push_back(static_cast<int32_t>(i));
    return out;
  }
  for (int32_t i : fields_meeting(s, range_->Start(), range_->End()))
    if (s.fields[i].type == 88) out.push_back(i);
  return out;
}

int32_t Hyperlinks::Count() const { return static_cast<int32_t>(indexes().size()); }

std::shared_ptr<Hyperlink> Hyperlinks::Item(int32_t index) const {
  auto ix = indexes();
  if (index < 1 || index > static_cast<int32_t>(ix.size())) throw_no_such_item();
  return std::make_shared<Hyperlink>(m_, story_, ix[index - 1]);
}

Snapshot<Hyperlink> Hyperlinks::Enumerate() const {
  Snapshot<Hyperlink> out;
  for (int32_t i : indexes()) out.items.push_back(std::make_shared<Hyperlink>(m_, story_, i));
  return out;
}

// --- Bookmarks ------------------------------------------------------------------

namespace {
// Keyed by the bookmark's start element.
const void* bm_key(const story::BookmarkRec& b) { return b.start_node.internal_object(); }
}  // namespace

Bookmark::Bookmark(ModelPtr m, int story, int32_t index) {
  ref_ = make_ref(m, story, index, bm_key(m->story(story).bookmarks[index]));
}

std::u16string Bookmark::Name() const {
  return ref_.model->story(ref_.story).bookmarks[resolve(ref_, ref_.model->story(ref_.story).bookmarks, bm_key)].name;
}

int32_t Bookmark::Start() const {
  return ref_.model->story(ref_.story).bookmarks[resolve(ref_, ref_.model->story(ref_.story).bookmarks, bm_key)].start;
}

int32_t Bookmark::End() const {
  return ref_.model->story(ref_.story).bookmarks[resolve(ref_, ref_.model->story(ref_.story).bookmarks, bm_key)].end;
}

std::shared_ptr<Range> Bookmark::Range() const { return Range::create(ref_.model, ref_.story, Start(), End()); }

Bookmarks::Bookmarks(ModelPtr m, int story, std::shared_ptr<word::Range> range)
    : m_(std::move(m)), story_(story), range_(std::move(range)) {}

namespace {
// The bookmarks a view holds: all, or those that meet its range [a, b) (ranged).
struct BookmarkView {
  bool show_hidden, ranged;
  int32_t a, b;
  template <class Rec>
  bool holds(const Rec& bm) const {
    // Names starting with an underscore are hidden unless show_hidden is set.
    if (!show_hidden && !bm.name.empty() && bm.name[0] == u'_') return false;
    if (!ranged) return true;
    // A ranged view leaves the overlap rule to Range::holds_bookmark.
    return Range::holds_bookmark(a, b, bm.start, bm.end);
  }
};

BookmarkView view_of(const model::DocModel& m, const std::shared_ptr<Range>& range) {
  // ranged follows whether a range is given, and a and b are read from that range now.
  return {m.bookmarks_show_hidden, range != nullptr, range ? range->Start() : 0, range ? range->End() : 0};
}
}  // namespace

bool Range::meets_bookmark() {
  // Uses the model's hidden-name rule over the clamped span and stops at the first bookmark it
  // holds.
  check();
  const auto [a, b] = copied_span(start_, end_, model_->story(story_).length());
  const BookmarkView view{model_->bookmarks_show_hidden, true, a, b};
  for (const auto& bm : model_->story(story_).bookmarks)
    if (view.holds(bm)) return true;
  return false;
}

std::vector<int32_t> Bookmarks::indexes() const {
  if (m_->closed) throw_deleted();
  const Story& s = m_->story(story_);
  std::vector<int32_t> out;
  const BookmarkView view = view_of(*m_, range_);
  for (size_t i = 0; i < s.bookmarks.size(); ++i)
    if (view.holds(s.bookmarks[i])) out.push_back(static_cast<int32_t>(i));
  // The unranged list is sorted by name without regard to case, and the stable sort keeps story
  // order among equal names. A ranged list stays in story order.
  if (!range_)
    std::stable_sort(out.begin(), out.end(), [&](int32_t x, int32_t y) {
      return brv::wide_compare_ci(s.bookmarks[x].name, s.bookmarks[y].name) < 0;
    });
  return out;
}

int32_t Bookmarks::Count() const {
  if (m_->closed) throw_deleted();
  // Counts with the same view as indexes, without building the list.
  const BookmarkView view = view_of(*m_, range_);
  int32_t count = 0;
  for (const auto& bm : m_->story(story_).bookmarks)
    if (view.holds(bm)) ++count;
  return count;
}

std::shared_ptr<Bookmark> Bookmarks::Item(int32_t index) const {
  if (range_) {
    // Position order is story order: the index-th of the view is found without listing them.
    if (m_->closed) throw_deleted();
    const Story& s = m_->story(story_);
    const BookmarkView view = view_of(*m_, range_);
    int32_t seen = 0;
    // An index below 1 skips the scan and falls through to no such item.
    for (size_t i = 0; i < s.bookmarks.size() && index >= 1; ++i)
      if (view.holds(s.bookmarks[i]) && ++seen == index)
        return std::make_shared<Bookmark>(m_, story_, static_cast<int32_t>(i));
    throw_no_such_item();
  }
  auto ix = indexes();
  if (index < 1 || index > static_cast<int32_t>(ix.size())) throw_no_such_item();
  return std::make_shared<Bookmark>(m_, story_, ix[index - 1]);
}

// Lookup by name ignores both the range and the hidden-name rule. It returns the first bookmark in
// story order whose name matches without regard to case.
std::shared_ptr<Bookmark> Bookmarks::Item(const std::u16string& name) const {
  if (m_->closed) throw_deleted();
  const Story& s = m_->story(story_);
  for (size_t i = 0; i < s.bookmarks.size(); ++i)
    if (brv::wide_equal_ci(s.bookmarks[i].name, name))
      return std::make_shared<Bookmark>(m_, story_, static_cast<int32_t>(i));
  throw_no_such_item();
}

bool Bookmarks::Exists(const std::u16string& name) const {
  if (m_->closed) throw_deleted();
  // Uses the same case-insensitive match as Item(name), over every bookmark of the story
  // regardless of range or hidden names.
  for (const auto& b : m_->story(story_).bookmarks)
    if (brv::wide_equal_ci(b.name, name)) return true;
  return false;
}

Snapshot<Bookmark> Bookmarks::Enumerate() const {
  Snapshot<Bookmark> out;
  for (int32_t i : indexes()) out.items.push_back(std::make_shared<Bookmark>(m_, story_, i));
  return out;
}

// The hidden-name setting belongs to the model, so it applies to every Bookmarks collection and to
// Range::meets_bookmark.
bool Bookmarks::ShowHidden() const { return m_->bookmarks_show_hidden; }
void Bookmarks::SetShowHidden(bool v) { m_->bookmarks_show_hidden = v; }

// --- Footnotes / Endnotes -----------------------------------------------------------

namespace {
const void* note_key(const story::NoteRefRec& n) { return n.node.internal_object(); }
}  // namespace

Footnote::Footnote(ModelPtr m, bool endnote, int32_t ref_index) : endnote_(endnote) {
  // Note references live in story 0. ref_index is the reference's index in its notes list, which
  // holds footnotes and endnotes together.
  ref_ = make_ref(m, 0, ref_index, note_key(m->story(0).notes[ref_index]));
}

std::shared_ptr<Range> Footnote::Reference() const {
  int32_t i = resolve(ref_, ref_.model->story(0).notes, note_key);
  const auto& n = ref_.model->story(0).notes[i];
  // Covers the reference mark's span in story 0.
  return Range::create(ref_.model, 0, n.pos, n.pos + n.len);
}

std::shared_ptr<Range> Footnote::Range() const {
  int32_t i = resolve(ref_, ref_.model->story(0).notes, note_key);
  // Maps the reference to its note through footnote_of_ref or endnote_of_ref, then trims the
  // note's range. The start moves past the first note mark inside it, and the last position is
  // dropped without putting end before start. An unmapped reference gives an empty range at the
  // note story's start.
  int sid = endnote_ ? ref_.model->endnote_story() : ref_.model->footnote_story();
  const auto& of_ref = endnote_ ? ref_.model->endnote_of_ref : ref_.model->footnote_of_ref;
  const Story& ns = ref_.model->story(sid);
  int32_t k = i < static_cast<int32_t>(of_ref.size()) ? of_ref[i] : -1;
  if (k < 0 || k >= static_cast<int32_t>(ns.note_ranges.size())) return Range::create(ref_.model, sid, 0, 0);
  auto [a, b] = ns.note_ranges[k];
  int32_t start = a;
  for (int32_t mark : ns.note_marks)
    if (mark >= a && mark < b) {
      start = mark + 1;
      break;
    }
  int32_t end = std::max(start, b - 1);
  return Range::create(ref_.model, sid, start, end);
}

int32_t Footnote::Index() const {
  // 1-based position among notes of the same kind, counted in reference order up to and including
  // this one.
  int32_t i = resolve(ref_, ref_.model->story(0).notes, note_key);
  int32_t n = 0;
  for (int32_t k = 0; k <= i; ++k)
    if (ref_.model->story(0).notes[k].endnote == endnote_) ++n;
  return n;
}

Footnotes::Footnotes(ModelPtr m, bool endnote, int story, std::shared_ptr<word::Range> range)
    : m_(std::move(m)), endnote_(endnote), story_(story), range_(std::move(range)) {}

// Returns notes of this kind in reference order. With a range in story 0, a note is taken when its
// reference overlaps the range. A zero-length reference counts as one position, and a collapsed
// range needs the reference at its position. With a range in the note story, the note's mark
// decides. A range in any other story takes none.
std::vector<int32_t> Footnotes::indexes() const {
  if (m_->closed) throw_deleted();
  const Story& main = m_->story(0);
  std::vector<int32_t> out;
  int32_t a = range_ ? range_->Start() : 0, b = range_ ? range_->End() : 0;
  int note_story = -1;
  if (range_ && story_ != 0) note_story = endnote_ ? m_->endnote_story() : m_->footnote_story();
  for (size_t i = 0; i < main.notes.size(); ++i) {
    const auto& n = main.notes[i];
    if (n.endnote != endnote_) continue;
    if (range_) {
      if (story_ == 0) {
        bool hit = a == b ? n.pos == a : (n.pos < b && n.pos + std::max(1, n.len) > a);
        if (!hit) continue;
      } else if (story_ == note_story) {
        const auto& of_ref = endnote_ ? m_->endnote_of_ref : m_->footnote_of_ref;
        const Story& ns = m_->story(note_story);
        int32_t k = of_ref[i];
        if (k < 0) continue;
        bool hit = false;
        // Each mark inside the note's range sets hit anew, so the last such mark decides.
        for (int32_t mark : ns.note_marks)
          if (mark >= ns.note_ranges[k].first && mark < ns.note_ranges[k].second)
            hit = a == b ? mark == a : (mark >= a && mark < b);
        if (!hit) continue;
      } else {
        continue;
      }
    }
    out.push_back(static_cast<int32_t>(i));
  }
  return out;
}

int32_t Footnotes::Count() const { return static_cast<int32_t>(indexes().size()); }

std::shared_ptr<Footnote> Footnotes::Item(int32_t index) const {
  auto ix = indexes();
  if (index < 1 || index > static_cast<int32_t>(ix.size())) throw_no_such_item();
  return std::make_shared<Footnote>(m_, endnote_, ix[index - 1]);
}

Snapshot<Footnote> Footnotes::Enumerate() const {
  Snapshot<Footnote> out;
  for (int32_t i : indexes()) out.items.push_back(std::make_shared<Footnote>(m_, endnote_, i));
  return out;
}

}  // namespace word
