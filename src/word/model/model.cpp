/*
 * Turns an opened package into numbered stories and caches what is derived from them. The
 * constructor checks for a main part with a w:document root and a w:body, then builds the main
 * story into slot 0. Note, text-frame and header/footer stories are built on first request,
 * appended to stories_, and keep their index across rebuilds. The theme, styles, numbering and
 * resolver are also built on first use; the *_changed calls drop or invalidate them and raise
 * format_epoch_. Display masks, run formats, hidden flags, frame spans and list numbers are cached
 * per story and checked against display_epoch, format_epoch_ or the story's generation, while
 * edits are passed on to an intrusive list of listeners.
 */
#include "word/model/model.h"

#include <algorithm>
#include <unordered_map>

#include "word/error.h"
#include "word/interruption.h"

namespace word::model {

using xml::Ns;

// A missing or unregistered main part and a root that is not w:document or lacks w:body raise the
// same BadFormat error, before any story exists.
DocModel::DocModel(std::unique_ptr<pkg::Package> package) : pkg_(std::move(package)) {
  main_part_ = pkg_->main_part();
  if (main_part_.empty() || !pkg_->has(main_part_))
    throw Error(5792, ErrorKind::BadFormat, "The file is not a Word document (no main document part).");
  main_xml_ = pkg_->xml(main_part_);
  pugi::xml_node root = main_xml_->doc.document_element();
  body_ = xml::child(main_xml_->ns, root, Ns::W, "body");
  if (!xml::is(main_xml_->ns, root, Ns::W, "document") || !body_)
    throw Error(5792, ErrorKind::BadFormat, "The file is not a Word document (no document body).");
  // Runs last because it reads body_ and main_xml_; afterwards story(0) is valid.
  build_main();
}

// The namespace map is the part's own when the package can parse it, else the main part's.
// rel_target captures this and the part name by value and resolves relationship ids against that
// part, giving an empty string for an unknown id, so the context must not outlive the model.
story::BuildContext DocModel::context(const std::string& part) {
  story::BuildContext ctx;
  pkg::XmlPart* x = pkg_->xml(part);
  ctx.ns = x ? &x->ns : &main_xml_->ns;
  ctx.rel_target = [this, part](const std::string& rid) -> std::string {
    const pkg::Relationship* r = pkg_->rel(part, rid);
    return r ? r->target : std::string();
  };
  return ctx;
}

// Sets the global field-code flag on every field of a fresh story; callers that run
// carry_field_flags afterwards let surviving fields override it.
void DocModel::apply_view_flags(story::Story& s) {
  for (auto& f : s.fields) f.show_codes = show_field_codes;
}

namespace {
// A rebuilt story keeps the display flag of every field that survived the edit.
void carry_field_flags(const story::Story* old, story::Story& s) {
  if (!old) return;
  // Keyed by pugixml node identity, so a field keeps its flag only when its XML node is the same
  // object; new fields keep the global flag.
  std::unordered_map<const void*, bool> flags;
  for (const auto& f : old->fields) flags[f.node.internal_object()] = f.show_codes;
  for (auto& f : s.fields) {
    auto it = flags.find(f.node.internal_object());
    if (it != flags.end()) f.show_codes = it->second;
  }
}

// A note with a custom mark has no footnoteRef of its own: Word repeats the mark as
// text where the note begins, and that text is the note's own mark, where the link
// back from the note goes. A mark of one character is taken, as own marks are one
// position long.
void add_custom_note_marks(story::Story& notes, const story::Story& main, const std::vector<int32_t>& of_ref,
                           bool endnote, const xml::NsMap& ns) {
  // of_ref[i] is the note index of main reference i. References of the other note kind, references
  // longer than one position, unresolved ones (-1) and out-of-range indexes are skipped.
  for (size_t i = 0; i < main.notes.size(); ++i) {
    const story::NoteRefRec& n = main.notes[i];
    if (n.endnote != endnote || n.len != 1 || of_ref[i] < 0 ||
        of_ref[i] >= static_cast<int32_t>(notes.note_ranges.size()))
      continue;
    // customMarkFollows counts as off when the attribute is absent.
    if (!xml::on_off(xml::attr(ns, n.node, Ns::W, "customMarkFollows").value(), false)) continue;
    const auto [first, end] = notes.note_ranges[static_cast<size_t>(of_ref[i])];
    const bool marked = std::any_of(notes.note_marks.begin(), notes.note_marks.end(),
                                    [&](int32_t m) { return m >= first && m < end; });
    // A note that already owns a mark inside [first, end), an empty note range, or a position past
    // either story's text is left alone.
    if (marked || first >= end || first >= notes.length() || n.pos >= main.length()) continue;
    // The first character of the note must equal the character of the reference, e.g. a reference
    // "*" at main position 10 and a note starting with "*" make that note's first position its
    // mark.
    if (notes.text[static_cast<size_t>(first)] == main.text[static_cast<size_t>(n.pos)])
      notes.note_marks.push_back(first);
  }
  // New marks are appended at the end, so the sort restores ascending order.
  std::sort(notes.note_marks.begin(), notes.note_marks.end());
}
}  // namespace

void DocModel::build_main() {
  // build_body refills boxes_ with the main story's text boxes, which build_frames reads later.
  boxes_.clear();
  auto ctx = context(main_part_);
  auto s = std::make_unique<story::Story>(story::build_body(body_, ctx, &boxes_));
  s->part = main_part_;
  apply_view_flags(*s);
  // Only the first build creates slot 0; later builds replace its story in place so the id stays
  // 0.
  if (stories_.empty()) {
    // The main story, the note and text-frame stories and a few headers and footers.
    stories_.reserve(8);
    stories_.emplace_back();
  }
  carry_field_flags(stories_[0].s.get(), *s);
  // The generation is 0 on the first build and grows by one with each rebuild; the per-story
  // caches compare against it.
  uint64_t gen = stories_[0].s ? stories_[0].s->generation + 1 : 0;
  s->generation = gen;
  stories_[0].s = std::move(s);
  stories_[0].type = story::kMainText;
  // Zero never equals display_epoch, which starts at 1 and only grows, so every cached mask of
  // this slot is rebuilt on its next use.
  stories_[0].mask_epoch = {};
}

// Reached through story() for an id outside the slots or a slot with no story.
void DocModel::missing_story() { throw_deleted(); }

pugi::xml_node DocModel::note_element(bool endnote, const std::string& id) {
  // The notes part is found through the main part's first relationship of that kind; a missing
  // relationship, an unresolved target or a part that fails to parse all give a null node.
  const pkg::Relationship* r = pkg_->first_rel_of_kind(main_part_, endnote ? "endnotes" : "footnotes");
  if (!r || r->resolved.empty()) return {};
  pkg::XmlPart* x = nullptr;
  try {
    x = pkg_->xml(r->resolved);
  } catch (const Error&) {
    return {};
  }
  if (!x) return {};
  for (pugi::xml_node n : x->doc.document_element().children()) {
    if (!xml::is(x->ns, n, Ns::W, endnote ? "endnote" : "footnote")) continue;
    if (std::string_view(xml::attr(x->ns, n, Ns::W, "id").value()) != id) continue;
    std::string_view type = xml::attr(x->ns, n, Ns::W, "type").value();
    // Only notes with no w:type or type "normal" are returned; any other type gives a null node,
    // so references to such notes get no container.
    if (!type.empty() && type != "normal") return {};
    return n;
  }
  return {};
}

void DocModel::build_notes(bool endnote) {
  story::Story& main = story(0);
  std::vector<pugi::xml_node> containers;
  std::vector<std::string> ids;
  auto& of_ref = endnote ? endnote_of_ref : footnote_of_ref;
  // Every reference starts unresolved (-1), references of the other kind included.
  of_ref.assign(main.notes.size(), -1);
  for (size_t i = 0; i < main.notes.size(); ++i) {
    const auto& n = main.notes[i];
    if (n.endnote != endnote) continue;
    // References sharing an id share one container, e.g. ids "1", "2", "1" give of_ref 0, 1, 0 and
    // two containers. The lookup is a linear search over the ids seen so far.
    auto seen = std::find(ids.begin(), ids.end(), n.id);
    if (seen != ids.end()) {
      of_ref[i] = static_cast<int32_t>(seen - ids.begin());
      continue;
    }
    pugi::xml_node el = note_element(endnote, n.id);
    // A reference whose element is not found stays -1 and adds no container.
    if (!el) continue;
    of_ref[i] = static_cast<int32_t>(containers.size());
    containers.push_back(el);
    ids.push_back(n.id);
  }
  const pkg::Relationship* r = pkg_->first_rel_of_kind(main_part_, endnote ? "endnotes" : "footnotes");
  // Without a notes relationship the story is built with the main part's context.
  std::string part = r ? r->resolved : main_part_;
  auto ctx = context(part);
  std::vector<std::pair<int32_t, int32_t>> ranges;
  auto s = std::make_unique<story::Story>(
      story::build_containers(endnote ? story::kEndnotes : story::kFootnotes, containers, ctx, &ranges));
  s->part = part;
  s->note_ranges = ranges;
  add_custom_note_marks(*s, main, of_ref, endnote, main_xml_->ns);
  apply_view_flags(*s);
  // The first build appends a slot and remembers its index; later builds reuse it, carrying field
  // flags and raising the generation.
  int& slot = endnote ? endnotes_ : footnotes_;
  if (slot < 0) {
    stories_.emplace_back();
    slot = static_cast<int>(stories_.size()) - 1;
  } else {
    carry_field_flags(stories_[slot].s.get(), *s);
    s->generation = stories_[slot].s->generation + 1;
  }
  stories_[slot].s = std::move(s);
  stories_[slot].type = endnote ? story::kEndnotes : story::kFootnotes;
  stories_[slot].mask_epoch = {};
}

int DocModel::footnote_story() {
  // Built lazily; the index stays valid for the model's lifetime.
  if (footnotes_ < 0) build_notes(false);
  return footnotes_;
}

int DocModel::endnote_story() {
  if (endnotes_ < 0) build_notes(true);
  return endnotes_;
}

// The text-frame story holds the text boxes of the main story only. Text boxes anchored in headers and
// footers stay out of it, as in Word, where they are reached through the header's own shapes and never
// through the document's text-frame story; this model offers no header shapes, so their text is not exposed.
void DocModel::build_frames() {
  // Called only for its check: it throws when the main story is missing.
  story(0);
  std::vector<pugi::xml_node> containers;
  // Containers follow boxes_ order, so ranges[i] is the range of boxes_[i].
  for (const auto& b : boxes_) containers.push_back(b.content);
  auto ctx = context(main_part_);
  std::vector<std::pair<int32_t, int32_t>> ranges;
  auto s = std::make_unique<story::Story>(
      story::build_containers(story::kTextFrame, containers, ctx, &ranges));
  s->part = main_part_;
  apply_view_flags(*s);
  story::Story& main = *stories_[0].s;
  for (size_t i = 0; i < boxes_.size() && i < ranges.size(); ++i) {
    int32_t a = boxes_[i].anchor;
    // Anchors outside the main story's anchor list are skipped, and an anchor that already has a
    // start keeps it, so its first box wins.
    if (a >= 0 && a < static_cast<int32_t>(main.anchors.size()) && main.anchors[a].frame_start < 0) {
      main.anchors[a].frame_start = ranges[i].first;
      main.anchors[a].frame_end = ranges[i].second;
    }
  }
  if (frames_ < 0) {
    stories_.emplace_back();
    frames_ = static_cast<int>(stories_.size()) - 1;
  } else {
    carry_field_flags(stories_[frames_].s.get(), *s);
    s->generation = stories_[frames_].s->generation + 1;
  }
  stories_[frames_].s = std::move(s);
  stories_[frames_].type = story::kTextFrame;
  stories_[frames_].mask_epoch = {};
}

int DocModel::text_frame_story() {
  if (frames_ < 0) build_frames();
  return frames_;
}

int DocModel::header_footer_story(const std::string& part, int32_t type) {
  // The cache is keyed by part name alone: a later call for the same part returns the first story
  // whatever type it passes.
  auto it = hf_by_part_.find(part);
  if (it != hf_by_part_.end()) return it->second;
  pkg::XmlPart* x = nullptr;
  try {
    x = pkg_->xml(part);
  } catch (const Error&) {
    x = nullptr;
  }
  // A part that is missing or fails to parse gives the shared empty story of that type instead.
  if (!x) return empty_story(type);
  auto ctx = context(part);
  auto s = std::make_unique<story::Story>(
      story::build_containers(type, {x->doc.document_element()}, ctx, nullptr));
  s->part = part;
  apply_view_flags(*s);
  stories_.emplace_back();
  stories_.back().s = std::move(s);
  // source lets rebuild read this part again.
  stories_.back().source = part;
  stories_.back().type = type;
  int id = static_cast<int>(stories_.size()) - 1;
  hf_by_part_[part] = id;
  return id;
}

int DocModel::empty_story(int32_t type) {
  // Empty stories share the part-name map under a synthetic key, e.g. type 7 gives "#empty7", one
  // story per type. Their source stays empty, so rebuild leaves them untouched.
  std::string key = "#empty" + std::to_string(type);
  auto it = hf_by_part_.find(key);
  if (it != hf_by_part_.end()) return it->second;
  story::BuildContext ctx;
  ctx.ns = &main_xml_->ns;
  auto s = std::make_unique<story::Story>(story::build_containers(type, {}, ctx, nullptr));
  stories_.emplace_back();
  stories_.back().s = std::move(s);
  stories_.back().type = type;
  int id = static_cast<int>(stories_.size()) - 1;
  hf_by_part_[key] = id;
  return id;
}

const std::vector<uint8_t>& DocModel::mask(int id, FieldMode mode, bool include_hidden) {
  story::Story& s = story(id);
  auto& slot = stories_[id];
  // Six cache slots, mode * 2 plus one when hidden text is included: Display is 0 or 1, Codes 2 or
  // 3, Results 4 or 5.
  size_t k = static_cast<size_t>(mode) * 2 + (include_hidden ? 1 : 0);
  // A cached mask is reused only when it was made in the current display epoch and still matches
  // the text length.
  if (slot.mask_epoch[k] == display_epoch && slot.masks[k].size() == s.text.size()) return slot.masks[k];
  std::vector<uint8_t>& m = slot.masks[k];
  m.assign(s.text.size(), 1);
  for (const auto& f : s.fields) {
    // Codes mode hides nothing of any field, so the loop ends at the first field.
    if (mode == FieldMode::Codes) break;  // every part of every field shows
    // Fields with end before begin or past the text are left fully shown.
    if (f.end < f.begin || f.end >= s.length()) continue;
    bool codes = mode == FieldMode::Display && f.show_codes;
    // Without a separator, Results hides the whole field, begin to end inclusive.
    if (mode == FieldMode::Results && f.sep < 0) {
      std::fill(m.begin() + f.begin, m.begin() + f.end + 1, 0);
    } else if (f.sep >= 0) {
      // With begin 10, separator 15 and end 20, showing codes hides 15..19 and keeps 10..14 and
      // 20; otherwise 10..15 and 20 are hidden and the result 16..19 shows.
      if (codes) {
        std::fill(m.begin() + f.sep, m.begin() + f.end, 0);
      } else {
        std::fill(m.begin() + f.begin, m.begin() + f.sep + 1, 0);
        m[f.end] = 0;
      }
    } else if (mode == FieldMode::Results) {
      std::fill(m.begin() + f.begin, m.begin() + f.end + 1, 0);
    }
  }
  if (!include_hidden) {
    auto& hidden = hidden_[id];
    // Stored as generation + 1 so a default-built entry of 0 never matches; the resolved states
    // are reset when the story is rebuilt or its segment count changes.
    if (hidden.first != s.generation + 1 || hidden.second.size() != s.segs.size()) {
      hidden.second.assign(s.segs.size(), kNotResolved);
      hidden.first = s.generation + 1;
    }
    // Resolving every run's font takes its while in a long story: the host's check runs
    // meanwhile. A stop leaves the mask unmarked, to be made again when next asked for.
    InterruptionCounter interruptions(1024);
    for (size_t i = 0; i < s.segs.size(); ++i) {
      interruptions.tick();
      const auto& seg = s.segs[i];
      auto first = m.begin() + seg.start, last = first + seg.len;
      // Text the fields already keep out, and a lone paragraph mark (shown below
      // whatever its font says), need no font.
      if (std::find(first, last, uint8_t{1}) == last || (seg.len == 1 && s.is_mark(seg.start))) continue;
      if (segment_hidden(id, hidden.second, i)) std::fill(first, last, 0);
    }
  }
  // The last position of each paragraph is shown even inside hidden fields or hidden text.
  for (const auto& p : s.paras) m[p.end - 1] = 1;  // marks always show
  // Marked only once the whole mask is finished.
  slot.mask_epoch[k] = display_epoch;
  return m;
}

bool DocModel::segment_hidden(int id, std::vector<uint8_t>& state, size_t i) {
  // Hidden text may come from styles too: a run's font is resolved the first time
  // its visibility matters.
  if (state[i] == kNotResolved) {
    story::Story& s = story(id);
    const auto& seg = s.segs[i];
    int32_t p = seg.start;
    bool hidden = false;
    // Segments that sit in a w:r, and paragraph marks, take hidden from their resolved run
    // formatting; every other segment takes the kHidden flag built into the story.
    if (seg.node && (xml::is(*s.ns, seg.node.parent(), xml::Ns::W, "r") || s.is_mark(p))) {
      // An empty segment has no position of its own, so the segment found at its start stands in
      // for it in the format lookup.
      const int32_t at = seg.len > 0 ? static_cast<int32_t>(i) : s.seg_at(p);  // an empty one holds no position
      const RunProps& rp = formats().run_props(char_format(id, p, at));
      // Either Hidden or SpecVanish hides the segment.
      hidden = rp.flag(RunField::Hidden) || rp.flag(RunField::SpecVanish);
    } else {
      hidden = s.flags[p] & story::kHidden;
    }
    state[i] = hidden ? kHiddenSeg : kShownSeg;
  }
  return state[i] == kHiddenSeg;
}

const std::vector<uint8_t>& DocModel::displayed(int id) {
  // Whether hidden text is included follows the view flags.
  return mask(id, FieldMode::Display, hidden_text_shown());
}

// Raising the epoch makes every cached mask of every story stale at once.
void DocModel::view_changed() { ++display_epoch; }

// Pushes the listener at the head of the intrusive doubly linked list, so newer listeners are told
// first.
void DocModel::add_listener(EditListener* l) {
  l->prev_ = nullptr;
  l->next_ = listeners_;
  if (listeners_) listeners_->prev_ = l;
  listeners_ = l;
}

void DocModel::remove_listener(EditListener* l) {
  // When prev is null the listener is unlinked only if it is the head. Clearing both links makes a
  // second removal of a non-head listener do nothing.
  if (l->prev_) l->prev_->next_ = l->next_;
  else if (listeners_ == l) listeners_ = l->next_;
  if (l->next_) l->next_->prev_ = l->prev_;
  l->prev_ = l->next_ = nullptr;
}

void DocModel::adjust_insert(int id, int32_t p, int32_t n) {
  // Each listener is told in list order, newest first.
  for (EditListener* l = listeners_; l; l = l->next_) l->inserted(id, p, n);
}

void DocModel::adjust_delete(int id, int32_t p, int32_t n) {
  for (EditListener* l = listeners_; l; l = l->next_) l->deleted(id, p, n);
}

void DocModel::collapse_all(int id) {
  // Listeners receive the story's current length, taken before they are called.
  int32_t len = story(id).length();
  for (EditListener* l = listeners_; l; l = l->next_) l->story_replaced(id, len);
}

void DocModel::rebuild(int id) {
  ++revision_;
  // Rebuilding the main story also rebuilds the frame and note stories already built, as they are
  // made from its text boxes and note references; build_main must come first because it refills
  // boxes_.
  if (id == 0) {
    build_main();
    if (frames_ >= 0) build_frames();
    if (footnotes_ >= 0) build_notes(false);
    if (endnotes_ >= 0) build_notes(true);
  } else if (id == footnotes_) {
    build_notes(false);
  } else if (id == endnotes_) {
    build_notes(true);
  } else if (id == frames_) {
    build_frames();
  } else {
    // Header/footer stories read their part again and keep their id; empty stories have no source
    // and stay as they are.
    auto& slot = stories_[id];
    if (!slot.source.empty()) {
      pkg::XmlPart* x = pkg_->xml(slot.source);
      auto ctx = context(slot.source);
      auto s = std::make_unique<story::Story>(
          story::build_containers(slot.type, {x->doc.document_element()}, ctx, nullptr));
      s->part = slot.source;
      s->generation = slot.s->generation + 1;
      apply_view_flags(*s);
      carry_field_flags(slot.s.get(), *s);
      slot.s = std::move(s);
    }
  }
  // Every rebuild makes all cached masks stale and invalidates the page boundaries.
  ++display_epoch;
  page_bounds_valid = false;
}

void DocModel::rebuild_all() {
  // rebuild(0) already rebuilds the note and frame stories, so the loop skips them to avoid
  // building them twice.
  for (int i = 0; i < story_count(); ++i)
    if (i == 0 || (i != footnotes_ && i != endnotes_ && i != frames_)) rebuild(i);
}

}  // namespace word::model

