/*
 * Drives the embedded browser through IBrowserControl and turns its events into the frame's state.
 * A file on disk is shown by navigating to its URL. The editor's unsaved text is first written,
 * with its links rewritten, to TempFileName, and that file is shown. A picture page is loaded from
 * memory. Each path sets flags (memory_page_, source_folder_, EditorChanged) that NavigateComplete
 * later reads to settle the browsed file, whether the context menu is offered and whether editor
 * text is on show; it then raises OnBrowsedFileChanged. Everything about the editor is asked
 * through event members the view controller sets, and an unset event is skipped.
 */
#include "ui/viewer/browser_frame.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QVBoxLayout>
#include <system_error>

#include "platform/files.h"
#include "services/codepages.h"
#include "base/messages.h"
#include "services/utils.h"
#include "ui/editor/editor_services.h"
#include "ui/editor/editor_text.h"
#include "ui/viewer/link_rewriting.h"

namespace brv {

namespace {

// The file's folder with a delimiter appended by IncludeTrailingPathDelimiter; allow lists and
// link rewriting both use this form.
std::u16string FolderOf(const std::u16string& file) { return IncludeTrailingPathDelimiter(ExtractFileDir(file)); }

// Text that starts with "file:" or holds "://" is taken as a URL and passed through. Anything else
// is treated as a path and converted with PathToFileUrl.
std::u16string FileUrl(const std::u16string& file) {
  return file.rfind(u"file:", 0) == 0 || file.find(u"://") != std::u16string::npos ? file : PathToFileUrl(file);
}

}  // namespace

TfrmBrowser2::TfrmBrowser2(std::unique_ptr<IBrowserControl> control, IEditorServices& services, QWidget* parent)
    : QWidget(parent), control_(std::move(control)), services_(services) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(control_->Widget());

  // The menu is popped up only through OnContextMenu. PopupMenu enables or disables the edit and
  // view items each time it opens.
  pmWebBrowser = new QMenu(this);
  miBack = pmWebBrowser->addAction(tr("&Back"));
  miBack->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
  miBack->setEnabled(false);
  miForward = pmWebBrowser->addAction(tr("&Forward"));
  miForward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
  miForward->setEnabled(false);
  pmWebBrowser->addSeparator();
  miEditBuiltIn = pmWebBrowser->addAction(tr("&Edit HTML in the Built-In Editor"));
  miEditBuiltIn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  miEditExternal = pmWebBrowser->addAction(tr("Edit HTML in the External Editor"));
  miViewExternal = pmWebBrowser->addAction(tr("View HTML in the External Browser"));
  miSep2 = pmWebBrowser->addSeparator();
  miBrowseNext = pmWebBrowser->addAction(tr("Browse &Next Resulted File"));
  miBrowseNext->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  miBrowsePrevious = pmWebBrowser->addAction(tr("Browse &Previous Resulted File"));
  miBrowsePrevious->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  // Only these three actions are added to the frame, so their keys work within the frame and its
  // children while the menu is closed.
  for (QAction* a : {miBack, miForward, miEditBuiltIn}) {
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
  }
  // Ctrl+N and Ctrl+P step through the result also while their menu items are hidden.
  auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  auto* previous =
      new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(next, &QShortcut::activated, this, [this] { BrowseResult(true); });
  connect(previous, &QShortcut::activated, this, [this] { BrowseResult(false); });

  connect(miBack, &QAction::triggered, this, [this] { control_->GoBack(); });
  connect(miForward, &QAction::triggered, this, [this] { control_->GoForward(); });
  connect(miEditBuiltIn, &QAction::triggered, this, [this] { EditBuiltIn(); });
  connect(miEditExternal, &QAction::triggered, this, [this] {
    if (OnEditBrowsedFileExt) OnEditBrowsedFileExt();
  });
  connect(miViewExternal, &QAction::triggered, this, [this] { ViewExternal(); });
  connect(miBrowseNext, &QAction::triggered, this, [this] { BrowseResult(true); });
  connect(miBrowsePrevious, &QAction::triggered, this, [this] { BrowseResult(false); });

  control_->OnNavigateComplete = [this] { NavigateComplete(); };
  // A failed navigation only withdraws the context menu; the browsed file and the other flags are
  // left as they were.
  control_->OnNavigateError = [this] { SetPopup(false); };
  control_->OnCommandStateChange = [this](bool back, bool forward) {
    miBack->setEnabled(back);
    miForward->setEnabled(forward);
  };
  control_->OnContextMenu = [this](const QPoint& p) { PopupMenu(p); };
  // No context menu is offered until a page has completed.
  SetPopup(false);
}

// control_ is destroyed only after this body runs. Clearing the events first keeps any event
// raised during its teardown from calling into a half-destroyed frame.
TfrmBrowser2::~TfrmBrowser2() {
  // The control's events point here.
  control_->OnNavigateComplete = nullptr;
  control_->OnNavigateError = nullptr;
  control_->OnCommandStateChange = nullptr;
  control_->OnContextMenu = nullptr;
}

