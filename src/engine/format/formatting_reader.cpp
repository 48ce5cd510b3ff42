/*
 * Holds the per-level paragraph and character formatting of the current table state, with infos
 * and read-order rows in parallel vectors indexed by ParaLevel and FontLevel. The Build functions
 * fill a level's row with the ids of property groups that are still undefined and allowed by the
 * options or by readAll; row[0] holds the count, mirrored in ParaReadCount or FontReadCount. Push
 * copies the parent level into the next one and Pop steps back without clearing. The Merge
 * functions fold several infos into one, making each differing property kUndefined, which the
 * Build functions then list for reading.
 */
#include "engine/format/formatting_reader.h"

#include "engine/conversion.h"

namespace brv {

// SpaceBefore and SpaceAfter start at -1 while their auto flags and the line spacing start
// undefined; TabPosition, CellBackgroundColor and the list template fields keep their old values.
void ResetParagraphInfo(TParagraphInfo& i) {
  i.SpaceBefore = -1;
  i.SpaceAfter = -1;
  i.SpaceBeforeAuto = i.SpaceAfterAuto = i.LineSpacing = i.LineSpacingLines = kUndefined;
  i.TextColumns = i.PageNumber = i.CellVerticalAlignment = 1;
  i.VerticalPosition = 0;
  i.ListString.clear();
  i.TableNesting = i.CellColumn = i.ListType = i.FrameStart = i.ListLevel = i.Alignment = 0;
  i.FirstLineIndent = i.RightIndent = i.LeftIndent = i.PageBreakBefore = i.LineSpacingRule = 0;
  i.ReadingOrder = 1;
}

// The bookmark count and bookmark survive the reset; everything else, link texts included, returns
// to the defaults. Bold starts as kUndefined when BoldUndefined is set, else 0.
void ResetFontInfo(TFontInfo& i, bool boldUndefined) {
  const int bookmarkCount = i.BookmarkCount;
  auto bookmark = i.Bookmark;
  i = TFontInfo();
  i.Bold = boldUndefined ? kUndefined : 0;
  i.Size = kUndefined;
  i.UnderlineColor = kAutoColor;
  i.BackgroundColor = kAutoColor;
  i.Scaling = 100;
  i.BookmarkCount = bookmarkCount;
  i.Bookmark = std::move(bookmark);
}

void ClearFontLinkTexts(TFontInfo& i) {
  i.HyperlinkAddress.clear();
  i.HyperlinkSubAddress.clear();
  i.BookmarkName.clear();
}

void SimplifyUnderline(int& underline) {
  if (underline != 0 && underline != kUndefined) underline = 1;
}

// ParaInfos and ParaReadOrder must already hold the current ParaLevel; unlike BuildFontReadOrder,
// nothing is grown here.
void BuildParagraphReadOrder(Conversion& cv, bool readAll) {
  TTableState& t = cv.CurTable();
  const TParagraphInfo& i = t.ParaInfos[static_cast<std::size_t>(t.ParaLevel)];
  const TParagraphClearingParams& p = cv.opt().ParaClear;
  TParaReadRow& row = t.ParaReadOrder[static_cast<std::size_t>(t.ParaLevel)];
  int n = 0;
  // Ids fill slots 1 onward; past kParaRowSize - 1 ids the rest are dropped, and row[0] gets the
  // count last.
  auto add = [&](int id) {
    if (n < kParaRowSize - 1) row[static_cast<std::size_t>(++n)] = id;
  };
  auto undef = [](int v) { return v == kUndefined; };
  // The ids are the cases of CopyParagraphIds; readAll lists a group whatever its option says.
  if (undef(i.Alignment) && (readAll || p.ProcessAlignment)) add(4);
  // Table groups (1, 2) are listed inside any table, and the list group (3) always.
  if (i.TableNesting != 0) {
    add(1);
    add(2);
  }
  add(3);
  if (undef(i.FirstLineIndent) && (readAll || p.ProcessFirstLineIndent)) add(5);
  if (undef(i.RightIndent) && (readAll || p.ProcessRightIndent)) add(6);
  if (undef(i.LeftIndent) && (readAll || p.ProcessLeftIndent)) add(7);
  if ((undef(i.SpaceBefore) || undef(i.SpaceBeforeAuto)) && (readAll || p.ProcessSpaceBefore)) add(8);
  if ((undef(i.SpaceAfter) || undef(i.SpaceAfterAuto)) && (readAll || p.ProcessSpaceAfter)) add(9);
  if ((undef(i.LineSpacing) || undef(i.LineSpacingRule)) && (readAll || p.ProcessLineSpacing)) add(11);
  if (undef(i.PageBreakBefore) && (readAll || p.ProcessPageBreakBefore)) add(10);
  // Tab position depends on PreserveTabHorizontalDistance alone, whatever readAll says.
  if (undef(i.TabPosition) && cv.opt().PreserveTabHorizontalDistance) add(12);
  // Columns and frames are listed when set (not 1, not 0), not when undefined.
  if (i.TextColumns != 1 && (readAll || p.ProcessTextColumns)) add(13);
  if (i.FrameStart != 0 && (readAll || cv.opt().FrameClear.UseDivs)) add(14);
  // The direction has no option: a right-to-left paragraph reads the wrong way round
  // without it.
  if (undef(i.ReadingOrder)) add(15);
  row[0] = n;
  t.ParaReadCount = n;
}

// Grows FontReadOrder to the current level if needed; FontInfos must already hold that level, as
// it is read first.
void BuildFontReadOrder(Conversion& cv, bool readAll, bool withLinks) {
  TTableState& t = cv.CurTable();
  const TFontInfo& i = t.FontInfos[static_cast<std::size_t>(t.FontLevel)];
  const TFontClearingParams& f = cv.opt().FontClear;
  if (static_cast<std::size_t>(t.FontLevel) >= t.FontReadOrder.size())
    t.FontReadOrder.resize(static_cast<std::size_t>(t.FontLevel) + 1, TFontReadRow{});
  TFontReadRow& row = t.FontReadOrder[static_cast<std::size_t>(t.FontLevel)];
  int n = 0;
  auto add = [&](int id) {
    if (n < kFontRowSize - 1) row[static_cast<std::size_t>(++n)] = id;
  };
  auto undef = [](int v) { return v == kUndefined; };
  // Link ids 8 and 14 come first when the info carries a link address or WithLinks asks for them;
  // 15 follows only for a named bookmark.
  if (!i.HyperlinkAddress.empty() || !i.HyperlinkSubAddress.empty() || withLinks) {
    add(8);
    add(14);
  }
  if (undef(i.Bold) && (readAll || f.ProcessBold)) add(1);
  if (undef(i.Italic) && (readAll || f.ProcessItalic)) add(2);
  if (undef(i.Size) && (readAll || f.ProcessSize)) add(4);
  if (undef(i.BackgroundColor) && (readAll || f.ProcessBackgroundColor)) add(6);
  if (!i.BookmarkName.empty()) add(15);
  if (undef(i.Position) && (readAll || f.ProcessRise)) add(16);
  if (undef(i.Scaling) && (readAll || f.ProcessScaling)) add(17);
  // An empty name counts as undefined here.
  if (i.Name.empty() && (readAll || f.ProcessName)) add(7);
  if (undef(i.Subscript) && (readAll || f.ProcessSubscript)) add(9);
  if (undef(i.Superscript) && (readAll || f.ProcessSuperscript)) add(10);
  if (undef(i.StrikeThrough) && (readAll || f.ProcessStrike)) add(11);
  if (undef(i.Spacing) && (readAll || f.ProcessSpacing)) add(12);
  if (undef(i.SmallCaps) && (readAll || f.ProcessSmallCaps)) add(13);
  // Underline (3) is listed when style or colour is undefined; the colour alone also needs
  // ProcessUnderlineColorStyle unless readAll.
  if ((undef(i.Underline) && (readAll || f.ProcessUnderline)) ||
      (undef(i.UnderlineColor) && (readAll || (f.ProcessUnderline && f.ProcessUnderlineColorStyle))))
    add(3);
  if (undef(i.Color) && (readAll || f.ProcessColor)) add(5);
  // Right-to-left (18), like reading order for paragraphs, has no option.
  if (undef(i.RightToLeft)) add(18);
  row[0] = n;
  t.FontReadCount = n;
}

// Appends underline (3) and colour (5) to the current row as their options allow, skipping ids
// already present and stopping at capacity; whether they are undefined is not checked, and the row
// must already exist.
void ReadLinkStyleValues(Conversion& cv) {
  TTableState& t = cv.CurTable();
  const TFontClearingParams& f = cv.opt().FontClear;
  TFontReadRow& row = t.FontReadOrder[static_cast<std::size_t>(t.FontLevel)];
  const auto add = [&](int id) {
    if (RowHas(row, id) || row[0] >= kFontRowSize - 1) return;
    row[static_cast<std::size_t>(++row[0])] = id;
  };
  if (f.ProcessUnderline) add(3);
  if (f.ProcessColor) add(5);
  t.FontReadCount = row[0];
}

// The new level starts as a copy of the parent's info and row, so it inherits everything until
// changed; both vectors grow to one past it when too short.
void PushFontLevel(Conversion& cv) {
  TTableState& t = cv.CurTable();
  const std::size_t next = static_cast<std::size_t>(t.FontLevel) + 1;
  if (next >= t.FontInfos.size()) t.FontInfos.resize(next + 1);
  if (next >= t.FontReadOrder.size()) t.FontReadOrder.resize(next + 1, TFontReadRow{});
  t.FontInfos[next] = t.FontInfos[next - 1];
  t.FontReadOrder[next] = t.FontReadOrder[next - 1];
  t.FontLevel = static_cast<int>(next);
  t.FontReadCount = t.FontReadOrder[next][0];
}

// Level 0 is the floor; the deeper info and row stay in place until the next push overwrites them.
void PopFontLevel(Conversion& cv) {
  TTableState& t = cv.CurTable();
  if (t.FontLevel > 0) --t.FontLevel;
  t.FontReadCount = t.FontReadOrder[static_cast<std::size_t>(t.FontLevel)][0];
}

// Resizes to exactly FontLevel + 1 rows, so deeper rows are dropped and a missing current row is
// added empty.
const TFontReadRow& GrownFontRow(TTableState& t) {
  t.FontReadOrder.resize(static_cast<std::size_t>(t.FontLevel) + 1, TFontReadRow{});
  return t.FontReadOrder[static_cast<std::size_t>(t.FontLevel)];
}

void PushParaLevel(Conversion& cv) {
  TTableState& t = cv.CurTable();
  const std::size_t next = static_cast<std::size_t>(t.ParaLevel) + 1;
  if (next >= t.ParaInfos.size()) t.ParaInfos.resize(next + 1);
  if (next >= t.ParaReadOrder.size()) t.ParaReadOrder.resize(next + 1, TParaReadRow{});
  t.ParaInfos[next] = t.ParaInfos[next - 1];
  t.ParaReadOrder[next] = t.ParaReadOrder[next - 1];
  t.ParaLevel = static_cast<int>(next);
  t.ParaReadCount = t.ParaReadOrder[next][0];
}

void PopParaLevel(Conversion& cv) {
  TTableState& t = cv.CurTable();
  if (t.ParaLevel > 0) --t.ParaLevel;
  t.ParaReadCount = t.ParaReadOrder[static_cast<std::size_t>(t.ParaLevel)][0];
}

void CopyParagraphIds(TParagraphInfo& to, const TParagraphInfo& from, const TParaReadRow& row) {
  // At most kParaRowSize - 1 entries are read whatever row[0] claims; ids 1 and 2 both copy the
  // table group, and unknown ids copy nothing.
  for (int k = 1; k <= row[0] && k < kParaRowSize; ++k) {
    switch (row[static_cast<std::size_t>(k)]) {
      case 1:
      case 2:
        to.TableNesting = from.TableNesting;
        to.CellColumn = from.CellColumn;
        to.CellVerticalAlignment = from.CellVerticalAlignment;
        to.CellBackgroundColor = from.CellBackgroundColor;
        break;
      case 3:
        to.ListType = from.ListType;
        to.ListString = from.ListString;
        to.ListLevel = from.ListLevel;
        to.ListTemplate = from.ListTemplate;
        to.ListTemplateName = from.ListTemplateName;
        break;
      case 4: to.Alignment = from.Alignment; break;
      case 5: to.FirstLineIndent = from.FirstLineIndent; break;
      case 6: to.RightIndent = from.RightIndent; break;
      case 7: to.LeftIndent = from.LeftIndent; break;
      case 8:
        to.SpaceBefore = from.SpaceBefore;
        to.SpaceBeforeAuto = from.SpaceBeforeAuto;
        break;
      case 9:
        to.SpaceAfter = from.SpaceAfter;
        to.SpaceAfterAuto = from.SpaceAfterAuto;
        break;
      case 10: to.PageBreakBefore = from.PageBreakBefore; break;
      case 11:
        to.LineSpacingRule = from.LineSpacingRule;
        to.LineSpacingLines = from.LineSpacingLines;
        to.LineSpacing = from.LineSpacing;
        break;
      case 12: to.TabPosition = from.TabPosition; break;
      case 13:
        to.TextColumns = from.TextColumns;
        to.PageNumber = from.PageNumber;
        to.VerticalPosition = from.VerticalPosition;
        break;
      case 14: to.FrameStart = from.FrameStart; break;
      case 15: to.ReadingOrder = from.ReadingOrder; break;
      default: break;
    }
  }
}

// Table and list settings come from the last paragraph that has them; every other property that
// differs becomes kUndefined. Example: Alignment 1, then 1, stays 1; a following 2 makes it
// kUndefined.
void MergeParagraphInfo(TParagraphInfo& acc, const TParagraphInfo& n) {
  if (n.TableNesting != 0) {
    acc.TableNesting = n.TableNesting;
    acc.CellColumn = n.CellColumn;
  }
  if (n.ListType != 0) {
    // A new list clears the template and its name; N's are not copied.
    acc.ListTemplate.reset();
    acc.ListTemplateName.clear();
    acc.ListType = n.ListType;
    acc.ListString = n.ListString;
    acc.ListLevel = n.ListLevel;
  }
  auto merge = [](int& a, int b) {
    if (a != b) a = kUndefined;
  };
  merge(acc.Alignment, n.Alignment);
  merge(acc.FirstLineIndent, n.FirstLineIndent);
  merge(acc.RightIndent, n.RightIndent);
  merge(acc.LeftIndent, n.LeftIndent);
  merge(acc.SpaceBefore, n.SpaceBefore);
  merge(acc.SpaceAfter, n.SpaceAfter);
  merge(acc.SpaceBeforeAuto, n.SpaceBeforeAuto);
  merge(acc.SpaceAfterAuto, n.SpaceAfterAuto);
  merge(acc.PageBreakBefore, n.PageBreakBefore);
  merge(acc.TabPosition, n.TabPosition);
  merge(acc.TextColumns, n.TextColumns);
  merge(acc.ReadingOrder, n.ReadingOrder);
  // The three line-spacing fields go undefined together; LineSpacingLines is compared only when
  // N's rule is 5.
  if (acc.LineSpacing != n.LineSpacing || acc.LineSpacingRule != n.LineSpacingRule ||
      (n.LineSpacingRule == 5 && acc.LineSpacingLines != n.LineSpacingLines))
    acc.LineSpacing = acc.LineSpacingRule = acc.LineSpacingLines = kUndefined;
}

// Differing integers become kUndefined and a differing name becomes empty; link and bookmark texts
// take the last non-empty value.
void MergeFontInfo(TFontInfo& acc, const TFontInfo& n) {
  auto merge = [](int& a, int b) {
    if (a != b) a = kUndefined;
  };
  merge(acc.Bold, n.Bold);
  merge(acc.Italic, n.Italic);
  merge(acc.Underline, n.Underline);
  merge(acc.UnderlineColor, n.UnderlineColor);
  merge(acc.Size, n.Size);
  merge(acc.Color, n.Color);
  merge(acc.Subscript, n.Subscript);
  merge(acc.Superscript, n.Superscript);
  merge(acc.StrikeThrough, n.StrikeThrough);
  merge(acc.Spacing, n.Spacing);
  merge(acc.SmallCaps, n.SmallCaps);
  merge(acc.Position, n.Position);
  merge(acc.Scaling, n.Scaling);
  merge(acc.RightToLeft, n.RightToLeft);
  if (acc.Name != n.Name) acc.Name.clear();
  if (!n.HyperlinkAddress.empty()) acc.HyperlinkAddress = n.HyperlinkAddress;
  if (!n.HyperlinkSubAddress.empty()) acc.HyperlinkSubAddress = n.HyperlinkSubAddress;
  if (!n.BookmarkName.empty()) acc.BookmarkName = n.BookmarkName;
}

}  // namespace brv
