/*
 * Walks the document's stories in output order. ConvertStories writes the header, walks the
 * paragraphs of the selection or of the whole document, and then writes the notes and footer,
 * unless the document is split into parts, in which case each part writes its own when it ends.
 * For each paragraph, ProcessParagraph flips the two-slot ParaInfos array so that the other slot
 * keeps the previous paragraph's record, then reads the current format, emits the structure
 * transitions and writes the paragraph's HTML to the buffer file. Header, footer and note walks
 * reuse WalkRangeParagraphs with SplittingSuppressed set, and scope guards save and restore the
 * heading outlines.
 */
#include "engine/walk/story_walk.h"

#include <cstdint>
#include <string>

#include "base/exceptions.h"
#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/engine_messages.h"
#include "engine/format/formatting_reader.h"
#include "engine/format/formatting_word.h"
#include "engine/naming/part_split.h"
#include "engine/naming/template_vars.h"
#include "engine/output/code_layout.h"
#include "engine/output/html_strings.h"
#include "engine/output/html_writer.h"
#include "engine/output/output_writer.h"
#include "engine/paragraph/para_emit.h"
#include "engine/paragraph/paragraph_content.h"
#include "engine/scope_guard.h"
#include "engine/style/style_sheet.h"
#include "engine/walk/parts.h"
#include "engine/word_format.h"
#include "engine/word_walk.h"
#include "platform/strings.h"

