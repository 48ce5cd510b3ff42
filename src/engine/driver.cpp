#include "engine/driver.h"
#include "engine/style/style_rules.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <new>

#include "base/exceptions.h"
#include "base/messages.h"
#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/engine_messages.h"
#include "engine/format/formatting_word.h"
#include "engine/images/images_folder.h"
#include "engine/images/pictures.h"
#include "engine/naming/part_split.h"
#include "engine/naming/template_vars.h"
#include "engine/output/html_writer.h"
#include "engine/output/output_writer.h"
#include "engine/output/post_conversion.h"
#include "engine/output/skeleton.h"
#include "engine/paragraph/paragraph_content.h"
#include "engine/paragraph/scripts.h"
#include "engine/prepare/prep_passes.h"
#include "engine/scope_guard.h"
#include "engine/style/style_sheet.h"
#include "engine/walk/story_walk.h"
#include "engine/word_format.h"
#include "engine/word_walk.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/strings.h"
#include "services/codepages.h"
#include "services/debug_trace.h"
#include "services/progress.h"

namespace fs = std::filesystem;

namespace brv {
namespace {

fs::path PathOf(const std::u16string& name) { return to_path(name); }

bool HasDotElements(const fs::path& p) {
  for (const fs::path& element : p)
    if (element == "." || element == "..") return true;
  return false;
}

// Input and output are the same file when their resolved paths are. `aPresent` is set
// when the look at `a` told whether it is there.
bool SameFile(Conversion& cv, const std::u16string& a, const std::u16string& b, std::optional<bool>& aPresent) {
  // The document's own file, opened by the name `b`: its identity is known since it
  // was opened, and only `a` needs a look.
  if (cv.Doc) {
    const auto& source = cv.Doc->source_file();
    if (source && source->name == b) {
      struct stat st;
      if (::stat(path_bytes(a).c_str(), &st) == 0) {
        aPresent = true;
        // Neither a file nor a folder: never the same as a regular file.
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
        return static_cast<uint64_t>(st.st_dev) == source->device && static_cast<uint64_t>(st.st_ino) == source->inode;
      }
      if (errno == ENOENT || errno == ENOTDIR) {
        aPresent = false;
        return false;
      }
      // Any other failure: the general test below decides.
    }
  }
  std::error_code ec;
  const bool same = fs::equivalent(PathOf(a), PathOf(b), ec);
  // Both exist: the file system has answered.
  if (!ec) return same;
  // A file not yet made is no existing file, unless "." or ".." elements lead
  // elsewhere once resolved: resolving the whole paths is left for those.
  std::error_code ea, eb;
  if (!fs::exists(PathOf(a), ea) && !ea && fs::exists(PathOf(b), eb) && !eb && !HasDotElements(PathOf(a)))
    return false;
  const fs::path ca = fs::weakly_canonical(PathOf(a), ec);
  if (ec) return a == b;
  const fs::path cb = fs::weakly_canonical(PathOf(b), ec);
  if (ec) return a == b;
  return ca == cb;
}

}  // namespace

void EnforceXhtmlOptions(Conversion& cv) {
  TOpt& o = cv.mutable_opt();
  if (IsXmlOutputFormat(o.OutputFormat)) o.OmitOptEndTags = o.NoAttrQuotes = o.UpperCaseTagNames = false;
}

void SettleOutputEncoding(Conversion& cv) {
  TOpt& o = cv.mutable_opt();
  const std::uint32_t was = o.OutputEncoding;
  if ((was & 0xFF000000u) != 0) return;
  // Written as the 8-bit code pages they name, 1200 gave windows-1252 bytes under a
  // "utf-16" declaration and 1201 lost every character (each has a zero byte). The
  // UTF-16 output writes them with the byte-order mark of their byte order and
  // declares "UTF-16", which with that mark XML parsers and browsers read.
  if ((was & 0xFFFFu) == 1200)
    o.OutputEncoding = kUtf16LsbFlag | static_cast<std::uint32_t>(kCodePageUtf8);
  else if ((was & 0xFFFFu) == 1201)
    o.OutputEncoding = kUtf16MsbFlag | static_cast<std::uint32_t>(kCodePageUtf8);
  else
    return;
  if (cv.RI.OutputEncoding == was) cv.RI.OutputEncoding = o.OutputEncoding;
  if (cv.Stat->OutputEncoding == was) cv.Stat->OutputEncoding = o.OutputEncoding;
}

void AdjustOptionsForSelection(Conversion& cv) {
  if (cv.Mode != ConversionMode::Selection) return;
  TOpt& o = cv.mutable_opt();
  o.SplittingLevel = 0;
  o.DontSaveImages = true;
  o.ExternalCSS = false;
  o.ConvertFloatingPictures = false;
  o.FrameClear.ConvertTextBoxes = false;
  o.FrameClear.ConvertHeaderFooter = false;
  o.DeleteWastedBookmarks = o.DeleteBrokenHyperlinks = o.RejectTrackedChanges = false;
  cv.SelectionInOneCell = false;
  try {
    if (cv.Doc) {
      auto selection = cv.Doc->ActiveWindow()->Selection();
      cv.SelectionInOneCell = selection->Cells()->Count() == 1 && selection->Information(word::wd::wdWithInTable) != 0;
    }
  } catch (const std::exception&) {
    cv.SelectionInOneCell = false;
  }
}

void DefineConversionStages(Conversion& cv) {
  const TOpt& o = cv.opt();
  cv.Stat->ParagraphsCount = cv.Doc->Paragraphs()->Count();
  cv.Stat->FootnotesCount = cv.Doc->Footnotes()->Count();
  cv.Stat->EndnotesCount = cv.Doc->Endnotes()->Count();
  TStageSelection mask = StageBit(11) | StageBit(12) | StageBit(3) | StageBit(4);
  if (o.SplittingLevel >= 1) mask |= StageBit(1);
  if (o.FrameClear.ConvertHeaderFooter) mask |= StageBit(7) | StageBit(8);
  if (o.DeleteWastedBookmarks || o.DeleteBrokenHyperlinks) mask |= StageBit(6);
  if (o.DeleteBrokenHyperlinks) mask |= StageBit(5);
  if (cv.Stat->FootnotesCount > 0) mask |= StageBit(9);
  if (cv.Stat->EndnotesCount > 0) mask |= StageBit(10);
  if (cv.Progress) cv.Progress->SetStages(cv.RI.InputFileName, cv.RI.ResultFileName, mask);
}

void ApplyOverwritePolicy(Conversion& cv, std::optional<bool> resultPresent) {
  const TOpt& o = cv.opt();
  std::error_code ec;
  bool present = resultPresent ? *resultPresent : fs::exists(PathOf(cv.RI.ResultFileName), ec);
  // An images folder counts only when it is a folder of its own: with an empty folder name
  // the pictures go beside the result, into the folder that always exists.
  if (!present && !o.DontSaveImages && cv.Stat->ImagesCount > 0 && !cv.Images.Folder.empty() &&
      PathOf(cv.Images.Folder).lexically_normal() != PathOf(cv.RI.ResultFileName).parent_path().lexically_normal())
    present = fs::exists(PathOf(cv.Images.Folder), ec);
  // Every part file counts, not only the first; the question names the first present.
  std::u16string shown = cv.RI.ResultFileName;
  if (!present) {
    const std::vector<std::u16string> parts = ExistingPartFiles(cv);
    if (!parts.empty()) {
      present = true;
      shown = parts.front();
    }
  }
  if (!present || o.OverwriteWithoutPrompt) return;
  switch (o.ConfirmationLevel) {
    case TConfirmationLevel::clOverwriteWithoutPrompting:
      return;
    case TConfirmationLevel::clAskUser: {
      // Whoever runs the conversion answers: the user through the dialogs, or in a batch the
      // caller's progress sink, which answers for its user.
      const std::u16string question = EngineMsgFmt("sResultingFileExists", {shown});
      if (cv.Prompts ? cv.Prompts->AskQuestion(question) == kIdYes
                     : cv.Progress && cv.Progress->AskQuestion(question) == kIdYes)
        return;
      break;
    }
    case TConfirmationLevel::clSkipExisting:
      break;
  }
  cv.Stat->ErrorCode = 1;
  throw EOutputFilesAlreadyExist(msg_fmt("sResultingFileExistsInfo", {shown}));
}

void ConvertDocumentBody(Conversion& cv) {
  word::Document& doc = *cv.Doc;
  if (cv.Mode == ConversionMode::Document && doc.ProtectionType() != word::wd::wdNoProtection) {
    try {
      doc.Unprotect(cv.opt().UnprotectPassword);
    } catch (const std::exception& e) {
      if (cv.App) cv.App->SetVisible(false);
      cv.Stat->ErrorCode = 2;
      throw EConvertException(u"Exception during unprotecting document: " + from_utf8(e.what()));
    }
    if (cv.App) cv.App->SetVisible(false);
  }
  BuildDocumentStart(cv);
  WriteHeadMeta(cv);
  // The style sheet's indents need the page's left margin.
  const TPageMargins margins = ReadPageMargins(cv, doc);
  cv.LeastLeftIndent = -HangingRoom(cv, margins);
  WriteCssImports(cv);
  IncludeCssFiles(cv);
  WriteStyleSheet(cv);
  WriteScriptElement(cv);
  BuildBodyStart(cv, margins);
  ConvertStories(cv);
  AddExtraStyleRules(cv);
  FinishMainScript(cv);
}

void ConvertFields(Conversion& cv, word::Document& doc) {
  // Fields show their results, except those written as script placeholders, which
  // show their codes; fields are updated when the options ask.
  if (doc.Fields()->Count() > 0)
    WalkItems<word::Field>(*cv.Requests, doc.Fields()->Enumerate(), [&cv](const auto& field, int index) {
      return PrepareFieldCallback(cv, field, index);
    });
}

int ConversionDriver(Conversion& cv, bool withProgress, int* resultPtr, std::optional<bool> resultPresent) {
  const TOpt& o = cv.opt();
  int result = 2;
  cv.Images.FolderIsAbsolute = false;
  const bool showProgress = withProgress && cv.Progress;
  if (showProgress) cv.Progress->BeginProgress(false);
  ScopeGuard endProgress([&] {
    try {
      if (showProgress && cv.Progress) cv.Progress->EndProgress();
    } catch (const std::exception& e) {
      DebugOutError(u"Progress not ended", e);
    }
  });
  // The body's buffer goes on every path, and with it its temporary file.
  ScopeGuard releaseBuffer([&cv] { cv.BufferStream.reset(); });
  // Whatever of the output was not committed goes with a failure or a cancel.
  ScopeGuard discardOutput([&cv] { cv.Pending.Discard(); });
  try {
    DefineConversionStages(cv);
    cv.BufferStream = cv.Mode == ConversionMode::Selection ? BodyBuffer::InMemory() : BodyBuffer::InTempFile();
    cv.Walk.InFootnotes = cv.Walk.InEndnotes = 0;
    cv.Assembly.BookmarkFiles.clear();
    cv.Anchors.Written.clear();
    cv.Anchors.Linked.clear();
    word::Document& doc = *cv.Doc;
    int removedShapes = 0;
    if (cv.Mode == ConversionMode::Document) {
      try {
        doc.SetTrackRevisions(false);
      } catch (const word::Error& e) {
        DebugOutError(u"Tracking of revisions not turned off", e);
      }
      try {
        SettleRevisions(doc, o.RejectTrackedChanges);
      } catch (const std::exception& e) {
        AddReportItem(cv, ReportKind::ItemProblem, EngineMsgFmt("sCannotAcceptRevisions", {from_utf8(e.what())}));
      }
      removedShapes = ConvertFloatingShapes(cv, doc).Removed;
      if (o.DeleteBrokenHyperlinks || o.DeleteWastedBookmarks) CollectReferencedBookmarks(cv, &doc);
      if (o.DeleteBrokenHyperlinks) CleanUpHyperlinks(cv, doc);
    }
    bool showFieldCodes = false, showHidden = false;
    try {
      showFieldCodes = doc.ActiveWindow()->View()->ShowFieldCodes();
      showHidden = doc.Bookmarks()->ShowHidden();
    } catch (const word::Error& e) {
      DebugOutError(u"View settings not read", e);
    }
    if (cv.Mode == ConversionMode::Document) {
      ConvertFields(cv, doc);
      try {
        doc.Bookmarks()->SetShowHidden(false);
        doc.Bookmarks()->SetShowHidden(true);
      } catch (const word::Error& e) {
        DebugOutError(u"Hidden bookmarks not refreshed", e);
      }
    }
    cv.Stat->ImagesCount = doc.InlineShapes()->Count();
    // The folder is chosen whenever pictures are saved: headers, footers and notes may
    // hold pictures when the main text has none. It is made at the first picture.
    if (!o.DontSaveImages) {
      cv.Images.NumberWidth = ImageNumberWidth(cv.Stat->ImagesCount);
      cv.Images.Number = cv.Images.PartNumber = 0;
      // Floating shapes deleted before the walk are pictures the output lacks.
      cv.Stat->ImagesErrorsCount = removedShapes;
      ChooseImagesFolder(cv);
      if (cv.Mode == ConversionMode::Document) ExpectPictures(cv, doc);
    }
    // The part files are named before the overwrite policy looks for them.
    if (cv.Mode == ConversionMode::Document && o.SplittingLevel != 0) ScanPartBoundaries(cv, doc.Paragraphs());
    if (cv.Mode == ConversionMode::Document) ApplyOverwritePolicy(cv, resultPresent);
    cv.Images.FolderMade = 0;
    cv.TagTop = 0;
    ConvertDocumentBody(cv);
    WriteOutputFile(cv, false);
    result = 0;
    cv.BufferStream.reset();
    if (doc.nesting_cut())
      AddReportItem(cv, ReportKind::ItemProblem, u"Text nested deeper than 200 elements was left out");
    AddConversionWarnings(cv);
    try {
      doc.Bookmarks()->SetShowHidden(showHidden);
      doc.ActiveWindow()->View()->SetShowFieldCodes(showFieldCodes);
    } catch (const word::Error& e) {
      DebugOutError(u"View settings not restored", e);
    }
    if (cv.Mode == ConversionMode::Document) {
      ExecuteCommandsAfterConversion(cv, false, u"", -1);
      OpenResultInBrowsers(cv);
      cv.CommandsExecuted = true;
    }
    if (resultPtr) *resultPtr = 0;
  } catch (const ERequestException& e) {
    cv.Stat->ErrorCode = e.result_code();
    throw;
  } catch (const std::bad_alloc&) {
    // What was held is given back by now: the message can be made.
    cv.Stat->ErrorCode = 1;
    throw EConvertException(u"There is not enough memory to convert the document");
  } catch (...) {
    if (cv.Stat->ErrorCode == 0) cv.Stat->ErrorCode = 2;
    throw;
  }
  return result;
}

int ConvertToOutput(Conversion& cv, bool withProgress) {
  // The options do not take UTF-32 (no browser reads it); one set by other means ends
  // the run before any file is written.
  if (IsUtf32OutputEncoding(cv.opt().OutputEncoding)) {
    cv.Stat->ErrorCode = 2;
    throw EConvertException(u"The output encoding " + from_utf8(std::to_string(cv.opt().OutputEncoding)) +
                            u" (UTF-32) is not written: no browser reads it. Choose UTF-8 (65001) or UTF-16.");
  }
  const fs::path folder = PathOf(cv.RI.ResultFileName).parent_path();
  std::error_code ec;
  // A folder that is there already (every file of a batch after the first) costs one look.
  if (!folder.empty() && !fs::is_directory(folder, ec)) {
    try {
      cv.Pending.MakeFolder(folder.string());
    } catch (const fs::filesystem_error& e) {
      DebugOutError(u"Output folder not made", e);
    }
    if (!fs::is_directory(folder, ec)) {
      cv.Stat->ErrorCode = 1;
      throw EConvertException(u"Could not create output directory\r\n(" + from_path(folder) + u")");
    }
  }
  // What the output format and a selection force is in the options already: the set-up
  // (ConversionRun) applied it before it built the output tokens from them.
  // Only a heading level splits; a negative level from a damaged options file does not.
  if (cv.opt().SplittingLevel < 0) cv.mutable_opt().SplittingLevel = 0;
  // The template's four places of insertion are whole before the walk: the walk and the
  // writing of each file only read them.
  EnsureTemplateFragments(cv);
  std::optional<bool> resultPresent;
  if (cv.Mode == ConversionMode::Document && SameFile(cv, cv.RI.ResultFileName, cv.RI.InputFileName, resultPresent)) {
    AddReportItem(cv, ReportKind::Processing, EngineMsg("sInputOutputDifferentNames"));
    cv.Stat->ErrorCode = 1;
    cv.Pending.Discard();
    return 1;
  }
  return ConversionDriver(cv, withProgress, nullptr, resultPresent);
}

}  // namespace brv
