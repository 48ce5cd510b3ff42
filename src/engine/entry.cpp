/*
 * Runs an interactive conversion inside Word, from loading the user's options to putting Word back
 * as it was. ConvertDocumentInteractive builds a ConversionRequest and a ConversionRun whose
 * set-up calls the hooks of InteractiveSetupSteps, which load the options files, show the options
 * dialog and ask about unsaved documents. RunConversionInWord then, in document mode, remembers
 * Word's options and turns them down for speed; SetWordOptionsForConversion saves a temporary copy
 * and swaps cv.Doc to it, so the conversion never touches the user's document. A scope guard shows
 * Word again, closes the copy, reopens the user's document if it is gone and restores Word's
 * options, whatever the run's outcome.
 */
#include "engine/entry.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "base/exceptions.h"
#include "base/messages.h"
#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/convert.h"
#include "engine/engine_messages.h"
#include "engine/scope_guard.h"
#include "engine/word_walk.h"
#include "options/options_files.h"
#include "options/settings.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "services/debug_trace.h"
#include "services/request_events.h"
#include "word/interruption.h"

namespace fs = std::filesystem;

namespace brv {
namespace {

// Used both as the caption of message boxes and as an argument filling the messages' %s
// placeholders.
const char16_t* kProduct = u"Brenvolta";

// Takes the part after the last slash or backslash: "C:\docs\a.docx" gives "a.docx", and a path
// with neither separator is returned whole.
std::u16string FileNameOf(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// ReopenOriginalDocument uses this to reopen only input names that have a folder part.
bool HasFolder(const std::u16string& path) { return path.find_first_of(u"/\\") != std::u16string::npos; }

// The table row around position p (with its end mark), or null outside tables.
std::shared_ptr<word::Range> RowAt(word::Document& doc, std::int32_t p) {
  // A one-character range at p; when it lies in no table there is no row, otherwise it is widened
  // to the whole row, end mark included.
  auto row = doc.Range(p, p + 1);
  if (row->Tables()->Count() == 0) return nullptr;
  row->Expand(word::wd::wdRow);
  return row;
}

}  // namespace

// Widens the selection so that rows cut at its two ends become whole rows. Selection 100..150 with
// its last character in row 140..160 gives end 160, and its first character in row 90..120 gives
// start 90. A selection inside a single row, such as 100..150 in row 90..160, fails both tests and
// is left as it is.
void SelectWholeRowsAtTableEdges(word::Document& doc) {
  auto selection = doc.ActiveWindow()->Selection();
  std::int32_t start = selection->Start(), end = selection->End();
  // An empty selection is not touched.
  if (end <= start) return;
  if (auto last = RowAt(doc, end - 1); last && last->Start() > start) end = std::max(end, last->End());
  if (auto first = RowAt(doc, start); first && first->End() < end) start = std::min(start, first->Start());
  selection->SetRange(start, end);
}

OptionsFileDialogs::OptionsFileDialogs() = default;
OptionsFileDialogs::~OptionsFileDialogs() = default;

// Created on first use, and again after LoadOptions resets it for a document conversion.
TSettings& OptionsFileDialogs::Settings() {
  if (!settings_) settings_ = std::make_unique<TSettings>();
  return *settings_;
}

void OptionsFileDialogs::LoadOptions(ConversionMode mode, TOpt& options) {
  // The document's options files are read over the defaults, never over what an
  // earlier conversion read.
  if (mode != ConversionMode::Selection) settings_.reset();
  TSettings& settings = Settings();
  TOpt& opt = settings.CurrentOpt();
  // For a selection, the caller's SkipHead is copied into the current options before the selection
  // file is read over them.
  if (mode == ConversionMode::Selection) opt.HTMLTemplate.SkipHead = options.HTMLTemplate.SkipHead;
  std::string problems;
  try {
    const bool selection = mode == ConversionMode::Selection;
    // The selection mode reads its own section and file; the others read the main options section
    // and file. The returned string lists the problems found, separated by \r\n.
    problems = LoadSaveMainSettings(settings, msmLoad, TOpt::StaticClassInfo(), false, false,
                                    selection ? kSelectionSection : kOptionsSection,
                                    selection ? kSelectionFileName : kOptionsFileName);
  } catch (const std::exception& e) {
    // A thrown error becomes one problem line, so it is reported the same way as the problems that
    // were returned.
    problems = e.what();
  }
  // What could not be read is said, once for each file: the conversion goes on with what
  // was read (the defaults for the rest), which the user would not know otherwise.
  std::size_t at = 0;
  // Splits the problems at \r\n: "a\r\nb" yields "a" and then "b".
  while (at < problems.size()) {
    std::size_t end = problems.find("\r\n", at);
    if (end == std::string::npos) end = problems.size();
    const std::string problem = problems.substr(at, end - at);
    at = end + 2;
    // Empty pieces, such as one after a trailing \r\n, are skipped. said_ belongs to this object,
    // so a problem already shown by an earlier load is not shown again.
    if (problem.empty() || !said_.insert(problem).second) continue;
    DebugOut(u"Options file not read: " + from_utf8(problem));
    MessageBox(msg_fmt("sErrorLoadingOptions", {from_utf8(problem)}), msg("sBrenvoltaError"), kMbIconError);
  }
  // The document's values read before this load stay with their tags.
  options.Assign(settings.CurrentOpt());
}

void ShowConversionErrorBox(const WideException& e, IConversionDialogs& dialogs) {
  std::u16string text = e.message();
  // Text ending in a letter or digit gets a closing period. Text whose last character is at or
  // below '.', such as '.', '!', ')' or a space, is left as it is.
  if (!text.empty() && text.back() > u'.') text += u'.';
  dialogs.MessageBox(text, EngineMsgFmt("sConversionError", {kProduct}), kMbIconError);
}

// Lists the run's collected errors in one warning box, numbered from 1. Null items are skipped and
// take no number, and nothing is shown when no error was collected.
void ShowConversionErrors(Conversion& cv, IConversionDialogs& dialogs) {
  const ObjectListOf<TReportItem>& items = cv.Stat->ErrorMessages;
  if (items.Count() == 0) return;
  std::u16string text = u"During conversion, the following error(s) occured:\r\n";
  int n = 0;
  for (std::size_t i = 0; i < items.Count(); ++i)
    if (const TReportItem* item = items.At(i))
      text += from_utf8(std::to_string(++n)) + u". " + item->ShortDescription + u"\r\n";
  dialogs.MessageBox(text, std::u16string(kProduct) + u" - " + EngineMsg("sError"), kMbIconWarning);
}

void RememberWordOptions(TWordOptionsState& state, word::Application& app) {
  // Every value starts out unset, and RestoreWordOptions writes back only the values that are set,
  // so a value that could not be read is never changed back.
  state = TWordOptionsState();
  state.ScreenUpdating = app.ScreenUpdating();
  // The first failure ends the block: what was read before it is kept.
  try {
    std::shared_ptr<word::Options> options = app.Options();
    if (!options) throw std::runtime_error("no Options object");
    state.Pagination = options->Pagination();
    state.CheckGrammarAsYouType = options->CheckGrammarAsYouType();
    state.CheckSpellingAsYouType = options->CheckSpellingAsYouType();
    state.ConfirmConversions = options->ConfirmConversions();
    state.AutoWordSelection = options->AutoWordSelection();
    state.CheckGrammarWithSpelling = options->CheckGrammarWithSpelling();
  } catch (const std::exception&) {
    DebugOut(u"Remember Options: Error");
  }
  // Read in a block of its own, so a failure here keeps the options read above, and the cleared
  // value keeps RestoreWordOptions from writing it back.
  try {
    state.DisplayAlerts = app.DisplayAlerts();
  } catch (const std::exception&) {
    state.DisplayAlerts.reset();
    DebugOut(u"Security settings remembering: Error");
  }
}

void SetWordOptionsForConversion(Conversion& cv, word::Application& app) {
  // Pagination and the checks as you type only slow the conversion down.
  try {
    std::shared_ptr<word::Options> options = app.Options();
    if (!options) throw std::runtime_error("no Options object");
    options->SetPagination(false);
    options->SetCheckSpellingAsYouType(false);
    options->SetCheckGrammarAsYouType(false);
    options->SetAutoWordSelection(false);
    options->SetCheckGrammarWithSpelling(false);
  } catch (const std::exception&) {
    DebugOut(u"Set Options For Conversion: Error");
  }
  try {
    // 0 turns Word's alerts off, so no alert dialog stops the conversion midway.
    app.SetDisplayAlerts(0);
  } catch (const std::exception&) {
    DebugOut(u"Security settings altering for conversion: Error");
  }
  app.SetScreenUpdating(false);
  // Without a document only Word's settings change. Otherwise the copy is made first, so that the
  // list template renaming and the selection move below act on the copy, not on the user's
  // document.
  if (!cv.Doc) return;
  SaveTemporaryCopy(cv);
  NameListTemplates(*cv.Doc);
  try {
    cv.Doc->ActiveWindow()->Selection()->SetRange(0, 0);
  } catch (const word::Error& e) {
    DebugOutError(u"Selection not moved to the start", e);
  }
}

void NameListTemplates(word::Document& document) {
  try {
    auto templates = document.ListTemplates();
    // Templates are renamed "L1", "L2" and so on in the collection's 1-based order; one that fails
    // is logged and keeps its name, and the loop goes on.
    for (int i = 1; i <= templates->Count(); ++i) {
      try {
        templates->Item(i)->SetName(u"L" + from_utf8(std::to_string(i)));
      } catch (const word::Error& e) {
        DebugOut(u"List template " + from_utf8(std::to_string(i)) + u" keeps its name: " + from_utf8(e.what()));
      }
    }
  } catch (const word::Error& e) {
    DebugOut(u"List templates keep their names: " + from_utf8(e.what()));
  }
}

void RestoreWordOptions(const TWordOptionsState& state, word::Application& app) {
  // ScreenUpdating is set outside the try, so a failure here is not caught by this function.
  if (state.ScreenUpdating) app.SetScreenUpdating(*state.ScreenUpdating);
  try {
    std::shared_ptr<word::Options> options = app.Options();
    if (!options) throw std::runtime_error("no Options object");
    // Each value is written back only if it was read; ConfirmConversions is restored here as well.
    if (state.Pagination) options->SetPagination(*state.Pagination);
    if (state.CheckGrammarAsYouType) options->SetCheckGrammarAsYouType(*state.CheckGrammarAsYouType);
    if (state.AutoWordSelection) options->SetAutoWordSelection(*state.AutoWordSelection);
    if (state.CheckGrammarWithSpelling) options->SetCheckGrammarWithSpelling(*state.CheckGrammarWithSpelling);
    if (state.CheckSpellingAsYouType) options->SetCheckSpellingAsYouType(*state.CheckSpellingAsYouType);
    if (state.ConfirmConversions) options->SetConfirmConversions(*state.ConfirmConversions);
  } catch (const std::exception&) {
    DebugOut(u"Restore Options: Error");
  }
  // Set only when reading it succeeded.
  if (state.DisplayAlerts) {
    try {
      app.SetDisplayAlerts(*state.DisplayAlerts);
    } catch (const std::exception&) {
      DebugOut(u"Security settings restoring: Error");
    }
  }
}

void SaveTemporaryCopy(Conversion& cv) {
  std::error_code ec;
  std::string tmp = fs::temp_directory_path(ec).string();
  // ErrorCode 2 is set before each of this function's failures, so the run's result says the copy
  // could not be made.
  if (ec || tmp.empty() || !fs::is_directory(tmp)) {
    cv.Stat->ErrorCode = 2;
    throw EConvertException(EngineMsgFmt("sUnableToFindTempDir", {from_utf8(tmp)}));
  }
  std::string folder = tmp + "/brvXXXXXX";
  // mkdtemp replaces the trailing XXXXXX with a unique name and creates the folder with access for
  // the owner only.
  if (!::mkdtemp(folder.data())) {
    cv.Stat->ErrorCode = 2;
    throw EConvertException(u"Could not create the temporary copy of the document in\r\n" + from_utf8(tmp));
  }
  cv.Session.TempCopyFolder = from_utf8(folder);
  word::Document& doc = *cv.Doc;
  cv.Session.UserDocReadOnly = doc.ReadOnly();
  // The copy is a document (a template's too), with macros where the original has them.
  const int format = doc.SaveFormat();
  const bool macros = format == word::wd::wdFormatXMLDocumentMacroEnabled ||
                      format == word::wd::wdFormatXMLTemplateMacroEnabled;
  const std::u16string extension = macros ? u".docm" : u".docx";
  std::u16string name = FileNameOf(doc.FullName());
  const std::size_t dot = name.rfind(u'.');
  // The extension is replaced: "Report.dotm" saved in a macro-enabled template format gives
  // "Report.docm". A name that is only an extension, such as ".x", would leave just the extension,
  // so "document" is put in front.
  name = (dot == std::u16string::npos ? name : name.substr(0, dot)) + extension;
  if (name == extension) name = u"document" + extension;
  const std::u16string copy = from_utf8(folder) + u"/" + name;
  // Written from the document as it stands and opened beside it: the user's document
  // keeps its name, its unsaved changes and its place, and one never saved is not lost.
  try {
    doc.SaveCopyAs(copy, macros ? word::wd::wdFormatXMLDocumentMacroEnabled : word::wd::wdFormatXMLDocument);
    cv.Session.TempCopyFileName = copy;
    word::OpenOptions options;
    options.Visible = false;
    // A copy of a document that has an open password is saved with that password, so it is opened
    // with the same one.
    if (doc.open_password()) options.PasswordDocument = *doc.open_password();
    std::shared_ptr<word::Document> opened = doc.Application()->Documents()->Open(copy, options);
    // From here cv.UserDoc holds the user's document and cv.Doc the hidden copy that the
    // conversion works on.
    cv.UserDoc = cv.Doc;
    cv.Doc = std::move(opened);
  } catch (const std::exception& e) {
    std::error_code removed;
    // Cleanup on failure removes the file before the folder, because removing a folder only works
    // when it is empty.
    if (!cv.Session.TempCopyFileName.empty()) fs::remove(to_path(cv.Session.TempCopyFileName), removed);
    cv.Session.TempCopyFileName.clear();
    if (!cv.Session.TempCopyFolder.empty()) fs::remove(to_path(cv.Session.TempCopyFolder), removed);
    cv.Session.TempCopyFolder.clear();
    cv.Stat->ErrorCode = 2;
    throw EConvertException(u"Could not save a temporary copy of the document:\r\n" + from_utf8(e.what()));
  }
  // Set only after the copy is open; ReopenOriginalDocument closes the copy only when this is set.
  cv.Session.TempCopyCreated = true;
}

void CloseTemporaryCopy(Conversion& cv) {
  // The copy stops being the conversion's document before it is closed, so that Word's
  // DocumentBeforeClose handlers do not take this close for the user's.
  if (std::shared_ptr<word::Document> copy = std::move(cv.Doc)) {
    DropConversionDocument(cv);
    try {
      copy->Close(word::wd::wdDoNotSaveChanges);
    } catch (const std::exception& e) {
      // A copy that does not close is left to Word; nothing of the user's is in it.
      DebugOutError(u"Temporary copy not closed", e);
    }
  }
  std::error_code ec;
  // The file goes before the folder, so the now-empty folder can be removed.
  if (!cv.Session.TempCopyFileName.empty()) fs::remove(to_path(cv.Session.TempCopyFileName), ec);
  if (!cv.Session.TempCopyFolder.empty()) fs::remove(to_path(cv.Session.TempCopyFolder), ec);
  cv.Session.TempCopyFolder.clear();
}

void ReopenOriginalDocument(Conversion& cv, word::Application& app) {
  if (cv.Session.TempCopyCreated) CloseTemporaryCopy(cv);
  DropConversionDocument(cv);
  // The conversion worked on a copy beside the user's document, which is open as it was;
  // only a document that is gone is opened again from its file.
  const std::shared_ptr<word::Document> user = std::move(cv.UserDoc);
  // Nothing to do when no user document was kept or it is still open.
  if (!user || !user->is_closed()) return;
  if (!HasFolder(cv.RI.InputFileName)) return;
  try {
    word::OpenOptions options;
    options.ReadOnly = cv.Session.UserDocReadOnly;
    // Revert opens the document as it is on disk.
    options.Revert = true;
    app.Documents()->Open(cv.RI.InputFileName, options);
  } catch (const std::exception& e) {
    // The error text holds both the reopen message and the cause; RunConversionInWord's guard
    // catches it and shows sUnableToReopen.
    throw EConvertException(EngineMsgFmt("sUnableToReopen", {cv.RI.InputFileName}) + u"\r\n" +
                            EngineMsgFmt("sExceptionS", {from_utf8(e.what())}));
  }
}

bool CheckUnsavedDocuments(Conversion& cv, word::Application& app, bool flag, IConversionDialogs& dialogs) {
  // Once the conversion document is known to be saved, it stays counted as saved for later calls.
  cv.Session.DocumentSaved = cv.Session.DocumentSaved || flag;
  std::vector<std::shared_ptr<word::Document>> unsaved;
  for (const auto& d : app.Documents()->Enumerate().items) {
    // The conversion document counts as saved if it was already marked as saved; every other open
    // document counts only by its own Saved state.
    const bool saved = d == cv.Doc ? cv.Session.DocumentSaved || d->Saved() : d->Saved();
    if (!saved) unsaved.push_back(d);
  }
  if (unsaved.empty()) return true;
  std::u16string list;
  for (const auto& d : unsaved) list += u"\r\n" + d->FullName();
  const std::u16string caption = EngineMsgFmt("sProcessStart", {kProduct});
  const std::u16string text = EngineMsgFmt("sUnsavedDocumentsPrompt", {list, kProduct});
  // Anything but Yes stops the conversion without saving anything.
  if (dialogs.MessageBox(text, caption, kMbYesNo | kMbIconQuestion) != kIdYes) return false;
  for (const auto& d : unsaved) {
    try {
      d->Save();
      if (d == cv.Doc) {
        // Saving may give the document a new full name, so the input name and the encoding are
        // taken again for both records.
        cv.RI.InputFileName = cv.Stat->InputFileName = d->FullName();
        cv.RI.OutputEncoding = cv.Stat->OutputEncoding = cv.opt().OutputEncoding;
      }
    } catch (const std::exception& e) {
      // A save error is shown, but the Saved test below decides: the first document still unsaved
      // stops the loop and returns false, and the ones after it are not saved.
      dialogs.MessageBox(EngineMsgFmt("sExceptionWhileSavingS", {d->FullName(), from_utf8(e.what())}), caption,
                         kMbIconError);
    }
    if (!d->Saved()) {
      dialogs.MessageBox(EngineMsgFmt("sDocumentStillUnsavedS", {d->FullName()}), caption, kMbIconError);
      return false;
    }
  }
  return true;
}

int RunConversionInWord(word::Application& app, IConversionDialogs& dialogs, ConversionRun& run) {
  Conversion& cv = run.Record();
  TWordOptionsState saved;
  const bool documentMode = cv.Mode == ConversionMode::Document;
  // Whatever happens, Word is shown again, the copy goes, the user's document
  // comes back and Word's settings are restored.
  ScopeGuard restore([&] {
    try {
      app.SetVisible(true);
      cv.Requests->close();
    } catch (const std::exception& e) {
      DebugOutError(u"Word not shown again, or the request events not closed", e);
    }
    // In selection mode Word's options were not changed and no copy was made, so showing Word
    // again and closing the request events is all that is undone.
    if (!documentMode) return;
    try {
      ReopenOriginalDocument(cv, app);
    } catch (...) {
      try {
        dialogs.MessageBox(EngineMsgFmt("sUnableToReopen", {cv.RI.InputFileName}), EngineMsg("sErrorRestoring"),
                           kMbIconError);
      } catch (const std::exception& e) {
        DebugOutError(u"Unable to reopen the original document", e);
      }
    }
    try {
      RestoreWordOptions(saved, app);
    } catch (...) {
      try {
        dialogs.MessageBox(EngineMsg("sUnableToRestoreOptions"), EngineMsg("sErrorRestoring"), kMbIconError);
      } catch (const std::exception& e) {
        DebugOutError(u"Unable to restore Word's options", e);
      }
    }
  });
  if (documentMode) {
    RememberWordOptions(saved, app);
    SetWordOptionsForConversion(cv, app);
  }
  // The request events exist before Word is hidden and before the run, so the interruption check
  // below can already read them.
  cv.Requests->create();
  app.SetVisible(false);
  DebugOut(u"Start conversion: " + (cv.Doc ? cv.Doc->FullName() : std::u16string()));
  const auto started = std::chrono::steady_clock::now();
  // The object model's long steps (counting pages, say) see the requests too.
  const word::InterruptionScope interruption([requests = cv.Requests] { RequestCheck(*requests); });
  const int result = run.Run();
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  DebugOut(u"Conversion time: " + from_utf8(std::to_string(elapsed)) + u" ms");
  // Reached only when the run returns; if it throws, its collected errors are not listed here and
  // the guard still restores Word.
  ShowConversionErrors(cv, dialogs);
  return result;
}

namespace {

// The interactive command's own steps inside the set-up: the per-user options, then
// (with the document's values in them) the options dialog and the unsaved documents.
class InteractiveSetupSteps final : public IConversionSetupSteps {
 public:
  InteractiveSetupSteps(IConversionDialogs& dialogs, word::Application& app, std::shared_ptr<word::Document> document,
                        ConversionMode mode, bool documentSaved)
      : dialogs_(dialogs), app_(app), document_(std::move(document)), mode_(mode), documentSaved_(documentSaved) {}

