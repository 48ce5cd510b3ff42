// Shapes of a drawing: DrawingML's preset and custom outlines with their look and text,
// WordArt on a straight line, and their VML forms.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/strings.h"
#include "word/drawing/scene.h"
#include "word/format/values.h"
#include "word/om/pictures.h"
#include "word/xml/vml_style.h"
#include "word/drawing/vml_path.h"

namespace word::drawing {

using xml::Ns;

namespace {

// The colour a fill element gives (a gradient by its first stop, a pattern by its
// foreground); none for no fill, and unset when Element is no fill.
std::optional<std::optional<Color>> fill_element(const xml::NsMap& ns, pugi::xml_node c, const Theme& theme,
                                                 std::optional<Color> placeholder) {
  if (xml::ns_of(ns, c) != Ns::A) return std::nullopt;
  const std::string_view name = xml::local_name(c.name());
  if (name == "noFill") return std::optional<Color>();
  if (name == "solidFill") return child_color(ns, c, theme, placeholder);
  if (name == "gradFill") {
    pugi::xml_node gs = xml::child(ns, xml::child(ns, c, Ns::A, "gsLst"), Ns::A, "gs");
    return child_color(ns, gs, theme, placeholder);
  }
  if (name == "pattFill") return child_color(ns, xml::child(ns, c, Ns::A, "fgClr"), theme, placeholder);
  if (name == "blipFill") return std::optional<Color>();
  return std::nullopt;
}

// The fill element among Parent's children.
std::optional<std::optional<Color>> fill_of(const xml::NsMap& ns, pugi::xml_node parent, const Theme& theme,
                                            std::optional<Color> placeholder) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (auto f = fill_element(ns, c, theme, placeholder)) return f;
  return std::nullopt;
}

std::string dash_array(std::string_view preset, double width) {
  static const std::pair<std::string_view, std::vector<double>> kDashes[] = {
      {"dash", {4, 3}},          {"sysDash", {3, 1}},        {"dot", {1, 1}},          {"sysDot", {1, 1}},
      {"dashDot", {4, 3, 1, 3}}, {"lgDash", {8, 3}},         {"lgDashDot", {8, 3, 1, 3}},
      {"lgDashDotDot", {8, 3, 1, 3, 1, 3}},                  {"sysDashDot", {3, 1, 1, 1}},
      {"sysDashDotDot", {3, 1, 1, 1, 1, 1}},                 {"shortdash", {3, 1}},    {"shortdot", {1, 1}},
      {"longdash", {8, 3}},      {"longdashdot", {8, 3, 1, 3}}, {"shortdashdot", {3, 1, 1, 1}}};
  for (const auto& [name, steps] : kDashes) {
    if (name != preset) continue;
    std::string out;
    for (double s : steps) out += (out.empty() ? "" : " ") + num(s * std::max(width, 0.5));
    return out;
  }
  return {};
}

// A shape's own properties first, then what its style refers to in the theme's format
// scheme, coloured with the reference's colour as Word does.
Look dml_look(const xml::NsMap& ns, pugi::xml_node sppr, pugi::xml_node style, const Theme& theme) {
  Look look;
  pugi::xml_node fill_ref = xml::child(ns, style, Ns::A, "fillRef");
  pugi::xml_node ln_ref = xml::child(ns, style, Ns::A, "lnRef");
  const std::optional<Color> fill_ref_color = child_color(ns, fill_ref, theme);
  const std::optional<Color> ln_ref_color = child_color(ns, ln_ref, theme);
  const int fill_idx = std::atoi(fill_ref.attribute("idx").value());
  if (auto f = fill_of(ns, sppr, theme, fill_ref_color)) {
    look.fill = *f;
  } else if (fill_idx > 0) {
    look.fill = fill_ref_color;
    if (pugi::xml_node themed = theme.fill_style(fill_idx))
      if (auto f = fill_element(theme.style_ns(), themed, theme, fill_ref_color)) look.fill = *f;
  }
  pugi::xml_node ln = xml::child(ns, sppr, Ns::A, "ln");
  const int ln_idx = std::atoi(ln_ref.attribute("idx").value());
  pugi::xml_node themed_ln = ln_idx > 0 ? theme.line_style(ln_idx) : pugi::xml_node();
  if (auto f = fill_of(ns, ln, theme, ln_ref_color)) {
    look.line = *f;
  } else if (ln_idx > 0) {
    look.line = ln_ref_color;
    if (themed_ln)
      if (auto f = fill_of(theme.style_ns(), themed_ln, theme, ln_ref_color)) look.line = *f;
  }
  if (ln.attribute("w")) look.line_width = emu_pt(ln.attribute("w").value());
  else if (themed_ln.attribute("w")) look.line_width = emu_pt(themed_ln.attribute("w").value());
  else if (ln_idx > 0) look.line_width = 0.5 * std::min(ln_idx, 3);
  look.line_width = std::clamp(look.line_width, 0.0, 1000.0);
  std::string_view dash = xml::child(ns, ln, Ns::A, "prstDash").attribute("val").value();
  if (dash.empty() && themed_ln) dash = xml::child(theme.style_ns(), themed_ln, Ns::A, "prstDash").attribute("val").value();
  look.dash = dash_array(dash, look.line_width);
  look.text_color = child_color(ns, xml::child(ns, style, Ns::A, "fontRef"), theme);
  return look;
}

// DrawingML's custom outlines in the shape's box; none when a point is a formula.
std::optional<std::vector<PresetPath>> custom_paths(const xml::NsMap& ns, pugi::xml_node geom, double w, double h) {
  std::vector<PresetPath> out;
  int commands = 0;
  pugi::xml_node list = xml::child(ns, geom, Ns::A, "pathLst");
  for (pugi::xml_node path = list.first_child(); path; path = path.next_sibling()) {
    if (!xml::is(ns, path, Ns::A, "path")) continue;
    const double pw = std::atof(path.attribute("w").value()), ph = std::atof(path.attribute("h").value());
    const double sx = pw > 0 ? w / pw : 1.0 / 12700, sy = ph > 0 ? h / ph : 1.0 / 12700;
    PresetPath p;
    p.filled = std::string_view(path.attribute("fill").value()) != "none";
    double cx = 0, cy = 0;
    bool number = true;
    const auto coord = [&](pugi::xml_node pt, double& x, double& y) {
      char* end = nullptr;
      x = std::strtod(pt.attribute("x").value(), &end);
      number = number && end && *end == '\0';
      y = std::strtod(pt.attribute("y").value(), &end);
      number = number && end && *end == '\0';
      x *= sx;
      y *= sy;
    };
    for (pugi::xml_node c = path.first_child(); c; c = c.next_sibling()) {
      if (++commands > 100000) return std::nullopt;
      const std::string_view name = xml::local_name(c.name());
      if (name == "close") {
        p.fill += " Z";
        continue;
      }
      if (name == "arcTo") {
        const double wr = emu_pt(c.attribute("wR").value()) * (pw > 0 ? w / (pw / 12700) : 1);
        const double hr = emu_pt(c.attribute("hR").value()) * (ph > 0 ? h / (ph / 12700) : 1);
        const double st = std::atof(c.attribute("stAng").value()) / 60000 * M_PI / 180;
        const double sw = std::atof(c.attribute("swAng").value()) / 60000 * M_PI / 180;
        const double ox = cx - wr * std::cos(st), oy = cy - hr * std::sin(st);
        cx = ox + wr * std::cos(st + sw);
        cy = oy + hr * std::sin(st + sw);
        p.fill += " A" + num(wr) + "," + num(hr) + " 0 " + (std::fabs(sw) > M_PI ? "1" : "0") + " " +
                  (sw > 0 ? "1" : "0") + " " + num(cx) + "," + num(cy);
        continue;
      }
      std::string points;
      for (pugi::xml_node pt = c.first_child(); pt; pt = pt.next_sibling()) {
        if (!xml::is(ns, pt, Ns::A, "pt")) continue;
        coord(pt, cx, cy);
        points += " " + num(cx) + "," + num(cy);
      }
      if (!number) return std::nullopt;
      if (name == "moveTo") p.fill += " M" + points;
      else if (name == "lnTo") p.fill += " L" + points;
      else if (name == "cubicBezTo") p.fill += " C" + points;
      else if (name == "quadBezTo") p.fill += " Q" + points;
    }
    if (!p.fill.empty()) out.push_back(std::move(p));
  }
  return out;
}

Adjusts read_adjusts(const xml::NsMap& ns, pugi::xml_node geom) {
  Adjusts out;
  for (pugi::xml_node gd = xml::child(ns, geom, Ns::A, "avLst").first_child(); gd; gd = gd.next_sibling()) {
    std::string_view fmla = gd.attribute("fmla").value();
    if (fmla.substr(0, 4) == "val ") out[gd.attribute("name").value()] = std::atof(std::string(fmla.substr(4)).c_str());
  }
  return out;
}

// VML's shape types by number, as DrawingML's presets where those are drawn alike.
const char* vml_preset(int spt) {
  switch (spt) {
    case 1: case 75: case 202: return "rect";
    case 2: return "roundRect";
    case 3: return "ellipse";
    case 4: return "diamond";
    case 5: return "triangle";
    case 6: return "rtTriangle";
    case 13: return "rightArrow";
    case 16: return "cube";
    case 20: return "line";
    case 32: return "straightConnector1";
    case 33: return "bentConnector2";
    case 34: return "bentConnector3";
    case 35: return "bentConnector4";
    case 36: return "bentConnector5";
    case 37: return "curvedConnector2";
    case 38: return "curvedConnector3";
    case 39: return "curvedConnector4";
    case 40: return "curvedConnector5";
    case 41: return "callout1";
    case 44: return "accentCallout1";
    case 47: return "borderCallout1";
    case 55: return "chevron";
    case 61: return "wedgeRectCallout";
    case 62: return "wedgeRoundRectCallout";
    case 63: return "wedgeEllipseCallout";
    case 66: return "leftArrow";
    case 67: return "downArrow";
    case 68: return "upArrow";
    case 69: return "leftRightArrow";
    case 70: return "upDownArrow";
    case 110: return "flowChartDecision";
    default: return nullptr;
  }
}

// What each VML shape type is, for the reason a shape of a type not drawn gives.
constexpr std::string_view kVmlTypeNames[] = {
    "freeform", "rectangle", "rounded rectangle", "ellipse", "diamond", "triangle", "right triangle",
    "parallelogram", "trapezoid", "hexagon", "octagon", "plus", "star", "arrow", "thick arrow", "pentagon arrow",
    "cube", "balloon", "seal", "arc", "line", "plaque", "can", "donut", "text", "text", "text", "text", "text",
    "text", "text", "text", "connector", "elbow connector", "elbow connector", "elbow connector",
    "elbow connector", "curved connector", "curved connector", "curved connector", "curved connector", "callout",
    "callout", "callout", "callout", "callout", "callout", "callout", "callout", "callout", "callout", "callout",
    "callout", "ribbon", "ribbon", "chevron", "pentagon", "no symbol", "8-point star", "16-point star",
    "32-point star", "rectangular callout", "rounded rectangular callout", "oval callout", "wave",
    "folded corner", "left arrow", "down arrow", "up arrow", "left-right arrow", "up-down arrow", "explosion",
    "explosion", "lightning bolt", "heart", "picture frame", "quad arrow", "left arrow callout",
    "right arrow callout", "up arrow callout", "down arrow callout", "left-right arrow callout",
    "up-down arrow callout", "quad arrow callout", "bevel", "left bracket", "right bracket", "left brace",
    "right brace", "left-up arrow", "bent-up arrow", "bent arrow", "24-point star", "striped right arrow",
    "notched right arrow", "block arc", "smiley face", "vertical scroll", "horizontal scroll", "circular arrow",
    "notched circular arrow", "U-turn arrow", "curved right arrow", "curved left arrow", "curved up arrow",
    "curved down arrow", "cloud callout", "curved ribbon", "curved ribbon", "flowchart process",
    "flowchart decision", "flowchart data", "flowchart predefined process", "flowchart internal storage",
    "flowchart document", "flowchart multidocument", "flowchart terminator", "flowchart preparation",
    "flowchart manual input", "flowchart manual operation", "flowchart connector", "flowchart card",
    "flowchart punched tape", "flowchart summing junction", "flowchart or", "flowchart collate",
    "flowchart sort", "flowchart extract", "flowchart merge", "flowchart offline storage", "flowchart stored data",
    "flowchart sequential access storage", "flowchart magnetic disk", "flowchart direct access storage",
    "flowchart display", "flowchart delay", "WordArt", "WordArt", "WordArt", "WordArt", "WordArt", "WordArt",
    "WordArt", "WordArt", "WordArt", "WordArt", "WordArt", "WordArt", "WordArt", "WordArt", "WordArt",
    "WordArt", "WordArt", "WordArt", "WordArt", "WordArt", "WordArt", "WordArt", "WordArt", "WordArt",
    "WordArt", "WordArt", "WordArt", "WordArt", "WordArt", "WordArt", "WordArt", "WordArt", "WordArt",
    "WordArt", "WordArt", "WordArt", "WordArt", "WordArt", "WordArt", "WordArt",
    "flowchart alternate process", "flowchart off-page connector", "callout", "callout", "callout", "callout",
    "left-right-up arrow", "sun", "moon", "double bracket", "double brace", "4-point star", "double wave",
    "action button", "action button", "action button", "action button", "action button", "action button",
    "action button", "action button", "action button", "action button", "action button", "action button",
    "control", "text box"};
static_assert(std::size(kVmlTypeNames) == 203, "one name for each of VML's shape types 0 to 202");

// A VML shape's own number: its o:spt, else the number of the shapetype it names in the
// form Word writes ("#_x0000_t55").
int vml_type_number(const xml::NsMap& ns, pugi::xml_node shape) {
  int spt = std::atoi(xml::attr(ns, shape, Ns::O, "spt").value());
  const std::string_view type = shape.attribute("type").value();
  if (spt == 0 && type.rfind("#_x0000_t", 0) == 0) spt = std::atoi(type.data() + 9);
  return spt;
}

// The first of a VML list of numbers ("adj"), or Dflt where it has none.
double first_number(const char* list, double dflt) {
  char* end = nullptr;
  const double v = std::strtod(list, &end);
  return end == list || !std::isfinite(v) ? dflt : v;
}

std::string style_value(const std::string& style, std::string_view key) {
  std::size_t p = 0;
  while ((p = style.find(key, p)) != std::string::npos) {
    const bool starts = p == 0 || style[p - 1] == ';' || style[p - 1] == ' ';
    std::size_t colon = p + key.size();
    while (colon < style.size() && style[colon] == ' ') ++colon;
    if (starts && colon < style.size() && style[colon] == ':') {
      const std::size_t end = style.find(';', colon);
      std::string v = style.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
      v.erase(0, v.find_first_not_of(" \"'"));
      while (!v.empty() && (v.back() == ' ' || v.back() == '"' || v.back() == '\'')) v.pop_back();
      return v;
    }
    p += key.size();
  }
  return {};
}

double vml_length(std::string_view v, double dflt) {
  if (v.empty()) return dflt;
  return xml::vml_style_length("x:" + std::string(v), "x");
}

std::pair<double, double> pair_of(std::string_view v, double dx, double dy) {
  std::string s(v);
  const std::size_t comma = s.find(',');
  const auto part = [](const std::string& t, double d) { return t.empty() ? d : vml_length(t, d); };
  if (comma == std::string::npos) return {part(s, dx), dy};
  return {part(s.substr(0, comma), dx), part(s.substr(comma + 1), dy)};
}

// A VML shape's fill and outline: its own attributes and v:fill and v:stroke, else VML's
// defaults, a white fill and a black line of 0.75 points.
Look vml_look(const xml::NsMap& ns, pugi::xml_node shape) {
  Look look;
  pugi::xml_node fill = xml::child(ns, shape, Ns::V, "fill"), stroke = xml::child(ns, shape, Ns::V, "stroke");
  if (xml::vml_on(shape.attribute("filled").value(), true) && xml::vml_on(fill.attribute("on").value(), true)) {
    const char* color = fill.attribute("color") ? fill.attribute("color").value() : shape.attribute("fillcolor").value();
    look.fill = Color{parse_rgb(color).value_or(0xFFFFFF), 1};
    if (fill.attribute("opacity")) look.fill->alpha = std::clamp<double>(internal::vml_fraction(fill.attribute("opacity").value()), 0, 1);
  }
  if (xml::vml_on(shape.attribute("stroked").value(), true) && xml::vml_on(stroke.attribute("on").value(), true)) {
    const char* color =
        stroke.attribute("color") ? stroke.attribute("color").value() : shape.attribute("strokecolor").value();
    look.line = Color{parse_rgb(color).value_or(0), 1};
    look.line_width = vml_length(stroke.attribute("weight") ? stroke.attribute("weight").value()
                                                              : shape.attribute("strokeweight").value(),
                                 0.75);
    look.dash = dash_array(stroke.attribute("dashstyle").value(), look.line_width);
  }
  return look;
}

// A preset's adjusts from the VML shape's "adj" where the two count differently.
Adjusts vml_adjusts(pugi::xml_node shape, int spt, double w, double h) {
  Adjusts out;
  const double ss = std::max(std::min(w, h), 1e-9);
  const char* adj = shape.attribute("adj").value();
  if (spt == 16) out["adj"] = first_number(adj, 5400) / 21600 * 100000;
  // The chevron's point goes in by the part of the width the adjust leaves.
  if (spt == 55) out["adj"] = w * (21600 - first_number(adj, 16200)) / 21600 / ss * 100000;
  return out;
}

// A VML shape's outline in its W x H box: its own path where it has one that can be
// drawn, else the preset of its kind or type; none, with Why, for a shape not drawn.
std::optional<std::vector<PresetPath>> vml_outline(const xml::NsMap& ns, pugi::xml_node shape, double w, double h,
                                                   std::string& why) {
  const std::string_view kind = xml::local_name(shape.name());
  std::string preset;
  Adjusts adjusts;
  if (kind == "rect") {
    preset = "rect";
  } else if (kind == "oval") {
    preset = "ellipse";
  } else if (kind == "roundrect") {
    preset = "roundRect";
    const char* arc = shape.attribute("arcsize").value();
    adjusts["adj"] = (*arc ? internal::vml_fraction(arc) : 0.2) * 50000;
  } else {
    const int spt = vml_type_number(ns, shape);
    const std::string_view type = shape.attribute("type").value();
    pugi::xml_node path_element = xml::child(ns, shape, Ns::V, "path");
    std::string_view path = shape.attribute("path").value();
    if (path.empty()) path = path_element.attribute("v").value();
    std::string path_why;
    if (!path.empty()) {
      VmlSpace space;
      std::tie(space.size_x, space.size_y) = pair_of(shape.attribute("coordsize").value(), 1000, 1000);
      std::tie(space.origin_x, space.origin_y) = pair_of(shape.attribute("coordorigin").value(), 0, 0);
      space.w = w;
      space.h = h;
      if (auto sets = vml_path(path, space, path_why)) {
        const bool fills = xml::vml_on(path_element.attribute("fillok").value(), true);
        const bool strokes = xml::vml_on(path_element.attribute("strokeok").value(), true);
        for (PresetPath& p : *sets) {
          p.filled = p.filled && fills;
          p.stroked = p.stroked && strokes;
        }
        return sets;
      }
    }
    if (const char* p = vml_preset(spt)) {
      preset = p;
      adjusts = vml_adjusts(shape, spt, w, h);
    } else if (spt == 0 && type.empty() && path.empty()) {
      preset = "rect";
    } else if (spt == 0 && !path.empty()) {
      why = "the VML freeform shape is not drawn: " + path_why;
      return std::nullopt;
    } else if (spt > 0 && spt < static_cast<int>(std::size(kVmlTypeNames))) {
      why = "the VML shape type " + std::to_string(spt) + " (" + std::string(kVmlTypeNames[spt]) + ") is not drawn";
      return std::nullopt;
    } else {
      why = "the VML shape type \"" + std::string(type.empty() ? std::to_string(spt) : std::string(type)) +
            "\" is not drawn";
      return std::nullopt;
    }
  }
  auto path = preset_path(preset, w, h, adjusts);
  if (!path) {
    why = "the shape geometry \"" + preset + "\" is not drawn";
    return std::nullopt;
  }
  return std::vector<PresetPath>{std::move(*path)};
}

}  // namespace

