/*
 * Hosts a text editor widget that opens, edits and saves one file at a time, with menus, search,
 * encoding changes and a watch for changes made to the file from outside. BuildMenus creates the
 * menu and context-menu actions once, and their enabled states follow the editor through
 * UpdateReadOnlyState, UpdatePasteState and UpdatePopupStates. LoadFile, LoadText and CloseFile
 * replace the text under the loading_ flag so that edSourceCodeChange does not count the
 * replacement as an edit; modified_ then drives the save prompts in QuerySaveChanges and OpenFile.
 * SetEditedFileName keeps the file monitor on the current name. An outside change is handled at
 * once when the window is active, or else when the owner window is activated again. Dialogs,
 * messages and shell calls go through IEditorServices, and the owner hears of changes through
 * optional callbacks such as OnEditedFileChanged and SignalInconsistency.
 */
#include "ui/editor/editor_frame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QMimeData>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstring>
#include <system_error>

#include "platform/files.h"
#include "services/codepages.h"
#include "base/messages.h"
#include "options/statistics.h"
#include "ui/app/caption_translator.h"
#include "ui/editor/editor_messages.h"
#include "ui/editor/editor_settings.h"
#include "ui/editor/editor_text.h"
#include "ui/editor/syn_edit_objects.h"

namespace brv {

namespace {

// Shown read-only in place of text when no file is open and the editor is not editable.
const char16_t kCloseHint[] = u"Use context menu to open file to edit...";

// Takes the extension of the file name part only and lowers ASCII letters, so "Page.HTML" gives
// ".html" and a name without a dot gives an empty string.
std::u16string LowerExtension(const std::u16string& file) {
  const std::u16string name = ExtractFileName(file);
  const size_t dot = name.rfind(u'.');
  std::u16string ext = dot == std::u16string::npos ? std::u16string() : name.substr(dot);
  for (auto& c : ext)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return ext;
}

std::u16string OpenErrorText(const std::u16string& file, int err) {
  const std::string reason = std::system_category().message(err);
  // The system message is widened one char at a time into UTF-16.
  return u"Cannot open file \"" + file + u"\". " + std::u16string(reason.begin(), reason.end());
}

std::u16string Utf16Of(const char* text) {
  const QString s = QString::fromUtf8(text);
  return s.toStdU16String();
}

}  // namespace

// The editor is created and configured before BuildMenus, because the menu connections target it;
// CloseFile(false) at the end starts the frame read-only with the hint text.
TfrmEditor::TfrmEditor(TSynEditObjects& objects, IEditorServices& services, QWidget* parent)
    : QWidget(parent), objects_(objects), services_(services), file_monitor_(this) {
  MarkAddInWindow(this);
  RegisterEditorMessages();
  edSourceCode = new TSynEdit(this);
  edSourceCode->setObjectName(QStringLiteral("edSourceCode"));
  edSourceCode->SetHighlighters(objects_.Highlighters());
  // Typed or pasted text passes only if the current encoding can hold it.
  edSourceCode->SetInputFilter([this](const std::u16string& text) { return CanEncodeText(text, encoding_); });
  edSourceCode->SetBeep([this] { services_.Beep(); });
  edSourceCode->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edSourceCode);
  BuildMenus();

  connect(edSourceCode, &QsciScintilla::textChanged, this, [this] { edSourceCodeChange(); });
  connect(edSourceCode, &QsciScintilla::selectionChanged, this, [this] { UpdateReadOnlyState(); });
  connect(edSourceCode, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { ContextMenu(p); });
  // The Paste item follows the clipboard's content even while the editor is untouched.
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdatePasteState(); });
  connect(&file_monitor_, &TFileMonitor::Changed, this, [this] { FileChangedOutside(); });

  // objects_ calls back whenever the shared search text changes, so Find Next stays enabled only
  // when there is something to find.
  objects_.AddEditor(edSourceCode, [this] { UpdateFindNextState(); });
  CloseFile(false);
}

TfrmEditor::~TfrmEditor() {
  // The event filter is removed from the owner window, if one is still hooked, before the frame
  // goes away.
  if (hooked_window_) hooked_window_->removeEventFilter(this);
  objects_.RemoveEditor(edSourceCode);
}

// ---- Menus ----

