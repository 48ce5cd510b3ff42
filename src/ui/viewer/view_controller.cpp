/*
 * Keeps the viewer's source editor, its browser, the statistics tree and the page tabs in step.
 * Initialize stores the widgets, replaces the editor's, the browser's and the saver's callbacks
 * with lambdas into this controller, attaches the tree, connects the tab control and then
 * refreshes the captions once. The exit procedure, the file finder and the options may be set
 * before or after Initialize, because each setter also passes its value to any frame already
 * stored. pcInfoChange decides what the browser loads from the editor's state, and the caption
 * methods keep labels, tab texts and encoding marks current. A unique temporary .html file is
 * reserved on construction and removed on destruction.
 */
#include "ui/viewer/view_controller.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <filesystem>

#include "platform/app_data.h"
#include "platform/files.h"
#include "services/codepages.h"
#include "base/messages.h"
#include "services/statistics_tree.h"
#include "services/utils.h"
#include "ui/common/codepage_combo.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/editor_messages.h"
#include "ui/editor/editor_text.h"
#include "ui/viewer/stat_tree_view.h"

namespace brv {

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

// Uses the given folder, or the temporary folder when it is empty. If the folder chosen does not
// exist, the application data folder is used instead; for example, an empty folder whose temporary
// folder is missing ends up in AppDataFolder.
std::u16string ReserveTempFile(const std::u16string& folder) {
  std::u16string dir = folder;
  if (dir.empty()) dir = GetTempFolder();
  if (!DirectoryExists(dir)) dir = AppData().AppDataFolder;
  // The name returned becomes temp_file_, which the browser receives as its TempFileName.
  return CreateUniqueFile(dir, u"html", u".html");
}

}  // namespace

TBrowserEditorTreeViewController::TBrowserEditorTreeViewController(IEditorServices& services, QObject* owner,
                                                                   const std::u16string& folder)
    : QObject(owner), services_(services), temp_file_(ReserveTempFile(folder)) {
  RegisterEditorMessages();
}

TBrowserEditorTreeViewController::~TBrowserEditorTreeViewController() {
  // The tab connection is cut first, so that no page change reaches this controller while it is
  // being destroyed.
  QObject::disconnect(page_connection_);
  if (!temp_file_.empty()) {
    std::error_code ec;
    // The error_code overload keeps a failed or unnecessary removal from throwing out of the
    // destructor.
    std::filesystem::remove(to_path(temp_file_), ec);
  }
}

void TBrowserEditorTreeViewController::SetOnExitProc(std::function<void()> proc) {
  exit_proc_ = std::move(proc);
  // If Initialize has not run yet, frmSourceCode is null and Initialize copies exit_proc_ into the
  // editor later.
  if (frmSourceCode) frmSourceCode->OnExitClick = exit_proc_;
}

void TBrowserEditorTreeViewController::SetGetFirstResultedFileFromSelectedItems(
    TOnGetFirstResultedFileFromSelectedItems finder) {
  finder_ = std::move(finder);
  // Both frames get the finder if they already exist; otherwise Initialize hands finder_ over.
  if (frmBrowser) frmBrowser->OnGetFirstResultedFileFromSelectedItems = finder_;
  if (frmSourceCode) frmSourceCode->OnGetFirstResultedFileFromSelectedItems = finder_;
}

void TBrowserEditorTreeViewController::SetStOpt(TCommandLineOptions* options) {
  st_opt_ = options;
  // Initialize calls this with its own st_opt, so that value replaces any set earlier.
  if (frmSourceCode) frmSourceCode->StOpt = options;
}

