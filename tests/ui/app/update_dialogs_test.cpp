// The updater's windows: a check on its worker thread reaches the prompt, the change log,
// the licence, the messages and the hand-over on the main thread; Cancel reaches the check.
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ui/app/update_dialogs.h"
#include "ui/common/scripted_services.h"

namespace brv {
namespace {

using testing::ScriptedDialogServices;

// The expected window titles below ("Brenvolta update...", "Updating Brenvolta...") contain the
// ProductName set here.
TAppData App() {
  TAppData app;
  app.ProductName = u"Brenvolta";
  app.Title = u"Brenvolta v 3.05";
  app.HomePageUrl = u"https://www.brenvolta.example/";
  return app;
}

// The first version is the one in use and the second is the offered one: the prompt shows them in
// lbYourVersion and lbNewVersion, leading spaces included.
const TUpdateOffer kOffer{u" 3.05 R 0 Build 7", u" 4.00 R 0 Build 1"};

TEST(UpdateWindows, CheckOnItsWorkerIsAnsweredByTheWindowsOnTheMainThread) {
  ScriptedDialogServices services;
  std::vector<QString> shown;
  // The scripts are taken in order, one per RunModal: prompt, change log, licence. Report's
  // message box goes through MessageBox and takes no script.
  services.modal_scripts.push_back([&](QDialog& d) {
    auto& prompt = static_cast<TfmUpdatePrompt&>(d);
    shown.push_back(prompt.windowTitle());
    shown.push_back(prompt.lbYourVersion->text());
    shown.push_back(prompt.lbNewVersion->text());
    // This click is what makes PromptUpdate return ViewChangeLog.
    prompt.btnViewChangeLog->click();
  });
  services.modal_scripts.push_back([&](QDialog& d) {
    auto& log = static_cast<TfmChangeLog&>(d);
    shown.push_back(log.windowTitle());
    shown.push_back(log.meText->toPlainText());
    EXPECT_TRUE(log.lbInfo->text().endsWith(QStringLiteral(" Your version is:  3.05 R 0 Build 7")));
    // Yes in the change log makes ShowChangeLog return true.
    log.btnYes->click();
  });
  services.modal_scripts.push_back([&](QDialog& d) {
    auto& license = static_cast<TfmChangeLog&>(d);
    shown.push_back(license.windowTitle());
    // The licence window is the same change-log class; No makes ShowLicense return false.
    license.btnNo->click();
  });
  std::vector<QString> handed;
  // The hand-over function records each file and answers true, and HandOver returns that answer.
  TUpdateDesktop desktop{{}, [&](const QString& file) {
                           handed.push_back(file);
                           return true;
                         }};
  std::thread::id worker_thread;
  int prompt = -1;
  // accepted starts true, so the later EXPECT_FALSE proves that ShowLicense's answer was written.
  bool update = false, accepted = true, handed_over = false;
  // The expectations read these variables right after this call, so it only returns once the
  // callback has run on its worker.
  RunUpdateCheck(nullptr, App(), [&](IUpdaterUi& ui) {
    worker_thread = std::this_thread::get_id();
    ui.ShowFiles(u"https://www.brenvolta.example/update_info.ini", u"/tmp/x/update_info.ini");
    ui.SetPosition(-1);
    prompt = ui.PromptUpdate(kOffer);
    update = ui.ShowChangeLog(kOffer, u"Everything is new.");
    accepted = ui.ShowLicense(u"Terms.");
    // This must yield exactly one message box with the error icon.
    ui.Report(u"Install file is corrupted. Try again later.", true, true);
    handed_over = ui.HandOver(u"/tmp/x/update_setup.deb");
  }, desktop, &services);

  EXPECT_NE(worker_thread, std::this_thread::get_id());
  EXPECT_EQ(prompt, TfmUpdatePrompt::ViewChangeLog);
  EXPECT_TRUE(update);
  EXPECT_FALSE(accepted);
  EXPECT_TRUE(handed_over);
  EXPECT_EQ(handed, std::vector<QString>{QStringLiteral("/tmp/x/update_setup.deb")});
  // The entries appear in the order the three scripts pushed them.
  EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("Brenvolta update..."), QStringLiteral(" 3.05 R 0 Build 7"),
                                         QStringLiteral(" 4.00 R 0 Build 1"), QStringLiteral("Brenvolta Change Log"),
                                         QStringLiteral("Everything is new."), QStringLiteral("License Agreement")}));
  const auto boxes = services.Of("message");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].icon(), kMbIconError);
}

TEST(UpdateWindows, CancelAsksTheCheckToStopAndTheWindowWaitsForIt) {
  std::atomic<bool> saw_abort{false};
  QPointer<TUpdateProgressWindow> window;
  // Cancel as soon as the window is up.
  QTimer::singleShot(50, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<TUpdateProgressWindow*>(w)) window = p;
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Updating Brenvolta..."));
    window->btnCancel->click();
    EXPECT_TRUE(window->isVisible());  // still there until the check ends
  });
  RunUpdateCheck(nullptr, App(), [&](IUpdaterUi& ui) {
    ui.SetPosition(-1);
    // The 20-second limit makes a Cancel that never arrives fail the test rather than hang it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ui.AbortRequested() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    saw_abort = ui.AbortRequested();
  }, {}, nullptr);
  EXPECT_TRUE(saw_abort);
}

TEST(UpdateWindows, ProgressBarMovesWithoutEndWhileTheSizeIsUnknown) {
  TUpdateProgressWindow window(App(), nullptr);
  // -1 sets the maximum to 0, which gives the busy indicator; a real position restores the 0–100
  // range, and 42.5 is truncated to 42.
  window.SetPosition(-1);
  EXPECT_EQ(window.pbProgress->maximum(), 0);
  window.SetPosition(42.5);
  EXPECT_EQ(window.pbProgress->maximum(), 100);
  EXPECT_EQ(window.pbProgress->value(), 42);
}

}  // namespace
}  // namespace brv