// popup_ keeps the frame's own wish, so re-applying it here brings the menu back at once when
// menus are allowed again.
void TfrmBrowser2::SetMenusAllowed(bool allowed) {
  menus_allowed_ = allowed;
  SetPopup(popup_);
}

// The control offers its menu only when the page allows it (on) and the viewer allows menus at
// all.
void TfrmBrowser2::SetPopup(bool on) {
  popup_ = on;
  control_->SetContextMenuEnabled(on && menus_allowed_);
}

// The edit and view items need a file that exists on disk. They are disabled for an empty browsed
// file, or for one that FileExists does not find.
void TfrmBrowser2::PopupMenu(const QPoint& global_pos) {
  const bool file = !browsed_file_.empty() && FileExists(browsed_file_);
  for (QAction* a : {miEditBuiltIn, miEditExternal, miViewExternal}) a->setEnabled(file);
  pmWebBrowser->popup(global_pos);
}

// The statistics pointers are stored as given and handed on by BrowseResult.
void TfrmBrowser2::SetBrowsedFile(const std::u16string& file, TStatistics* stat, TStatistics* sub_stat) {
  browsed_file_ = file;
  stat_ = stat;
  sub_stat_ = sub_stat;
}

// Code page 0 leaves the control's charset as it was. A code page for which CodePageName returns
// an empty name falls back to UTF-8.
void TfrmBrowser2::SetCharset(std::uint32_t code_page) {
  if (code_page == 0) return;
  const std::u16string name = CodePageName(code_page);
  control_->SetCharset(name.empty() ? std::u16string(u"UTF-8") : name);
}

// The whole allow list is rebuilt on each call from three sources: the shown file's folder
// (skipped for a URL holding "://"), the folder of the editor text on show, and the temporary
// file's folder. For example, a local file with TempFileName set and no editor text gives two
// folders.
void TfrmBrowser2::AllowFoldersFor(const std::u16string& file) {
  std::vector<std::u16string> folders;
  if (!file.empty() && file.find(u"://") == std::u16string::npos) folders.push_back(FolderOf(file));
  if (!source_folder_.empty()) folders.push_back(source_folder_);
  if (!TempFileName.empty()) folders.push_back(FolderOf(TempFileName));
  control_->SetAllowedFolders(folders);
}

// ---- Showing ----

void TfrmBrowser2::OnBrowseFile(const std::u16string& file, std::uint32_t code_page, TStatistics* stat,
                                TStatistics* sub_stat) {
  // When the file is open in the editor, the editor's text may stand in for it. If the editor has
  // not changed since the last load, the page on show is kept and only focus moves. Otherwise the
  // text is shown when IsEditedFileChanged is unset or returns true. When it returns false,
  // control falls through and the file is shown from disk.
  if (BrowsedFileOpenedInEditor && BrowsedFileOpenedInEditor(file)) {
    SetBrowsedFile(file, stat, sub_stat);
    if (!EditorChanged) {
      if (OnFocusWebBrowser) OnFocusWebBrowser();
      return;
    }
    SetPopup(true);
    if (!IsEditedFileChanged || IsEditedFileChanged()) {
      LoadFromEditor(code_page);
      if (OnFocusWebBrowser) OnFocusWebBrowser();
      if (OnBrowsedFileChanged) OnBrowsedFileChanged();
      return;
    }
  }
  if (OnFocusWebBrowser) OnFocusWebBrowser();
  control_->Stop();
  SetCharset(code_page);
  // Cleared before the allow list is built, so a folder left over from earlier editor text is no
  // longer allowed.
  source_folder_.clear();
  AllowFoldersFor(file);
  control_->Navigate(FileUrl(file));
  control_->SetFocus();
  EditorChanged = false;
  SetBrowsedFile(file, stat, sub_stat);
}

// Pulls the text and encoding through GetContentStream (the content stays empty when it is unset)
// and rewrites the links against the browsed file's folder. It then writes the result to
// TempFileName and navigates there. A write failure is reported and returns before any flag
// changes, so EditorChanged stays set and the current page stays on show.
void TfrmBrowser2::LoadFromEditor(std::uint32_t code_page) {
  TEditorContent content;
  if (GetContentStream) GetContentStream(content);
  if (OnGetStatFromEditor) OnGetStatFromEditor();
  // The text's links belong to the folder of the file it comes from.
  source_folder_ = browsed_file_.empty() ? std::u16string() : FolderOf(browsed_file_);
  std::u16string text = content.Text;
  // With no browsed file there is no folder to point links at, and the text is written unchanged.
  if (!source_folder_.empty()) {
    const std::u16string temp_folder = FolderOf(TempFileName);
    text = RewriteDocumentLinks(text, PathToFileUrl(source_folder_), PathToFileUrl(temp_folder),
                                PathToFileUrl(TempFileName))
               .Html;
  }
  try {
    WriteFileAtomically(TempFileName, EncodeEditorText(text, content.Encoding));
  } catch (const std::system_error& e) {
    const std::string what = e.what();
    EditorMessage(services_, this, std::u16string(what.begin(), what.end()), kMbOk | kMbIconError);
    return;
  }
  // Set before navigation. NavigateComplete sets it again when the temporary file's location comes
  // back.
  shows_editor_content_ = true;
  SetCharset(code_page);
  // Runs after source_folder_ is set, so the allow list includes the folder the rewritten links
  // now point at.
  AllowFoldersFor(browsed_file_);
  control_->Navigate(PathToFileUrl(TempFileName));
  EditorChanged = false;
}

