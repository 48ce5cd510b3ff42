#pragma once
// Page setup of one section (w:sectPr): PageSetup and TextColumns values in
// Word's units.
#include <cstdint>
#include <vector>

#include <pugixml.hpp>

namespace word {

struct SectionProps {
  float page_width = 612;      // points; Letter when w:pgSz is absent
  float page_height = 792;
  float top_margin = 72, bottom_margin = 72, left_margin = 72, right_margin = 72;  // points, positive
  float gutter = 0;
  float header_distance = 36, footer_distance = 36;
  int32_t start = 2;           // WdSectionStart: continuous 0, newColumn 1, newPage 2, evenPage 3, oddPage 4
  bool title_page = false;     // w:titlePg
  int32_t column_count = 1;    // 1..45
  float column_spacing = 36;   // points (w:cols/@w:space)
  bool equal_width = true;
  std::vector<float> column_widths;   // w:col/@w:w when not equal width
  std::vector<float> column_spaces;   // w:col/@w:space

  // TextColumns(i).Width, 1-based; equal columns share the text width.
  float column_width(int32_t i) const;
  // True when the section starts a new page (nextPage, oddPage, evenPage).
  bool starts_page() const { return start >= 2; }
};

SectionProps parse_section(pugi::xml_node sect_pr);

}  // namespace word
