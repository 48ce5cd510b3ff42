// The result viewer window in single-file mode (a selection's in-memory HTML), its menus,
// closing with unsaved text, a web update while it is open, and its window position.
#include "ui/viewer/result_viewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

#include "fake_browser_control.h"
#include "fake_editor_services.h"
#include "options/batch_list.h"
#include "platform/app_data.h"
#include "platform/files.h"
#include "base/messages.h"
#include "services/utils.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/editor_services.h"
#include "ui/editor/syn_edit.h"
#include "ui/editor/syn_edit_objects.h"
#include "ui/viewer/browser_frame.h"
#include "ui/viewer/form_position.h"
#include "ui/viewer/stat_tree_view.h"
#include "ui/viewer/view_controller.h"

namespace brv {
namespace {

namespace fs = std::filesystem;
using test::FakeBrowserControl;
using test::FakeEditorServices;

class ResultViewerTest : public ::testing::Test {
 protected:
  ResultViewerTest() {
    // mkdtemp replaces the XXXXXX in place, so the template has to be a writable array rather than
    // a string literal.
    char templ[] = "/tmp/brv-viewer-XXXXXX";
    dir = mkdtemp(templ);
    // The factory keeps a raw pointer to the fake it hands over, so tests can read its navigations
    // after the viewer owns it. browser stays null until a viewer creates its browser.
    env.CreateBrowser = [this](QWidget*) {
      auto control = std::make_unique<FakeBrowserControl>();
      browser = control.get();
      return control;
    };
    env.TempFolder = dir.u16string() + u"/";
  }
  // remove_all also clears the temporary page the viewer writes into this folder.
  ~ResultViewerTest() override { fs::remove_all(dir); }

  // A viewer prepared for the stream, in single-file mode, shown.
  std::unique_ptr<TfmResultViewer> Open(const std::string& stream, std::uint32_t encoding = 65001) {
    // The text is copied into a member because both the in-memory item and params.Stream keep its
    // address. It must outlive the returned viewer.
    stream_ = stream;
    item = TAggrConvOpt::CreateInMemory(&stream_);
    auto viewer = std::make_unique<TfmResultViewer>(env);
    TResultViewerParams params;
    // 65001 is the UTF-8 code page; the test at the start of the list depends on it to decode the
    // é bytes.
    params.Encoding = encoding;
    params.Stream = &stream_;
    params.Flags = flags;
    params.StatusText = u"ready";
    // position and previous_can_install are read from the fixture here, so a test sets them before
    // it calls Open.
    params.FormPosition = position;
    params.PreviousCanInstall = previous_can_install;
    // Prepare gets the item as a raw pointer; the fixture's item field keeps it alive while the
    // viewer lives.
    viewer->Prepare(params, item.get());
    viewer->show();
    return viewer;
  }
  // Collects the menu bar's top-level captions in order. The menu-merging tests compare them as a
  // whole list, so a duplicated or misplaced menu fails.
  std::vector<QString> MenuTitles(const TfmResultViewer& v) const {
    std::vector<QString> titles;
    for (QAction* a : v.mmMenu->actions()) titles.push_back(a->text());
    return titles;
  }

