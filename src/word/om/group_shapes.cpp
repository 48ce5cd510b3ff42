/*
 * Finds the shapes inside a DrawingML or VML group and places each one in points within the
 * drawing's frame. top_group chooses the group element from a wp:anchor, wp:inline or v:group
 * node. collect walks it depth-first, descending into nested groups and into the chosen branch of
 * mc:AlternateContent, with limits on depth and member count. member_box maps a member's own
 * coordinates outward through the child space of each enclosing group until it reaches the top
 * group. GroupShapes rebuilds the member list from the model on every call and identifies each
 * member by its XML node's internal object pointer.
 */
#include "word/om/group_shapes.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "word/format/values.h"
#include "word/om/constants.h"
#include "word/om/document.h"
#include "word/om/resolve.h"
#include "word/xml/vml_style.h"

namespace word::internal {

using xml::Ns;

namespace {

// With the top group at depth 0, nested levels 1 to 16 are walked, and anything at depth 17 is
// dropped without error.
constexpr int kMaxGroupDepth = 16;
// Caps the total number of members gathered across all nesting levels, because every recursive
// call appends to the same vector.
constexpr std::size_t kMaxGroupMembers = 5000;

// A v:group is walked as a group, not collected as a member, because it is absent from the kShapes
// list in vml_member.
bool vml_group(const xml::NsMap& ns, pugi::xml_node n) { return xml::is(ns, n, Ns::V, "group"); }
bool dml_group(const xml::NsMap& ns, pugi::xml_node n) {
  return xml::is(ns, n, Ns::Wpg, "wgp") || xml::is(ns, n, Ns::Wpg, "grpSp");
}

// Only elements in the VML namespace whose local name appears in kShapes count as members.
bool vml_member(const xml::NsMap& ns, pugi::xml_node n) {
  if (xml::ns_of(ns, n) != Ns::V) return false;
  static const std::string_view kShapes[] = {"shape", "rect", "roundrect", "oval", "line",
                                             "polyline", "arc", "curve", "image"};
  const std::string_view name = xml::local_name(n.name());
  for (std::string_view s : kShapes)
    if (name == s) return true;
  return false;
}

bool dml_member(const xml::NsMap& ns, pugi::xml_node n) {
  return xml::is(ns, n, Ns::Wps, "wsp") || xml::is(ns, n, Ns::Pic, "pic") || xml::is(ns, n, Ns::Wpg, "graphicFrame");
}

// Appends members in document order. Groups and AlternateContent branches recurse, and each
// recursion uses one depth level. The size check in the loop also stops inner calls, because they
// fill the same vector.
void collect(const xml::NsMap& ns, pugi::xml_node group, std::vector<pugi::xml_node>& out, int depth) {
  if (depth > kMaxGroupDepth) return;
  for (pugi::xml_node c = group.first_child(); c && out.size() < kMaxGroupMembers; c = c.next_sibling()) {
    // Skips text, comment and other non-element nodes.
    if (c.type() != pugi::node_element) continue;
    if (xml::is(ns, c, Ns::MC, "AlternateContent")) {
      if (pugi::xml_node branch = xml::choose_alternate(ns, c)) collect(ns, branch, out, depth + 1);
    } else if (dml_group(ns, c) || vml_group(ns, c)) {
      collect(ns, c, out, depth + 1);
    } else if (dml_member(ns, c) || vml_member(ns, c)) {
      out.push_back(c);
    }
  }
}

// The top group of a drawing: the wpg:wgp of a DrawingML drawing (or its canvas, whose
// shapes stand in the drawing's own space), or the VML group itself.
pugi::xml_node top_group(const xml::NsMap& ns, pugi::xml_node node) {
  // Any other node, or a drawing whose graphicData holds neither wgp nor wpc, gives a null node;
  // group_members then returns an empty list and member_box returns none.
  if (vml_group(ns, node)) return node;
  if (!xml::is(ns, node, Ns::WP, "anchor") && !xml::is(ns, node, Ns::WP, "inline")) return {};
  pugi::xml_node data = xml::child(ns, xml::child(ns, node, Ns::A, "graphic"), Ns::A, "graphicData");
  if (pugi::xml_node group = xml::child(ns, data, Ns::Wpg, "wgp")) return group;
  return xml::child(ns, data, Ns::Wpc, "wpc");
}

// The element's own offset and extent (x, y, w, h) and the offset and extent of its child space
// (cx, cy, cw, ch), all converted to points by emu_pt.
struct Xfrm {
  double x, y, w, h, cx, cy, cw, ch;
};

Xfrm dml_xfrm(const xml::NsMap& ns, pugi::xml_node props) {
  pugi::xml_node xfrm = xml::child(ns, props, Ns::A, "xfrm");
  const auto at = [&](const char* child, const char* a) {
    return emu_pt(xml::child(ns, xfrm, Ns::A, child).attribute(a).value());
  };
  return {at("off", "x"),   at("off", "y"),   at("ext", "cx"),   at("ext", "cy"),
          at("chOff", "x"), at("chOff", "y"), at("chExt", "cx"), at("chExt", "cy")};
}

// Parses "a,b" into two numbers, using the given default for any empty part. For example, "" gives
// (dx, dy), "500" gives (500, dy) and ",300" gives (dx, 300); non-numeric text parses as 0 through
// atof.
std::pair<double, double> pair_of(std::string_view v, double dx, double dy) {
  const std::string s(v);
  const std::size_t comma = s.find(',');
  const auto part = [](const std::string& t, double d) { return t.empty() ? d : std::atof(t.c_str()); };
  if (comma == std::string::npos) return {part(s, dx), dy};
  return {part(s.substr(0, comma), dx), part(s.substr(comma + 1), dy)};
}

// Rejects NaN or infinite values, negative sizes, and any coordinate or size of 1e7 points or
// more.
bool sane(const MemberBox& b) {
  return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.w) && std::isfinite(b.h) && std::fabs(b.x) < 1e7 &&
         std::fabs(b.y) < 1e7 && b.w >= 0 && b.h >= 0 && b.w < 1e7 && b.h < 1e7;
}

}  // namespace

