#include "ui/windows/addin_windows_qt.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>
#include <map>

#include "ui/windows/debug_log_dialog.h"
#include "ui/windows/marker_dialogs.h"
#include "ui/windows/progress_window.h"
#include "ui/windows/qt_text.h"

namespace brv::ui {

QtAddInWindows::QtAddInWindows(WindowsContext context) : context_(std::move(context)) {
  // This library's copy of the process-wide state follows the add-in's.
  if (!GlobalAppData) {
    SetUpAppData();
  }
  set_translation(context_.translation);
}

void QtAddInWindows::set_translation(const std::vector<std::pair<std::string, std::u16string>>& texts) {
  std::map<std::string, std::u16string, std::less<>> map(texts.begin(), texts.end());
  brv::set_translation(std::move(map));
}

QWidget* QtAddInWindows::owner() { return QApplication::activeWindow(); }

void QtAddInWindows::help(int help_context) const {
  if (!context_.help_page) return;
  const auto [file, anchor] = context_.help_page(help_context);
  const QString name = QString::fromStdString(file);
  if (!QFileInfo(name).isFile()) {
    QMessageBox::critical(owner(), M("sBrenvoltaError"), Q(msg_fmt("sUnableLocateHelpFile", {U(name)})));
    return;
  }
  QUrl url = QUrl::fromLocalFile(name);
  if (!anchor.empty()) url.setFragment(QString::fromStdString(anchor));
  QDesktopServices::openUrl(url);
}

bool QtAddInWindows::ask_filename_marker(int& kind, std::u16string& file_name, bool kind_enabled) {
  return AskFilenameMarker(owner(), kind, file_name, kind_enabled, [this](int c) { help(c); });
}

bool QtAddInWindows::select_filename_marker(const std::vector<FilenameMarker>& markers, int kind, bool kind_enabled,
                                            int& chosen) {
  return SelectFilenameMarker(owner(), markers, kind, kind_enabled, chosen, [this](int c) { help(c); });
}

std::shared_ptr<IProgressView> QtAddInWindows::create_progress_view(IProgressControl& control) {
  return std::make_shared<QtProgressView>(control);
}

bool QtAddInWindows::show_debug_log_settings() {
  DebugLogSettings settings;
  if (context_.debug_settings) settings = context_.debug_settings();
  DebugLogSettingsDialog dialog(settings, context_.apply_debug_settings, [this](int c) { help(c); }, owner());
  return dialog.exec() == QDialog::Accepted;
}

// The windows below belong to other parts of the system and are wired in as they come.
std::optional<bool> QtAddInWindows::show_options_dialog(int, std::string&) { return std::nullopt; }
std::optional<bool> QtAddInWindows::show_result_viewer(const ViewerRequest&) { return std::nullopt; }
std::optional<bool> QtAddInWindows::select_translation() { return std::nullopt; }
std::optional<bool> QtAddInWindows::show_about_box() { return std::nullopt; }

}  // namespace brv::ui