bool Scene::dml_outline(pugi::xml_node sppr, pugi::xml_node style, const Matrix& m, double w, double h, Look& look,
                        PresetPath& box) {
  const xml::NsMap& ns = this->ns();
  look = dml_look(ns, sppr, style, theme());
  pugi::xml_node prst = xml::child(ns, sppr, Ns::A, "prstGeom");
  pugi::xml_node cust = xml::child(ns, sppr, Ns::A, "custGeom");
  if (cust && !prst) {
    auto paths = custom_paths(ns, cust, w, h);
    if (!paths) return fail("a freeform shape whose points are formulas is not drawn");
    for (const PresetPath& p : *paths) outline(p, look, m);
    return true;
  }
  const std::string name = prst ? prst.attribute("prst").value() : "rect";
  auto path = preset_path(name, w, h, read_adjusts(ns, prst));
  if (!path) return fail("the shape geometry \"" + name + "\" is not drawn");
  outline(*path, look, m);
  box = *path;
  return true;
}

TextBody Scene::body_of(pugi::xml_node body_pr) const {
  TextBody body;
  const auto inset = [&](const char* name, double dflt) {
    pugi::xml_attribute a = body_pr.attribute(name);
    return a ? emu_pt(a.value()) : dflt;
  };
  body.l = inset("lIns", 7.2);
  body.t = inset("tIns", 3.6);
  body.r = inset("rIns", 7.2);
  body.b = inset("bIns", 3.6);
  const std::string_view anchor = body_pr.attribute("anchor").value();
  body.anchor = anchor == "ctr" ? 'c' : anchor == "b" ? 'b' : 't';
  body.wrap = std::string_view(body_pr.attribute("wrap").value()) != "none";
  return body;
}