void TBrowserEditorTreeViewController::Initialize(QMenu* encoding_menu, TfrmEditor* editor, bool tree_shows_restore,
                                                  bool auto_focus, TCommandLineOptions* st_opt,
                                                  QAbstractButton* save_project_button, TStatisticsSaver* saver,
                                                  QLabel* browsed_file_text, QLabel* edited_file_text,
                                                  QWidget* item_info_page, QWidget* source_page,
                                                  QWidget* browser_page, QTabWidget* page_control,
                                                  TStatTreeView* tree, TfrmBrowser2* browser) {
  EncodingMenu = encoding_menu;
  frmSourceCode = editor;
  frmBrowser = browser;
  TreeView = tree;
  pcInfo = page_control;
  tsItemInfo = item_info_page;
  tsSourceCode = source_page;
  tsBrowseHTML = browser_page;
  stEditedFile = edited_file_text;
  stBrowsedFile = browsed_file_text;
  StatisticsSaver = saver;
  sbSaveProject = save_project_button;
  AutoFocus = auto_focus;
  // The menu is built after the fields are assigned, because it reads EncodingMenu and its lambdas
  // use frmSourceCode.
  BuildEncodingMenu();

  editor->OnEditedFileChanged = [this] { OnEditedFileChanged(); };
  editor->OnExitClick = exit_proc_;
  editor->OnGetFirstResultedFileFromSelectedItems = finder_;
  editor->OnSetEditorFocus = [this] { OnSetEditorFocus(); };
  SetStOpt(st_opt);
  editor->SignalInconsistency = [this](bool v) { SignalInconsistency(v); };
  editor->OnBrowseFile = [this](const std::u16string& f, std::uint32_t cp, TStatistics* s, TStatistics* ss) {
    frmBrowser->OnBrowseFile(f, cp, s, ss);
  };
  editor->OnBrowseEditorContent = [this](TSynEdit* e) { BrowseEditorContent(e); };
  editor->OnEditEditedFileExt = [this] { EditEditedFileExternally(); };
  // Change monitoring is turned on last, after every editor handler above is in place.
  editor->SetMonitorChanges(true);

  browser->OnFocusWebBrowser = [this] { OnFocusWebBrowser(); };
  browser->OnBrowsedFileChanged = [this] { OnBrowsedFileChanged(); };
  browser->OnEditBrowsedFile = [this] { OnEditBrowsedFile(); };
  browser->OnEditBrowsedFileExt = [this] { OnEditBrowsedFileExt(); };
  browser->BrowsedFileOpenedInEditor = [this](const std::u16string& f) { return BrowsedFileOpenedInEditor(f); };
  browser->IsEditedFileChanged = [this] { return IsEditedFileChanged(); };
  browser->GetContentStream = [this](TEditorContent& c) { GetContentStream(c); };
  browser->OnGetStatFromEditor = [this] { GetStatFromEditor(); };
  browser->OnGetFirstResultedFileFromSelectedItems = finder_;
  browser->TrackEditedDocChanges = true;
  // The browser uses the reserved temporary file under this name; OnBrowsedFileChanged shows that
  // name as none.
  browser->TempFileName = temp_file_;

  if (saver) {
    // The list names a file's statistics as (item, top); the editor and the browser keep
    // the whole result first and the statistics that list the file second.
    saver->OnEditFileIfNotAlready = [this](const std::u16string& f, std::uint32_t cp, TStatistics* item,
                                           TStatistics* top) {
      // The saver passes its statistics as (item, top), but the editor expects top first. When
      // item is null, top fills both places: a saver call with (null, T) reaches the editor as (T,
      // T).
      return frmSourceCode->OnEditFileIfNotAlready(f, cp, top, item ? item : top);
    };
    saver->OnBrowseFile = [this](const std::u16string& f, std::uint32_t cp, TStatistics* item, TStatistics* top) {
      frmBrowser->OnBrowseFile(f, cp, top, item ? item : top);
    };
    saver->OnBrowseImage = [this](const std::u16string& f, std::uint32_t cp, TStatistics* item, TStatistics* top) {
      BrowseImage(f, cp, top, item ? item : top);
    };
    saver->MessageBox = [this](const std::u16string& text, bool error) {
      EditorMessage(services_, frmSourceCode, text, kMbOk | (error ? kMbIconError : kMbIconInformation));
    };
    // The tree is attached only when there is a saver, and it always offers the built-in commands.
    if (tree) tree->AttachTreeView(saver, true, tree_shows_restore);
  }
  // This is set even without a saver; ShowNodeOnPage then returns without doing anything.
  if (tree) tree->OnFocusChanged = [this](TStatNode* node) { TreeFocusChanged(node); };
  // The connection is kept so the destructor can disconnect it.
  if (page_control)
    page_connection_ = connect(page_control, &QTabWidget::currentChanged, this, [this] { pcInfoChange(); });
  // The first refresh sets the edited-file label, the save button, the source tab caption and the
  // encoding marks.
  OnEditedFileChanged();
}

