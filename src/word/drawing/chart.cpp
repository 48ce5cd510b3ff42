// Charts of a drawing: every chart type of the chart part (column, bar, line, area, pie,
// doughnut, bar and pie of pie, scatter, bubble, radar, stock and surface, the 3-D forms as
// their flat ones) drawn from the values and labels that the part caches, with axes, titles,
// legend and data labels. Text is measured by an average glyph width, which is what decides
// whether category labels are laid flat, turned or thinned.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "word/drawing/number_format.h"
#include "word/drawing/scene.h"
#include "word/model/model.h"

namespace word::drawing {

using xml::Ns;

namespace {

// Sizes are in points and match the units that text(), rect() and line() write into the SVG;
// kLineHeight is 11.25.
constexpr double kLabelSize = 9;
constexpr double kLineHeight = kLabelSize * 1.25;
constexpr const char* kLabelColor = "#595959";
constexpr const char* kGridColor = "#d9d9d9";
constexpr const char* kAxisColor = "#bfbfbf";
// Caps the number of legend entries, however many series or points the chart has.
constexpr std::size_t kMaxLegendEntries = 200;
// The average glyph of the label font (Calibri, or the wider sans-serif that stands in for
// it), in ems.
constexpr double kGlyphWidth = 0.55;

// The 3-D chart elements map to these same flat kinds in kind_of.
enum class Kind { Bar, Line, Area, Pie, Doughnut, OfPie, Scatter, Bubble, Radar, Stock, Surface };

// What a data label shows.
struct LabelParts {
  // A label is shown only when any() is true; a deleted label leaves every flag false.
  bool value = false, percent = false, category = false, series = false, size = false;
  std::string separator = ", ";
  std::string format;    // number format; empty for the values' own
  std::string position;  // c:dLblPos; empty for the chart type's default
  bool any() const { return value || percent || category || series || size; }
};

struct Marker {
  // "none" and "picture" draw nothing in marker(); any unlisted symbol, including "auto", is drawn
  // as a circle.
  std::string symbol = "none";  // circle, square, diamond, triangle, x, star, plus, dash, dot, auto
  double size = 5;
  std::optional<Color> fill, line;
};

// values is indexed by the cache's idx, so a series whose points are idx 0 and 3 has four values,
// with NaN at 1 and 2.
struct Series {
  std::string name;
  std::vector<double> values;  // NaN where the cache has no value
  std::vector<double> xs;      // scatter and bubble X values; empty for 1, 2, 3...
  std::vector<double> sizes;   // bubble sizes
  std::string format;          // the values' number format
  std::string x_format;        // the X values' (scatter and bubble)
  Color fill, stroke;
  bool line = true;  // whether a line joins the points
  double line_width = 2.25;
  bool smooth = false;
  double explosion = 0;  // percent of the radius
  Marker marker;
  // Per-point overrides, keyed by the dPt index.
  std::map<int, Color> point_colors;
  std::map<int, double> point_explosions;
  std::optional<LabelParts> labels;
  std::map<int, std::optional<LabelParts>> point_labels;  // none: the point's label is deleted
};

// One chart-type element of the plot area, such as c:barChart, with its series. The defaults apply
// whenever the element leaves a setting out.
struct Group {
  Kind kind = Kind::Bar;
  bool horizontal = false;
  std::string grouping;  // clustered, stacked, percentStacked, standard
  std::string style;     // radarStyle or scatterStyle
  double gap = 150, overlap = 0;
  double first_angle = 0, hole = 50;
  bool vary = false;
  // Bar and pie of pie: which points go to the second plot.
  bool of_bar = false;
  std::string split = "auto";
  double split_pos = NAN;
  std::set<int> custom;
  double second_size = 75;
  bool series_lines = false, hi_low = false, up_down = false;
  // Default up-down bar colours: white for a rise and dark grey for a fall.
  Color up{0xFFFFFF, 1}, down{0x404040, 1};
  double bubble_scale = 100;
  bool size_is_width = false;
  std::optional<LabelParts> labels;
  // The first and second c:axId of the group; -1 until read, which matches no axis.
  long cat_axis = -1, val_axis = -1;
  std::vector<Series> series;
};

struct Axis {
  long id = 0;
  // Axes are only told apart as category or value axes; dateAx counts as a category axis.
  bool category = false;  // catAx or dateAx
  bool deleted = false;
  bool labels = true;
  std::size_t label_skip = 1;  // a category label in so many, as the axis asks
  bool reverse = false;
  bool gridlines = false;
  bool between = true;  // categories in bands (not on the lines)
  char pos = 'l';       // b, l, r, t
  std::optional<double> min, max, major;
  std::string format;
  bool linked = true;  // the format is the values' own
  std::string title;
  std::optional<double> rotation;  // of the tick labels, in degrees
  double log_base = 0;             // a logarithmic scale's base; 0 for a linear one
};

// Everything read from the chart part that ChartWriter needs; categories are shared by every group
// and series.
struct ChartData {
  std::vector<std::string> categories;
  std::vector<Group> groups;
  std::vector<Axis> axes;
  std::string title;
  bool has_title = false;
  std::string legend;  // "" none, r, l, t, b
  // Legend entry indices to leave out; they count series across all groups, or points when the
  // legend lists categories.
  std::set<int> legend_deleted;
  std::string blanks = "zero";  // how missing values show: gap, zero, span
  // The chart's own fill and border; none where it has none.
  std::optional<Color> background = Color{0xFFFFFF, 1}, border = Color{0xD9D9D9, 1};
};

// The three round kinds, which are drawn without axes and vary their colours by default.
bool is_pie(Kind k) { return k == Kind::Pie || k == Kind::Doughnut || k == Kind::OfPie; }

// --- Text ----------------------------------------------------------------------------------

std::size_t code_points(std::string_view s) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é", two bytes, counts
  // once.
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// What a text of Size points is wide, by an average glyph.
double text_width(std::string_view s, double size = kLabelSize) {
  // "Total" at 9 points measures 5 × 9 × 0.55 = 24.75.
  return static_cast<double>(code_points(s)) * size * kGlyphWidth;
}

// Text cut at a character boundary to about Width, with an ellipsis when cut.
std::string fit(const std::string& s, double width, double size = kLabelSize) {
  // Keeps one character fewer than fits, leaving room for the ellipsis. For width 30 at 9 points:
  // 30 / 4.95 − 1 = 5.06, so keep is 5. The loop stops at the lead byte of the sixth character, so
  // five whole characters remain.
  if (text_width(s, size) <= width) return s;
  const std::size_t keep = static_cast<std::size_t>(std::max(0.0, width / (size * kGlyphWidth) - 1));
  std::size_t n = 0, i = 0;
  for (; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == keep) break;
  return s.substr(0, i) + "\xE2\x80\xA6";
}

// --- Reading the chart part --------------------------------------------------------------

// Cached points of a reference (c:strRef, c:numRef, c:multiLvlStrRef) or literal, by index;
// Format gets the cache's number format.
template <class F>
bool cached_points(const xml::NsMap& ns, pugi::xml_node holder, int& budget, F&& each, std::string* format = nullptr,
                   bool* numeric = nullptr) {
  // Each C-namespace child of Holder is a reference or a literal. Its points are read from its
  // cache child, or from itself when it is a literal, so every point is passed to Each with its
  // idx, text and format. It returns false once the shared budget is spent or an idx lies outside
  // 0..kMaxChartPoints−1; callers then give up on the whole chart.
  for (pugi::xml_node ref = holder.first_child(); ref; ref = ref.next_sibling()) {
    if (xml::ns_of(ns, ref) != Ns::C) continue;
    pugi::xml_node cache = ref;
    // If several cache children are present, the last one wins.
    for (pugi::xml_node c = ref.first_child(); c; c = c.next_sibling())
      if (xml::is(ns, c, Ns::C, "strCache") || xml::is(ns, c, Ns::C, "numCache") || xml::is(ns, c, Ns::C, "multiLvlStrCache"))
        cache = c;
    // A multi-level cache contributes only its first level.
    if (xml::is(ns, cache, Ns::C, "multiLvlStrCache")) cache = xml::child(ns, cache, Ns::C, "lvl");
    const bool numbers = xml::is(ns, cache, Ns::C, "numCache") || xml::is(ns, cache, Ns::C, "numLit");
    if (numeric) *numeric = numbers;
    if (format) *format = xml::child(ns, cache, Ns::C, "formatCode").text().get();
    for (pugi::xml_node pt = cache.first_child(); pt; pt = pt.next_sibling()) {
      if (!xml::is(ns, pt, Ns::C, "pt")) continue;
      // The budget is shared by everything read from one chart, so the total number of points is
      // bounded, not just the points per series.
      if (--budget < 0) return false;
      const long idx = std::atol(pt.attribute("idx").value());
      if (idx < 0 || idx >= kMaxChartPoints) return false;
      const char* point_format = pt.attribute("formatCode").value();
      each(static_cast<int>(idx), xml::child(ns, pt, Ns::C, "v").text().get(),
           std::string(*point_format || !numbers ? point_format : xml::child(ns, cache, Ns::C, "formatCode").text().get()));
    }
  }
  return true;
}

bool cached_numbers(const xml::NsMap& ns, pugi::xml_node holder, int& budget, std::vector<double>& out,
                    std::string* format = nullptr) {
  bool numeric = true;
  const bool ok = cached_points(ns, holder, budget, [&](int i, const char* v, const std::string&) {
    // Growing to idx+1 fills the skipped slots with NaN.
    if (static_cast<std::size_t>(i) >= out.size()) out.resize(static_cast<std::size_t>(i) + 1, NAN);
    char* end = nullptr;
    const double x = std::strtod(v, &end);
    // Text that does not start with a number, and infinite values, become NaN.
    out[static_cast<std::size_t>(i)] = end != v && std::isfinite(x) ? x : NAN;
  }, format, &numeric);
  if (!numeric) out.clear();  // text X values: the points are numbered
  return ok;
}

// Paragraphs are joined with a single space; the runs and fields of each paragraph are
// concatenated.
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

// A title's own text, or the text cached for its reference.
std::string title_text(const xml::NsMap& ns, pugi::xml_node title) {
  pugi::xml_node tx = xml::child(ns, title, Ns::C, "tx");
  std::string text = rich_text(ns, tx);
  if (text.empty()) {
    // A separate budget of its own, so a title never uses up the chart's points.
    int budget = 1000;
    cached_points(ns, tx, budget, [&](int, const char* v, const std::string&) { text += v; });
  }
  return text;
}

// The colour of the Index-th series (or point) where the chart gives none: the six accents,
// then darker and lighter forms of them in turn, so that neighbours stay apart.
Color nth_color(const Theme& theme, std::size_t index) {
  // Indices 0–5 take the six accents as they are, 6–11 scale each channel by 0.6, and 12–17 take
  // 0.8 of the channel plus 0.2 of white. After 36 indices the cycle repeats. A channel of 200 at
  // index 14 becomes 200 × 0.8 + 51 = 211.
  const std::uint32_t c = theme.accent(static_cast<int>(index % 6));
  static const double kMod[][2] = {{1, 0}, {0.6, 0}, {0.8, 0.2}, {0.8, 0}, {0.6, 0.4}, {0.5, 0}};
  const double* m = kMod[index / 6 % 6];
  const auto channel = [&](int shift) {
    const double v = ((c >> shift) & 255) * m[0] + 255 * m[1];
    // Adding 0.5 before truncation rounds to the nearest whole value.
    return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0) + 0.5) << shift;
  };
  return Color{channel(16) | channel(8) | channel(0), 1};
}

// The fill of a shape's properties: a solid colour, or a gradient's first stop.
std::optional<Color> fill_color(const xml::NsMap& ns, pugi::xml_node sppr, const Theme& theme) {
  // The first solidFill or gradFill child decides. Anything else, noFill included, gives no
  // colour, so the caller falls back to its own.
  for (pugi::xml_node c = sppr.first_child(); c; c = c.next_sibling()) {
    if (xml::is(ns, c, Ns::A, "solidFill")) return child_color(ns, c, theme);
    if (xml::is(ns, c, Ns::A, "gradFill"))
      return child_color(ns, xml::child(ns, xml::child(ns, c, Ns::A, "gsLst"), Ns::A, "gs"), theme);
  }
  return std::nullopt;
}

bool flag(const xml::NsMap& ns, pugi::xml_node parent, std::string_view name, bool dflt) {
  pugi::xml_node n = xml::child(ns, parent, Ns::C, name);
  // A present element is read through on_off with true as its second argument; an absent one gives
  // Dflt.
  return n ? xml::on_off(n.attribute("val").value(), true) : dflt;
}

double number(const xml::NsMap& ns, pugi::xml_node parent, std::string_view name, double dflt) {
  pugi::xml_node n = xml::child(ns, parent, Ns::C, name);
  if (!n) return dflt;
  char* end = nullptr;
  const char* v = n.attribute("val").value();
  const double x = std::strtod(v, &end);
  // A missing, non-numeric or infinite val gives Dflt as well.
  return end != v && std::isfinite(x) ? x : dflt;
}

// The c:idx of Parent, or -1 outside the points a chart may hold.
int point_index(const xml::NsMap& ns, pugi::xml_node parent) {
  const double v = number(ns, parent, "idx", -1);
  // Fractional indices are truncated: 2.7 gives 2.
  return v >= 0 && v < kMaxChartPoints ? static_cast<int>(v) : -1;
}

std::string val(const xml::NsMap& ns, pugi::xml_node parent, std::string_view name) {
  // Empty when the element or its val attribute is missing.
  return xml::child(ns, parent, Ns::C, name).attribute("val").value();
}

