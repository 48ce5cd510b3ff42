// Floating shapes: delete, convert to inline, convert text boxes to frames; the text boxes
// of inline drawings placed after their paragraphs.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/strings.h"
#include "word/xml/vml_style.h"
#include "word/edit/edit.h"
#include "word/om/constants.h"
#include "word/om/document.h"
#include "word/om/format_objects.h"
#include "word/om/group_shapes.h"
#include "word/om/resolve.h"

namespace word {

using story::Story;
using xml::Ns;

namespace {

const void* anchor_key(const story::AnchorRec& r) { return r.node.internal_object(); }

// The element to remove or replace for a floating object: the w:drawing /
// w:pict / w:object, or the mc:AlternateContent that holds it.
pugi::xml_node outer_item(const xml::NsMap& ns, pugi::xml_node container) {
  pugi::xml_node p = container.parent();
  if (xml::is(ns, p, Ns::MC, "Choice") || xml::is(ns, p, Ns::MC, "Fallback")) return p.parent();
  return container;
}

void remove_with_run(const xml::NsMap& ns, pugi::xml_node item) {
  pugi::xml_node r = item.parent();
  r.remove_child(item);
  if (!xml::is(ns, r, Ns::W, "r")) return;
  for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && !xml::is(ns, c, Ns::W, "rPr")) return;
  r.parent().remove_child(r);
}

// Removes the positioning parts of a VML style.
std::string inline_vml_style(const std::string& style) {
  static const char* drop[] = {"position", "left", "top", "margin-left", "margin-top", "z-index"};
  std::string out;
  size_t pos = 0;
  while (pos <= style.size()) {
    size_t semi = style.find(';', pos);
    if (semi == std::string::npos) semi = style.size();
    std::string decl = style.substr(pos, semi - pos);
    pos = semi + 1;
    size_t colon = decl.find(':');
    std::string key = decl.substr(0, colon);
    key.erase(0, key.find_first_not_of(' '));
    key.erase(key.find_last_not_of(' ') + 1);
    bool skip = decl.empty() || key.rfind("mso-position-", 0) == 0 || key.rfind("mso-wrap-", 0) == 0;
    for (const char* d : drop) skip = skip || key == d;
    if (skip) continue;
    if (!out.empty()) out += ';';
    out += decl;
  }
  return out;
}

double emu_attr(pugi::xml_node n, const char* name) { return std::atof(n.attribute(name).value()); }

std::string twips_of_emu(double emu) { return std::to_string(static_cast<long long>(std::llround(emu / 635.0))); }


std::string vml_value(const std::string& style, const char* key) {
  std::string k = std::string(key) + ":";
  size_t p = style.find(k);
  if (p == std::string::npos) return {};
  size_t e = style.find(';', p);
  std::string v = style.substr(p + k.size(), e == std::string::npos ? std::string::npos : e - p - k.size());
  v.erase(0, v.find_first_not_of(' '));
  return v;
}

// Whether a floating drawing covers an area: an inline drawing is drawn into its box, and a
// line of no height or width has none.
bool has_area(const xml::NsMap& ns, pugi::xml_node node) {
  if (xml::is(ns, node, Ns::WP, "anchor")) {
    const pugi::xml_node ext = xml::child(ns, node, Ns::WP, "extent");
    return emu_attr(ext, "cx") > 0 && emu_attr(ext, "cy") > 0;
  }
  const std::string style = node.attribute("style").value();
  return xml::vml_style_length(style, "width") > 0 && xml::vml_style_length(style, "height") > 0;
}

}  // namespace

