#pragma once
// Layout approximations. Nothing is laid out: page numbers and vertical
// positions are derived deterministically from what the file records
// (explicit breaks, w:lastRenderedPageBreak, section starts, docProps/app.xml).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace word {

// Displayed size in pixels at 96 dpi, as a picture handed over by Range.Copy
// has it: round(points x 96 / 72), halves to even.
int32_t pixels_at_96_dpi(double points);
// Application.PointsToPixels: points x dpi / 72 (dpi 96 on both axes).
inline float points_to_pixels(float points, float dpi = 96) { return points * dpi / 72.0f; }

// Page boundaries of the main story. Each boundary is the first position of a
// new page. Feed it in any order, then call finish():
//  - after a page-break character at p: add_boundary(p + 1)
//  - a paragraph (not the story's first) with effective pageBreakBefore: add_boundary(start)
//  - after a section-break mark at p when the next section starts a page: add_boundary(p + 1)
//  - at each w:lastRenderedPageBreak: add_boundary(its position)
// and every range of displayed characters other than paragraph, section, cell
// and row marks with add_content(start, end). Two boundaries with no content
// between them count once (Word writes a last-rendered break after a hard one).
class PageMap {
 public:
  void add_boundary(int32_t position);
  void add_content(int32_t start, int32_t end);
  void finish();

  // Boundaries after merging, ascending.
  const std::vector<int32_t>& boundaries() const { return merged_; }
  // 1 + the number of boundaries <= position.
  int32_t page_of(int32_t position) const;
  // Information(1)/(3) of a range: page of End - 1, or of Start when collapsed.
  int32_t page_of_range(int32_t start, int32_t end) const;
  // The last boundary <= position (0 when none): where the page holding it starts.
  int32_t page_start(int32_t position) const;

 private:
  std::vector<int32_t> raw_;
  std::vector<std::pair<int32_t, int32_t>> content_;
  std::vector<int32_t> merged_;
  bool finished_ = false;
};

// ComputeStatistics(wdStatisticPages): docProps/app.xml Pages when present and
// > 0, else 1 + the merged page boundaries.
int32_t page_count(std::optional<int32_t> app_pages, const PageMap& pages);

// Estimated height of a paragraph and line metrics.
struct LineMetrics {
  float font_size = 10;        // points (the paragraph mark's size)
  int32_t line_spacing_rule = 0;  // WdLineSpacing
  float line_spacing = 12;     // points
};
// Height of one line: single 1.2 x size, 1.5 lines 1.8 x, double 2.4 x, at
// least max(value, 1.2 x size), exactly value, multiple value / 12 x 1.2 x size.
float line_height(const LineMetrics& m);
// Lines of a paragraph: max(1, ceil(chars / max(1, floor(column_width / (0.5 x size))))).
int32_t line_count(int32_t displayed_chars, float column_width, float font_size);
// Characters per line used by line_count.
int32_t chars_per_line(float column_width, float font_size);

// One paragraph of the main story, for the vertical-position estimate.
struct LayoutParagraph {
  int32_t start = 0, end = 0;   // positions, end after the mark
  int32_t displayed_chars = 0;  // displayed characters (marks excluded)
  float space_before = 0, space_after = 0;
  LineMetrics metrics;
  float column_width = 468;     // points of text column
  // Table membership (outermost table): the row and cell the paragraph lies in;
  // -1 outside tables. A row counts as its tallest cell.
  int32_t row_id = -1;
  int32_t cell_id = -1;
};

// Information(wdVerticalPositionRelativeToPage): an estimated distance from
// the page top. Restarts at the top margin after every page boundary and
// after every column-break character. Only "same page" and "smaller than
// before" are meaningful.
class VerticalEstimator {
 public:
  // paragraphs in story order; column_breaks: positions of column-break
  // characters (14); top_margin of the section (one value: documented
  // simplification for documents whose sections differ).
  VerticalEstimator(std::vector<LayoutParagraph> paragraphs, const PageMap& pages,
                    std::vector<int32_t> column_breaks, float top_margin);

  // Vertical position of `position` (the range end's position). count_displayed
  // (from, to) answers the displayed characters in [from, to) of the story; it
  // gives the line index inside the paragraph.
  float position_of(int32_t position, const std::function<int32_t(int32_t, int32_t)>& count_displayed) const;

  // Estimated height of one paragraph: before + lines x line height + after.
  static float paragraph_height(const LayoutParagraph& p);

 private:
  int32_t reset_point(int32_t position) const;

  std::vector<LayoutParagraph> paras_;
  std::vector<float> prefix_;      // summed contributions of paragraphs [0, i)
  std::vector<size_t> row_first_;  // first paragraph of each paragraph's table row (itself outside tables)
  std::vector<float> cell_before_;  // heights of the earlier paragraphs of the same cell
  PageMap pages_;  // a copy: the estimator never depends on the caller keeping it
  std::vector<int32_t> column_breaks_;
  float top_margin_;
};

}  // namespace word
