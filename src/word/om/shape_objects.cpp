/*
 * Exposes a story's inline pictures and floating shapes as object-model wrappers that read their
 * answers directly from the underlying XML. InlineShape, Shape and TextFrame each hold a ref built
 * from the model, a story, an index and the record's XML node address. Every accessor first passes
 * that ref to resolve, with the matching key function, to get the current record. Types and
 * properties are read by branching on whether the node is VML or DrawingML. InlineShapes and
 * Shapes rebuild their index list from an optional range on every Count, Item or Enumerate call,
 * and Item takes a 1-based index.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "word/drawing/drawing_picture.h"
#include "word/xml/vml_style.h"
#include "word/om/constants.h"
#include "word/om/document.h"
#include "word/om/group_shapes.h"
#include "word/om/resolve.h"

namespace word {

using internal::make_ref;
using internal::resolve;
using story::Story;
using xml::Ns;

namespace {
// The record's XML node address is the identity key stored in each ref and handed to resolve
// alongside the stored index.
const void* inline_key(const story::InlineRec& r) { return r.node.internal_object(); }
const void* anchor_key(const story::AnchorRec& r) { return r.node.internal_object(); }

// Depth-first, preorder search of element descendants for the first one matching want and local.
// It stops descending past 40 levels and returns an empty node on no match, so callers can test
// the result or read attributes from it as empty.
pugi::xml_node find_desc(const xml::NsMap& ns, pugi::xml_node n, Ns want, std::string_view local, int depth = 0) {
  if (depth > 40) return {};
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (xml::is(ns, c, want, local)) return c;
    if (auto d = find_desc(ns, c, want, local, depth + 1)) return d;
  }
  return {};
}


// An object container means OLE, where only Type="Link" gives linked and a missing attribute gives
// embedded. A VML node checks the horizontal-rule flag first, then treats imagedata with r:href
// but no image relationship as linked. Any other node is tested in order for a blip, then a chart,
// then SmartArt relIds, and defaults to picture.
int32_t picture_type(const xml::NsMap& ns, pugi::xml_node node, pugi::xml_node container) {
  if (xml::is(ns, container, Ns::W, "object")) {
    pugi::xml_node ole = xml::child(ns, container, Ns::O, "OLEObject");
    return std::string_view(ole.attribute("Type").value()) == "Link" ? wd::wdInlineShapeLinkedOLEObject
                                                                      : wd::wdInlineShapeEmbeddedOLEObject;
  }
  if (xml::ns_of(ns, node) == Ns::V) {
    if (xml::vml_on(xml::attr(ns, node, Ns::O, "hr").value(), false)) return wd::wdInlineShapeHorizontalLine;
    pugi::xml_node img = xml::child(ns, node, Ns::V, "imagedata");
    if (img && !xml::vml_image_rel(ns, img) && xml::attr(ns, img, Ns::R, "href")) return wd::wdInlineShapeLinkedPicture;
    return wd::wdInlineShapePicture;
  }
  if (pugi::xml_node blip = find_desc(ns, node, Ns::A, "blip")) {
    // A blip is linked only when it has r:link and no r:embed; a blip carrying both counts as a
    // plain picture.
    if (!xml::attr(ns, blip, Ns::R, "embed") && xml::attr(ns, blip, Ns::R, "link")) return wd::wdInlineShapeLinkedPicture;
    return wd::wdInlineShapePicture;
  }
  if (find_desc(ns, node, Ns::C, "chart")) return wd::wdInlineShapeChart;
  if (find_desc(ns, node, Ns::Dgm, "relIds")) return wd::wdInlineShapeSmartArt;
  return wd::wdInlineShapePicture;
}

// The field whose result holds exactly this one picture (EMBED, INCLUDEPICTURE, LINK).
int32_t picture_field(const Story& s, int32_t pos) {
  // Fields are in begin order, so the loop stops at the first one starting after pos. The last
  // qualifying field is kept, which among nested candidates is the one beginning latest. Example:
  // begin 10, sep 14, end 20, picture at 16 qualifies if exactly one character in 15..19 equals 1.
  int32_t best = -1;
  for (size_t i = 0; i < s.fields.size(); ++i) {
    const auto& f = s.fields[i];
    if (f.begin > pos) break;
    // Fields with no separator are skipped, and pos must lie strictly inside the result, after the
    // separator and before the end mark.
    if (f.sep < 0 || pos <= f.sep || pos >= f.end) continue;
    // Only these three field types are considered; the result must hold exactly one picture,
    // otherwise a field around several pictures would be returned for each of them.
    if (f.type != 58 && f.type != 67 && f.type != 56) continue;
    int32_t pictures = 0;
    for (int32_t p = f.sep + 1; p < f.end; ++p)
      if (s.text[p] == 1) ++pictures;
    if (pictures == 1) best = static_cast<int32_t>(i);
  }
  return best;
}
}  // namespace

// --- InlineShape -------------------------------------------------------------------

InlineShape::InlineShape(ModelPtr m, int story, int32_t index) {
  ref_ = make_ref(m, story, index, inline_key(m->story(story).inlines[index]));
}

int32_t InlineShape::Type() const {
  const Story& s = ref_.model->story(ref_.story);
  const auto& r = s.inlines[resolve(ref_, s.inlines, inline_key)];
  return picture_type(*s.ns, r.node, r.container);
}

std::u16string InlineShape::AlternativeText() const {
  const Story& s = ref_.model->story(ref_.story);
  const auto& r = s.inlines[resolve(ref_, s.inlines, inline_key)];
  if (xml::ns_of(*s.ns, r.node) == Ns::V) return internal::u16(r.node.attribute("alt").value());
  return internal::u16(xml::child(*s.ns, r.node, Ns::WP, "docPr").attribute("descr").value());
}

float InlineShape::Width() const {
  const Story& s = ref_.model->story(ref_.story);
  const auto& r = s.inlines[resolve(ref_, s.inlines, inline_key)];
  // A horizontal rule takes its size from the computed rule box, and VML reads the style's width.
  // DrawingML divides the extent's cx, in EMUs, by 12700 to get points, so cx=914400 gives 72. A
  // missing extent makes atof read an empty string and return 0.
  if (auto rule = drawing::horizontal_rule(*ref_.model, ref_.story, r)) return static_cast<float>(rule->box_w);
  if (xml::ns_of(*s.ns, r.node) == Ns::V) return xml::vml_style_length(r.node.attribute("style").value(), "width");
  return static_cast<float>(std::atof(xml::child(*s.ns, r.node, Ns::WP, "extent").attribute("cx").value()) / 12700.0);
}

float InlineShape::Height() const {
  const Story& s = ref_.model->story(ref_.story);
  const auto& r = s.inlines[resolve(ref_, s.inlines, inline_key)];
  if (auto rule = drawing::horizontal_rule(*ref_.model, ref_.story, r)) return static_cast<float>(rule->box_h);
  if (xml::ns_of(*s.ns, r.node) == Ns::V) return xml::vml_style_length(r.node.attribute("style").value(), "height");
  return static_cast<float>(std::atof(xml::child(*s.ns, r.node, Ns::WP, "extent").attribute("cy").value()) / 12700.0);
}

// Returns -1 when the aspect ratio is locked and 0 otherwise. VML reads o:lock's aspectratio;
// DrawingML reads noChangeAspect on the first graphicFrameLocks descendant, and a missing element
// counts as unlocked.
int32_t InlineShape::LockAspectRatio() const {
  const Story& s = ref_.model->story(ref_.story);
  const auto& r = s.inlines[resolve(ref_, s.inlines, inline_key)];
  if (xml::ns_of(*s.ns, r.node) == Ns::V) {
    pugi::xml_node lock = xml::child(*s.ns, r.node, Ns::O, "lock");
    return xml::on_off(xml::attr(*s.ns, lock, Ns::None, "aspectratio").value(), false) ? -1 : 0;
  }
  pugi::xml_node locks = find_desc(*s.ns, r.node, Ns::A, "graphicFrameLocks");
  return xml::on_off(locks.attribute("noChangeAspect").value(), false) ? -1 : 0;
}

std::shared_ptr<word::Field> InlineShape::Field() const {
  const Story& s = ref_.model->story(ref_.story);
  const auto& r = s.inlines[resolve(ref_, s.inlines, inline_key)];
  int32_t f = picture_field(s, r.pos);
  // Returns null when no single-picture field encloses the picture.
  if (f < 0) return nullptr;
  return std::make_shared<word::Field>(ref_.model, ref_.story, f);
}

std::shared_ptr<Range> InlineShape::Range() const {
  const Story& s = ref_.model->story(ref_.story);
  const auto& r = s.inlines[resolve(ref_, s.inlines, inline_key)];
  int32_t f = picture_field(s, r.pos);
  // Inside a field, the range runs from the field's begin through its end mark inclusive, hence
  // end + 1; otherwise it covers only the picture's own character.
  if (f >= 0) return Range::create(ref_.model, ref_.story, s.fields[f].begin, s.fields[f].end + 1);
  return Range::create(ref_.model, ref_.story, r.pos, r.pos + 1);
}

std::shared_ptr<word::LinkFormat> InlineShape::LinkFormat() const {
  // The enclosing field's link format is preferred; the picture's own link relationship is the
  // fallback.
  if (auto f = Field()) {
    if (auto lf = f->LinkFormat()) return lf;
  }
  const Story& s = ref_.model->story(ref_.story);
  const auto& r = s.inlines[resolve(ref_, s.inlines, inline_key)];
  const xml::NsMap& ns = *s.ns;
  pugi::xml_attribute link, embed;
  if (xml::ns_of(ns, r.node) == Ns::V) {
    pugi::xml_node img = xml::child(ns, r.node, Ns::V, "imagedata");
    link = xml::attr(ns, img, Ns::R, "href");
    embed = xml::vml_image_rel(ns, img);
  } else if (pugi::xml_node blip = find_desc(ns, r.node, Ns::A, "blip")) {
    link = xml::attr(ns, blip, Ns::R, "link");
    embed = xml::attr(ns, blip, Ns::R, "embed");
  }
  // Without a link attribute there is nothing to report. An unknown relationship id still yields a
  // LinkFormat with an empty source, and the flag records whether an embedded copy also exists.
  if (!link) return nullptr;
  const pkg::Relationship* rel = ref_.model->package().rel(s.part, link.value());
  return std::make_shared<word::LinkFormat>(wd::wdLinkTypePicture, internal::u16(rel ? rel->target.c_str() : ""),
                                            static_cast<bool>(embed));
}

InlineShapes::InlineShapes(ModelPtr m, int story, std::shared_ptr<word::Range> range)
    : m_(std::move(m)), story_(story), range_(std::move(range)) {}

std::vector<int32_t> InlineShapes::indexes() const {
  if (m_->closed) throw_deleted();
  const Story& s = m_->story(story_);
  std::vector<int32_t> out;
  // With no range the whole story is searched. The interval is half-open [a, b), and lower_bound
  // relies on inlines being sorted by pos. Example: a range of 5..9 picks inlines at positions 5
  // through 8.
  int32_t a = range_ ? range_->Start() : 0, b = range_ ? range_->End() : s.length();
  auto it = std::lower_bound(s.inlines.begin(), s.inlines.end(), a,
                             [](const story::InlineRec& r, int32_t v) { return r.pos < v; });
  for (; it != s.inlines.end() && it->pos < b; ++it) out.push_back(static_cast<int32_t>(it - s.inlines.begin()));
  return out;
}

// Each call rescans the story, so the result reflects the current document.
int32_t InlineShapes::Count() const { return static_cast<int32_t>(indexes().size()); }

std::shared_ptr<InlineShape> InlineShapes::Item(int32_t index) const {
  auto ix = indexes();
  // Item uses 1-based positions within the filtered list, not story-wide inline indexes.
  if (index < 1 || index > static_cast<int32_t>(ix.size())) throw_no_such_item();
  return std::make_shared<InlineShape>(m_, story_, ix[index - 1]);
}

Snapshot<InlineShape> InlineShapes::Enumerate() const {
  Snapshot<InlineShape> out;
  // The snapshot holds the shapes present at the moment of the call.
  for (int32_t i : indexes()) out.items.push_back(std::make_shared<InlineShape>(m_, story_, i));
  return out;
}

// --- Shape / TextFrame ------------------------------------------------------------------

TextFrame::TextFrame(ModelPtr m, int32_t anchor_index, const void* key) { ref_ = make_ref(m, 0, anchor_index, key); }

int32_t TextFrame::HasText() const {
  // Returns -1 when the frame spans more than one character, so a frame holding only its closing
  // mark reports 0; for example, start 40 and end 41 gives 0.
  auto r = TextRange();
  return r && r->End() - r->Start() > 1 ? -1 : 0;
}

std::shared_ptr<Range> TextFrame::TextRange() const {
  // The anchor record comes from story 0, but the text range is built in the separate text-frame
  // story. A negative frame_start means the shape has no frame.
  int frames = ref_.model->text_frame_story();
  const Story& s = ref_.model->story(0);
  const auto& a = s.anchors[resolve(ref_, s.anchors, anchor_key)];
  if (a.frame_start < 0) throw_not_available("because this shape has no text frame.");
  return Range::create(ref_.model, frames, a.frame_start, a.frame_end);
}

Shape::Shape(ModelPtr m, int32_t index, int story) {
  ref_ = make_ref(m, story, index, anchor_key(m->story(story).anchors[index]));
}

// A non-null member marks this Shape as one member inside a group anchor, identified by that
// member node's address.
Shape::Shape(ModelPtr m, int32_t index, const void* member, int story) : Shape(std::move(m), index, story) {
  member_ = member;
}

// Scans the anchor's group members for the stored node address, throwing deleted if it is no
// longer present.
pugi::xml_node Shape::member_node() const {
  const Story& s = ref_.model->story(ref_.story);
  const auto& a = s.anchors[resolve(ref_, s.anchors, anchor_key)];
  for (pugi::xml_node n : internal::group_members(*s.ns, a.node))
    if (n.internal_object() == member_) return n;
  throw_deleted();
}

std::shared_ptr<GroupShapes> Shape::GroupItems() const {
  // Only a top-level group gives a GroupShapes; a group member, even one that is itself a group,
  // throws.
  if (member_ || Type() != wd::msoGroup) throw_not_available("because this shape is not a group.");
  const Story& s = ref_.model->story(ref_.story);
  const int32_t i = resolve(ref_, s.anchors, anchor_key);
  return std::make_shared<GroupShapes>(ref_.model, i, ref_.key, ref_.story);
}

int32_t Shape::Type() const {
  const Story& s = ref_.model->story(ref_.story);
  const auto& a = s.anchors[resolve(ref_, s.anchors, anchor_key)];
  const xml::NsMap& ns = *s.ns;
  // Group members are classified from their own node. Top-level shapes check OLE first, then VML
  // by element name and child elements, then DrawingML by the first recognised child of
  // graphicData.
  if (member_) return internal::member_type(ns, member_node());
  if (xml::is(ns, a.container, Ns::W, "object")) {
    pugi::xml_node ole = xml::child(ns, a.container, Ns::O, "OLEObject");
    return std::string_view(ole.attribute("Type").value()) == "Link" ? wd::msoLinkedOLEObject : wd::msoEmbeddedOLEObject;
  }
  if (xml::ns_of(ns, a.node) == Ns::V) {
    std::string_view ln = xml::local_name(a.node.name());
    if (ln == "group") return wd::msoGroup;
    if (ln == "line") return wd::msoLine;
    if (pugi::xml_node img = xml::child(ns, a.node, Ns::V, "imagedata"))
      return (!xml::vml_image_rel(ns, img) && xml::attr(ns, img, Ns::R, "href")) ? wd::msoLinkedPicture : wd::msoPicture;
    if (xml::child(ns, a.node, Ns::V, "textpath")) return wd::msoTextEffect;
    if (xml::child(ns, a.node, Ns::V, "textbox")) return wd::msoTextBox;
    if (std::string_view(xml::attr(ns, a.node, Ns::O, "spt").value()) == "202") return wd::msoTextBox;
    return wd::msoAutoShape;
  }
  pugi::xml_node gd = find_desc(ns, a.node, Ns::A, "graphicData");
  for (pugi::xml_node c = gd.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (xml::is(ns, c, Ns::Pic, "pic")) {
      pugi::xml_node blip = find_desc(ns, c, Ns::A, "blip");
      return (!xml::attr(ns, blip, Ns::R, "embed") && xml::attr(ns, blip, Ns::R, "link")) ? wd::msoLinkedPicture
                                                                                        : wd::msoPicture;
    }
    if (xml::is(ns, c, Ns::Wps, "wsp")) {
      pugi::xml_node nv = xml::child(ns, c, Ns::Wps, "cNvSpPr");
      // A wps shape is a text box when txBox is on or it holds txbx or linkedTxbx. Otherwise, a
      // preset of line or any straight, bent or curved connector makes it a line.
      if (xml::on_off(nv.attribute("txBox").value(), false) || xml::child(ns, c, Ns::Wps, "txbx") ||
          xml::child(ns, c, Ns::Wps, "linkedTxbx"))
        return wd::msoTextBox;
      pugi::xml_node geom = find_desc(ns, c, Ns::A, "prstGeom");
      std::string_view prst = geom.attribute("prst").value();
      if (prst == "line" || prst.starts_with("straightConnector") || prst.starts_with("bentConnector") ||
          prst.starts_with("curvedConnector"))
        return wd::msoLine;
      return wd::msoAutoShape;
    }
    if (xml::is(ns, c, Ns::Wpg, "wgp")) return wd::msoGroup;
    if (xml::is(ns, c, Ns::Wpc, "wpc")) return wd::msoCanvas;
    if (xml::is(ns, c, Ns::C, "chart")) return wd::msoChart;
    if (xml::is(ns, c, Ns::Dgm, "relIds")) return wd::msoSmartArt;
  }
  // No graphicData or no recognised child falls back to autoshape.
  return wd::msoAutoShape;
}

std::shared_ptr<Range> Shape::Anchor() const {
  const Story& s = ref_.model->story(ref_.story);
  const auto& a = s.anchors[resolve(ref_, s.anchors, anchor_key)];
  // The anchor's paragraph index is capped at the last paragraph, and the whole of that paragraph
  // is returned.
  int32_t pa = std::min<int32_t>(a.para, static_cast<int32_t>(s.paras.size()) - 1);
  return Range::create(ref_.model, ref_.story, s.paras[pa].start, s.paras[pa].end);
}

std::shared_ptr<word::TextFrame> Shape::TextFrame() const {
  // Only the main text's text boxes have their text in the text-frame story.
  if (ref_.story != 0) throw_not_available("for a shape outside the main text.");
  const Story& s = ref_.model->story(ref_.story);
  int32_t i = resolve(ref_, s.anchors, anchor_key);
  return std::make_shared<word::TextFrame>(ref_.model, i, ref_.key);
}

std::u16string Shape::AlternativeText() const {
  const Story& s = ref_.model->story(ref_.story);
  const auto& a = s.anchors[resolve(ref_, s.anchors, anchor_key)];
  if (xml::ns_of(*s.ns, a.node) == Ns::V) return internal::u16(a.node.attribute("alt").value());
  return internal::u16(xml::child(*s.ns, a.node, Ns::WP, "docPr").attribute("descr").value());
}

Shapes::Shapes(ModelPtr m) : m_(std::move(m)) {}

Shapes::Shapes(ModelPtr m, int story, std::shared_ptr<word::Range> range)
    : m_(std::move(m)), story_(story), range_(std::move(range)) {}

std::vector<int32_t> Shapes::indexes() const {
  if (m_->closed) throw_deleted();
  const Story& s = m_->story(story_);
  std::vector<int32_t> out;
  // An anchor stands before the character at its position: the range's end holds none.
  const int32_t a = range_ ? range_->Start() : 0, b = range_ ? range_->End() : s.length() + 1;
  for (size_t i = 0; i < s.anchors.size(); ++i)
    if (s.anchors[i].pos >= a && s.anchors[i].pos < b) out.push_back(static_cast<int32_t>(i));
  return out;
}

int32_t Shapes::Count() const { return static_cast<int32_t>(indexes().size()); }

std::shared_ptr<Shape> Shapes::Item(int32_t index) const {
  auto ix = indexes();
  if (index < 1 || index > static_cast<int32_t>(ix.size())) throw_no_such_item();
  // Index is 1-based over the filtered anchors; the stored value is the story-wide anchor index.
  return std::make_shared<Shape>(m_, ix[static_cast<size_t>(index - 1)], story_);
}

Snapshot<Shape> Shapes::Enumerate() const {
  Snapshot<Shape> out;
  for (int32_t i : indexes()) out.items.push_back(std::make_shared<Shape>(m_, i, story_));
  return out;
}

}  // namespace word
