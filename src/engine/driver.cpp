#include "engine/style/style_rules.h"
#include "engine/driver.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <new>

#include "engine/alg_state.h"
#include "engine/conversion_context.h"
#include "engine/engine_messages.h"
#include "engine/paragraph/formatting_word.h"
#include "engine/output/html_writer.h"
#include "engine/output/output_writer.h"
#include "engine/walk/paragraph_content.h"
#include "engine/output/part_split.h"
#include "engine/output/post_conversion.h"
#include "engine/prepare/prep_passes.h"
#include "engine/images/pictures.h"
#include "engine/scope_guard.h"
#include "engine/walk/scripts.h"
#include "engine/output/skeleton.h"
#include "engine/walk/story_walk.h"
#include "engine/style/style_sheet.h"
#include "engine/output/template_vars.h"
#include "engine/walk/word_walk.h"
#include "engine/paragraph/word_format.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "base/exceptions.h"
#include "base/messages.h"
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
bool SameFile(const std::u16string& a, const std::u16string& b, std::optional<bool>& aPresent) {
  // The document's own file, opened by the name `b`: its identity is known since it
  // was opened, and only `a` needs a look.
  if (State.Doc) {
    const auto& source = State.Doc->source_file();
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

void EnforceXhtmlOptions() {
  TOpt& o = MutableOpt();
  if (IsXmlOutputFormat(o.OutputFormat)) o.OmitOptEndTags = o.NoAttrQuotes = o.UpperCaseTagNames = false;
}

void AdjustOptionsForSelection() {
  if (State.SelectionMode != 1) return;
  TOpt& o = MutableOpt();
  o.SplittingLevel = 0;
  o.DontSaveImages = true;
  o.ExternalCSS = false;
  o.ConvertFloatingPictures = false;
  o.FrameClear.ConvertTextBoxes = false;
  o.FrameClear.ConvertHeaderFooter = false;
  o.DeleteWastedBookmarks = o.DeleteBrokenHyperlinks = o.RejectTrackedChanges = false;
  State.SelectionInOneCell = false;
  try {
    if (State.Doc) {
      auto selection = State.Doc->ActiveWindow()->Selection();
      State.SelectionInOneCell =
          selection->Cells()->Count() == 1 && selection->Information(word::wd::wdWithInTable) != 0;
    }
  } catch (const std::exception&) {
    State.SelectionInOneCell = false;
  }
}

void DefineConversionStages() {
  const TOpt& o = Opt();
  State.Stat->ParagraphsCount = State.Doc->Paragraphs()->Count();
  State.Stat->FootnotesCount = State.Doc->Footnotes()->Count();
  State.Stat->EndnotesCount = State.Doc->Endnotes()->Count();
  TStageSelection mask = StageBit(11) | StageBit(12) | StageBit(3) | StageBit(4);
  if (o.SplittingLevel >= 1) mask |= StageBit(1);
  if (o.FrameClear.ConvertHeaderFooter) mask |= StageBit(7) | StageBit(8);
  if (o.DeleteWastedBookmarks || o.DeleteBrokenHyperlinks) mask |= StageBit(6);
  if (o.DeleteBrokenHyperlinks) mask |= StageBit(5);
  if (State.Stat->FootnotesCount > 0) mask |= StageBit(9);
  if (State.Stat->EndnotesCount > 0) mask |= StageBit(10);
  if (ConversionProgress) ConversionProgress->SetStages(State.RI.InputFileName, State.RI.ResultFileName, mask);
}

void ChooseImagesFolder() {
  const TOpt& o = Opt();
  std::u16string f;
  if (o.SeparateImagesFolder) {
    f = o.ImagesFolder;
    while (!f.empty() && (f.back() == u'/' || f.back() == u'\\')) f.pop_back();
    const fs::path resultFolder = PathOf(State.RI.ResultFileName).parent_path();
    if (f.empty()) {
      f = from_path(resultFolder);
    } else if (f.front() != u'/') {
      // A relative images folder lies beside the result file.
      f = from_path((resultFolder / PathOf(f)).lexically_normal());
      while (!f.empty() && f.back() == u'/') f.pop_back();
    } else {
      State.ImagesFolderIsAbsolute = true;
    }
    f = ExpandImageTemplate(f, u"Folder for images", State.RI.ResultFileName);
  } else {
    f = WithoutExtension(State.RI.ResultFileName);
    if (o.TranslitImagesFolder) {
      const std::size_t slash = f.find_last_of(u"/\\");
      const std::size_t start = slash == std::u16string::npos ? 0 : slash + 1;
      f = f.substr(0, start) + TransliterateCyrillic(f.substr(start));
    }
  }
  State.ImagesFolder = f;
}

bool EnsureImagesFolder() {
  if (State.ImagesFolderMade != 0) return State.ImagesFolderMade > 0;
  const fs::path folder = PathOf(State.ImagesFolder);
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(folder, ec);
  bool made = false;
  if (fs::is_directory(status)) {
    made = true;
  } else if (!fs::exists(status) && !State.ImagesFolder.empty()) {
    fs::create_directories(folder, ec);
    made = !ec && fs::is_directory(fs::symlink_status(folder, ec));
  }
  State.ImagesFolderMade = made ? 1 : -1;
  if (!made) AddReportItem(4, EngineMsgFmt("sCouldNotCreateImagesDir", {State.ImagesFolder}));
  return made;
}

void ApplyOverwritePolicy(std::optional<bool> resultPresent) {
  const TOpt& o = Opt();
  std::error_code ec;
  bool present = resultPresent ? *resultPresent : fs::exists(PathOf(State.RI.ResultFileName), ec);
  if (!present && !o.DontSaveImages && State.Stat->ImagesCount > 0 && !State.ImagesFolder.empty())
    present = fs::exists(PathOf(State.ImagesFolder), ec);
  // Every part file counts, not only the first; the question names the first present.
  std::u16string shown = State.RI.ResultFileName;
  if (!present) {
    const std::vector<std::u16string> parts = ExistingPartFiles();
    if (!parts.empty()) {
      present = true;
      shown = parts.front();
    }
  }
  if (!present || o.OverwriteWithoutPrompt) return;
  switch (o.ConfirmationLevel) {
    case TConfirmationLevel::clOverwriteWithoutPrompting:
      return;
    case TConfirmationLevel::clAskUser:
      if (State.Prompts && State.Prompts->AskQuestion(EngineMsgFmt("sResultingFileExists", {shown})) == 6)
        return;
      break;
    case TConfirmationLevel::clSkipExisting:
      break;
  }
  State.Stat->ErrorCode = 1;
  throw EOutputFilesAlreadyExist(msg_fmt("sResultingFileExistsInfo", {shown}));
}

void ConvertDocumentBody() {
  word::Document& doc = *State.Doc;
  if (State.SelectionMode == 0 && doc.ProtectionType() != word::wd::wdNoProtection) {
    try {
      doc.Unprotect(Opt().UnprotectPassword);
    } catch (const std::exception& e) {
      if (State.App) State.App->SetVisible(false);
      State.Stat->ErrorCode = 2;
      throw EConvertException(u"Exception during unprotecting document: " + from_utf8(e.what()));
    }
    if (State.App) State.App->SetVisible(false);
  }
  BuildDocumentStart();
  WriteHeadMeta();
  WriteCssImports();
  IncludeCssFiles();
  WriteStyleSheet();
  WriteScriptElement();
  BuildBodyStart(ReadPageMargins(doc));
  ConvertStories();
  AddExtraStyleRules();
  FinishMainScript();
}

void ConvertFields(word::Document& doc) {
  // Fields show their results, except those written as script placeholders, which
  // show their codes; fields are updated when the options ask.
  if (doc.Fields()->Count() > 0) WalkItems<word::Field>(doc.Fields()->Enumerate(), PrepareFieldCallback);
}

int ConversionDriver(bool withProgress, int* resultPtr, std::optional<bool> resultPresent) {
  const TOpt& o = Opt();
  int result = 2;
  State.ImagesFolderIsAbsolute = false;
  const bool showProgress = withProgress && ConversionProgress;
  if (showProgress) ConversionProgress->BeginProgress(false);
  ScopeGuard endProgress([&] {
    try {
      if (showProgress && ConversionProgress) ConversionProgress->EndProgress();
    } catch (const std::exception& e) {
      DebugOutError(u"Progress not ended", e);
    }
  });
  // The body's buffer goes on every path, and with it its temporary file.
  ScopeGuard releaseBuffer([] { State.BufferStream.reset(); });
  try {
    DefineConversionStages();
    State.BufferStream = State.SelectionMode == 1 ? BodyBuffer::InMemory() : BodyBuffer::InTempFile();
    State.InFootnotes = State.InEndnotes = 0;
    State.BookmarkFiles.clear();
    State.WrittenAnchors.clear();
    State.LinkedBookmarks.clear();
    word::Document& doc = *State.Doc;
    if (State.SelectionMode == 0) {
      try {
        doc.SetTrackRevisions(false);
      } catch (const word::Error& e) {
        DebugOutError(u"Tracking of revisions not turned off", e);
      }
      try {
        SettleRevisions(doc, o.RejectTrackedChanges);
      } catch (const std::exception& e) {
        AddReportItem(3, EngineMsgFmt("sCannotAcceptRevisions", {from_utf8(e.what())}));
      }
      ConvertFloatingShapes(doc);
      if (o.DeleteBrokenHyperlinks || o.DeleteWastedBookmarks) CollectReferencedBookmarks(&doc);
      if (o.DeleteBrokenHyperlinks) CleanUpHyperlinks(doc);
    }
    bool showFieldCodes = false, showHidden = false;
    try {
      showFieldCodes = doc.ActiveWindow()->View()->ShowFieldCodes();
      showHidden = doc.Bookmarks()->ShowHidden();
    } catch (const word::Error& e) {
      DebugOutError(u"View settings not read", e);
    }
    if (State.SelectionMode == 0) {
      ConvertFields(doc);
      try {
        doc.Bookmarks()->SetShowHidden(false);
        doc.Bookmarks()->SetShowHidden(true);
      } catch (const word::Error& e) {
        DebugOutError(u"Hidden bookmarks not refreshed", e);
      }
    }
    State.Stat->ImagesCount = doc.InlineShapes()->Count();
    // The folder is chosen whenever pictures are saved: headers, footers and notes may
    // hold pictures when the main text has none. It is made at the first picture.
    if (!o.DontSaveImages) {
      State.ImageNumberWidth = ImageNumberWidth(State.Stat->ImagesCount);
      State.ImageNumber = State.PartImageNumber = 0;
      State.Stat->ImagesErrorsCount = 0;
      ChooseImagesFolder();
    }
    // The part files are named before the overwrite policy looks for them.
    if (State.SelectionMode == 0 && o.SplittingLevel != 0) ScanPartBoundaries(doc.Paragraphs());
    if (State.SelectionMode == 0) ApplyOverwritePolicy(resultPresent);
    State.ImagesFolderMade = 0;
    State.TagTop = 0;
    ConvertDocumentBody();
    WriteOutputFile(false);
    result = 0;
    State.BufferStream.reset();
    AddConversionWarnings();
    try {
      doc.Bookmarks()->SetShowHidden(showHidden);
      doc.ActiveWindow()->View()->SetShowFieldCodes(showFieldCodes);
    } catch (const word::Error& e) {
      DebugOutError(u"View settings not restored", e);
    }
    if (State.SelectionMode == 0) {
      ExecuteCommandsAfterConversion(false, u"", -1);
      OpenResultInBrowsers();
      State.CommandsExecuted = true;
    }
    if (resultPtr) *resultPtr = 0;
  } catch (const ERequestException& e) {
    State.Stat->ErrorCode = e.result_code();
    throw;
  } catch (const std::bad_alloc&) {
    // What was held is given back by now: the message can be made.
    State.Stat->ErrorCode = 1;
    throw EConvertException(u"There is not enough memory to convert the document");
  } catch (...) {
    if (State.Stat->ErrorCode == 0) State.Stat->ErrorCode = 2;
    throw;
  }
  return result;
}

int ConvertToOutput(bool withProgress) {
  const fs::path folder = PathOf(State.RI.ResultFileName).parent_path();
  std::error_code ec;
  // A folder that is there already (every file of a batch after the first) costs one look.
  if (!folder.empty() && !fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
      State.Stat->ErrorCode = 1;
      throw EConvertException(u"Could not create output directory\r\n(" + from_path(folder) + u")");
    }
  }
  AdjustOptionsForSelection();
  EnforceXhtmlOptions();
  // Only a heading level splits; a negative level from a damaged options file does not.
  if (Opt().SplittingLevel < 0) MutableOpt().SplittingLevel = 0;
  std::optional<bool> resultPresent;
  if (State.SelectionMode == 0 && SameFile(State.RI.ResultFileName, State.RI.InputFileName, resultPresent)) {
    AddReportItem(4, EngineMsg("sInputOutputDifferentNames"));
    State.Stat->ErrorCode = 1;
    return 1;
  }
  return ConversionDriver(withProgress, nullptr, resultPresent);
}

}  // namespace brv
