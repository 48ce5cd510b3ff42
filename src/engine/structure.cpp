#include "engine/structure.h"

#include "engine/alg_state.h"
#include "engine/column_sections.h"
#include "engine/frame_divs.h"
#include "engine/lists.h"
#include "engine/style_sheet.h"
#include "engine/table_emit.h"
#include "engine/word_format.h"

namespace brv {

std::string EmitStructureTransitions(bool& rowEnd, word::Paragraph* paragraph, const std::string& between) {
  const TParagraphInfo& prev = State.ParaInfos[static_cast<std::size_t>(1 - State.ParaInfoIndex)];
  TParagraphInfo& cur = State.ParaInfos[static_cast<std::size_t>(State.ParaInfoIndex)];
  rowEnd = paragraph && cur.TableNesting > 0 && cur.CellColumn == 0;
  if (rowEnd) cur.FrameStart = prev.FrameStart;
  std::string out;
  State.ListItemTag.clear();
  // Closing half, innermost first: lists, then cells, rows and tables, column sections
  // and frames; then the text between; then the opening half, outermost first.
  const int keep = CloseLists(prev, cur, out);
  if (!State.SelectionInOneCell) EmitTableClosing(paragraph, out);
  CloseColumnSection(out);
  CloseFrameDiv(out);
  out += between;
  OpenFrameDiv(paragraph, out);
  OpenColumnSection(paragraph, out);
  if (!State.SelectionInOneCell) EmitTableOpening(paragraph, out);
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
