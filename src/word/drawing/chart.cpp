// Charts of a drawing: bar, column, line, area and pie charts drawn from the values and
// labels that the chart part caches, with axes, title and legend.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "word/drawing/scene.h"
#include "word/model/model.h"

namespace word::drawing {

using xml::Ns;

namespace {

constexpr double kLabelSize = 9;
constexpr const char* kLabelColor = "#595959";

struct Series {
  std::string name;
  std::vector<double> values;  // NaN where the cache has no value
  std::optional<Color> color;
  std::map<int, Color> point_colors;  // pie slices
};

struct Group {
  std::string kind;  // bar, line, area, pie
  bool horizontal = false;
  std::string grouping;  // clustered, stacked, percentStacked, standard
  double gap = 150;
  double first_angle = 0;
  bool vary = false;
  std::vector<Series> series;
};

struct ChartData {
  std::vector<std::string> categories;
  std::vector<Group> groups;
  std::string title;
  bool has_title = false;
  std::string legend;  // "" none, r, l, t, b, tr
  bool gridlines = false;
};

// Cached points of a reference (c:strRef, c:numRef, c:multiLvlStrRef) or literal, by index.
template <class F>
bool cached_points(const xml::NsMap& ns, pugi::xml_node holder, int& budget, F&& each) {
  for (pugi::xml_node ref = holder.first_child(); ref; ref = ref.next_sibling()) {
    if (xml::ns_of(ns, ref) != Ns::C) continue;
    pugi::xml_node cache = ref;
    for (pugi::xml_node c = ref.first_child(); c; c = c.next_sibling())
      if (xml::is(ns, c, Ns::C, "strCache") || xml::is(ns, c, Ns::C, "numCache") || xml::is(ns, c, Ns::C, "multiLvlStrCache"))
        cache = c;
    if (xml::is(ns, cache, Ns::C, "multiLvlStrCache")) cache = xml::child(ns, cache, Ns::C, "lvl");
    for (pugi::xml_node pt = cache.first_child(); pt; pt = pt.next_sibling()) {
      if (!xml::is(ns, pt, Ns::C, "pt")) continue;
      if (--budget < 0) return false;
      const long idx = std::atol(pt.attribute("idx").value());
      if (idx < 0 || idx >= kMaxChartPoints) return false;
      each(static_cast<int>(idx), xml::child(ns, pt, Ns::C, "v").text().get());
    }
  }
  return true;
}

std::string rich_text(const xml::NsMap& ns, pugi::xml_node tx) {
  std::string out;
  pugi::xml_node rich = xml::child(ns, tx, Ns::C, "rich");
  for (pugi::xml_node p = rich.first_child(); p; p = p.next_sibling()) {
    if (!xml::is(ns, p, Ns::A, "p")) continue;
    if (!out.empty()) out += ' ';
    for (pugi::xml_node r = p.first_child(); r; r = r.next_sibling())
      if (xml::is(ns, r, Ns::A, "r") || xml::is(ns, r, Ns::A, "fld")) out += xml::child(ns, r, Ns::A, "t").text().get();
  }
  return out;
}

std::optional<Color> series_color(const xml::NsMap& ns, pugi::xml_node sppr, const Theme& theme, bool line) {
  pugi::xml_node holder = line ? xml::child(ns, sppr, Ns::A, "ln") : sppr;
  for (pugi::xml_node c = holder.first_child(); c; c = c.next_sibling())
    if (xml::is(ns, c, Ns::A, "solidFill")) return child_color(ns, c, theme);
  return std::nullopt;
}

bool read_group(const xml::NsMap& ns, pugi::xml_node g, const Theme& theme, ChartData& data, int& budget) {
  Group group;
  const std::string_view name = xml::local_name(g.name());
  group.kind = name.starts_with("bar") ? "bar" : name.starts_with("line") ? "line" : name.starts_with("area") ? "area" : "pie";
  group.horizontal = std::string_view(xml::child(ns, g, Ns::C, "barDir").attribute("val").value()) == "bar";
  group.grouping = xml::child(ns, g, Ns::C, "grouping").attribute("val").value();
  if (auto gap = xml::child(ns, g, Ns::C, "gapWidth")) group.gap = std::clamp(std::atof(gap.attribute("val").value()), 0.0, 500.0);
  group.first_angle = std::atof(xml::child(ns, g, Ns::C, "firstSliceAng").attribute("val").value());
  pugi::xml_node vary = xml::child(ns, g, Ns::C, "varyColors");
  group.vary = vary ? xml::on_off(vary.attribute("val").value(), true) : group.kind == "pie";
  for (pugi::xml_node s = g.first_child(); s; s = s.next_sibling()) {
    if (!xml::is(ns, s, Ns::C, "ser")) continue;
    if (--budget < 0) return false;  // every series counts, also one without values
    Series ser;
    const int idx = std::atoi(xml::child(ns, s, Ns::C, "idx").attribute("val").value());
    pugi::xml_node tx = xml::child(ns, s, Ns::C, "tx");
    if (auto v = xml::child(ns, tx, Ns::C, "v")) ser.name = v.text().get();
    else if (!cached_points(ns, tx, budget, [&](int, const char* v) { if (ser.name.empty()) ser.name = v; }))
      return false;
    if (ser.name.empty()) ser.name = "Series" + std::to_string(idx + 1);
    const bool line = group.kind == "line";
    ser.color = series_color(ns, xml::child(ns, s, Ns::C, "spPr"), theme, line);
    if (!ser.color) ser.color = Color{theme.accent(idx), 1};
    for (pugi::xml_node dpt = s.first_child(); dpt; dpt = dpt.next_sibling()) {
      if (!xml::is(ns, dpt, Ns::C, "dPt")) continue;
      if (auto c = series_color(ns, xml::child(ns, dpt, Ns::C, "spPr"), theme, false))
        ser.point_colors[std::atoi(xml::child(ns, dpt, Ns::C, "idx").attribute("val").value())] = *c;
    }
    bool ok = cached_points(ns, xml::child(ns, s, Ns::C, "val"), budget, [&](int i, const char* v) {
      if (static_cast<std::size_t>(i) >= ser.values.size()) ser.values.resize(static_cast<std::size_t>(i) + 1, NAN);
      char* end = nullptr;
      const double x = std::strtod(v, &end);
      ser.values[static_cast<std::size_t>(i)] = end != v && std::isfinite(x) ? x : NAN;
    });
    ok = ok && cached_points(ns, xml::child(ns, s, Ns::C, "cat"), budget, [&](int i, const char* v) {
      if (static_cast<std::size_t>(i) >= data.categories.size()) data.categories.resize(static_cast<std::size_t>(i) + 1);
      if (data.categories[static_cast<std::size_t>(i)].empty()) data.categories[static_cast<std::size_t>(i)] = v;
    });
    if (!ok) return false;
    group.series.push_back(std::move(ser));
  }
  data.groups.push_back(std::move(group));
  return true;
}

struct Scale {
  double lo = 0, hi = 1, step = 0.2;
};

Scale nice_scale(double lo, double hi) {
  lo = std::min(lo, 0.0);
  hi = std::max(hi, 0.0);
  if (!(hi > lo)) hi = lo + 1;
  const double raw = (hi - lo) / 5;
  const double mag = std::pow(10, std::floor(std::log10(raw)));
  double step = mag;
  for (double f : {1.0, 2.0, 5.0, 10.0})
    if (f * mag >= raw) {
      step = f * mag;
      break;
    }
  return {std::floor(lo / step) * step, std::ceil(hi / step) * step, step};
}

std::string label(double v) {
  std::string s = num(std::fabs(v) < 1e-9 ? 0 : v);
  return s;
}

class ChartWriter {
 public:
  ChartWriter(std::string& svg, const ChartData& d, const Theme& theme, double w, double h)
      : svg_(svg), d_(d), theme_(theme), w_(w), h_(h) {}