void TfrmEditor::BuildMenus() {
  // Shortcuts fire only while the focus is inside this frame, so several editor frames in one
  // window do not fight over the same keys; addAction makes the frame own each shortcut.
  auto make = [this](const char* text, QKeySequence keys = {}) {
    auto* a = new QAction(tr(text), this);
    if (!keys.isEmpty()) {
      a->setShortcut(keys);
      a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    addAction(a);
    return a;
  };
  miNew = make("New", QKeySequence(Qt::CTRL | Qt::Key_N));
  miOpen = make("&Open...", QKeySequence(Qt::CTRL | Qt::Key_O));
  // Recent Files, Exit and the context-only actions below are not added to the frame, so the frame
  // itself does not carry their shortcuts.
  miRecentFiles = new QAction(tr("Recent Files"), this);
  miSave = make("&Save", QKeySequence(Qt::CTRL | Qt::Key_S));
  miSaveAs = make("Save &As...", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_S));
  miSaveInEncoding = make("Save in another encoding...");
  miClose = make("Close", QKeySequence(Qt::CTRL | Qt::Key_F4));
  miExit = new QAction(tr("&Exit"), this);
  miExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
  miUndo = make("Undo", QKeySequence(Qt::CTRL | Qt::Key_Z));
  miRedo = make("Redo", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z));
  miCut = make("Cut", QKeySequence(Qt::CTRL | Qt::Key_X));
  miCopy = make("Copy", QKeySequence(Qt::CTRL | Qt::Key_C));
  miPaste = make("Paste", QKeySequence(Qt::CTRL | Qt::Key_V));
  miDelete = make("Delete");
  miSelectAll = make("Select All", QKeySequence(Qt::CTRL | Qt::Key_A));
  miFind = make("Find...", QKeySequence(Qt::CTRL | Qt::Key_F));
  miFindNext = make("Find Next", QKeySequence(Qt::Key_F3));
  miFindPrevious = make("Find Previous", QKeySequence(Qt::SHIFT | Qt::Key_F3));
  miReplace = make("Replace...", QKeySequence(Qt::CTRL | Qt::Key_R));
  miGoToLineNumber = make("Go to Line Number...", QKeySequence(Qt::CTRL | Qt::Key_G));

  // These items appear only in the source context menu pmEditSource.
  miOpenFile = new QAction(tr("&Open File..."), this);
  miSaveFile = new QAction(tr("&Save File"), this);
  miSaveFileAs = new QAction(tr("Save File &As..."), this);
  miViewBuiltIn = new QAction(tr("View HTML in the Built-In Browser"), this);
  miViewExternal = new QAction(tr("View HTML in the External Browser"), this);
  miOpenExternal = new QAction(tr("Open in the External Program"), this);
  miEditNext = make("Edit &Next Resulted File");
  miEditPrevious = make("Edit &Previous Resulted File", QKeySequence(Qt::CTRL | Qt::Key_P));

  miRecentFiles->setMenu(new QMenu(this));
  // A disabled placeholder, so the submenu is never shown empty.
  miRecentFiles->menu()->addAction(tr("(Empty)"))->setEnabled(false);

  mnuFile = new QMenu(tr("&File"), this);
  mnuFile->addActions({miNew, miOpen, miRecentFiles, miSave, miSaveAs, miSaveInEncoding, miClose});
  mnuFile->addSeparator();
  mnuFile->addAction(miExit);
  mnuEdit = new QMenu(tr("&Edit"), this);
  mnuEdit->addActions({miUndo, miRedo});
  mnuEdit->addSeparator();
  mnuEdit->addActions({miCut, miCopy, miPaste, miDelete, miSelectAll});
  mnuEdit->addSeparator();
  mnuEdit->addActions({miFind, miFindNext, miFindPrevious, miReplace, miGoToLineNumber});

  // The context menus show their twins' states when they pop up.
  pmEditor = new QMenu(this);
  // The context menus share the same QAction objects as the Edit menu, so one enable or disable
  // covers them all.
  pmEditor->addActions(mnuEdit->actions());
  pmEditSource = new QMenu(this);
  pmEditSource->addActions({miViewBuiltIn, miViewExternal, miOpenExternal});
  pmEditSource->addSeparator();
  pmEditSource->addActions({miOpenFile, miSaveFile, miSaveFileAs});
  pmEditSource->addSeparator();
  pmEditSource->addActions({miEditNext, miEditPrevious});
  pmEditSource->addSeparator();
  pmEditSource->addActions(mnuEdit->actions());

  // An empty name with editable set clears the editor into an empty writable text, after the usual
  // save question when the text is modified.
  connect(miNew, &QAction::triggered, this, [this] { OpenFile(u"", encoding_, nullptr, nullptr, false, true); });
  auto open = [this] {
    // Asks about unsaved changes before the dialog and then opens with force set, so OpenFile does
    // not ask again. For the same file, force also reloads it without the revert question.
    if (!QuerySaveChanges()) return;
    FileDialogSpec spec;
    spec.title = QStringLiteral("Select file to open in the built-in editor");
    spec.default_suffix = QStringLiteral("html");
    spec.filter = QStringLiteral(
        "HTML-files (*.htm;*.html;*.xhtml)|*.htm;*.html;*.xhtml|Cascading Stylesheets (*.css)|*.css|"
        "JavaScript files (*.js)|*.js|All files (*.*)|*.*");
    const std::u16string name = EditorOpenFileName(services_, this, spec);
    // An empty name means the dialog was cancelled.
    if (!name.empty()) OpenFile(name, encoding_, nullptr, nullptr, true, false);
  };
  connect(miOpen, &QAction::triggered, this, open);
  connect(miOpenFile, &QAction::triggered, this, open);
  // With no file name, SaveToFile falls through to Save As.
  auto save = [this] { SaveToFile(edited_file_, encoding_, false); };
  connect(miSave, &QAction::triggered, this, save);
  connect(miSaveFile, &QAction::triggered, this, save);
  connect(miSaveAs, &QAction::triggered, this, [this] { SaveAsWithEncoding(encoding_); });
  connect(miSaveFileAs, &QAction::triggered, this, [this] { SaveAsWithEncoding(encoding_); });
  connect(miSaveInEncoding, &QAction::triggered, this, [this] {
    std::uint32_t chosen = encoding_;
    // The text is saved only when an encoding was accepted in the dialog; encoding_ itself changes
    // only through the save.
    if (services_.SelectEncoding(this, chosen)) SaveAsWithEncoding(chosen);
  });
  // Closing offers to save first, so Ctrl+F4 never throws unsaved work away.
  connect(miClose, &QAction::triggered, this, [this] {
    if (QuerySaveChanges()) CloseFile(false);
  });
  connect(miExit, &QAction::triggered, this, [this] {
    // Exit does nothing unless the owner set a handler.
    if (OnExitClick) OnExitClick();
  });
  connect(miUndo, &QAction::triggered, edSourceCode, &QsciScintilla::undo);
  connect(miRedo, &QAction::triggered, edSourceCode, &QsciScintilla::redo);
  connect(miCut, &QAction::triggered, edSourceCode, &QsciScintilla::cut);
  connect(miCopy, &QAction::triggered, edSourceCode, &QsciScintilla::copy);
  connect(miPaste, &QAction::triggered, edSourceCode, &QsciScintilla::paste);
  connect(miSelectAll, &QAction::triggered, edSourceCode, [this] { edSourceCode->selectAll(true); });
  connect(miDelete, &QAction::triggered, this, [this] {
    if (edSourceCode->hasSelectedText()) edSourceCode->removeSelectedText();
  });
  connect(miFind, &QAction::triggered, this, [this] { ShowFindReplace(0); });
  connect(miReplace, &QAction::triggered, this, [this] { ShowFindReplace(1); });
  connect(miFindNext, &QAction::triggered, this, [this] { FindNext(false); });
  connect(miFindPrevious, &QAction::triggered, this, [this] { FindNext(true); });
  connect(miGoToLineNumber, &QAction::triggered, this, [this] { GoToLineNumber(); });
  // A named file is browsed from disk with its statistics; an unnamed text is browsed straight
  // from the editor's content.
  connect(miViewBuiltIn, &QAction::triggered, this, [this] {
    if (!edited_file_.empty()) {
      if (OnBrowseFile) OnBrowseFile(edited_file_, encoding_, stat_, sub_stat_);
    } else if (OnBrowseEditorContent) {
      OnBrowseEditorContent(edSourceCode);
    }
  });
  connect(miViewExternal, &QAction::triggered, this, [this] { ViewInExternalBrowser(); });
  connect(miOpenExternal, &QAction::triggered, this, [this] { OpenInExternalProgram(); });
  connect(miEditNext, &QAction::triggered, this, [this] { BrowseResult(true); });
  connect(miEditPrevious, &QAction::triggered, this, [this] { BrowseResult(false); });
  // Only pmEditSource refreshes these items as it opens; ContextMenu refreshes the shared edit
  // items before either menu is shown.
  connect(pmEditSource, &QMenu::aboutToShow, this, [this] { UpdatePopupStates(); });
}