void TBrowserEditorTreeViewController::BuildEncodingMenu() {
  if (!EncodingMenu) return;
  EncodingMenu->clear();
  // Entry 0 only shows whether the editor detects the encoding automatically, so the user cannot
  // toggle it. It is followed by a separator at index 1 and the code pages from index 2 on, which
  // is the layout OnEditedFileChanged relies on.
  QAction* automatic = EncodingMenu->addAction(tr("&Automatic detection"));
  automatic->setCheckable(true);
  automatic->setEnabled(false);
  automatic->setData(0u);
  connect(automatic, &QAction::toggled, this, [this](bool on) { frmSourceCode->AutoDetectEncoding = on; });
  EncodingMenu->addSeparator();
  FillCodePageMenu(EncodingMenu, new QActionGroup(EncodingMenu), [this](std::uint32_t value) {
    // The second argument is passed as true on every menu choice.
    frmSourceCode->ChangeEncoding(value, true);
    OnEditedFileChanged();  // the marks follow the editor, also when it refused
  });
}

// ---- Pages ----

bool TBrowserEditorTreeViewController::TreeVisible() const { return TreeView && !TreeView->isHidden(); }

// The flag stops re-entry when a handler switches pages during this call. The viewer's own handler
// runs before this one.
void TBrowserEditorTreeViewController::pcInfoChange() {
  if (in_page_change_ || !pcInfo) return;
  in_page_change_ = true;
  if (PreviousPageChange) PreviousPageChange();
  QWidget* page = pcInfo->currentWidget();
  TfrmEditor* ed = frmSourceCode;
  TfrmBrowser2* br = frmBrowser;
  if (page && page == tsItemInfo) {
    if (OnShowItemInfo) OnShowItemInfo();
  } else if (page && page == tsBrowseHTML && ed && br) {
    const std::u16string& file = ed->EditedFileName();
    // The tree is visible, the browser tracks the editor, it already shows the edited file and the
    // editor has changed since, so the file is browsed again with the editor's statistics.
    if (TreeVisible() && br->TrackEditedDocChanges && !br->BrowsedFile().empty() && br->BrowsedFile() == file &&
        br->EditorChanged) {
      br->OnBrowseFile(file, ed->Encoding(), ed->Stat(), ed->SubStat());
    } else if (TreeVisible() &&
               (!br->TrackEditedDocChanges || ed->SynEditor()->isReadOnly() || !br->BrowsedFile().empty())) {
      // The tree drives the browser when it does not track the editor, when the editor is
      // read-only, or when some file is already browsed.
      SetFollowFocus(follow_focus_);
    } else if (file.empty()) {
      // An unnamed text can only be shown as text: again when it changed since.
      if (br->EditorChanged || br->WebBrowser().LocationUrl().empty()) br->LoadFromEditor(ed->Encoding());
    } else if (ed->Modified()) {
      // A named file with unsaved changes is shown from the editor's text, not from the disk.
      br->LoadFromEditor(ed->Encoding());
    } else {
      br->OnBrowseFile(file, ed->Encoding(), ed->Stat(), ed->SubStat());
    }
  } else if (page && page == tsSourceCode) {
    // On the source page the tree's focused node is loaded into the editor, provided follow-focus
    // is on.
    SetFollowFocus(follow_focus_);
  }
  in_page_change_ = false;
}

void TBrowserEditorTreeViewController::SetFollowFocus(bool value) {
  follow_focus_ = value;
  // Turning follow-focus off only records it. Turning it on shows the focused node right away and
  // then gives keyboard focus back to the tree.
  if (!value || !TreeView) return;
  if (TStatNode* node = TreeView->FocusedNode()) {
    ShowNodeOnPage(*node);
    TreeView->setFocus();
  }
}

void TBrowserEditorTreeViewController::TreeFocusChanged(TStatNode* node) {
  if (follow_focus_ && node) ShowNodeOnPage(*node);
}

