// Pictures of the add-in's smaller windows in the states users meet them (a paused
// conversion, an update that fails, the dialogs with a Help button), for a person to look
// at (tests/ui/app_screenshots.sh runs them on a virtual screen). Skipped without
// BRV_SCREENSHOT_DIR.
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/fake_editor_services.h"
#include "services/local_progress.h"
#include "services/request_events.h"
#include "ui/app/update_dialogs.h"
#include "ui/editor/editor_settings_dialog.h"
#include "ui/editor/syn_edit.h"
#include "ui/editor/syn_edit_objects.h"
#include "ui/windows/debug_log_dialog.h"
#include "ui/windows/marker_dialogs.h"
#include "ui/windows/progress_window.h"

namespace brv::ui {
namespace {

QString ShotFile(const char* name) {
  const char* dir = std::getenv("BRV_SCREENSHOT_DIR");
  return dir ? QString::fromLocal8Bit(dir) + u'/' + QString::fromLatin1(name) + QStringLiteral(".png") : QString();
}

void Save(QWidget& w, const char* name) {
  w.show();
  w.raise();
  w.activateWindow();
  QTest::qWait(150);
  EXPECT_TRUE(w.grab().save(ShotFile(name))) << name;
  w.hide();
}

TEST(Screenshots, AddInWindows) {
  if (ShotFile("x").isEmpty()) GTEST_SKIP() << "BRV_SCREENSHOT_DIR not set";
  {
    RequestEvents::interactive()->create();
    TIntfProgressIndicator sink;
    ProgressWindow progress(sink);
    progress.show();
    progress.findChild<QPushButton*>(QStringLiteral("sbtnPause"))->click();
    Save(progress, "progress-paused");
    progress.findChild<QPushButton*>(QStringLiteral("sbtnPause"))->click();
    RequestEvents::interactive()->close();
  }
  InsertFieldEditor marker(0, QStringLiteral("part-2.html"), true, [](int) {});
  Save(marker, "marker-insert");
  DebugLogSettingsDialog debug_log(DebugLogSettings{true, true, false, u"/tmp/brenvolta-debug.txt"}, {}, {});
  Save(debug_log, "debug-log");
  {
    TSynEditObjects objects;
    test::FakeEditorServices services;
    TSynEdit editor;
    int page = 2;
    TEditorSettingsRequest request;
    request.Editors = {&editor};
    request.ActivePage = &page;
    request.Highlighters = {&objects.SynHTML, &objects.SynCSS, &objects.SynJS};
    request.Settings = &objects.SearchReplaceSettings;
    TfmEditorSettings settings(request, services);
    Save(settings, "editor-settings");
  }
  // An update check that fails at once: its error box over the progress window, as the
  // whole screen shows it.
  TAppData app;
  app.ProductName = u"Brenvolta";
  app.Title = u"Brenvolta v 3.05";
  QTimer::singleShot(800, [] {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->grabWindow(0).save(ShotFile("update-error-screen")));
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  RunUpdateCheck(nullptr, app, [](IUpdaterUi& ui) {
    ui.SetAction(u"Connecting...");
    ui.Report(u"Unable to connect to the update server.", true, true);
  }, TUpdateDesktop{});
}

}  // namespace
}  // namespace brv::ui
