#include "ui/windows/addin_windows_qt.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>
#include <QUrl>
#include <map>

#include "options/ini_serializer.h"
#include "platform/process.h"
#include "options/options_files.h"
#include "options/settings.h"
#include "ui/app/about_box.h"
#include "ui/app/caption_translator.h"
#include "ui/app/language_dialog.h"
#include "ui/app/system_info_window.h"
#include "ui/app/update_dialogs.h"
#include "ui/common/browser_list.h"
#include "ui/common/dialog_services.h"
#include "ui/options/options_dialog.h"
#include "options/property_ini_store.h"
#include "services/debug_trace.h"
#include "ui/editor/editor_settings.h"
#include "ui/editor/editor_stub.h"
#include "ui/editor/qt_editor_services.h"
#include "ui/viewer/form_position.h"
#include "ui/viewer/result_viewer.h"
#include "ui/windows/debug_log_dialog.h"
#include "ui/windows/marker_dialogs.h"
#include "ui/windows/progress_window.h"
#include "ui/windows/window_thread.h"

namespace brv::ui {

namespace {

// The add-in's browser list as the options dialog sees it.
class ContextBrowserList : public IBrowserList {
 public:
  explicit ContextBrowserList(const WindowsContext& context) : context_(context) {}
  int Count() const override { return static_cast<int>(entries().size()); }
  TTargetBrowser Browser(int index) const override { return entry(index).browser; }
  std::u16string ExeName(int index) const override { return entry(index).exe_name; }
  void SetExeName(int index, const std::u16string& exe_name) override {
    if (context_.set_browser_exe) context_.set_browser_exe(index, exe_name);
  }
  bool ExeExists(int index) const override {
    const std::u16string exe = ExeName(index);
    return !exe.empty() && QFileInfo(Q(exe)).isFile();
  }
  bool ReadExeNameFromSystem(int index) override {
    return context_.find_browser_exe && context_.find_browser_exe(index);
  }
  QIcon BrowserIcon(TTargetBrowser, bool found) const override {
    return QApplication::style()->standardIcon(found ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton);
  }

 private:
  std::vector<BrowserEntry> entries() const { return context_.browsers ? context_.browsers() : std::vector<BrowserEntry>{}; }
  BrowserEntry entry(int index) const {
    const auto all = entries();
    return index >= 0 && index < static_cast<int>(all.size()) ? all[static_cast<std::size_t>(index)] : BrowserEntry{};
  }
  const WindowsContext& context_;
};

// What a cancelled options dialog keeps: the alt-text rules, which their editor writes into
// the options at once (as the browser paths go into their list), with everything else as
// it came. The text changes only when the rules did.
void KeepRulesEditedInPlace(const TOpt& edited, std::string& settings_ini) {
  TOpt kept;
  ReadProgramOptions(kept, IniBytesToMemIni(settings_ini), kOptionsSection);
  std::string as_given;
  WriteProgramOptions(kept, as_given, kOptionsSection, true);
  kept.AltSearchPatterns.Assign(edited.AltSearchPatterns);
  kept.AltSearchPatterns2.Assign(edited.AltSearchPatterns2);
  std::string with_rules;
  WriteProgramOptions(kept, with_rules, kOptionsSection, true);
  if (with_rules != as_given) settings_ini = std::move(with_rules);
}

// The options the add-in converts with, as "options.ini" keeps them (each interactive
// conversion saves its options there), as the lines the system report lists.
std::vector<std::u16string> CurrentOptionsLines() {
  TSettings settings;
  try {
    LoadSaveMainSettings(settings, msmLoad, TOpt::StaticClassInfo(), false, false, kOptionsSection, kOptionsFileName);
  } catch (const std::exception& e) {
    DebugOutError(u"Options file not read", e);
  }
  std::string ini;
  WriteProgramOptions(settings.CurrentOpt(), ini, kOptionsSection, true);
  return IniBytesToLines(ini);
}

// The windows of this library; the help handler of the dialogs reaches it.
QtAddInWindows* the_windows = nullptr;

void HelpFromDialogs(QWidget*, int help_context) {
  if (the_windows) the_windows->help(help_context);
}

// Opens a link with the desktop's program for it; when there is none, or it ends with an
// error, the user is told (later, on the window thread), with the address, so that it
// can be opened by hand.
void OpenOrSay(const QUrl& url) {
  const std::u16string address = U(url.toString());
  brv::open_with_desktop_watched(url.toString(QUrl::FullyEncoded).toStdString(), [address] {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [address] {
          QMessageBox::critical(QApplication::activeWindow(), M("sBrenvoltaError"),
                                Q(msg_fmt("sUnableToOpen", {address})));
        },
        Qt::QueuedConnection);
  });
}

}  // namespace