LabelParts label_parts(const xml::NsMap& ns, pugi::xml_node d) {
  LabelParts p;
  // A deleted label keeps every flag false, so any() rejects it and nothing is drawn.
  if (flag(ns, d, "delete", false)) return p;
  p.value = flag(ns, d, "showVal", false);
  p.percent = flag(ns, d, "showPercent", false);
  p.category = flag(ns, d, "showCatName", false);
  p.series = flag(ns, d, "showSerName", false);
  p.size = flag(ns, d, "showBubbleSize", false);
  if (pugi::xml_node sep = xml::child(ns, d, Ns::C, "separator")) p.separator = sep.text().get();
  pugi::xml_node fmt = xml::child(ns, d, Ns::C, "numFmt");
  // A format linked to the source is dropped, so label_text uses the series' own format.
  if (fmt && !xml::on_off(fmt.attribute("sourceLinked").value(), false)) p.format = fmt.attribute("formatCode").value();
  p.position = val(ns, d, "dLblPos");
  return p;
}

// No dLbls gives nullopt rather than empty parts, which lets parts_of fall back to the group's
// labels.
std::optional<LabelParts> labels_of(const xml::NsMap& ns, pugi::xml_node holder) {
  pugi::xml_node d = xml::child(ns, holder, Ns::C, "dLbls");
  if (!d) return std::nullopt;
  return label_parts(ns, d);
}

// "bar3DChart" gives Bar, and "pie3DChart" gives Pie. A name not listed falls back to Bar, which
// is why Scene::chart filters names with known_kind first.
Kind kind_of(std::string_view name) {
  static const std::pair<std::string_view, Kind> kKinds[] = {
      {"bar", Kind::Bar},         {"line", Kind::Line},     {"area", Kind::Area},       {"pie", Kind::Pie},
      {"doughnut", Kind::Doughnut}, {"ofPie", Kind::OfPie}, {"scatter", Kind::Scatter}, {"bubble", Kind::Bubble},
      {"radar", Kind::Radar},     {"stock", Kind::Stock},   {"surface", Kind::Surface}};
  for (const auto& [prefix, kind] : kKinds)
    if (name == std::string(prefix) + "Chart" || name == std::string(prefix) + "3DChart") return kind;
  return Kind::Bar;
}

