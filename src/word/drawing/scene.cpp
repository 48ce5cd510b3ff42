#include "word/drawing/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/strings.h"
#include "word/format/values.h"
#include "word/model/model.h"
#include "word/format/section.h"
#include "word/om/internal.h"
#include "word/om/pictures.h"
#include "word/xml/vml_style.h"

namespace word::drawing {

using xml::Ns;

namespace {

// a:xfrm of a DrawingML object: where it stands in its parent's space.
struct Xfrm {
  double x = 0, y = 0, w = 0, h = 0, rot = 0;
  bool flip_h = false, flip_v = false;
  double ch_x = 0, ch_y = 0, ch_w = 0, ch_h = 0;  // groups: their children's space
};

Xfrm read_xfrm(const xml::NsMap& ns, pugi::xml_node xfrm) {
  Xfrm x;
  pugi::xml_node off = xml::child(ns, xfrm, Ns::A, "off"), ext = xml::child(ns, xfrm, Ns::A, "ext");
  x.x = emu_pt(off.attribute("x").value());
  x.y = emu_pt(off.attribute("y").value());
  x.w = emu_pt(ext.attribute("cx").value());
  x.h = emu_pt(ext.attribute("cy").value());
  x.rot = std::atof(xfrm.attribute("rot").value()) / 60000.0;
  x.flip_h = xml::on_off(xfrm.attribute("flipH").value(), false);
  x.flip_v = xml::on_off(xfrm.attribute("flipV").value(), false);
  pugi::xml_node choff = xml::child(ns, xfrm, Ns::A, "chOff"), chext = xml::child(ns, xfrm, Ns::A, "chExt");
  x.ch_x = emu_pt(choff.attribute("x").value());
  x.ch_y = emu_pt(choff.attribute("y").value());
  x.ch_w = emu_pt(chext.attribute("cx").value());
  x.ch_h = emu_pt(chext.attribute("cy").value());
  return x;
}

// From the object's own box [0, w] x [0, h] to its parent's space.
Matrix placed(const Matrix& parent, double x, double y, double w, double h, double rot, bool fh, bool fv) {
  const Matrix local = Matrix::translate(x + w / 2, y + h / 2)
                           .then(Matrix::rotate(rot))
                           .then(Matrix::scale(fh ? -1 : 1, fv ? -1 : 1))
                           .then(Matrix::translate(-w / 2, -h / 2));
  return parent.then(local);
}

// The children's space of a group mapped onto its box.
Matrix children_space(const Matrix& box, double w, double h, double cx, double cy, double cw, double ch) {
  const double sx = cw > 0 ? w / cw : 1, sy = ch > 0 ? h / ch : 1;
  return box.then(Matrix::scale(sx, sy)).then(Matrix::translate(-cx, -cy));
}

bool sane(double v) { return std::isfinite(v) && std::fabs(v) < 1e7; }

// Every place and extent finite and within reach, so the matrices built from them are too.
bool sane(const Xfrm& x) {
  return sane(x.x) && sane(x.y) && sane(x.w) && sane(x.h) && sane(x.ch_x) && sane(x.ch_y) && sane(x.ch_w) &&
         sane(x.ch_h) && std::isfinite(x.rot);
}

// The MIME type of a picture that the renderer's SVG reader can show.
std::string raster_type(std::string_view b) {
  if (b.size() >= 8 && b.substr(0, 8) == "\x89PNG\r\n\x1a\n") return "image/png";
  if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8)
    return "image/jpeg";
  if (b.size() >= 6 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a")) return "image/gif";
  if (b.size() >= 2 && b.substr(0, 2) == "BM") return "image/bmp";
  return {};
}

pugi::xml_node graphic_child(const xml::NsMap& ns, pugi::xml_node inl) {
  pugi::xml_node data = xml::child(ns, xml::child(ns, inl, Ns::A, "graphic"), Ns::A, "graphicData");
  for (pugi::xml_node c = data.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return c;
  return {};
}

// The VML shape of an mc:Fallback beside the mc:Choice that holds Container.
pugi::xml_node fallback_vml(const xml::NsMap& ns, pugi::xml_node container) {
  pugi::xml_node choice = container.parent();
  if (!xml::is(ns, choice, Ns::MC, "Choice")) return {};
  for (pugi::xml_node f = choice.parent().first_child(); f; f = f.next_sibling()) {
    if (!xml::is(ns, f, Ns::MC, "Fallback")) continue;
    pugi::xml_node pict = xml::child(ns, f, Ns::W, "pict");
    for (pugi::xml_node s = pict.first_child(); s; s = s.next_sibling())
      if (xml::ns_of(ns, s) == Ns::V && xml::local_name(s.name()) != "shapetype") return s;
  }
  return {};
}

double default_size(model::DocModel& m) {
  pkg::Package& p = m.package();
  const pkg::Relationship* rel = p.first_rel_of_kind(p.main_part(), "styles");
  if (!rel || rel->external || rel->resolved.empty() || !p.has(rel->resolved)) return 10;
  try {
    pkg::XmlPart* x = p.xml(rel->resolved);
    if (!x) return 10;
    pugi::xml_node root = x->doc.document_element();
    pugi::xml_node rpr = xml::child(x->ns, xml::child(x->ns, xml::child(x->ns, root, Ns::W, "docDefaults"), Ns::W,
                                                      "rPrDefault"),
                                    Ns::W, "rPr");
    const double half = std::atof(xml::attr(x->ns, xml::child(x->ns, rpr, Ns::W, "sz"), Ns::W, "val").value());
    return half > 0 && half < 3200 ? half / 2 : 10;
  } catch (const std::exception&) {
    return 10;  // unreadable styles: Word's own default size
  }
}

}  // namespace

bool is_vml_wordart(const xml::NsMap& ns, pugi::xml_node node) {
  return xml::ns_of(ns, node) == Ns::V && xml::child(ns, node, Ns::V, "textpath");
}

bool is_drawing(const xml::NsMap& ns, pugi::xml_node node) {
  if (xml::ns_of(ns, node) == Ns::V) {
    const std::string_view name = xml::local_name(node.name());
    if (name == "group") return true;
    if (pugi::xml_node img = xml::child(ns, node, Ns::V, "imagedata"))
      return is_vml_wordart(ns, node) && !xml::vml_image_rel(ns, img) && !xml::attr(ns, img, Ns::R, "href");
    // A shape whose text box holds a picture is shown as that picture.
    if (internal::text_box_picture(ns, node)) return false;
    return name == "shape" || name == "rect" || name == "roundrect" || name == "oval" || name == "line";
  }
  if (!xml::is(ns, node, Ns::WP, "inline")) return false;
  pugi::xml_node g = graphic_child(ns, node);
  if (xml::is(ns, g, Ns::Wps, "wsp")) return !internal::text_box_picture(ns, node);
  return xml::is(ns, g, Ns::Wpg, "wgp") || xml::is(ns, g, Ns::C, "chart") || xml::is(ns, g, Ns::Wpc, "wpc") ||
         xml::is(ns, g, Ns::Dgm, "relIds");
}

Scene::Scene(model::DocModel& m, int story)
    : m_(m),
      story_(story),
      ns_(m.story(story).ns),
      part_(m.story(story).part),
      theme_(m),
      default_size_(default_size(m)) {}

bool Scene::fail(std::string why) {
  if (reason_.empty()) reason_ = std::move(why);
  return false;
}

bool Scene::count_member() {
  if (++members_ > kMaxMembers) return fail("the drawing has more than " + std::to_string(kMaxMembers) + " parts");
  if (svg_.size() > kMaxSceneBytes) return fail("the drawing's pictures are too large");
  return true;
}

std::optional<Rule> horizontal_rule(model::DocModel& m, int story, const story::InlineRec& rec) {
  const xml::NsMap& ns = *m.story(story).ns;
  if (xml::ns_of(ns, rec.node) != Ns::V || !xml::vml_on(xml::attr(ns, rec.node, Ns::O, "hr").value(), false))
    return std::nullopt;
  // The column the rule stands in: of its section in the main text, else of the last one.
  const int32_t sections = internal::section_count(m);
  int32_t section = sections;
  if (story == 0)
    if (auto found = internal::range_sections(m, story, rec.pos, rec.pos + 1); !found.empty()) section = found.front();
  const double column = std::clamp<double>(parse_section(internal::section_props(m, section)).column_width(1), 1, 1e5);
  const std::string style = rec.node.attribute("style").value();
  Rule r;
  r.w = xml::vml_style_length(style, "width");
  if (!(r.w > 0 && sane(r.w))) {
    const double pct = std::atof(xml::attr(ns, rec.node, Ns::O, "hrpct").value());
    r.w = column * (pct > 0 && pct < 1000 ? pct / 1000 : 1);
  }
  r.box_h = xml::vml_style_length(style, "height");
  if (!(r.box_h > 0 && sane(r.box_h))) r.box_h = 1.5;  // Word's own rule
  r.box_w = r.w;
  const std::string_view align = xml::attr(ns, rec.node, Ns::O, "hralign").value();
  if (r.w < column && (align == "center" || align == "right")) {
    r.box_w = column;
    r.x = align == "center" ? (column - r.w) / 2 : column - r.w;
  }
  return r;
}

DrawingPicture Scene::build(const story::InlineRec& rec) {
  const xml::NsMap& ns = *ns_;
  double w = 0, h = 0;
  if (auto rule = horizontal_rule(m_, story_, rec)) {
    // A rule is a bar of its fill colour, Word's grey where it names none.
    Look look;
    look.fill = Color{parse_rgb(rec.node.attribute("fillcolor").value()).value_or(0xA0A0A0), 1};
    PresetPath bar;
    bar.fill = "M0,0 L" + num(rule->w) + ",0 L" + num(rule->w) + "," + num(rule->box_h) + " L0," +
               num(rule->box_h) + " Z";
    outline(bar, look, Matrix::translate(rule->x, 0));
    return finish(rule->box_w, rule->box_h);
  }
  if (xml::ns_of(ns, rec.node) == Ns::V) {
    const std::string style = rec.node.attribute("style").value();
    w = xml::vml_style_length(style, "width");
    h = xml::vml_style_length(style, "height");
  } else {
    pugi::xml_node ext = xml::child(ns, rec.node, Ns::WP, "extent");
    w = emu_pt(ext.attribute("cx").value());
    h = emu_pt(ext.attribute("cy").value());
  }
  DrawingPicture out;
  if (!(w > 0 && h > 0 && sane(w) && sane(h))) {
    out.reason = "the drawing has no size";
    return out;
  }
  if (xml::ns_of(ns, rec.node) == Ns::V) vml_object(rec.node, Matrix{}, 0, true, w, h);
  else dml_object(graphic_child(ns, rec.node), Matrix{}, 0, true, w, h);
  if (failed()) {
    // A shape Word also wrote in VML, or as a picture, may be drawn from that.
    if (pugi::xml_node vml = fallback_vml(ns, rec.container)) {
      if (xml::child(ns, vml, Ns::V, "imagedata")) {
        out.fallback_picture = vml;
        return out;
      }
      const std::string first = reason_;
      reason_.clear();
      svg_.clear();
      members_ = 0;
      vml_object(vml, Matrix{}, 0, true, w, h);
      if (failed()) reason_ = first;
    }
  }
  if (failed()) {
    out.reason = reason_;
    return out;
  }
  return finish(w, h);
}

DrawingPicture Scene::finish(double w, double h) {
  DrawingPicture out;
  if (svg_.size() > kMaxSceneBytes) {
    out.reason = "the drawing's pictures are too large";
    return out;
  }
  out.scene.reserve(svg_.size() + 400);
  out.scene = std::string(kSceneMagic);
  out.scene += "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
               num(w) + "pt\" height=\"" + num(h) + "pt\" viewBox=\"0 0 " + num(w) + " " + num(h) +
               "\" preserveAspectRatio=\"none\">";
  out.scene += svg_;
  out.scene += "</svg>";
  return out;
}

void Scene::dml_object(pugi::xml_node obj, const Matrix& parent, int depth, bool top, double fw, double fh) {
  const xml::NsMap& ns = *ns_;
  if (depth > kMaxDepth) {
    fail("the drawing's groups are nested too deeply");
    return;
  }
  if (xml::is(ns, obj, Ns::MC, "AlternateContent")) {
    if (pugi::xml_node branch = xml::choose_alternate(ns, obj))
      for (pugi::xml_node c = branch.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) dml_object(c, parent, depth + 1, top, fw, fh);
    return;
  }
  const bool group = xml::is(ns, obj, Ns::Wpg, "wgp") || xml::is(ns, obj, Ns::Wpg, "grpSp");
  const bool shape = xml::is(ns, obj, Ns::Wps, "wsp");
  const bool picture = xml::is(ns, obj, Ns::Pic, "pic");
  const bool frame = xml::is(ns, obj, Ns::Wpg, "graphicFrame");
  if (top && xml::is(ns, obj, Ns::C, "chart")) {
    if (count_member()) chart(obj, parent, fw, fh);
    return;
  }
  if (xml::is(ns, obj, Ns::Dgm, "relIds")) {
    if (count_member()) smartart(obj, parent, fw, fh);
    return;
  }
  if (xml::is(ns, obj, Ns::Wpc, "wpc")) {
    fail("drawing canvases are not drawn");
    return;
  }
  if (!group && !shape && !picture && !frame) return;  // properties and unknown parts
  if (!count_member()) return;
  pugi::xml_node props = group     ? xml::child(ns, obj, Ns::Wpg, "grpSpPr")
                         : shape   ? xml::child(ns, obj, Ns::Wps, "spPr")
                         : picture ? xml::child(ns, obj, Ns::Pic, "spPr")
                                   : obj;
  Xfrm x = read_xfrm(ns, xml::child(ns, props, frame ? Ns::Wpg : Ns::A, "xfrm"));
  if (top) {
    // The frame's extent is where the whole drawing goes.
    x.x = x.y = 0;
    if (group && x.ch_w <= 0) x.ch_w = x.w, x.ch_h = x.h, x.ch_x = x.ch_y = 0;
    x.w = fw;
    x.h = fh;
  }
  if (!sane(x)) {
    fail("the drawing has a part of impossible size");
    return;
  }
  const Matrix m = placed(parent, x.x, x.y, x.w, x.h, x.rot, x.flip_h, x.flip_v);
  if (group) {
    const Matrix inner = children_space(m, x.w, x.h, x.ch_x, x.ch_y, x.ch_w, x.ch_h);
    for (pugi::xml_node c = obj.first_child(); c && !failed(); c = c.next_sibling())
      if (c.type() == pugi::node_element) dml_object(c, inner, depth + 1, false, 0, 0);
  } else if (shape) {
    dml_shape(obj, m, x.w, x.h);
  } else if (picture) {
    pugi::xml_node fill = xml::child(ns, obj, Ns::Pic, "blipFill");
    pugi::xml_node blip = xml::child(ns, fill, Ns::A, "blip");
    pugi::xml_node src = xml::child(ns, fill, Ns::A, "srcRect");
    const auto crop = [&](const char* side) { return drawing_fraction(src.attribute(side).value()); };
    image(xml::attr(ns, blip, Ns::R, "embed").value(), m, x.w, x.h, crop("l"), crop("t"), crop("r"), crop("b"));
  } else {
    pugi::xml_node g = graphic_child(ns, obj);
    if (xml::is(ns, g, Ns::C, "chart")) chart(g, m, x.w, x.h);
    else if (xml::is(ns, g, Ns::Dgm, "relIds")) smartart(g, m, x.w, x.h);
  }
}

void Scene::smartart(pugi::xml_node rel_ids, const Matrix& m, double, double) {
  pkg::Package& p = m_.package();
  const auto target = [&](const std::string& from, const std::string& rid) -> std::string {
    const pkg::Relationship* rel = rid.empty() ? nullptr : p.rel(from, rid);
    if (!rel || rel->external || rel->resolved.empty() || !p.has(rel->resolved)) return {};
    return rel->resolved;
  };
  const auto read = [&](const std::string& name) -> pkg::XmlPart* {
    if (name.empty()) return nullptr;
    try {
      return p.xml(name);
    } catch (const std::exception&) {
      return nullptr;  // unreadable: as if absent
    }
  };
  // The data part names the drawing part through its extension; the relationship is the
  // document part's (the data part's in some writers).
  const std::string data = target(part_, xml::attr(ns(), rel_ids, Ns::R, "dm").value());
  std::string drawing;
  if (pkg::XmlPart* d = read(data)) {
    pugi::xml_node ext =
        d->doc.find_node([&](pugi::xml_node n) { return xml::is(d->ns, n, Ns::Dsp, "dataModelExt"); });
    const std::string rid = ext.attribute("relId").value();
    drawing = target(part_, rid);
    if (drawing.empty()) drawing = target(data, rid);
  }
  pkg::XmlPart* x = read(drawing);
  pugi::xml_node tree = x ? xml::child(x->ns, x->doc.document_element(), Ns::Dsp, "spTree") : pugi::xml_node();
  if (!tree) {
    fail("the SmartArt diagram has no drawing of its own in the document");
    return;
  }
  // Its names, and the pictures its shapes show, are the drawing part's own. The shapes
  // stand in the diagram's frame at their own positions.
  const xml::NsMap* outer_ns = ns_;
  const std::string outer_part = std::move(part_);
  ns_ = &x->ns;
  part_ = drawing;
  for (pugi::xml_node c = tree.first_child(); c && !failed(); c = c.next_sibling())
    if (c.type() == pugi::node_element) dsp_object(c, m, 1);
  ns_ = outer_ns;
  part_ = outer_part;
}

void Scene::dsp_object(pugi::xml_node obj, const Matrix& parent, int depth) {
  const xml::NsMap& ns = *ns_;
  if (depth > kMaxDepth) {
    fail("the drawing's groups are nested too deeply");
    return;
  }
  const bool group = xml::is(ns, obj, Ns::Dsp, "grpSp");
  if (!group && !xml::is(ns, obj, Ns::Dsp, "sp")) return;
  if (!count_member()) return;
  pugi::xml_node props = xml::child(ns, obj, Ns::Dsp, group ? "grpSpPr" : "spPr");
  const Xfrm x = read_xfrm(ns, xml::child(ns, props, Ns::A, "xfrm"));
  if (!sane(x)) {
    fail("the drawing has a part of impossible size");
    return;
  }
  const Matrix m = placed(parent, x.x, x.y, x.w, x.h, x.rot, x.flip_h, x.flip_v);
  if (group) {
    // A group without a children's space keeps its members where they are.
    const Matrix inner = x.ch_w > 0 ? children_space(m, x.w, x.h, x.ch_x, x.ch_y, x.ch_w, x.ch_h) : parent;
    for (pugi::xml_node c = obj.first_child(); c && !failed(); c = c.next_sibling())
      if (c.type() == pugi::node_element) dsp_object(c, inner, depth + 1);
    return;
  }
  Look look;
  PresetPath box;
  if (!dml_outline(props, xml::child(ns, obj, Ns::Dsp, "style"), m, x.w, x.h, look, box)) return;
  pugi::xml_node tx = xml::child(ns, obj, Ns::Dsp, "txBody");
  if (!tx) return;
  TextBody body = body_of(xml::child(ns, tx, Ns::A, "bodyPr"));
  body.paras = dml_paragraphs(tx);
  // The text has a box of its own beside the shape's (upright where the shape turns).
  pugi::xml_node tx_xfrm = xml::child(ns, obj, Ns::Dsp, "txXfrm");
  const Xfrm t = read_xfrm(ns, tx_xfrm);
  if (tx_xfrm && t.w > 0 && t.h > 0 && sane(t.x) && sane(t.y) && sane(t.w) && sane(t.h) && std::isfinite(t.rot)) {
    text(body, placed(parent, t.x, t.y, t.w, t.h, t.rot, false, false), t.w, t.h, look.text_color);
    return;
  }
  body.l += box.text_l;
  body.t += box.text_t;
  body.r += box.text_r;
  body.b += box.text_b;
  text(body, m, x.w, x.h, look.text_color);
}

bool Scene::has_picture(const std::string& rid) {
  pkg::Package& p = m_.package();
  const pkg::Relationship* rel = rid.empty() ? nullptr : p.rel(part_, rid);
  return rel && !rel->external && !rel->resolved.empty() && p.has(rel->resolved);
}

void Scene::image(const std::string& rid, const Matrix& m, double w, double h, double cl, double ct, double cr,
                  double cb) {
  if (w <= 0 || h <= 0) return;
  pkg::Package& p = m_.package();
  const pkg::Relationship* rel = rid.empty() ? nullptr : p.rel(part_, rid);
  if (!rel || rel->external || rel->resolved.empty() || !p.has(rel->resolved)) {
    fail("a picture of the drawing has no image data");
    return;
  }
  const std::string* bytes = nullptr;
  try {
    bytes = &p.bytes(rel->resolved);
  } catch (const std::exception&) {
    fail("a picture of the drawing cannot be read");
    return;
  }
  if (svg_.size() + bytes->size() / 3 * 4 > kMaxSceneBytes) {
    fail("the drawing's pictures are too large");
    return;
  }
  const double kx = 1 - cl - cr, ky = 1 - ct - cb;
  if (kx <= 0 || ky <= 0) return;  // cropped away
  const double fw = w / kx, fh = h / ky;
  std::string type = raster_type(*bytes);
  if (type.empty()) {
    // The renderer draws a member metafile first, at about its size in the picture.
    const std::string_view b = *bytes;
    const auto le32 = [&](std::size_t o) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(b[o])) |
             static_cast<std::uint32_t>(static_cast<unsigned char>(b[o + 1])) << 8 |
             static_cast<std::uint32_t>(static_cast<unsigned char>(b[o + 2])) << 16 |
             static_cast<std::uint32_t>(static_cast<unsigned char>(b[o + 3])) << 24;
    };
    const bool emf = b.size() >= 44 && le32(0) == 1 && b.substr(40, 4) == " EMF";
    const bool wmf = b.size() >= 22 && (le32(0) == 0x9AC6CDD7u || ((b[0] == 1 || b[0] == 2) && b[1] == 0 && b[2] == 9));
    if (!emf && !wmf) {
      fail("a picture of the drawing is in a format drawings do not show");
      return;
    }
    type = std::string(emf ? "image/x-emf" : "image/x-wmf") + ";pt=" + num(fw) + "," + num(fh);
  }
  svg_ += "<g" + transform_attr(m) + "><svg width=\"" + num(w) + "\" height=\"" + num(h) +
          "\" overflow=\"hidden\"><image x=\"" + num(-cl * fw) + "\" y=\"" + num(-ct * fh) + "\" width=\"" + num(fw) +
          "\" height=\"" + num(fh) + "\" preserveAspectRatio=\"none\" xlink:href=\"data:" + type + ";base64,";
  svg_ += base64(*bytes);
  svg_ += "\"/></svg></g>";
}

