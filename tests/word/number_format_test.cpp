// Chart numbers as their number format shows them.
#include <gtest/gtest.h>

#include <cmath>

#include "word/drawing/number_format.h"

namespace {

// Each row holds a format code, a value and the text the value must show. The codes cover General
// (an empty code acts the same), rounding, percent, thousands separators, optional digits,
// separate sections for negatives, colours, quoted and escaped literals, serial-day dates and
// times of day.
TEST(NumberFormat, ValuesDatesAndLiterals) {
  const struct {
    const char* code;
    double value;
    const char* shown;
  } rows[] = {
      {"General", 1234.5, "1234.5"},
      {"", 0.1 + 0.2, "0.3"},
      {"General", -7, "-7"},
      {"0", 2.5, "3"},
      {"0%", 0.256, "26%"},
      {"0.0%", 0.256, "25.6%"},
      {"#,##0", 1234567.8, "1,234,568"},
      {"#,##0.00", -1234.5, "-1,234.50"},
      {"0.0#", 1.5, "1.5"},
      {"0.0#", 1.234, "1.23"},
      {"#.##", 0.5, ".5"},
      {"\"$\"#,##0;(\"$\"#,##0)", -5, "($5)"},
      {"\\$#,##0_);[Red]\\(\\$#,##0\\)", 1200, "$1,200 "},
      {"[Red]0.0", 3, "3.0"},
      {"0 \"kg\"", 12, "12 kg"},
      {"d-mmm-yy", 45292, "1-Jan-24"},
      {"mmmm yyyy", 45323, "February 2024"},
      {"[$-409]mmm\\-yy", 45323, "Feb-24"},
      {"m/d/yyyy", 36526, "1/1/2000"},
      {"dddd", 45292, "Monday"},
      {"h:mm", 0.5, "12:00"},
      {"h:mm AM/PM", 0.75, "6:00 PM"},
      {"hh:mm:ss", 0.25 + 1.0 / 86400 * 61, "06:01:01"},
  };
  for (const auto& r : rows) EXPECT_EQ(word::drawing::format_value(r.value, r.code), r.shown) << r.code;
  // A NaN gives no text at all rather than a number.
  EXPECT_EQ(word::drawing::format_value(NAN, "0"), "");
}

}  // namespace
