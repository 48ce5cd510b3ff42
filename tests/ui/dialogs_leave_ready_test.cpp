// Every way out of the add-in's windows (Esc, the close box, OK) leaves the next command
// working: each window is opened and left in turn, then the about box must come up.
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "fake_browser_control.h"
#include "options/batch_list.h"
#include "ui/app/about_box.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/editor_settings_dialog.h"
#include "ui/editor/qt_editor_services.h"
#include "ui/editor/syn_edit_objects.h"
#include "ui/viewer/result_viewer.h"
#include "ui/windows/addin_windows_qt.h"

namespace brv::ui {
namespace {

enum class Way { Esc, CloseBox };

// Leaves the modal window in front the given way, once it is up. A window that does not
// close is closed by force, so a fault fails the test and does not hang it. The timers
// are the Leave's own: one left behind by an earlier window would otherwise fire into a
// later one's (on a busy machine the run outlasts the guard's wait).
struct Leave {
  explicit Leave(Way chosen) : way(chosen) {}

  Way way;
  QString shown;  // class of the window that was left
  bool forced = false;
  QTimer act;
  QTimer guard;

  void Arm() {
    act.setSingleShot(true);
    act.callOnTimeout([this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      shown = QString::fromLatin1(modal->metaObject()->className());
      const QPointer<QWidget> left = modal;
      if (way == Way::Esc) {
        QTest::keyClick(modal, Qt::Key_Escape);
      } else {
        modal->close();
      }
      guard.setSingleShot(true);
      guard.callOnTimeout([this, left] {
        if (left && left->isVisible()) {
          forced = true;
          left->hide();
        }
      });
      guard.start(30000);
    });
    act.start(50);
  }
};

void ExpectAboutBoxOpens(QtAddInWindows& windows) {
  bool shown = false;
  QTimer::singleShot(50, [&shown] {
    auto* about = qobject_cast<TfmAbout*>(QApplication::activeModalWidget());
    shown = about != nullptr;
    if (about) about->btnOK->click();
  });
  EXPECT_EQ(windows.show_about_box(), std::optional<bool>(true));
  EXPECT_TRUE(shown) << "the about box did not come up";
}

WindowsContext Context() {
  WindowsContext c;
  c.app_data.ProductName = u"Brenvolta";
  c.app_data.Title = u"Brenvolta v 3.05";
  c.languages = [] { return std::vector<TLanguageInfo>{TLanguageInfo{}}; };
  c.current_language = [] { return kBuiltInLangId; };
  c.change_language = [](int) { return std::vector<std::pair<std::string, std::u16string>>{}; };
  return c;
}

TEST(DialogsLeaveReady, EveryWindowLeftByEscOrCloseBoxLetsTheNextCommandRun) {
  QtAddInWindows windows(Context());
  const std::vector<std::pair<const char*, std::function<void()>>> openers = {
      {"document options", [&] {
         std::string ini;
         ResultNames names{u"/tmp/in.docx", u"/tmp/in.html"};
         EXPECT_EQ(windows.show_options_dialog(0, ini, &names), std::optional<bool>(false));
       }},
      {"selection options", [&] {
         std::string ini;
         EXPECT_EQ(windows.show_options_dialog(3, ini, nullptr), std::optional<bool>(false));
       }},
      {"about", [&] { windows.show_about_box(); }},
      {"language", [&] { EXPECT_EQ(windows.select_translation(), std::optional<bool>(false)); }},
      {"debug log", [&] { EXPECT_FALSE(windows.show_debug_log_settings()); }},
      {"insert marker", [&] {
         int kind = 0;
         std::u16string name;
         EXPECT_FALSE(windows.ask_filename_marker(kind, name, false));
       }},
      {"go to marker", [&] {
         int chosen = -1;
         EXPECT_FALSE(windows.select_filename_marker({FilenameMarker{0, 3, u"a.html"}}, 0, false, chosen));
       }},
  };
  for (Way way : {Way::Esc, Way::CloseBox}) {
    for (const auto& [name, open] : openers) {
      SCOPED_TRACE(std::string(name) + (way == Way::Esc ? " left with Esc" : " left with the close box"));
      Leave leave{way};
      leave.Arm();
      open();
      EXPECT_FALSE(leave.shown.isEmpty()) << "no window came up";
      EXPECT_FALSE(leave.forced) << leave.shown.toStdString() << " stayed open";
      ExpectAboutBoxOpens(windows);
    }
  }
}

// The options dialog's "About" opens the about box over it; the dialog stays.
TEST(DialogsLeaveReady, TheOptionsDialogsAboutButtonOpensTheAboutBox) {
  QtAddInWindows windows(Context());
  bool about_shown = false;
  bool options_stayed = false;
  QTimer::singleShot(50, [&] {
    QWidget* options = QApplication::activeModalWidget();
    ASSERT_TRUE(options);
    QPushButton* about = nullptr;
    for (QPushButton* b : options->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("About")) about = b;
    ASSERT_TRUE(about && about->isVisible());
    QTimer::singleShot(50, [&] {
      auto* box = qobject_cast<TfmAbout*>(QApplication::activeModalWidget());
      about_shown = box != nullptr;
      if (box) box->btnOK->click();
    });
    about->click();
    options_stayed = options->isVisible();
    QTest::keyClick(options, Qt::Key_Escape);
  });
  std::string ini;
  EXPECT_EQ(windows.show_options_dialog(3, ini, nullptr), std::optional<bool>(false));
  EXPECT_TRUE(about_shown);
  EXPECT_TRUE(options_stayed);
}

// A key that reaches the result viewer's window while a modal dialog opened from it is up
// (where the window system keeps the keyboard on the window behind) fires none of the
// viewer's keys: its Esc (File > Exit) would close the viewer under the dialog. Once the
// dialog has gone the keys work again.
TEST(DialogsLeaveReady, TheResultViewersKeysRestWhileItsDialogIsUp) {
  TSynEditObjects objects;
  TQtEditorServices services;
  TResultViewerEnvironment env{objects, services};
  env.CreateBrowser = [](QWidget*) { return std::make_unique<test::FakeBrowserControl>(); };
  std::string stream = "<p>x</p>";
  auto item = TAggrConvOpt::CreateInMemory(&stream);
  TfmResultViewer viewer(env);
  TResultViewerParams params;
  params.Encoding = 65001;
  params.Stream = &stream;
  viewer.Prepare(params, item.get());
  viewer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  bool viewer_stayed = false;
  QTimer::singleShot(50, [&] {
    QWidget* settings = QApplication::activeModalWidget();
    ASSERT_TRUE(qobject_cast<TfmEditorSettings*>(settings));
    QTest::keyClick(viewer.windowHandle(), Qt::Key_Escape);
    viewer_stayed = viewer.isVisible() && settings->isVisible();
    QTest::keyClick(settings, Qt::Key_Escape);
  });
  viewer.miEditorOptions->trigger();
  EXPECT_TRUE(viewer_stayed);
  EXPECT_TRUE(viewer.isVisible());
  QTest::keyClick(viewer.windowHandle(), Qt::Key_Escape);
  EXPECT_FALSE(viewer.isVisible());
}

}  // namespace
}  // namespace brv::ui
