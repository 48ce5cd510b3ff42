#pragma once
// Numbers of a chart as their number format (the spreadsheet's format codes, as the chart
// part caches them beside its values) shows them: "General", digits and decimals,
// thousands separators, percent, quoted and escaped literals, a section for negative
// values, and dates and times of a serial day number ("d-mmm-yy", "mmmm yyyy", "h:mm").
// Colours and locales in brackets are dropped; what the code cannot show falls back to
// "General".
#include <string>
#include <string_view>

namespace word::drawing {

std::string format_value(double v, std::string_view code);

}  // namespace word::drawing
