/*
 * Builds and runs the result viewer window. The constructor lays out the statistics list over a
 * two-page tab (source editor, browser), builds the menus and hands every widget to the view
 * controller, which keeps them in step. Prepare takes one viewing's inputs and the first showEvent
 * applies them. An application-wide event filter catches the window's own keys, and the menu bar
 * takes the editor's File and Edit menus while the source page has focus. ShowResultViewer ties
 * the window to the updater for the modal run.
 */
#include "ui/viewer/result_viewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "options/batch_list.h"
#include "platform/app_data.h"
#include "base/messages.h"
#include "ui/app/caption_translator.h"
#include "ui/common/qt_text.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/editor_services.h"
#include "ui/editor/editor_text.h"
#include "ui/editor/syn_edit_objects.h"
#include "ui/viewer/browser_frame.h"
#include "ui/viewer/form_position.h"
#include "ui/viewer/stat_tree_view.h"
#include "ui/viewer/view_controller.h"
#include "ui/viewer/web_engine_control.h"

namespace brv {

namespace {

// Wraps content in a page with a file-name caption above it; the caption is returned through the
// reference so the controller can keep it up to date.
QWidget* FilePage(QLabel*& caption, QWidget* content) {
  auto* page = new QWidget;
  caption = new QLabel(QObject::tr(" File: none"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(caption);
  layout->addWidget(content, 1);
  return page;
}

}  // namespace

TfmResultViewer::TfmResultViewer(TResultViewerEnvironment& env, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()), env_(env) {
  MarkAddInWindow(this);
  setWindowTitle(tr("Result Viewer"));
  setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setGeometry(337, 177, 734, 513);
  setMinimumSize(400, 130);

  lvItemInfo = new TStatTreeView;
  lvItemInfo->setMinimumHeight(30);
  frmSourceCode = new TfrmEditor(env.Objects, env.Services);
  frmSourceCode->UseSourceContextMenu(true);
  frmSourceCode->miRecentFiles->setVisible(false);
  frmSourceCode->miRecentFiles->setEnabled(false);
  // The environment's factory wins; without one the Qt WebEngine control is used.
  auto browser = env.CreateBrowser ? env.CreateBrowser(nullptr) : CreateWebEngineControl(nullptr);
  frmBrowser = new TfrmBrowser2(std::move(browser), env.Services);
  pcInfo = new QTabWidget;
  tsSourceCode = FilePage(stEditedFile, frmSourceCode);
  tsBrowseHTML = FilePage(stBrowsedFile, frmBrowser);
  // The source page is index 0 and the browser page index 1, which the View menu's actions rely
  // on.
  pcInfo->addTab(tsSourceCode, tr("&1. Source Code"));
  pcInfo->addTab(tsBrowseHTML, tr("&2. HTML Browser"));
  cbFollowFocus = new QCheckBox(tr("Follow selection"));
  pcInfo->setCornerWidget(cbFollowFocus, Qt::TopRightCorner);
  auto* bottom = new QWidget;
  bottom->setMinimumHeight(100);
  auto* bottom_layout = new QVBoxLayout(bottom);
  bottom_layout->setContentsMargins(0, 0, 0, 0);
  bottom_layout->addWidget(pcInfo);
  Splitter = new QSplitter(Qt::Vertical);
  Splitter->setHandleWidth(4);
  Splitter->addWidget(lvItemInfo);
  Splitter->addWidget(bottom);
  Splitter->setSizes({112, 400});
  // Only the lower pane grows with the window; the list keeps its height.
  Splitter->setStretchFactor(1, 1);
  sbStatus = new QStatusBar;
  mmMenu = new QMenuBar(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setMenuBar(mmMenu);
  layout->addWidget(Splitter, 1);
  layout->addWidget(sbStatus);
  // Must run before the controller's Initialize, which takes mnuEncoding.
  BuildMenus();

  controller_ = new TBrowserEditorTreeViewController(env.Services, this, env.TempFolder);
  controller_->SetOnExitProc([this] { close(); });
  // The controller steps through result files with this finder, whose Root Prepare sets later.
  controller_->SetGetFirstResultedFileFromSelectedItems(finder_.AsEvent());
  controller_->PreviousPageChange = [this] { PageChanged(); };
  controller_->Initialize(mnuEncoding, frmSourceCode, false, false, nullptr, nullptr, &saver_, stBrowsedFile,
                          stEditedFile, nullptr, tsSourceCode, tsBrowseHTML, pcInfo, lvItemInfo, frmBrowser);

  connect(frmSourceCode->SynEditor(), &TSynEdit::FocusReceived, this, [this] { MergeEditorMenu(); });
  connect(frmSourceCode->SynEditor(), &TSynEdit::FocusLost, this, [this](Qt::FocusReason reason) {
    // Opening a menu moves the focus for a moment: the menu bar stays as it is.
    if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason && reason != Qt::ActiveWindowFocusReason)
      UnmergeEditorMenu();
  });
  connect(cbFollowFocus, &QCheckBox::toggled, this, [this](bool on) {
    // The choice is written back into the caller's flags array, so it outlives the window.
    if (flags_) flags_[0] = on;
    controller_->SetFollowFocus(on);
  });
  // Sees the keys before the focused control and the shortcut map do (see eventFilter).
  qApp->installEventFilter(this);
}

TfmResultViewer::~TfmResultViewer() {
  // The filter was installed on the whole application, so it must go with the window.
  qApp->removeEventFilter(this);
  lvItemInfo->DetachTreeView();
  lvItemInfo->OnFocusChanged = nullptr;
}

void TfmResultViewer::BuildMenus() {
  mnuFile = new QMenu(tr("&File"), this);
  miExit = mnuFile->addAction(tr("E&xit"));
  miExit->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(miExit, &QAction::triggered, this, [this] { close(); });
  mnuTools = new QMenu(tr("&Tools"), this);
  miEditorOptions = mnuTools->addAction(tr("&Editor Options..."));
  miEditorOptions->setShortcut(QKeySequence(Qt::ALT | Qt::Key_E));
  connect(miEditorOptions, &QAction::triggered, this, [this] { frmSourceCode->EditorSettings(); });
  mnuView = new QMenu(tr("&View"), this);
  miViewSource = mnuView->addAction(tr("&1. Source code"));
  miViewSource->setShortcut(QKeySequence(Qt::ALT | Qt::Key_1));
  miViewBrowser = mnuView->addAction(tr("&2. HTML Browser"));
  miViewBrowser->setShortcut(QKeySequence(Qt::ALT | Qt::Key_2));
  connect(miViewSource, &QAction::triggered, this, [this] { pcInfo->setCurrentIndex(0); });
  connect(miViewBrowser, &QAction::triggered, this, [this] { pcInfo->setCurrentIndex(1); });
  mnuView->addSeparator();
  mnuEncoding = mnuView->addMenu(tr("Editor &Encoding"));
  // Every action is also added to the window itself: their shortcuts work while their menu is off
  // the bar (the viewer's File while merged), and actions() lists them for OwnKey and event().
  for (QMenu* m : {mnuFile, mnuTools, mnuView})
    for (QAction* a : m->actions()) addAction(a);
  RebuildMenuBar();
}

// The editor's File takes the place of the viewer's, its Edit comes before Tools.
void TfmResultViewer::RebuildMenuBar() {
  // Cleared and refilled on each switch, so the order of the adds is the order on the bar.
  mmMenu->clear();
  if (merged_) {
    mmMenu->addMenu(frmSourceCode->mnuFile);
    mmMenu->addMenu(frmSourceCode->mnuEdit);
  } else {
    mmMenu->addMenu(mnuFile);
  }
  mmMenu->addMenu(mnuTools);
  mmMenu->addMenu(mnuView);
  if (env_.HelpMenu) mmMenu->addMenu(env_.HelpMenu);
}

void TfmResultViewer::MergeEditorMenu() {
  // No rebuild when nothing changes, as focus events come often.
  if (merged_) return;
  merged_ = true;
  RebuildMenuBar();
}

void TfmResultViewer::UnmergeEditorMenu() {
  if (!merged_) return;
  merged_ = false;
  RebuildMenuBar();
}

void TfmResultViewer::PageChanged() {
  if (pcInfo->currentWidget() != tsSourceCode) {
    UnmergeEditorMenu();
    return;
  }
  // Back on the source page its editor's menu returns, wherever the focus is (on the tab
  // that was clicked, say), except in the list above, which has no Edit menu.
  QWidget* active = QApplication::focusWidget();
  // No focus widget at all also counts as being outside the list.
  if (!active || (active != lvItemInfo && !lvItemInfo->isAncestorOf(active))) MergeEditorMenu();
}

bool TfmResultViewer::SingleFileMode() const { return item_ && item_->ResultStream; }

void TfmResultViewer::Prepare(const TResultViewerParams& params, TAggrConvOpt* item) {
  item_ = item;
  encoding_ = params.Encoding;
  flags_ = params.Flags;
  controller_->SetStOpt(params.StartupOptions);
  finder_.Root = params.Item;
  frmSourceCode->SetLinkedEditor(params.SettingsEditor);
  form_position_ = params.FormPosition;
  previous_can_install_ = params.PreviousCanInstall;
  // Only a result item has statistics for the list; the list is rebuilt either way.
  if (item) saver_.ShowStatistics(item, item->Statistics(), item->RI().InputFileName, false);
  lvItemInfo->Rebuild();
  sbStatus->showMessage(QString::fromStdU16String(params.StatusText));
}

void TfmResultViewer::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // showEvent may run more than once; the setup below runs only on the first.
  if (shown_once_) return;
  shown_once_ = true;
  if (item_) {
    const QString what = item_->ResultStream ? TrCaption(QStringLiteral("(Selected text)")) : Q(item_->RI().InputFileName);
    setWindowTitle(Q(AppData().ProductName) + QStringLiteral(" - ") + what);
  }
  if (form_position_) {
    form_position_->SetForm(this);
    form_position_->ApplyToForm();
  }
  // A null flags pointer reads as both options off.
  const bool follow = flags_ && flags_[0];
  cbFollowFocus->setChecked(follow);
  // setChecked emits toggled only on a change, so the controller is also told directly.
  controller_->SetFollowFocus(follow);
  frmBrowser->IncludeImages = flags_ && flags_[1];
  if (SingleFileMode()) ShowSingleFile();
}

void TfmResultViewer::ShowSingleFile() {
  MergeEditorMenu();
  lvItemInfo->hide();
  cbFollowFocus->hide();
  frmSourceCode->miEditNext->setVisible(false);
  frmSourceCode->miEditPrevious->setVisible(false);
  // The in-memory bytes are decoded with the viewing's encoding and loaded with repaints off, so
  // the editor is drawn once.
  const std::string& bytes = *item_->ResultStream;
  frmSourceCode->SynEditor()->setUpdatesEnabled(false);
  frmSourceCode->LoadText(DecodeEditorBytes(bytes, encoding_).Text, encoding_);
  frmSourceCode->SynEditor()->setUpdatesEnabled(true);
  frmSourceCode->ChangeEncoding(encoding_, false);
  frmSourceCode->miSaveAs->setEnabled(true);
  frmSourceCode->miSaveInEncoding->setEnabled(true);
  // The browser shows the editor's text rather than a file, and the stepping items are hidden, as
  // there is no list to step through.
  frmBrowser->LoadFromEditor(frmSourceCode->Encoding());
  frmBrowser->SetMenusAllowed(false);
  frmBrowser->miSep2->setVisible(false);
  frmBrowser->miBrowseNext->setVisible(false);
  frmBrowser->miBrowsePrevious->setVisible(false);
  controller_->OnEditedFileChanged();
}

void TfmResultViewer::hideEvent(QHideEvent* e) {
  // The geometry is stored only while the position object still belongs to this window, and not
  // when minimized; then the object is let go.
  if (form_position_ && form_position_->Form() == this && !isMinimized()) {
    form_position_->ReadFromForm();
    form_position_->SetForm(nullptr);
  }
  QDialog::hideEvent(e);
}

bool TfmResultViewer::event(QEvent* e) {
  // A modal window opened from here (the editor's settings, a search) leaves this one the
  // active window on some desktops, so its keys would still fire: Esc would close the
  // viewer under the dialog. They are off until the dialog has gone.
  if (e->type() == QEvent::WindowBlocked && keys_off_.empty()) {
    // Only enabled actions with a shortcut are switched off and remembered, so unblocking
    // re-enables exactly these and leaves any disabled for other reasons; the empty check keeps a
    // second block from overwriting the list.
    for (QAction* a : actions())
      if (a->isEnabled() && !a->shortcut().isEmpty()) {
        a->setEnabled(false);
        keys_off_.push_back(a);
      }
  } else if (e->type() == QEvent::WindowUnblocked) {
    for (QAction* a : keys_off_) a->setEnabled(true);
    keys_off_.clear();
  }
  return QDialog::event(e);
}

QAction* TfmResultViewer::OwnKey(const QKeyEvent& key) const {
  // Keypad state is dropped, so Alt with the keypad's 1 matches Alt+1; only the primary shortcut
  // of an enabled action is compared.
  const QKeySequence pressed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
  for (QAction* a : actions())
    if (a->isEnabled() && !a->shortcut().isEmpty() && a->shortcut() == pressed) return a;
  return nullptr;
}

bool TfmResultViewer::eventFilter(QObject* watched, QEvent* e) {
  // The window's own keys come first, as a form that previews its keys has them: Alt+1
  // and Alt+2 are also the access keys of the two tabs and Alt+E that of the editor's Edit
  // menu (a key bound twice is ambiguous to the toolkit, which then acts on every second
  // press only), and the editor binds Esc for itself. The key then goes to no control.
  if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, e);
  auto* widget = qobject_cast<QWidget*>(watched);
  // The filter sees every window's events; keys of other windows, such as a dialog opened from
  // here, pass on untouched.
  if (!widget || widget->window() != this) return QDialog::eventFilter(watched, e);
  QAction* action = OwnKey(*static_cast<QKeyEvent*>(e));
  if (!action) return QDialog::eventFilter(watched, e);
  e->accept();  // an accepted override keeps the key from the shortcut map
  // The action fires on the key press only, not on the override that comes before it, so one press
  // acts once.
  if (e->type() == QEvent::KeyPress) action->trigger();
  return true;
}

bool TfmResultViewer::CloseQuery() {
  // Declining the save question keeps the window open.
  if (!frmSourceCode->QuerySaveChanges()) return false;
  frmSourceCode->CloseFile(false);
  return true;
}

void TfmResultViewer::reject() {
  // QDialog::closeEvent calls reject(), and closeEvent has already asked, so no second question
  // comes.
  if (closing_) {
    QDialog::reject();
    return;
  }
  if (CloseQuery()) QDialog::reject();
}

void TfmResultViewer::closeEvent(QCloseEvent* e) {
  if (!CloseQuery()) {
    e->ignore();
    return;
  }
  closing_ = true;
  QDialog::closeEvent(e);
  closing_ = false;
}

bool TfmResultViewer::CanCloseForUpdate() {
  bool ok = CloseQuery();
  // The viewer's own answer comes first; the permission it replaced is then asked too, and either
  // refusal shows one warning.
  if (ok && previous_can_install_) ok = previous_can_install_();
  if (!ok)
    EditorMessage(env_.Services, this, msg("sSaveFilesWarning"), kMbOk | kMbIconError);
  return ok;
}

int ShowResultViewer(const TResultViewerParams& params, TResultViewerEnvironment& env) {
  if (params.CheckForUpdates && env.SetCheckForUpdatesHandler) env.SetCheckForUpdatesHandler(params.CheckForUpdates);
  std::unique_ptr<TAggrConvOpt> created;
  TAggrConvOpt* item = params.Item;
  // Without a result, the in-memory HTML gets a result object made for it, owned here until the
  // viewer is gone.
  if (!item && params.Stream) {
    created = TAggrConvOpt::CreateInMemory(params.Stream);
    item = created.get();
  }
  auto form = std::make_unique<TfmResultViewer>(env, env.Parent);
  // Restore's destructor puts the earlier install permission back whichever way this function
  // leaves; declared after form, it runs before the viewer is freed, so the updater never keeps a
  // callback into a deleted viewer.
  struct Restore {
    const TResultViewerParams& params;
    TResultViewerEnvironment& env;
    ~Restore() {
      if (env.SetUpdatePermission) env.SetUpdatePermission(params.PreviousCanInstall);
    }
  } restore{params, env};
  if (env.SetUpdatePermission) env.SetUpdatePermission([viewer = form.get()] { return viewer->CanCloseForUpdate(); });
  form->Prepare(params, item);
  // Prepare must come before exec, as the first show reads what it stored.
  return form->exec();
}

}  // namespace brv