void TBrowserEditorTreeViewController::ShowNodeOnPage(TStatNode& node) {
  if (!StatisticsSaver || !pcInfo) return;
  // On the item-info page, or on any other page, nothing is loaded.
  if (pcInfo->currentWidget() == tsBrowseHTML) StatisticsSaver->BrowseNodeFile(node);
  else if (pcInfo->currentWidget() == tsSourceCode) StatisticsSaver->EditNodeFile(node);
}

// ---- Captions ----

void TBrowserEditorTreeViewController::SetPageCaption(QWidget* page, const char* format_name, bool starred) {
  if (!pcInfo || !page) return;
  const int index = pcInfo->indexOf(page);
  if (index < 0) return;
  const QString current = pcInfo->tabText(index);
  // The digit is the tab text's second character, so a text such as "&2 Source" yields "2". Text
  // shorter than two characters falls back to "1".
  const std::u16string digit = current.size() > 1 ? std::u16string(1, current.at(1).unicode()) : u"1";
  std::u16string caption = msg_fmt(format_name, {digit});
  if (starred) caption += u" *";
  pcInfo->setTabText(index, Q(caption));
}

void TBrowserEditorTreeViewController::OnEditedFileChanged() {
  TfrmEditor* ed = frmSourceCode;
  if (!ed) return;
  // The save button is enabled only while the editor has unsaved changes.
  if (sbSaveProject) sbSaveProject->setEnabled(ed->Modified());
  const std::u16string name = EncodingDisplayName(ed->Encoding());
  if (stEditedFile) {
    stEditedFile->setText(Q(ed->EditedFileName().empty() ? msg_fmt("sFileNoneEncodingS", {name})
                                                          : msg_fmt("sFileSEncodingS", {ed->EditedFileName(), name})));
  }
  SetPageCaption(tsSourceCode, "sSourceCode", ed->Modified());
  if (!EncodingMenu) return;
  const auto actions = EncodingMenu->actions();
  if (!actions.isEmpty()) actions[0]->setChecked(ed->AutoDetectEncoding);
  // An encoding of 0 marks the system ANSI code page; for example, with 0 and a system page of
  // 1252, the entry whose data is 1252 is checked.
  const std::uint32_t encoding = ed->Encoding() == 0 ? static_cast<std::uint32_t>(SystemAnsiCodePage()) : ed->Encoding();
  // The loop starts at 2 to skip the automatic-detection entry and the separator.
  for (int i = 2; i < actions.size(); ++i) actions[i]->setChecked(actions[i]->data().toUInt() == encoding);
}

void TBrowserEditorTreeViewController::OnBrowsedFileChanged() {
  TfrmBrowser2* br = frmBrowser;
  if (!br) return;
  if (stBrowsedFile) {
    if (!br->WebBrowser().HasDocument()) {
      stBrowsedFile->setText(Q(msg("sDocumentNotLoaded")));
    } else {
      const std::u16string& file = br->BrowsedFile();
      // The reserved temporary file is shown as none rather than under its own name.
      const std::u16string name = (file.empty() || file == temp_file_) ? msg("sNone") : file;
      stBrowsedFile->setText(Q(br->ShowsEditorContent() ? msg_fmt("sFileSInMemory", {name}) : msg_fmt("sFileS", {name})));
    }
  }
  // The tab gets a star while the browser shows the editor's text from memory.
  SetPageCaption(tsBrowseHTML, "sHtmlBrowser", br->ShowsEditorContent());
}

// ---- Answers ----

void TBrowserEditorTreeViewController::SignalInconsistency(bool value) {
  // The browser's EditorChanged flag mirrors the editor's signal; pcInfoChange and
  // BrowsedFileOpenedInEditor both read it.
  if (frmBrowser) frmBrowser->EditorChanged = value;
}

bool TBrowserEditorTreeViewController::BrowsedFileOpenedInEditor(const std::u16string& file) {
  const TfrmEditor* ed = frmSourceCode;
  const TfrmBrowser2* br = frmBrowser;
  // True only when the browser tracks the editor, the editor has a named file equal to file, and
  // the browser either shows that file or the editor has changed.
  return br->TrackEditedDocChanges && !ed->EditedFileName().empty() && file == ed->EditedFileName() &&
         (br->BrowsedFile() == ed->EditedFileName() || br->EditorChanged);
}

