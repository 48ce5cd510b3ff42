#pragma once
// The result viewer: the modal window that shows the result of a conversion, the list of
// its files and statistics on top and below it the HTML source editor (page 1) and the
// embedded browser (page 2), kept in step by the view controller. Opened with the
// in-memory HTML of a selection it runs in single-file mode: no list, the caption ends in
// "(Selected text)", and the text stays unsaved until the user saves it.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/statistics_tree.h"
#include "ui/viewer/browser_control.h"
#include "ui/viewer/result_files.h"

class QCheckBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QMenuBar;
class QSplitter;
class QStatusBar;
class QTabWidget;

namespace brv {

class IEditorServices;
class TAggrConvOpt;
class TBrowserEditorTreeViewController;
class TFormPositionInfo;
class TfrmBrowser2;
class TfrmEditor;
class TStatTreeView;
class TSynEdit;
class TSynEditObjects;

// What the viewer takes from the program around it.
struct TResultViewerEnvironment {
  TSynEditObjects& Objects;
  IEditorServices& Services;
  // The embedded browser; Qt WebEngine when empty.
  TBrowserControlFactory CreateBrowser;
  // The shared Help menu, appended as the fourth menu (not owned; may be null).
  QMenu* HelpMenu = nullptr;
  // Makes a handler the click handler of the shared "Check for Updates Now..." item.
  std::function<void(std::function<void()>)> SetCheckForUpdatesHandler;
  // Sets the web updater's permission-to-install callback; empty without a web updater.
  std::function<void(std::function<bool()>)> SetUpdatePermission;
  QWidget* Parent = nullptr;
  // Where the temporary page goes (the process's temporary folder when empty).
  std::u16string TempFolder;
};

// The inputs of one viewing; all but Encoding may be empty.
struct TResultViewerParams {
  std::uint32_t Encoding = 0;               // of the in-memory text
  TAggrConvOpt* Item = nullptr;             // a conversion result with its files
  TCommandLineOptions* StartupOptions = nullptr;
  std::function<void()> CheckForUpdates;
  std::function<bool()> PreviousCanInstall;  // put back as the updater's callback afterwards
  const std::string* Stream = nullptr;      // the in-memory HTML
  TSynEdit* SettingsEditor = nullptr;       // whose settings the viewer's editor copies
  bool* Flags = nullptr;                    // [0] follow the list's selection, [1] step through pictures too
  std::u16string StatusText;
  TFormPositionInfo* FormPosition = nullptr;
};

class TfmResultViewer : public QDialog {
  Q_OBJECT
 public:
  TfmResultViewer(TResultViewerEnvironment& env, QWidget* parent = nullptr);
  ~TfmResultViewer() override;

  // Takes what one viewing shows; call before showing.
  void Prepare(const TResultViewerParams& params, TAggrConvOpt* item);
  bool CanCloseForUpdate();
  // Whether the window may close now (asks to save the editor's text).
  bool CloseQuery();
  void reject() override;

  bool EditorMenuMerged() const { return merged_; }
  void MergeEditorMenu();
  void UnmergeEditorMenu();
  bool SingleFileMode() const;

  TfrmEditor* frmSourceCode;
  TfrmBrowser2* frmBrowser;
  TStatTreeView* lvItemInfo;
  QSplitter* Splitter;
  QTabWidget* pcInfo;
  QWidget *tsSourceCode, *tsBrowseHTML;
  QLabel *stEditedFile, *stBrowsedFile;
  QCheckBox* cbFollowFocus;
  QStatusBar* sbStatus;
  QMenuBar* mmMenu;
  QMenu *mnuFile, *mnuTools, *mnuView, *mnuEncoding;
  QAction *miExit, *miEditorOptions, *miViewSource, *miViewBrowser;
  TBrowserEditorTreeViewController* Controller() const { return controller_; }
  TFileFinder& FileFinder() { return finder_; }
  TStatisticsSaver& StatisticsSaver() { return saver_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  // The window's own key (Esc, Alt+1, Alt+2, Alt+E) that a key event presses, if any.
  QAction* OwnKey(const QKeyEvent& key) const;
  void BuildMenus();
  void RebuildMenuBar();
  void PageChanged();
  void ShowSingleFile();

  TResultViewerEnvironment& env_;
  TStatisticsSaver saver_;
  TFileFinder finder_;
  TBrowserEditorTreeViewController* controller_;
  TAggrConvOpt* item_ = nullptr;
  std::uint32_t encoding_ = 0;
  bool* flags_ = nullptr;
  TFormPositionInfo* form_position_ = nullptr;
  std::function<bool()> previous_can_install_;
  bool merged_ = false;
  bool shown_once_ = false;
  bool closing_ = false;
  // The window's own keys, switched off while a modal window opened from it is up.
  std::vector<QAction*> keys_off_;
};

// Creates the viewer, shows it modally for the inputs and frees it; the modal result.
int ShowResultViewer(const TResultViewerParams& params, TResultViewerEnvironment& env);

}  // namespace brv