void Scene::dml_shape(pugi::xml_node wsp, const Matrix& m, double w, double h) {
  const xml::NsMap& ns = this->ns();
  Look look;
  PresetPath box;  // where the text goes
  if (!dml_outline(xml::child(ns, wsp, Ns::Wps, "spPr"), xml::child(ns, wsp, Ns::Wps, "style"), m, w, h, look, box))
    return;
  pugi::xml_node content = xml::child(ns, xml::child(ns, wsp, Ns::Wps, "txbx"), Ns::W, "txbxContent");
  if (!content) return;
  pugi::xml_node body_pr = xml::child(ns, wsp, Ns::Wps, "bodyPr");
  TextBody body = body_of(body_pr);
  body.l += box.text_l;
  body.t += box.text_t;
  body.r += box.text_r;
  body.b += box.text_b;
  body.paras = paragraphs(content, static_cast<bool>(xml::child(ns, body_pr, Ns::A, "prstTxWarp")));
  text(body, m, w, h, look.text_color);
}

std::vector<TextPara> Scene::dml_paragraphs(pugi::xml_node tx_body) {
  const xml::NsMap& ns = this->ns();
  std::vector<TextPara> out;
  for (pugi::xml_node p = tx_body.first_child(); p; p = p.next_sibling()) {
    if (!xml::is(ns, p, Ns::A, "p")) continue;
    TextPara tp;
    tp.size = 18;  // DrawingML's own size
    const std::string_view algn = xml::child(ns, p, Ns::A, "pPr").attribute("algn").value();
    tp.align = algn == "ctr" ? 'c' : algn == "r" ? 'r' : 'l';
    // The look of the first run with text, else of the paragraph's end.
    pugi::xml_node look = xml::child(ns, p, Ns::A, "endParaRPr");
    for (pugi::xml_node r = p.first_child(); r; r = r.next_sibling()) {
      if (xml::is(ns, r, Ns::A, "br")) {
        tp.text += '\n';
        continue;
      }
      if (!xml::is(ns, r, Ns::A, "r") && !xml::is(ns, r, Ns::A, "fld")) continue;
      const char* t = xml::child(ns, r, Ns::A, "t").text().get();
      if (*t && tp.text.empty()) look = xml::child(ns, r, Ns::A, "rPr");
      tp.text += t;
    }
    const double sz = std::atof(look.attribute("sz").value());
    if (sz >= 100 && sz <= 400000) tp.size = sz / 100;
    tp.bold = xml::on_off(look.attribute("b").value(), false);
    tp.italic = xml::on_off(look.attribute("i").value(), false);
    const std::string_view face = xml::child(ns, look, Ns::A, "latin").attribute("typeface").value();
    if (!face.empty() && face.front() != '+') tp.font = face;  // not the theme's fonts
    if (auto f = fill_of(ns, look, theme(), std::nullopt)) tp.color = *f;
    const std::size_t chars = char_count(tp.text);
    if (text_units_ + chars > kMaxTextUnits)
      tp.text.resize(first_chars(tp.text, kMaxTextUnits - std::min(text_units_, kMaxTextUnits)).size());
    text_units_ += chars;
    out.push_back(std::move(tp));
  }
  return out;
}