  void write() {
    svg_ += "<rect x=\"0\" y=\"0\" width=\"" + num(w_) + "\" height=\"" + num(h_) +
            "\" fill=\"#ffffff\" stroke=\"#d9d9d9\" stroke-width=\"0.75\"/>";
    double top = 6, bottom = h_ - 6, left = 6, right = w_ - 6;
    if (d_.has_title && !d_.title.empty()) {
      text(w_ / 2, top + 14, 14, "#595959", 'c', d_.title);
      top += 22;
    }
    legend(top, bottom, left, right);
    const Group& first = d_.groups.front();
    if (first.kind == "pie") pie(first, left, top, right, bottom);
    else axes_and_series(left, top, right, bottom);
  }

 private:
  void text(double x, double y, double size, const char* color, char align, const std::string& t) {
    svg_ += "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" font-size=\"" + num(size) +
            "\" font-family=\"Calibri, sans-serif\" fill=\"" + color + "\"";
    if (align != 'l') svg_ += std::string(" text-anchor=\"") + (align == 'c' ? "middle" : "end") + "\"";
    svg_ += ">" + escape(t) + "</text>";
  }
  void rect(double x, double y, double w, double h, const Color& c) {
    svg_ += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(std::max(0.0, w)) + "\" height=\"" +
            num(std::max(0.0, h)) + "\" fill=\"" + c.css() + "\"/>";
  }
  void line(double x0, double y0, double x1, double y1, const char* color, double width) {
    svg_ += "<path d=\"M" + num(x0) + "," + num(y0) + " L" + num(x1) + "," + num(y1) + "\" stroke=\"" + color +
            "\" stroke-width=\"" + num(width) + "\" fill=\"none\"/>";
  }

