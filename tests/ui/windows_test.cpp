// The add-in's own windows driven as a user drives them: the progress window's
// buttons on the request events, the filename-marker dialogs, the debug-log settings
// and the log view.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/strings.h"
#include "services/local_progress.h"
#include "services/request_events.h"
#include "ui/common/batch_dialog.h"
#include "ui/windows/debug_log_dialog.h"
#include "ui/windows/log_views.h"
#include "ui/windows/marker_dialogs.h"
#include "ui/windows/progress_window.h"
#include "ui/windows/window_thread.h"

namespace brv::ui {
namespace {

namespace fs = std::filesystem;

// Fresh request events for one test, closed afterwards.
struct Events {
  // Each test builds one of these before any window, so the interactive events exist when a click
  // raises one; the destructor closes them so no set event carries into the next test.
  Events() { RequestEvents::interactive()->create(); }
  ~Events() { RequestEvents::interactive()->close(); }
  // Reads the event at that index from the shared interactive instance, which is where the
  // window's buttons raise their requests.
  bool set(RequestEventIndex i) const { return RequestEvents::interactive()->get(i)->is_set(); }
};

// Looks the button up by object name, so these tests rely on the names the window gives its
// buttons, not on their captions.
QPushButton* Button(QWidget& w, const char* name) { return w.findChild<QPushButton*>(QString::fromLatin1(name)); }

// The hook answers 7 on the first click and 6 on the second: only the second leaves abort and run
// set.
TEST(ProgressWindow, AbortAsksAndThenSetsTheAbortAndRunEvents) {
  Events events;
  TIntfProgressIndicator sink;
  // Progress is begun on the sink before the window is built and ended last, around the abort
  // request that IsAbortRequested reads back.
  sink.BeginProgress(false);
  ProgressWindow window(sink);
  QStringList asked;
  int answer = 7;
  // The window calls this hook with the question text and takes its return value as the answer, so
  // no box waits for a user; each text is recorded for the check below.
  window.question_for_tests = [&](const QString& text) {
    asked << text;
    return answer;
  };
  QTest::mouseClick(Button(window, "btnAbort"), Qt::LeftButton);
  EXPECT_EQ(asked, QStringList{QStringLiteral("Do you want to abort the process?")});
  EXPECT_FALSE(events.set(reAbort));

  answer = 6;
  QTest::mouseClick(Button(window, "btnAbort"), Qt::LeftButton);
  EXPECT_TRUE(events.set(reAbort));
  EXPECT_TRUE(events.set(reRun));
  // Once abort is accepted, all three request buttons are disabled, so no pause or skip can follow
  // it.
  for (const char* b : {"btnAbort", "sbtnPause", "sbtnSkipThisFile"}) EXPECT_FALSE(Button(window, b)->isEnabled()) << b;
  bool requested = false;
  sink.IsAbortRequested(requested);
  EXPECT_TRUE(requested);
  sink.EndProgress();
}

TEST(ProgressWindow, PauseTogglesTheRunEventAndSkipSetsTheSkipEvent) {
  Events events;
  TIntfProgressIndicator sink;
  ProgressWindow window(sink);
  QPushButton* pause = Button(window, "sbtnPause");
  auto* hint = window.findChild<QLabel*>(QStringLiteral("lbHint"));
  ASSERT_TRUE(hint);
  const QString caption = window.windowTitle();
  // The run event being clear is what holds the conversion, so pausing clears it and checks the
  // toggle button.
  QTest::mouseClick(pause, Qt::LeftButton);
  EXPECT_FALSE(events.set(reRun));
  EXPECT_TRUE(pause->isChecked());
  // The window says it is paused, in its caption and over the buttons.
  EXPECT_EQ(window.windowTitle(), caption + QStringLiteral(" - Paused"));
  EXPECT_TRUE(hint->text().startsWith(QStringLiteral("Paused")));
  // A second click sets the run event again and restores both the caption and the empty hint.
  QTest::mouseClick(pause, Qt::LeftButton);
  EXPECT_TRUE(events.set(reRun));
  EXPECT_FALSE(pause->isChecked());
  EXPECT_EQ(window.windowTitle(), caption);
  EXPECT_TRUE(hint->text().isEmpty());

  QTest::mouseClick(pause, Qt::LeftButton);  // paused again: Skip wakes the conversion
  QTest::mouseClick(Button(window, "sbtnSkipThisFile"), Qt::LeftButton);
  EXPECT_TRUE(events.set(reSkip));
  EXPECT_TRUE(events.set(reRun));
  EXPECT_FALSE(events.set(reAbort));
  int code = 0;
  // With skip set and abort clear, CheckAbortState still returns true, and gives code 6.
  EXPECT_TRUE(CheckAbortState(*RequestEvents::interactive(), code));
  EXPECT_EQ(code, 6);
}

TEST(ProgressWindow, TheCloseBoxAsksWhetherToAbortAndNeverClosesByItself) {
  Events events;
  TIntfProgressIndicator sink;
  ProgressWindow window(sink);
  int questions = 0;
  // The comma expression counts each question and always answers 7, which the window treats as a
  // refusal.
  window.question_for_tests = [&](const QString&) { return ++questions, 7; };
  window.show();
  // close() returns false because the refusal keeps the window open.
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(questions, 1);
  // Escape goes through the same question as the close box: a second question, and still visible.
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(questions, 2);
}

TEST(ProgressWindow, ShowsWhatTheSinkReports) {
  Events events;
  auto sink = std::make_shared<TIntfProgressIndicator>();
  // The view holds a reference to the sink and the sink holds the view, so reports made on the
  // sink reach the window.
  auto view = std::make_shared<QtProgressView>(*sink);
  sink->SetView(view);
  sink->SetLayout(false, u"Input file:", u"Output file:");
  sink->SetCaption(u"Seeking for Brenvolta fields...");
  // One stage only: the check below shows the overall bar hidden, and the current-action bar
  // showing the 50 set by SetStagePosition.
  sink->DefineStages({u"Seeking for fields"}, {100}, {0});
  sink->SetInputFileName(u"/home/user/report.docx");
  sink->SetOutputFileName(u"none");
  sink->BeginProgress(false);
  sink->SetStage(0);
  sink->SetStagePosition(50);
  // The window exists once BeginProgress has run, and EndProgress hides it again.
  ProgressWindow* w = view->window();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->findChild<QProgressBar*>(QStringLiteral("pgOverall"))->isVisible());
  EXPECT_EQ(w->findChild<QProgressBar*>(QStringLiteral("pgCurAction"))->value(), 50);
  EXPECT_TRUE(w->findChild<QLabel*>(QStringLiteral("lbCurAction"))->text().startsWith(QStringLiteral("Seeking for fields")));
  EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("Seeking for Brenvolta fields...")));
  EXPECT_EQ(w->output_text(), QStringLiteral("none"));
  EXPECT_TRUE(w->input_text().endsWith(QStringLiteral("report.docx")));
  sink->EndProgress();
  EXPECT_FALSE(w->isVisible());
}