namespace word::model {

std::string DocModel::related_part(const std::string& kind) {
  // Gives the resolved name of the main part's first relationship of that kind, or an empty
  // string.
  const pkg::Relationship* r = pkg_->first_rel_of_kind(main_part_, kind);
  return r ? r->resolved : std::string();
}

bool DocModel::nesting_cut() const {
  // Scans every slot that holds a story, including lazily built ones.
  for (const StorySlot& slot : stories_)
    if (slot.s && slot.s->nesting_cut) return true;
  return false;
}

pkg::XmlPart* DocModel::related_xml(const std::string& kind) { return auxiliary_xml(related_part(kind)); }

pkg::XmlPart* DocModel::auxiliary_xml(const std::string& part) {
  // An empty name gives null without asking the package.
  if (part.empty()) return nullptr;
  try {
    return pkg_->xml(part);
  } catch (const Error&) {
    return nullptr;  // a broken auxiliary part reads as absent
  }
}

const Theme& DocModel::theme() {
  if (!theme_) {
    // Built aside, so that a read that throws leaves the theme still to be read.
    // What a theme part says depends on its bytes alone: documents share a few themes.
    // The colour mapping is the document's own, so it is taken after.
    auto theme = std::make_unique<Theme>();
    // The cache is keyed by the part's stored form, so documents holding identical theme bytes
    // share one parsed theme.
    const std::string part = related_part("theme");
    pkg::PartCache* cache = pkg_->cache();
    std::string stored;
    const bool keyed = cache && !part.empty() && pkg_->stored_form(part, stored);
    if (auto kept = keyed ? cache->find_value<Theme>(pkg::PartCache::Kind::Theme, stored) : nullptr) {
      *theme = *kept;
    } else {
      pkg::XmlPart* t = auxiliary_xml(part);
      *theme = Theme::parse(t ? &t->doc : nullptr, nullptr);
      // The shared copy is stored before map_colors, so the document's own colour mapping never
      // enters the shared cache.
      if (keyed) cache->add(pkg::PartCache::Kind::Theme, stored, std::make_shared<const Theme>(*theme), sizeof(Theme));
    }
    pkg::XmlPart* s = related_xml("settings");
    theme->map_colors(s ? &s->doc : nullptr);
    theme_ = std::move(theme);
  }
  return *theme_;
}

const StyleSheet& DocModel::styles() {
  if (!styles_) {
    // Documents made from one template share their style sheet's stored bytes, and read
    // the one tree parsed from them, until this document edits its styles.
    // The package keeps that tree while it lives.
    const std::string part = related_part("styles");
    const pkg::XmlPart* x = nullptr;
    try {
      // The shared tree is tried first; when it is missing or throws, the document's own parse is
      // used.
      x = part.empty() ? nullptr : pkg_->shared_xml(part).get();
    } catch (const Error&) {
      x = nullptr;  // read as absent below
    }
    if (!x) x = auxiliary_xml(part);
    // The sheet is built with the theme, so the theme is read first.
    styles_ = std::make_unique<StyleSheet>(x ? &x->doc : nullptr, theme());
  }
  return *styles_;
}

const NumberingDefs& DocModel::numbering() {
  if (!numbering_) {
    // The part is read when a paragraph first asks for a list.
    numbering_ = std::make_unique<NumberingDefs>([this]() -> const pugi::xml_document* {
      pkg::XmlPart* x = related_xml("numbering");
      return x ? &x->doc : nullptr;
    });
  }
  return *numbering_;
}

FormatResolver& DocModel::formats() {
  // The resolver depends on the style sheet and numbering; styles_changed and numbering_changed
  // drop it so it is rebuilt from fresh ones.
  if (!resolver_) resolver_ = std::make_unique<FormatResolver>(styles(), &numbering());
  return *resolver_;
}

void DocModel::formatting_changed() {
  // Cached answers are keyed by node identity, which edits may recycle.
  if (resolver_) resolver_->invalidate();
  // Raising format_epoch_ also makes every per-segment run format cache stale through char_format.
  ++format_epoch_;
  lists_.clear();
  hidden_.clear();
  frames_cache_.clear();
}

void DocModel::styles_changed() {
  // The old sheet moves to retired_styles_ instead of being destroyed, so objects still pointing
  // at it stay valid.
  if (styles_) retired_styles_.push_back(std::move(styles_));
  resolver_.reset();
  ++format_epoch_;
  lists_.clear();
  hidden_.clear();
  om_cache.clear();
}

void DocModel::numbering_changed() {
  resolver_.reset();
  // The numbering definitions are dropped and read again on their next use.
  if (styles_) styles_->forget_chains();  // bulk edits may have changed styles.xml in place
  ++format_epoch_;
  numbering_.reset();
  lists_.clear();
  hidden_.clear();
}

void DocModel::template_renamed(size_t index, std::u16string name) {
  // Only already loaded definitions are told; unloaded ones read the new name from the part.
  if (numbering_) numbering_->renamed(index, std::move(name));
}

TableContext DocModel::cell_context(int id, int32_t cell) {
  story::Story& s = story(id);
  const auto& c = s.cells[cell];
  const auto& row = s.rows[c.row];
  const auto& t = s.tables[c.table];
  TableContext ctx;
  ctx.tbl = t.tbl;
  ctx.tr = row.tr;
  ctx.tc = c.tc;
  // Row index and column index are one-based in the story and zero-based here, e.g. the first cell
  // of the second row gives row 1, col 0. col_count counts the cells of this row only.
  ctx.row = row.index - 1;
  ctx.row_count = static_cast<int32_t>(t.rows.size());
  ctx.col = c.col_index - 1;
  ctx.col_count = static_cast<int32_t>(row.cells.size());
  return ctx;
}

const TableContext* DocModel::table_context(int id, int32_t para, TableContext& out) {
  story::Story& s = story(id);
  const auto& p = s.paras[para];
  int32_t cell = p.cell;
  // A row-end mark answers with the row's last cell; a row with no cells gives null.
  if (p.kind == story::EndKind::Row) {
    const auto& row = s.rows[p.row];
    cell = row.cells.empty() ? -1 : row.cells.back();
  }
  if (cell < 0) return nullptr;
  out = cell_context(id, cell);
  return &out;
}

namespace {
// The w:p whose formatting a paragraph record answers with (row marks: the
// row's last cell paragraph).
pugi::xml_node format_paragraph(story::Story& s, int32_t para) {
  const auto& p = s.paras[para];
  if (p.kind == story::EndKind::Row) {
    const auto& row = s.rows[p.row];
    // The last paragraph of the row's last cell stands in for the row mark.
    if (!row.cells.empty()) return s.paras[s.cells[row.cells.back()].last_para].node;
  }
  return p.node;
}
}  // namespace

FormatId DocModel::para_format(int id, int32_t para) {
  story::Story& s = story(id);
  const pugi::xml_node p = format_paragraph(s, para);
  FormatResolver& f = formats();
  // A paragraph already resolved skips building the table context.
  if (const FormatId known = f.known_paragraph(p); known != kNoFormat) return known;
  TableContext ctx;
  const TableContext* t = table_context(id, para, ctx);
  return f.paragraph(p, t);
}

FormatId DocModel::char_format(int id, int32_t pos) { return char_format(id, pos, story(id).seg_at(pos)); }

FormatId DocModel::char_format(int id, int32_t pos, int32_t seg) {
  story::Story& s = story(id);
  if (seg < 0) return char_format_of(id, pos);
  auto& slot = stories_[id];
  // The per-segment cache is cleared whenever the format epoch, the story's generation or its
  // segment count changes, then filled one segment at a time.
  if (slot.seg_formats_epoch != format_epoch_ || slot.seg_formats_generation != s.generation ||
      slot.seg_formats.size() != s.segs.size()) {
    slot.seg_formats.assign(s.segs.size(), kNoFormat);
    slot.seg_formats_epoch = format_epoch_;
    slot.seg_formats_generation = s.generation;
  }
  FormatId& f = slot.seg_formats[static_cast<size_t>(seg)];
  if (f == kNoFormat) f = char_format_of(id, pos);
  return f;
}

FormatId DocModel::char_format_of(int id, int32_t pos) {
  story::Story& s = story(id);
  int32_t para = s.para_at(pos);
  TableContext ctx;
  const TableContext* t = table_context(id, para, ctx);
  pugi::xml_node p = format_paragraph(s, para);
  // The last position of a paragraph and a position with no segment answer with the paragraph
  // mark's formatting.
  if (pos == s.paras[para].end - 1) return formats().mark(p, t);
  int32_t seg = s.seg_at(pos);
  if (seg < 0) return formats().mark(p, t);
  pugi::xml_node node = s.segs[seg].node;
  pugi::xml_node run;
  if (s.segs[seg].kind == story::SegKind::Synthetic || s.segs[seg].kind == story::SegKind::FieldChar) {
    // Generated field characters take the formatting of the first run they stand for.
    if (xml::is(*s.ns, node, xml::Ns::W, "fldChar")) run = node.parent();
    else {
      // A ruby field answers with its base text's formatting.
      pugi::xml_node scope = node;
      if (xml::is(*s.ns, node, xml::Ns::W, "ruby"))
        if (pugi::xml_node base = xml::child(*s.ns, node, xml::Ns::W, "rubyBase")) scope = base;
      // find_node searches depth first, so the first w:r under the scope is used.
      run = scope.find_node([&](pugi::xml_node d) { return xml::is(*s.ns, d, xml::Ns::W, "r"); });
    }
  } else {
    // Ordinary segments sit directly in their run, except drawings and pictures, whose run is one
    // level higher.
    run = node.parent();
    // Pictures: the w:drawing / w:pict sits in the run.
    if (!xml::is(*s.ns, run, xml::Ns::W, "r") && xml::is(*s.ns, node.parent().parent(), xml::Ns::W, "r"))
      run = node.parent().parent();
  }
  // With no run found, the mark's formatting answers.
  if (!run) return formats().mark(p, t);
  return formats().run(p, run, t);
}

const std::vector<std::pair<int32_t, int32_t>>& DocModel::frame_spans(int id) {
  story::Story& s = story(id);
  auto& slot = frames_cache_[id];
  // Cached as generation + 1 so an empty default entry never matches.
  if (slot.first == s.generation + 1) return slot.second;
  auto& spans = slot.second;
  spans.clear();
  int32_t run_first = -1, container = -2;
  FramePr cur;
  const FramePr none;
  for (int32_t i = 0; i < static_cast<int32_t>(s.paras.size()); ++i) {
    const auto& p = s.paras[i];
    // Looked at in place: only the first of a run of frame paragraphs is kept.
    const FramePr& fp = p.kind != story::EndKind::Row ? formats().para_props(para_format(id, i)).frame : none;
    // A run ends at a paragraph with no frame, another frame, or another cell, e.g. paragraphs 2
    // to 4 sharing one w:framePr in one cell followed by an unframed paragraph 5 give the span {2,
    // 4}.
    if (run_first >= 0 && (!fp.set || !(fp == cur) || p.cell != container)) {
      spans.push_back({run_first, i - 1});
      run_first = -1;
    }
    if (fp.set && run_first < 0) {
      run_first = i;
      cur = fp;
      container = p.cell;
    }
  }
  // A run still open at the last paragraph closes there.
  if (run_first >= 0) spans.push_back({run_first, static_cast<int32_t>(s.paras.size()) - 1});
  slot.first = s.generation + 1;
  return spans;
}

const std::vector<ListInfo>& DocModel::lists(int id) {
  story::Story& s = story(id);
  auto it = lists_.find(id);
  // Reused while the story's generation is unchanged; the formatting change calls clear lists_ to
  // force a recount.
  if (it != lists_.end() && it->second.first == s.generation) return it->second.second;
  std::vector<NumberingInput> in(s.paras.size());
  InterruptionCounter interruptions(1024);
  for (size_t i = 0; i < s.paras.size(); ++i) {
    interruptions.tick();
    // Records that are not w:p paragraphs keep a default-constructed input.
    if (!xml::is(*s.ns, s.paras[i].node, xml::Ns::W, "p")) continue;
    const ParaProps& pp = formats().para_props(para_format(id, static_cast<int32_t>(i)));
    in[i].num_id = pp.num_id;
    in[i].ilvl = pp.ilvl;
  }
  auto& slot = lists_[id];
  slot.first = s.generation;
  // Numbering runs over every paragraph at once, so numbers reflect the order of the whole story.
  slot.second = number_story(numbering(), in);
  return slot.second;
}

}  // namespace word::model