// Only these elements are drawn; there are no 3-D doughnut, of-pie, scatter, bubble, radar or
// stock forms here.
bool known_kind(std::string_view name) {
  static const std::string_view kNames[] = {
      "barChart",     "bar3DChart",    "lineChart",   "line3DChart",  "areaChart",  "area3DChart",
      "pieChart",     "pie3DChart",    "doughnutChart", "ofPieChart", "scatterChart", "bubbleChart",
      "radarChart",   "stockChart",    "surfaceChart", "surface3DChart"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// Whether the series' points carry markers, and of which symbol.
std::string marker_symbol(const Group& g, pugi::xml_node series_marker, std::string_view symbol, bool group_markers) {
  // An explicit symbol wins. A line series that has a c:marker element but no symbol gets "auto".
  // Otherwise the group's kind and style decide.
  if (!symbol.empty()) return std::string(symbol);
  if (series_marker && g.kind == Kind::Line) return "auto";
  switch (g.kind) {
    case Kind::Line: return group_markers ? "auto" : "none";
    case Kind::Scatter: return g.style == "line" || g.style == "smooth" || g.style == "none" ? "none" : "auto";
    case Kind::Radar: return g.style == "marker" ? "auto" : "none";
    default: return "none";
  }
}

void read_series_look(const xml::NsMap& ns, pugi::xml_node s, const Theme& theme, const Group& g, int idx,
                      bool group_markers, Series& ser) {
  // The fallback colour comes from the series' own idx, not from its position in the group.
  const Color accent = nth_color(theme, static_cast<std::size_t>(idx));
  pugi::xml_node sppr = xml::child(ns, s, Ns::C, "spPr");
  pugi::xml_node ln = xml::child(ns, sppr, Ns::A, "ln");
  ser.fill = fill_color(ns, sppr, theme).value_or(accent);
  const std::optional<Color> line_fill = fill_color(ns, ln, theme);
  ser.stroke = line_fill.value_or(accent);
  // A line whose fill is noFill is not drawn, even if it has a width.
  if (xml::child(ns, ln, Ns::A, "noFill")) ser.line = false;
  // Stock series draw a joining line only when the line has an explicit fill.
  if (g.kind == Kind::Stock) ser.line = line_fill.has_value();  // stock series show their points only
  if (g.kind == Kind::Scatter && (g.style == "marker" || g.style == "none")) ser.line = false;
  // Widths are in EMU, 12700 per point: 28575 gives 2.25 points. The result is kept between 0.25
  // and 20.
  if (const double w = ln.attribute("w").as_double(); w > 0 && w < 1e9) ser.line_width = std::clamp(w / 12700, 0.25, 20.0);
  ser.smooth = flag(ns, s, "smooth", g.style == "smooth" || g.style == "smoothMarker");
  ser.explosion = std::clamp(number(ns, s, "explosion", 0), 0.0, 400.0);
  pugi::xml_node mk = xml::child(ns, s, Ns::C, "marker");
  ser.marker.symbol = marker_symbol(g, mk, val(ns, mk, "symbol"), group_markers);
  ser.marker.size = std::clamp(number(ns, mk, "size", 5), 2.0, 72.0);
  pugi::xml_node mk_sppr = xml::child(ns, mk, Ns::C, "spPr");
  ser.marker.fill = fill_color(ns, mk_sppr, theme);
  ser.marker.line = fill_color(ns, xml::child(ns, mk_sppr, Ns::A, "ln"), theme);
  // A marker without fill gets a fully transparent colour, which marker() writes as fill="none".
  if (xml::child(ns, mk_sppr, Ns::A, "noFill")) ser.marker.fill = Color{0xFFFFFF, 0};
  for (pugi::xml_node dpt = s.first_child(); dpt; dpt = dpt.next_sibling()) {
    if (!xml::is(ns, dpt, Ns::C, "dPt")) continue;
    const int i = point_index(ns, dpt);
    if (i < 0) continue;
    if (auto c = fill_color(ns, xml::child(ns, dpt, Ns::C, "spPr"), theme)) ser.point_colors[i] = *c;
    // A point's explosion is recorded only when the point has its own c:explosion; otherwise the
    // series' value applies.
    if (xml::child(ns, dpt, Ns::C, "explosion")) ser.point_explosions[i] = std::clamp(number(ns, dpt, "explosion", 0), 0.0, 400.0);
  }
  ser.labels = labels_of(ns, s);
  pugi::xml_node dlbls = xml::child(ns, s, Ns::C, "dLbls");
  for (pugi::xml_node d = dlbls.first_child(); d; d = d.next_sibling()) {
    if (!xml::is(ns, d, Ns::C, "dLbl")) continue;
    const int i = point_index(ns, d);
    if (i < 0) continue;
    // A deleted point label is stored as nullopt, so parts_of hides that point's label even when
    // the series shows labels.
    if (flag(ns, d, "delete", false)) ser.point_labels[i] = std::nullopt;
    else ser.point_labels[i] = label_parts(ns, d);
  }
}

// Reads one chart-type element into a new Group, adds any categories it brings, and returns false
// once the shared budget is spent.
bool read_group(const xml::NsMap& ns, pugi::xml_node g, const Theme& theme, ChartData& data, int& budget) {
  Group group;
  const std::string_view name = xml::local_name(g.name());
  group.kind = kind_of(name);
  group.horizontal = val(ns, g, "barDir") == "bar";
  group.grouping = val(ns, g, "grouping");
  // For bars, "standard" grouping is drawn exactly like "clustered".
  if (group.grouping == "standard" && group.kind == Kind::Bar) group.grouping = "clustered";
  group.style = group.kind == Kind::Radar ? val(ns, g, "radarStyle") : val(ns, g, "scatterStyle");
  if (group.kind == Kind::Scatter && group.style.empty()) group.style = "lineMarker";
  group.gap = std::clamp(number(ns, g, "gapWidth", 150), 0.0, 500.0);
  // Stacked groups default to full overlap, so their bars sit on top of one another in a single
  // slot.
  group.overlap = std::clamp(number(ns, g, "overlap", group.grouping == "stacked" || group.grouping == "percentStacked" ? 100 : 0), -100.0, 100.0);
  group.first_angle = number(ns, g, "firstSliceAng", 0);
  group.hole = std::clamp(number(ns, g, "holeSize", 50), 1.0, 90.0);
  // Pies vary their colours by point unless varyColors says otherwise.
  group.vary = flag(ns, g, "varyColors", is_pie(group.kind));
  group.of_bar = val(ns, g, "ofPieType") == "bar";
  if (pugi::xml_node t = xml::child(ns, g, Ns::C, "splitType")) group.split = t.attribute("val").value();
  group.split_pos = number(ns, g, "splitPos", NAN);
  for (pugi::xml_node p = xml::child(ns, xml::child(ns, g, Ns::C, "custSplit"), Ns::C, "secondPiePt"); p;
       p = p.next_sibling())
    if (xml::is(ns, p, Ns::C, "secondPiePt")) group.custom.insert(p.attribute("val").as_int());
  group.second_size = std::clamp(number(ns, g, "secondPieSize", 75), 5.0, 200.0);
  group.series_lines = xml::child(ns, g, Ns::C, "serLines");
  group.hi_low = xml::child(ns, g, Ns::C, "hiLowLines");
  if (pugi::xml_node ud = xml::child(ns, g, Ns::C, "upDownBars")) {
    group.up_down = true;
    if (auto c = fill_color(ns, xml::child(ns, xml::child(ns, ud, Ns::C, "upBars"), Ns::C, "spPr"), theme)) group.up = *c;
    if (auto c = fill_color(ns, xml::child(ns, xml::child(ns, ud, Ns::C, "downBars"), Ns::C, "spPr"), theme)) group.down = *c;
  }
  group.bubble_scale = std::clamp(number(ns, g, "bubbleScale", 100), 0.0, 300.0);
  group.size_is_width = val(ns, g, "sizeRepresents") == "w";
  group.labels = labels_of(ns, g);
  int axis_index = 0;
  for (pugi::xml_node a = g.first_child(); a; a = a.next_sibling())
    if (xml::is(ns, a, Ns::C, "axId")) (axis_index++ == 0 ? group.cat_axis : group.val_axis) = a.attribute("val").as_llong();
  const bool group_markers = flag(ns, g, "marker", false);
  for (pugi::xml_node s = g.first_child(); s; s = s.next_sibling()) {
    if (!xml::is(ns, s, Ns::C, "ser")) continue;
    if (--budget < 0) return false;  // every series counts, also one without values
    Series ser;
    // A series without a usable idx takes 0 for its colour and its default name.
    const int idx = std::max(0, point_index(ns, s));
    pugi::xml_node tx = xml::child(ns, s, Ns::C, "tx");
    if (auto v = xml::child(ns, tx, Ns::C, "v")) ser.name = v.text().get();
    else if (!cached_points(ns, tx, budget, [&](int, const char* v, const std::string&) { if (ser.name.empty()) ser.name = v; }))
      return false;
    // A series with idx 2 and no name is called "Series3".
    if (ser.name.empty()) ser.name = "Series" + std::to_string(idx + 1);
    read_series_look(ns, s, theme, group, idx, group_markers, ser);
    const bool xy = group.kind == Kind::Scatter || group.kind == Kind::Bubble;
    // Scatter and bubble charts keep their Y values in yVal and their X values in xVal.
    bool ok = cached_numbers(ns, xml::child(ns, s, Ns::C, xy ? "yVal" : "val"), budget, ser.values, &ser.format);
    if (xy) ok = ok && cached_numbers(ns, xml::child(ns, s, Ns::C, "xVal"), budget, ser.xs, &ser.x_format);
    if (group.kind == Kind::Bubble) ok = ok && cached_numbers(ns, xml::child(ns, s, Ns::C, "bubbleSize"), budget, ser.sizes);
    // For scatter and bubble charts the category texts come from xVal as well.
    ok = ok && cached_points(ns, xml::child(ns, s, Ns::C, xy ? "xVal" : "cat"), budget,
                             [&](int i, const char* v, const std::string& point_format) {
      const auto k = static_cast<std::size_t>(i);
      if (k >= data.categories.size()) data.categories.resize(k + 1);
      // The first series that gives a category index sets its text; later series never replace it.
      if (!data.categories[k].empty()) return;
      char* end = nullptr;
      const double x = std::strtod(v, &end);
      // Text that parses wholly as a number and has a format is shown through that format;
      // anything else is kept as written.
      data.categories[k] = !point_format.empty() && end != v && !*end ? format_value(x, point_format) : v;
    });
    if (!ok) return false;
    group.series.push_back(std::move(ser));
  }
  data.groups.push_back(std::move(group));
  return true;
}

void read_axes(const xml::NsMap& ns, pugi::xml_node plot, ChartData& data) {
  for (pugi::xml_node ax = plot.first_child(); ax; ax = ax.next_sibling()) {
    const bool category = xml::is(ns, ax, Ns::C, "catAx") || xml::is(ns, ax, Ns::C, "dateAx");
    if (!category && !xml::is(ns, ax, Ns::C, "valAx")) continue;
    Axis a;
    // An axis without its id gets one of its own that no group names.
    pugi::xml_node id = xml::child(ns, ax, Ns::C, "axId");
    // Axes without an id get -2, -3 and so on, which never equal a group's id or the -1 default.
    a.id = id ? id.attribute("val").as_llong() : -2 - static_cast<long>(data.axes.size());
    a.category = category;
    a.deleted = flag(ns, ax, "delete", false);
    a.labels = val(ns, ax, "tickLblPos") != "none";
    // Draws one tick label in so many, clamped between 1 and kMaxChartPoints.
    a.label_skip = static_cast<std::size_t>(std::clamp(number(ns, ax, "tickLblSkip", 1), 1.0, double{kMaxChartPoints}));
    pugi::xml_node scaling = xml::child(ns, ax, Ns::C, "scaling");
    a.reverse = val(ns, scaling, "orientation") == "maxMin";
    // Only bases from 2 to 1000 make the scale logarithmic; any other value leaves it linear.
    if (const double base = number(ns, scaling, "logBase", 0); base >= 2 && base <= 1000) a.log_base = base;
    // Bounds whose difference a double still holds.
    if (xml::child(ns, scaling, Ns::C, "min")) a.min = std::clamp(number(ns, scaling, "min", 0), -1e300, 1e300);
    if (xml::child(ns, scaling, Ns::C, "max")) a.max = std::clamp(number(ns, scaling, "max", 1), -1e300, 1e300);
    if (xml::child(ns, ax, Ns::C, "majorUnit")) a.major = number(ns, ax, "majorUnit", 1);
    a.gridlines = xml::child(ns, ax, Ns::C, "majorGridlines");
    a.between = val(ns, ax, "crossBetween") != "midCat";
    const std::string pos = val(ns, ax, "axPos");
    // The first letter of axPos is kept. Without one, category axes go at the bottom and value
    // axes at the left.
    a.pos = pos.empty() ? (category ? 'b' : 'l') : pos[0];
    pugi::xml_node fmt = xml::child(ns, ax, Ns::C, "numFmt");
    a.format = fmt.attribute("formatCode").value();
    // No numFmt counts as linked, so the values' own format is used.
    a.linked = !fmt || xml::on_off(fmt.attribute("sourceLinked").value(), false);
    if (pugi::xml_node t = xml::child(ns, ax, Ns::C, "title")) {
      a.title = title_text(ns, t);
      // A title element with no text still shows a placeholder.
      if (a.title.empty()) a.title = "Axis Title";
    }
    pugi::xml_node body = xml::child(ns, xml::child(ns, ax, Ns::C, "txPr"), Ns::A, "bodyPr");
    // rot is in 60000ths of a degree, so -2700000 gives -45°. Vertical text and the value
    // -60000000 leave the rotation to fit_categories.
    if (pugi::xml_attribute rot = body.attribute("rot"); rot && body.attribute("vert").value() != std::string("horz") && rot.as_llong() != -60000000)
      a.rotation = std::clamp(rot.as_double() / 60000, -90.0, 90.0);
    data.axes.push_back(std::move(a));
  }
  // A category axis's "between" is said on the value axis that crosses it.
  for (Axis& a : data.axes)
    if (a.category)
      for (const Axis& v : data.axes)
        if (!v.category) a.between = v.between;
}

// Groups whose axis ids name no axis take the first axis of the kind they need.
void link_axes(ChartData& data) {
  // For each group, the first suitable axis fills any id that names no axis. Once filled, known()
  // is true, so later axes do not replace it.
  const auto known = [&](long id) {
    return std::any_of(data.axes.begin(), data.axes.end(), [&](const Axis& a) { return a.id == id; });
  };
  for (Group& g : data.groups) {
    const bool xy = g.kind == Kind::Scatter || g.kind == Kind::Bubble;
    for (const Axis& a : data.axes) {
      const bool across = a.pos == 'b' || a.pos == 't';
      // An XY chart's X axis is a value axis along the top or bottom; other charts take a category
      // axis.
      if (!known(g.cat_axis) && (xy ? !a.category && across : a.category)) g.cat_axis = a.id;
      if (!known(g.val_axis) && !a.category && (!xy || !across)) g.val_axis = a.id;
    }
  }
}

// --- Scales --------------------------------------------------------------------------------

struct Scale {
  // A linear scale from 0 to 10 with step 2 has 5 ticks, drawn at six values. A log scale from 1
  // to 1000 in base 10 has 3.
  double lo = 0, hi = 1, step = 0.2;
  double base = 0;  // a logarithmic scale's: lo and hi are powers of it, a tick at each
  int ticks() const {
    const double t = base ? std::log(hi / lo) / std::log(base) : (hi - lo) / step;
    // The 1e-9 keeps a rounding error from losing the last step; the count is capped at 1000.
    return std::isfinite(t) && t > 0 ? static_cast<int>(std::min(std::floor(t + 1e-9), 1000.0)) : 0;
  }
  double at(int k) const { return base ? lo * std::pow(base, k) : lo + step * k; }
  // Where V lies from lo (0) to hi (1).
  double fraction(double v) const {
    // A log scale puts values at or below zero at its low end.
    if (!base) return (v - lo) / (hi - lo);
    return v > 0 ? std::log(v / lo) / std::log(hi / lo) : 0;
  }
};

// A logarithmic scale from the power of Base at or below Lo (1 where Lo is not positive)
// to the one at or above Hi.
Scale log_scale(double lo, double hi, const Axis& axis) {
  // With lo 3, hi 450 and base 10, the scale runs from 10^0 = 1 to 10^3 = 1000. A positive axis
  // minimum, or a maximum above lo, overrides the computed bounds.
  const double b = axis.log_base;
  const auto power = [b](double v, bool up) {
    const double e = std::log(v) / std::log(b);
    return std::pow(b, std::clamp(up ? std::ceil(e - 1e-9) : std::floor(e + 1e-9), -300.0, 300.0));
  };
  Scale s;
  s.base = b;
  s.lo = axis.min && *axis.min > 0 ? *axis.min : lo > 0 ? power(lo, false) : 1;
  s.hi = axis.max && *axis.max > s.lo ? *axis.max : hi > s.lo ? power(hi, true) : s.lo * b;
  return s;
}

// Round steps over the values; zero is included unless the values lie well away from it.
Scale nice_scale(double lo, double hi, const Axis* axis) {
  // Values 3..47: hi gains 44/20 to become 49.2. Since lo 3 is below 49.2 × 5/6 = 41, lo drops to
  // 0. The raw step is 8.2, so the step is 10 and the scale runs 0..50. Values 90..100 stay clear
  // of zero: lo goes to 84.75, the step is 5 and the scale runs 80..105.
  if (axis && axis->log_base) return log_scale(lo, hi, *axis);
  if (!std::isfinite(lo) || !std::isfinite(hi)) lo = 0, hi = 1;
  // Room above the largest value (below the smallest), as Word leaves it.
  if (hi > lo) {
    if (hi > 0) hi += (hi - lo) / 20;
    if (lo < 0) lo -= (hi - lo) / 20;
  }
  if (lo > 0 && lo < hi * 5 / 6) lo = 0;
  else if (lo > 0) lo -= (hi - lo) / 2;
  if (hi < 0 && hi > lo * 5 / 6) hi = 0;
  else if (hi < 0) hi += (hi - lo) / 2;
  if (axis && axis->min) lo = *axis->min;
  if (axis && axis->max) hi = *axis->max;
  // Equal values, such as all zeros, still get a range one unit wide.
  if (!(hi > lo)) hi = lo + 1;
  const double raw = (hi - lo) / 6;
  const double mag = std::pow(10, std::floor(std::log10(raw)));
  double step = mag;
  for (double f : {1.0, 2.0, 5.0, 10.0})
    if (f * mag >= raw) {
      step = f * mag;
      break;
    }
  // The axis's own major unit is used only when it gives at most 200 steps.
  if (axis && axis->major && *axis->major > 0 && (hi - lo) / *axis->major <= 200) step = *axis->major;
  // Guards against a step of zero, NaN or infinity from an extreme range.
  if (!(step > 0) || !std::isfinite(step)) step = hi - lo;
  Scale s{std::floor(lo / step) * step, std::ceil(hi / step) * step, step};
  // Explicit bounds override the rounded ones, even when they fall between steps.
  if (axis && axis->min) s.lo = *axis->min;
  if (axis && axis->max) s.hi = *axis->max;
  if (!(s.hi > s.lo)) s.hi = s.lo + step;
  return s;
}

// The scale with fewer, longer steps (2, 5, 10 times a power of ten) until at most Most
// ticks remain, so that their labels keep apart; a step the axis sets is kept.
Scale thinned(Scale s, double most, const Axis* axis) {
  // A scale of 0..100 with step 10 has 10 ticks; with most 4 the step grows to 20, still 5 ticks,
  // then to 50, giving 2. The guard stops after 40 rounds.
  if ((axis && axis->major) || s.base) return s;
  for (int guard = 0; guard < 40 && s.ticks() > std::max(1.0, most); ++guard) {
    const double mag = std::pow(10, std::floor(std::log10(s.step) + 1e-9));
    const double lead = std::round(s.step / mag);
    s.step = (lead < 1.5 ? 2 : lead < 3 ? 5 : 10) * mag;
    if (!(axis && axis->min)) s.lo = std::floor(s.lo / s.step + 1e-9) * s.step;
    if (!(axis && axis->max)) s.hi = std::ceil(s.hi / s.step - 1e-9) * s.step;
  }
  return s;
}

struct Point {
  double x, y;
};

// A path through the points, straight or as a smooth curve.
std::string path_through(const std::vector<Point>& p, bool smooth) {
  // Curves use Catmull-Rom-style control points, a sixth of the neighbours' span from each end. At
  // the first and last segment, the end point stands in for the missing neighbour.
  std::string d;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (i == 0) {
      d += "M" + num(p[i].x) + "," + num(p[i].y);
    } else if (!smooth) {
      d += " L" + num(p[i].x) + "," + num(p[i].y);
    } else {
      const Point& a = p[i > 1 ? i - 2 : 0];
      const Point& b = p[i - 1];
      const Point& c = p[i];
      const Point& e = p[std::min(i + 1, p.size() - 1)];
      d += " C" + num(b.x + (c.x - a.x) / 6) + "," + num(b.y + (c.y - a.y) / 6) + " " + num(c.x - (e.x - b.x) / 6) +
           "," + num(c.y - (e.y - b.y) / 6) + " " + num(c.x) + "," + num(c.y);
    }
  }
  return d;
}

// --- Drawing -------------------------------------------------------------------------------

class ChartWriter {
 public:
  // Appends SVG to the caller's string and keeps references only, so the data, theme and string
  // must outlive the writer.
  ChartWriter(std::string& svg, const ChartData& d, const Theme& theme, double w, double h)
      : svg_(svg), d_(d), theme_(theme), w_(w), h_(h) {}

  void write() {
    // The frame is drawn when either the chart's fill or its border is set; the missing one is
    // written as none.
    if (d_.background || d_.border)
      svg_ += "<rect x=\"0\" y=\"0\" width=\"" + num(w_) + "\" height=\"" + num(h_) + "\" fill=\"" +
              (d_.background ? d_.background->css() : std::string("none")) + "\" stroke=\"" +
              (d_.border ? d_.border->css() : std::string("none")) + "\" stroke-width=\"0.75\"/>";
    // A 6-point margin on each side; the title and then the legend take their room out of these
    // edges.
    double top = 6, bottom = h_ - 6, left = 6, right = w_ - 6;
    if (d_.has_title && !d_.title.empty()) {
      text(w_ / 2, top + 14, 14, "#595959", 'c', fit(d_.title, w_ - 12, 14));
      top += 22;
    }
    legend(top, bottom, left, right);
    // Only the first group chooses between pie, doughnut, of-pie, radar, surface and the axis
    // plot; Scene::chart makes sure there is at least one group.
    const Group& first = d_.groups.front();
    if (first.kind == Kind::Pie) pie(first, left, top, right, bottom);
    else if (first.kind == Kind::Doughnut) doughnut(first, left, top, right, bottom);
    else if (first.kind == Kind::OfPie) of_pie(first, left, top, right, bottom);
    else if (first.kind == Kind::Radar) radar(first, left, top, right, bottom);
    else if (first.kind == Kind::Surface) surface(first, left, top, right, bottom);
    else plot(left, top, right, bottom);
  }

 private:
  void text(double x, double y, double size, const std::string& color, char align, const std::string& t,
            double rotate = 0) {
    // 'l' anchors the text at its start, 'c' at its middle and any other value at its end.
    // Rotation is about the anchor point.
    svg_ += "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" font-size=\"" + num(size) +
            "\" font-family=\"Calibri, Carlito, sans-serif\" fill=\"" + color + "\"";
    if (align != 'l') svg_ += std::string(" text-anchor=\"") + (align == 'c' ? "middle" : "end") + "\"";
    if (rotate != 0) svg_ += " transform=\"rotate(" + num(rotate) + " " + num(x) + " " + num(y) + ")\"";
    svg_ += ">" + escape(t) + "</text>";
  }
  // A label of one or more lines centred on Y.
  void label(double x, double y, char align, const std::string& t, const std::string& color = kLabelColor) {
    // A single line's baseline is 3 points below Y. With three lines, the first baseline is y + 3
    // − 11.25, so the block is centred on Y.
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t nl; (nl = t.find('\n', from)) != std::string::npos; from = nl + 1) lines.push_back(t.substr(from, nl - from));
    lines.push_back(t.substr(from));
    double ly = y + 3 - (static_cast<double>(lines.size()) - 1) * kLineHeight / 2;
    for (const std::string& l : lines) {
      text(x, ly, kLabelSize, color, align, l);
      ly += kLineHeight;
    }
  }
  // Negative widths and heights are written as 0.
  void rect(double x, double y, double w, double h, const Color& c, const char* stroke = nullptr) {
    svg_ += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(std::max(0.0, w)) + "\" height=\"" +
            num(std::max(0.0, h)) + "\" fill=\"" + c.css() + "\"";
    if (stroke) svg_ += std::string(" stroke=\"") + stroke + "\" stroke-width=\"0.75\"";
    svg_ += "/>";
  }
  void line(double x0, double y0, double x1, double y1, const std::string& color, double width) {
    svg_ += "<path d=\"M" + num(x0) + "," + num(y0) + " L" + num(x1) + "," + num(y1) + "\" stroke=\"" + color +
            "\" stroke-width=\"" + num(width) + "\" fill=\"none\"/>";
  }
  void stroke_path(const std::string& d, const Color& c, double width) {
    svg_ += "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + c.css() + "\" stroke-width=\"" + num(width) +
            "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"/>";
  }

  // Draws the marker as a shape of radius size/2 around the point. The fill and edge fall back to
  // the series' colour, and a transparent fill is written as none.
  void marker(const Marker& mk, double x, double y, const Color& series) {
    if (mk.symbol == "none" || mk.symbol == "picture") return;
    const double r = mk.size / 2;
    const Color fill = mk.fill.value_or(series), edge = mk.line.value_or(series);
    const std::string look = "\" fill=\"" + (fill.alpha > 0 ? fill.css() : std::string("none")) + "\" stroke=\"" +
                             edge.css() + "\" stroke-width=\"0.75\"/>";
    const std::string& s = mk.symbol;
    const auto poly = [&](std::initializer_list<Point> pts) {
      std::string d;
      for (const Point& p : pts) d += (d.empty() ? "M" : " L") + num(x + p.x * r) + "," + num(y + p.y * r);
      svg_ += "<path d=\"" + d + " Z" + look;
    };
    if (s == "square") poly({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
    else if (s == "diamond") poly({{0, -1.3}, {1.3, 0}, {0, 1.3}, {-1.3, 0}});
    else if (s == "triangle") poly({{0, -1.2}, {1.1, 0.9}, {-1.1, 0.9}});
    else if (s == "dash") poly({{-1, -0.25}, {1, -0.25}, {1, 0.25}, {-1, 0.25}});
    else if (s == "x" || s == "plus" || s == "star") {
      std::string d;
      // "x" and "star" both draw the diagonals.
      if (s != "plus") d += "M" + num(x - r) + "," + num(y - r) + " L" + num(x + r) + "," + num(y + r) + " M" +
                            num(x - r) + "," + num(y + r) + " L" + num(x + r) + "," + num(y - r);
      // "plus" and "star" both draw the upright cross, so a star is both crosses.
      if (s != "x") d += " M" + num(x - r) + "," + num(y) + " L" + num(x + r) + "," + num(y) + " M" + num(x) + "," +
                         num(y - r) + " L" + num(x) + "," + num(y + r);
      stroke_path(d, edge, 1.25);
    } else {
      // Circles, "auto" and any unlisted symbol are drawn as circles; "dot" uses half the radius.
      svg_ += "<circle cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"" + num(s == "dot" ? r / 2 : r) + look;
    }
  }

  // --- Legend ---

  struct Entry {
    std::string name;
    Color color;
    bool line = false;
    const Marker* marker = nullptr;
  };

  // The legend's entries: the categories where colours vary by point, otherwise the series.
  std::vector<Entry> entries() const {
    // A surface lists its value bands. A group that varies colours, being a pie or having a single
    // series, lists its first series' points. Any other chart lists every series of every group,
    // up to kMaxLegendEntries.
    std::vector<Entry> out;
    const Group& g = d_.groups.front();
    if (g.kind == Kind::Surface) {
      const Scale sc = surface_scale(g);
      for (int b = 0; b < std::max(1, sc.ticks()) && out.size() < kMaxLegendEntries; ++b)
        out.push_back({format_value(sc.at(b), "General") + "-" + format_value(sc.at(b + 1), "General"), nth_color(theme_, static_cast<std::size_t>(b))});
      return out;
    }
    if (g.vary && !g.series.empty() && (is_pie(g.kind) || g.series.size() == 1)) {
      const Series& s = g.series.front();
      for (std::size_t i = 0; i < s.values.size() && out.size() < kMaxLegendEntries; ++i)
        if (!d_.legend_deleted.count(static_cast<int>(i)))
          out.push_back({i < d_.categories.size() ? d_.categories[i] : std::to_string(i + 1), point_color(g, s, i)});
      return out;
    }
    int index = 0;
    for (const Group& gr : d_.groups)
      for (const Series& s : gr.series) {
        // The index is counted before the cap is checked, so deleted indices keep matching the
        // same series.
        if (d_.legend_deleted.count(index++) || out.size() >= kMaxLegendEntries) continue;
        // Series drawn as lines get a line or marker key; bars, areas, slices and filled radars
        // get a square.
        const bool stroked = gr.kind == Kind::Line || gr.kind == Kind::Scatter || gr.kind == Kind::Stock ||
                             (gr.kind == Kind::Radar && gr.style != "filled");
        out.push_back({s.name, stroked ? s.stroke : s.fill, stroked && s.line, stroked ? &s.marker : nullptr});
      }
    return out;
  }

  // A point's own colour wins; otherwise it takes the next theme colour when the group varies
  // colours, or the series fill.
  Color point_color(const Group& g, const Series& s, std::size_t i) const {
    auto it = s.point_colors.find(static_cast<int>(i));
    if (it != s.point_colors.end()) return it->second;
    return g.vary ? nth_color(theme_, i) : s.fill;
  }

  void legend_key(double x, double y, const Entry& e) {
    // The key is drawn 3.5 points above the text baseline.
    if (e.line) line(x - 2, y - 3.5, x + 9, y - 3.5, e.color.css(), 2);
    if (e.marker && e.marker->symbol != "none") {
      Marker small = *e.marker;
      // Large markers are shrunk to 7 points in the key.
      small.size = std::min(small.size, 7.0);
      marker(small, x + 3.5, y - 3.5, e.color);
    } else if (!e.line && !e.marker) {  // bars, areas and slices; points without both show none
      rect(x, y - 7, 7, 7, e.color);
    }
  }

  // Draws the legend at the chart's edge and moves that edge inward by the space it took, so that
  // later drawing stays clear of it.
  void legend(double& top, double& bottom, double& left, double& right) {
    if (d_.legend.empty()) return;
    const auto items = entries();
    if (items.empty()) return;
    if (d_.legend == "b" || d_.legend == "t") {
      // Rows of entries, as many as fit across.
      std::vector<std::vector<std::size_t>> rows(1);
      double used = 0;
      const double room = right - left;
      for (std::size_t i = 0; i < items.size(); ++i) {
        // Each entry is 14 for the key, plus its text (capped so one entry fits the row), plus 8
        // of gap. "Sales" is 14 + 24.75 + 8 = 46.75.
        const double wi = 14 + std::min(text_width(items[i].name), room - 14) + 8;
        // A new row starts only when the current row is not empty, so an entry wider than the row
        // still gets a row of its own.
        if (used + wi > room && !rows.back().empty()) rows.emplace_back(), used = 0;
        rows.back().push_back(i);
        used += wi;
      }
      // The legend uses at most a third of the height in 13-point rows: 200 points allows 5 rows.
      // Entries on rows beyond that are left out.
      const std::size_t shown = std::min<std::size_t>(rows.size(), std::max(1.0, (bottom - top) / 3 / 13));
      // A bottom legend grows upward from 4 points above the bottom edge.
      double y = d_.legend == "b" ? bottom - 4 - static_cast<double>(shown - 1) * 13 : top + 10;
      for (std::size_t r = 0; r < shown; ++r, y += 13) {
        double total = 0;
        for (std::size_t i : rows[r]) total += 14 + std::min(text_width(items[i].name), room - 14) + 8;
        // Each row is centred, but never starts left of the left edge.
        double x = std::max(left, (left + right - total) / 2);
        for (std::size_t i : rows[r]) {
          const std::string name = fit(items[i].name, room - 14);
          legend_key(x, y, items[i]);
          text(x + 10, y, kLabelSize, kLabelColor, 'l', name);
          x += 14 + text_width(name) + 8;
        }
      }
      if (d_.legend == "b") bottom -= 6 + 13 * static_cast<double>(shown);
      else top += 6 + 13 * static_cast<double>(shown);
      return;
    }
    double longest = 0;
    for (const Entry& e : items) longest = std::max(longest, text_width(e.name));
    // A side legend is at most 35% of the chart's width.
    const double width = std::min(w_ * 0.35, 14 + longest + 6);
    const double x = d_.legend == "l" ? left : right - width;
    // Only as many entries as fit the height at 13 points each are drawn.
    const std::size_t shown = std::min<std::size_t>(items.size(), static_cast<std::size_t>(std::max(1.0, (bottom - top) / 13)));
    // The column of entries is centred vertically.
    double y = (top + bottom) / 2 - static_cast<double>(shown) * 13 / 2 + 10;
    for (std::size_t i = 0; i < shown; ++i, y += 13) {
      legend_key(x, y, items[i]);
      text(x + 10, y, kLabelSize, kLabelColor, 'l', fit(items[i].name, width - 12));
    }
    if (d_.legend == "l") left += width + 6;
    else right -= width + 6;
  }

  // --- Data labels ---

  // The label parts of one point: the point's own, the series', the chart type's.
  const LabelParts* parts_of(const Group& g, const Series& s, std::size_t i) const {
    // A point's own entry wins even when it is deleted, which then gives null; otherwise the
    // series' labels, else the group's, apply. Parts that show nothing give null.
    if (auto it = s.point_labels.find(static_cast<int>(i)); it != s.point_labels.end())
      return it->second && it->second->any() ? &*it->second : nullptr;
    const std::optional<LabelParts>& p = s.labels ? s.labels : g.labels;
    return p && p->any() ? &*p : nullptr;
  }

  std::string label_text(const LabelParts& p, const Series& s, std::size_t i, double value, double share,
                         double size = NAN) const {
    // The parts always follow the same order — series, category, value, percent, size — and are
    // joined by the separator.
    std::vector<std::string> parts;
    if (p.series) parts.push_back(s.name);
    // The point past the last is the "Other" slice of a pie of pie.
    if (p.category)
      parts.push_back(i < d_.categories.size() ? d_.categories[i] : i == s.values.size() ? "Other" : std::to_string(i + 1));
    if (p.value) parts.push_back(format_value(value, p.format.empty() ? s.format : p.format));
    // The percent uses the label's format only if that format has a '%'; otherwise it is "0%".
    if (p.percent && std::isfinite(share))
      parts.push_back(format_value(share, p.format.find('%') != std::string::npos ? p.format : "0%"));
    if (p.size && std::isfinite(size)) parts.push_back(format_value(size, p.format.empty() ? s.format : p.format));
    std::string out;
    for (const std::string& part : parts) out += (out.empty() ? "" : p.separator) + part;
    return out;
  }

  // --- Pies ---

  struct Slice {
    std::size_t index;
    double value;
  };

  // Slices of a series: the positive values in order, and their Total.
  static std::vector<Slice> slices(const Series& s, double& total) {
    std::vector<Slice> out;
    total = 0;
    for (std::size_t i = 0; i < s.values.size(); ++i)
      if (std::isfinite(s.values[i]) && s.values[i] > 0) out.push_back({i, s.values[i]}), total += s.values[i];
    return out;
  }

  void sector(double cx, double cy, double r, double inner, double a0, double sweep, const Color& c) {
    const auto at = [&](double rad, double a) { return num(cx + rad * std::cos(a)) + "," + num(cy + rad * std::sin(a)); };
    // A full turn is drawn as a circle, or as a ring with two half arcs and an even-odd fill,
    // because an arc whose start and end meet draws nothing.
    if (sweep >= 2 * M_PI - 1e-9) {
      if (inner <= 0) {
        svg_ += "<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(r) + "\" fill=\"" + c.css() + "\"/>";
      } else {
        svg_ += "<path d=\"M" + at(r, 0) + " A" + num(r) + "," + num(r) + " 0 1 1 " + at(r, M_PI) + " A" + num(r) + "," +
                num(r) + " 0 1 1 " + at(r, 0) + " Z M" + at(inner, 0) + " A" + num(inner) + "," + num(inner) +
                " 0 1 0 " + at(inner, M_PI) + " A" + num(inner) + "," + num(inner) + " 0 1 0 " + at(inner, 0) +
                " Z\" fill-rule=\"evenodd\" fill=\"" + c.css() + "\"/>";
      }
      return;
    }
    // SVG's large-arc flag is needed for sweeps over half a turn.
    const std::string big = sweep > M_PI ? "1" : "0";
    std::string d = "M" + (inner > 0 ? at(inner, a0) : num(cx) + "," + num(cy)) + " L" + at(r, a0) + " A" + num(r) + "," +
                    num(r) + " 0 " + big + " 1 " + at(r, a0 + sweep);
    if (inner > 0) d += " L" + at(inner, a0 + sweep) + " A" + num(inner) + "," + num(inner) + " 0 " + big + " 0 " + at(inner, a0);
    svg_ += "<path d=\"" + d + " Z\" fill=\"" + c.css() + "\" stroke=\"#ffffff\" stroke-width=\"1\"/>";
  }

  // Dark text on light slices, white on dark ones.
  static std::string text_on(const Color& c) {
    // Weighted brightness: pure blue gives 29, so its text is white.
    const double l = 0.299 * ((c.rgb >> 16) & 255) + 0.587 * ((c.rgb >> 8) & 255) + 0.114 * (c.rgb & 255);
    return l < 140 ? "#ffffff" : "#404040";
  }

  struct PieLabel {
    double angle;  // of the slice's middle
    double sweep;
    std::string text;
    Color color;
    std::string position;
  };

  // The labels of a pie's slices; whether any goes outside.
  std::vector<PieLabel> pie_labels(const Group& g, const Series& s, const std::vector<Slice>& sl, double total,
                                   double start, bool& outside) const {
    // Every slice advances the angle, labelled or not. An empty or "bestFit" position becomes
    // centred when the slice is wider than 0.45 rad (about 26°), and outside otherwise. Outside is
    // set even when that label's text turns out empty.
    std::vector<PieLabel> out;
    double angle = start;
    outside = false;
    for (const Slice& x : sl) {
      const double sweep = x.value / total * 2 * M_PI;
      if (const LabelParts* p = parts_of(g, s, x.index)) {
        PieLabel l{angle + sweep / 2, sweep, label_text(*p, s, x.index, x.value, x.value / total), point_color(g, s, x.index),
                   p->position};
        if (l.position.empty() || l.position == "bestFit") l.position = sweep > 0.45 ? "ctr" : "outEnd";
        outside = outside || l.position == "outEnd";
        if (!l.text.empty()) out.push_back(std::move(l));
      }
      angle += sweep;
    }
    return out;
  }

  void draw_pie_labels(const std::vector<PieLabel>& labels, double cx, double cy, double r, double inner) {
    struct Outside {
      double x, y, lines;
      char align;
      const std::string* text;
    };
    std::vector<Outside> sides[2];  // right, left
    for (const PieLabel& l : labels) {
      const double c = std::cos(l.angle), s = std::sin(l.angle);
      // Outside labels sit 6 points beyond the rim, 4 more below or above it. They are
      // left-aligned on the right side, right-aligned on the left, and centred near the top and
      // bottom.
      if (l.position == "outEnd") {
        const double rr = r + 6;
        const double lines = 1 + static_cast<double>(std::count(l.text.begin(), l.text.end(), '\n'));
        sides[c >= 0 ? 0 : 1].push_back({cx + rr * c, cy + rr * s + s * 4, lines, c > 0.2 ? 'l' : c < -0.2 ? 'r' : 'c', &l.text});
      } else {
        // "inEnd" labels go at 0.8 of the radius, doughnut labels midway across the ring, and pie
        // labels at 0.62 of the radius.
        const double rr = l.position == "inEnd" ? r * 0.8 : inner > 0 ? (r + inner) / 2 : r * 0.62;
        label(cx + rr * c, cy + rr * s, 'c', l.text, text_on(l.color));
      }
    }
    // Labels outside small neighbouring slices move apart, down each side.
    for (auto& side : sides) {
      // Sorted by height, each label is pushed down to half the two labels' heights below the one
      // above. Two single-line labels at y 100 and 104 end up at 100 and 111.25.
      std::sort(side.begin(), side.end(), [](const Outside& a, const Outside& b) { return a.y < b.y; });
      for (std::size_t i = 1; i < side.size(); ++i)
        side[i].y = std::max(side[i].y, side[i - 1].y + (side[i - 1].lines + side[i].lines) / 2 * kLineHeight);
      for (const Outside& o : side) label(o.x, o.y, o.align, *o.text);
    }
  }

  // Measures each line of a multi-line label separately.
  double widest_label(const std::vector<PieLabel>& labels) const {
    double w = 0;
    for (const PieLabel& l : labels) {
      std::size_t from = 0;
      for (std::size_t nl;; from = nl + 1) {
        nl = l.text.find('\n', from);
        w = std::max(w, text_width(l.text.substr(from, nl == std::string::npos ? nl : nl - from)));
        if (nl == std::string::npos) break;
      }
    }
    return w;
  }

  // Only the first series is drawn.
  void pie(const Group& g, double left, double top, double right, double bottom) {
    if (g.series.empty()) return;
    const Series& s = g.series.front();
    double total = 0;
    const auto sl = slices(s, total);
    if (total <= 0) return;
    // firstSliceAng counts clockwise from twelve o'clock, while SVG angles start at three o'clock,
    // hence the −90°. An angle of 0 starts at −π/2.
    const double start = (g.first_angle - 90) * M_PI / 180;
    bool outside = false;
    const auto labels = pie_labels(g, s, sl, total, start, outside);
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    double r = std::min(right - left, bottom - top) / 2 - 4;
    if (outside) {
      // Outside labels take the widest label (at most a quarter of the width) plus 10 from each
      // side, and a line plus 8 from the top and bottom.
      const double lw = std::min(widest_label(labels), (right - left) / 4);
      r = std::min((right - left) / 2 - lw - 10, (bottom - top) / 2 - kLineHeight - 8);
    }
    double most = s.explosion;
    for (const auto& [i, e] : s.point_explosions) most = std::max(most, e);
    // Exploded slices shrink the pie by 1 + explosion/100, but never below a sixth of the smaller
    // side: r 90 with explosion 50 becomes 60.
    r = std::max(r / (1 + most / 100), std::min(right - left, bottom - top) / 6);
    r = std::max(r, 1.0);
    double angle = start;
    for (const Slice& x : sl) {
      const double sweep = x.value / total * 2 * M_PI;
      auto e = s.point_explosions.find(static_cast<int>(x.index));
      // The slice moves out along its middle by explosion percent of the radius.
      const double off = r * (e != s.point_explosions.end() ? e->second : s.explosion) / 100;
      const double mid = angle + sweep / 2;
      sector(cx + off * std::cos(mid), cy + off * std::sin(mid), r, 0, angle, sweep, point_color(g, s, x.index));
      angle += sweep;
    }
    // Labels are placed around the unexploded centre.
    draw_pie_labels(labels, cx, cy, r, 0);
  }

  // Rings of equal width share the space between the hole and the rim. For r 100, hole 50 and two
  // series, the rings are 50–75 and 75–100.
  void doughnut(const Group& g, double left, double top, double right, double bottom) {
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double r = std::max(2.0, std::min(right - left, bottom - top) / 2 - 4);
    const double hole = r * g.hole / 100;
    const double ring = (r - hole) / static_cast<double>(std::max<std::size_t>(1, g.series.size()));
    const double start = (g.first_angle - 90) * M_PI / 180;
    // The first series is the innermost ring.
    for (std::size_t k = 0; k < g.series.size(); ++k) {
      const Series& s = g.series[k];
      double total = 0;
      const auto sl = slices(s, total);
      if (total <= 0) continue;
      const double inner = hole + ring * static_cast<double>(k), outer = inner + ring;
      double angle = start;
      for (const Slice& x : sl) {
        const double sweep = x.value / total * 2 * M_PI;
        sector(cx, cy, outer, inner, angle, sweep, point_color(g, s, x.index));
        angle += sweep;
      }
      bool outside = false;
      auto labels = pie_labels(g, s, sl, total, start, outside);
      // Every doughnut label is forced inside its ring.
      for (PieLabel& l : labels) l.position = "ctr";
      draw_pie_labels(labels, cx, cy, outer, inner);
    }
  }

  // A pie whose smallest points are drawn again, apart, as a second pie or a stacked bar.
  void of_pie(const Group& g, double left, double top, double right, double bottom) {
    if (g.series.empty()) return;
    const Series& s = g.series.front();
    double total = 0;
    const auto sl = slices(s, total);
    // A single slice never goes apart, because of the n > 1 test below.
    if (total <= 0 || sl.empty()) return;
    std::vector<Slice> main, second;
    const std::size_t n = sl.size();
    const double pos = std::isfinite(g.split_pos) ? g.split_pos : NAN;
    for (std::size_t k = 0; k < n; ++k) {
      const Slice& x = sl[k];
      bool apart;
      // "val" moves slices below splitPos (none by default), "percent" below that share (10 by
      // default), and "cust" the listed points. Otherwise the last splitPos slices go apart, or
      // the last third by default: with 7 slices, slices 4, 5 and 6.
      if (g.split == "val") apart = x.value < (std::isfinite(pos) ? pos : 0);
      else if (g.split == "percent") apart = x.value / total * 100 < (std::isfinite(pos) ? pos : 10);
      else if (g.split == "cust") apart = g.custom.count(static_cast<int>(x.index)) > 0;
      else apart = static_cast<double>(n - k) <= (std::isfinite(pos) ? std::round(pos) : std::ceil(static_cast<double>(n) / 3));
      (apart && n > 1 ? second : main).push_back(x);
    }
    double rest = 0;
    for (const Slice& x : second) rest += x.value;
    // Both plots side by side: the main pie, a gap, the second plot.
    const double ratio = g.second_size / 100, gap = 0.05 + g.gap / 100 * ratio * 0.3;
    const double w = right - left - 8, h = bottom - top - 8;
    // The pair needs a width of r × (2 + 2 × gap + 2 × ratio); r is whatever fits that, or the
    // height, whichever is smaller.
    const double r = std::max(2.0, std::min(h / 2, w / (2 + gap * 2 + 2 * ratio)));
    const double r2 = r * ratio;
    // The pair is centred across the available width.
    const double cx = left + 4 + (w - (2 * r + 2 * gap * r + 2 * r2)) / 2 + r, cy = (top + bottom) / 2;
    const double cx2 = cx + r + 2 * gap * r + r2;
    // The other points' slice is centred at three o'clock.
    const double other = rest / total * 2 * M_PI;
    // The main slices start half the "Other" wedge past three o'clock, so that wedge straddles
    // three o'clock, facing the second plot.
    double angle = other / 2;
    for (const Slice& x : main) {
      const double sweep = x.value / total * 2 * M_PI;
      sector(cx, cy, r, 0, angle, sweep, point_color(g, s, x.index));
      angle += sweep;
    }
    if (second.empty()) return;
    // The "Other" wedge uses the index one past the last value, so label_text names it "Other" and
    // point_color gives it a colour of its own.
    const std::size_t other_index = s.values.size();
    sector(cx, cy, r, 0, -other / 2, other, point_color(g, s, other_index));
    const Point hi{cx + r * std::cos(-other / 2), cy + r * std::sin(-other / 2)};
    const Point lo{cx + r * std::cos(other / 2), cy + r * std::sin(other / 2)};
    Point hi2{cx2, cy - r2}, lo2{cx2, cy + r2};
    if (g.of_bar) {
      // The bar stacks the apart slices upward from the bottom, each as tall as its share of them
      // times the bar's full height of 2 × r2.
      const double bw = r2 * 0.6;
      double y = cy + r2;
      for (const Slice& x : second) {
        const double bh = x.value / rest * 2 * r2;
        rect(cx2 - bw / 2, y - bh, bw, bh, point_color(g, s, x.index), "#ffffff");
        y -= bh;
      }
      hi2 = {cx2 - bw / 2, cy - r2};
      lo2 = {cx2 - bw / 2, cy + r2};
    } else {
      // The second pie starts at π − (rest/total)·π, on its side facing the main pie.
      double a = M_PI - (rest / total * M_PI);
      for (const Slice& x : second) {
        const double sweep = x.value / rest * 2 * M_PI;
        sector(cx2, cy, r2, 0, a, sweep, point_color(g, s, x.index));
        a += sweep;
      }
      // The series lines meet the second pie at asin(r2 / distance between centres) from its
      // vertical: with r2 45 at 150 apart, about 0.305 rad.
      const double touch = std::asin(std::min(1.0, r2 / std::max(r2, cx2 - cx)));
      hi2 = {cx2 - r2 * std::sin(touch), cy - r2 * std::cos(touch)};
      lo2 = {cx2 - r2 * std::sin(touch), cy + r2 * std::cos(touch)};
    }
    if (g.series_lines) {
      line(hi.x, hi.y, hi2.x, hi2.y, "#a6a6a6", 0.75);
      line(lo.x, lo.y, lo2.x, lo2.y, "#a6a6a6", 0.75);
    }
    // Labels inside the slices and bars.
    angle = other / 2;
    for (const Slice& x : main) {
      const double sweep = x.value / total * 2 * M_PI;
      if (const LabelParts* p = parts_of(g, s, x.index)) {
        const double mid = angle + sweep / 2;
        label(cx + r * 0.62 * std::cos(mid), cy + r * 0.62 * std::sin(mid), 'c',
              label_text(*p, s, x.index, x.value, x.value / total), text_on(point_color(g, s, x.index)));
      }
      angle += sweep;
    }
    double y = cy + r2, a = M_PI - (rest / total * M_PI);
    for (const Slice& x : second) {
      const LabelParts* p = parts_of(g, s, x.index);
      const std::string t = p ? label_text(*p, s, x.index, x.value, x.value / total) : "";
      const Color c = point_color(g, s, x.index);
      if (g.of_bar) {
        const double bh = x.value / rest * 2 * r2;
        if (!t.empty()) label(cx2, y - bh / 2, 'c', t, text_on(c));
        y -= bh;
      } else {
        const double sweep = x.value / rest * 2 * M_PI;
        if (!t.empty()) label(cx2 + r2 * 0.6 * std::cos(a + sweep / 2), cy + r2 * 0.6 * std::sin(a + sweep / 2), 'c', t, text_on(c));
        a += sweep;
      }
    }
    // The "Other" label sits at three o'clock and shows the apart slices' sum and share.
    if (const LabelParts* p = parts_of(g, s, other_index))
      label(cx + r * 0.62, cy, 'c', label_text(*p, s, other_index, rest, rest / total),
            text_on(point_color(g, s, other_index)));
  }

  // --- Radar ---

  void radar(const Group& g, double left, double top, double right, double bottom) {
    // Uses the larger of the category count and the longest series; the range starts from 0 so
    // that the centre is never above zero.
    std::size_t n = d_.categories.size();
    double lo = 0, hi = 0;
    for (const Series& s : g.series) {
      n = std::max(n, s.values.size());
      for (double v : s.values)
        if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
    }
    if (n == 0) return;
    const Axis* axis = axis_of(g.val_axis);
    double widest = 0;
    for (const std::string& c : d_.categories) widest = std::max(widest, text_width(c));
    const double room = std::min(widest, (right - left) / 4) + 6;
    const double cx = (left + right) / 2, cy = (top + bottom) / 2 + 2;
    const double r = std::max(2.0, std::min((right - left) / 2 - room, (bottom - top) / 2 - kLineHeight - 4));
    // At most one ring per line height of radius.
    const Scale sc = thinned(nice_scale(lo, hi, axis), r / kLineHeight, axis);
    const auto at = [&](std::size_t i, double v) {
      // Category 0 is at twelve o'clock and the rest follow clockwise: with 4 categories, the
      // second is at three o'clock.
      const double a = -M_PI / 2 + 2 * M_PI * static_cast<double>(i) / static_cast<double>(n);
      // Values outside the scale are held at the centre or the rim.
      const double f = std::clamp(sc.fraction(v), 0.0, 1.0);
      return Point{cx + r * f * std::cos(a), cy + r * f * std::sin(a)};
    };
    // Rings at the steps, spokes and the category names around.
    const bool rings = !axis || axis->gridlines || !axis->deleted;
    for (int k = 1; rings && k <= sc.ticks(); ++k) {
      std::string d;
      // Going up to i == n returns to the first spoke and closes each ring.
      for (std::size_t i = 0; i <= n; ++i) {
        const Point p = at(i % n, sc.at(k));
        d += (i ? " L" : "M") + num(p.x) + "," + num(p.y);
      }
      svg_ += "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + kGridColor + "\" stroke-width=\"0.75\"/>";
    }
    // The axis's own format applies when not linked; otherwise the first series' format.
    const std::string format = axis && !axis->linked ? axis->format : g.series.empty() ? "" : g.series.front().format;
    for (std::size_t i = 0; i < n; ++i) {
      const Point p = at(i, sc.hi);
      line(cx, cy, p.x, p.y, kGridColor, 0.75);
      if (i < d_.categories.size()) {
        const double dx = p.x - cx, dy = p.y - cy;
        const char align = dx > 1 ? 'l' : dx < -1 ? 'r' : 'c';
        text(p.x + (dx > 1 ? 4 : dx < -1 ? -4 : 0), p.y + (dy < -1 ? -4 : dy > 1 ? 10 : 3), kLabelSize, kLabelColor, align,
             fit(d_.categories[i], room));
      }
    }
    for (const Series& s : g.series) {
      std::vector<Point> pts;
      for (std::size_t i = 0; i < n; ++i)
        pts.push_back(at(i, i < s.values.size() && std::isfinite(s.values[i]) ? s.values[i] : sc.lo));
      std::string d = path_through(pts, false) + " Z";
      if (g.style == "filled") svg_ += "<path d=\"" + d + "\" fill=\"" + s.fill.css() + "\"/>";
      else if (s.line) stroke_path(d, s.stroke, s.line_width);
      for (std::size_t i = 0; i < pts.size(); ++i) {
        if (i >= s.values.size() || !std::isfinite(s.values[i])) continue;
        marker(s.marker, pts[i].x, pts[i].y, s.stroke);
        if (const LabelParts* p = parts_of(g, s, i))
          label(pts[i].x, pts[i].y - 8, 'c', label_text(*p, s, i, s.values[i], NAN));
      }
    }
    // Tick values are written beside the first spoke only.
    if (!axis || !axis->deleted)
      for (int k = 0; k <= sc.ticks(); ++k) {
        const Point p = at(0, sc.at(k));
        text(p.x - 3, p.y + 3, kLabelSize, kLabelColor, 'r', format_value(sc.at(k), format));
      }
  }

  // --- Surface ---

  Scale surface_scale(const Group& g) const {
    // Without any finite value the scale falls back to 0..1.
    double lo = INFINITY, hi = -INFINITY;
    for (const Series& s : g.series)
      for (double v : s.values)
        if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
    return nice_scale(lo <= hi ? lo : 0, lo <= hi ? hi : 1, axis_of(g.val_axis));
  }

  // A surface seen from above: categories across, series up, each cell in the colour of
  // its value's band (the legend names the bands).
  void surface(const Group& g, double left, double top, double right, double bottom) {
    // Series run bottom-up as rows, categories left to right as columns.
    const std::size_t rows = g.series.size();
    std::size_t ncat = d_.categories.size();
    double widest = 0;
    for (const Series& s : g.series) ncat = std::max(ncat, s.values.size()), widest = std::max(widest, text_width(s.name));
    if (rows == 0 || ncat == 0) return;
    const Scale sc = surface_scale(g);
    const int bands = std::max(1, sc.ticks());
    const double px0 = left + std::min(widest, (right - left) / 3) + 6, px1 = right - 4;
    const double py0 = top + 4, py1 = bottom - kLineHeight - 4;
    // Nothing is drawn when the grid would be under 4 points either way.
    if (px1 - px0 < 4 || py1 - py0 < 4) return;
    const double col = (px1 - px0) / static_cast<double>(ncat), row = (py1 - py0) / static_cast<double>(rows);
    for (std::size_t k = 0; k < rows; ++k) {
      const auto& v = g.series[k].values;
      const double y = py1 - row * static_cast<double>(k + 1);
      for (std::size_t i = 0; i < ncat && i < v.size(); ++i) {
        if (!std::isfinite(v[i])) continue;
        // With a scale of 0..50 in 5 bands, 37 gives 3.7, band 3. Exactly 50 gives 5, held to band
        // 4.
        const double f = sc.fraction(v[i]) * bands;
        const int b = static_cast<int>(std::clamp(std::isfinite(f) ? f : 0.0, 0.0, bands - 1.0));
        // Cells are 0.3 points oversize, so neighbours overlap slightly.
        rect(px0 + col * static_cast<double>(i), y, col + 0.3, row + 0.3, nth_color(theme_, static_cast<std::size_t>(b)));
      }
      // Series names are written only when a row is at least 80% of a line tall.
      if (row >= kLineHeight * 0.8) text(px0 - 4, y + row / 2 + 3, kLabelSize, kLabelColor, 'r', fit(g.series[k].name, px0 - left - 6));
    }
    // Flat category labels, thinned to fit.
    double longest = 0;
    for (const std::string& c : d_.categories) longest = std::max(longest, text_width(c));
    // Labels are thinned to one in so many columns: the longest 30 in columns of 12 gives
    // ceil(34/12) = 3.
    const auto every = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil((longest + 4) / col)));
    for (std::size_t i = 0; i < d_.categories.size() && i < ncat; i += every)
      text(px0 + col * (static_cast<double>(i) + 0.5), py1 + 11, kLabelSize, kLabelColor, 'c', d_.categories[i]);
  }

  // --- Charts on axes ---

  static bool shown(const Axis* a) { return !a || (!a->deleted && a->labels); }

  // Null when no axis has that id, which the callers treat as an axis with default settings.
  const Axis* axis_of(long id) const {
    for (const Axis& a : d_.axes)
      if (a.id == id) return &a;
    return nullptr;
  }

  // Where values go along one axis of the plot.
  struct ValueAxis {
    // Maps values of one scale to positions along one side of the plot.
    const Axis* axis = nullptr;
    Scale scale;
    std::string format;
    double from = 0, to = 1;  // the positions of the scale's ends
    // With from 200, to 20 and scale 0..50, the value 10 lies at 200 + 0.2 × (−180) = 164. A
    // reversed axis flips the fraction.
    double pos(double v) const {
      const double f = scale.fraction(v);
      return from + (axis && axis->reverse ? 1 - f : f) * (to - from);
    }
  };

  static bool stacked(const Group& g) { return g.grouping == "stacked" || g.grouping == "percentStacked"; }

  // The value (stacked where the group stacks) of point I of series K; NaN where none.
  static double column_total(const Group& g, std::size_t i) {
    // The sum of absolute values: 30 and −10 give 40, so a percent stack shows 0.75 and −0.25.
    double total = 0;
    for (const Series& s : g.series)
      if (i < s.values.size() && std::isfinite(s.values[i])) total += std::fabs(s.values[i]);
    return total;
  }

  // Widens lo and hi and never narrows them, so callers start from INFINITY and −INFINITY.
  void value_range(const Group& g, std::size_t ncat, double& lo, double& hi) const {
    if (g.kind == Kind::Bubble || g.kind == Kind::Scatter || g.kind == Kind::Stock || g.kind == Kind::Surface ||
        !stacked(g)) {
      double glo = INFINITY, ghi = -INFINITY;
      for (const Series& s : g.series)
        for (double v : s.values)
          if (std::isfinite(v)) glo = std::min(glo, v), ghi = std::max(ghi, v);
      if (g.kind == Kind::Bubble && glo <= ghi) {
        // Room for the bubbles at the ends.
        const double pad = std::max(ghi - glo, std::fabs(ghi) / 4) * 0.15;
        glo -= pad, ghi += pad;
      }
      lo = std::min(lo, glo), hi = std::max(hi, ghi);
      return;
    }
    // Stacks are measured per category by their positive and negative sums: 5, −3 and 4 give 9 and
    // −3. The range therefore always includes zero.
    for (std::size_t i = 0; i < ncat; ++i) {
      double pos = 0, neg = 0;
      const double total = g.grouping == "percentStacked" ? column_total(g, i) : 0;
      for (const Series& s : g.series) {
        if (i >= s.values.size() || !std::isfinite(s.values[i])) continue;
        const double v = total > 0 ? s.values[i] / total : s.values[i];
        (v >= 0 ? pos : neg) += v;
      }
      lo = std::min(lo, neg), hi = std::max(hi, pos);
    }
  }

  // Steps along the category axis: where labels go, flat, turned or thinned.
  struct CategoryLabels {
    // Decided by fit_categories and used to place each category label.
    double angle = 0;       // 0, -45 or -90 (or the axis's own)
    std::size_t every = 1;  // one label in so many
    double room = 0;        // the room they take across the axis
    double length = 0;      // how long one may be
  };

  // Band is the length per category along the axis. Across is true for horizontal bar charts,
  // whose labels stand beside a vertical axis. The axis consulted is the last category axis in the
  // list.
  CategoryLabels fit_categories(double band, bool across, double available) const {
    CategoryLabels out;
    double widest = 0;
    for (const std::string& c : d_.categories) widest = std::max(widest, text_width(c));
    if (d_.categories.empty()) return out;
    const double height = kLineHeight;
    const Axis* axis = nullptr;
    for (const Axis& a : d_.axes)
      if (a.category) axis = &a;
    // An interval the axis asks for widens the room of each label.
    const std::size_t skip = axis ? axis->label_skip : 1;
    if (across) {  // labels beside a vertical category axis
      out.length = std::min(widest, available);
      out.room = out.length + 6;
      // Beside a vertical axis labels are thinned by line height: bands of 4 points give one label
      // in ceil(11.25/4) = 3.
      out.every = std::max(skip, static_cast<std::size_t>(std::ceil(height / std::max(band, 0.1))));
      return out;
    }
    // An asked skip widens each label's room: a band of 20 with skip 2 counts as 40.
    band *= static_cast<double>(skip);
    // The axis's own rotation wins. Otherwise labels stay flat when the widest fits the band with
    // 2 to spare, turn to −45° when the band is at least 16.3 points, and stand upright below
    // that.
    if (axis && axis->rotation) out.angle = *axis->rotation;
    else if (widest <= band - 2) out.angle = 0;
    else if (band >= height * 1.45) out.angle = -45;
    else out.angle = -90;
    const double s = std::fabs(std::sin(out.angle * M_PI / 180));
    // Turned labels need room across for the line, flat ones along for the text.
    const double step = s > 0.01 ? height / s : widest + 2;
    // Thins labels to one in every so many: 15.9 over a band of 10 gives 2. The skip is multiplied
    // in next, so the count stays in categories.
    out.every = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(step / std::max(band, 0.1) - 1e-9)));
    // Turned labels are cut to what fits the available depth; flat ones to their bands minus 2.
    out.length = s > 0.01 ? std::min(widest, available / s) : std::min(widest, band * static_cast<double>(out.every) - 2);
    out.every *= skip;
    // A label 40 long at −45° takes 40 × 0.707 + 11.25 × 0.707 + 4 ≈ 40.2 points below the axis.
    out.room = s > 0.01 ? out.length * s + height * std::cos(out.angle * M_PI / 180) + 4 : height + 2;
    return out;
  }

  // Lays out and draws every chart that has axes. It sets up the value scales and any X scale,
  // then takes room from the edges for titles and labels, thins the ticks to fit, places the
  // category bands, and draws the grid, the groups and finally the axis line.
  void plot(double left, double top, double right, double bottom) {
    const Group& first = d_.groups.front();
    // Only a first group of horizontal bars turns the whole plot sideways.
    const bool horizontal = first.kind == Kind::Bar && first.horizontal;
    bool xy = false, bars = false;
    std::size_t ncat = d_.categories.size();
    for (const Group& g : d_.groups) {
      xy = xy || g.kind == Kind::Scatter || g.kind == Kind::Bubble;
      bars = bars || g.kind == Kind::Bar || g.kind == Kind::Stock;
      for (const Series& s : g.series) ncat = std::max(ncat, s.values.size());
    }
    // At least one category, so band widths never divide by zero.
    ncat = std::max<std::size_t>(1, ncat);
    // One value axis per distinct axis the groups name; the second is drawn on the far side.
    std::vector<ValueAxis> values;
    std::vector<std::size_t> group_axis;
    for (const Group& g : d_.groups) {
      if (is_pie(g.kind) || g.kind == Kind::Radar) {
        group_axis.push_back(0);
        continue;
      }
      // Groups naming the same axis share one scale. A third distinct axis is folded into the
      // second, and pies and radars are put on the first.
      std::size_t k = 0;
      while (k < values.size() && values[k].axis != axis_of(g.val_axis)) ++k;
      if (k == values.size() && k < 2) values.push_back({axis_of(g.val_axis), {}, {}, 0, 1});
      group_axis.push_back(std::min<std::size_t>(k, values.size() - 1));
    }
    // Nothing is drawn when no group has a value axis.
    if (values.empty()) return;
    for (std::size_t k = 0; k < values.size(); ++k) {
      double lo = 0, hi = 0;
      bool seen = false, percent = false;
      std::string format;
      for (std::size_t gi = 0; gi < d_.groups.size(); ++gi) {
        const Group& g = d_.groups[gi];
        if (group_axis[gi] != k || is_pie(g.kind) || g.kind == Kind::Radar) continue;
        double glo = INFINITY, ghi = -INFINITY;
        value_range(g, ncat, glo, ghi);
        // The first group's range replaces the starting 0..0, so a scale need not include zero
        // unless nice_scale adds it.
        if (glo <= ghi) lo = seen ? std::min(lo, glo) : glo, hi = seen ? std::max(hi, ghi) : ghi, seen = true;
        percent = percent || g.grouping == "percentStacked";
        if (format.empty() && !g.series.empty()) format = g.series.front().format;
      }
      ValueAxis& va = values[k];
      // Parts of a whole run to 100%.
      Axis whole = va.axis ? *va.axis : Axis{};
      // A percent stack whose parts stay at or under 1 runs up to exactly 1, shown as 100%.
      if (percent && !whole.max && hi <= 1 + 1e-9) whole.max = 1;
      va.scale = nice_scale(lo, hi, percent ? &whole : va.axis);
      va.format = va.axis && !va.axis->linked ? va.axis->format : percent ? "0%" : format;
    }
    // The X values of scatter and bubble charts.
    ValueAxis xaxis;
    if (xy) {
      double lo = INFINITY, hi = -INFINITY;
      for (const Group& g : d_.groups)
        for (const Series& s : g.series)
          for (std::size_t i = 0; i < s.values.size(); ++i) {
            // Without X values, points stand at 1, 2, 3 and so on: four points span 1..4.
            const double x = s.xs.empty() ? static_cast<double>(i + 1) : i < s.xs.size() ? s.xs[i] : NAN;
            if (std::isfinite(x)) lo = std::min(lo, x), hi = std::max(hi, x);
          }
      if (!(lo <= hi)) lo = 0, hi = 1;
      if (std::any_of(d_.groups.begin(), d_.groups.end(), [](const Group& g) { return g.kind == Kind::Bubble; })) {
        const double pad = std::max(hi - lo, std::fabs(hi) / 4) * 0.15;
        lo -= pad, hi += pad;
      }
      xaxis.axis = axis_of(first.cat_axis);
      xaxis.scale = nice_scale(lo, hi, xaxis.axis);
      xaxis.format = xaxis.axis && !xaxis.axis->linked ? xaxis.axis->format
                     : first.series.empty()                   ? ""
                                                              : first.series.front().x_format;
    }
    const Axis* cat_axis = axis_of(first.cat_axis);
    // Room for the value labels, the axis titles and the category labels.
    const auto widest_value = [](const ValueAxis& va) {
      double w = 0;
      for (int k = 0; k <= va.scale.ticks(); ++k) w = std::max(w, text_width(format_value(va.scale.at(k), va.format)));
      return w;
    };
    // The plot starts as the space left by the title and legend; each step below takes its room
    // from one side.
    double px0 = left, px1 = right - 4, py0 = top + 6, py1 = bottom;
    const Axis* main_axis = values[0].axis;
    const bool value_title = main_axis && !main_axis->title.empty();
    const bool category_title = cat_axis && !cat_axis->title.empty();
    // The value axis title takes a line at the left, or at the bottom when the values run along
    // the bottom.
    if (value_title) (horizontal ? py1 : px0) += horizontal ? -(kLineHeight + 2) : kLineHeight + 2;
    if (category_title) (horizontal ? px0 : py1) += horizontal ? kLineHeight + 2 : -(kLineHeight + 2);
    if (shown(main_axis)) {
      if (horizontal) py1 -= kLineHeight + 2;
      else px0 += std::min(widest_value(values[0]), (right - left) / 3) + 6;
    }
    // A second value axis has its labels on the opposite side.
    if (values.size() > 1 && shown(values[1].axis)) {
      if (horizontal) py0 += kLineHeight + 2;
      else px1 -= std::min(widest_value(values[1]), (right - left) / 3) + 6;
    }
    // The last label of a value axis along the bottom is centred on the plot's edge.
    if (horizontal && shown(main_axis)) px1 = std::min(px1, right - widest_value(values[0]) / 2);
    if (xy && shown(xaxis.axis)) px1 = std::min(px1, right - widest_value(xaxis) / 2);
    CategoryLabels cats;
    if (xy) {
      if (shown(xaxis.axis)) py1 -= kLineHeight + 2;
    } else if (shown(cat_axis) && !d_.categories.empty()) {
      // The category labels get the band per category, and at most a third of the plot's other
      // side.
      const double along = horizontal ? py1 - py0 : px1 - px0;
      cats = fit_categories(along / static_cast<double>(ncat), horizontal,
                            horizontal ? (px1 - px0) / 3 : (py1 - py0) / 3);
      if (horizontal) px0 += cats.room;
      else py1 -= cats.room;
      // A turned first label reaches back to the left of its category.
      const double back = std::cos(cats.angle * M_PI / 180);
      if (!horizontal && cats.angle < 0 && back > 0.01) {
        const double extent = std::min(cats.length, text_width(d_.categories.front())) * back;
        px0 = std::max(px0, left + extent - (px1 - px0) / static_cast<double>(ncat) / 2);
      }
    }
    // Too little room is left for a plot, so only the title and legend remain.
    if (px1 - px0 < 4 || py1 - py0 < 4) return;
    // As many ticks as their labels leave room for.
    for (ValueAxis& va : values)
      va.scale = thinned(va.scale, horizontal ? (px1 - px0) / (widest_value(va) + 6) : (py1 - py0) / kLineHeight, va.axis);
    if (xy) xaxis.scale = thinned(xaxis.scale, (px1 - px0) / (widest_value(xaxis) + 6), xaxis.axis);
    // Vertical values grow upward, from the bottom edge to the top edge.
    for (ValueAxis& va : values) va.from = horizontal ? px0 : py1, va.to = horizontal ? px1 : py0;
    xaxis.from = px0, xaxis.to = px1;
    // The category bands.
    const bool reverse_cats = cat_axis && cat_axis->reverse;
    // Bars and stock charts always sit in bands. Lines and areas sit on the tick lines when the
    // axis crosses "midCat".
    const bool between = bars || !cat_axis || cat_axis->between;
    const double along = horizontal ? py1 - py0 : px1 - px0;
    // Four categories across 200 points give bands of 50; on the lines they give 66.7, with the
    // first point at the left edge.
    const double band = along / static_cast<double>(between ? ncat : std::max<std::size_t>(1, ncat - 1));
    // Band i starts here. Horizontal plots count bands upward from the bottom, and a reversed axis
    // counts from the far end.
    const auto band_start = [&, horizontal](std::size_t i) {
      const double k = static_cast<double>(reverse_cats ? ncat - 1 - i : i);
      const double offset = between ? 0 : -band / 2;
      return horizontal ? py1 - band * (k + 1) - offset : px0 + band * k + offset;
    };
    grid_and_labels(values, xaxis, xy, horizontal, cats, band, band_start, ncat, px0, py0, px1, py1);
    // Areas behind bars, bars behind lines and points.
    static const Kind kOrder[] = {Kind::Area, Kind::Bar, Kind::Stock, Kind::Line, Kind::Scatter, Kind::Bubble};
    // Groups of any kind not in this list, such as a pie among bars, are not drawn here.
    for (Kind kind : kOrder)
      for (std::size_t gi = 0; gi < d_.groups.size(); ++gi) {
        const Group& g = d_.groups[gi];
        if (g.kind != kind) continue;
        const ValueAxis& va = values[group_axis[gi]];
        if (kind == Kind::Bar) draw_bars(g, ncat, band, band_start, va, horizontal);
        else if (kind == Kind::Scatter || kind == Kind::Bubble) draw_xy(g, xaxis, va, std::min(px1 - px0, py1 - py0));
        else if (kind == Kind::Stock) draw_stock(g, ncat, band, band_start, va);
        else draw_lines(g, ncat, band, band_start, va);
      }
    // The axis line where the other axis crosses (at zero, or the scale's end).
    const ValueAxis& va = values[0];
    // The value 0 held within the scale: with a scale of 20..60, the line lies at 20.
    const double zero = va.pos(std::clamp(0.0, va.scale.lo, va.scale.hi));
    if (horizontal) line(zero, py0, zero, py1, kAxisColor, 0.75);
    else if (!cat_axis || !cat_axis->deleted || xy) line(px0, zero, px1, zero, kAxisColor, 0.75);
  }

  template <class Start>
  void grid_and_labels(const std::vector<ValueAxis>& values, const ValueAxis& xaxis, bool xy, bool horizontal,
                       const CategoryLabels& cats, double band, Start band_start, std::size_t ncat, double px0,
                       double py0, double px1, double py1) {
    for (std::size_t k = 0; k < values.size(); ++k) {
      const ValueAxis& va = values[k];
      // Only the first value axis draws gridlines, and only when the axis has none or asks for
      // them.
      const bool grid = k == 0 && (!va.axis || va.axis->gridlines);
      for (int t = 0; t <= va.scale.ticks(); ++t) {
        const double v = va.scale.at(t), p = va.pos(v);
        const std::string l = format_value(v, va.format);
        if (horizontal) {
          if (grid) line(p, py0, p, py1, kGridColor, 0.75);
          // The first axis labels its ticks at the bottom or left, the second at the top or right.
          if (shown(va.axis)) text(p, k == 0 ? py1 + 11 : py0 - 4, kLabelSize, kLabelColor, 'c', l);
        } else {
          if (grid) line(px0, p, px1, p, kGridColor, 0.75);
          if (shown(va.axis)) text(k == 0 ? px0 - 4 : px1 + 4, p + 3, kLabelSize, kLabelColor, k == 0 ? 'r' : 'l', l);
        }
      }
    }
    // A vertical value axis's title runs upright, 14 points from the left edge.
    if (const Axis* a = values[0].axis; a && !a->title.empty()) {
      if (horizontal) text((px0 + px1) / 2, h_ - 8, kLabelSize, kLabelColor, 'c', fit(a->title, px1 - px0));
      else text(14, (py0 + py1) / 2, kLabelSize, kLabelColor, 'c', fit(a->title, py1 - py0), -90);
    }
    // XY charts take their horizontal title from the X axis.
    const Axis* cat_axis = xy ? xaxis.axis : axis_of(d_.groups.front().cat_axis);
    if (cat_axis && !cat_axis->title.empty()) {
      if (horizontal) text(14, (py0 + py1) / 2, kLabelSize, kLabelColor, 'c', fit(cat_axis->title, py1 - py0), -90);
      else text((px0 + px1) / 2, h_ - 8, kLabelSize, kLabelColor, 'c', fit(cat_axis->title, px1 - px0));
    }
    if (xy) {
      const bool grid = xaxis.axis && xaxis.axis->gridlines;
      for (int t = 0; t <= xaxis.scale.ticks(); ++t) {
        const double v = xaxis.scale.at(t), p = xaxis.pos(v);
        if (grid) line(p, py0, p, py1, kGridColor, 0.75);
        if (shown(xaxis.axis)) text(p, py1 + 11, kLabelSize, kLabelColor, 'c', format_value(v, xaxis.format));
      }
      return;
    }
    if (cat_axis && cat_axis->gridlines)
      for (std::size_t i = 0; i <= ncat; ++i) {
        const double p = i < ncat ? band_start(i) : band_start(ncat - 1) + (horizontal ? 0 : band);
        if (horizontal) line(px0, p, px1, p, kGridColor, 0.75);
        else line(p, py0, p, py1, kGridColor, 0.75);
      }
    if (!shown(cat_axis)) return;
    // Labels are written one in every cats.every, and cut to the length fit_categories allows.
    for (std::size_t i = 0; i < d_.categories.size() && i < ncat; i += cats.every) {
      const std::string t = fit(d_.categories[i], cats.length + 1);
      const double mid = band_start(i) + band / 2;
      if (horizontal) text(px0 - 4, mid + 3, kLabelSize, kLabelColor, 'r', t);
      else if (cats.angle == 0) text(mid, py1 + 11, kLabelSize, kLabelColor, 'c', t);
      else text(mid + kLabelSize * 0.35 * std::fabs(std::sin(cats.angle * M_PI / 180)), py1 + 6, kLabelSize, kLabelColor,
                cats.angle < 0 ? 'r' : 'l', t, cats.angle);
    }
  }

  // Bars of a cluster are bw wide and shifted by bw × (1 − overlap). A band of 60 with 3 series,
  // overlap 0 and gap 150 gives bw = 60/4.5 = 13.3 and a cluster of 40, centred with 10 on each
  // side. A stack has one slot 60/2.5 = 24 wide.
  template <class Start>
  void draw_bars(const Group& g, std::size_t ncat, double band, Start band_start, const ValueAxis& va, bool horizontal) {
    const bool stack = stacked(g);
    const double n = stack ? 1 : static_cast<double>(std::max<std::size_t>(1, g.series.size()));
    const double overlap = stack ? 1 : g.overlap / 100;
    const double bw = band / (n - (n - 1) * overlap + g.gap / 100);
    const double shift = bw * (1 - overlap);
    const double cluster = bw + shift * (n - 1);
    struct Pending {
      double x, y;
      std::string text;
      std::string color;
      char align;
    };
    std::vector<Pending> labels;
    for (std::size_t i = 0; i < ncat; ++i) {
      // Percent stacks divide each value by its category's column total.
      const double total = g.grouping == "percentStacked" ? column_total(g, i) : 0;
      double pos = 0, neg = 0;
      for (std::size_t k = 0; k < g.series.size(); ++k) {
        const Series& s = g.series[k];
        if (i >= s.values.size() || !std::isfinite(s.values[i])) continue;
        const double v = total > 0 ? s.values[i] / total : s.values[i];
        double from = 0, to = v;
        if (stack) {
          // Positive and negative values stack apart: 5, −3 and 4 give bars 0..5, 0..−3 and 5..9.
          double& base = v >= 0 ? pos : neg;
          from = base;
          to = base + v;
          base = to;
        }
        // Bars of a horizontal chart run from the bottom: the first series lowest.
        const double slot = stack ? 0 : shift * static_cast<double>(horizontal ? g.series.size() - 1 - k : k);
        const double off = band_start(i) + (band - cluster) / 2 + slot;
        const double a = va.pos(from), b = va.pos(to);
        // Colours vary by point only when the group has a single series.
        const Color c = g.vary && g.series.size() == 1 ? point_color(g, s, i) : s.fill;
        if (horizontal) rect(std::min(a, b), off, std::fabs(b - a), bw, c);
        else rect(off, std::min(a, b), bw, std::fabs(b - a), c);
        const LabelParts* p = parts_of(g, s, i);
        if (!p) continue;
        // A share is only given for percent stacks, where v already is the fraction.
        const std::string t = label_text(*p, s, i, s.values[i], total > 0 ? v : NAN);
        // Stacks label the middle of each bar by default, other bars just past the end.
        const std::string where = p->position.empty() ? (stack ? "ctr" : "outEnd") : p->position;
        const double dir = b >= a ? 1 : -1;  // from the base towards the end
        // "inBase" and "inEnd" sit 8 points inside the base or the end; "outEnd" 8 points past the
        // end.
        const double along = where == "ctr" ? (a + b) / 2 : where == "inBase" ? a + dir * 8
                           : where == "inEnd" ? b - dir * 8 : b + dir * 8;
        const std::string color = where == "outEnd" ? kLabelColor : text_on(c);
        // Outside labels of horizontal bars start 3 points beyond the end and run away from the
        // bar.
        if (horizontal && where == "outEnd") labels.push_back({b + dir * 3, off + bw / 2, t, color, dir > 0 ? 'l' : 'r'});
        else if (horizontal) labels.push_back({along, off + bw / 2, t, color, 'c'});
        else labels.push_back({off + bw / 2, along, t, color, 'c'});
      }
    }
    // Labels are written after all the bars, so no later bar covers them.
    for (const Pending& l : labels) label(l.x, l.y, l.align, l.text, l.color);
  }

  template <class Start>
  void draw_lines(const Group& g, std::size_t ncat, double band, Start band_start, const ValueAxis& va) {
    // base holds each category's running stack height across the series.
    std::vector<double> base(ncat, 0);
    const bool stack = stacked(g);
    for (const Series& s : g.series) {
      std::vector<Point> pts;
      std::vector<std::size_t> at;
      // The stack height below this series, which is the lower edge of a stacked area.
      std::vector<double> below = base;
      // Missing values are left out (the line spans them or breaks), or count as zero.
      const bool zero = d_.blanks == "zero" || g.kind == Kind::Area;
      for (std::size_t i = 0; i < ncat && i < s.values.size(); ++i) {
        if (!std::isfinite(s.values[i]) && !zero) continue;
        const double value = std::isfinite(s.values[i]) ? s.values[i] : 0;
        const double total = g.grouping == "percentStacked" ? column_total(g, i) : 0;
        // In a stack, a value of 3 over a base of 5 stands at 8.
        const double v = (total > 0 ? value / total : value) + (stack ? base[i] : 0);
        if (stack) base[i] = v;
        pts.push_back({band_start(i) + band / 2, va.pos(v)});
        at.push_back(i);
      }
      if (pts.empty()) continue;
      // An area runs along its points, then back along the series below (when stacked) or along
      // zero held within the scale.
      if (g.kind == Kind::Area) {
        std::string back;
        for (std::size_t k = pts.size(); k-- > 0;)
          back += " L" + num(pts[k].x) + "," + num(va.pos(stack ? below[at[k]] : std::clamp(0.0, va.scale.lo, va.scale.hi)));
        svg_ += "<path d=\"" + path_through(pts, false) + back + " Z\" fill=\"" + s.fill.css() + "\"/>";
      } else if (s.line) {
        // A gap breaks the line.
        std::string d;
        // With "gap", a jump in index ends a piece: points 0, 1, 3 and 4 give two paths. With
        // "span", the points join across the hole.
        for (std::size_t k = 0, from = 0; k < pts.size(); ++k)
          if (k + 1 == pts.size() || (d_.blanks == "gap" && at[k + 1] != at[k] + 1)) {
            d += (d.empty() ? "" : " ") + path_through({pts.begin() + static_cast<std::ptrdiff_t>(from),
                                                        pts.begin() + static_cast<std::ptrdiff_t>(k + 1)}, s.smooth);
            from = k + 1;
          }
        stroke_path(d, s.stroke, s.line_width);
      }
      for (std::size_t k = 0; k < pts.size(); ++k) {
        // Values filled in as zero get no marker or label.
        if (!std::isfinite(s.values[at[k]])) continue;
        if (g.kind != Kind::Area) marker(s.marker, pts[k].x, pts[k].y, s.stroke);
        if (const LabelParts* p = parts_of(g, s, at[k]))
          point_label(*p, pts[k], label_text(*p, s, at[k], s.values[at[k]], NAN), g.kind == Kind::Area ? "ctr" : "r");
      }
    }
  }

  // Points label to the right unless the label or the caller's default says otherwise.
  void point_label(const LabelParts& p, Point at, const std::string& t, const char* dflt) {
    const std::string where = p.position.empty() ? dflt : p.position;
    if (where == "t") label(at.x, at.y - 9, 'c', t);
    else if (where == "b") label(at.x, at.y + 9, 'c', t);
    else if (where == "l") label(at.x - 6, at.y, 'r', t);
    else if (where == "ctr") label(at.x, at.y, 'c', t);
    else label(at.x + 6, at.y, 'l', t);
  }

  // Draws scatter points and lines, or bubbles sized against the group's largest bubble.
  void draw_xy(const Group& g, const ValueAxis& xaxis, const ValueAxis& va, double plot_size) {
    // The largest bubble is a quarter of the plot across at the default scale.
    double biggest = 0;
    for (const Series& s : g.series)
      for (double v : s.sizes)
        if (std::isfinite(v)) biggest = std::max(biggest, std::fabs(v));
    // At scale 100 the largest bubble has a radius of an eighth of the plot, 30 in a 240-point
    // plot. Sizes set areas by default: 25 of 100 gives half that radius, 15; with "w" it gives a
    // quarter, 7.5.
    const double max_r = plot_size * 0.125 * g.bubble_scale / 100;
    for (const Series& s : g.series) {
      std::vector<Point> pts;
      std::vector<std::size_t> at;
      for (std::size_t i = 0; i < s.values.size(); ++i) {
        const double x = s.xs.empty() ? static_cast<double>(i + 1) : i < s.xs.size() ? s.xs[i] : NAN;
        if (!std::isfinite(x) || !std::isfinite(s.values[i])) continue;
        pts.push_back({xaxis.pos(x), va.pos(s.values[i])});
        at.push_back(i);
      }
      if (g.kind == Kind::Bubble) {
        for (std::size_t k = 0; k < pts.size(); ++k) {
          const double size = at[k] < s.sizes.size() ? s.sizes[at[k]] : NAN;
          // Bubbles with a missing, zero or negative size are not drawn.
          if (!std::isfinite(size) || size <= 0 || biggest <= 0) continue;
          const double f = g.size_is_width ? size / biggest : std::sqrt(size / biggest);
          const Color c = g.vary ? point_color(g, s, at[k]) : s.fill;
          svg_ += "<circle cx=\"" + num(pts[k].x) + "\" cy=\"" + num(pts[k].y) + "\" r=\"" + num(std::max(1.0, max_r * f)) +
                  "\" fill=\"" + c.css() + "\" fill-opacity=\"0.85\" stroke=\"#ffffff\" stroke-width=\"0.75\"/>";
          if (const LabelParts* p = parts_of(g, s, at[k]))
            point_label(*p, pts[k], label_text(*p, s, at[k], s.values[at[k]], NAN, size), "ctr");
        }
        continue;
      }
      // A line needs at least two points.
      if (s.line && pts.size() > 1) stroke_path(path_through(pts, s.smooth), s.stroke, s.line_width);
      for (std::size_t k = 0; k < pts.size(); ++k) {
        marker(s.marker, pts[k].x, pts[k].y, s.stroke);
        if (const LabelParts* p = parts_of(g, s, at[k]))
          point_label(*p, pts[k], label_text(*p, s, at[k], s.values[at[k]], NAN), "r");
      }
    }
  }

  // Stock charts: a high-low line and the open-close bar of each category, and the points.
  template <class Start>
  void draw_stock(const Group& g, std::size_t ncat, double band, Start band_start, const ValueAxis& va) {
    // NaN for series or points that do not exist.
    const auto value = [&](std::size_t k, std::size_t i) {
      return k < g.series.size() && i < g.series[k].values.size() ? g.series[k].values[i] : NAN;
    };
    // High-low lines are drawn when asked for, or when there are no up-down bars and no series
    // shows a line or a marker, so that the points stay visible.
    const bool hi_low = g.hi_low || (!g.up_down && std::none_of(g.series.begin(), g.series.end(), [](const Series& s) {
                                      return s.line || s.marker.symbol != "none";
                                    }));
    for (std::size_t i = 0; i < ncat; ++i) {
      double lo = INFINITY, hi = -INFINITY;
      for (std::size_t k = 0; k < g.series.size(); ++k)
        if (std::isfinite(value(k, i))) lo = std::min(lo, value(k, i)), hi = std::max(hi, value(k, i));
      if (!(lo <= hi)) continue;
      const double x = band_start(i) + band / 2;
      if (hi_low) line(x, va.pos(lo), x, va.pos(hi), "#404040", 0.75);
      // Open is the first series and close the last; up-down bars need at least four series.
      const double open = value(0, i), close = value(g.series.size() - 1, i);
      if (g.up_down && g.series.size() >= 4 && std::isfinite(open) && std::isfinite(close)) {
        const double bw = band / (1 + g.gap / 100);
        const double a = va.pos(open), b = va.pos(close);
        // A rise takes the up colour and a fall the down colour; equal values still show a bar
        // 0.75 points tall.
        rect(x - bw / 2, std::min(a, b), bw, std::max(0.75, std::fabs(b - a)), close >= open ? g.up : g.down, "#404040");
      }
    }
    for (const Series& s : g.series) {
      std::vector<Point> pts;
      for (std::size_t i = 0; i < ncat && i < s.values.size(); ++i)
        if (std::isfinite(s.values[i])) pts.push_back({band_start(i) + band / 2, va.pos(s.values[i])});
      if (s.line && pts.size() > 1) stroke_path(path_through(pts, s.smooth), s.stroke, s.line_width);
      for (const Point& p : pts) marker(s.marker, p.x, p.y, s.stroke);
    }
  }

  // The caller's output string, appended to in drawing order.
  std::string& svg_;
  const ChartData& d_;
  const Theme& theme_;
  double w_, h_;
};

}  // namespace

