#pragma once
// Formatting records read from Word and the cache levels that hold them.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/table_types.h"

namespace word {
class ListTemplate;
class Bookmark;
}  // namespace word

namespace brv {

// Word's value for mixed or unknown formatting.
inline constexpr int kUndefined = 9999999;
// Word's automatic colour.
inline constexpr int kAutoColor = static_cast<int>(0xFF000000u);

// Page size and margins in whole points.
struct TPageMargins {
  int PageWidth = 0, PageHeight = 0, LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0;
};

// One paragraph's or range's formatting.
struct TParagraphInfo {
  int TableNesting = 0;
  int CellColumn = 0;
  int ListType = 0;
  int FrameStart = 0;
  int ListLevel = 0;
  std::u16string ListTemplateName;
  std::shared_ptr<word::ListTemplate> ListTemplate;
  std::u16string ListString;  // at most 4 units
  int Alignment = 0;
  int FirstLineIndent = 0;
  int RightIndent = 0;
  int LeftIndent = 0;
  int SpaceBefore = 0;
  int SpaceBeforeAuto = 0;
  int SpaceAfter = 0;
  int SpaceAfterAuto = 0;
  int PageBreakBefore = 0;
  int LineSpacing = 0;
  int LineSpacingRule = 0;
  // The multiple rule's lines in hundredths (115 for 1.15 lines): LineSpacing alone, in
  // whole points of 12-point lines, says 1.17 for it. Read only for that rule.
  int LineSpacingLines = 0;
  int TabPosition = 0;
  int TextColumns = 0;
  // Where the paragraph lies: the page of its end and the distance from the page top
  // (read for the column table, which sees a new column where the text moves up).
  int PageNumber = 0;
  int VerticalPosition = 0;
  int CellVerticalAlignment = 0;
  int CellBackgroundColor = 0;
  // Word's WdReadingOrder: right-to-left 0, left-to-right 1.
  int ReadingOrder = 1;
};

// Word's wdReadingOrderRtl.
inline bool IsRightToLeft(const TParagraphInfo& i) { return i.ReadingOrder == 0; }

// One run's or range's character formatting.
struct TFontInfo {
  int Bold = 0;
  int Italic = 0;
  int Underline = 0;
  int UnderlineColor = 0;
  bool BorderUnderline = false;
  int Size = 0;
  int Color = 0;
  int BackgroundColor = 0;
  int Subscript = 0;
  int Superscript = 0;
  int StrikeThrough = 0;
  int Spacing = 0;
  int SmallCaps = 0;
  std::u16string Name;
  std::u16string HyperlinkAddress;
  std::u16string HyperlinkSubAddress;
  std::u16string BookmarkName;
  int BookmarkCount = 0;
  int Position = 0;
  int Scaling = 0;
  // The run is right-to-left (w:rtl): -1, or 0.
  int RightToLeft = 0;
  std::shared_ptr<word::Bookmark> Bookmark;
};

inline constexpr int kParaLevels = 6;
inline constexpr int kParaRowSize = 16;
inline constexpr int kFontLevels = 8;
inline constexpr int kFontRowSize = 19;

// A read row: element 0 is the count, the rest property ids.
using TParaReadRow = std::array<int, kParaRowSize>;
using TFontReadRow = std::array<int, kFontRowSize>;

// The formatting cache of one table nesting level. The font levels grow when a
// caller pushes beyond them (links inside links of styled text).
struct TTableState {
  TTableState() = default;
  // Empty level vectors, for a reset that refills kept ones (Conversion::Reset).
  struct NoLevels {};
  explicit TTableState(NoLevels) : ParaInfos(), ParaReadOrder(), FontInfos(), FontReadOrder() {}

  std::vector<TParagraphInfo> ParaInfos = std::vector<TParagraphInfo>(kParaLevels);
  std::vector<TParaReadRow> ParaReadOrder = std::vector<TParaReadRow>(kParaLevels, TParaReadRow{});
  std::vector<TFontInfo> FontInfos = std::vector<TFontInfo>(kFontLevels);
  std::vector<TFontReadRow> FontReadOrder = std::vector<TFontReadRow>(kFontLevels - 1, TFontReadRow{});
  int ParaLevel = 0;
  int ParaReadCount = 0;
  int FontReadCount = 0;
  int FontLevel = 0;
};

// One table nesting level: its grid, its formatting cache and its emission state.
struct TTableAggrInfo : TTableInfo, TTableState, TTableEmission {
  TTableAggrInfo() = default;
  explicit TTableAggrInfo(NoLevels n) : TTableState(n) {}
};

// One border of a Word frame, in Word's values.
struct TFrameBorder {
  int Color = 0, LineStyle = 0, LineWidth = 0;
};

// The formatting of a Word frame.
struct TFrameFormat {
  bool TextWrap = false;
  int WidthRule = 0;
  float Width = 0;
  int HeightRule = 0;
  float Height = 0;
  int HorizontalPosition = 0;
  int RelativeHorizontalPosition = 0;
  int VerticalPosition = 0;
  int RelativeVerticalPosition = 0;
  bool LockAnchor = false;
  int MarginLeft = 0, MarginRight = 0, MarginTop = 0, MarginBottom = 0;
  int PaddingLeft = 0, PaddingRight = 0, PaddingTop = 0, PaddingBottom = 0;
  int ShadingColor = 0, ShadingTexture = 0;
  TFrameBorder BorderLeft, BorderTop, BorderRight, BorderBottom;
  bool BorderShadow = false;
};

// One inline element: the property id it carries (3 for the paragraph span wrapper).
struct TTagInfo {
  int Key = 0;
  std::string OpenTag;
  std::string CloseTag;
  // A bookmark anchor's name, recorded as written when the element closes.
  std::u16string Bookmark;
  // A hyperlink that opened a font level of its own, given back when it closes.
  bool PushedFontLevel = false;
};

}  // namespace brv