void TfrmEditor::ContextMenu(const QPoint& pos) {
  UpdateReadOnlyState();
  // source_menu_ chooses between the source menu with file and browse items and the plain edit
  // menu.
  QMenu* menu = source_menu_ ? pmEditSource : pmEditor;
  menu->popup(edSourceCode->mapToGlobal(pos));
}

void TfrmEditor::UpdateReadOnlyState() {
  const bool writable = !edSourceCode->isReadOnly();
  const bool selection = edSourceCode->hasSelectedText();
  // The loop sets a baseline, and the next line narrows Save to a writable and modified text, so
  // the order matters.
  for (QAction* a : {miSave, miSaveAs, miSaveInEncoding, miClose}) a->setEnabled(writable);
  miSave->setEnabled(writable && modified_);
  miUndo->setEnabled(writable && edSourceCode->CanUndo());
  miRedo->setEnabled(writable && edSourceCode->CanRedo());
  miReplace->setEnabled(writable);
  miCut->setEnabled(writable && selection);
  miCopy->setEnabled(selection);
  miDelete->setEnabled(writable && selection);
  UpdatePasteState();
}

void TfrmEditor::UpdatePasteState() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  miPaste->setEnabled(!edSourceCode->isReadOnly() && data && data->hasText());
}

// Built-in viewing needs the HTML highlighter and either a saved file or a writable text; the
// read-only hint text is neither.
void TfrmEditor::UpdatePopupStates() {
  const bool html = edSourceCode->Highlighter() == THighlighterKind::hkMulti;
  const bool named = !edited_file_.empty();
  // Example: an unnamed HTML text that is still editable can be viewed built-in, but not in the
  // external browser.
  miViewBuiltIn->setEnabled(html && (named || !edSourceCode->isReadOnly()));
  miViewExternal->setEnabled(named && html);
  miOpenExternal->setEnabled(named);
  miSaveFile->setEnabled(modified_);
  miSaveFileAs->setEnabled(!edSourceCode->isReadOnly());
}

