#include "engine/walk/parts.h"

#include "engine/conversion.h"
#include "engine/naming/part_split.h"
#include "engine/output/code_layout.h"
#include "engine/output/output_writer.h"
#include "engine/scope_guard.h"
#include "engine/walk/story_walk.h"
#include "services/debug_trace.h"

namespace brv {
namespace {

// The notes whose references lie in [Start, End) and the footer, at the end of a part.
// The walks inside do not change the heading outlines of the main text.
void ConvertPartNotes(Conversion& cv, int start, int end) {
  const std::u16string heading = cv.Walk.HeadingOutline, prev = cv.Walk.PrevHeadingOutline;
  ScopeGuard restore([&] {
    cv.Walk.HeadingOutline = heading;
    cv.Walk.PrevHeadingOutline = prev;
  });
  auto range = cv.Doc->Range(start, end);
  ConvertNotes(cv, *range);
  WriteFooter(cv);
}

}  // namespace

void FinishPart(Conversion& cv, TExtParaInfo& ext, word::Paragraph& heading) {
  const int end = heading.Range()->Start();
  ext.Info.AfterHeading = true;
  // Every open structure closes with the part.
  cv.Formatting.ParaInfoIndex = 1 - cv.Formatting.ParaInfoIndex;
  TParagraphInfo& cur = cv.Formatting.ParaInfos[static_cast<std::size_t>(cv.Formatting.ParaInfoIndex)];
  cur = cv.CurTable().ParaInfos[0];
  cur.TableNesting = 0;
  bool rowEnd = false;
  WriteToBufferFile(cv, EmitStructureTransitions(cv, rowEnd, nullptr, ""));
  cv.RI.ResultFileName = MakePartFileName(cv, ext.Info.BaseName, ext.Info.PartNumber, ext.Info.Extension);
  ConvertPartNotes(cv, ext.PartStart, end);
  WriteOutputFile(cv, true);
  cv.Images.PartNumber = 0;
  if (cv.BufferStream) cv.BufferStream->Clear();
  // Each later part is titled by its heading.
  try {
    cv.Walk.PartTitle = PartHeadingText(heading.Range()->Text());
  } catch (const word::Error& e) {
    DebugOutError(u"Part's title not read", e);
  }
  ++ext.Info.PartNumber;
  cv.Assembly.CurrentPartNumber = ext.Info.PartNumber;
  ext.Info.NonBlankCount = 0;
  ext.Info.ChunkNumber = 0;
  cv.RI.ResultFileName = MakePartFileName(cv, ext.Info.BaseName, ext.Info.PartNumber, ext.Info.Extension);
  ext.PartStart = end;
  ResetIndent(cv);
  WriteHeader(cv);
  cv.Walk.EmptyParagraphRun = false;
}

void FinishLastPart(Conversion& cv, TExtParaInfo& ext, int lastEnd) {
  cv.RI.ResultFileName = MakePartFileName(cv, ext.Info.BaseName, ext.Info.PartNumber, ext.Info.Extension);
  ConvertPartNotes(cv, ext.PartStart, lastEnd);
}

}  // namespace brv