  // The main per-user options are always loaded here, in document mode, even for a selection
  // conversion.
  void NamesSet(ConversionRun&, TOpt& options) override { dialogs_.LoadOptions(ConversionMode::Document, options); }

  bool DocumentRead(ConversionRun& run, TOpt& options) override {
    // A selection conversion skips the head; the selection options are then read over the main
    // options loaded in NamesSet.
    if (mode_ == ConversionMode::Selection) {
      options.HTMLTemplate.SkipHead = true;
      dialogs_.LoadOptions(ConversionMode::Selection, options);
    }
    if (mode_ == ConversionMode::Selection && document_) SelectWholeRowsAtTableEdges(*document_);
    // With no document the user is told to open one, and returning false stops the set-up.
    if (!document_) {
      dialogs_.MessageBox(EngineMsg("sOpenDoc"), kProduct, kMbOk);
      return false;
    }
    ClearOuterMetaValues(run.Record());
    if (mode_ == ConversionMode::Document) {
      // Cancelling the options dialog stops the set-up; the options are saved once the dialog is
      // confirmed.
      if (!dialogs_.ShowOptionsDialog(options, run.Record().RI)) return false;
      try {
        dialogs_.SaveOptions(options);
      } catch (const std::exception& e) {
        // An error while saving the options is reported, but the conversion goes on with the
        // options as they stand.
        run.Report(ReportKind::Processing, EngineMsgFmt("sErrorSavingOptions", {from_utf8(e.what())}));
      }
      if (!CheckUnsavedDocuments(run.Record(), app_, documentSaved_, dialogs_)) return false;
    }
    return true;
  }

