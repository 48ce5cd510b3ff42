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

const char* kHyperlinkRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

// The id of the "Hyperlink" character style, created when the document lacks it.
std::string ensure_hyperlink_style(model::DocModel& m) {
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
  for (pugi::xml_node st = root.first_child(); st; st = st.next_sibling()) {
    if (!xml::is(x->ns, st, Ns::W, "style")) continue;
    if (std::string_view(xml::attr(x->ns, st, Ns::W, "type").value()) != "character") continue;
    pugi::xml_node name = xml::child(x->ns, st, Ns::W, "name");
    if (brv::ascii_equal_ci(xml::attr(x->ns, name, Ns::W, "val").value(), "Hyperlink"))
      return xml::attr(x->ns, st, Ns::W, "styleId").value();
  }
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
  if (m.theme().loaded()) color.append_attribute(q("themeColor").c_str()) = "hyperlink";
  rpr.append_child(q("u").c_str()).append_attribute(q("val").c_str()) = "single";
  m.package().mark_dirty(m.related_part("styles"));
  m.styles_changed();
  return "Hyperlink";
}

void set_run_style(const xml::NsMap& ns, pugi::xml_node r, const std::string& style) {
  pugi::xml_node rpr = xml::child(ns, r, Ns::W, "rPr");
  if (!rpr) rpr = r.prepend_child(xml::qname(ns, Ns::W, "rPr").c_str());
  pugi::xml_node st = xml::child(ns, rpr, Ns::W, "rStyle");
  if (!st) st = rpr.prepend_child(xml::qname(ns, Ns::W, "rStyle").c_str());
  pugi::xml_attribute v = xml::attr(ns, st, Ns::W, "val");
  if (!v) v = st.append_attribute(xml::qname(ns, Ns::W, "val").c_str());
  v.set_value(style.c_str());
}

void style_runs(const xml::NsMap& ns, pugi::xml_node n, const std::string& style) {
  if (xml::is(ns, n, Ns::W, "r")) {
    set_run_style(ns, n, style);
    return;
  }
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) style_runs(ns, c, style);
}

std::u16string quote(const std::u16string& s) {
  std::u16string out = u"\"";
  for (char16_t c : s) {
    if (c == u'\\' || c == u'"') out += u'\\';
    out += c;
  }
  return out + u"\"";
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
  {
    const Story& st = m.story(sid);
    for (const auto& f : st.fields) {
      bool b_in = f.begin >= s && f.begin < e, e_in = f.end >= s && f.end < e;
      if (b_in != e_in || (s > f.begin && s <= (f.sep >= 0 ? f.sep : f.end)) ||
          (e > f.begin && e <= (f.sep >= 0 ? f.sep : f.end)))
        throw_not_available("because the range cuts through a field.");
    }
  }
  std::u16string shown = text_to_display;
  if (shown.empty() && s == e) shown = address.empty() ? sub_address : address;
  if (!shown.empty()) {
    if (e > s) edit::delete_range(m, sid, s, e);
    edit::insert_text(m, sid, s, shown);
    e = s + static_cast<int32_t>(std::count_if(shown.begin(), shown.end(), [](char16_t c) { return c != 13 && c != 7; }));
  }
  std::string style = ensure_hyperlink_style(m);
  Story& st = m.story(sid);
  const xml::NsMap& ns = *st.ns;
  std::string rid;
  if (!address.empty()) rid = m.package().add_rel(st.part, kHyperlinkRel, brv::to_utf8(address), true);
  int32_t pa = st.para_at(s), pb = st.para_at(std::max(s, e - 1));
  bool single = pa == pb && e < st.paras[pa].end;
  if (single) {
    edit::InsertPoint pe = edit::locate(m, sid, e);
    edit::InsertPoint ps = edit::locate(m, sid, s);
    if (ps.parent != pe.parent) throw_not_available("because the range crosses a structure.");
    pugi::xml_node parent = ps.parent;
    std::string hname = xml::qname(ns, Ns::W, "hyperlink");
    pugi::xml_node h = ps.before ? parent.insert_child_before(hname.c_str(), ps.before) : parent.append_child(hname.c_str());
    for (pugi::xml_node c = ps.before; c && c != pe.before;) {
      pugi::xml_node next = c.next_sibling();
      h.append_move(c);
      c = next;
    }
    if (!rid.empty()) h.append_attribute(xml::qname(ns, Ns::R, "id").c_str()) = rid.c_str();
    if (!sub_address.empty()) h.append_attribute(xml::qname(ns, Ns::W, "anchor").c_str()) = brv::to_utf8(sub_address).c_str();
    if (!screen_tip.empty()) h.append_attribute(xml::qname(ns, Ns::W, "tooltip").c_str()) = brv::to_utf8(screen_tip).c_str();
    if (!target.empty()) h.append_attribute(xml::qname(ns, Ns::W, "tgtFrame").c_str()) = brv::to_utf8(target).c_str();
    h.append_attribute(xml::qname(ns, Ns::W, "history").c_str()) = "1";
    style_runs(ns, h, style);
  } else {
    std::u16string code = u" HYPERLINK ";
    if (!address.empty()) code += quote(address) + u" ";
    if (!sub_address.empty()) code += u"\\l " + quote(sub_address) + u" ";
    if (!screen_tip.empty()) code += u"\\o " + quote(screen_tip) + u" ";
    if (!target.empty()) code += u"\\t " + quote(target) + u" ";
    pugi::xml_document holder;
    pugi::xml_node rpr;
    if (pugi::xml_node src = edit::rpr_before(m, sid, s)) rpr = holder.append_copy(src);
    edit::InsertPoint pe = edit::locate(m, sid, e);
    edit::InsertPoint ps = edit::locate(m, sid, s);
    auto fld = [&](const edit::InsertPoint& at, const char* kind) {
      pugi::xml_node r = edit::new_run(m, sid, at, rpr);
      r.append_child(xml::qname(ns, Ns::W, "fldChar").c_str())
          .append_attribute(xml::qname(ns, Ns::W, "fldCharType").c_str()) = kind;
    };
    fld(pe, "end");
    fld(ps, "begin");
    pugi::xml_node ir = edit::new_run(m, sid, ps, rpr);
    pugi::xml_node instr = ir.append_child(xml::qname(ns, Ns::W, "instrText").c_str());
    instr.append_attribute("xml:space") = "preserve";
    instr.text().set(brv::to_utf8(code).c_str());
    fld(ps, "separate");
  }
  m.package().mark_dirty(st.part);
  m.rebuild(sid);
  m.formatting_changed();
  Story& after = m.story(sid);
  for (size_t i = 0; i < after.fields.size(); ++i) {
    auto& f = after.fields[i];
    if (f.begin != s || f.type != 88) continue;
    f.show_codes = m.show_field_codes;
    m.adjust_insert(sid, s, f.sep - f.begin + 1);
    m.adjust_insert(sid, f.end, 1);
    m.view_changed();
    m.content_changed();
    return std::make_shared<Hyperlink>(m_, sid, static_cast<int32_t>(i));
  }
  throw Error(4198, ErrorKind::Other, "Command failed: the hyperlink was not created.");
}

}  // namespace word
