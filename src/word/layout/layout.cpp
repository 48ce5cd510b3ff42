#include "word/layout/layout.h"

#include <algorithm>
#include <cmath>

namespace word {

int32_t pixels_at_96_dpi(double points) {
  double px = points * 96.0 / 72.0;
  if (!(px > -2147483648.0 && px < 2147483647.0)) return 0;  // NaN or out of range
  double lower = std::floor(px);
  double frac = px - lower;
  // Exact halves go to the even neighbour; the others to the nearest.
  if (std::fabs(frac - 0.5) < 1e-9) return static_cast<int32_t>(std::fmod(lower, 2.0) == 0 ? lower : lower + 1);
  return static_cast<int32_t>(std::lround(px));
}

// ------------------------------------------------------------------ PageMap

void PageMap::add_boundary(int32_t position) {
  raw_.push_back(position);
  finished_ = false;
}

void PageMap::add_content(int32_t start, int32_t end) {
  if (end > start) content_.emplace_back(start, end);
  finished_ = false;
}

void PageMap::finish() {
  std::sort(raw_.begin(), raw_.end());
  std::sort(content_.begin(), content_.end());
  // Largest content end among ranges starting at or before each index, so a
  // range that began before a boundary and runs past it is found.
  std::vector<int32_t> max_end(content_.size());
  int32_t running = INT32_MIN;
  for (size_t i = 0; i < content_.size(); ++i) max_end[i] = running = std::max(running, content_[i].second);

  auto content_between = [&](int32_t from, int32_t to) {
    // any range [s, e) with s < to and e > from
    auto it = std::lower_bound(content_.begin(), content_.end(), std::make_pair(to, INT32_MIN));
    if (it == content_.begin()) return false;
    size_t last = static_cast<size_t>(it - content_.begin()) - 1;  // ranges [0, last] start before `to`
    return max_end[last] > from;
  };

  merged_.clear();
  for (int32_t b : raw_) {
    if (!merged_.empty()) {
      int32_t prev = merged_.back();
      if (b == prev || !content_between(prev, b)) continue;
    }
    merged_.push_back(b);
  }
  finished_ = true;
}

int32_t PageMap::page_of(int32_t position) const {
  return 1 + static_cast<int32_t>(std::upper_bound(merged_.begin(), merged_.end(), position) - merged_.begin());
}

int32_t PageMap::page_of_range(int32_t start, int32_t end) const {
  return page_of(end > start ? end - 1 : start);
}

int32_t PageMap::page_start(int32_t position) const {
  auto it = std::upper_bound(merged_.begin(), merged_.end(), position);
  return it == merged_.begin() ? 0 : *(it - 1);
}

int32_t page_count(std::optional<int32_t> app_pages, const PageMap& pages) {
  if (app_pages && *app_pages > 0) return *app_pages;
  return 1 + static_cast<int32_t>(pages.boundaries().size());
}

// ------------------------------------------------------------------ lines

float line_height(const LineMetrics& m) {
  float single = 1.2f * m.font_size;
  switch (m.line_spacing_rule) {
    case 1: return 1.8f * m.font_size;
    case 2: return 2.4f * m.font_size;
    case 3: return std::max(m.line_spacing, single);
    case 4: return m.line_spacing;
    case 5: return m.line_spacing / 12.0f * single;
    default: return single;
  }
}

int32_t chars_per_line(float column_width, float font_size) {
  float per = font_size > 0 ? column_width / (0.5f * font_size) : column_width;
  return std::max(1, static_cast<int32_t>(std::floor(per)));
}

int32_t line_count(int32_t displayed_chars, float column_width, float font_size) {
  int32_t per = chars_per_line(column_width, font_size);
  return std::max(1, (displayed_chars + per - 1) / per);
}

// ------------------------------------------------------------------ VerticalEstimator

float VerticalEstimator::paragraph_height(const LayoutParagraph& p) {
  return p.space_before + line_count(p.displayed_chars, p.column_width, p.metrics.font_size) * line_height(p.metrics) +
         p.space_after;
}

VerticalEstimator::VerticalEstimator(std::vector<LayoutParagraph> paragraphs, const PageMap& pages,
                                     std::vector<int32_t> column_breaks, float top_margin)
    : paras_(std::move(paragraphs)), pages_(pages), column_breaks_(std::move(column_breaks)), top_margin_(top_margin) {
  std::sort(column_breaks_.begin(), column_breaks_.end());
  // Each paragraph's contribution: its height outside tables; inside a table
  // row nothing until the row's last paragraph, which carries the height of
  // the row's tallest cell.
  prefix_.assign(paras_.size() + 1, 0);
  row_first_.assign(paras_.size(), 0);
  cell_before_.assign(paras_.size(), 0);
  size_t i = 0;
  while (i < paras_.size()) {
    if (paras_[i].row_id < 0) {
      prefix_[i + 1] = prefix_[i] + paragraph_height(paras_[i]);
      row_first_[i] = i;
      ++i;
      continue;
    }
    size_t j = i;
    float tallest = 0, cell_sum = 0;
    int32_t cell = paras_[i].cell_id;
    for (; j < paras_.size() && paras_[j].row_id == paras_[i].row_id; ++j) {
      if (paras_[j].cell_id != cell) {
        tallest = std::max(tallest, cell_sum);
        cell_sum = 0;
        cell = paras_[j].cell_id;
      }
      cell_before_[j] = cell_sum;
      cell_sum += paragraph_height(paras_[j]);
      row_first_[j] = i;
    }
    tallest = std::max(tallest, cell_sum);
    for (size_t k = i; k < j; ++k) prefix_[k + 1] = prefix_[k] + (k + 1 == j ? tallest : 0.0f);
    i = j;
  }
}

int32_t VerticalEstimator::reset_point(int32_t position) const {
  int32_t reset = pages_.page_start(position);
  auto it = std::upper_bound(column_breaks_.begin(), column_breaks_.end(), position - 1);
  if (it != column_breaks_.begin()) reset = std::max(reset, *(it - 1) + 1);
  return reset;
}

float VerticalEstimator::position_of(int32_t position,
                                     const std::function<int32_t(int32_t, int32_t)>& count_displayed) const {
  if (paras_.empty()) return top_margin_;
  // Paragraph holding the position (the last one starting at or before it).
  auto it = std::upper_bound(paras_.begin(), paras_.end(), position,
                             [](int32_t pos, const LayoutParagraph& p) { return pos < p.start; });
  size_t k = it == paras_.begin() ? 0 : static_cast<size_t>(it - paras_.begin()) - 1;
  const LayoutParagraph& cur = paras_[k];
  int32_t reset = reset_point(position);

  // First paragraph that starts at or after the reset point.
  auto first_it = std::lower_bound(paras_.begin(), paras_.end(), reset,
                                   [](const LayoutParagraph& p, int32_t pos) { return p.start < pos; });
  size_t first = static_cast<size_t>(first_it - paras_.begin());

  float y = top_margin_;
  // A paragraph cut by the reset point contributes the lines after it.
  if (first > 0 && first <= k) {
    const LayoutParagraph& cut = paras_[first - 1];
    if (cut.end > reset && cut.row_id < 0) {
      int32_t chars = count_displayed(reset, cut.end);
      y += line_count(chars, cut.column_width, cut.metrics.font_size) * line_height(cut.metrics) + cut.space_after;
    }
  }
  if (first <= k) {
    size_t upto = cur.row_id >= 0 ? std::max(first, row_first_[k]) : k;
    y += prefix_[upto] - prefix_[first];
    if (cur.row_id >= 0) {
      // The cell's own earlier paragraphs (those after the reset point).
      // A reset inside this cell leaves only the paragraphs after it; one in an
      // earlier cell of the row leaves the whole of this cell's.
      float before = cell_before_[k];
      if (first > row_first_[k] && paras_[first].cell_id == cur.cell_id) before -= cell_before_[first];
      y += before;
    }
  }
  int32_t from = std::max(cur.start, reset);
  if (cur.start >= reset) y += cur.space_before;
  int32_t before = position > from ? count_displayed(from, position) : 0;
  int32_t line = before / chars_per_line(cur.column_width, cur.metrics.font_size);
  y += static_cast<float>(line) * line_height(cur.metrics);
  return y;
}

}  // namespace word
