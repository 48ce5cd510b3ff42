#pragma once
// The add-in's windows on Qt, over the context the add-in opened the windows library
// with (its texts, debug trace and help pages).
#include <memory>

#include "addin/interfaces/addin_windows.h"
#include "ui/editor/editor_services.h"
#include "ui/editor/syn_edit_objects.h"
#include "ui/options/agg_state.h"

class QAction;
class QMenu;
class QWidget;

namespace brv::ui {

class QtAddInWindows : public IAddInWindows {
 public:
  explicit QtAddInWindows(WindowsContext context);
  ~QtAddInWindows() override;

  void set_translation(const std::vector<std::pair<std::string, std::u16string>>& texts) override;
  bool ask_filename_marker(int& kind, std::u16string& file_name, bool kind_enabled) override;
  bool select_filename_marker(const std::vector<FilenameMarker>& markers, int kind, bool kind_enabled,
                              int& chosen) override;
  std::shared_ptr<IProgressView> create_progress_view(IProgressControl& control) override;
  bool show_debug_log_settings() override;
  std::optional<bool> show_options_dialog(int mode, std::string& settings_ini, ResultNames* names) override;
  std::optional<bool> show_result_viewer(const ViewerRequest& request) override;
  std::optional<bool> select_translation() override;
  std::optional<bool> show_about_box() override;
  void set_word_host(const std::vector<TWordHostInfo>& versions) override { word_host_ = versions; }
  std::optional<bool> run_update_check(const std::function<void(IUpdaterUi&)>& check) override;

  // Opens the help page of a context in the browser, or says where it was expected.
  void help(int help_context) const;
  // The shared Help menu (help topics, debug log options, home page, e-mail support,
  // update check, about) that the result viewer puts into its menu bar.
  QMenu* help_menu();
  // The window dialogs belong to: the active window.
  static QWidget* owner();

 private:
  WindowsContext context_;
  // The options dialog's parameters, kept between calls (its last page, for one).
  TAggrState options_params_;
  std::unique_ptr<IBrowserList> browsers_;
  std::unique_ptr<TSynEditObjects> editor_objects_;
  std::unique_ptr<IEditorServices> editor_services_;
  std::unique_ptr<QMenu> help_menu_;
  QAction* check_for_updates_ = nullptr;
  std::function<void()> check_for_updates_handler_;
  std::vector<TWordHostInfo> word_host_;
};

}  // namespace brv::ui
