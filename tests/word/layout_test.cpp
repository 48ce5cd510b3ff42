// Layout approximations: page boundaries, page count, line heights and the
// vertical-position estimate.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>

#include "word/format/values.h"
#include "word/layout/layout.h"
#include "word/om/internal.h"

using namespace word;

namespace {

// Every position counts as one displayed character.
int32_t plain_count(int32_t from, int32_t to) { return to > from ? to - from : 0; }

}  // namespace

TEST(LayoutPages, BoundariesWithNothingBetweenCountOnce) {
  // (verify) a hard page break followed by Word's last-rendered break.
  PageMap pages;
  pages.add_content(0, 10);      // text, then the page-break character at 10
  pages.add_boundary(11);        // after the break
  pages.add_boundary(12);        // lastRenderedPageBreak after the paragraph mark at 11
  pages.add_content(12, 20);
  pages.add_boundary(25);        // pageBreakBefore paragraph
  pages.add_content(25, 30);
  pages.finish();
  EXPECT_EQ(pages.boundaries(), (std::vector<int32_t>{11, 25}));
  EXPECT_EQ(pages.page_of(0), 1);
  EXPECT_EQ(pages.page_of(10), 1);
  EXPECT_EQ(pages.page_of(11), 2);
  EXPECT_EQ(pages.page_of(24), 2);
  EXPECT_EQ(pages.page_of(25), 3);
  EXPECT_EQ(pages.page_of_range(20, 25), 2);
  EXPECT_EQ(pages.page_of_range(25, 25), 3);
  EXPECT_EQ(pages.page_start(27), 25);
  EXPECT_EQ(pages.page_start(3), 0);
  EXPECT_EQ(page_count(std::nullopt, pages), 3);
  EXPECT_EQ(page_count(7, pages), 7);  // the file's own statistic wins
  EXPECT_EQ(page_count(0, pages), 3);
}

TEST(LayoutPages, ContentSpanningABoundaryKeepsBoth) {
  PageMap pages;
  pages.add_boundary(5);
  pages.add_boundary(9);
  pages.add_content(3, 12);  // one run crosses both boundaries
  pages.add_boundary(9);     // duplicates collapse
  pages.finish();
  EXPECT_EQ(pages.boundaries(), (std::vector<int32_t>{5, 9}));
  PageMap empty;
  empty.finish();
  EXPECT_EQ(empty.page_of(100), 1);
  EXPECT_EQ(page_count(std::nullopt, empty), 1);
}