void Scene::vml_object(pugi::xml_node shape, const Matrix& parent, int depth, bool top, double fw, double fh) {
  const xml::NsMap& ns = this->ns();
  if (depth > kMaxDepth) {
    fail("the drawing's groups are nested too deeply");
    return;
  }
  if (xml::ns_of(ns, shape) != Ns::V) return;
  const std::string_view kind = xml::local_name(shape.name());
  if (kind == "shapetype" || kind == "fill" || kind == "stroke" || kind == "textbox" || kind == "imagedata" ||
      kind == "shadow" || kind == "path" || kind == "formulas" || kind == "handles" || kind == "textpath")
    return;
  if (!count_member()) return;
  const std::string style = shape.attribute("style").value();
  if (kind == "line") {
    auto [x0, y0] = pair_of(shape.attribute("from").value(), 0, 0);
    auto [x1, y1] = pair_of(shape.attribute("to").value(), top ? fw : 10, top ? fh : 0);
    if (top) x0 = y0 = 0, x1 = fw, y1 = fh;
    PresetPath p;
    p.filled = false;
    p.fill = "M" + num(x0) + "," + num(y0) + " L" + num(x1) + "," + num(y1);
    Look look;
    look.line = Color{parse_rgb(shape.attribute("strokecolor").value()).value_or(0), 1};
    look.line_width = vml_length(shape.attribute("strokeweight").value(), 0.75);
    outline(p, look, parent);
    return;
  }
  double x = xml::vml_style_length(style, "left"), y = xml::vml_style_length(style, "top");
  double w = xml::vml_style_length(style, "width"), h = xml::vml_style_length(style, "height");
  if (top) x = y = 0, w = fw, h = fh;
  const double rot = std::atof(style_value(style, "rotation").c_str());
  const std::string flip = style_value(style, "flip");
  if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h) && std::isfinite(rot)) ||
      std::fabs(x) > 1e7 || std::fabs(y) > 1e7 || std::fabs(w) > 1e7 || std::fabs(h) > 1e7) {
    fail("the drawing has a part of impossible size");
    return;
  }
  const Matrix local = Matrix::translate(x + w / 2, y + h / 2)
                           .then(Matrix::rotate(rot))
                           .then(Matrix::scale(flip.find('x') != std::string::npos ? -1 : 1,
                                               flip.find('y') != std::string::npos ? -1 : 1))
                           .then(Matrix::translate(-w / 2, -h / 2));
  const Matrix m = parent.then(local);
  if (kind == "group") {
    auto [cw, ch] = pair_of(shape.attribute("coordsize").value(), 1000, 1000);
    auto [ox, oy] = pair_of(shape.attribute("coordorigin").value(), 0, 0);
    const double sx = cw > 0 ? w / cw : 1, sy = ch > 0 ? h / ch : 1;
    const Matrix inner = m.then(Matrix::scale(sx, sy)).then(Matrix::translate(-ox, -oy));
    for (pugi::xml_node c = shape.first_child(); c && !failed(); c = c.next_sibling())
      if (c.type() == pugi::node_element) vml_object(c, inner, depth + 1, false, 0, 0);
    return;
  }
  pugi::xml_node img = xml::child(ns, shape, Ns::V, "imagedata");
  // WordArt is shown as its picture where the package holds one, else drawn from its text.
  if (img && !(is_vml_wordart(ns, shape) && !has_picture(xml::vml_image_rel(ns, img).value()))) {
    image(xml::vml_image_rel(ns, img).value(), m, w, h, internal::vml_fraction(img.attribute("cropleft").value()),
          internal::vml_fraction(img.attribute("croptop").value()), internal::vml_fraction(img.attribute("cropright").value()),
          internal::vml_fraction(img.attribute("cropbottom").value()));
    return;
  }
  vml_shape(shape, m, w, h);
}