void Scene::outline(const PresetPath& path, const Look& look, const Matrix& m) {
  const auto paint = [](const std::optional<Color>& c) {
    if (!c) return std::string("none");
    return c->css() + (c->alpha < 1 ? "\" fill-opacity=\"" + num(c->alpha) : std::string());
  };
  std::string stroke = "none";
  if (look.line && look.line_width > 0 && path.stroked) {
    stroke = look.line->css() + "\" stroke-width=\"" + num(look.line_width) + "\" stroke-linejoin=\"round";
    if (look.line->alpha < 1) stroke += "\" stroke-opacity=\"" + num(look.line->alpha);
    if (!look.dash.empty()) stroke += "\" stroke-dasharray=\"" + look.dash;
  }
  svg_ += "<g" + transform_attr(m) + ">";
  const std::string fill = path.filled ? paint(look.fill) : std::string("none");
  if (!path.shades.empty() && path.filled && look.fill) {
    // The faces' tones go over the fill and under the outline.
    svg_ += "<path d=\"" + path.fill + "\" fill=\"" + fill + "\" stroke=\"none\"/>";
    for (const auto& [face, factor] : path.shades) {
      Color tone = *look.fill;
      std::uint32_t rgb = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const double c = (tone.rgb >> shift) & 0xFF;
        const double v = factor >= 1 ? 255 - (255 - c) / factor : c * factor;
        rgb |= static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)) << shift;
      }
      tone.rgb = rgb;
      svg_ += "<path d=\"" + face + "\" fill=\"" + paint(tone) + "\" stroke=\"none\"/>";
    }
    svg_ += "<path d=\"" + path.fill + "\" fill=\"none\" stroke=\"" + stroke + "\"/>";
  } else {
    svg_ += "<path d=\"" + path.fill + "\" fill=\"" + fill + "\" stroke=\"" + stroke + "\"/>";
  }
  if (!path.stroke.empty() && stroke != "none")
    svg_ += "<path d=\"" + path.stroke + "\" fill=\"none\" stroke=\"" + stroke + "\"/>";
  svg_ += "</g>";
}