TEST(LayoutLines, LineHeightByRule) {
  struct Case {
    int32_t rule;
    float spacing, expected;
  };
  const Case cases[] = {{0, 12, 12}, {1, 18, 18}, {2, 24, 24}, {3, 20, 20}, {3, 5, 12}, {4, 7, 7}, {5, 18, 18}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(line_height({10, c.rule, c.spacing}), c.expected) << c.rule;
  EXPECT_EQ(chars_per_line(100, 10), 20);
  EXPECT_EQ(line_count(0, 100, 10), 1);
  EXPECT_EQ(line_count(20, 100, 10), 1);
  EXPECT_EQ(line_count(21, 100, 10), 2);
  EXPECT_EQ(chars_per_line(1, 10), 1);
}

TEST(LayoutVertical, EstimateAccumulatesAndRestarts) {
  // Column 100 pt, 10 pt text: 20 characters a line, lines of 12 pt.
  auto para = [](int32_t s, int32_t e, float before = 0, float after = 0) {
    LayoutParagraph p;
    p.start = s;
    p.end = e;
    p.displayed_chars = e - s - 1;
    p.space_before = before;
    p.space_after = after;
    p.column_width = 100;
    return p;
  };
  PageMap pages;
  pages.add_content(0, 200);
  pages.add_boundary(100);
  pages.finish();
  std::vector<LayoutParagraph> paras = {para(0, 41, 6, 4), para(41, 52), para(52, 100), para(100, 131), para(131, 150)};
  VerticalEstimator v(paras, pages, {140}, 72);
  EXPECT_FLOAT_EQ(v.position_of(0, plain_count), 72 + 6);
  // Second line of the first paragraph.
  EXPECT_FLOAT_EQ(v.position_of(25, plain_count), 72 + 6 + 12);
  // Paragraph 2 follows 6 + 2 lines + 4; paragraph 3 one line more.
  EXPECT_FLOAT_EQ(v.position_of(41, plain_count), 72 + 34);
  EXPECT_FLOAT_EQ(v.position_of(60, plain_count), 72 + 34 + 12);
  EXPECT_FLOAT_EQ(v.position_of(77, plain_count), 72 + 34 + 12 + 12);
  // A page boundary restarts at the top margin.
  EXPECT_FLOAT_EQ(v.position_of(100, plain_count), 72);
  EXPECT_LT(v.position_of(131, plain_count), v.position_of(60, plain_count) + 100);
  // After the column break at 140 the estimate restarts: smaller than before it.
  float before_break = v.position_of(139, plain_count);
  float after_break = v.position_of(141, plain_count);
  EXPECT_LT(after_break, before_break);
  EXPECT_FLOAT_EQ(after_break, 72);
}

TEST(LayoutVertical, TableRowCountsAsItsTallestCell) {
  auto para = [](int32_t s, int32_t e, int32_t row, int32_t cell) {
    LayoutParagraph p;
    p.start = s;
    p.end = e;
    p.displayed_chars = e - s - 1;
    p.column_width = 100;
    p.row_id = row;
    p.cell_id = cell;
    return p;
  };
  PageMap pages;
  pages.finish();
  // Row 0: cell 0 has two one-line paragraphs, cell 1 three; then the row mark.
  std::vector<LayoutParagraph> paras = {para(0, 5, 0, 0),   para(5, 10, 0, 0),  para(10, 15, 0, 1),
                                        para(15, 20, 0, 1), para(20, 25, 0, 1), para(25, 26, 0, -1),
                                        para(26, 30, -1, -1)};
  VerticalEstimator v(paras, pages, {}, 50);
  // Inside the row: the cell's own earlier paragraphs only.
  EXPECT_FLOAT_EQ(v.position_of(5, plain_count), 50 + 12);
  EXPECT_FLOAT_EQ(v.position_of(20, plain_count), 50 + 24);
  // After the row: its tallest cell (3 lines); the row mark takes no room of its own.
  EXPECT_FLOAT_EQ(v.position_of(26, plain_count), 50 + 36);
  EXPECT_FLOAT_EQ(VerticalEstimator::paragraph_height(paras[0]), 12);

  // A page boundary inside the second cell: its later paragraphs count from there.
  PageMap split;
  split.add_content(0, 30);
  split.add_boundary(15);
  split.finish();
  VerticalEstimator w(paras, split, {}, 50);
  EXPECT_FLOAT_EQ(w.position_of(15, plain_count), 50);
  EXPECT_FLOAT_EQ(w.position_of(20, plain_count), 50 + 12);
}

TEST(LayoutPictures, DisplayedSizeInPixelsRoundsHalvesToEven) {
  EXPECT_EQ(pixels_at_96_dpi(72), 96);
  EXPECT_EQ(pixels_at_96_dpi(1.875), 2);   // 2.5 px -> 2
  EXPECT_EQ(pixels_at_96_dpi(2.625), 4);   // 3.5 px -> 4
  EXPECT_EQ(pixels_at_96_dpi(100), 133);   // 133.33
  EXPECT_EQ(pixels_at_96_dpi(100.5), 134); // 134.0
  EXPECT_EQ(pixels_at_96_dpi(0), 0);
  EXPECT_EQ(pixels_at_96_dpi(1e300), 0);
  EXPECT_FLOAT_EQ(points_to_pixels(36), 48);
}

TEST(LayoutMeasures, TwipsValuesReadAsTheGeneralConversionReadsThem) {
  // Whole numbers take a shorter way: every text gives the same float, sign of zero included.
  auto general = [](const char* v, float dflt) {
    if (!v || !*v) return dflt;
    const std::optional<double> x = twips_text(v);
    return x ? static_cast<float>(*x / 20.0) : dflt;
  };
  for (const char* v : {"0", "-0", "+0", "1440", "-720", "+12", "007", "1", "4294967295", "9999999999",
                        "12345678901", "-12345678901", "12.5", "1e3", " 12", "12 ", "12pt", "abc", "-", "+", "",
                        "0x10", "inf", "-inf", "--1", "+-1"}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(internal::twips(v, 7.f)), std::bit_cast<std::uint32_t>(general(v, 7.f)));
  }
  EXPECT_EQ(internal::twips(nullptr, 7.f), 7.f);
  // Measures with their unit, as Strict documents write them, in points.
  EXPECT_FLOAT_EQ(internal::twips("155.80pt", 7.f), 155.8f);
  EXPECT_FLOAT_EQ(internal::twips("1in", 7.f), 72.f);
  EXPECT_FLOAT_EQ(internal::twips("-2.54cm", 7.f), -72.f);
  EXPECT_FLOAT_EQ(internal::twips("12furlongs", 7.f), 7.f);
}