void TfrmEditor::UpdateFindNextState() {
  const bool has_text = !objects_.SearchReplaceSettings.SearchSettings.SearchText().empty();
  miFindNext->setEnabled(has_text);
  miFindPrevious->setEnabled(has_text);
}

// ---- Messages ----

void TfrmEditor::ShowError(const std::u16string& text) {
  EditorMessage(services_, this, text, kMbOk | kMbIconError);
}

int TfrmEditor::Ask(const std::u16string& text, int flags) {
  return EditorMessage(services_, this, text, kMbYesNoCancel | flags);
}

// ---- Opening, loading, closing ----

void TfrmEditor::OnEditFile(const std::u16string& file, std::uint32_t code_page, TStatistics* stat,
                            TStatistics* sub_stat) {
  // Opens without force, so unsaved changes are asked about first, and always read-only with
  // respect to the empty-name case.
  OpenFile(file, code_page, stat, sub_stat, false, false);
}

bool TfrmEditor::OnEditFileIfNotAlready(const std::u16string& file, std::uint32_t code_page, TStatistics* stat,
                                        TStatistics* sub_stat) {
  // The same file is not reloaded; the tab that holds the frame is brought forward and false is
  // returned.
  if (!file.empty() && file == edited_file_) {
    // Already here: bring the page that holds the editor forward.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
      // A tab widget's page sits inside the tab widget's internal stack, so the loop tests each
      // ancestor's grandparent and raises the page that the ancestor is.
      if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr)) {
        const int index = tabs->indexOf(w);
        if (index >= 0) {
          tabs->setCurrentIndex(index);
          break;
        }
      }
    }
    edSourceCode->setFocus();
    return false;
  }
  OpenFile(file, code_page, stat, sub_stat, false, false);
  // Returns true whenever a new open was attempted, whatever OpenFile decided.
  return true;
}

bool TfrmEditor::OpenFile(const std::u16string& file, std::uint32_t encoding, TStatistics* stat,
                          TStatistics* sub_stat, bool force, bool editable) {
  bool keep_text = false;
  if (modified_) {
    // Reopening the modified current file offers to revert. Yes reloads from disk, No keeps the
    // edited text, and Cancel stops; force counts as Yes.
    if (!edited_file_.empty() && !file.empty() && file == edited_file_) {
      int answer = kIdYes;
      if (!force) answer = Ask(msg_fmt("sRevertPrompt", {edited_file_}), kMbIconQuestion | kMbDefButton2);
      if (answer == kIdCancel) return false;
      keep_text = answer == kIdNo;
    } else if (!force && !QuerySaveChanges()) {
      return false;
    }
  }
  bool result = false;
  // The result is true whenever a load was started; LoadFile reports read errors itself.
  if (!file.empty() && !keep_text) {
    LoadFile(file, encoding, false);
    result = true;
  } else if (file.empty()) {
    CloseFile(editable);
  }
  // The statistics pointers are replaced even when the text was kept or nothing was loaded.
  stat_ = stat;
  sub_stat_ = sub_stat;
  return result;
}

void TfrmEditor::LoadFile(const std::u16string& file, std::uint32_t encoding, bool clear_stat) {
  std::string bytes;
  // On a read error only a message is shown; the editor, file name and flags stay unchanged.
  if (const int err = ReadFileToString(file, bytes); err != 0) {
    ShowError(OpenErrorText(file, err));
    return;
  }
  const TDecodedText decoded = DecodeEditorBytes(bytes, encoding);
  // loading_ keeps edSourceCodeChange from marking the new text as modified.
  loading_ = true;
  edSourceCode->setReadOnly(false);
  // The line-break style of the file is kept: mostly "\r\n" gives Windows line ends, mostly "\r"
  // gives Mac line ends, and anything else gives Unix line ends.
  edSourceCode->setEolMode(DominantLineBreak(decoded.Text) == u"\r\n" ? QsciScintilla::EolWindows
                           : DominantLineBreak(decoded.Text) == u"\r" ? QsciScintilla::EolMac
                                                                      : QsciScintilla::EolUnix);
  edSourceCode->SetText16(decoded.Text);
  // Clearing the undo history means the load itself cannot be undone back to the previous file.
  edSourceCode->ClearUndo();
  loading_ = false;
  SetEditedFileName(file);
  modified_ = false;
  // The encoding is taken from the decoded result rather than from the encoding that was asked
  // for.
  SetEncoding(decoded.Encoding);
  if (SignalInconsistency) SignalInconsistency(false);
  if (OnEditedFileChanged) OnEditedFileChanged();
  // OpenFile passes false here and sets the statistics itself afterwards.
  if (clear_stat) stat_ = sub_stat_ = nullptr;
  SetHighlighterByExtension(file);
  if (OnSetEditorFocus) OnSetEditorFocus();
  SetEditable(true);
  edSourceCode->setFocus();
  UpdateReadOnlyState();
}