  fs::path dir;
  TSynEditObjects objects;
  FakeEditorServices services;
  TResultViewerEnvironment env{objects, services};
  FakeBrowserControl* browser = nullptr;
  std::string stream_;
  std::unique_ptr<TAggrConvOpt> item;
  // Passed as params.Flags; both are false unless a test changes them before Open.
  bool flags[2] = {false, false};
  // Null means Open passes no stored window position.
  TFormPositionInfo* position = nullptr;
  // Left empty, so no earlier update-permission handler exists unless a test sets one.
  std::function<bool()> previous_can_install;
};

// In single-file mode the UTF-8 bytes are decoded for the editor, so \xC3\xA9 shows as é. They are
// then written back unchanged to the temporary page the browser opens. The list, the follow-focus
// box and both "next" items stay hidden. The editor is editable but unnamed, and its Edit menu
// sits between File and Tools.
TEST_F(ResultViewerTest, SingleFileModeShowsTheTextInBothPages) {
  auto viewer = Open("<html><body><p>Caf\xC3\xA9</p></body></html>");
  EXPECT_EQ(viewer->windowTitle().toStdU16String(), AppData().ProductName + u" - (Selected text)");
  EXPECT_TRUE(viewer->lvItemInfo->isHidden());
  EXPECT_TRUE(viewer->cbFollowFocus->isHidden());
  EXPECT_FALSE(viewer->frmSourceCode->miEditNext->isVisible());
  EXPECT_EQ(viewer->frmSourceCode->SynEditor()->Text16(), u"<html><body><p>Caf\u00E9</p></body></html>");
  EXPECT_FALSE(viewer->frmSourceCode->SynEditor()->isReadOnly());
  EXPECT_EQ(viewer->frmSourceCode->SynEditor()->Highlighter(), THighlighterKind::hkMulti);
  EXPECT_TRUE(viewer->frmSourceCode->miSaveAs->isEnabled());
  EXPECT_TRUE(viewer->frmSourceCode->EditedFileName().empty());
  // The browser must show the controller's temporary file, because the selection has no file of
  // its own.
  const std::u16string temp = viewer->Controller()->TempFileName();
  ASSERT_FALSE(browser->navigations.empty());
  EXPECT_EQ(browser->navigations.back(), PathToFileUrl(temp));
  std::string shown;
  ReadFileToString(temp, shown);
  EXPECT_EQ(shown, "<html><body><p>Caf\xC3\xA9</p></body></html>");
  EXPECT_FALSE(browser->menu_enabled);
  EXPECT_FALSE(viewer->frmBrowser->miBrowseNext->isVisible());
  EXPECT_EQ(MenuTitles(*viewer), (std::vector<QString>{"&File", "&Edit", "&Tools", "&View"}));
}

// Unmerging removes only "&Edit". Three focus signals must restore it exactly once, not three
// times. The first top-level entry must then be the editor frame's own File menu, not a copy of
// it.
TEST_F(ResultViewerTest, TheEditorMenuIsMergedOnce) {
  auto viewer = Open("<p>x</p>");
  viewer->UnmergeEditorMenu();
  EXPECT_EQ(MenuTitles(*viewer), (std::vector<QString>{"&File", "&Tools", "&View"}));
  for (int i = 0; i < 3; ++i) emit viewer->frmSourceCode->SynEditor()->FocusReceived();
  EXPECT_EQ(MenuTitles(*viewer), (std::vector<QString>{"&File", "&Edit", "&Tools", "&View"}));
  EXPECT_EQ(viewer->mmMenu->actions().first()->menu(), viewer->frmSourceCode->mnuFile);
}

// Going to the browser page drops the Edit menu, and coming back restores it. The second round
// checks that the restore still works after one full cycle.
TEST_F(ResultViewerTest, TheEditMenuComesBackWithTheSourcePage) {
  auto viewer = Open("<p>x</p>");
  const std::vector<QString> merged{"&File", "&Edit", "&Tools", "&View"};
  for (int round = 0; round < 2; ++round) {
    // The tab bar holds the focus, as it does after a mouse click. Returning to page 0 therefore
    // cannot rely on the editor already having the focus, and the merge has to come from the page
    // change itself.
    viewer->pcInfo->tabBar()->setFocus();  // as a click on the tab leaves it
    viewer->pcInfo->setCurrentIndex(1);
    EXPECT_EQ(MenuTitles(*viewer), (std::vector<QString>{"&File", "&Tools", "&View"}));
    viewer->pcInfo->setCurrentIndex(0);
    EXPECT_EQ(MenuTitles(*viewer), merged) << "round " << round;
  }
}

// The toolkit's complaints of one key bound twice, collected while it lives.
class AmbiguousKeyWarnings {
 public:
  // found_ is static because the handler must be a captureless lambda, which converts to the plain
  // function pointer qInstallMessageHandler takes. It is reset here, so only one instance should
  // exist at a time.
  AmbiguousKeyWarnings() {
    found_ = 0;
    // While this handler is installed, every message is swallowed rather than passed on to
    // previous_.
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
      if (text.contains(QStringLiteral("Ambiguous shortcut"))) ++found_;
    });
  }
  // Puts the earlier handler back when the object goes out of scope, also when a failed ASSERT
  // leaves the test early.
  ~AmbiguousKeyWarnings() { qInstallMessageHandler(previous_); }
  int Count() const { return found_; }

