#pragma once
// The add-in's windows. They live in a library of their own (libbrenvolta-ui.so, with
// the window toolkit) that the add-in loads from beside itself the first time a
// command needs a window, so that a batch run never loads the toolkit. That library
// carries its own copy of the process-wide state (message texts, debug trace,
// application data), so what its windows need of the add-in's copy comes in through
// the context it is opened with.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "addin/interfaces/updater_ui.h"
#include "options/opt.h"
#include "platform/app_data.h"
#include "services/language_manager.h"
#include "services/local_progress.h"
#include "services/system_report.h"

namespace brv {

// One filename marker found in a document (TFieldData).
struct FilenameMarker {
  int kind = 0;                 // 0: file name, the only kind
  std::int32_t position = 0;    // where the field starts
  std::u16string value;         // the file name
};

// The debug trace's settings as the settings dialog shows them.
struct DebugLogSettings {
  bool output_debug_string = false;
  bool write_to_file = false;
  bool rewrite_old_entries = false;
  std::u16string file_name;
};

// One installed browser as the add-in's shared data module keeps it.
struct BrowserEntry {
  TTargetBrowser browser = TTargetBrowser::tbAny;
  std::u16string exe_name;
};

// The input and output file of a whole-document conversion, which the options dialog
// shows and lets the user rename.
struct ResultNames {
  std::u16string input_file;
  std::u16string result_file;
};

// What the windows library is opened with: the add-in's process-wide state.
struct WindowsContext {
  TAppData app_data;
  // The current translation: (constant name, text) pairs; empty for English.
  std::vector<std::pair<std::string, std::u16string>> translation;
  // One line of the add-in's debug trace.
  std::function<void(const std::u16string&)> debug_out;
  // The help page (file, anchor) of a help context.
  std::function<std::pair<std::string, std::string>(int help_context)> help_page;
  // The debug trace's settings now, and applying new ones (the error text when the log
  // file could not be opened).
  std::function<DebugLogSettings()> debug_settings;
  std::function<std::optional<std::u16string>(const DebugLogSettings&)> apply_debug_settings;
  // The browser list (edited in place by the options dialog): read, set one entry's
  // program, look one up on the system again (True when found).
  std::function<std::vector<BrowserEntry>()> browsers;
  std::function<void(int index, const std::u16string& exe_name)> set_browser_exe;
  std::function<bool(int index)> find_browser_exe;
  // The installed languages (the built-in one first) and the current one; a change of
  // language, which the add-in saves and makes current, giving the new translation.
  std::function<std::vector<TLanguageInfo>()> languages;
  std::function<int()> current_language;
  std::function<std::vector<std::pair<std::string, std::u16string>>(int lang_id)> change_language;
};

class IAddInWindows {
 public:
  virtual ~IAddInWindows() = default;

  // A new translation for the windows' texts (after a language change).
  virtual void set_translation(const std::vector<std::pair<std::string, std::u16string>>& texts) = 0;

  // The insert dialog (TfmInsertFieldEditor): True on OK, with the kind and file name.
  virtual bool ask_filename_marker(int& kind, std::u16string& file_name, bool kind_enabled) = 0;
  // The select dialog (TfmSelectFieldEditor), `kind` preselected: True on OK, with
  // `chosen` the index of the chosen marker in `markers` (-1: no line was selected).
  virtual bool select_filename_marker(const std::vector<FilenameMarker>& markers, int kind, bool kind_enabled,
                                      int& chosen) = 0;
  // A progress window whose buttons act through `control`.
  virtual std::shared_ptr<IProgressView> create_progress_view(IProgressControl& control) = 0;
  // The debug-log settings dialog; True when closed with OK (the settings applied).
  virtual bool show_debug_log_settings() = 0;

  // Windows of other parts of the system. Empty when this build has no such window.
  // The options dialog (mode: 0 document, 3 selection) on the current options, given as
  // INI text (section "OPTIONS"), with the user's templates of "options.ini"; True when
  // confirmed, with the text and, when given, the result file name changed. False when
  // cancelled; the text then changes only when the alt-text rules were edited (their
  // editor changes the options at once), and the caller keeps those.
  virtual std::optional<bool> show_options_dialog(int mode, std::string& settings_ini, ResultNames* names) = 0;
  // The result viewer with the HTML of a selection in its editor.
  struct ViewerRequest {
    std::string html;                // the converted bytes
    std::uint32_t code_page = 0;     // their encoding value
    std::u16string title;            // "(Selected text)"
    std::u16string options_file;     // where the editor settings and window position live
    std::function<void()> check_for_updates;
    // Installs the viewer's check before an update is installed (empty: none again).
    std::function<void(std::function<bool()>)> set_update_permission;
  };
  virtual std::optional<bool> show_result_viewer(const ViewerRequest& request) = 0;
  // The language selection; True when the user confirmed a language, which the add-in
  // has then made current (through the context) and the windows show at once.
  virtual std::optional<bool> select_translation() = 0;
  virtual std::optional<bool> show_about_box() = 0;
  // The Word host the system report names (the add-in knows it, the windows do not).
  virtual void set_word_host(const std::vector<TWordHostInfo>& versions) = 0;
  // One update check in its progress window: `check` runs on a worker thread with
  // windows that answer on the main thread; returns when the check has ended.
  virtual std::optional<bool> run_update_check(const std::function<void(IUpdaterUi&)>& check) = 0;
};

// Opens the windows library that lies beside this add-in library (its entry point
// kWindowsEntry); the same object on every later call. Null, with `error` set, when it
// cannot be loaded or there is no desktop to show windows on.
IAddInWindows* OpenAddInWindows(std::u16string& error);

// The windows library's one export: extern "C" IAddInWindows* brv_open_windows(const
// WindowsContext*), null when the process has no desktop.
inline constexpr char kWindowsEntry[] = "brv_open_windows";
inline constexpr char kWindowsLibrary[] = "libbrenvolta-ui.so";

}  // namespace brv