void TfrmEditor::LoadText(const std::u16string& text, std::uint32_t encoding) {
  // The text is set as for a file but without a name; the HTML highlighter is always used, the
  // editor stays writable, and encoding_ is set directly without notifying the owner.
  loading_ = true;
  edSourceCode->setReadOnly(false);
  edSourceCode->SetText16(text);
  edSourceCode->ClearUndo();
  loading_ = false;
  SetEditedFileName(u"");
  modified_ = false;
  edSourceCode->SetHighlighter(THighlighterKind::hkMulti);
  encoding_ = encoding;
  if (SignalInconsistency) SignalInconsistency(false);
  UpdateReadOnlyState();
}

void TfrmEditor::CloseFile(bool editable) {
  // The name is cleared first, which also stops the file monitor.
  SetEditedFileName(u"");
  loading_ = true;
  edSourceCode->setReadOnly(false);
  // An editable close leaves an empty writable text, and a non-editable one shows the hint as
  // read-only.
  edSourceCode->SetText16(editable ? std::u16string() : std::u16string(kCloseHint));
  edSourceCode->ClearUndo();
  loading_ = false;
  SetEditable(editable);
  edSourceCode->SetHighlighter(THighlighterKind::hkNone);
  modified_ = false;
  UpdateReadOnlyState();
  if (SignalInconsistency) SignalInconsistency(false);
  if (OnEditedFileChanged) OnEditedFileChanged();
}

void TfrmEditor::SetEditable(bool editable) {
  edSourceCode->setReadOnly(!editable);
  UpdateReadOnlyState();
}

void TfrmEditor::SetHighlighterByExtension(const std::u16string& file) {
  const std::u16string ext = LowerExtension(file);
  if (ext == u".css") edSourceCode->SetHighlighter(THighlighterKind::hkCss);
  else if (ext == u".js") edSourceCode->SetHighlighter(THighlighterKind::hkJs);
  else if (ext == u".html" || ext == u".htm" || ext == u".xhtml") edSourceCode->SetHighlighter(THighlighterKind::hkMulti);
  else edSourceCode->SetHighlighter(THighlighterKind::hkNone);
}

// ---- Encodings ----

bool TfrmEditor::ConfirmEncoding(std::uint32_t encoding, bool* lost) {
  if (lost) *lost = false;
  const int line = FindFirstUnencodableLine(edSourceCode->Text16(), encoding);
  // Zero means every line can be encoded. Otherwise the number of the first failing line goes into
  // the warning, and only Yes continues.
  if (line == 0) return true;
  if (lost) *lost = true;
  return Ask(msg_fmt("sEncodingWarning", {EncodingDisplayName(encoding), line}), kMbIconWarning | kMbDefButton2) ==
         kIdYes;
}

void TfrmEditor::SetEncoding(std::uint32_t value) {
  encoding_ = value;
  if (OnEditedFileChanged) OnEditedFileChanged();
}

void TfrmEditor::ChangeEncoding(std::uint32_t value, bool notify_different) {
  // Choosing the current encoding again does nothing.
  if (value == encoding_) return;
  // A file that exists is read again from disk in the new encoding. This goes through OpenFile, so
  // modified text first gets the revert question.
  if (!edited_file_.empty() && FileExists(edited_file_)) {
    OpenFile(edited_file_, value, stat_, sub_stat_, false, false);
    if (OnEditedFileChanged) OnEditedFileChanged();
    if (SignalInconsistency) SignalInconsistency(true);
    return;
  }
  // For an unnamed text or a vanished file, the text in memory is converted instead, after the
  // warning about characters that would be lost.
  if (!ConfirmEncoding(value)) return;
  const std::uint32_t before = encoding_;
  SetEncoding(value);
  // Through the new encoding and back: what it cannot hold is replaced.
  const TDecodedText round = DecodeEditorBytes(EncodeEditorText(edSourceCode->Text16(), value), value);
  if (round.Text != edSourceCode->Text16()) edSourceCode->SetText16(round.Text);
  // The message appears only when asked for and when the encoding really changed.
  if (notify_different && value != before)
    EditorMessage(services_, this, msg("sEncodingDifferent"), kMbOk | kMbIconWarning);
  if (SignalInconsistency) SignalInconsistency(true);
}