namespace {

// Lines of at most Chars characters, broken at blanks where there are some.
std::vector<std::string> wrap_words(const std::string& text, double chars) {
  std::vector<std::string> lines;
  std::string line, word;
  const auto flush_word = [&]() {
    if (word.empty()) return;
    const std::string candidate = line.empty() ? word : line + " " + word;
    if (!line.empty() && static_cast<double>(char_count(candidate)) > chars) {
      lines.push_back(line);
      line = word;
    } else {
      line = candidate;
    }
    word.clear();
  };
  for (char c : text) {
    if (c == ' ') flush_word();
    else if (c == '\n') {
      flush_word();
      lines.push_back(line);
      line.clear();
    } else word += c;
  }
  flush_word();
  lines.push_back(line);
  return lines;
}

}  // namespace

void Scene::text(const TextBody& body, const Matrix& m, double w, double h, const std::optional<Color>& dflt) {
  struct Line {
    std::string text;
    const TextPara* para;
  };
  std::vector<Line> lines;
  const double room = std::max(1.0, w - body.l - body.r);
  double height = 0;
  for (const TextPara& p : body.paras) {
    // Text is measured by an average width: the renderer has the fonts, this process not.
    const double per = p.size * (p.bold ? 0.55 : 0.5);
    const double chars = body.wrap ? std::max(1.0, room / per) : 1e9;
    for (std::string& l : wrap_words(p.text, chars)) {
      lines.push_back({std::move(l), &p});
      height += p.size * 1.2;
      if (lines.size() > 400) break;
    }
  }
  double y = body.anchor == 'c' ? body.t + (h - body.t - body.b - height) / 2
             : body.anchor == 'b' ? h - body.b - height
                                  : body.t;
  svg_ += "<g" + transform_attr(m) + ">";
  for (const Line& l : lines) {
    const TextPara& p = *l.para;
    y += p.size * 1.2;
    if (l.text.empty()) continue;
    const double x = p.align == 'c' ? w / 2 : p.align == 'r' ? w - body.r : body.l;
    const std::optional<Color> color = p.color ? p.color : dflt;
    svg_ += "<text x=\"" + num(x) + "\" y=\"" + num(y - p.size * 0.28) + "\" font-size=\"" + num(p.size) +
            "\" font-family=\"" + escape(p.font.empty() ? std::string("sans-serif") : p.font + ", sans-serif") +
            "\" fill=\"" + (p.unfilled ? std::string("none") : color ? color->css() : std::string("#000000")) + "\"";
    if (p.line && p.line_width > 0)
      svg_ += " stroke=\"" + p.line->css() + "\" stroke-width=\"" + num(p.line_width) + "\" stroke-linejoin=\"round\"";
    if (p.bold) svg_ += " font-weight=\"bold\"";
    if (p.italic) svg_ += " font-style=\"italic\"";
    if (p.align != 'l') svg_ += std::string(" text-anchor=\"") + (p.align == 'c' ? "middle" : "end") + "\"";
    svg_ += " xml:space=\"preserve\">" + escape(l.text) + "</text>";
  }
  svg_ += "</g>";
}