TEST(ProgressWindow, ABatchQuestionIsAskedInTheBatchDialogAsWritten) {
  Events events;
  auto sink = std::make_shared<TIntfProgressIndicator>();
  auto view = std::make_shared<QtProgressView>(*sink);
  sink->SetView(view);
  sink->SetBatchMode(true);
  sink->BeginProgress(false);
  // The ampersand, the markup and the line breaks must reach the dialog unchanged.
  const std::u16string question = u"The resulting file\nR&D <b>2025</b>.html\nalready exists. Overwrite?";
  bool asked = false, cancel_offered = true, no_first = false;
  QString shown;
  // AskQuestion blocks in its modal dialog, so the answer is given from a timer that fires inside
  // that loop; any other modal dialog is rejected so the test cannot hang.
  QTimer::singleShot(50, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* box = qobject_cast<TfmBatchDialog*>(modal);
    if (!box) {
      if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
      return;
    }
    asked = true;
    shown = box->MessageText();
    // In batch mode the dialog offers no Cancel, and No is its default button.
    cancel_offered = box->Button(bbCancel) != nullptr;
    no_first = box->Button(bbNo)->isDefault();
    box->Button(bbYesToAll)->click();
  });
  int answer = 0;
  sink->AskQuestion(question, answer);
  ASSERT_TRUE(asked) << "no batch question dialog";
  EXPECT_EQ(shown.toStdU16String(), question);  // no "&" doubled
  EXPECT_FALSE(cancel_offered);
  EXPECT_TRUE(no_first);
  // Yes to all is reported to the caller as 6.
  EXPECT_EQ(answer, 6);
  sink->EndProgress();
}

TEST(MarkerDialogs, InsertOffersOkOnlyWithAName) {
  // With an empty name, OK stays disabled until text is typed, and the field-type box is disabled
  // for these arguments.
  InsertFieldEditor dialog(0, {}, false, {});
  EXPECT_FALSE(dialog.ok_button()->isEnabled());
  EXPECT_FALSE(dialog.findChild<QComboBox*>(QStringLiteral("cbxFieldType"))->isEnabled());
  QTest::keyClicks(dialog.content_edit(), QStringLiteral("part2.html"));
  EXPECT_TRUE(dialog.ok_button()->isEnabled());
  QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.value(), QStringLiteral("part2.html"));
  EXPECT_EQ(dialog.kind(), 0);
  // Clearing the name disables OK again, so an empty name is never accepted.
  dialog.content_edit()->clear();
  EXPECT_FALSE(dialog.ok_button()->isEnabled());
}

TEST(MarkerDialogs, HelpKeyAndButtonOpenTheMarkersTopic) {
  std::vector<int> contexts;
  // The callback receives the help context; F1 and the Help button each call it once.
  InsertFieldEditor dialog(0, QStringLiteral("x"), false, [&](int c) { contexts.push_back(c); });
  QTest::keyClick(&dialog, Qt::Key_F1);
  QPushButton* help = dialog.findChild<QPushButton*>(QStringLiteral("btnHelp"));
  QTest::mouseClick(help, Qt::LeftButton);
  EXPECT_EQ(contexts, (std::vector<int>{26, 26}));
  EXPECT_TRUE(help->icon().isNull());  // the theme's help icon shows broken on most desktops
}