 private:
  static inline int found_ = 0;
  QtMessageHandler previous_;
};

// Alt+1 and Alt+2 are also the tabs' access keys, Alt+E the merged Edit menu's: every press
// still does what the View and Tools menus say, and nothing else.
TEST_F(ResultViewerTest, EveryPressOfAltOneTwoAndEActs) {
  // Alt+2 and Alt+1 are each pressed twice, and the page must switch every time. Alt+E is pressed
  // twice and must open the editor settings twice, counted by the fake. No popup may open, the
  // text must stay unchanged, and no shortcut may be reported as ambiguous.
  auto viewer = Open("<p>x</p>");
  viewer->activateWindow();
  // Key clicks go to the focus widget, which needs an active window. The ASSERT stops the test if
  // the platform never activates it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(viewer.get()));
  TSynEdit* editor = viewer->frmSourceCode->SynEditor();
  editor->setFocus();
  ASSERT_EQ(MenuTitles(*viewer), (std::vector<QString>{"&File", "&Edit", "&Tools", "&View"}));
  int settings_shown = 0;
  // The comma operator counts the call and then returns false as the settings request's result.
  services.on_editor_settings = [&settings_shown](const TEditorSettingsRequest&) { return ++settings_shown, false; };
  const AmbiguousKeyWarnings warnings;
  // Each press is sent to whatever widget holds the focus at that moment, the way a real key press
  // would be.
  auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier); };
  for (int round = 0; round < 2; ++round) {
    press(Qt::Key_2);
    EXPECT_EQ(viewer->pcInfo->currentIndex(), 1) << "round " << round;
    press(Qt::Key_1);
    EXPECT_EQ(viewer->pcInfo->currentIndex(), 0) << "round " << round;
  }
  // The page switches moved the focus, so it is put back on the editor before the Alt+E presses.
  editor->setFocus();
  press(Qt::Key_E);
  press(Qt::Key_E);
  EXPECT_EQ(settings_shown, 2);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
  // Closes a popup that opened anyway, so it cannot carry over into later tests once the
  // expectation above has failed.
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  EXPECT_EQ(editor->Text16(), u"<p>x</p>");  // no key reached the text
  EXPECT_EQ(warnings.Count(), 0);
}

// Esc is the window's too ("Exit"), also while the editor, which binds it, has the focus.
TEST_F(ResultViewerTest, EscClosesTheViewerFromTheEditor) {
  auto viewer = Open("<p>x</p>");
  viewer->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(viewer.get()));
  // Esc is sent while the editor, which has its own binding for the key, holds the focus.
  viewer->frmSourceCode->SynEditor()->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(viewer->isVisible());
}

// Each close() uses the next queued answer. Cancel keeps the window visible after the prompt, and
// No drops the edit and closes it.
TEST_F(ResultViewerTest, ClosingWithUnsavedTextAsks) {
  auto viewer = Open("<p>x</p>");
  viewer->frmSourceCode->SynEditor()->SetText16(u"<p>changed</p>");
  services.dialogs.message_answers = {kIdCancel};
  viewer->close();
  EXPECT_TRUE(viewer->isVisible());
  // The prompt says "the file" because single-file mode has no file name to show.
  EXPECT_EQ(services.Messages().back().Text(), msg_fmt("sSaveChangesPrompt", {u"the file"}));
  services.dialogs.message_answers = {kIdNo};
  viewer->close();
  EXPECT_FALSE(viewer->isVisible());
}