bool TBrowserEditorTreeViewController::IsEditedFileChanged() { return frmSourceCode->Modified(); }

void TBrowserEditorTreeViewController::GetContentStream(TEditorContent& content) {
  // The editor's current encoding is applied again before its text and encoding are read.
  frmSourceCode->SetEncoding(frmSourceCode->Encoding());
  content.Text = frmSourceCode->SynEditor()->Text16();
  content.Encoding = frmSourceCode->Encoding();
}

void TBrowserEditorTreeViewController::GetStatFromEditor() {
  frmBrowser->SetBrowsedFile(frmSourceCode->EditedFileName(), frmSourceCode->Stat(), frmSourceCode->SubStat());
}

void TBrowserEditorTreeViewController::OnEditBrowsedFile() {
  TfrmBrowser2* br = frmBrowser;
  // When the browsed file is already in the editor, the editor page is shown and focused instead
  // of reopening the file. Two empty names also count as the same file here.
  if (br->BrowsedFile() == frmSourceCode->EditedFileName()) {
    pcInfo->setCurrentWidget(tsSourceCode);
    frmSourceCode->SynEditor()->setFocus();
    return;
  }
  std::uint32_t encoding = 0;
  // The sub-statistics' output encoding is preferred, then the statistics'; without either, 0 is
  // passed.
  if (br->SubStat()) encoding = br->SubStat()->OutputEncoding;
  else if (br->Stat()) encoding = br->Stat()->OutputEncoding;
  frmSourceCode->OnEditFile(br->BrowsedFile(), encoding, br->Stat(), br->SubStat());
}

void TBrowserEditorTreeViewController::RunExternalEditor(const std::u16string& file) {
  // The saver's edit command is used, or a fixed default command when there is no saver. A failed
  // run is reported in an error box.
  const std::u16string command = StatisticsSaver ? StatisticsSaver->EditCommand : std::u16string(u"xdg-open !.!");
  if (!services_.RunCommand(command, file))
    EditorMessage(services_, frmSourceCode, msg_fmt("sErrorEditing", {file}), kMbOk | kMbIconError);
}

void TBrowserEditorTreeViewController::OnEditBrowsedFileExt() { RunExternalEditor(frmBrowser->BrowsedFile()); }
void TBrowserEditorTreeViewController::EditEditedFileExternally() { RunExternalEditor(frmSourceCode->EditedFileName()); }

void TBrowserEditorTreeViewController::OnFocusWebBrowser() {
  if (pcInfo && tsBrowseHTML) pcInfo->setCurrentWidget(tsBrowseHTML);
}

void TBrowserEditorTreeViewController::OnSetEditorFocus() {
  if (pcInfo && tsSourceCode) pcInfo->setCurrentWidget(tsSourceCode);
}

void TBrowserEditorTreeViewController::BrowseEditorContent(TSynEdit*) {
  // Loads the editor's text, not the file on disk, and then switches to the browser page.
  frmBrowser->LoadFromEditor(frmSourceCode->Encoding());
  if (pcInfo && tsBrowseHTML) pcInfo->setCurrentWidget(tsBrowseHTML);
}

void TBrowserEditorTreeViewController::BrowseImage(const std::u16string& file, std::uint32_t, TStatistics* stat,
                                                   TStatistics* sub_stat) {
  // Each byte of the encoded name is widened to one UTF-16 unit when it is placed in the page.
  const std::string src = UrlEncodeUtf8(file);
  const std::u16string html =
      u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">\n"
      u"<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
      u"<title></title>\n</head>\n<body>\n<div align=\"center\">\n<img src=\"" +
      std::u16string(src.begin(), src.end()) + u"\" border=\"0\" alt=\"\">\n</div>\n</body>\n</html>\n";
  // The base URL is the image's folder as a file URL. The trailing delimiter makes it name the
  // folder itself rather than an entry in the folder's parent.
  frmBrowser->LoadPageFor(html, PathToFileUrl(IncludeTrailingPathDelimiter(ExtractFileDir(file))), file, stat, sub_stat);
  if (pcInfo && tsBrowseHTML) pcInfo->setCurrentWidget(tsBrowseHTML);
}

}  // namespace brv
