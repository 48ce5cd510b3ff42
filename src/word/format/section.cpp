/*
 * Reads a section's page-setup element into SectionProps, converting each measure with twips_to_pt
 * and keeping the struct's defaults wherever an element or attribute is absent. column_width then
 * derives one column's width from the parsed page, margin and column values.
 */
#include "word/format/section.h"

#include <algorithm>
#include <cmath>

#include "word/format/values.h"

namespace word {

SectionProps parse_section(pugi::xml_node sect) {
  SectionProps s;
  if (auto pg = child(sect, "pgSz")) {
    if (auto w = twips_attr(pg, "w")) s.page_width = twips_to_pt(*w);
    if (auto h = twips_attr(pg, "h")) s.page_height = twips_to_pt(*h);
  }
  if (auto m = child(sect, "pgMar")) {
    // Negative top/bottom margins mean "do not move the text"; Word reports their size.
    if (auto v = twips_attr(m, "top")) s.top_margin = twips_to_pt(std::fabs(*v));
    if (auto v = twips_attr(m, "bottom")) s.bottom_margin = twips_to_pt(std::fabs(*v));
    if (auto v = twips_attr(m, "left")) s.left_margin = twips_to_pt(*v);
    if (auto v = twips_attr(m, "right")) s.right_margin = twips_to_pt(*v);
    if (auto v = twips_attr(m, "gutter")) s.gutter = twips_to_pt(*v);
    if (auto v = twips_attr(m, "header")) s.header_distance = twips_to_pt(*v);
    if (auto v = twips_attr(m, "footer")) s.footer_distance = twips_to_pt(*v);
  }
  if (auto t = child(sect, "type")) {
    std::string_view v = attr(t, "val").value();
    // Any value not listed here, including an absent one, gives 2, the new-page start.
    s.start = v == "continuous" ? 0 : v == "nextColumn" ? 1 : v == "evenPage" ? 3 : v == "oddPage" ? 4 : 2;
  }
  s.title_page = child(sect, "titlePg") ? on_off(child(sect, "titlePg")) : false;
  if (auto cols = child(sect, "cols")) {
    // Keeps the count within 1..45: num="0" gives 1, and "60" gives 45.
    if (auto n = number_attr(cols, "num")) s.column_count = std::clamp(static_cast<int32_t>(*n), 1, 45);
    if (auto sp = twips_attr(cols, "space")) s.column_spacing = twips_to_pt(*sp);
    if (auto eq = attr(cols, "equalWidth")) {
      std::string_view v = eq.value();
      s.equal_width = !(v == "0" || v == "false" || v == "off");
    }
    for (auto c = cols.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element || local_name(c.name()) != "col") continue;
      // A missing w or space counts as 0, so both vectors keep one entry per col element.
      s.column_widths.push_back(twips_to_pt(twips_attr(c, "w").value_or(0)));
      s.column_spaces.push_back(twips_to_pt(twips_attr(c, "space").value_or(0)));
    }
    // For unequal widths the col elements decide the count: num="3" with two col elements gives 2.
    if (!s.equal_width && !s.column_widths.empty())
      s.column_count = std::clamp(static_cast<int32_t>(s.column_widths.size()), 1, 45);
  }
  return s;
}

float SectionProps::column_width(int32_t i) const {
  // i is 1-based; an index out of range falls through to the even split.
  if (!equal_width && i >= 1 && i <= static_cast<int32_t>(column_widths.size())) return column_widths[i - 1];
  float text = page_width - left_margin - right_margin - gutter;
  int32_t n = std::max(1, column_count);
  // Letter defaults give 612-72-72-0 = 468; two columns spaced 36 give (468-36)/2 = 216. max keeps
  // n at least 1 so there is no division by zero.
  return (text - (n - 1) * column_spacing) / n;
}

}  // namespace word