std::vector<pugi::xml_node> group_members(const xml::NsMap& ns, pugi::xml_node node) {
  std::vector<pugi::xml_node> out;
  if (pugi::xml_node group = top_group(ns, node)) collect(ns, group, out, 0);
  return out;
}

// In the VML case each enclosing group maps the box with new = left + (old - origin) * width /
// coordsize. For example, with coordsize 1000, width 100pt and origin 0, a member at left 500
// lands at 50pt; an inner group at left 10 gives 60pt at the next level.
std::optional<MemberBox> member_box(const xml::NsMap& ns, pugi::xml_node node, pugi::xml_node member) {
  pugi::xml_node top = top_group(ns, node);
  if (!top) return std::nullopt;
  MemberBox b;
  if (vml_group(ns, top)) {
    const std::string style = member.attribute("style").value();
    b = {xml::vml_style_length(style, "left"), xml::vml_style_length(style, "top"),
         xml::vml_style_length(style, "width"), xml::vml_style_length(style, "height")};
    for (pugi::xml_node g = member.parent(); g; g = g.parent()) {
      if (!vml_group(ns, g)) {
        if (g == top) break;
        continue;
      }
      const std::string gs = g.attribute("style").value();
      // A missing coordsize is treated as 1000,1000, and a missing coordorigin as 0,0.
      const auto [cw, ch] = pair_of(g.attribute("coordsize").value(), 1000, 1000);
      const auto [ox, oy] = pair_of(g.attribute("coordorigin").value(), 0, 0);
      const double gw = xml::vml_style_length(gs, "width"), gh = xml::vml_style_length(gs, "height");
      // A zero or negative coordsize keeps the scale at 1 instead of dividing by it.
      const double sx = cw > 0 ? gw / cw : 1, sy = ch > 0 ? gh / ch : 1;
      // The top group's own place is the frame's; inner groups stand at their left and top.
      const double gx = g == top ? 0 : xml::vml_style_length(gs, "left");
      const double gy = g == top ? 0 : xml::vml_style_length(gs, "top");
      b = {gx + (b.x - ox) * sx, gy + (b.y - oy) * sy, b.w * sx, b.h * sy};
      if (g == top) break;
    }
  } else {
    pugi::xml_node props = xml::child(ns, member, Ns::Wps, "spPr");
    if (!props) props = xml::child(ns, member, Ns::Pic, "spPr");
    const Xfrm own = dml_xfrm(ns, props);
    b = {own.x, own.y, own.w, own.h};
    for (pugi::xml_node g = member.parent(); g; g = g.parent()) {
      // Ancestors that are not DrawingML groups are skipped without changing the box.
      if (!dml_group(ns, g)) continue;
      const Xfrm x = dml_xfrm(ns, xml::child(ns, g, Ns::Wpg, "grpSpPr"));
      double fw = x.w, fh = x.h, fx = x.x, fy = x.y;
      // The top group's child space is mapped onto the drawing's wp:extent at origin 0,0, not onto
      // the group's own offset and extent.
      if (g == top) {
        // The frame's extent is where the top group's children's space goes.
        pugi::xml_node ext = xml::child(ns, node, Ns::WP, "extent");
        fw = emu_pt(ext.attribute("cx").value());
        fh = emu_pt(ext.attribute("cy").value());
        fx = fy = 0;
      }
      // Falls back to the group's own extent when chExt is zero or missing. For example, with
      // chOff (0,0), chExt 200 by 100 and an extent of 100 by 50, a member at x 50 and width 40
      // maps to x 25 and width 20.
      const double cw = x.cw > 0 ? x.cw : x.w, ch = x.ch > 0 ? x.ch : x.h;
      const double sx = cw > 0 ? fw / cw : 1, sy = ch > 0 ? fh / ch : 1;
      b = {fx + (b.x - x.cx) * sx, fy + (b.y - x.cy) * sy, b.w * sx, b.h * sy};
      if (g == top) break;
    }
  }
  if (!sane(b)) return std::nullopt;
  return b;
}