// Finds and reads the chart's part, collecting every known chart-type element with one shared
// point budget. It then reads the axes, links them to the groups, reads the title, legend, blank
// handling and frame, and draws the chart inside a group carrying the given transform. Any failure
// is reported through fail() before any SVG is written.
void Scene::chart(pugi::xml_node frame_chart, const Matrix& m, double w, double h) {
  pkg::Package& p = model().package();
  const pkg::Relationship* rel = p.rel(part(), xml::attr(ns(), frame_chart, Ns::R, "id").value());
  if (!rel || rel->external || rel->resolved.empty() || !p.has(rel->resolved)) {
    fail("the chart's part is missing");
    return;
  }
  pkg::XmlPart* x = nullptr;
  // An exception from reading the part is treated like an unreadable part.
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
    // Only chart-type elements are groups; axes, layout and shape properties are skipped here.
    if (!name.ends_with("Chart")) continue;
    if (!known_kind(name)) {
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
  read_axes(cns, plot, data);
  link_axes(data);
  pugi::xml_node title = xml::child(cns, chart, Ns::C, "title");
  // An automatic title that is marked deleted is not drawn, even when a title element exists.
  const bool deleted = xml::on_off(xml::child(cns, chart, Ns::C, "autoTitleDeleted").attribute("val").value(), false);
  if (title && !deleted) {
    data.has_title = true;
    data.title = title_text(cns, title);
    if (data.title.empty()) {
      const auto& series = data.groups.front().series;
      // A title without text shows the only series' name, or a placeholder when there are several
      // series.
      data.title = series.size() == 1 ? series.front().name : "Chart Title";
    }
  }
  if (pugi::xml_node legend = xml::child(cns, chart, Ns::C, "legend")) {
    data.legend = xml::child(cns, legend, Ns::C, "legendPos").attribute("val").value();
    // A top-right legend, or one without a position, is drawn at the right.
    if (data.legend.empty() || data.legend == "tr") data.legend = "r";
    for (pugi::xml_node e = legend.first_child(); e; e = e.next_sibling())
      if (xml::is(cns, e, Ns::C, "legendEntry") && flag(cns, e, "delete", false))
        data.legend_deleted.insert(point_index(cns, e));
  }
  if (pugi::xml_node blanks = xml::child(cns, chart, Ns::C, "dispBlanksAs")) data.blanks = blanks.attribute("val").value();
  // Chart-space shape properties replace both defaults, so a missing fill or line there leaves
  // that part undrawn.
  if (pugi::xml_node sppr = xml::child(cns, x->doc.document_element(), Ns::C, "spPr")) {
    data.background = fill_color(cns, sppr, theme());
    pugi::xml_node ln = xml::child(cns, sppr, Ns::A, "ln");
    data.border = fill_color(cns, ln, theme());
  }
  std::string& out = svg();
  out += "<g" + transform_attr(m) + ">";
  ChartWriter(out, data, theme(), w, h).write();
  out += "</g>";
}

}  // namespace word::drawing