  // The legend's entries: a pie's (or varied colours') categories, otherwise the series.
  std::vector<std::pair<std::string, Color>> entries() const {
    std::vector<std::pair<std::string, Color>> out;
    const Group& g = d_.groups.front();
    if (g.vary && g.series.size() == 1) {
      const Series& s = g.series.front();
      for (std::size_t i = 0; i < s.values.size() && i < 200; ++i)
        out.push_back({i < d_.categories.size() ? d_.categories[i] : std::to_string(i + 1), slice_color(g, s, i)});
      return out;
    }
    for (const Group& gr : d_.groups)
      for (const Series& s : gr.series) out.push_back({s.name, *s.color});
    return out;
  }

  Color slice_color(const Group& g, const Series& s, std::size_t i) const {
    auto it = s.point_colors.find(static_cast<int>(i));
    if (it != s.point_colors.end()) return it->second;
    return g.vary ? Color{theme_.accent(static_cast<int>(i % 6)), 1} : *s.color;
  }

  void legend(double& top, double& bottom, double& left, double& right) {
    if (d_.legend.empty()) return;
    const auto items = entries();
    if (items.empty()) return;
    if (d_.legend == "b" || d_.legend == "t") {
      double total = 0;
      for (const auto& [name, c] : items) total += 14 + static_cast<double>(name.size()) * kLabelSize * 0.5 + 8;
      double x = std::max(left, (w_ - total) / 2);
      const double y = d_.legend == "b" ? bottom - 4 : top + 10;
      for (const auto& [name, c] : items) {
        rect(x, y - 7, 7, 7, c);
        text(x + 10, y, kLabelSize, kLabelColor, 'l', name);
        x += 14 + static_cast<double>(name.size()) * kLabelSize * 0.5 + 8;
      }
      if (d_.legend == "b") bottom -= 18;
      else top += 18;
      return;
    }
    std::size_t longest = 0;
    for (const auto& [name, c] : items) longest = std::max(longest, name.size());
    const double width = std::min(w_ * 0.35, 14 + static_cast<double>(longest) * kLabelSize * 0.5 + 6);
    const double x = d_.legend == "l" ? left : right - width;
    double y = (top + bottom) / 2 - static_cast<double>(items.size()) * 13 / 2 + 10;
    for (const auto& [name, c] : items) {
      rect(x, y - 7, 7, 7, c);
      text(x + 10, y, kLabelSize, kLabelColor, 'l', name);
      y += 13;
    }
    if (d_.legend == "l") left += width + 6;
    else right -= width + 6;
  }