 private:
  IConversionDialogs& dialogs_;
  word::Application& app_;
  const std::shared_ptr<word::Document> document_;
  const ConversionMode mode_;
  const bool documentSaved_;
};

}  // namespace

int ConvertDocumentInteractive(const std::shared_ptr<word::Document>& document, bool documentSaved,
                               word::Application& app, std::uint32_t* codePageOut, ConversionMode mode,
                               std::string* outputStream, IConversionDialogs& dialogs,
                               images::RenderPools* renderPools) {
  // result stays -1 unless the conversion runs, and the reset guard clears the conversion context
  // on every way out of this function.
  ConversionGuard guard;
  Conversion cv;
  int result = -1;
  ScopeGuard reset([&cv] { ResetConversionContext(cv, nullptr, false); });
  try {
    ConversionRequest request;
    request.document = document;
    request.app = &app;
    request.mode = mode;
    request.selectionOutput = outputStream;
    request.documentSaved = documentSaved;
    request.clearUserMetaValues = true;
    request.services.prompts = &dialogs;
    request.services.showProgress = true;
    request.services.renderPools = renderPools;
    InteractiveSetupSteps steps(dialogs, app, document, mode, documentSaved);
    ConversionRun run(cv, std::move(request), nullptr, &steps);
    if (!run.Ready()) return -1;
    // The code page is written after the set-up has settled the options, before the document is
    // converted.
    if (codePageOut) *codePageOut = run.Options().OutputEncoding;
    result = RunConversionInWord(app, dialogs, run);
  } catch (const ERequestException&) {
    // Cancel, time-out and skip end the command silently.
  } catch (const EOutputFilesAlreadyExist&) {
    // The user, or the options, chose to keep the existing output: nothing to say.
  } catch (const EConvertException& e) {
    ShowConversionErrorBox(e, dialogs);
  }
  return result;
}

}  // namespace brv