// ---- Saving ----

bool TfrmEditor::SaveToFile(const std::u16string& file, std::uint32_t encoding, bool clear_stat) {
  if (file.empty()) {
    SaveAsWithEncoding(encoding);
    // After Save As, success means that a name is now set; a cancelled dialog leaves it empty and
    // gives false.
    return !edited_file_.empty();
  }
  bool lost = false;
  // lost reports whether the user agreed to drop characters, which triggers the reload further
  // below.
  if (!ConfirmEncoding(encoding, &lost)) return false;
  const std::uint32_t before = encoding_;
  // The monitor is stopped so that this frame's own write is not reported as an outside change;
  // SetEditedFileName restarts it on both the success path and the error path.
  file_monitor_.Stop();
  try {
    // encoding_ is switched before the write and stays switched if the write throws.
    SetEncoding(encoding);
    WriteFileAtomically(file, EncodeEditorText(edSourceCode->Text16(), encoding));
  } catch (const std::system_error& e) {
    ShowError(Utf16Of(e.what()));
    SetEditedFileName(edited_file_);
    return false;
  }
  // After a lossy save the file is read back, so the editor shows what was actually written.
  if (lost) LoadFile(file, encoding_, false);
  if (encoding_ != before)
    EditorMessage(services_, this, msg("sEncodingDifferent"), kMbOk | kMbIconWarning);
  SetEditedFileName(file);
  modified_ = false;
  if (OnEditedFileChanged) OnEditedFileChanged();
  if (clear_stat) stat_ = sub_stat_ = nullptr;
  UpdateReadOnlyState();
  SetHighlighterByExtension(file);
  if (OnEditedFileChanged) OnEditedFileChanged();
  return true;
}

void TfrmEditor::SaveAsWithEncoding(std::uint32_t encoding) {
  FileDialogSpec spec;
  spec.title = QStringLiteral("Select file to save the content from the built-in editor");
  spec.file_name = QString::fromStdU16String(edited_file_);
  std::u16string filter;
  switch (edSourceCode->Highlighter()) {
    case THighlighterKind::hkMulti: filter = objects_.SynHTMLMulti.DefaultFilter(); break;
    case THighlighterKind::hkCss: filter = objects_.SynCSS.DefaultFilter(); break;
    case THighlighterKind::hkJs: filter = objects_.SynJS.DefaultFilter(); break;
    case THighlighterKind::hkNone: break;
  }
  // The highlighter's filter supplies the default suffix: a first mask of "*.css" gives "css".
  // Without a highlighter only "All files" is offered.
  if (!filter.empty()) {
    std::u16string mask = FilterMask(filter);
    if (mask.rfind(u"*.", 0) == 0) mask = mask.substr(2);
    spec.default_suffix = QString::fromStdU16String(mask);
    spec.filter = QString::fromStdU16String(filter + u"|All files(*.*)|*.*");
  } else {
    spec.filter = QStringLiteral("All files(*.*)|*.*");
  }
  const std::u16string name = EditorSaveFileName(services_, this, spec);
  // An empty name means the dialog was cancelled; a successful save clears the statistics.
  if (!name.empty()) SaveToFile(name, encoding, true);
}

bool TfrmEditor::QuerySaveChanges() {
  // Unmodified text never asks. Yes returns the save result, No allows the action to continue, and
  // Cancel or any other answer stops it.
  if (!modified_) return true;
  // An unnamed text is called by the translated phrase "the file" in the prompt.
  const std::u16string what = edited_file_.empty() ? TrCaption(QStringLiteral("the file")).toStdU16String() : edited_file_;
  switch (Ask(msg_fmt("sSaveChangesPrompt", {what}), kMbIconQuestion)) {
    case kIdYes: return SaveToFile(edited_file_, encoding_, false);
    case kIdNo: return true;
    default: return false;
  }
}

// ---- Changes ----

void TfrmEditor::edSourceCodeChange() {
  // Programmatic replacements made under loading_ are not edits.
  if (loading_) return;
  // The owner hears of the first change only, while SignalInconsistency is raised on every change.
  if (!modified_) {
    modified_ = true;
    if (OnEditedFileChanged) OnEditedFileChanged();
  }
  UpdateReadOnlyState();
  if (SignalInconsistency) SignalInconsistency(true);
}

void TfrmEditor::SetMonitorChanges(bool value) {
  // Re-applying the current name starts or stops the monitor to match the new setting.
  monitor_changes_ = value;
  SetEditedFileName(edited_file_);
}

void TfrmEditor::SetEditedFileName(const std::u16string& name) {
  edited_file_ = name;
  // Any pending outside change belongs to the old name, so it is dropped.
  changed_outside_ = false;
  if (!name.empty() && monitor_changes_) file_monitor_.Watch(name);
  else file_monitor_.Stop();
}