  void pie(const Group& g, double left, double top, double right, double bottom) {
    if (g.series.empty()) return;
    const Series& s = g.series.front();
    double total = 0;
    for (double v : s.values)
      if (std::isfinite(v) && v > 0) total += v;
    if (total <= 0) return;
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double r = std::max(1.0, std::min(right - left, bottom - top) / 2 - 4);
    double angle = (g.first_angle - 90) * M_PI / 180;
    for (std::size_t i = 0; i < s.values.size(); ++i) {
      const double v = s.values[i];
      if (!std::isfinite(v) || v <= 0) continue;
      const double sweep = v / total * 2 * M_PI;
      const Color c = slice_color(g, s, i);
      if (sweep >= 2 * M_PI - 1e-9) {
        svg_ += "<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(r) + "\" fill=\"" + c.css() + "\"/>";
      } else {
        svg_ += "<path d=\"M" + num(cx) + "," + num(cy) + " L" + num(cx + r * std::cos(angle)) + "," +
                num(cy + r * std::sin(angle)) + " A" + num(r) + "," + num(r) + " 0 " + (sweep > M_PI ? "1" : "0") +
                " 1 " + num(cx + r * std::cos(angle + sweep)) + "," + num(cy + r * std::sin(angle + sweep)) +
                " Z\" fill=\"" + c.css() + "\" stroke=\"#ffffff\" stroke-width=\"1\"/>";
      }
      angle += sweep;
    }
  }

  void axes_and_series(double left, double top, double right, double bottom) {
    const std::size_t ncat = std::max<std::size_t>(1, [&] {
      std::size_t n = d_.categories.size();
      for (const Group& g : d_.groups)
        for (const Series& s : g.series) n = std::max(n, s.values.size());
      return n;
    }());
    // The value range, with stacks summed.
    double lo = 0, hi = 0;
    for (const Group& g : d_.groups) {
      const bool stacked = g.grouping == "stacked" || g.grouping == "percentStacked";
      for (std::size_t i = 0; i < ncat; ++i) {
        double pos = 0, neg = 0;
        for (const Series& s : g.series) {
          const double v = i < s.values.size() && std::isfinite(s.values[i]) ? s.values[i] : 0;
          if (stacked) (v >= 0 ? pos : neg) += v;
          else lo = std::min(lo, v), hi = std::max(hi, v);
        }
        if (g.grouping == "percentStacked") pos = pos > 0 ? 100 : 0, neg = neg < 0 ? -100 : 0;
        if (stacked) lo = std::min(lo, neg), hi = std::max(hi, pos);
      }
    }
    const Scale sc = nice_scale(lo, hi);
    const bool horizontal = d_.groups.front().kind == "bar" && d_.groups.front().horizontal;
    std::size_t widest = 1;
    for (double v = sc.lo; v <= sc.hi + sc.step / 2; v += sc.step) widest = std::max(widest, label(v).size());
    std::size_t widest_cat = 1;
    for (const std::string& c : d_.categories) widest_cat = std::max(widest_cat, c.size());
    const double value_room = static_cast<double>(horizontal ? widest_cat : widest) * kLabelSize * 0.5 + 6;
    const double px0 = left + std::min(value_room, (right - left) / 3), px1 = right - 4;
    const double py0 = top + 4, py1 = bottom - 16;
    if (px1 <= px0 || py1 <= py0) return;
    // Value v along the value axis; category band i along the other.
    const auto vpos = [&](double v) {
      const double f = (v - sc.lo) / (sc.hi - sc.lo);
      return horizontal ? px0 + f * (px1 - px0) : py1 - f * (py1 - py0);
    };
    const double band = (horizontal ? py1 - py0 : px1 - px0) / static_cast<double>(ncat);
    const auto band_start = [&](std::size_t i) {
      return horizontal ? py1 - band * static_cast<double>(i + 1) : px0 + band * static_cast<double>(i);
    };
    for (double v = sc.lo; v <= sc.hi + sc.step / 2; v += sc.step) {
      const double p = vpos(v);
      if (horizontal) {
        if (d_.gridlines) line(p, py0, p, py1, "#d9d9d9", 0.75);
        text(p, py1 + 11, kLabelSize, kLabelColor, 'c', label(v));
      } else {
        if (d_.gridlines) line(px0, p, px1, p, "#d9d9d9", 0.75);
        text(px0 - 4, p + 3, kLabelSize, kLabelColor, 'r', label(v));
      }
    }
    const std::size_t every = std::max<std::size_t>(1, static_cast<std::size_t>(
        std::ceil(static_cast<double>(widest_cat) * kLabelSize * 0.5 / std::max(band, 1.0))));
    for (std::size_t i = 0; i < d_.categories.size() && i < ncat; i += horizontal ? 1 : every) {
      if (horizontal) text(px0 - 4, band_start(i) + band / 2 + 3, kLabelSize, kLabelColor, 'r', d_.categories[i]);
      else text(band_start(i) + band / 2, py1 + 11, kLabelSize, kLabelColor, 'c', d_.categories[i]);
    }
    for (const Group& g : d_.groups) {
      if (g.kind == "bar") bars(g, ncat, band, band_start, vpos, horizontal);
      else lines(g, ncat, band, band_start, vpos);
    }
    // The category axis at zero.
    const double zero = vpos(0);
    if (horizontal) line(zero, py0, zero, py1, "#bfbfbf", 0.75);
    else line(px0, zero, px1, zero, "#bfbfbf", 0.75);
  }

