#include "engine/walk/structure.h"

#include "engine/conversion.h"
#include "engine/paragraph/lists.h"
#include "engine/style/style_sheet.h"
#include "engine/table/table_emit.h"
#include "engine/walk/column_sections.h"
#include "engine/walk/frame_divs.h"

namespace brv {
namespace {

// Whether the frame that begins at the paragraph lies inside the paragraph's table
// cell (a text box laid out in its cell): its division then belongs inside the cell.
bool FrameOpensInCell(word::Paragraph* paragraph, const TParagraphInfo& prev, const TParagraphInfo& cur) {
  if (!paragraph || cur.TableNesting == 0 || cur.FrameStart <= 0 || cur.FrameStart == prev.FrameStart) return false;
  try {
    auto range = paragraph->Range();
    auto frames = range->Frames();
    auto cell = range->first_cell();
    if (!cell || frames->Count() == 0) return false;
    auto frame = frames->Item(1)->Range();
    auto cellRange = cell->Range();
    return frame->Start() >= cellRange->Start() && frame->End() <= cellRange->End();
  } catch (const word::Error&) {
    // Unknown: the division stays outside the table structure, as for any frame.
    return false;
  }
}

}  // namespace

std::string EmitStructureTransitions(Conversion& cv, bool& rowEnd, word::Paragraph* paragraph,
                                     const std::string& between) {
  const TParagraphInfo& prev = cv.Formatting.ParaInfos[static_cast<std::size_t>(1 - cv.Formatting.ParaInfoIndex)];
  TParagraphInfo& cur = cv.Formatting.ParaInfos[static_cast<std::size_t>(cv.Formatting.ParaInfoIndex)];
  rowEnd = paragraph && cur.TableNesting > 0 && cur.CellColumn == 0;
  if (rowEnd) cur.FrameStart = prev.FrameStart;
  std::string out;
  cv.Lists.ItemTag.clear();
  // Closing half, innermost first: lists, then cells, rows and tables, column sections
  // and frames; then the text between; then the opening half, outermost first.
  // A frame inside a table cell ends before its cell does and begins after it.
  const int keep = CloseLists(cv, prev, cur, out);
  const bool closeInCell = cv.FrameDivInCell;
  if (closeInCell) CloseFrameDiv(cv, out);
  if (!cv.SelectionInOneCell) EmitTableClosing(cv, paragraph, out);
  CloseColumnSection(cv, out);
  if (!closeInCell) CloseFrameDiv(cv, out);
  out += between;
  const bool openInCell = FrameOpensInCell(paragraph, prev, cur);
  if (prev.FrameStart != cur.FrameStart) cv.FrameDivInCell = openInCell;
  if (!openInCell) OpenFrameDiv(cv, paragraph, out);
  OpenColumnSection(cv, paragraph, out);
  if (!cv.SelectionInOneCell) EmitTableOpening(cv, paragraph, out);
  if (openInCell) OpenFrameDiv(cv, paragraph, out);
  EmitListStructure(cv, cur, keep, rowEnd ? nullptr : paragraph, out);
  return out;
}

}  // namespace brv