void TfrmEditor::FileChangedOutside() {
  // While the window is inactive the change is only remembered, and eventFilter deals with it on
  // the next activation.
  if (window()->isActiveWindow()) HandleExternalFileChange();
  else changed_outside_ = true;
}

void TfrmEditor::HandleExternalFileChange() {
  changed_outside_ = false;
  if (edited_file_.empty()) return;
  int answer;
  // An existing file offers a reload, forced so that no second revert question follows. A missing
  // file offers to write the text back.
  if (FileExists(edited_file_)) {
    answer = Ask(msg("sReloadPrompt"), kMbIconQuestion);
    if (answer == kIdYes) {
      OpenFile(edited_file_, encoding_, stat_, sub_stat_, true, false);
      return;
    }
  } else {
    answer = Ask(msg("sOverwritePrompt"), kMbIconQuestion);
    if (answer == kIdYes) {
      SaveToFile(edited_file_, encoding_, false);
      return;
    }
  }
  // The text no longer matches the file on disk.
  modified_ = true;
  // Answering No or Cancel leaves the text marked modified, so a later close or open still asks to
  // save.
  if (OnEditedFileChanged) OnEditedFileChanged();
  UpdateReadOnlyState();
}

void TfrmEditor::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  HookOwnerWindow();
}

void TfrmEditor::HookOwnerWindow() {
  // The top-level window can change when the frame is reparented, so the hook is checked on every
  // show.
  QWidget* owner = window();
  // The same window is not hooked twice, and only one window carries the filter at a time.
  if (owner == hooked_window_) return;
  if (hooked_window_) hooked_window_->removeEventFilter(this);
  hooked_window_ = owner;
  // The pointer is cleared when the hooked window is destroyed, so the destructor never touches a
  // dead window.
  connect(owner, &QObject::destroyed, this, [this, owner] {
    if (hooked_window_ == owner) hooked_window_ = nullptr;
  });
  owner->installEventFilter(this);
}

bool TfrmEditor::eventFilter(QObject* watched, QEvent* event) {
  // Only an activation with a pending change is handled. A minimized window is left alone, and
  // in_hook_ stops the message box shown inside from starting the handling again when it returns
  // the activation.
  if (watched == hooked_window_ && event->type() == QEvent::WindowActivate && changed_outside_ && !in_hook_ &&
      !hooked_window_->isMinimized()) {
    in_hook_ = true;
    HandleExternalFileChange();
    in_hook_ = false;
  }
  // The event is never consumed here; it always continues to the base class.
  return QWidget::eventFilter(watched, event);
}

// ---- Find, replace, go to line ----

void TfrmEditor::ShowFindReplace(int page) {
  auto& settings = objects_.SearchReplaceSettings;
  objects_.LastSearchPage = page;
  // The word at the caret, if any, seeds the search text of the page being opened.
  if (settings.UseTextAtCaret) {
    const std::u16string at_caret = edSourceCode->TextAtCaret();
    if (!at_caret.empty()) {
      if (page == 0) settings.SearchSettings.ChangeSearchText(at_caret, false);
      else settings.ReplaceSettings.ChangeSearchText(at_caret, false);
    }
  }
  // The dialog can switch pages, and the page it returns decides which settings are used.
  int used = objects_.LastSearchPage;
  const int result = services_.SearchReplace(this, settings, used, edSourceCode->isReadOnly());
  // Only OK or Replace All goes on to search; anything else leaves the text untouched.
  if (result != mrOk && result != kReplaceAllResult) return;
  objects_.LastSearchPage = used;
  TSynEditSearchReplaceData data;
  if (used == 0) settings.SearchSettings.FillSearchReplaceData(data);
  else settings.ReplaceSettings.FillSearchReplaceData(data);
  DoSearchReplace(data);
}

void TfrmEditor::FindNext(bool backward) {
  auto& find = objects_.SearchReplaceSettings.SearchSettings;
  if (find.SearchText().empty()) {
    ShowError(msg("sSearchTextEmpty"));
    return;
  }
  // Find Next always searches from the caret through the whole text, whatever scope the dialog
  // last used, and only the direction bit is set.
  find.SearchOptions &= ~(SetBit(TSearchOption::soOnlySelection) | SetBit(TSearchOption::soEntireScope));
  if (backward) find.SearchOptions |= SetBit(TSearchOption::soMoveBack);
  else find.SearchOptions &= ~SetBit(TSearchOption::soMoveBack);
  TSynEditSearchReplaceData data;
  find.FillSearchReplaceData(data);
  DoSearchReplace(data);
}