  template <class Start, class Pos>
  void bars(const Group& g, std::size_t ncat, double band, Start band_start, Pos vpos, bool horizontal) {
    const bool stacked = g.grouping == "stacked" || g.grouping == "percentStacked";
    const double n = stacked ? 1 : static_cast<double>(std::max<std::size_t>(1, g.series.size()));
    const double bw = band / (n + g.gap / 100);
    for (std::size_t i = 0; i < ncat; ++i) {
      double total = 0;
      if (g.grouping == "percentStacked")
        for (const Series& s : g.series) total += i < s.values.size() && std::isfinite(s.values[i]) ? std::fabs(s.values[i]) : 0;
      double pos = 0, neg = 0;
      for (std::size_t k = 0; k < g.series.size(); ++k) {
        const Series& s = g.series[k];
        if (i >= s.values.size() || !std::isfinite(s.values[i])) continue;
        double v = s.values[i];
        if (total > 0) v = v / total * 100;
        double from = 0, to = v;
        if (stacked) {
          double& base = v >= 0 ? pos : neg;
          from = base;
          to = base + v;
          base = to;
        }
        const double off = band_start(i) + (band - bw * n) / 2 + (stacked ? 0 : bw * static_cast<double>(k));
        const double a = vpos(from), b = vpos(to);
        const Color c = g.vary && g.series.size() == 1 ? slice_color(g, s, i) : *s.color;
        if (horizontal) rect(std::min(a, b), off, std::fabs(b - a), bw, c);
        else rect(off, std::min(a, b), bw, std::fabs(b - a), c);
      }
    }
  }

  template <class Start, class Pos>
  void lines(const Group& g, std::size_t ncat, double band, Start band_start, Pos vpos) {
    std::vector<double> base(ncat, 0);
    const bool stacked = g.grouping == "stacked" || g.grouping == "percentStacked";
    for (const Series& s : g.series) {
      std::string d;
      double first_x = 0, last_x = 0;
      std::vector<double> below = base;
      for (std::size_t i = 0; i < ncat && i < s.values.size(); ++i) {
        if (!std::isfinite(s.values[i])) continue;
        const double v = s.values[i] + (stacked ? base[i] : 0);
        if (stacked) base[i] = v;
        const double x = band_start(i) + band / 2, y = vpos(v);
        if (d.empty()) first_x = x;
        last_x = x;
        d += (d.empty() ? "M" : " L") + num(x) + "," + num(y);
      }
      if (d.empty()) continue;
      if (g.kind == "area") {
        std::string back;
        for (std::size_t i = std::min(ncat, s.values.size()); i-- > 0;)
          if (std::isfinite(s.values[i]))
            back += " L" + num(band_start(i) + band / 2) + "," + num(vpos(stacked ? below[i] : 0));
        (void)first_x;
        (void)last_x;
        svg_ += "<path d=\"" + d + back + " Z\" fill=\"" + s.color->css() + "\"/>";
      } else {
        svg_ += "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + s.color->css() +
                "\" stroke-width=\"2.25\" stroke-linejoin=\"round\" stroke-linecap=\"round\"/>";
      }
    }
  }