namespace brv {
namespace {

// The longest paragraph a conversion takes, in characters.
constexpr std::int64_t kMaxParagraphLength = std::int64_t{1} << 24;

// Gives the expansion of the fourth template fragment, when it is active, once every ParagraphStep
// non-blank paragraphs; the result goes in the middle of the next structure transition.
std::string BetweenParagraphsText(Conversion& cv, TExtParaInfo& ext, word::Paragraph& paragraph,
                                  const std::u16string& text) {
  const THTMLTemplateFragmentList& frags = cv.opt().HTMLTemplate.Templates;
  const THTMLTemplateFragment* between = frags.Count() > 3 ? frags.At(3) : nullptr;
  if (!between || !between->Active) return {};
  // Counting happens before the checks below, so paragraphs that return early still count; row-end
  // marks and blank text never count.
  if (!ext.RowEnd && !IsBlankText(text)) ++ext.Info.NonBlankCount;
  // Never between a heading and its first paragraph, nor after a numbered heading.
  const bool h = IsSplittingHeading(cv, -1, ext.Info.AfterHeading, paragraph);
  if (!h || !cv.Walk.HeadingOutline.empty()) {
    auto range = paragraph.Range();
    // A paragraph of outline level 10 clears AfterHeading here as well.
    if (ParagraphFormatOf(*range).outline_level == 10) ext.Info.AfterHeading = false;
    return {};
  }
  const THTMLTemplateFragment& fragment = *between;
  // A step of 0 or less turns chunking off. With a step of 3, the third non-blank paragraph brings
  // the counter to 3; it resets to 0 and the fragment is written just before that paragraph.
  if (fragment.ParagraphStep > 0 && ext.Info.NonBlankCount >= fragment.ParagraphStep) {
    ++ext.Info.ChunkNumber;
    ext.Info.NonBlankCount = 0;
    return cv.Tokens.LineBreak + ExpandTemplateFragment(cv, nullptr, fragment, &ext.Info);
  }
  return {};
}

// A heading that starts a new part ends the current one.
void CheckSplittingHeading(Conversion& cv, TExtParaInfo& ext, word::Paragraph& paragraph) {
  if (IsSplittingHeading(cv, cv.SplittingLevel(), ext.Info.AfterHeading, paragraph)) {
    // FinishPart writes out the old part and opens the new one; progress then shows the new part
    // number and stage 11, the one ConvertStories starts for the main text, begins again.
    FinishPart(cv, ext, paragraph);
    if (cv.Progress) cv.Progress->SetCurrentItem(ext.Info.PartNumber);
    BeginStage(cv, 11);
  } else if (ParagraphFormatOf(*paragraph.Range()).outline_level == 10) {
    ext.Info.AfterHeading = false;
  }
}

bool ProcessParagraph(Conversion& cv, TExtParaInfo& ext, const std::shared_ptr<word::Paragraph>& paragraph, int index) {
  // Index starts at 1: index 50 of 200 paragraphs gives 25 percent.
  if (ext.ShowProgress && ext.Info.ParagraphCount > 0) SetStagePosition(cv, index * 100.0 / ext.Info.ParagraphCount);
  // Every hundredth paragraph, a document conversion clears Word's undo list; a selection
  // conversion leaves it as it is.
  if (index % 100 == 0 && cv.Mode == ConversionMode::Document) {
    if (auto doc = paragraph->Range()->Document()) doc->UndoClear();
  }
  ext.Paragraph = paragraph;
  // The part check comes before the paragraph is read, so the old part is written out and closed
  // before a splitting heading is converted into the new one.
  if (cv.SplittingLevel() != 0) CheckSplittingHeading(cv, ext, *paragraph);
  auto range = paragraph->Range();
  // Converting a paragraph holds its text and output a few times over: one longer than
  // any real document's (a generated one of millions of characters) is refused before
  // it is read, so that the memory of a conversion stays bounded.
  if (const std::int64_t length = static_cast<std::int64_t>(range->End()) - range->Start();
      length > kMaxParagraphLength) {
    cv.Stat->ErrorCode = 1;
    throw EConvertException(u"A paragraph of " + from_utf8(std::to_string(length)) +
                            u" characters is longer than a conversion takes (at most " +
                            from_utf8(std::to_string(kMaxParagraphLength)) + u")");
  }
  const std::u16string text = range->Text();
  const std::string between = BetweenParagraphsText(cv, ext, *paragraph, text);
  // After the flip, the slot just written becomes the previous record read by
  // EmitStructureTransitions; the new current slot starts from CurrentParaLevel.
  cv.Formatting.ParaInfoIndex = 1 - cv.Formatting.ParaInfoIndex;
  TParagraphInfo& cur = cv.Formatting.ParaInfos[static_cast<std::size_t>(cv.Formatting.ParaInfoIndex)];
  cur = CurrentParaLevel(cv);
  ReadParagraphFormat(cv, cur, *range);
  if (cv.opt().ParaClear.DontEncloseHeadingsInto_OL_LI && IsHeadingParagraph(cv, *paragraph)) {
    // With this option a heading has no list fields, so the transitions see no list for it.
    cur.ListType = cur.ListLevel = 0;
    cur.ListTemplateName.clear();
    cur.ListTemplate.reset();
  }
  // The transitions must come first: they set ext.RowEnd, and a table row's end mark then writes
  // no content.
  WriteToBufferFile(cv, EmitStructureTransitions(cv, ext.RowEnd, paragraph.get(), between));
  // Nothing since the text was read changes it (only selections and the undo list).
  const auto at = static_cast<std::size_t>(index - 1);
  // LinksAddedAhead starts at 0 for the first paragraph; -1 is passed when it has no entry for
  // this one.
  const signed char linksAhead = at < ext.LinksAddedAhead.size() ? ext.LinksAddedAhead[at] : -1;
  if (!ext.RowEnd) WriteToBufferFile(cv, ParagraphToHtml(cv, *paragraph, &text, range.get(), linksAhead));
  return true;
}

void ConvertHeaderFooterRange(Conversion& cv, const std::shared_ptr<word::Range>& range, const char* id) {
  const bool suppressed = cv.Walk.SplittingSuppressed;
  const std::u16string heading = cv.Walk.HeadingOutline, prev = cv.Walk.PrevHeadingOutline;
  // The guard restores these on any exit, exceptions included, so the main walk resumes with its
  // own splitting flag and outlines.
  ScopeGuard restore([&] {
    cv.Walk.SplittingSuppressed = suppressed;
    cv.Walk.HeadingOutline = heading;
    cv.Walk.PrevHeadingOutline = prev;
  });
  cv.Walk.SplittingSuppressed = true;
  cv.Walk.HeadingOutline.clear();
  cv.Walk.PrevHeadingOutline.clear();
  std::string open, end;
  // The header or footer goes into a div with id HEADER or FOOTER, its paragraphs indented one
  // level deeper.
  MakeTag(cv, open, end, "div", "id", id);
  WriteToBufferFile(cv, BeginLine(cv, "!") + open);
  IncIndent(cv, 1);
  WalkRangeParagraphs(cv, range->Paragraphs(), false);
  DecIndent(cv, 1);
  WriteToBufferFile(cv, BeginLine(cv, "!") + end);
  cv.Walk.HeaderFooterWritten = true;
}

void WriteHeaderFooter(Conversion& cv, bool footer) {
  if (!cv.opt().FrameClear.ConvertHeaderFooter || !cv.Doc) return;
  BeginStage(cv, footer ? 8 : 7);
  if (cv.Progress) cv.Progress->SetActionText(EngineMsg(footer ? "sProcessingFooter" : "sProcessingHeader"));
  // When WrittenHeaderFooter gives no range nothing is written and HeaderFooterWritten keeps its
  // value.
  if (auto range = WrittenHeaderFooter(*cv.Doc, footer)) ConvertHeaderFooterRange(cv, range, footer ? "FOOTER" : "HEADER");
}

void ConvertNoteStory(Conversion& cv, word::Range& range, bool endnotes) {
  auto notes = endnotes ? range.Endnotes() : range.Footnotes();
  const int count = notes->Count();
  // A story with no notes writes neither the rule nor the stage.
  if (count == 0) return;
  cv.Walk.InFootnotes = endnotes ? 0 : 1;
  cv.Walk.InEndnotes = endnotes ? 1 : 0;
  WriteToBufferFile(cv, BeginLine(cv, MakeEmptyTag(cv, "hr")));
  BeginStage(cv, endnotes ? 10 : 9);
  const int start = range.Start(), end = range.End();
  WalkItems<word::Footnote>(*cv.Requests, notes->Enumerate(), [&](const auto& note, int index) {
    if (cv.Progress)
      cv.Progress->SetActionText(
          EngineMsgFmt(endnotes ? "sProcessingEndnote" : "sProcessingFootnote", {index}));
    const int ref = note->Reference()->Start();
    // Only notes whose reference lies in [start, end], both ends included, are walked; progress
    // still advances for the others.
    if (start <= ref && ref <= end) {
      // Cleared before and after so one note's back link is never written after another note.
      cv.NoteExtraHtml.clear();
      WalkRangeParagraphs(cv, note->Range()->Paragraphs(), false);
      // The user's additional back link follows the note.
      if (!cv.NoteExtraHtml.empty()) WriteToBufferFile(cv, BeginLine(cv, cv.NoteExtraHtml));
      cv.NoteExtraHtml.clear();
    }
    SetStagePosition(cv, index * 100.0 / count);
    return true;
  });
}

}  // namespace

void WalkRangeParagraphs(Conversion& cv, const std::shared_ptr<word::Paragraphs>& paragraphs, bool withProgress) {
  cv.Walk.EmptyParagraphRun = false;
  const int count = paragraphs->Count();
  if (count == 0) return;
  const bool splitting = cv.SplittingLevel() != 0;
  if (splitting) {
    // Part boundaries are scanned once, only if the naming stage has not done it already.
    if (!cv.Assembly.PartsScanned) ScanPartBoundaries(cv, paragraphs);
    if (cv.Progress) cv.Progress->SetItemCount(cv.Walk.PartCount);
  }
  TExtParaInfo ext;
  InitParagraphWalkInfo(cv, ext.Info);
  ext.ShowProgress = withProgress;
  ext.Info.ParagraphCount = count;
  cv.Walk.HeadingOutline.clear();
  cv.Walk.PrevHeadingOutline.clear();
  ext.Info.BaseName = WithoutExtension(cv.RI.ResultFileName);
  ext.PartStart = paragraphs->Item(1)->Range()->Start();
  // Both slots start empty, so the first transition compares against an empty record.
  cv.Formatting.ParaInfos[0] = TParagraphInfo();
  cv.Formatting.ParaInfos[1] = TParagraphInfo();
  ext.RowEnd = false;
  // Each paragraph's links would read the story again: all are added before the walk.
  if (cv.opt().UseHyperlinks && cv.opt().DetectHyperlinks)
    ext.LinksAddedAhead = DetectHyperlinksAhead(cv, *paragraphs, kMaxParagraphLength);
  std::shared_ptr<word::Paragraph> last;
  WalkParagraphs(*cv.Requests, paragraphs, [&](const std::shared_ptr<word::Paragraph>& p, int index) {
    last = p;
    return ProcessParagraph(cv, ext, p, index);
  });
  // A last flip to the table's outer record makes the final transition close every structure still
  // open.
  cv.Formatting.ParaInfoIndex = 1 - cv.Formatting.ParaInfoIndex;
  cv.Formatting.ParaInfos[static_cast<std::size_t>(cv.Formatting.ParaInfoIndex)] = cv.CurTable().ParaInfos[0];
  WriteToBufferFile(cv, EmitStructureTransitions(cv, ext.RowEnd, nullptr, ""));
  if (splitting) {
    // last stays null only if the walk visited no paragraph; the last part's note range is then
    // empty.
    FinishLastPart(cv, ext, last ? last->Range()->End() : ext.PartStart);
  }
}

void ConvertNotes(Conversion& cv, word::Range& range) {
  const bool suppressed = cv.Walk.SplittingSuppressed;
  ScopeGuard restore([&] { cv.Walk.SplittingSuppressed = suppressed; });
  cv.Walk.SplittingSuppressed = true;
  if (cv.opt().ProcessFootnotes) ConvertFootnotes(cv, range);
  if (cv.opt().ProcessEndnotes) ConvertEndnotes(cv, range);
  // Cleared afterwards so that text walked later is not taken as note text.
  cv.Walk.InFootnotes = 0;
  cv.Walk.InEndnotes = 0;
}

void ConvertFootnotes(Conversion& cv, word::Range& range) { ConvertNoteStory(cv, range, false); }
void ConvertEndnotes(Conversion& cv, word::Range& range) { ConvertNoteStory(cv, range, true); }

void WriteHeader(Conversion& cv) { WriteHeaderFooter(cv, false); }
void WriteFooter(Conversion& cv) { WriteHeaderFooter(cv, true); }

void ConvertStories(Conversion& cv) {
  // Run fonts drop their bookmarks when the walk ends, also on an exception.
  ScopeGuard release([&cv] {
    cv.Formatting.RunFonts[0].Bookmark.reset();
    cv.Formatting.RunFonts[1].Bookmark.reset();
  });
  // At least one part, even when no split was counted.
  cv.Walk.PartCount = std::max(1, cv.Walk.PartCount);
  cv.Assembly.CurrentPartNumber = 1;
  if (cv.Progress) {
    cv.Progress->SetItemCount(1);
    cv.Progress->SetCurrentItem(1);
  }
  // Only a whole document gets a header and footer; a selection has neither.
  if (cv.Mode == ConversionMode::Document) WriteHeader(cv);
  BeginStage(cv, 11);
  // Keeps the first result name before part splitting changes ResultFileName.
  cv.Assembly.MainResultFileName = cv.RI.ResultFileName;
  std::shared_ptr<word::Range> scope;
  if (cv.Mode == ConversionMode::Selection) {
    auto selection = cv.Doc->ActiveWindow()->Selection();
    scope = selection->Range();
    WalkRangeParagraphs(cv, scope->Paragraphs(), true);
  } else {
    scope = cv.Doc->Content();
    WalkRangeParagraphs(cv, cv.Doc->Paragraphs(), true);
  }
  // When splitting, FinishPart and FinishLastPart have already written each part's notes and
  // footer.
  if (cv.SplittingLevel() == 0) {
    ConvertNotes(cv, *scope);
    if (cv.Mode == ConversionMode::Document) WriteFooter(cv);
  }
}

}  // namespace brv