void Scene::vml_shape(pugi::xml_node shape, const Matrix& m, double w, double h) {
  const xml::NsMap& ns = this->ns();
  const Look look = vml_look(ns, shape);
  if (xml::local_name(shape.name()) == "shape" && xml::child(ns, shape, Ns::V, "textpath")) {
    vml_wordart(shape, look, m, w, h);
    return;
  }
  std::string why;
  const auto paths = vml_outline(ns, shape, w, h, why);
  if (!paths) {
    fail(why);
    return;
  }
  for (const PresetPath& p : *paths) outline(p, look, m);
  pugi::xml_node box = xml::child(ns, shape, Ns::V, "textbox");
  pugi::xml_node content = xml::child(ns, box, Ns::W, "txbxContent");
  if (!content) return;
  TextBody body;
  const std::string inset = box.attribute("inset").value();
  if (!inset.empty()) {
    double v[4] = {7.2, 3.6, 7.2, 3.6};
    std::size_t p = 0;
    for (int i = 0; i < 4 && p <= inset.size(); ++i) {
      const std::size_t comma = std::min(inset.find(',', p), inset.size());
      v[i] = vml_length(inset.substr(p, comma - p), v[i]);
      p = comma + 1;
    }
    body.l = v[0], body.t = v[1], body.r = v[2], body.b = v[3];
  }
  // A preset's text goes where its own text box is; a freeform's fills its box.
  if (paths->size() == 1) {
    const PresetPath& p = paths->front();
    body.l += p.text_l;
    body.t += p.text_t;
    body.r += p.text_r;
    body.b += p.text_b;
  }
  const std::string anchor = style_value(shape.attribute("style").value(), "v-text-anchor");
  body.anchor = anchor.find("middle") != std::string::npos ? 'c' : anchor.find("bottom") != std::string::npos ? 'b' : 't';
  body.paras = paragraphs(content, false);
  text(body, m, w, h, std::nullopt);
}