void Shape::Delete() {
  model::DocModel& m = *ref_.model;
  internal::check_editable(m);
  const int story = ref_.story;
  Story& s = m.story(story);
  const auto& a = s.anchors[internal::resolve(ref_, s.anchors, anchor_key)];
  if (member_) {
    pugi::xml_node member = member_node();
    member.parent().remove_child(member);
  } else {
    remove_with_run(*s.ns, outer_item(*s.ns, a.container));
  }
  m.package().mark_dirty(s.part);
  // The main text's text boxes have their text in the text-frame story.
  int frames = story == 0 ? m.text_frame_story() : -1;
  m.rebuild(story);
  m.formatting_changed();
  if (frames >= 0) m.collapse_all(frames);
  m.content_changed();
}

std::shared_ptr<InlineShape> Shape::ConvertToInlineShape() {
  model::DocModel& m = *ref_.model;
  internal::check_editable(m);
  // Text boxes become frames; a member goes with its group.
  int32_t type = Type();
  if (type == wd::msoTextBox || member_) throw_not_available("for this type of shape.");
  const bool picture = type == wd::msoEmbeddedOLEObject || type == wd::msoLinkedOLEObject ||
                       type == wd::msoLinkedPicture || type == wd::msoPicture;
  const int story = ref_.story;
  Story& s = m.story(story);
  const xml::NsMap& ns = *s.ns;
  const auto a = s.anchors[internal::resolve(ref_, s.anchors, anchor_key)];
  if (!picture && !has_area(ns, a.node)) throw_not_available("because the drawing has no size.");
  pugi::xml_node outer = outer_item(ns, a.container);
  if (picture && outer != a.container) {
    // The converted Choice replaces the whole mc:AlternateContent. A drawing keeps it: the
    // picture code draws the Fallback where it cannot draw the Choice.
    outer.parent().insert_move_before(a.container, outer);
    outer.parent().remove_child(outer);
  }
  if (xml::is(ns, a.node, Ns::WP, "anchor")) {
    pugi::xml_node n = a.node;
    static const char* keep[] = {"extent", "effectExtent", "docPr", "cNvGraphicFramePr", "graphic"};
    for (pugi::xml_node c = n.first_child(); c;) {
      pugi::xml_node next = c.next_sibling();
      std::string_view ln = xml::local_name(c.name());
      bool kept = false;
      for (const char* k : keep) kept = kept || ln == k;
      if (!kept) n.remove_child(c);
      c = next;
    }
    for (pugi::xml_attribute at = n.first_attribute(); at;) {
      pugi::xml_attribute next = at.next_attribute();
      std::string_view an = at.name();
      bool keep_attr = an.rfind("dist", 0) == 0 || an.find("anchorId") != std::string_view::npos ||
                       an.find("editId") != std::string_view::npos;
      if (!keep_attr) n.remove_attribute(at);
      at = next;
    }
    for (const char* d : {"distT", "distB", "distL", "distR"}) {
      if (!n.attribute(d)) n.append_attribute(d);
      n.attribute(d).set_value("0");
    }
    n.set_name(xml::qname(ns, Ns::WP, "inline").c_str());
  } else {
    pugi::xml_node shape = a.node;
    std::string style = inline_vml_style(shape.attribute("style").value());
    shape.attribute("style").set_value(style.c_str());
    for (pugi::xml_node c = shape.first_child(); c;) {
      pugi::xml_node next = c.next_sibling();
      if (xml::is(ns, c, Ns::W10, "wrap") || xml::is(ns, c, Ns::W10, "anchorlock")) shape.remove_child(c);
      c = next;
    }
  }
  const void* key = a.node.internal_object();
  int32_t pos = a.pos;
  m.package().mark_dirty(s.part);
  m.rebuild(story);
  m.formatting_changed();
  m.adjust_insert(story, pos, 1);
  m.content_changed();
  Story& ns2 = m.story(story);
  for (size_t i = 0; i < ns2.inlines.size(); ++i)
    if (ns2.inlines[i].node.internal_object() == key)
      return std::make_shared<InlineShape>(ref_.model, story, static_cast<int32_t>(i));
  throw Error(4198, ErrorKind::Other, "Command failed: the shape was not converted.");
}

