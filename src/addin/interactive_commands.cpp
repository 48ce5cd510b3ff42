// The interactive commands of the automation object: what the ribbon, the menu and the
// command bar run on the active document, its selection and the desktop.
#include <cerrno>
#include <filesystem>

#include "addin/brenvolta_stub.h"
#include "addin/clipboard_text.h"
#include "addin/common_objects.h"
#include "addin/conversion_dialogs.h"
#include "addin/filename_markers.h"
#include "addin/interfaces/addin_windows.h"
#include "addin/interfaces/desktop_services.h"
#include "addin/interfaces/identities.h"
#include "addin/web_updater.h"
#include "base/messages.h"
#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/entry.h"
#include "engine/images/render_pool.h"
#include "engine/naming/filename_marker.h"
#include "options/options_files.h"
#include "options/settings.h"
#include "platform/app_data.h"
#include "platform/com/addin_framework.h"
#include "platform/files.h"
#include "platform/install_layout.h"
#include "platform/strings.h"
#include "services/progress.h"
#include "services/request_events.h"
#include "word/word.h"

namespace brv {

using namespace com;

namespace {

namespace fs = std::filesystem;

// Caption of most message boxes the commands show.
const char16_t kCaption[] = u"Brenvolta";

// Word's units and directions the commands use.
constexpr std::int32_t wdParagraph = 4, wdTable = 15;
// Directions passed to Collapse: to the end when inserting a marker after the selection, to the
// start when moving the caret onto a chosen marker.
constexpr std::int32_t wdCollapseEnd = 0, wdCollapseStart = 1;

// The folder of the programs installed with this library.
std::string ProgramFolder() { return ThisInstallLayout().programs.string(); }

// The terminal program of the desktop (Debian's alternative names the user's choice).
std::string TerminalProgram() {
  // Tried in this order and the first regular file wins, so the system's chosen terminal comes
  // before the fixed fallbacks.
  for (const char* file : {"/usr/bin/x-terminal-emulator", "/usr/bin/gnome-terminal", "/usr/bin/konsole",
                           "/usr/bin/xfce4-terminal", "/usr/bin/xterm"}) {
    std::error_code ec;
    // The error_code overload makes a failed check count as absent instead of throwing.
    if (fs::is_regular_file(file, ec)) return file;
  }
  // Empty when none was found; the batch command then names the program in a message instead of
  // starting it.
  return {};
}

// Message texts are UTF-16, so error codes are turned into decimal text this way, e.g. 2 gives
// u"2".
std::u16string Number(long long n) { return from_utf8(std::to_string(n)); }

}  // namespace

// Both lookups may give null, and every caller checks the result before using it.
std::shared_ptr<word::Application> TBrenvoltaStub::word_application() const {
  return native_application<word::Application>(word_.get(), kWordApplicationTypeKey);
}

std::shared_ptr<IDesktopServices> TBrenvoltaStub::desktop() const {
  return native_application<IDesktopServices>(word_.get(), kDesktopServicesTypeKey);
}

// Each successful call also installs the progress view factory and the Word host report, so any
// command that reaches the windows sets them up again.
IAddInWindows* TBrenvoltaStub::windows() {
  std::u16string error = u"no window library";
  // services_.windows may overwrite error with its own reason; the default text is what the
  // message shows when the service itself is absent.
  IAddInWindows* w = services_.windows ? services_.windows(error) : nullptr;
  if (!w) {
    if (auto d = desktop()) d->message_box(msg_fmt("sNoDesktop", {error}), kCaption, kMbIconError);
    return nullptr;
  }
  // The local progress sinks of conversions and searches show their windows from now on.
  SetProgressViewFactory([w](IProgressControl& control) { return w->create_progress_view(control); });
  // The Word host that the system report names: this program, running the add-in.
  if (auto app = word_application()) {
    TWordHostInfo host;
    host.VersionNumber = app->Version();
    host.Found = true;
    host.Default = true;
    // The add-in runs inside the host's process: its width is the host's. (The program
    // file test reads Windows images only.)
    host.Is64Bit = sizeof(void*) == 8;
    w->set_word_host({host});
  }
  return w;
}

// Without a desktop the report falls back to the services' own crash hook; with neither, nothing
// is shown.
void TBrenvoltaStub::ReportCrash(const std::u16string& text) {
  // The crash report box carries the product's title.
  if (auto d = desktop()) d->report_crash(AppData().Title, text);
  else if (services_.report_crash) services_.report_crash(text);
}

// Checked first by the marker commands, which need a connected Word before any lookup.
void TBrenvoltaStub::RequireWord() const {
  if (!word_) throw ComError(E_FAIL, u"Word is not connected (ConnectTo has not run)");
}

// ---- Steps the commands share ----

std::shared_ptr<word::Template> TBrenvoltaStub::FindDocumentByWindowCaption() {
  // Used when a window of type 1 has no readable document: the window title without the host's
  // suffix is looked up among Word's templates by name.
  auto d = desktop();
  auto app = word_application();
  if (!d || !app) return nullptr;
  const std::u16string title = d->active_window_title();
  const std::u16string_view suffix = kHostTitleSuffix;
  // At least one character must precede the suffix, so a title that is only the suffix finds no
  // template.
  if (title.size() < suffix.size() + 1 || title.compare(title.size() - suffix.size(), suffix.size(), suffix) != 0)
    return nullptr;
  const std::u16string name = title.substr(0, title.size() - suffix.size());
  auto templates = app->Templates();
  // Word collections are 1-based, hence the loop from 1 to Count() inclusive.
  for (int i = 1; i <= templates->Count(); ++i) {
    auto t = templates->Item(i);
    if (t->Name() == name) return t;
  }
  return nullptr;
}

// Fills document with the active window's document, or with a template reopened as a document
// after the user agrees. Returns false after telling the user why.
bool TBrenvoltaStub::GetActiveDocument(std::shared_ptr<word::Document>& document, bool selection) {
  document.reset();
  auto d = desktop();
  // Without a desktop every box answers No, so the save-and-reopen question is declined and error
  // boxes are skipped.
  auto box = [&](const std::u16string& text, int flags) { return d ? d->message_box(text, kCaption, flags) : kIdNo; };
  std::shared_ptr<word::Template> found_template;
  try {
    auto app = word_application();
    if (!app) throw std::runtime_error("Word is not connected");
    auto window = app->ActiveWindow();
    if (window->Type() == 0) {
      document = window->Document();
    } else if (window->Type() == 1) {
      try {
        document = window->Document();
      } catch (const std::exception&) {
        document.reset();
      }
      if (!document) found_template = FindDocumentByWindowCaption();
    }
    if (document) return true;
    if (found_template) {
      // A selection command cannot work on a template's window, so it gets an error instead of the
      // offer to reopen.
      if (selection) {
        box(msg("sOpenDocType"), kMbIconError);
        return false;
      }
      if (box(msg("sSaveTemplateReopen"), kMbYesNo | kMbIconQuestion) != kIdYes) return false;
      if (!found_template->Saved()) found_template->Save();
      document = found_template->OpenAsDocument();
      if (document) return true;
    }
  } catch (const std::exception&) {
    // Any failure of the object model lands here and ends in the same "open a document" error as
    // finding none.
    document.reset();
  }
  box(msg("sOpenDoc"), kMbIconError);
  return false;
}

// Returns false only when the user declines; otherwise the selection may have been widened to its
// whole table.
bool TBrenvoltaStub::ConfirmTableCellSelection(word::Document& document) {
  auto selection = document.ActiveWindow()->Selection();
  int cells = 0;
  try {
    cells = selection->Cells()->Count();
  } catch (const std::exception&) {
    cells = 0;
  }
  // A selection of fewer than two cells, or one whose cells cannot be counted, needs no question.
  if (cells < 2) return true;
  int table_cells = 0;
  try {
    table_cells = selection->Tables()->Item(1)->Range()->Cells()->Count();
  } catch (const std::exception&) {
    return true;
  }
  // E.g. 3 selected cells of a 12-cell table lead to the question, while all 12 pass; a table that
  // cannot be read also passes.
  if (cells >= table_cells) return true;
  auto d = desktop();
  const int answer = d ? d->message_box(msg("sSelectionSeveralCells"), msg("sCellsProblem"), kMbOkCancel | kMbIconQuestion)
                       : kIdCancel;
  if (answer != kIdOk) return false;
  selection->Expand(wdTable);
  return true;
}

// Shared by the document and selection commands; true only when the interactive conversion
// returned 0.
bool TBrenvoltaStub::ConvertForAddIn(IAutomationServer*, ConversionMode mode, std::uint32_t* code_page,
                                     std::string* stream) {
  std::shared_ptr<word::Document> document;
  if (!GetActiveDocument(document, mode == ConversionMode::Selection)) return false;
  auto app = word_application();
  if (!app) return false;
  // Read before the selection is expanded and the conversion starts, then handed to the
  // conversion.
  const bool saved = document->Saved();
  if (mode == ConversionMode::Selection) {
    // Selections are widened to whole paragraphs before the table check and the conversion.
    document->ActiveWindow()->Selection()->Expand(wdParagraph);
    if (!ConfirmTableCellSelection(*document)) return false;
  }
  // The progress window and the options dialog come from the windows library; a
  // conversion still runs without them.
  std::u16string ignored;
  // Unlike windows(), a missing window library is not reported here, since the conversion falls
  // back to the saved options.
  IAddInWindows* w = services_.windows ? services_.windows(ignored) : nullptr;
  if (w) SetProgressViewFactory([w](IProgressControl& control) { return w->create_progress_view(control); });
  InteractiveDialogs dialogs(desktop(), w);
  // Created on first use and kept by the stub for later conversions.
  if (!render_pools_) render_pools_ = std::make_shared<images::RenderPools>();
  return ConvertDocumentInteractive(document, saved, *app, code_page, mode, stream, dialogs, render_pools_.get()) == 0;
}

bool TBrenvoltaStub::ConfirmUpdateInstall() {
  auto app = word_application();
  // Without Word there are no documents to save, so installing may go ahead.
  if (!app) return true;
  InteractiveDialogs dialogs(desktop(), nullptr);
  // No conversion runs: none of the documents is a conversion's.
  Conversion none;
  return CheckUnsavedDocuments(none, *app, false, dialogs);
}

void TBrenvoltaStub::QuitAfterUpdateStart() {
  if (auto d = desktop()) d->request_quit();
}

// ---- The commands ----

HRESULT TBrenvoltaStub::SaveActiveDocumentAsHTML(IAutomationServer* add_in) {
  try {
    // The result is ignored; exceptions become crash reports, and the command still returns S_OK.
    ConvertForAddIn(add_in, ConversionMode::Document, nullptr, nullptr);
  } catch (const std::exception& e) {
    ReportCrash(exception_message(e));
  }
  return S_OK;
}

bool TBrenvoltaStub::ConvertSelection(IAutomationServer* add_in, std::string& html, std::uint32_t& code_page) {
  std::shared_ptr<word::Document> document;
  // Succeeds only with an active document fit for a selection and a conversion that returned 0;
  // html and code_page then hold its output.
  return GetActiveDocument(document, true) && ConvertForAddIn(add_in, ConversionMode::Selection, &code_page, &html);
}

HRESULT TBrenvoltaStub::CopySelectionToClipboard(IAutomationServer* add_in) {
  try {
    std::string stream;
    std::uint32_t code_page = 0;
    if (!ConvertSelection(add_in, stream, code_page)) return S_OK;
    auto d = desktop();
    if (!d) return S_OK;
    // ClipboardTextFromOutput reads the output in its code page before it goes on the clipboard.
    if (!d->set_clipboard_text(ClipboardTextFromOutput(stream, code_page), true)) {
      d->message_box(msg("sUnableToOpenClpb"), msg("sBrenvoltaError"), kMbIconError);
      return S_OK;
    }
    d->message_box(msg("sSelHTMLCode") + u"\r\n" + msg("sCopiedToClpb"), msg("sBrenvoltaOk"), kMbIconInformation);
  } catch (const std::exception& e) {
    ReportCrash(exception_message(e));
  }
  return S_OK;
}

HRESULT TBrenvoltaStub::OnEditSelectionHTML(IAutomationServer* add_in) {
  try {
    std::shared_ptr<word::Document> document;
    if (!GetActiveDocument(document, true)) return S_OK;
    auto d = desktop();
    std::string stream;
    std::uint32_t code_page = 0;
    // Any failure of the selection's conversion gets this one error box, which the copy command
    // does not show.
    if (!ConvertSelection(add_in, stream, code_page)) {
      if (d) d->message_box(msg("sErrorSelectionConv"), kCaption, kMbIconError);
      return S_OK;
    }
    // The same text goes on the clipboard as well, read in its own encoding.
    if (d) d->set_clipboard_text(ClipboardTextFromOutput(stream, code_page), false);
    // Asked only after the clipboard copy, so the HTML stays available when the viewer cannot be
    // shown.
    IAddInWindows* w = windows();
    if (!w) return S_OK;
    IAddInWindows::ViewerRequest request;
    request.html = std::move(stream);
    request.code_page = code_page;
    request.title = u"(Selected text)";
    request.options_file = DataFolderFile(kOptionsFileName);
    // The viewer's own update command runs this stub's update check.
    request.check_for_updates = [this] { OnCheckForUpdates(); };
    // Kept for the update check, whose install step asks this function first and stops when it
    // returns false.
    request.set_update_permission = [this](std::function<bool()> check) { viewer_update_permission_ = std::move(check); };
    // A false result means the viewer window could not be shown; the message points to the
    // clipboard copy instead.
    if (!w->show_result_viewer(request) && d)
      d->message_box(msg_fmt("sWindowNotAvailable", {msg("sMenuEditSelectedHTMLCode")}) + u"\r\n" +
                         msg("sSelHTMLCode") + u" " + msg("sCopiedToClpb"),
                     kCaption, kMbIconInformation);
  } catch (const std::exception& e) {
    ReportCrash(exception_message(e));
  }
  return S_OK;
}

HRESULT TBrenvoltaStub::OnSelectionOptions() {
  try {
    auto d = desktop();
    // The options a selection is converted with, read as a selection's conversion reads
    // them: the document's options without the head, then those kept for selections. A
    // file that cannot be read is said on the desktop.
    InteractiveDialogs loader(d, nullptr);
    {
      TOpt options;
      loader.LoadOptions(ConversionMode::Document, options);
      options.HTMLTemplate.SkipHead = true;
      loader.LoadOptions(ConversionMode::Selection, options);
    }
    TSettings& settings = loader.Settings();
    IAddInWindows* w = windows();
    if (!w) return S_OK;
    std::string ini;
    // The current options are written to ini text, the form the options dialog edits.
    WriteProgramOptions(settings.CurrentOpt(), ini, kOptionsSection, true);
    // Copy kept to tell an edit from an untouched cancel.
    const std::string before = ini;
    // An empty optional means the dialog could not be shown, false means cancelled and true means
    // confirmed.
    const std::optional<bool> confirmed = w->show_options_dialog(3, ini, nullptr);
    if (!confirmed) {
      if (d) d->message_box(msg_fmt("sWindowNotAvailable", {msg("sMenuSelectionConvOptions")}), kCaption, kMbIconInformation);
      return S_OK;
    }
    // Cancelled, the options are kept only when the alt-text rules were edited meanwhile.
    if (!*confirmed && ini == before) return S_OK;
    // The edited text is parsed back over the current options before they are saved to the
    // selection file.
    ReadProgramOptions(settings.CurrentOpt(), IniBytesToMemIni(ini), kOptionsSection);
    try {
      SaveOptionsAfterDialog(settings, TOpt::StaticClassInfo(), kSelectionSection, kSelectionFileName);
    } catch (const std::exception& e) {
      const std::u16string text = msg_fmt("sErrorSavingOptions", {exception_message(e)});
      if (d) d->message_box(text, msg("sBrenvoltaError"), kMbIconError);
    }
  } catch (const std::exception& e) {
    ReportCrash(exception_message(e));
  }
  return S_OK;
}

HRESULT TBrenvoltaStub::InsertFilenameMarker() {
  return safe_call([&] {
    RequireWord();
    std::shared_ptr<word::Document> document;
    if (!GetActiveDocument(document, true)) return;
    IAddInWindows* w = windows();
    if (!w) return;
    int kind = 0;
    std::u16string name;
    // A cancelled marker dialog inserts nothing.
    if (!w->ask_filename_marker(kind, name, false)) return;
    auto selection = document->ActiveWindow()->Selection();
    // Collapsing to the end puts the new field after the selection instead of replacing the
    // selected text.
    selection->Collapse(wdCollapseEnd);
    // A private-type field with the code from MakeMarkerFieldCode is the form
    // CollectFilenameMarkers looks for and parses.
    document->Fields()->Add(selection->Range(), kPrivateFieldType, MakeMarkerFieldCode(kind, name), false);
  }, u"TBrenvoltaStub");
}

HRESULT TBrenvoltaStub::GoToFilenameMarker() {
  return safe_call([&] {
    RequireWord();
    std::shared_ptr<word::Document> document;
    if (!GetActiveDocument(document, true)) return;
    IAddInWindows* w = windows();
    if (!w) return;
    auto d = desktop();
    std::vector<FilenameMarker> markers;
    // Returns when the user stopped the search; an empty list is reported only after a search that
    // ran to its end.
    if (!CollectFilenameMarkers(*document, markers, true, d.get())) return;
    if (markers.empty()) {
      if (d) d->message_box(msg("sNoFilenameMarkers"), kCaption, kMbIconError);
      return;
    }
    int chosen = -1;
    // The chosen index is checked against the list before use, so a cancelled or out-of-range
    // choice does nothing; the first marker's kind is the dialog's starting kind.
    if (!w->select_filename_marker(markers, markers.front().kind, false, chosen) || chosen < 0 ||
        chosen >= static_cast<int>(markers.size()))
      return;
    auto window = document->ActiveWindow();
    auto selection = window->Selection();
    // position is the selection start recorded while the field code was selected; collapsing to
    // the start leaves the caret there.
    selection->SetStart(markers[static_cast<std::size_t>(chosen)].position);
    selection->Collapse(wdCollapseStart);
    window->ScrollIntoView(selection->Range(), true);
  }, u"TBrenvoltaStub");
}

HRESULT TBrenvoltaStub::OnLaunchBatchConverter() {
  return safe_call([&] {
    auto d = desktop();
    // Without a desktop no error box could be shown, so the failure goes out as a COM error.
    if (!d) throw ComError(E_FAIL, u"No desktop to start the batch converter on");
    const std::string folder = ProgramFolder();
    // An empty program folder gives an empty path, which is reported below as ENOENT.
    const std::string program = folder.empty() ? std::string() : folder + "/brenvolta";
    auto failed = [&](int code) {
      d->message_box(msg("sErrorExecutingBrenvolta") + u"\r\n" + msg("sErrorCode") + u": " + Number(code) + u"\r\n" +
                         msg("sCheckReg"),
                     msg("sBrenvoltaError"), kMbIconError);
    };
    std::error_code ec;
    // A missing program is reported with ENOENT as its error code.
    if (program.empty() || !fs::is_regular_file(program, ec)) return failed(ENOENT);
    // A command-line program: it is opened in a terminal, in its own folder.
    const std::string terminal = TerminalProgram();
    if (terminal.empty()) {
      d->message_box(msg_fmt("sBatchConverterIsConsole", {from_utf8(program)}), kCaption, kMbIconInformation);
      return;
    }
    // The terminal is started with no arguments and the program folder as its working directory; a
    // non-zero result is shown as the error code.
    if (const int code = d->start_program(terminal, {}, folder); code != 0) failed(code);
  }, u"TBrenvoltaStub");
}

HRESULT TBrenvoltaStub::OnHomepage() {
  return safe_call([&] {
    auto d = desktop();
    const std::u16string url = AppData().HomePageUrl;
    // With no desktop nothing happens; a failed open shows the URL that was tried.
    if (d && !d->open_url(url)) d->message_box(msg_fmt("sUnableToOpen", {url}), kCaption, kMbIconError);
  }, u"TBrenvoltaStub");
}

HRESULT TBrenvoltaStub::OnEmailSupport() {
  return safe_call([&] {
    auto d = desktop();
    // The mailto link carries the product name as its subject; the extra hint is added when it
    // cannot be opened.
    const std::u16string url = u"mailto:" + AppData().SupportEmail + u"?subject=Brenvolta";
    if (d && !d->open_url(url))
      d->message_box(msg_fmt("sUnableToOpen", {url}) + u"\r\n" + msg("sCheckMailto"), kCaption, kMbIconError);
  }, u"TBrenvoltaStub");
}

HRESULT TBrenvoltaStub::OnHelp() {
  return safe_call([&] {
    // Help is shown through the desktop; without one the command does nothing.
    if (auto d = desktop()) TCommonObjects::instance().OnHelpRequest(0, *d);
  }, u"TBrenvoltaStub");
}

HRESULT TBrenvoltaStub::OnAbout() {
  return safe_call([&] {
    IAddInWindows* w = windows();
    if (!w) return;
    // A false result means the about box could not be shown, and the desktop says so.
    if (!w->show_about_box())
      if (auto d = desktop()) d->message_box(msg_fmt("sWindowNotAvailable", {msg("sMenuAbout")}), kCaption, kMbIconInformation);
  }, u"TBrenvoltaStub");
}

HRESULT TBrenvoltaStub::OnCheckForUpdates() {
  return safe_call([&] {
    IAddInWindows* w = windows();
    if (!w) return;
    // The shared updater gets the hooks for this check only: unsaved documents are offered
    // for saving before the new version is handed over, and Word ends once it was.
    TWebUpdater& updater = TCommonObjects::instance().Updater();
    // Before installing, the viewer's permission must agree when one was set, and then unsaved
    // documents are offered for saving; either step can stop the install.
    updater.OnBeforeInstall = [this](TWebUpdater&) {
      if (viewer_update_permission_ && !viewer_update_permission_()) return false;
      return ConfirmUpdateInstall();
    };
    // Once the installer has started, Word is asked to quit.
    updater.OnInstallerStarted = [this](TWebUpdater&) { QuitAfterUpdateStart(); };
    std::optional<bool> ran;
    try {
      ran = w->run_update_check([&updater](IUpdaterUi& ui) { updater.RunCheck(ui, true); });
    } catch (...) {
      // The hooks capture this stub, so they are cleared on both paths and the shared updater
      // never keeps them past this call.
      updater.OnBeforeInstall = nullptr;
      updater.OnInstallerStarted = nullptr;
      throw;
    }
    updater.OnBeforeInstall = nullptr;
    updater.OnInstallerStarted = nullptr;
    // An empty result means the update window could not be shown.
    if (!ran)
      if (auto d = desktop())
        d->message_box(msg_fmt("sWindowNotAvailable", {msg("sMenuCheckForUpdates")}), kCaption, kMbIconInformation);
  }, u"TBrenvoltaStub");
}

HRESULT TBrenvoltaStub::DocumentBeforeClose(const std::shared_ptr<word::Document>& document, bool* cancel) {
  // E_POINTER is returned before anything else when there is no place for the answer.
  if (!cancel) return E_POINTER;
  return safe_call([&] { AnswerDocumentBeforeClose(document, *cancel, desktop().get()); }, u"TBrenvoltaStub");
}

void AnswerDocumentBeforeClose(const std::shared_ptr<word::Document>& document, bool& cancel,
                               IDesktopServices* desktop) {
  // Only the document being converted is held open; other documents close without a question.
  if (!document || document != ConvertingDocument()) return;
  // The document stays open while its conversion runs, also when a request is already
  // on its way (the conversion would otherwise go on with a closed document); such a
  // request needs no question. The events are looked at without the request check's
  // pause wait: a paused conversion must still be asked about.
  cancel = true;
  // The snapshot reads the events directly, since the usual check would wait while a conversion is
  // paused.
  const auto events = RequestEvents::interactive()->snapshot();
  for (auto i : {reAbort, reTimeout, reSkip})
    if (events[i] && events[i]->is_set()) return;
  // The second button, No, is the default. Without a desktop the answer is No, so the close is
  // cancelled and the conversion goes on.
  const int answer = desktop ? desktop->message_box(msg("sAbortProcessPrompt"), u"Brenvolta",
                                                    kMbYesNoCancel | kMbIconWarning | kMbDefButton2)
                             : kIdNo;
  // Yes requests the abort; the close is still cancelled this time.
  if (answer == kIdYes) RequestEvents::interactive()->set_abort_request();
}

}  // namespace brv