// A wps:wsp takes its text from wps:txbx, and any VML element takes it from v:textbox; pic and
// graphicFrame members give a null node.
pugi::xml_node member_text_box(const xml::NsMap& ns, pugi::xml_node member) {
  if (xml::is(ns, member, Ns::Wps, "wsp"))
    return xml::child(ns, xml::child(ns, member, Ns::Wps, "txbx"), Ns::W, "txbxContent");
  if (xml::ns_of(ns, member) == Ns::V)
    return xml::child(ns, xml::child(ns, member, Ns::V, "textbox"), Ns::W, "txbxContent");
  return {};
}

// The order of the checks decides the type. wsp becomes a text box if it is marked txBox or has
// txbx or linkedTxbx; otherwise it becomes a line if its preset is "line" or contains "Connector".
// The remaining members are VML, tested in this order: line name, image, textpath, textbox.
int32_t member_type(const xml::NsMap& ns, pugi::xml_node member) {
  if (xml::is(ns, member, Ns::Pic, "pic")) return wd::msoPicture;
  if (xml::is(ns, member, Ns::Wpg, "graphicFrame")) {
    const bool chart = member.find_node([&](pugi::xml_node d) { return xml::is(ns, d, Ns::C, "chart"); });
    return chart ? wd::msoChart : wd::msoAutoShape;
  }
  if (xml::is(ns, member, Ns::Wps, "wsp")) {
    pugi::xml_node nv = xml::child(ns, member, Ns::Wps, "cNvSpPr");
    if (xml::on_off(nv.attribute("txBox").value(), false) || xml::child(ns, member, Ns::Wps, "txbx") ||
        xml::child(ns, member, Ns::Wps, "linkedTxbx"))
      return wd::msoTextBox;
    pugi::xml_node geom = xml::child(ns, xml::child(ns, member, Ns::Wps, "spPr"), Ns::A, "prstGeom");
    const std::string_view prst = geom.attribute("prst").value();
    if (prst == "line" || prst.find("Connector") != std::string_view::npos) return wd::msoLine;
    return wd::msoAutoShape;
  }
  const std::string_view name = xml::local_name(member.name());
  if (name == "line") return wd::msoLine;
  if (xml::child(ns, member, Ns::V, "imagedata") || name == "image") return wd::msoPicture;
  if (xml::child(ns, member, Ns::V, "textpath")) return wd::msoTextEffect;
  if (xml::child(ns, member, Ns::V, "textbox")) return wd::msoTextBox;
  return wd::msoAutoShape;
}

}  // namespace word::internal

namespace word {

namespace {
// The anchor's XML node pointer acts as its identity, so resolve can find the anchor again after
// the index shifts.
const void* anchor_key(const story::AnchorRec& r) { return r.node.internal_object(); }
}  // namespace

GroupShapes::GroupShapes(ModelPtr m, int32_t anchor_index, const void* key, int story)
    : ref_(internal::make_ref(m, story, anchor_index, key)) {}

// Re-resolves the anchor and walks the group again on each call, so Count, Item and Enumerate all
// see the current XML.
std::vector<const void*> GroupShapes::keys() const {
  const story::Story& s = ref_.model->story(ref_.story);
  const auto& a = s.anchors[internal::resolve(ref_, s.anchors, anchor_key)];
  std::vector<const void*> out;
  for (pugi::xml_node n : internal::group_members(*s.ns, a.node)) out.push_back(n.internal_object());
  return out;
}

int32_t GroupShapes::Count() const { return static_cast<int32_t>(keys().size()); }

// Indexes are 1-based, so 0 and any index above Count throw. The Shape receives the anchor index
// plus the member's node key.
std::shared_ptr<Shape> GroupShapes::Item(int32_t index) const {
  const auto k = keys();
  if (index < 1 || index > static_cast<int32_t>(k.size())) throw_no_such_item();
  return std::make_shared<Shape>(ref_.model, ref_.index, k[static_cast<std::size_t>(index - 1)], ref_.story);
}

// Reads the keys once, so later changes to the group do not alter what this Snapshot holds.
Snapshot<Shape> GroupShapes::Enumerate() const {
  Snapshot<Shape> out;
  for (const void* k : keys()) out.items.push_back(std::make_shared<Shape>(ref_.model, ref_.index, k, ref_.story));
  return out;
}

}  // namespace word