QtAddInWindows::QtAddInWindows(WindowsContext context) : context_(std::move(context)) {
  // This library's copy of the process-wide state follows the add-in's.
  if (!GlobalAppData) SetUpAppData();
  // Windows are shown in the current language and follow a change of it.
  InstallCaptionTranslator();
  set_translation(context_.translation);
  browsers_ = std::make_unique<ContextBrowserList>(context_);
  options_params_.Browsers = browsers_.get();
  options_params_.ShowDebugLogSettings = [this](QWidget*) { show_debug_log_settings(); };
  options_params_.ShowAbout = [this](QWidget*) { show_about_box(); };
  the_windows = this;
  // Every dialog's Help button and F1 open the installed help pages.
  if (auto* services = dynamic_cast<QtDialogServices*>(&DefaultDialogServices()))
    services->SetHelpHandler(&HelpFromDialogs);
}

QtAddInWindows::~QtAddInWindows() {
  if (the_windows == this) the_windows = nullptr;
}

void QtAddInWindows::set_translation(const std::vector<std::pair<std::string, std::u16string>>& texts) {
  std::map<std::string, std::u16string, std::less<>> map(texts.begin(), texts.end());
  brv::set_translation(std::move(map));
  RetranslateOpenWindows();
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
  OpenOrSay(url);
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

std::optional<bool> QtAddInWindows::show_options_dialog(int mode, std::string& settings_ini, ResultNames* names) {
  // The user's templates and the dialog's own state as "options.ini" keeps them, with the
  // options the add-in is about to use.
  auto settings = std::make_unique<TSettings>();
  try {
    LoadSaveMainSettings(*settings, msmLoad, TOpt::StaticClassInfo(), false, false, kOptionsSection,
                         kOptionsFileName);
  } catch (const std::exception& e) {
    // No options file yet, or an unreadable one: the built-in templates.
    DebugOutError(u"Options file not read", e);
  }
  ReadProgramOptions(settings->CurrentOpt(), IniBytesToMemIni(settings_ini), kOptionsSection);
  TResultInfo result_info;
  TResultInfo* result_info_variable = nullptr;
  if (names) {
    result_info.InputFileName = names->input_file;
    result_info.SetResultFileName(names->result_file);
    result_info_variable = &result_info;
  }
  options_params_.Settings = &settings;
  options_params_.ResultInfo = names ? &result_info_variable : nullptr;
  // The record outlives this call: it must not keep pointers to these locals, whichever way
  // the dialog ends.
  struct Release {
    TAggrState& params;
    ~Release() {
      params.Settings = nullptr;
      params.ResultInfo = nullptr;
    }
  } release{options_params_};
  const bool confirmed = ShowOptionsDialog(&options_params_, mode);
  if (!confirmed) {
    KeepRulesEditedInPlace(settings->CurrentOpt(), settings_ini);
    return false;
  }
  settings_ini.clear();
  WriteProgramOptions(settings->CurrentOpt(), settings_ini, kOptionsSection, true);
  if (names && result_info_variable) names->result_file = result_info_variable->GetResultFileName();
  return true;
}

// The windows below belong to other parts of the system and are wired in as they come.
QMenu* QtAddInWindows::help_menu() {
  if (help_menu_) return help_menu_.get();
  help_menu_ = std::make_unique<QMenu>(QObject::tr("&Help"));
  QMenu& m = *help_menu_;
  MarkAddInWindow(&m);
  m.addAction(QObject::tr("Help &Topics..."), QKeySequence(Qt::Key_F1), [this] { help(0); });
  m.addSeparator();
  m.addAction(QObject::tr("Debug Log Options"), [this] { show_debug_log_settings(); });
  m.addSeparator();
  const TAppData& app = context_.app_data;
  m.addAction(Q(msg_fmt("sSHomepage", {app.ProductName})), [url = app.HomePageUrl] {
    // Only a web address of the product is opened.
    if (url.rfind(u"https://", 0) == 0) OpenOrSay(QUrl(Q(url), QUrl::StrictMode));
  });
  m.addAction(QObject::tr("&E-mail Support"), [app] {
    QString title = Q(app.Title);
    title.replace(QLatin1Char(' '), QStringLiteral("%20"));
    OpenOrSay(QUrl(QStringLiteral("mailto:") + Q(app.SupportEmail) + QStringLiteral("?subject=") + title));
  });
  check_for_updates_ = m.addAction(QObject::tr("Check for Updates Now..."), [this] {
    if (check_for_updates_handler_) check_for_updates_handler_();
  });
  m.addSeparator();
  m.addAction(Q(msg_fmt("sAboutS", {app.ProductName})), [this] {
    if (!show_about_box())
      QMessageBox::information(owner(), Q(context_.app_data.ProductName), Q(msg_fmt("sWindowNotAvailable", {msg("sMenuAbout")})));
  });
  return help_menu_.get();
}

std::optional<bool> QtAddInWindows::show_result_viewer(const ViewerRequest& request) {
  if (!editor_objects_) editor_objects_ = std::make_unique<TSynEditObjects>();
  if (!editor_services_) editor_services_ = std::make_unique<TQtEditorServices>();
  const std::u16string options_file = request.options_file;
  // The window's place and the editor's settings, as the last viewing left them.
  TFormPositionInfo position;
  try {
    SaveLoadObjectsIni({&position}, options_file, ismLoad, {u"FormPos"}, false, {});
  } catch (const std::exception& e) {
    DebugOutError(u"Result viewer's position not read", e);
  }
  TfmSynEditStub stub(*editor_objects_, *editor_services_);
  const TPropertyFilter skip = [](std::u16string_view, std::string_view property) {
    return property != "pmEditor" && property != "Name";
  };
  LoadSaveEditorSettings(stub.frmEditor->SynEditor(), *editor_objects_, ismLoad, skip, editor_services_.get(), owner());

  TResultViewerEnvironment env{*editor_objects_, *editor_services_};
  env.Parent = owner();
  env.HelpMenu = help_menu();
  env.SetCheckForUpdatesHandler = [this](std::function<void()> handler) { check_for_updates_handler_ = std::move(handler); };
  env.SetUpdatePermission = request.set_update_permission;
  TResultViewerParams params;
  params.Encoding = request.code_page;
  params.Stream = &request.html;
  params.CheckForUpdates = request.check_for_updates;
  params.SettingsEditor = stub.frmEditor->SynEditor();
  params.FormPosition = &position;
  ShowResultViewer(params, env);
  check_for_updates_handler_ = nullptr;

  LoadSaveEditorSettings(stub.frmEditor->SynEditor(), *editor_objects_, ismSave, skip, editor_services_.get(), owner());
  try {
    SaveLoadObjectsIni({&position}, options_file, ismSave, {u"FormPos"}, false, {});
  } catch (const std::exception& e) {
    // The window's place is not worth an error box.
    DebugOutError(u"Result viewer's position not saved", e);
  }
  return true;
}
std::optional<bool> QtAddInWindows::select_translation() {
  if (!context_.languages || !context_.change_language) return std::nullopt;
  const int current = context_.current_language ? context_.current_language() : kBuiltInLangId;
  int chosen = current;
  // The add-in's menus, ribbon and windows change at once, but the host's own texts (its
  // menus, its tabs) and windows of other programs only at their next start: OK says so.
  if (!SelectTranslation(owner(), context_.languages(), current, context_.app_data, true, chosen)) return false;
  set_translation(context_.change_language(chosen));
  return true;
}

std::optional<bool> QtAddInWindows::show_about_box() {
  TAboutParams params;
  params.App = context_.app_data;
  // Inside the add-in the about box has no updater: the command and the menu check instead.
  params.Updater = nullptr;
  params.OpenUrl = [](const QString& url) {
    const QUrl target(url, QUrl::StrictMode);
    const QString scheme = target.scheme().toLower();
    if (scheme == QStringLiteral("https") || scheme == QStringLiteral("http") || scheme == QStringLiteral("mailto"))
      OpenOrSay(target);
  };
  params.ShowSystemInfo = [this](QWidget* parent) {
    TSystemInfoParams info;
    info.App = context_.app_data;
    info.IsLibrary = true;
    info.ListWordVersions = context_.app_data.InAddIn;
    info.WordVersions = word_host_;
    info.Options = CurrentOptionsLines();
    ShowSystemInfo(parent, std::move(info));
  };
  ShowAboutBox(owner(), std::move(params));
  return true;
}

std::optional<bool> QtAddInWindows::run_update_check(const std::function<void(IUpdaterUi&)>& check) {
  TUpdateDesktop desktop;
  desktop.OpenUrl = [](const QString& url) {
    const QUrl target(url, QUrl::StrictMode);
    if (target.scheme().toLower() == QStringLiteral("https")) OpenOrSay(target);
  };
  RunUpdateCheck(owner(), context_.app_data, check, desktop);
  return true;
}

}  // namespace brv::ui
