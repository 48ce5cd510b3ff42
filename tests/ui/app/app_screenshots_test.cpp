// Pictures of the language, about, update and system-information windows, for a person to
// look at (tests/ui/app_screenshots.sh runs them on a virtual screen). Skipped without
// BRV_SCREENSHOT_DIR.
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/strings.h"
#include "services/language_manager.h"
#include "base/messages.h"
#include "ui/app/about_box.h"
#include "ui/app/caption_translator.h"
#include "ui/app/language_dialog.h"
#include "ui/app/system_info_window.h"
#include "ui/app/update_dialogs.h"
#include "ui/common/qt_text.h"
#include "ui/sample_app.h"

namespace brv {
namespace {

// An empty result means BRV_SCREENSHOT_DIR is unset, and the test uses that to skip itself.
QString ShotDir() {
  const char* dir = std::getenv("BRV_SCREENSHOT_DIR");
  return dir ? QString::fromLocal8Bit(dir) : QString();
}

// Shows and activates the window, waits 150 ms so it can paint, saves its grab as name.png in the
// shot folder, then hides it again.
void Save(QWidget& w, const QString& name) {
  w.show();
  w.raise();
  w.activateWindow();
  QTest::qWait(150);
  const QString file = ShotDir() + u'/' + name + QStringLiteral(".png");
  EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
  w.hide();
}

TAppData App() { return test::SampleApp(); }

// Stub updater that makes the about box show its update settings. It reports fixed values with the
// current time as the last check and ignores every change.
struct Updater : IAboutUpdater {
  Settings Get() const override { return {true, false, 7, std::chrono::system_clock::now()}; }
  void Store(const Settings&) override {}
  void SetCheckForBeta(bool) override {}
  void CheckNow() override {}
};

// Saves every window once, under a name ending in suffix, so the runs for different languages do
// not overwrite each other's files.
void Shoot(const QString& suffix) {
  TLanguageManager& manager = TLanguageManager::instance();
  TfmTranslation language(manager.Languages(), manager.CurrentLanguageId(), App(), false, nullptr);
  Save(language, QStringLiteral("language") + suffix);
  TfmAbout about({App(), nullptr, {}, {}}, nullptr);
  Save(about, QStringLiteral("about") + suffix);
  Updater updater;
  TfmAbout about_updater({App(), &updater, {}, {}}, nullptr);
  Save(about_updater, QStringLiteral("about-with-updater") + suffix);
  const TUpdateOffer offer{u" 3.05 R 0 Build 7", u" 4.00 R 0 Build 1"};
  TfmUpdatePrompt prompt(App(), offer, {}, nullptr);
  Save(prompt, QStringLiteral("update-prompt") + suffix);
  TfmChangeLog log(TfmChangeLog::Mode::ChangeLog, App(), offer, QStringLiteral("4.00\n- Everything is faster.\n"), nullptr);
  Save(log, QStringLiteral("update-change-log") + suffix);
  TfmChangeLog license(TfmChangeLog::Mode::LicenseAgreement, App(), offer,
                       QStringLiteral("LICENCE AGREEMENT\n\nYou may use this program..."), nullptr);
  Save(license, QStringLiteral("update-license") + suffix);
  // The progress window is filled by hand with a source, a target, a size text and position 27, as
  // if a download were under way.
  TUpdateProgressWindow progress(App(), nullptr);
  progress.ShowFiles(QStringLiteral("https://www.brenvolta.example/files/brenvolta_4.00.deb"),
                     QStringLiteral("/tmp/brenvolta-update-Ab12Cd/update_setup.deb"));
  progress.SetAction(Q(msg_fmt("sDownloadedXofY", {u"1.20 MB", u"4.50 MB"})));
  progress.SetPosition(27);
  Save(progress, QStringLiteral("update-progress") + suffix);
  // Fixed Word versions and option lines keep this part of the shot independent of the machine's
  // Word installations.
  TSystemInfoParams info;
  info.App = App();
  info.ListWordVersions = true;
  info.WordVersions = {{u"16.0", true, true, true}};
  info.Options = {u"[OPTIONS]", u"OutputFormat=ofHTML50", u"ImagesFolder=images"};
  TfmSystemInfo system_info(info, nullptr);
  Save(system_info, QStringLiteral("system-info") + suffix);
}

TEST(Screenshots, ApplicationWindows) {
  if (ShotDir().isEmpty()) GTEST_SKIP() << "BRV_SCREENSHOT_DIR not set";
  // The caption translator is installed before any window is built, and the language folder in the
  // source tree supplies the second language.
  InstallCaptionTranslator();
  TLanguageManager& manager = TLanguageManager::instance();
  manager.RegisterFolder(from_utf8(BRV_SOURCE_DIR) + u"/share/brenvolta/language");
  manager.SetCurrentLanguageId(kBuiltInLangId);
  Shoot(QString());
  // The same windows in the shipped second language.
  manager.SetCurrentLanguageId(1031);
  Shoot(QStringLiteral("-de"));
  // The built-in language is set back so that later tests in the same process start in it.
  manager.SetCurrentLanguageId(kBuiltInLangId);
}

}  // namespace
}  // namespace brv
