// Hyperlinks.Add: wrap the anchor's runs in w:hyperlink, or a HYPERLINK field
// when the anchor spans paragraphs.
#include <algorithm>

#include "platform/strings.h"
#include "word/edit/edit.h"
#include "word/om/document.h"
#include "word/om/resolve.h"

namespace word {

using story::Story;
using xml::Ns;

namespace {

// Relationship type given to each external address, both by Add (one relationship) and by AddEach
// (one per link that has an address).
const char* kHyperlinkRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

// The id of the "Hyperlink" character style, created when the document lacks it.
std::string ensure_hyperlink_style(model::DocModel& m) {
  // With no styles part, an empty w:styles part and its relationship from the main part are
  // created and looked up again; if that still fails, "Hyperlink" is returned without a style
  // behind it.
  pkg::XmlPart* x = m.related_xml("styles");
  if (!x) {
    m.package().put("word/styles.xml",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:styles "
                    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>",
                    "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
    m.package().add_rel(m.main_part(), "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles",
                        "styles.xml", false);
    x = m.related_xml("styles");
    if (!x) return "Hyperlink";
  }
  pugi::xml_node root = x->doc.document_element();
  // Only top-level w:style elements of type "character" are checked, and the name matches without
  // regard to case; the document's own styleId is returned, which can differ from the name.
  for (pugi::xml_node st = root.first_child(); st; st = st.next_sibling()) {
    if (!xml::is(x->ns, st, Ns::W, "style")) continue;
    if (std::string_view(xml::attr(x->ns, st, Ns::W, "type").value()) != "character") continue;
    pugi::xml_node name = xml::child(x->ns, st, Ns::W, "name");
    if (brv::ascii_equal_ci(xml::attr(x->ns, name, Ns::W, "val").value(), "Hyperlink"))
      return xml::attr(x->ns, st, Ns::W, "styleId").value();
  }
  // Each new element and attribute takes the prefix the styles part already maps to the W
  // namespace.
  auto q = [&](const char* l) { return xml::qname(x->ns, Ns::W, l); };
  pugi::xml_node st = root.append_child(q("style").c_str());
  st.append_attribute(q("type").c_str()) = "character";
  st.append_attribute(q("styleId").c_str()) = "Hyperlink";
  st.append_child(q("name").c_str()).append_attribute(q("val").c_str()) = "Hyperlink";
  st.append_child(q("uiPriority").c_str()).append_attribute(q("val").c_str()) = "99";
  st.append_child(q("unhideWhenUsed").c_str());
  pugi::xml_node rpr = st.append_child(q("rPr").c_str());
  // As the built-in style answered while the document lacked it.
  const std::string shown = m.styles().builtin_link_color(false);
  pugi::xml_node color = rpr.append_child(q("color").c_str());
  color.append_attribute(q("val").c_str()) = shown.c_str();
  // The theme colour is added only when a theme is loaded; the explicit val stays as the fallback
  // colour.
  if (m.theme().loaded()) color.append_attribute(q("themeColor").c_str()) = "hyperlink";
  rpr.append_child(q("u").c_str()).append_attribute(q("val").c_str()) = "single";
  // The styles part is marked for saving and the model is told styles changed, before the style id
  // goes back to the caller.
  m.package().mark_dirty(m.related_part("styles"));
  m.styles_changed();
  return "Hyperlink";
}

// rPr is prepended to the run and rStyle to rPr, as the WordprocessingML schema wants both first;
// an existing rStyle value is overwritten, so the run's former character style is replaced.
void set_run_style(const xml::NsMap& ns, pugi::xml_node r, const std::string& style) {
  pugi::xml_node rpr = xml::child(ns, r, Ns::W, "rPr");
  if (!rpr) rpr = r.prepend_child(xml::qname(ns, Ns::W, "rPr").c_str());
  pugi::xml_node st = xml::child(ns, rpr, Ns::W, "rStyle");
  if (!st) st = rpr.prepend_child(xml::qname(ns, Ns::W, "rStyle").c_str());
  pugi::xml_attribute v = xml::attr(ns, st, Ns::W, "val");
  if (!v) v = st.append_attribute(xml::qname(ns, Ns::W, "val").c_str());
  v.set_value(style.c_str());
}

// Recursion stops at each w:r, so runs nested in wrapper elements below the hyperlink are styled
// too, while nothing inside a run is walked.
void style_runs(const xml::NsMap& ns, pugi::xml_node n, const std::string& style) {
  if (xml::is(ns, n, Ns::W, "r")) {
    set_run_style(ns, n, style);
    return;
  }
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) style_runs(ns, c, style);
}

// Backslashes and double quotes get a backslash before them: a"b\c becomes "a\"b\\c" with the
// outer quotes added.
std::u16string quote(const std::u16string& s) {
  std::u16string out = u"\"";
  for (char16_t c : s) {
    if (c == u'\\' || c == u'"') out += u'\\';
    out += c;
  }
  return out + u"\"";
}

// Throws when a field's begin lies in [s, e) but its end does not, or the reverse, or when s or e
// falls in the field's code (after begin, up to the separator, or up to the end without one). E.g.
// begin 10, sep 20, end 30: s = 15 throws; [25, 28) is allowed, inside the result.
void check_no_field_cut(const Story& st, int32_t s, int32_t e) {
  for (const auto& f : st.fields) {
    bool b_in = f.begin >= s && f.begin < e, e_in = f.end >= s && f.end < e;
    if (b_in != e_in || (s > f.begin && s <= (f.sep >= 0 ? f.sep : f.end)) ||
        (e > f.begin && e <= (f.sep >= 0 ? f.sep : f.end)))
      throw_not_available("because the range cuts through a field.");
  }
}

// Field values carry the link's parts: rid feeds the r:id of a w:hyperlink, and address the field
// code, which has no relationship.
struct LinkTarget {
  std::string rid;  // the address's relationship ("": none)
  std::u16string address, sub_address, screen_tip, target;
};

// Whether [s, e) lies within one paragraph, before its mark: a w:hyperlink can hold it.
bool in_one_paragraph(const Story& st, int32_t s, int32_t e) {
  // e - 1 picks the paragraph of the last character; std::max keeps a collapsed range on s's own
  // paragraph. For a paragraph [0, 10), e = 9 passes and e = 10, which takes in the mark, fails.
  const int32_t pa = st.para_at(s), pb = st.para_at(std::max(s, e - 1));
  return pa == pb && e < st.paras[pa].end;
}

// Wraps the runs of [s, e), within one paragraph, in a w:hyperlink. Only the tree
// changes: the story is not read again, so positions before s stay valid for the next.
void wrap_in_hyperlink(model::DocModel& m, int sid, int32_t s, int32_t e, const LinkTarget& link,
                       const std::string& style) {
  const xml::NsMap& ns = *m.story(sid).ns;
  edit::InsertPoint pe = edit::locate(m, sid, e);
  edit::InsertPoint ps = edit::locate(m, sid, s);
  // The moved nodes are siblings from ps.before up to pe.before, so both points need the same
  // parent.
  if (ps.parent != pe.parent) throw_not_available("because the range crosses a structure.");
  pugi::xml_node parent = ps.parent;
  std::string hname = xml::qname(ns, Ns::W, "hyperlink");
  // A null ps.before means the start is at the parent's end: the hyperlink is appended and the
  // loop moves nothing into it.
  pugi::xml_node h = ps.before ? parent.insert_child_before(hname.c_str(), ps.before) : parent.append_child(hname.c_str());
  // Each node is moved after its next sibling is read, since append_move detaches it from the
  // parent's list.
  for (pugi::xml_node c = ps.before; c && c != pe.before;) {
    pugi::xml_node next = c.next_sibling();
    h.append_move(c);
    c = next;
  }
  if (!link.rid.empty()) h.append_attribute(xml::qname(ns, Ns::R, "id").c_str()) = link.rid.c_str();
  if (!link.sub_address.empty())
    h.append_attribute(xml::qname(ns, Ns::W, "anchor").c_str()) = brv::to_utf8(link.sub_address).c_str();
  if (!link.screen_tip.empty())
    h.append_attribute(xml::qname(ns, Ns::W, "tooltip").c_str()) = brv::to_utf8(link.screen_tip).c_str();
  if (!link.target.empty())
    h.append_attribute(xml::qname(ns, Ns::W, "tgtFrame").c_str()) = brv::to_utf8(link.target).c_str();
  // w:history="1" is set on every hyperlink made here, whatever the target.
  h.append_attribute(xml::qname(ns, Ns::W, "history").c_str()) = "1";
  style_runs(ns, h, style);
}

// A HYPERLINK field around [s, e), which spans paragraphs. Only the tree changes.
void insert_hyperlink_field(model::DocModel& m, int sid, int32_t s, int32_t e, const LinkTarget& link) {
  const xml::NsMap& ns = *m.story(sid).ns;
  // Each part is quoted and followed by a space: address doc.docx with sub-address top gives the
  // code HYPERLINK "doc.docx" \l "top" with spaces around it.
  std::u16string code = u" HYPERLINK ";
  if (!link.address.empty()) code += quote(link.address) + u" ";
  if (!link.sub_address.empty()) code += u"\\l " + quote(link.sub_address) + u" ";
  if (!link.screen_tip.empty()) code += u"\\o " + quote(link.screen_tip) + u" ";
  if (!link.target.empty()) code += u"\\t " + quote(link.target) + u" ";
  pugi::xml_document holder;
  pugi::xml_node rpr;
  // The run properties before s are copied into a local document so that every new field run gets
  // that same formatting.
  if (pugi::xml_node src = edit::rpr_before(m, sid, s)) rpr = holder.append_copy(src);
  edit::InsertPoint pe = edit::locate(m, sid, e);
  edit::InsertPoint ps = edit::locate(m, sid, s);
  auto fld = [&](const edit::InsertPoint& at, const char* kind) {
    pugi::xml_node r = edit::new_run(m, sid, at, rpr);
    r.append_child(xml::qname(ns, Ns::W, "fldChar").c_str())
        .append_attribute(xml::qname(ns, Ns::W, "fldCharType").c_str()) = kind;
  };
  // The end run goes in at e first; then begin, code and separate are added in that order at the
  // same start point, all ahead of the range's text.
  fld(pe, "end");
  fld(ps, "begin");
  pugi::xml_node ir = edit::new_run(m, sid, ps, rpr);
  pugi::xml_node instr = ir.append_child(xml::qname(ns, Ns::W, "instrText").c_str());
  // xml:space="preserve" keeps the code's leading and trailing spaces.
  instr.append_attribute("xml:space") = "preserve";
  instr.text().set(brv::to_utf8(code).c_str());
  fld(ps, "separate");
}

// After links were put into the story's tree at `starts` (ascending, positions as they
// were before): reads the story again once, lets each new link show its result and
// tells the ranges what moved. The index of each link's field, in the same order.
std::vector<int32_t> settle_links(model::DocModel& m, int sid, const std::vector<int32_t>& starts) {
  // The tree was changed with no story update, so one rebuild here reads every new link back into
  // the story.
  m.package().mark_dirty(m.story(sid).part);
  m.rebuild(sid);
  m.formatting_changed();
  Story& after = m.story(sid);
  std::vector<int32_t> indexes;
  indexes.reserve(starts.size());
  // Each link's code and end mark move the ones after it.
  int32_t shift = 0;
  for (int32_t s : starts) {
    const int32_t at = s + shift;
    // Fields are searched by begin; of several starting at the same position, the one with type 88
    // is taken.
    auto it = std::lower_bound(after.fields.begin(), after.fields.end(), at,
                               [](const story::FieldRec& f, int32_t v) { return f.begin < v; });
    while (it != after.fields.end() && it->begin == at && it->type != 88) ++it;
    if (it == after.fields.end() || it->begin != at)
      throw Error(4198, ErrorKind::Other, "Command failed: the hyperlink was not created.");
    it->show_codes = m.show_field_codes;
    const int32_t code = it->sep - it->begin + 1;
    // Ranges are told of the code inserted at the link's start and of its one-character end mark.
    m.adjust_insert(sid, at, code);
    m.adjust_insert(sid, it->end, 1);
    shift += code + 1;
    // The field's index within the rebuilt story's fields is what each Hyperlink is made from.
    indexes.push_back(static_cast<int32_t>(it - after.fields.begin()));
  }
  m.view_changed();
  m.content_changed();
  return indexes;
}

}  // namespace

std::shared_ptr<Hyperlink> Hyperlinks::Add(const std::shared_ptr<word::Range>& anchor, const std::u16string& address,
                                           const std::u16string& sub_address, const std::u16string& screen_tip,
                                           const std::u16string& text_to_display, const std::u16string& target) {
  if (m_->closed) throw_deleted();
  internal::check_editable(*m_);
  if (!anchor || anchor->model() != m_) throw_bad_value();
  model::DocModel& m = *m_;
  int sid = anchor->story_id();
  int32_t s = anchor->Start(), e = anchor->End();
  check_no_field_cut(m.story(sid), s, e);
  std::u16string shown = text_to_display;
  // A collapsed range with no display text shows the address, or the sub-address when the address
  // is empty.
  if (shown.empty() && s == e) shown = address.empty() ? sub_address : address;
  if (!shown.empty()) {
    // The range's text is replaced by the display text; e counts only the characters other than 13
    // and 7, so "ab\rc" gives e = s + 3.
    if (e > s) edit::delete_range(m, sid, s, e);
    edit::insert_text(m, sid, s, shown);
    e = s + static_cast<int32_t>(std::count_if(shown.begin(), shown.end(), [](char16_t c) { return c != 13 && c != 7; }));
  }
  std::string style = ensure_hyperlink_style(m);
  const std::string& part = m.story(sid).part;
  LinkTarget link{{}, address, sub_address, screen_tip, target};
  if (!address.empty()) {
    // The address becomes an external relationship of the story's part, and the R namespace is
    // declared there so the r:id attribute can be written.
    link.rid = m.package().add_rel(part, kHyperlinkRel, brv::to_utf8(address), true);
    if (pkg::XmlPart* x = m.package().xml(part)) xml::declare(x->ns, x->doc, Ns::R);
  }
  if (in_one_paragraph(m.story(sid), s, e))
    wrap_in_hyperlink(m, sid, s, e, link, style);
  else
    insert_hyperlink_field(m, sid, s, e, link);
  // One link is settled, and the Hyperlink is built on its field index.
  return std::make_shared<Hyperlink>(m_, sid, settle_links(m, sid, {s}).front());
}

// Links must be ordered and may not overlap, though they may touch: [0, 5) then [5, 9) passes,
// while [0, 6) then [5, 9) and any start past its end throw.
void Hyperlinks::AddEach(const word::Range& within, const std::vector<LinkSpan>& links) {
  if (m_->closed) throw_deleted();
  internal::check_editable(*m_);
  if (within.model() != m_) throw_bad_value();
  if (links.empty()) return;
  for (size_t i = 0; i < links.size(); ++i)
    if (links[i].start > links[i].end || (i > 0 && links[i].start < links[i - 1].end)) throw_bad_value();
  model::DocModel& m = *m_;
  const int sid = within.story_id();
  std::vector<int32_t> cuts;
  for (const LinkSpan& l : links) cuts.insert(cuts.end(), {l.start, l.end});
  // The text is split at every link boundary in one pass before any link is wrapped.
  edit::split_texts_at(m, sid, std::move(cuts));
  const std::string style = ensure_hyperlink_style(m);
  const std::string part = m.story(sid).part;
  std::vector<std::string> targets;
  for (const LinkSpan& l : links)
    if (!l.address.empty()) targets.push_back(brv::to_utf8(l.address));
  // Relationship ids come back in link order for the links that have an address; the backward walk
  // takes them from the back with --rid.
  std::vector<std::string> rids = m.package().add_rels(part, kHyperlinkRel, targets, true);
  if (!rids.empty())
    if (pkg::XmlPart* x = m.package().xml(part)) xml::declare(x->ns, x->doc, Ns::R);
  // From the last to the first, so that the positions of the ones not yet wrapped stay
  // valid; the story is read again once, and before a link that touches the ones
  // already wrapped (its end would be found inside them).
  std::vector<int32_t> pending;  // starts of the wrapped links, the last first
  // pending is filled from the last link back, so it is reversed into the ascending order
  // settle_links expects.
  const auto settle = [&] {
    if (pending.empty()) return;
    std::reverse(pending.begin(), pending.end());
    settle_links(m, sid, pending);
    pending.clear();
  };
  size_t rid = rids.size();
  try {
    for (size_t i = links.size(); i-- > 0;) {
      const LinkSpan& l = links[i];
      const LinkTarget link{l.address.empty() ? std::string() : rids[--rid], l.address, {}, {}, {}};
      // pending.back() is the lowest wrapped start: a link ending at or past it, e.g. [30, 40)
      // before a wrapped link at 40, needs the story read again first.
      if (!pending.empty() && l.end >= pending.back()) settle();
      const Story& st = m.story(sid);
      check_no_field_cut(st, l.start, l.end);
      if (in_one_paragraph(st, l.start, l.end)) {
        wrap_in_hyperlink(m, sid, l.start, l.end, link, style);
        pending.push_back(l.start);
      } else {
        // A field link is placed on a freshly read story and settled on its own at once.
        settle();
        insert_hyperlink_field(m, sid, l.start, l.end, link);
        settle_links(m, sid, {l.start});
      }
    }
  } catch (const Error&) {
    // The links wrapped so far stay, read into the story, as separate Adds would leave them.
    settle();
    throw;
  }
  settle();
}

}  // namespace word