// Only the file's folder is allowed. memory_page_ is raised before LoadHtml so the coming
// NavigateComplete knows the page has no file location of its own.
void TfrmBrowser2::LoadPageFor(const std::u16string& html, const std::u16string& base_url,
                               const std::u16string& file, TStatistics* stat, TStatistics* sub_stat) {
  source_folder_.clear();
  control_->SetAllowedFolders({FolderOf(file)});
  memory_page_ = true;
  control_->LoadHtml(html, base_url);
  EditorChanged = false;
  SetBrowsedFile(file, stat, sub_stat);
}

// A memory page keeps the browsed file that LoadPageFor set, and no document clears it. Otherwise
// the location is turned into a file name when it is a "file:" URL that UrlToFileName accepts. It
// is then compared with about:blank and TempFileName to choose one of three cases.
void TfrmBrowser2::NavigateComplete() {
  if (memory_page_) {
    memory_page_ = false;
    SetPopup(true);
    shows_editor_content_ = false;
    if (OnBrowsedFileChanged) OnBrowsedFileChanged();
    return;
  }
  if (!control_->HasDocument()) {
    browsed_file_.clear();
    SetPopup(false);
    if (OnBrowsedFileChanged) OnBrowsedFileChanged();
    return;
  }
  std::u16string location = control_->LocationUrl();
  if (location.rfind(u"file:", 0) == 0) {
    std::u16string file;
    if (UrlToFileName(location, file)) location = file;
  }
  const bool blank = location == u"about:blank";
  const bool temp = !TempFileName.empty() && location == TempFileName;
  // Any other location, local or remote, becomes the browsed file, such as a page reached through
  // a link.
  if (!location.empty() && !blank && !temp) {
    browsed_file_ = location;
    SetPopup(true);
    shows_editor_content_ = false;
  } else if ((blank || temp) && !browsed_file_.empty()) {
    SetPopup(true);  // the editor's text of the browsed file, its links already pointed home
    shows_editor_content_ = true;
  } else {
    // An empty location, or a blank or temporary page with no browsed file, offers no menu. The
    // browsed file is cleared unless the page is the temporary file.
    SetPopup(false);
    shows_editor_content_ = false;
    if (!temp) browsed_file_.clear();
  }
  if (OnBrowsedFileChanged) OnBrowsedFileChanged();
}

// ---- Commands ----

void TfrmBrowser2::EditBuiltIn() {
  // A browsed file that looks like a URL is turned into a file name first, and one that cannot be
  // parsed is reported. Editing itself is left to OnEditBrowsedFile, and only after the file is
  // found on disk.
  std::u16string file = browsed_file_;
  if (file.find(u"://") != std::u16string::npos || file.rfind(u"file:", 0) == 0) {
    if (!UrlToFileName(browsed_file_, file)) {
      EditorMessage(services_, this, msg_fmt("sUnableParseURL", {browsed_file_}), kMbOk | kMbIconError);
      return;
    }
  }
  // Empty means nothing is browsed; no message is shown.
  if (file.empty()) return;
  if (!FileExists(file)) {
    EditorMessage(services_, this, msg_fmt("sFileNotFound", {file}), kMbOk | kMbIconError);
    return;
  }
  if (OnEditBrowsedFile) OnEditBrowsedFile();
}

// The browsed file is handed to the shell as it is, path or URL, and a false return is reported.
void TfrmBrowser2::ViewExternal() {
  if (!services_.ShellOpen(browsed_file_))
    EditorMessage(services_, this, msg_fmt("sErrorOpening", {browsed_file_}), kMbOk | kMbIconError);
}

// Steps to the next or previous result file from the one browsed and shows it through
// OnBrowseFile, so the editor check there applies too. The current statistics are passed along.
void TfrmBrowser2::BrowseResult(bool forward) {
  BrowseResultFile(forward, 0, browsed_file_, OnGetFirstResultedFileFromSelectedItems,
                   [this](const std::u16string& f, std::uint32_t cp, TStatistics* s, TStatistics* ss) {
                     OnBrowseFile(f, cp, s, ss);
                   },
                   stat_, sub_stat_, IncludeImages, services_, this);
}

}  // namespace brv
