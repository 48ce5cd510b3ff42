/*
 * Fills level 0 of the current table's paragraph and font caches with the document-wide baseline,
 * and maps a paragraph's outline level to its block element. Properties set to kUndefined count as
 * varying, so each paragraph carries its own values.
 */
#include "engine/style_sheet.h"

#include "engine/alg_state.h"
#include "engine/formatting_reader.h"

namespace brv {

void BuildDefaultStyleRules() {
  TTableState& t = State.CurTable();
  // Both levels go back to 0, so the entries filled below are the ones later levels start from.
  t.ParaLevel = 0;
  t.FontLevel = 0;
  TParagraphInfo& p = t.ParaInfos[0];
  p = TParagraphInfo();
  p.TableNesting = kUndefined;
  p.Alignment = p.FirstLineIndent = p.RightIndent = p.LeftIndent = kUndefined;
  p.SpaceBefore = p.SpaceBeforeAuto = p.SpaceAfter = p.SpaceAfterAuto = kUndefined;
  p.PageBreakBefore = p.LineSpacing = p.LineSpacingRule = p.LineSpacingFontSize = kUndefined;
  p.TabPosition = kUndefined;
  // These two keep fixed values rather than kUndefined: one text column and a white cell
  // background are the baseline.
  p.TextColumns = 1;
  p.CellBackgroundColor = 0xFFFFFF;
  BuildParagraphReadOrder(false);
  TFontInfo& f = t.FontInfos[0];
  f = TFontInfo();
  f.Bold = f.Italic = f.Underline = f.UnderlineColor = f.Size = f.Color = f.BackgroundColor = kUndefined;
  f.Subscript = f.Superscript = f.StrikeThrough = f.Spacing = f.SmallCaps = f.Position = f.Scaling = kUndefined;
  // Every paragraph is asked for its links and bookmarks, so that its characters
  // are read for them only where it has some.
  BuildFontReadOrder(false, true);
  TFontReadRow& row = t.FontReadOrder[0];
  // row[0] holds the row's entry count; an entry is appended only while a slot is free, and
  // FontReadCount follows the new count.
  if (row[0] < kFontRowSize - 1) {
    row[static_cast<std::size_t>(++row[0])] = 15;
    t.FontReadCount = row[0];
  }
}

TagAndClass StyleToTagAndClass(const WordStyle& /*style*/, int outlineLevel, const std::string& defaultElement) {
  // Outline levels 1 to 6 give "h1" to "h6" (3 gives "h3"); any other level gives the default
  // element. The class is always empty.
  if (outlineLevel >= 1 && outlineLevel <= 6) return {"h" + std::to_string(outlineLevel), ""};
  return {defaultElement, ""};
}

}  // namespace brv