void Scene::vml_wordart(pugi::xml_node shape, const Look& look, const Matrix& m, double w, double h) {
  pugi::xml_node path = xml::child(ns(), shape, Ns::V, "textpath");
  const std::string pstyle = path.attribute("style").value();
  TextBody body;
  body.l = body.r = body.t = body.b = 0;
  body.anchor = 'c';
  body.wrap = false;
  TextPara p;
  p.text = first_chars(path.attribute("string").value(), kMaxTextUnits);
  p.font = style_value(pstyle, "font-family");
  p.bold = style_value(pstyle, "font-weight") == "bold";
  p.italic = style_value(pstyle, "font-style") == "italic";
  p.align = 'c';
  // WordArt fills its shape: the size that makes the line as wide as the box, at most its height.
  const double chars = std::max<double>(1, static_cast<double>(char_count(p.text)));
  p.size = std::max(1.0, std::min(h * 0.9, w / (chars * (p.bold ? 0.6 : 0.55))));
  // The letters take the shape's fill and outline; with neither they are still shown, in black.
  if (look.fill || look.line) {
    p.color = look.fill;
    p.unfilled = !look.fill;
    p.line = look.line;
    p.line_width = look.line_width;
  } else {
    p.color = Color{0, 1};
  }
  body.paras.push_back(std::move(p));
  text(body, m, w, h, std::nullopt);
}

}  // namespace word::drawing
