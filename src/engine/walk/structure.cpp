#include "engine/walk/structure.h"

#include "engine/alg_state.h"
#include "engine/walk/column_sections.h"
#include "engine/walk/frame_divs.h"
#include "engine/paragraph/lists.h"
#include "engine/style/style_sheet.h"
#include "engine/table/table_emit.h"
#include "engine/paragraph/word_format.h"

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

std::string EmitStructureTransitions(bool& rowEnd, word::Paragraph* paragraph, const std::string& between) {
  const TParagraphInfo& prev = State.ParaInfos[static_cast<std::size_t>(1 - State.ParaInfoIndex)];
  TParagraphInfo& cur = State.ParaInfos[static_cast<std::size_t>(State.ParaInfoIndex)];
  rowEnd = paragraph && cur.TableNesting > 0 && cur.CellColumn == 0;
  if (rowEnd) cur.FrameStart = prev.FrameStart;
  std::string out;
  State.ListItemTag.clear();
  // Closing half, innermost first: lists, then cells, rows and tables, column sections
  // and frames; then the text between; then the opening half, outermost first.
  // A frame inside a table cell ends before its cell does and begins after it.
  const int keep = CloseLists(prev, cur, out);
  const bool closeInCell = State.FrameDivInCell;
  if (closeInCell) CloseFrameDiv(out);
  if (!State.SelectionInOneCell) EmitTableClosing(paragraph, out);
  CloseColumnSection(out);
  if (!closeInCell) CloseFrameDiv(out);
  out += between;
  const bool openInCell = FrameOpensInCell(paragraph, prev, cur);
  if (prev.FrameStart != cur.FrameStart) State.FrameDivInCell = openInCell;
  if (!openInCell) OpenFrameDiv(paragraph, out);
  OpenColumnSection(paragraph, out);
  if (!State.SelectionInOneCell) EmitTableOpening(paragraph, out);
  if (openInCell) OpenFrameDiv(paragraph, out);
  EmitListStructure(cur, keep, rowEnd ? nullptr : paragraph, out);
  return out;
}

bool IsHeadingParagraph(word::Paragraph& paragraph) {
  WordStyle style;
  try {
    style = ParagraphStyleOf(paragraph);
  } catch (const word::Error&) {
    if (State.Doc) style = NormalStyleOf(*State.Doc);
  }
  const TagAndClass tc = StyleToTagAndClass(style, true, false);
  return IsHeadingTagOrClass(tc.Class, tc.Tag);
}


}  // namespace brv
