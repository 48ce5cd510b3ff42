#include "engine/walk/story_walk.h"

#include <cstdint>
#include <string>

#include "engine/alg_state.h"
#include "engine/output/code_layout.h"
#include "engine/conversion_context.h"
#include "engine/engine_messages.h"
#include "engine/paragraph/formatting_reader.h"
#include "engine/paragraph/formatting_word.h"
#include "engine/output/html_strings.h"
#include "engine/output/html_writer.h"
#include "engine/output/output_writer.h"
#include "engine/paragraph/para_emit.h"
#include "engine/output/part_split.h"
#include "engine/scope_guard.h"
#include "engine/output/template_vars.h"
#include "engine/paragraph/word_format.h"
#include "engine/walk/word_walk.h"
#include "platform/strings.h"
#include "base/exceptions.h"

namespace brv {
namespace {

// The longest paragraph a conversion takes, in characters.
constexpr std::int64_t kMaxParagraphLength = std::int64_t{1} << 24;

std::string BetweenParagraphsText(TExtParaInfo& ext, word::Paragraph& paragraph, const std::u16string& text) {
  const THTMLTemplateFragmentList& frags = Opt().HTMLTemplate.Templates;
  const THTMLTemplateFragment* between = frags.Count() > 3 ? frags.At(3) : nullptr;
  if (!between || !between->Active) return {};
  if (!ext.RowEnd && !IsBlankText(text)) ++ext.Info.NonBlankCount;
  // Never between a heading and its first paragraph, nor after a numbered heading.
  const bool h = IsSplittingHeading(-1, ext.Info.AfterHeading, paragraph);
  if (!h || !State.HeadingOutline.empty()) {
    auto range = paragraph.Range();
    if (ParagraphFormatOf(*range).outline_level == 10) ext.Info.AfterHeading = false;
    return {};
  }
  const THTMLTemplateFragment& fragment = *between;
  if (fragment.ParagraphStep > 0 && ext.Info.NonBlankCount >= fragment.ParagraphStep) {
    ++ext.Info.ChunkNumber;
    ext.Info.NonBlankCount = 0;
    return State.LineBreak + ExpandTemplateFragment(nullptr, fragment, &ext.Info);
  }
  return {};
}

// A heading that starts a new part ends the current one.
void CheckSplittingHeading(TExtParaInfo& ext, word::Paragraph& paragraph) {
  if (IsSplittingHeading(Opt().SplittingLevel, ext.Info.AfterHeading, paragraph)) {
    FinishPart(ext, paragraph);
    if (ConversionProgress) ConversionProgress->SetCurrentItem(ext.Info.PartNumber);
    BeginStage(11);
  } else if (ParagraphFormatOf(*paragraph.Range()).outline_level == 10) {
    ext.Info.AfterHeading = false;
  }
}

bool ProcessParagraph(TExtParaInfo& ext, const std::shared_ptr<word::Paragraph>& paragraph, int index) {
  if (ext.ShowProgress && ext.Info.ParagraphCount > 0) SetStagePosition(index * 100.0 / ext.Info.ParagraphCount);
  if (index % 100 == 0 && State.SelectionMode == 0) {
    if (auto doc = paragraph->Range()->Document()) doc->UndoClear();
  }
  ext.Paragraph = paragraph;
  if (Opt().SplittingLevel != 0) CheckSplittingHeading(ext, *paragraph);
  auto range = paragraph->Range();
  // Converting a paragraph holds its text and output a few times over: one longer than
  // any real document's (a generated one of millions of characters) is refused before
  // it is read, so that the memory of a conversion stays bounded.
  if (const std::int64_t length = static_cast<std::int64_t>(range->End()) - range->Start();
      length > kMaxParagraphLength) {
    State.Stat->ErrorCode = 1;
    throw EConvertException(u"A paragraph of " + from_utf8(std::to_string(length)) +
                            u" characters is longer than a conversion takes (at most " +
                            from_utf8(std::to_string(kMaxParagraphLength)) + u")");
  }
  const std::u16string text = range->Text();
  const std::string between = BetweenParagraphsText(ext, *paragraph, text);
  State.ParaInfoIndex = 1 - State.ParaInfoIndex;
  TParagraphInfo& cur = State.ParaInfos[static_cast<std::size_t>(State.ParaInfoIndex)];
  cur = CurrentParaLevel();
  ReadParagraphFormat(cur, *range);
  if (Opt().ParaClear.DontEncloseHeadingsInto_OL_LI && IsHeadingParagraph(*paragraph)) {
    cur.ListType = cur.ListLevel = 0;
    cur.ListTemplateName.clear();
    cur.ListTemplate.reset();
  }
  WriteToBufferFile(EmitStructureTransitions(ext.RowEnd, paragraph.get(), between));
  // Nothing since the text was read changes it (only selections and the undo list).
  if (!ext.RowEnd) WriteToBufferFile(ParagraphToHtml(*paragraph, &text, range.get()));
  return true;
}

void ConvertHeaderFooterRange(const std::shared_ptr<word::Range>& range, const char* id) {
  if (range->End() - range->Start() <= 1) return;
  const int splitting = MutableOpt().SplittingLevel;
  const std::u16string heading = State.HeadingOutline, prev = State.PrevHeadingOutline;
  ScopeGuard restore([&] {
    MutableOpt().SplittingLevel = splitting;
    State.HeadingOutline = heading;
    State.PrevHeadingOutline = prev;
  });
  MutableOpt().SplittingLevel = 0;
  State.HeadingOutline.clear();
  State.PrevHeadingOutline.clear();
  std::string open, end;
  MakeTag(open, end, "div", "id", id);
  WriteToBufferFile(BeginLine("!") + open);
  IncIndent(1);
  WalkRangeParagraphs(range->Paragraphs(), false);
  DecIndent(1);
  WriteToBufferFile(BeginLine("!") + end);
  State.HeaderFooterWritten = true;
}

void WriteHeaderFooter(bool footer) {
  if (!Opt().FrameClear.ConvertHeaderFooter || !State.Doc) return;
  BeginStage(footer ? 8 : 7);
  if (ConversionProgress) ConversionProgress->SetActionText(EngineMsg(footer ? "sProcessingFooter" : "sProcessingHeader"));
  auto sections = State.Doc->Sections();
  if (sections->Count() < 1) return;
  auto section = sections->Item(1);
  auto items = footer ? section->Footers() : section->Headers();
  if (items->Count() < 1) return;
  for (int index : {1, 3, 2}) {
    auto hf = items->Item(index);
    if (hf && hf->Exists()) {
      // Without a part the range is one empty paragraph, which writes nothing.
      if (hf->names_part()) ConvertHeaderFooterRange(hf->Range(), footer ? "FOOTER" : "HEADER");
      return;
    }
  }
}

void ConvertNoteStory(word::Range& range, bool endnotes) {
  auto notes = endnotes ? range.Endnotes() : range.Footnotes();
  const int count = notes->Count();
  if (count == 0) return;
  State.InFootnotes = endnotes ? 0 : 1;
  State.InEndnotes = endnotes ? 1 : 0;
  WriteToBufferFile(BeginLine(MakeEmptyTag("hr")));
  BeginStage(endnotes ? 10 : 9);
  const int start = range.Start(), end = range.End();
  WalkItems<word::Footnote>(notes->Enumerate(), [&](const std::shared_ptr<word::Footnote>& note, int index) {
    if (ConversionProgress)
      ConversionProgress->SetActionText(
          EngineMsgFmt(endnotes ? "sProcessingEndnote" : "sProcessingFootnote", {index}));
    const int ref = note->Reference()->Start();
    if (start <= ref && ref <= end) {
      State.NoteExtraHtml.clear();
      WalkRangeParagraphs(note->Range()->Paragraphs(), false);
      // The user's additional back link follows the note.
      if (!State.NoteExtraHtml.empty()) WriteToBufferFile(BeginLine(State.NoteExtraHtml));
      State.NoteExtraHtml.clear();
    }
    SetStagePosition(index * 100.0 / count);
    return true;
  });
}

}  // namespace

void WalkRangeParagraphs(const std::shared_ptr<word::Paragraphs>& paragraphs, bool withProgress) {
  State.EmptyParagraphRun = false;
  const int count = paragraphs->Count();
  if (count == 0) return;
  const bool splitting = Opt().SplittingLevel != 0;
  if (splitting) {
    if (!State.PartsScanned) ScanPartBoundaries(paragraphs);
    if (ConversionProgress) ConversionProgress->SetItemCount(State.PartCount);
  }
  TExtParaInfo ext;
  InitParagraphWalkInfo(ext.Info);
  ext.ShowProgress = withProgress;
  ext.Info.ParagraphCount = count;
  State.HeadingOutline.clear();
  State.PrevHeadingOutline.clear();
  ext.Info.BaseName = WithoutExtension(State.RI.ResultFileName);
  ext.PartStart = paragraphs->Item(1)->Range()->Start();
  State.ParaInfos[0] = TParagraphInfo();
  State.ParaInfos[1] = TParagraphInfo();
  ext.RowEnd = false;
  std::shared_ptr<word::Paragraph> last;
  WalkParagraphs(paragraphs, [&](const std::shared_ptr<word::Paragraph>& p, int index) {
    last = p;
    return ProcessParagraph(ext, p, index);
  });
  State.ParaInfoIndex = 1 - State.ParaInfoIndex;
  State.ParaInfos[static_cast<std::size_t>(State.ParaInfoIndex)] = State.CurTable().ParaInfos[0];
  WriteToBufferFile(EmitStructureTransitions(ext.RowEnd, nullptr, ""));
  if (splitting) {
    FinishLastPart(ext, last ? last->Range()->End() : ext.PartStart);
  }
}

void ConvertNotes(word::Range& range) {
  const int splitting = MutableOpt().SplittingLevel;
  ScopeGuard restore([&] { MutableOpt().SplittingLevel = splitting; });
  MutableOpt().SplittingLevel = 0;
  if (Opt().ProcessFootnotes) ConvertFootnotes(range);
  if (Opt().ProcessEndnotes) ConvertEndnotes(range);
  State.InFootnotes = 0;
  State.InEndnotes = 0;
}

void ConvertFootnotes(word::Range& range) { ConvertNoteStory(range, false); }
void ConvertEndnotes(word::Range& range) { ConvertNoteStory(range, true); }

void WriteHeader() { WriteHeaderFooter(false); }
void WriteFooter() { WriteHeaderFooter(true); }

void ConvertStories() {
  ScopeGuard release([] {
    State.RunFonts[0].Bookmark.reset();
    State.RunFonts[1].Bookmark.reset();
  });
  State.PartCount = std::max(1, State.PartCount);
  State.CurrentPartNumber = 1;
  if (ConversionProgress) {
    ConversionProgress->SetItemCount(1);
    ConversionProgress->SetCurrentItem(1);
  }
  if (State.SelectionMode == 0) WriteHeader();
  BeginStage(11);
  State.MainResultFileName = State.RI.ResultFileName;
  std::shared_ptr<word::Range> scope;
  if (State.SelectionMode == 1) {
    auto selection = State.Doc->ActiveWindow()->Selection();
    scope = selection->Range();
    WalkRangeParagraphs(scope->Paragraphs(), true);
  } else {
    scope = State.Doc->Content();
    WalkRangeParagraphs(State.Doc->Paragraphs(), true);
  }
  if (Opt().SplittingLevel == 0) {
    ConvertNotes(*scope);
    if (State.SelectionMode == 0) WriteFooter();
  }
}

}  // namespace brv