TEST(MarkerDialogs, SelectListsTheMarkersAndGivesTheChosenOne) {
  const std::vector<FilenameMarker> markers = {{0, 10, u"one.html"}, {0, 40, u"two.html"}, {0, 90, u"three.html"}};
  {
    SelectFieldEditor dialog(markers, 0, false, {});
    QListWidget* list = dialog.list();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("two.html"));
    // The first marker is current when the dialog opens.
    EXPECT_EQ(list->currentRow(), 0);
    list->setCurrentRow(2);
    dialog.accept();
    // chosen() gives the row of the current item at accept.
    EXPECT_EQ(dialog.chosen(), 2);
  }
  {
    SelectFieldEditor dialog(markers, 0, false, {});
    dialog.show();
    QListWidget* list = dialog.list();
    // The click is aimed at the second row's centre in viewport coordinates, which is why the
    // dialog is shown first.
    const QRect r = list->visualItemRect(list->item(1));
    // A double click is a press and a release followed by the double-click press.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosen(), 1);
  }
  {
    SelectFieldEditor dialog(markers, 0, false, {});
    dialog.list()->clearSelection();
    dialog.accept();
    // With the selection cleared, chosen() gives -1.
    EXPECT_EQ(dialog.chosen(), -1);
  }
}

TEST(DebugLogDialog, ShowsAndAppliesTheSettings) {
  // Field order, as the checks below read it: output_debug_string, write_to_file,
  // rewrite_old_entries, file_name.
  DebugLogSettings given{true, false, true, u"/tmp/some.txt"};
  std::optional<DebugLogSettings> applied;
  // The apply callback gets the accepted settings; returning no text lets accept complete.
  DebugLogSettingsDialog dialog(given, [&](const DebugLogSettings& s) -> std::optional<std::u16string> {
    applied = s;
    return std::nullopt;
  }, {});
  EXPECT_TRUE(dialog.output_box()->isChecked());
  EXPECT_FALSE(dialog.file_box()->isChecked());
  // The file's controls follow "Write debug log to file".
  EXPECT_FALSE(dialog.file_edit()->isEnabled());
  // The rewrite box is disabled even though its setting is true, because writing to a file is off.
  EXPECT_FALSE(dialog.rewrite_box()->isEnabled());
  QTest::mouseClick(dialog.file_box(), Qt::LeftButton);
  EXPECT_TRUE(dialog.file_edit()->isEnabled());
  EXPECT_TRUE(dialog.view_button()->isEnabled());

  // The chooser is given the current file's folder and its full name; the blanks around the
  // returned path are trimmed before it fills the edit.
  dialog.choose_for_tests = [](const QString& folder, const QString& name) {
    EXPECT_EQ(folder, QStringLiteral("/tmp"));
    EXPECT_EQ(name, QStringLiteral("/tmp/some.txt"));
    return QStringLiteral("  /tmp/chosen.txt ");
  };
  QTest::mouseClick(dialog.browse_button(), Qt::LeftButton);
  EXPECT_EQ(dialog.file_edit()->text(), QStringLiteral("/tmp/chosen.txt"));
  dialog.accept();
  ASSERT_TRUE(applied);
  EXPECT_TRUE(applied->output_debug_string);
  EXPECT_TRUE(applied->write_to_file);
  EXPECT_TRUE(applied->rewrite_old_entries);
  EXPECT_EQ(applied->file_name, u"/tmp/chosen.txt");
}

TEST(DebugLogDialog, ViewOpensAnExistingLog) {
  // The process id in the name keeps concurrent runs from sharing one log file.
  const fs::path file = fs::temp_directory_path() / ("brv-debuglog-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(file) << "line\n";
  DebugLogSettingsDialog dialog(DebugLogSettings{false, true, false, from_utf8(file.string())}, {}, {});
  QStringList opened;
  dialog.open_for_tests = [&](const QString& f) {
    opened << f;
    return true;
  };
  // view_log hands the configured path to the open hook, and here the file exists.
  dialog.view_log();
  EXPECT_EQ(opened, QStringList{QString::fromStdString(file.string())});
  fs::remove(file);
}

TEST(LogView, LinesKeepTheLinkOfTheirItemOnlyOnTheNewest) {
  LogView view;
  int item = 0;
  view.AddLine(u"first", 0, &item);
  // The line break inside the text still makes one top-level line, as the count of 3 shows.
  view.AddLine(u"second\r\nline", 4, &item);
  view.AddLine(u"unlinked", 1, nullptr);
  ASSERT_EQ(view.topLevelItemCount(), 3);
  // line_of finds only the newest line added for the item; the first line no longer holds it in
  // its UserRole data.
  EXPECT_EQ(view.line_of(&item), view.topLevelItem(1));
  EXPECT_FALSE(view.topLevelItem(0)->data(0, Qt::UserRole).isValid());
  // The line added last becomes the current item.
  EXPECT_EQ(view.currentItem(), view.topLevelItem(2));
}

}  // namespace
}  // namespace brv::ui