  std::string& svg_;
  const ChartData& d_;
  const Theme& theme_;
  double w_, h_;
};

}  // namespace

void Scene::chart(pugi::xml_node frame_chart, const Matrix& m, double w, double h) {
  pkg::Package& p = model().package();
  const pkg::Relationship* rel = p.rel(part(), xml::attr(ns(), frame_chart, Ns::R, "id").value());
  if (!rel || rel->external || rel->resolved.empty() || !p.has(rel->resolved)) {
    fail("the chart's part is missing");
    return;
  }
  pkg::XmlPart* x = nullptr;
  try {
    x = p.xml(rel->resolved);
  } catch (const std::exception&) {
    x = nullptr;
  }
  if (!x) {
    fail("the chart's part cannot be read");
    return;
  }
  const xml::NsMap& cns = x->ns;
  pugi::xml_node chart = xml::child(cns, x->doc.document_element(), Ns::C, "chart");
  pugi::xml_node plot = xml::child(cns, chart, Ns::C, "plotArea");
  ChartData data;
  int budget = kMaxChartPoints;
  for (pugi::xml_node g = plot.first_child(); g; g = g.next_sibling()) {
    if (xml::ns_of(cns, g) != Ns::C) continue;
    const std::string_view name = xml::local_name(g.name());
    if (!name.ends_with("Chart")) continue;
    static const std::string_view kDrawn[] = {"barChart", "bar3DChart", "lineChart", "line3DChart",
                                               "areaChart", "area3DChart", "pieChart", "pie3DChart"};
    if (std::find(std::begin(kDrawn), std::end(kDrawn), name) == std::end(kDrawn)) {
      fail("the chart type \"" + std::string(name) + "\" is not drawn");
      return;
    }
    if (!read_group(cns, g, theme(), data, budget)) {
      fail("the chart has more than " + std::to_string(kMaxChartPoints) + " values");
      return;
    }
  }
  if (data.groups.empty()) {
    fail("the chart holds no chart type that is drawn");
    return;
  }
  if (data.categories.size() > static_cast<std::size_t>(kMaxChartPoints)) {
    fail("the chart has too many categories");
    return;
  }
  pugi::xml_node title = xml::child(cns, chart, Ns::C, "title");
  const bool deleted = xml::on_off(xml::child(cns, chart, Ns::C, "autoTitleDeleted").attribute("val").value(), false);
  if (title && !deleted) {
    data.has_title = true;
    data.title = rich_text(cns, xml::child(cns, title, Ns::C, "tx"));
    if (data.title.empty()) {
      const auto& series = data.groups.front().series;
      data.title = series.size() == 1 ? series.front().name : "Chart Title";
    }
  }
  if (pugi::xml_node legend = xml::child(cns, chart, Ns::C, "legend")) {
    data.legend = xml::child(cns, legend, Ns::C, "legendPos").attribute("val").value();
    if (data.legend.empty() || data.legend == "tr") data.legend = "r";
  }
  for (pugi::xml_node ax = plot.first_child(); ax; ax = ax.next_sibling())
    if (xml::is(cns, ax, Ns::C, "valAx") && xml::child(cns, ax, Ns::C, "majorGridlines")) data.gridlines = true;
  std::string& out = svg();
  out += "<g" + transform_attr(m) + ">";
  ChartWriter(out, data, theme(), w, h).write();
  out += "</g>";
}

}  // namespace word::drawing