// Without a result list, stepping to the next file shows two messages in order: sNotInSequence,
// then sNoResultedFilesInProject. Yes is the queued answer.
TEST_F(ResultViewerTest, SteppingWithoutAResultEndsWithNoResultedFiles) {
  auto viewer = Open("<p>x</p>");
  services.dialogs.message_answers = {kIdYes};
  viewer->frmBrowser->miBrowseNext->trigger();
  EXPECT_EQ(services.Texts(), (std::vector<std::u16string>{msg("sNotInSequence"), msg("sNoResultedFilesInProject")}));
}

// Cancel on the save warning refuses the update, and the earlier handler is never asked. With No
// there is nothing left to keep, so the answer comes from previous_can_install, which is called
// exactly once.
TEST_F(ResultViewerTest, AnUpdateWaitsForUnsavedText) {
  int previous_asked = 0;
  previous_can_install = [&] {
    ++previous_asked;
    return true;
  };
  auto viewer = Open("<p>x</p>");
  viewer->frmSourceCode->SynEditor()->SetText16(u"<p>changed</p>");
  services.dialogs.message_answers = {kIdCancel};
  EXPECT_FALSE(viewer->CanCloseForUpdate());
  EXPECT_EQ(services.Messages().back().Text(), msg("sSaveFilesWarning"));
  EXPECT_EQ(previous_asked, 0);

  services.dialogs.message_answers = {kIdNo};  // nothing to keep: the previous handler decides
  EXPECT_TRUE(viewer->CanCloseForUpdate());
  EXPECT_EQ(previous_asked, 1);
}

// Coordinates are set by index. The expected geometry, 700×500 at x 70 and y 60, shows that index
// 0 is the width, 1 the height, 2 the top and 3 the left.
TEST_F(ResultViewerTest, TheWindowPositionIsAppliedAndReadBack) {
  TFormPositionInfo pos;
  pos.SetRestoredCoordinate(2, 60);
  pos.SetRestoredCoordinate(3, 70);
  pos.SetRestoredCoordinate(0, 700);
  pos.SetRestoredCoordinate(1, 500);
  position = &pos;
  auto viewer = Open("<p>x</p>");
  EXPECT_EQ(viewer->geometry(), QRect(70, 60, 700, 500));
  viewer->setGeometry(80, 90, 640, 480);
  // Hiding writes the current geometry back into pos and detaches the form from it, which is why
  // Form() becomes null.
  viewer->hide();
  EXPECT_EQ(pos.Form(), nullptr);
  EXPECT_EQ(pos.Rect(), QRect(80, 90, 640, 480));
}

TEST_F(ResultViewerTest, ShowResultViewerSetsAndPutsBackTheUpdaterHooks) {
  std::vector<bool> installed;  // whether a callback was set, in order
  bool check_handler_set = false;
  // Each call records only whether a callback was passed. {true, false} means the viewer's own
  // check was installed on show, and an empty one was put back on close because the caller had
  // none.
  env.SetUpdatePermission = [&](std::function<bool()> f) { installed.push_back(static_cast<bool>(f)); };
  env.SetCheckForUpdatesHandler = [&](std::function<void()> f) { check_handler_set = static_cast<bool>(f); };
  std::string stream = "<p>y</p>";
  TResultViewerParams params;
  params.Stream = &stream;
  params.CheckForUpdates = [] {};
  // ShowResultViewer runs modally. The zero-delay timer fires inside its event loop and closes the
  // modal window, so the call returns.
  QTimer::singleShot(0, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  ShowResultViewer(params, env);
  EXPECT_TRUE(check_handler_set);
  EXPECT_EQ(installed, (std::vector<bool>{true, false}));  // the viewer's, then the caller's previous (none)
}

}  // namespace
}  // namespace brv