namespace {

using FrameProps = std::vector<std::pair<std::string, std::string>>;

// Frame properties from the floating drawing or the VML style.
FrameProps anchor_frame_props(const xml::NsMap& ns, const story::AnchorRec& a) {
  FrameProps fp;
  if (xml::is(ns, a.node, Ns::WP, "anchor")) {
    pugi::xml_node ext = xml::child(ns, a.node, Ns::WP, "extent");
    fp.push_back({"w", twips_of_emu(emu_attr(ext, "cx"))});
    fp.push_back({"h", twips_of_emu(emu_attr(ext, "cy"))});
    bool autofit = a.node.find_node([&](pugi::xml_node d) { return xml::is(ns, d, Ns::A, "spAutoFit"); });
    fp.push_back({"hRule", autofit ? "atLeast" : "exact"});
    auto rel = [](std::string_view v) -> std::string { return v == "page" ? "page" : v == "margin" ? "margin" : "text"; };
    pugi::xml_node ph = xml::child(ns, a.node, Ns::WP, "positionH"), pv = xml::child(ns, a.node, Ns::WP, "positionV");
    fp.push_back({"hAnchor", rel(ph.attribute("relativeFrom").value())});
    fp.push_back({"vAnchor", rel(pv.attribute("relativeFrom").value())});
    if (auto off = xml::child(ns, ph, Ns::WP, "posOffset")) fp.push_back({"x", twips_of_emu(std::atof(off.text().get()))});
    else if (auto al = xml::child(ns, ph, Ns::WP, "align")) fp.push_back({"xAlign", al.text().get()});
    if (auto off = xml::child(ns, pv, Ns::WP, "posOffset")) fp.push_back({"y", twips_of_emu(std::atof(off.text().get()))});
    else if (auto al = xml::child(ns, pv, Ns::WP, "align")) fp.push_back({"yAlign", al.text().get()});
    std::string wrap = "around";
    if (xml::child(ns, a.node, Ns::WP, "wrapTopAndBottom")) wrap = "notBeside";
    if (xml::child(ns, a.node, Ns::WP, "wrapNone")) wrap = "none";
    fp.push_back({"wrap", wrap});
    fp.push_back({"hSpace", twips_of_emu(std::max(emu_attr(a.node, "distL"), emu_attr(a.node, "distR")))});
    fp.push_back({"vSpace", twips_of_emu(std::max(emu_attr(a.node, "distT"), emu_attr(a.node, "distB")))});
  } else {
    std::string style = a.node.attribute("style").value();
    auto tw = [](float pt) { return std::to_string(static_cast<long long>(std::lround(pt * 20))); };
    fp.push_back({"w", tw(xml::vml_style_length(style, "width"))});
    fp.push_back({"h", tw(xml::vml_style_length(style, "height"))});
    fp.push_back({"hRule", style.find("mso-fit-shape-to-text:t") != std::string::npos ? "atLeast" : "exact"});
    auto rel = [](const std::string& v) -> std::string { return v == "page" ? "page" : v == "margin" ? "margin" : "text"; };
    fp.push_back({"hAnchor", rel(vml_value(style, "mso-position-horizontal-relative"))});
    fp.push_back({"vAnchor", rel(vml_value(style, "mso-position-vertical-relative"))});
    fp.push_back({"x", tw(xml::vml_style_length(style, "margin-left"))});
    fp.push_back({"y", tw(xml::vml_style_length(style, "margin-top"))});
    fp.push_back({"wrap", "around"});
  }
  return fp;
}

void set_prop(FrameProps& fp, const std::string& key, std::string value) {
  for (auto& [k, v] : fp)
    if (k == key) {
      v = std::move(value);
      return;
    }
  fp.push_back({key, std::move(value)});
}

void set_frame(const xml::NsMap& ns, pugi::xml_node p, const FrameProps& fp) {
  pugi::xml_node ppr = xml::child(ns, p, Ns::W, "pPr");
  if (!ppr) ppr = p.prepend_child(xml::qname(ns, Ns::W, "pPr").c_str());
  if (pugi::xml_node old = xml::child(ns, ppr, Ns::W, "framePr")) ppr.remove_child(old);
  pugi::xml_node f =
      xml::insert_ordered(ns, ppr, Ns::W, "framePr", {"pStyle", "keepNext", "keepLines", "pageBreakBefore"});
  for (const auto& [k, v] : fp) f.append_attribute(xml::qname(ns, Ns::W, k.c_str()).c_str()) = v.c_str();
}

// Frames the paragraphs of one block of a text box: a paragraph, or those of a content
// control or custom XML around blocks. Tables stay as they are (a frame holds paragraphs).
void frame_block(const xml::NsMap& ns, pugi::xml_node block, const FrameProps& fp, pugi::xml_node& first,
                 int depth = 0) {
  if (depth > 32) return;
  if (xml::is(ns, block, Ns::W, "p")) {
    set_frame(ns, block, fp);
    if (!first) first = block;
  } else if (xml::is(ns, block, Ns::W, "sdt")) {
    frame_block(ns, xml::child(ns, block, Ns::W, "sdtContent"), fp, first, depth + 1);
  } else if (xml::is(ns, block, Ns::W, "sdtContent") || xml::is(ns, block, Ns::W, "customXml")) {
    for (pugi::xml_node c = block.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element) frame_block(ns, c, fp, first, depth + 1);
  }
}

bool has_blocks(pugi::xml_node box) {
  for (pugi::xml_node c = box.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return true;
  return false;
}

// Moves the whole content of a text box (Box: its w:txbxContent) into Parent before Before
// (at the end when Before is null), in its order: paragraphs, tables, content controls and
// the rest. With FP, its paragraphs outside tables stand in a frame of those properties.
// Answers the first framed paragraph (none without FP, or when the box holds only tables).
pugi::xml_node move_box_content(const xml::NsMap& ns, pugi::xml_node box, pugi::xml_node parent,
                                pugi::xml_node before, const FrameProps* fp) {
  pugi::xml_node first;
  for (pugi::xml_node c = box.first_child(); c;) {
    const pugi::xml_node next = c.next_sibling();
    if (c.type() == pugi::node_element) {
      const pugi::xml_node moved = before ? parent.insert_move_before(c, before) : parent.append_move(c);
      if (fp) frame_block(ns, moved, *fp, first);
    }
    c = next;
  }
  return first;
}

// Moves the content of a text box before the anchor's paragraph, its paragraphs as frames,
// removes Item (the drawing, or a member of a group) and answers the first frame; none
// when the box held only tables, which then stand before the paragraph as they are.
std::shared_ptr<Frame> box_to_frames(model::DocModel& m, const ModelPtr& model, const story::AnchorRec& a,
                                     pugi::xml_node txbx, const FrameProps& fp, pugi::xml_node item,
                                     bool remove_run) {
  Story& s = m.story(0);
  const xml::NsMap& ns = *s.ns;
  pugi::xml_node anchor_para = s.paras[std::min<int32_t>(a.para, static_cast<int32_t>(s.paras.size()) - 1)].node;
  const bool empty = !has_blocks(txbx);
  const pugi::xml_node first_moved = move_box_content(ns, txbx, anchor_para.parent(), anchor_para, &fp);
  if (remove_run) remove_with_run(ns, item);
  else item.parent().remove_child(item);
  m.package().mark_dirty(s.part);
  edit::finish_bulk(m);
  if (empty) throw Error(4198, ErrorKind::Other, "Command failed: the text box is empty.");
  if (!first_moved) return nullptr;
  Story& after = m.story(0);
  int32_t first = -1;
  for (size_t i = 0; i < after.paras.size(); ++i)
    if (after.paras[i].node == first_moved) first = static_cast<int32_t>(i);
  if (first < 0) throw Error(4198, ErrorKind::Other, "Command failed: no frame was made.");
  auto frames = std::make_shared<word::Frames>(model, 0, after.paras[first].start, after.paras[first].start, false);
  if (frames->Count() == 0) throw Error(4198, ErrorKind::Other, "Command failed: no frame was made.");
  return frames->Item(1);
}

}  // namespace

std::shared_ptr<Frame> Shape::ConvertToFrame() {
  model::DocModel& m = *ref_.model;
  internal::check_editable(m);
  if (Type() != wd::msoTextBox) throw_not_available("for this type of shape.");
  // Frames are made in the main text only.
  if (ref_.story != 0) throw_not_available("for a shape outside the main text.");
  if (member_) return member_to_frame();
  Story& s = m.story(0);
  const xml::NsMap& ns = *s.ns;
  const auto a = s.anchors[internal::resolve(ref_, s.anchors, anchor_key)];
  if (!a.txbx) throw_not_available("because the text box is linked.");
  return box_to_frames(m, ref_.model, a, a.txbx, anchor_frame_props(ns, a), outer_item(ns, a.container), true);
}

// A text box of a group becomes frames at its own place in the group's frame; the rest of
// the group stays.
std::shared_ptr<Frame> Shape::member_to_frame() {
  model::DocModel& m = *ref_.model;
  Story& s = m.story(0);
  const xml::NsMap& ns = *s.ns;
  const auto a = s.anchors[internal::resolve(ref_, s.anchors, anchor_key)];
  pugi::xml_node member = member_node();
  pugi::xml_node txbx = internal::member_text_box(ns, member);
  if (!txbx) throw_not_available("because the text box is linked.");
  FrameProps fp = anchor_frame_props(ns, a);
  if (auto box = internal::member_box(ns, a.node, member)) {
    auto tw = [](double pt) { return std::to_string(static_cast<long long>(std::llround(pt * 20))); };
    auto offset = [&](const char* key) -> double {
      for (const auto& [k, v] : fp)
        if (k == key) return std::atof(v.c_str()) / 20;
      return 0;
    };
    set_prop(fp, "w", tw(box->w));
    set_prop(fp, "h", tw(box->h));
    const bool fits = member.find_node([&](pugi::xml_node d) { return xml::is(ns, d, Ns::A, "spAutoFit"); }) ||
                      std::string(member.attribute("style").value()).find("mso-fit-shape-to-text:t") != std::string::npos;
    set_prop(fp, "hRule", fits ? "atLeast" : "exact");
    // A group placed by alignment keeps it; one placed by offset moves each box to its place.
    bool aligned_x = false, aligned_y = false;
    for (const auto& [k, v] : fp) aligned_x = aligned_x || k == "xAlign", aligned_y = aligned_y || k == "yAlign";
    if (!aligned_x) set_prop(fp, "x", tw(offset("x") + box->x));
    if (!aligned_y) set_prop(fp, "y", tw(offset("y") + box->y));
  }
  return box_to_frames(m, ref_.model, a, txbx, fp, member, false);
}

namespace {

const void* inline_key(const story::InlineRec& r) { return r.node.internal_object(); }

// The text box content of an inline drawing that is a text box and nothing else, or none:
// Word's text box (a shape marked as one, the VML text box type), or a shape that draws no
// outline of its own (neither fill nor line, or a VML shape without a path) so that its
// text is all it shows. WordArt is drawn, not a text box; so is a shape with its text in a
// fill or outline.
pugi::xml_node lone_text_box(const xml::NsMap& ns, pugi::xml_node node) {
  if (xml::ns_of(ns, node) == Ns::V) {
    const std::string_view name = xml::local_name(node.name());
    if (name == "group" || xml::child(ns, node, Ns::V, "textpath")) return {};
    const pugi::xml_node box = internal::member_text_box(ns, node);
    const std::string_view type = node.attribute("type").value();
    const bool pathless = name == "shape" && type.empty() && !*node.attribute("path").value();
    const bool bare = !xml::vml_on(node.attribute("filled").value(), true) &&
                      !xml::vml_on(node.attribute("stroked").value(), true);
    const bool text_box = std::string_view(xml::attr(ns, node, Ns::O, "spt").value()) == "202" ||
                          type.ends_with("_x0000_t202") || pathless || bare;
    return text_box ? box : pugi::xml_node();
  }
  if (!xml::is(ns, node, Ns::WP, "inline")) return {};
  const pugi::xml_node data = xml::child(ns, xml::child(ns, node, Ns::A, "graphic"), Ns::A, "graphicData");
  const pugi::xml_node wsp = xml::child(ns, data, Ns::Wps, "wsp");
  const pugi::xml_node body = xml::child(ns, wsp, Ns::Wps, "bodyPr");
  if (!wsp || xml::child(ns, body, Ns::A, "prstTxWarp") || xml::on_off(body.attribute("fromWordArt").value(), false))
    return {};
  const pugi::xml_node props = xml::child(ns, wsp, Ns::Wps, "spPr");
  const bool marked = xml::on_off(xml::child(ns, wsp, Ns::Wps, "cNvSpPr").attribute("txBox").value(), false);
  const bool bare =
      xml::child(ns, props, Ns::A, "noFill") && xml::child(ns, xml::child(ns, props, Ns::A, "ln"), Ns::A, "noFill");
  return marked || bare ? internal::member_text_box(ns, wsp) : pugi::xml_node();
}

// Whether a paragraph holds nothing but its properties (no section break among them).
bool holds_nothing(const xml::NsMap& ns, pugi::xml_node p) {
  for (pugi::xml_node c = p.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element || xml::is(ns, c, Ns::W, "proofErr")) continue;
    if (!xml::is(ns, c, Ns::W, "pPr") || xml::child(ns, c, Ns::W, "sectPr")) return false;
  }
  return true;
}

}  // namespace

