#pragma once
// Formatting records read from Word.

namespace brv {

// Page size and margins in whole points.
struct TPageMargins {
  int PageWidth = 0, PageHeight = 0, LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0;
};

}  // namespace brv