std::vector<TextPara> Scene::paragraphs(pugi::xml_node content, bool wordart) {
  const xml::NsMap& ns = *ns_;
  std::vector<TextPara> out;
  std::vector<pugi::xml_node> paras;
  // Paragraphs in order, also those of tables and content controls, but not of text
  // boxes nested in the box.
  struct Walk {
    const xml::NsMap& ns;
    std::vector<pugi::xml_node>& out;
    void operator()(pugi::xml_node n, int depth) {
      if (depth > 24) return;
      for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (xml::is(ns, c, Ns::W, "p")) out.push_back(c);
        else if (!xml::is(ns, c, Ns::W, "txbxContent")) (*this)(c, depth + 1);
      }
    }
  };
  Walk{ns, paras}(content, 0);
  for (pugi::xml_node p : paras) {
    TextPara tp;
    tp.size = default_size_;
    const std::string_view jc = xml::attr(ns, xml::child(ns, xml::child(ns, p, Ns::W, "pPr"), Ns::W, "jc"), Ns::W,
                                          "val").value();
    tp.align = jc == "center" ? 'c' : (jc == "right" || jc == "end") ? 'r' : 'l';
    bool first = true;
    std::u16string text;
    std::vector<pugi::xml_node> runs;
    struct Runs {
      const xml::NsMap& ns;
      std::vector<pugi::xml_node>& out;
      void operator()(pugi::xml_node n, int depth) {
        if (depth > 24) return;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
          if (c.type() != pugi::node_element || xml::is(ns, c, Ns::W, "txbxContent")) continue;
          if (xml::is(ns, c, Ns::W, "r")) out.push_back(c);
          else (*this)(c, depth + 1);
        }
      }
    };
    Runs{ns, runs}(p, 0);
    for (pugi::xml_node run : runs) {
      bool has_text = false;
      for (pugi::xml_node t = run.first_child(); t; t = t.next_sibling()) {
        if (xml::is(ns, t, Ns::W, "t")) {
          text += brv::from_utf8(t.text().get());
          has_text = true;
        } else if (xml::is(ns, t, Ns::W, "tab")) {
          text += u' ';
        } else if (xml::is(ns, t, Ns::W, "br") || xml::is(ns, t, Ns::W, "cr")) {
          text += u'\n';
        }
      }
      if (!has_text || !first) continue;
      first = false;
      pugi::xml_node rpr = xml::child(ns, run, Ns::W, "rPr");
      const double half = std::atof(xml::attr(ns, xml::child(ns, rpr, Ns::W, "sz"), Ns::W, "val").value());
      if (half > 0 && half < 3200) tp.size = half / 2;
      tp.bold = xml::child(ns, rpr, Ns::W, "b") &&
                xml::on_off(xml::attr(ns, xml::child(ns, rpr, Ns::W, "b"), Ns::W, "val").value(), true);
      tp.italic = xml::child(ns, rpr, Ns::W, "i") &&
                  xml::on_off(xml::attr(ns, xml::child(ns, rpr, Ns::W, "i"), Ns::W, "val").value(), true);
      tp.font = xml::attr(ns, xml::child(ns, rpr, Ns::W, "rFonts"), Ns::W, "ascii").value();
      if (auto rgb = parse_rgb(xml::attr(ns, xml::child(ns, rpr, Ns::W, "color"), Ns::W, "val").value()))
        tp.color = Color{*rgb, 1};
      if (wordart) {
        // WordArt keeps its fill in the 2010 vocabulary.
        pugi::xml_node fill = xml::child(ns, xml::child(ns, rpr, Ns::W14, "textFill"), Ns::W14, "solidFill");
        for (pugi::xml_node c = fill.first_child(); c; c = c.next_sibling()) {
          const std::string_view name = xml::local_name(c.name());
          const char* val = xml::attr(ns, c, Ns::W14, "val").value();
          if (name == "srgbClr") {
            if (auto rgb = parse_rgb(val)) tp.color = Color{*rgb, 1};
          } else if (name == "schemeClr") {
            tp.color = Color{theme_.scheme(val), 1};
          }
        }
      }
    }
    if (text_units_ + text.size() > kMaxTextUnits) {
      text.resize(kMaxTextUnits > text_units_ ? kMaxTextUnits - text_units_ : 0);
      if (!text.empty() && text.back() >= 0xD800 && text.back() < 0xDC00) text.pop_back();  // half a pair
    }
    text_units_ += text.size();
    tp.text = brv::to_utf8(text);
    out.push_back(std::move(tp));
  }
  return out;
}

