#pragma once
// The embedded browser frame: shows an HTML file of the conversion result, or the unsaved
// text of the source editor through a temporary file (its links pointed back at the folder
// the text belongs to). It knows nothing of the editor: every question about it goes
// through the events the view controller answers.
//
// The page it shows is a file (ShowsEditorContent and EditorChanged off), the editor's
// text as it is (ShowsEditorContent on), or the editor's text out of date (EditorChanged).
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/viewer/browser_control.h"
#include "ui/viewer/result_files.h"

class QAction;
class QMenu;

namespace brv {

class IEditorServices;

// The editor's text and the encoding it is kept in.
struct TEditorContent {
  std::u16string Text;
  std::uint32_t Encoding = 0;
};

class TfrmBrowser2 : public QWidget {
  Q_OBJECT
 public:
  TfrmBrowser2(std::unique_ptr<IBrowserControl> control, IEditorServices& services, QWidget* parent = nullptr);
  ~TfrmBrowser2() override;

  IBrowserControl& WebBrowser() const { return *control_; }

  // ---- Events (set by the view controller) ----
  bool TrackEditedDocChanges = false;
  TOnGetFirstResultedFileFromSelectedItems OnGetFirstResultedFileFromSelectedItems;
  std::function<void()> OnBrowsedFileChanged, OnEditBrowsedFile, OnEditBrowsedFileExt, OnFocusWebBrowser,
      OnGetStatFromEditor;
  std::function<bool(const std::u16string&)> BrowsedFileOpenedInEditor;
  std::function<void(TEditorContent&)> GetContentStream;
  std::function<bool()> IsEditedFileChanged;

  // ---- Operations ----
  void OnBrowseFile(const std::u16string& file, std::uint32_t code_page, TStatistics* stat, TStatistics* sub_stat);
  void LoadFromEditor(std::uint32_t code_page);
  // The browser finished a navigation (also when it failed).
  void NavigateComplete();
  void SetBrowsedFile(const std::u16string& file, TStatistics* stat, TStatistics* sub_stat);
  // Shows a page made in memory for File (a picture), its links resolved against BaseUrl;
  // File stays the browsed file when the page has loaded.
  void LoadPageFor(const std::u16string& html, const std::u16string& base_url, const std::u16string& file,
                   TStatistics* stat, TStatistics* sub_stat);
  void BrowseResult(bool forward);

  // ---- State ----
  const std::u16string& BrowsedFile() const { return browsed_file_; }
  TStatistics* Stat() const { return stat_; }
  TStatistics* SubStat() const { return sub_stat_; }
  bool ShowsEditorContent() const { return shows_editor_content_; }
  bool EditorChanged = false;
  bool IncludeImages = false;
  std::u16string TempFileName;
  // Whether the context menu is offered at all (the single-file viewer has none).
  void SetMenusAllowed(bool allowed);

  QMenu* pmWebBrowser;
  QAction *miBack, *miForward, *miEditBuiltIn, *miEditExternal, *miViewExternal, *miSep2, *miBrowseNext,
      *miBrowsePrevious;

 private:
  void SetPopup(bool on);
  void SetCharset(std::uint32_t code_page);
  void AllowFoldersFor(const std::u16string& file);
  void EditBuiltIn();
  void ViewExternal();
  void PopupMenu(const QPoint& global_pos);

  std::unique_ptr<IBrowserControl> control_;
  IEditorServices& services_;
  std::u16string browsed_file_;
  TStatistics* stat_ = nullptr;
  TStatistics* sub_stat_ = nullptr;
  bool shows_editor_content_ = false;
  bool popup_ = false;
  bool menus_allowed_ = true;
  bool memory_page_ = false;  // the next page to complete was made in memory
  std::u16string source_folder_;  // the folder the shown editor text belongs to
};

}  // namespace brv
