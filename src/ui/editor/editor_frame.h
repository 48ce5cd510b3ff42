#pragma once
// The HTML source editor: one editor control with its menus that opens, saves and reverts
// files in any offered code page or in UTF-16, refuses characters the chosen encoding
// cannot hold, watches the edited file for changes made outside, finds, replaces and goes
// to lines, and hands its text to the built-in browser or to other programs. The result
// viewer embeds it as its source page; the options dialog uses it for templates.
//
// Texts it can hold: empty and read-only (after Close), empty and writable (New), a named
// file (loaded or saved), and an unnamed text (the viewer's in-memory result).
#include <QMenu>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/editor/editor_services.h"
#include "ui/editor/file_monitor.h"
#include "ui/editor/syn_edit.h"
#include "ui/viewer/result_files.h"

class QAction;

namespace brv {

class TSynEditObjects;
class TStatistics;

class TfrmEditor : public QWidget {
  Q_OBJECT
 public:
  TfrmEditor(TSynEditObjects& objects, IEditorServices& services, QWidget* parent = nullptr);
  ~TfrmEditor() override;

  TSynEdit* SynEditor() const { return edSourceCode; }
  TSynEditObjects& Objects() const { return objects_; }
  IEditorServices& Services() const { return services_; }

  // ---- Events (set by the view controller or the viewer) ----
  std::function<void()> OnEditedFileChanged;  // file, encoding or modified state changed
  std::function<void()> OnExitClick;
  std::function<void()> OnSetEditorFocus;
  std::function<void()> OnEditEditedFileExt;
  std::function<void(bool)> SignalInconsistency;  // True: the text changed since it was shown
  TOnEditFile OnBrowseFile;
  TOnGetFirstResultedFileFromSelectedItems OnGetFirstResultedFileFromSelectedItems;
  std::function<void(TSynEdit*)> OnBrowseEditorContent;
  TCommandLineOptions* StOpt = nullptr;
  bool AutoDetectEncoding = false;

  bool MonitorChanges() const { return monitor_changes_; }
  void SetMonitorChanges(bool value);

  // ---- State ----
  const std::u16string& EditedFileName() const { return edited_file_; }
  std::uint32_t Encoding() const { return encoding_; }
  bool Modified() const { return modified_; }
  bool ChangedOutside() const { return changed_outside_; }
  TStatistics* Stat() const { return stat_; }
  TStatistics* SubStat() const { return sub_stat_; }
  TSynEdit* LinkedSynEdit() const { return linked_; }

  // ---- Operations ----
  void OnEditFile(const std::u16string& file, std::uint32_t code_page, TStatistics* stat, TStatistics* sub_stat);
  bool OnEditFileIfNotAlready(const std::u16string& file, std::uint32_t code_page, TStatistics* stat,
                              TStatistics* sub_stat);
  bool OpenFile(const std::u16string& file, std::uint32_t encoding, TStatistics* stat, TStatistics* sub_stat,
                bool force = false, bool editable = false);
  void LoadFile(const std::u16string& file, std::uint32_t encoding, bool clear_stat);
  // Shows Text as an unnamed, writable text in Encoding (the viewer's in-memory result).
  void LoadText(const std::u16string& text, std::uint32_t encoding);
  bool SaveToFile(const std::u16string& file, std::uint32_t encoding, bool clear_stat);
  void SaveAsWithEncoding(std::uint32_t encoding);
  void CloseFile(bool editable);
  bool QuerySaveChanges();
  void SetEncoding(std::uint32_t value);
  void ChangeEncoding(std::uint32_t value, bool notify_different);
  // False when the user refused an encoding that loses characters; *Lost tells whether it does.
  bool ConfirmEncoding(std::uint32_t encoding, bool* lost = nullptr);
  void SetLinkedEditor(TSynEdit* editor);
  bool LoadSettings();
  bool SaveSettings();
  void HandleExternalFileChange();
  void SetEditedFileName(const std::u16string& name);
  void SetHighlighterByExtension(const std::u16string& file);

  void ShowFindReplace(int page);
  void FindNext(bool backward);
  void DoSearchReplace(const TSynEditSearchReplaceData& data);
  void GoToLineNumber();
  // The settings dialog for this editor (and the linked one); True when settings changed.
  bool EditorSettings(QWidget* dialog_parent = nullptr);
  void BrowseResult(bool forward);

  // ---- Menus ----
  // mmEditor: "&File" (group 0) and "&Edit" (group 20), merged into a window's menu bar.
  QMenu* mnuFile;
  QMenu* mnuEdit;
  QMenu* pmEditor;      // the editor's context menu (the Edit commands)
  QMenu* pmEditSource;  // the viewer's context menu
  QAction *miNew, *miOpen, *miRecentFiles, *miSave, *miSaveAs, *miSaveInEncoding, *miClose, *miExit;
  QAction *miUndo, *miRedo, *miCut, *miCopy, *miPaste, *miDelete, *miSelectAll, *miFind, *miFindNext,
      *miFindPrevious, *miReplace, *miGoToLineNumber;
  QAction *miViewBuiltIn, *miViewExternal, *miOpenExternal, *miSaveFile, *miSaveFileAs, *miEditNext,
      *miEditPrevious, *miOpenFile;
  // Uses pmEditSource as the editor's context menu instead of pmEditor.
  void UseSourceContextMenu(bool on) { source_menu_ = on; }

  // The text changed (also called by the viewer's handler of the same event).
  void edSourceCodeChange();
  void UpdateReadOnlyState();
  void UpdateFindNextState();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;

 private:
  void BuildMenus();
  void UpdatePasteState();
  void UpdatePopupStates();
  void SetEditable(bool editable);
  void ShowError(const std::u16string& text);
  // A Yes/No/Cancel question with the icon and default button of `flags`; the answer as kId*.
  int Ask(const std::u16string& text, int flags);
  void FileChangedOutside();
  void HookOwnerWindow();
  void ViewInExternalBrowser();
  void OpenInExternalProgram();
  void ContextMenu(const QPoint& pos);

  TSynEditObjects& objects_;
  IEditorServices& services_;
  TSynEdit* edSourceCode;
  TFileMonitor file_monitor_;
  std::u16string edited_file_;
  std::uint32_t encoding_ = 0;
  bool modified_ = false;
  bool changed_outside_ = false;
  bool monitor_changes_ = false;
  bool loading_ = false;
  bool in_hook_ = false;
  bool source_menu_ = false;
  TStatistics* stat_ = nullptr;
  TStatistics* sub_stat_ = nullptr;
  TSynEdit* linked_ = nullptr;
  QWidget* hooked_window_ = nullptr;
};

}  // namespace brv