namespace {

std::string what_of(const xml::NsMap& ns, pugi::xml_node node) {
  if (xml::ns_of(ns, node) == Ns::V) {
    if (xml::vml_on(xml::attr(ns, node, Ns::O, "hr").value(), false)) return "horizontal rule";
    if (xml::local_name(node.name()) == "group") return "group";
    return xml::child(ns, node, Ns::V, "textpath") ? "WordArt" : "shape";
  }
  pugi::xml_node g = graphic_child(ns, node);
  if (xml::is(ns, g, Ns::MC, "AlternateContent"))
    if (pugi::xml_node branch = xml::choose_alternate(ns, g))
      for (pugi::xml_node c = branch.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) g = c;
  if (xml::is(ns, g, Ns::Wpg, "wgp")) return "group";
  if (xml::is(ns, g, Ns::C, "chart")) return "chart";
  if (xml::is(ns, g, Ns::Dgm, "relIds")) return "SmartArt diagram";
  if (xml::is(ns, g, Ns::Wpc, "wpc")) return "drawing canvas";
  const std::string_view warp =
      xml::child(ns, xml::child(ns, g, Ns::Wps, "bodyPr"), Ns::A, "prstTxWarp").attribute("prst").value();
  return !warp.empty() && warp != "textNoShape" ? "WordArt" : "shape";
}

}  // namespace

DrawingPicture drawing_picture(model::DocModel& m, int story, const story::InlineRec& rec) {
  Scene scene(m, story);
  DrawingPicture out = scene.build(rec);
  out.what = what_of(*m.story(story).ns, rec.node);
  return out;
}

}  // namespace word::drawing