int32_t InlineShape::PlaceTextBoxesAfter() {
  model::DocModel& m = *ref_.model;
  internal::check_editable(m);
  Story& s = m.story(ref_.story);
  const xml::NsMap& ns = *s.ns;
  const story::InlineRec r = s.inlines[internal::resolve(ref_, s.inlines, inline_key)];
  pugi::xml_node para = r.container;
  while (para && !xml::is(ns, para, Ns::W, "p")) para = para.parent();
  if (!para) return 0;
  // Each text box with the node that goes when its content has left.
  std::vector<std::pair<pugi::xml_node, pugi::xml_node>> boxes;
  bool whole = false;
  if (pugi::xml_node box = lone_text_box(ns, r.node)) {
    boxes.push_back({box, {}});
    whole = true;
  } else {
    for (pugi::xml_node member : internal::group_members(ns, r.node))
      if (internal::member_type(ns, member) == wd::msoTextBox)
        if (pugi::xml_node box = internal::member_text_box(ns, member)) boxes.push_back({box, member});
  }
  if (boxes.empty()) return 0;
  const pugi::xml_node before = para.next_sibling();
  for (const auto& [box, member] : boxes) {
    move_box_content(ns, box, para.parent(), before, nullptr);
    if (member) member.parent().remove_child(member);
  }
  // A drawing with nothing left to show goes, and with it a paragraph that held only the
  // drawing: the text takes its place (when it ends in a paragraph, as a cell must).
  if (whole || internal::group_members(ns, r.node).empty()) {
    remove_with_run(ns, outer_item(ns, r.container));
    const pugi::xml_node last = before ? before.previous_sibling() : para.parent().last_child();
    if (last != para && xml::is(ns, last, Ns::W, "p") && holds_nothing(ns, para)) para.parent().remove_child(para);
  }
  m.package().mark_dirty(s.part);
  edit::finish_bulk(m);
  return static_cast<int32_t>(boxes.size());
}

}  // namespace word