void TfrmEditor::DoSearchReplace(const TSynEditSearchReplaceData& data) {
  auto prompt = [this](const std::u16string& found, const std::u16string& replacement, size_t start, size_t) {
    // Replacing text with identical text is skipped without asking.
    if (found == replacement) return TReplaceAction::raSkip;
    TReplacePromptInfo info;
    // The prompt receives the frame's screen area and the match rectangle, so it can be placed
    // without covering the match.
    info.Area = QRect(mapToGlobal(QPoint(0, 0)), size());
    info.Match = edSourceCode->MatchRect(start);
    info.Found = found;
    return services_.ReplacePrompt(this, info);
  };
  const TSearchResult result = SearchReplace(*edSourceCode, data, prompt);
  if (!result.Error.empty()) {
    ShowError(result.Error);
    return;
  }
  // Any match or replacement ends the search quietly.
  if (result.Count > 0) return;
  services_.Beep();
  ShowError(msg("sSearchTextNotFound"));
  const bool backward = data.Options & TSynEditSearchReplaceData::ssoBackwards;
  const size_t at = backward ? edSourceCode->SelStart() : edSourceCode->SelEnd();
  // With nothing found, the selection collapses to its start for a backward search or to its end
  // for a forward one.
  edSourceCode->Select(at, at, true);
}

void TfrmEditor::GoToLineNumber() {
  auto& lines = objects_.SearchReplaceSettings.LineNumberSettings;
  const bool zero = edSourceCode->GutterCountsFromZero();
  if (!services_.GoToLine(this, lines, zero ? 0 : 1, edSourceCode->lines())) return;
  edSourceCode->SetCaretLineColumn(zero ? lines.CurLine + 1 : lines.CurLine, lines.CurPos + 1);
}

// ---- Settings ----

bool TfrmEditor::EditorSettings(QWidget* dialog_parent) {
  // Unless the last used page is kept, the settings dialog opens on its first page.
  if (StOpt && !StOpt->SaveLastUsedPage) objects_.EditorSettingsPage = 0;
  TEditorSettingsRequest request;
  request.Editors = {edSourceCode};
  // A linked editor receives the same settings in the dialog.
  if (linked_) request.Editors.push_back(linked_);
  request.ActivePage = &objects_.EditorSettingsPage;
  request.HighlighterIndex = 0;
  request.Highlighters = {&objects_.SynHTML, &objects_.SynCSS, &objects_.SynJS};
  request.Settings = &objects_.SearchReplaceSettings;
  QWidget* parent = dialog_parent ? dialog_parent : this;
  // After OK the highlighters are refreshed and the settings saved; a failed save is reported, but
  // true is still returned.
  if (!services_.EditorSettings(parent, request)) return false;
  objects_.HighlightersChanged();
  if (!SaveSettings())
    EditorMessage(services_, parent, msg("sUnableSaveEditorSettings"), kMbOk | kMbIconError, u"Error");
  return true;
}

void TfrmEditor::SetLinkedEditor(TSynEdit* editor) {
  // This editor's settings are copied onto the new linked editor before it is linked; null simply
  // unlinks.
  if (editor) CopyEditorSettings(*edSourceCode, *editor);
  linked_ = editor;
}

bool TfrmEditor::LoadSettings() {
  const bool ok = LoadSaveEditorSettings(edSourceCode, objects_, ismLoad, AllButNameFilter(), &services_, this);
  // The highlighters are refreshed only after a successful load.
  if (ok) objects_.HighlightersChanged();
  return ok;
}

bool TfrmEditor::SaveSettings() {
  return LoadSaveEditorSettings(edSourceCode, objects_, ismSave, AllButNameFilter(), &services_, this);
}

// ---- Other programs, result files ----

void TfrmEditor::ViewInExternalBrowser() {
  // The external browser opens the file on disk, so an unsaved text is refused.
  if (edited_file_.empty()) {
    ShowError(msg("sFirstSaveText"));
    return;
  }
  if (!services_.ShellOpen(edited_file_)) ShowError(msg_fmt("sErrorOpening", {edited_file_}));
}

void TfrmEditor::OpenInExternalProgram() {
  // Non-HTML text is handed to the shell like a browser view; only HTML goes to the owner's
  // external editor handler.
  if (edSourceCode->Highlighter() != THighlighterKind::hkMulti) {
    ViewInExternalBrowser();
    return;
  }
  if (edited_file_.empty()) {
    ShowError(msg("sFirstSaveText"));
    return;
  }
  if (OnEditEditedFileExt) OnEditEditedFileExt();
}

void TfrmEditor::BrowseResult(bool forward) {
  // The current file and encoding are the starting point for the next or previous result file,
  // which opens through OnEditFile with its own statistics.
  BrowseResultFile(forward, encoding_, edited_file_, OnGetFirstResultedFileFromSelectedItems,
                   [this](const std::u16string& f, std::uint32_t cp, TStatistics* s, TStatistics* ss) {
                     OnEditFile(f, cp, s, ss);
                   },
                   stat_, sub_stat_, false, services_, this);
}

}  // namespace brv
