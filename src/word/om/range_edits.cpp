// The object model's mutations, on top of the XML edits.
#include <algorithm>

#include "platform/strings.h"
#include "word/edit/edit.h"
#include "word/om/document.h"
#include "word/om/format_objects.h"
#include "word/om/resolve.h"
#include "word/story/story.h"

namespace word {

using story::Story;
using xml::Ns;

// Only the document content changes here; unlike InsertAfter and SetText, this method does not
// assign start_ or end_ itself.
void Range::Delete() {
  check();
  internal::check_editable(*model_);
  edit::delete_range(*model_, story_, start_, end_);
}

// The old end is saved before the edit. Afterwards the end is set to old end plus the number of
// inserted characters that are neither 13 nor 7. For example, text {'a', 13, 'b'} inserted at end
// 20 leaves the range ending at 22, not 23.
void Range::InsertAfter(const std::u16string& text) {
  check();
  internal::check_editable(*model_);
  int32_t old_end = end_;
  edit::insert_text(*model_, story_, end_, text);
  // Text inserted at the range's own end extends it (Word's InsertAfter).
  end_ = old_end + static_cast<int32_t>(std::count_if(text.begin(), text.end(), [](char16_t c) { return c != 13 && c != 7; }));
}

// The old content is deleted only when the range is non-empty. The new text is then inserted at
// the saved start, and both ends are reassigned so the range covers just the new text, counted
// without characters 13 and 7. For example, u"xy" over [5, 9) leaves [5, 7).
void Range::SetText(const std::u16string& text) {
  check();
  internal::check_editable(*model_);
  int32_t s = start_;
  if (end_ > start_) edit::delete_range(*model_, story_, start_, end_);
  edit::insert_text(*model_, story_, s, text);
  start_ = s;
  end_ = s + static_cast<int32_t>(std::count_if(text.begin(), text.end(), [](char16_t c) { return c != 13 && c != 7; }));
}

namespace {
// Field types listed here get no separator run in Fields::Add. That means no result and no
// MERGEFORMAT switch.
bool result_less(int32_t type) { return type == 77 || type == 4 || type == 9 || type == 11 || type == 74; }
}  // namespace

// Builds a complex field at the range's start. Any content of the range is deleted first. Then the
// begin, instruction-text, optional separator and end runs are inserted, in that order, at one
// insert point. Each run starts from the run properties found before that point.
std::shared_ptr<Field> Fields::Add(const std::shared_ptr<word::Range>& range, int32_t type, const std::u16string& text,
                                   bool preserve_formatting) {
  if (m_->closed) throw_deleted();
  internal::check_editable(*m_);
  if (!range || range->model() != m_) throw_bad_value();
  int sid = range->story_id();
  if (range->End() > range->Start()) range->Delete();
  int32_t p = range->Start();
  // Type -1 means the given text is the whole code. Any other type must map to a non-empty
  // keyword, or the call fails.
  std::u16string keyword = type == -1 ? std::u16string() : story::field_keyword(type);
  if (type != -1 && keyword.empty()) throw_bad_value();
  // The code is padded with spaces: keyword K and text x give " K x ". The next line drops the
  // middle space when either part is empty, so K alone gives " K ".
  std::u16string code = u" " + (keyword.empty() ? text : keyword + u" " + text) + u" ";
  if (keyword.empty() || text.empty()) code = u" " + (keyword.empty() ? text : keyword) + u" ";
  bool has_result = !result_less(type);
  // The MERGEFORMAT switch is added only when preserve_formatting is set and the field type gets a
  // result.
  if (preserve_formatting && has_result) code += u"\\* MERGEFORMAT ";
  const xml::NsMap& ns = *m_->story(sid).ns;
  pugi::xml_document holder;
  pugi::xml_node rpr;
  // The properties of the run before p, when there is one, are copied into a local holder and used
  // as the template for every new run.
  if (pugi::xml_node src = edit::rpr_before(*m_, sid, p)) rpr = holder.append_copy(src);
  edit::InsertPoint at = edit::locate(*m_, sid, p);
  auto fld_char = [&](const char* kind) {
    pugi::xml_node r = edit::new_run(*m_, sid, at, rpr);
    r.append_child(xml::qname(ns, Ns::W, "fldChar").c_str())
        .append_attribute(xml::qname(ns, Ns::W, "fldCharType").c_str()) = kind;
  };
  fld_char("begin");
  pugi::xml_node ir = edit::new_run(*m_, sid, at, rpr);
  pugi::xml_node instr = ir.append_child(xml::qname(ns, Ns::W, "instrText").c_str());
  instr.append_attribute("xml:space") = "preserve";
  instr.text().set(brv::to_utf8(code).c_str());
  // n counts the positions added: the begin and end marks, one per code character, and the
  // separator when there is one. A 6-character code with a result gives 2 + 6 + 1 = 9.
  int32_t n = 2 + static_cast<int32_t>(code.size());
  if (has_result) {
    fld_char("separate");
    ++n;
  }
  fld_char("end");
  edit::finish_insert(*m_, sid, p, n);
  const Story& s = m_->story(sid);
  // The new field is found by its begin position p in the story's field records, read after
  // finish_insert.
  for (size_t i = 0; i < s.fields.size(); ++i)
    if (s.fields[i].begin == p) {
      // A new field takes the view's display mode.
      m_->story(sid).fields[i].show_codes = m_->show_field_codes;
      m_->view_changed();
      return std::make_shared<Field>(m_, sid, static_cast<int32_t>(i));
    }
  // Reached only when no field record begins at p.
  throw Error(4198, ErrorKind::Other, "Command failed: the field was not created.");
}

// The span runs from the field's begin through its end mark inclusive, hence f.end + 1.
void Field::Delete() {
  internal::check_editable(*ref_.model);
  int32_t i = index();
  const auto& f = ref_.model->story(ref_.story).fields[i];
  edit::delete_range(*ref_.model, ref_.story, f.begin, f.end + 1);
}

// Removes only the start and end markers; the bookmarked text stays. The record is re-resolved by
// its start node, and a missing end node is tolerated. The story is rebuilt before content_changed
// is reported.
void Bookmark::Delete() {
  internal::check_editable(*ref_.model);
  Story& s = ref_.model->story(ref_.story);
  int32_t i = internal::resolve(ref_, s.bookmarks, [](const story::BookmarkRec& b) { return b.start_node.internal_object(); });
  pugi::xml_node a = s.bookmarks[i].start_node, b = s.bookmarks[i].end_node;
  if (b) b.parent().remove_child(b);
  a.parent().remove_child(a);
  ref_.model->package().mark_dirty(s.part);
  ref_.model->rebuild(ref_.story);
  ref_.model->content_changed();
}

// Removes the hyperlink but keeps its visible text. For a w:hyperlink or simple-field element, the
// children move out before the element, which is then removed. For a complex field, the marks and
// code go while the result runs stay. In both cases the kept runs lose the hyperlink styles.
void Hyperlink::Delete() {
  internal::check_editable(*ref_.model);
  model::DocModel& m = *ref_.model;
  Story& s = m.story(ref_.story);
  const xml::NsMap& ns = *s.ns;
  int32_t i = internal::resolve(ref_, s.fields, [](const story::FieldRec& f) { return f.node.internal_object(); });
  story::FieldRec f = s.fields[i];
  // The runs that stay lose the hyperlink character style, as Word's "remove hyperlink" does.
  auto strip_style = [&](pugi::xml_node r) {
    pugi::xml_node rpr = xml::child(ns, r, Ns::W, "rPr");
    pugi::xml_node st = xml::child(ns, rpr, Ns::W, "rStyle");
    std::string_view id = xml::attr(ns, st, Ns::W, "val").value();
    if (st && (id == "Hyperlink" || id == "FollowedHyperlink")) rpr.remove_child(st);
  };
  int32_t removed_before = 0, removed_total = 0;
  if (f.source == story::FieldSource::Hyperlink || f.source == story::FieldSource::Simple) {
    pugi::xml_node el = f.node;
    for (pugi::xml_node r = el.first_child(); r; r = r.next_sibling())
      if (xml::is(ns, r, Ns::W, "r")) strip_style(r);
    pugi::xml_node parent = el.parent();
    // next is read before k is moved, because the move changes k's siblings.
    for (pugi::xml_node k = el.first_child(); k;) {
      pugi::xml_node next = k.next_sibling();
      parent.insert_move_before(k, el);
      k = next;
    }
    parent.remove_child(el);
    // Positions from begin through the separator count as removed before the result, plus one for
    // the end. For example, begin 10 and separator 12 give 3.
    removed_before = f.sep + 1 - f.begin;
    removed_total = removed_before + 1;
  } else {
    // A complex field: remove begin, code, separator and end; the result runs stay.
    for (int32_t p = f.sep + 1; p < f.end; ++p) {
      int32_t si = s.seg_at(p);
      if (si < 0) continue;
      for (pugi::xml_node n = s.segs[si].node; n; n = n.parent())
        if (xml::is(ns, n, Ns::W, "r")) {
          strip_style(n);
          break;
        }
    }
    std::vector<pugi::xml_node> drop;
    // Collects the node of every position from begin through the separator, or through the end
    // when there is no separator, then the end node.
    for (int32_t p = f.begin; p <= (f.sep >= 0 ? f.sep : f.end); ++p) {
      int32_t si = s.seg_at(p);
      if (si >= 0) drop.push_back(s.segs[si].node);
    }
    drop.push_back(f.end_node);
    // A node already detached is skipped. A run left holding only rPr, or nothing, is removed
    // along with it.
    for (pugi::xml_node n : drop) {
      if (!n || !n.parent()) continue;
      pugi::xml_node r = n.parent();
      r.remove_child(n);
      if (xml::is(ns, r, Ns::W, "r")) {
        bool empty = true;
        for (pugi::xml_node k = r.first_child(); k; k = k.next_sibling())
          if (k.type() == pugi::node_element && !xml::is(ns, k, Ns::W, "rPr")) empty = false;
        if (empty) r.parent().remove_child(r);
      }
    }
    removed_before = (f.sep >= 0 ? f.sep : f.end) + 1 - f.begin;
    removed_total = removed_before + 1;
  }
  m.package().mark_dirty(s.part);
  m.rebuild(ref_.story);
  m.formatting_changed();
  // Positions: the field's start up to its separator went, and its end mark.
  m.adjust_delete(ref_.story, f.end, 1);
  m.adjust_delete(ref_.story, f.begin, removed_before);
  (void)removed_total;
  m.content_changed();
}

// Accept and reject go through the same edit; the flag picks which side of each revision survives.
void Document::AcceptAllRevisions() {
  check();
  internal::check_editable(*model_);
  edit::apply_revisions(*model_, true);
}

void Document::RejectAllRevisions() {
  check();
  internal::check_editable(*model_);
  edit::apply_revisions(*model_, false);
}

// Sets w:name on the abstract numbering definition at index_. When the element is absent, it is
// created in schema order after nsid, multiLevelType and tmpl. The stored value is read back and
// passed to template_renamed.
void ListTemplate::SetName(const std::u16string& name) {
  if (m_->closed) throw_deleted();
  internal::check_editable(*m_);
  const NumberingDefs& numbering = m_->numbering();
  // An index outside the abstract definitions, or a missing numbering part or node, is reported as
  // a deleted object.
  if (index_ < 0 || index_ >= static_cast<int32_t>(numbering.abstract_count())) throw_deleted();
  pugi::xml_node an = numbering.abstract_node(static_cast<size_t>(index_));
  pkg::XmlPart* x = m_->related_xml("numbering");
  if (!x || !an) throw_deleted();
  pugi::xml_node el = xml::child(x->ns, an, Ns::W, "name");
  if (!el) el = xml::insert_ordered(x->ns, an, Ns::W, "name", {"nsid", "multiLevelType", "tmpl"});
  pugi::xml_attribute val = xml::attr(x->ns, el, Ns::W, "val");
  if (!val) val = el.append_attribute(xml::qname(x->ns, Ns::W, "val").c_str());
  val.set_value(brv::to_utf8(name).c_str());
  m_->package().mark_dirty(m_->related_part("numbering"));
  m_->template_renamed(static_cast<size_t>(index_), brv::from_utf8(val.value()));
  m_->content_changed();
}

}  // namespace word
