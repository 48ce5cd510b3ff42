#pragma once
// Keeps the result viewer's source editor, embedded browser and result list in step: it
// sets their events to its own methods, answers their questions, keeps the file and page
// captions up to date, and owns the temporary file through which the browser shows the
// editor's unsaved text. It owns no window.
#include <QObject>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/viewer/browser_frame.h"
#include "ui/viewer/result_files.h"

class QLabel;
class QMenu;
class QTabWidget;
class QAbstractButton;

namespace brv {

class IEditorServices;
class TfrmEditor;
class TStatTreeView;
class TStatisticsSaver;
class TSynEdit;
struct TStatNode;

class TBrowserEditorTreeViewController : public QObject {
  Q_OBJECT
 public:
  // Reserves the temporary file in Folder (the process's temporary folder when empty).
  explicit TBrowserEditorTreeViewController(IEditorServices& services, QObject* owner = nullptr,
                                            const std::u16string& folder = {});
  ~TBrowserEditorTreeViewController() override;

  // ---- Published (set before or by Initialize) ----
  std::function<void()> OnShowItemInfo;
  void SetOnExitProc(std::function<void()> proc);
  void SetGetFirstResultedFileFromSelectedItems(TOnGetFirstResultedFileFromSelectedItems finder);
  void SetStOpt(TCommandLineOptions* options);
  bool AutoFocus = false;
  bool FollowFocus() const { return follow_focus_; }
  void SetFollowFocus(bool value);
  // The page control's handler that runs before this controller's (the viewer's own).
  std::function<void()> PreviousPageChange;

  void Initialize(QMenu* encoding_menu, TfrmEditor* editor, bool tree_shows_restore, bool auto_focus,
                  TCommandLineOptions* st_opt, QAbstractButton* save_project_button, TStatisticsSaver* saver,
                  QLabel* browsed_file_text, QLabel* edited_file_text, QWidget* item_info_page,
                  QWidget* source_page, QWidget* browser_page, QTabWidget* page_control, TStatTreeView* tree,
                  TfrmBrowser2* browser);

  // ---- Answers to the editor, the browser and the list ----
  void SignalInconsistency(bool value);
  void pcInfoChange();
  void OnEditedFileChanged();
  void OnBrowsedFileChanged();
  void OnEditBrowsedFileExt();
  void OnEditBrowsedFile();
  void OnFocusWebBrowser();
  void OnSetEditorFocus();
  void GetContentStream(TEditorContent& content);
  bool BrowsedFileOpenedInEditor(const std::u16string& file);
  bool IsEditedFileChanged();
  void GetStatFromEditor();
  void BrowseEditorContent(TSynEdit* editor);
  void EditEditedFileExternally();
  void BrowseImage(const std::u16string& file, std::uint32_t code_page, TStatistics* stat, TStatistics* sub_stat);
  void TreeFocusChanged(TStatNode* node);

  const std::u16string& TempFileName() const { return temp_file_; }
  TfrmEditor* frmSourceCode = nullptr;
  TfrmBrowser2* frmBrowser = nullptr;
  TStatTreeView* TreeView = nullptr;
  QTabWidget* pcInfo = nullptr;
  QWidget *tsBrowseHTML = nullptr, *tsSourceCode = nullptr, *tsItemInfo = nullptr;
  QLabel *stEditedFile = nullptr, *stBrowsedFile = nullptr;
  TStatisticsSaver* StatisticsSaver = nullptr;
  QAbstractButton* sbSaveProject = nullptr;
  QMenu* EncodingMenu = nullptr;

 private:
  void BuildEncodingMenu();
  void RunExternalEditor(const std::u16string& file);
  void ShowNodeOnPage(TStatNode& node);
  bool TreeVisible() const;
  void SetPageCaption(QWidget* page, const char* format_name, bool starred);

  IEditorServices& services_;
  std::u16string temp_file_;
  std::function<void()> exit_proc_;
  TOnGetFirstResultedFileFromSelectedItems finder_;
  TCommandLineOptions* st_opt_ = nullptr;
  bool follow_focus_ = false;
  bool in_page_change_ = false;
  QMetaObject::Connection page_connection_;
};

}  // namespace brv
