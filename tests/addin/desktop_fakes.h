#pragma once
// Recording stand-ins for the desktop the interactive commands run on: its services
// (message boxes answered from a script, the clipboard, addresses, programs) and the
// add-in's windows (the marker dialogs answered from a script).
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin/interfaces/addin_windows.h"
#include "addin/interfaces/desktop_services.h"

namespace brv::test {

class FakeDesktop : public IDesktopServices {
 public:
  struct Box {
    std::u16string text, caption;
    int flags = 0;
  };
  std::vector<Box> boxes;
  std::deque<int> answers;  // answers to the next boxes; kIdOk / the box's "no" when empty
  std::optional<std::u16string> clipboard;
  bool clipboard_html = false;
  bool clipboard_works = true;
  std::vector<std::u16string> urls;
  bool urls_open = true;
  std::vector<std::pair<std::string, std::string>> help_pages;
  bool help_pages_open = true;
  struct Started {
    std::string file;
    std::vector<std::string> arguments;
    std::string folder;
  };
  std::vector<Started> started;
  int start_result = 0;
  std::vector<std::u16string> crashes;
  std::u16string window_title;
  int pumped = 0;
  int quit_requests = 0;
  // Every enable_main_window call, in order.
  std::vector<bool> main_window_states;

  int message_box(const std::u16string& text, const std::u16string& caption, int flags) override {
    boxes.push_back({text, caption, flags});
    if (!answers.empty()) {
      const int a = answers.front();
      answers.pop_front();
      return a;
    }
    const int buttons = flags & 0xF;
    return buttons == kMbYesNo || buttons == kMbYesNoCancel ? kIdNo : (buttons == kMbOkCancel ? kIdCancel : kIdOk);
  }
  bool set_clipboard_text(const std::u16string& text, bool html) override {
    if (!clipboard_works) return false;
    clipboard = text;
    clipboard_html = html;
    return true;
  }
  bool open_url(const std::u16string& url) override {
    urls.push_back(url);
    return urls_open;
  }
  bool open_help_page(const std::string& file, const std::string& anchor) override {
    help_pages.emplace_back(file, anchor);
    return help_pages_open;
  }
  int start_program(const std::string& file, const std::vector<std::string>& arguments,
                    const std::string& folder) override {
    started.push_back({file, arguments, folder});
    return start_result;
  }
  void report_crash(const std::u16string&, const std::u16string& text) override { crashes.push_back(text); }
  std::u16string active_window_title() override { return window_title; }
  void process_messages() override { ++pumped; }
  void request_quit() override { ++quit_requests; }
  void enable_main_window(bool enabled) override { main_window_states.push_back(enabled); }
};

class FakeWindows : public IAddInWindows {
 public:
  // The insert dialog: OK with this name, or Cancel when empty.
  std::optional<std::u16string> marker_name;
  int insert_asked = 0;
  // The select dialog: OK with this line, or Cancel when empty.
  std::optional<int> chosen_line;
  std::vector<FilenameMarker> listed;
  int listed_kind = -1;
  std::shared_ptr<IProgressView> progress_view;
  int progress_views = 0;

  void set_translation(const std::vector<std::pair<std::string, std::u16string>>&) override {}
  bool ask_filename_marker(int& kind, std::u16string& file_name, bool) override {
    ++insert_asked;
    if (!marker_name) return false;
    kind = 0;
    file_name = *marker_name;
    return true;
  }
  bool select_filename_marker(const std::vector<FilenameMarker>& markers, int kind, bool, int& chosen) override {
    listed = markers;
    listed_kind = kind;
    if (!chosen_line) return false;
    chosen = *chosen_line;
    return true;
  }
  std::shared_ptr<IProgressView> create_progress_view(IProgressControl&) override {
    ++progress_views;
    return progress_view;
  }
  bool show_debug_log_settings() override { return false; }
  // The options dialog: not there, or confirmed (with the options changed by `edit`).
  std::optional<bool> options_dialog_answer;
  std::function<void(std::string& ini, ResultNames* names)> edit_options;
  std::vector<int> options_modes;
  std::optional<bool> show_options_dialog(int mode, std::string& ini, ResultNames* names) override {
    options_modes.push_back(mode);
    // Also on Cancel, which keeps what the alt-text rules' editor changed.
    if (options_dialog_answer && edit_options) edit_options(ini, names);
    return options_dialog_answer;
  }
  // The result viewer: not there, or shown with `during_viewer` run while it is open.
  std::function<void(const ViewerRequest&)> during_viewer;
  std::optional<bool> show_result_viewer(const ViewerRequest& request) override {
    if (!during_viewer) return std::nullopt;
    during_viewer(request);
    return true;
  }
  std::optional<bool> select_translation() override { return std::nullopt; }
  std::optional<bool> show_about_box() override { return std::nullopt; }
  std::vector<TWordHostInfo> word_host;
  void set_word_host(const std::vector<TWordHostInfo>& versions) override { word_host = versions; }
  // The update check: not there, or run with the check not started (it would go online).
  std::optional<bool> update_check_answer;
  int update_checks = 0;
  std::function<void()> during_update_check;
  std::optional<bool> run_update_check(const std::function<void(IUpdaterUi&)>&) override {
    ++update_checks;
    if (during_update_check) during_update_check();
    return update_check_answer;
  }
};

}  // namespace brv::test
