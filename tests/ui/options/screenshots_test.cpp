// Pictures of every page of the options dialog and of its editors, for a person to look at
// (tests/ui/screenshots.sh runs these under a virtual screen of 1366 x 768). Without
// BRV_SCREENSHOT_DIR they are skipped; the size check runs always.
#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ui/common/batch_dialog.h"
#include "ui/options/dialog_fixture.h"
#include "ui/options/editors/alt_text_editor.h"
#include "ui/options/editors/files_editor.h"
#include "ui/options/editors/filename_pattern_editor.h"
#include "ui/options/editors/note_options_editor.h"
#include "ui/options/editors/replace_rule_editor.h"
#include "ui/options/editors/script_fields_editor.h"
#include "ui/options/editors/template_data_editor.h"

namespace brv {
namespace {

using testing::DialogFixture;

// Reads BRV_SCREENSHOT_DIR on each call; when the variable is unset the result is an empty string,
// which the screenshot tests take as the sign to skip.
QString ShotDir() {
  const char* dir = std::getenv("BRV_SCREENSHOT_DIR");
  return dir ? QString::fromLocal8Bit(dir) : QString();
}

// Shows the widget, brings it to the front and waits 150 ms before grabbing it to
// ShotDir()/name.png; a failed save is reported with the file path but does not stop the test.
void Save(QWidget& w, const QString& name) {
  w.show();
  w.raise();
  w.activateWindow();
  // qWait processes events while it waits, so the show, raise and activation take effect before
  // grab() captures the window.
  QTest::qWait(150);
  const QString file = ShotDir() + u'/' + name + QStringLiteral(".png");
  EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
}

TEST(OptionsDialogSize, FitsASmallScreen) {
  DialogFixture f;
  f.settings->ShowTabs = true;
  auto d = f.Open(odmItem);
  // Every page fits beside the navigation pane and above the buttons without scrolling, on
  // a screen of 1366 x 768 with room for a panel and the title bar.
  const QSize page = d->LargestPageHint();
  // Worked numbers: a page hint 1000 wide beside a 250-wide pane gives 1000 + 250 + 64 = 1314,
  // which is within 1366; a page 1100 wide would give 1414 and fail.
  EXPECT_LE(page.width() + d->npNavigation->width() + 64, 1366);
  // A page hint 600 high gives 740 and passes; one 629 high gives 769 and fails.
  EXPECT_LE(page.height() + 140, 768);
}

// Opens the dialog in item mode with tabs shown and DontSaveImages cleared, then saves one picture
// for each of the kOptionsPageCount pages.
TEST(Screenshots, OptionsPages) {
  if (ShotDir().isEmpty()) GTEST_SKIP() << "BRV_SCREENSHOT_DIR not set";
  DialogFixture f;
  f.settings->ShowTabs = true;
  f.Opt().DontSaveImages = false;
  auto d = f.Open(odmItem);
  d->show();
  for (int page = 0; page < kOptionsPageCount; ++page) {
    d->SetActivePage(page);
    // The page index is padded to two digits, and the caption loses its accelerator ampersands and
    // has its spaces turned into underscores, so page 3 with a caption of "&Text Options" is saved
    // as page03-Text_Options.png.
    Save(*d, QStringLiteral("page%1-%2").arg(page, 2, 10, QLatin1Char('0')).arg(QString::fromUtf8(PageCaption(page))
                                                                                     .remove(u'&')
                                                                                     .replace(u' ', u'_')));
  }
  // The selection mode is opened from its own fixture, without the ShowTabs and DontSaveImages
  // changes made on f.
  DialogFixture g;
  auto selection = g.Open(odmSelection);
  Save(*selection, QStringLiteral("mode3-selection"));
}

// Each editor is built with no parent and the scripted services, and none is run modally. Save's
// show() is what puts each one on screen, and sample data is filled in wherever it makes the
// picture informative.
TEST(Screenshots, Editors) {
  if (ShotDir().isEmpty()) GTEST_SKIP() << "BRV_SCREENSHOT_DIR not set";
  testing::ScriptedDialogServices services;
  TReplaceItem rule;
  // The find text has a capture group that the replacement reuses as $1, so the picture shows a
  // complete rule.
  rule.SetFindText(u"(\\d+) items");
  rule.ReplaceText = u"$1 things";
  TfmReplaceRuleEditor rules(nullptr, &services, rule);
  Save(rules, QStringLiteral("editor-replace-rule"));

  TfmItemsEditor files(nullptr, &services);
  // The two paths are split on ';' with '"' as the quote character, the same delimiters the
  // file-list test uses to read the edit back.
  files.frmItems->Files.SetDelimitedText(u"/usr/share/doc/a.css;/tmp/b.css", u';', u'"');
  files.frmItems->gbMain->setTitle(QStringLiteral("Stylesheet files to include"));
  Save(files, QStringLiteral("editor-files"));

  TSettings settings;
  TfmTemplateDataEditor tmpl(nullptr, &services, settings);
  Save(tmpl, QStringLiteral("editor-template-data"));

  TfmPartFilenameEditor pattern(nullptr, &services);
  Save(pattern, QStringLiteral("editor-filename-pattern"));

  // A default TOpt supplies the script-field list and the alt-text rules, so those two pictures
  // show the default contents.
  TOpt opt;
  TfmJavaScriptFields fields(nullptr, &services, opt.JavaScriptFields);
  Save(fields, QStringLiteral("editor-script-fields"));

  TFootnoteOptions notes;
  TfmFootnotesEndnotesOptions note_editor(nullptr, &services, notes, nullptr);
  Save(note_editor, QStringLiteral("editor-note-options"));

  TfmAltTextMatchingCriteriaEditor alt(nullptr, &services, opt.AltSearchPatterns);
  Save(alt, QStringLiteral("editor-alt-text"));

  TfmBatchDialog question(nullptr, &services);
  question.SetMessageText(QStringLiteral("The file already exists. Overwrite it?"));
  Save(question, QStringLiteral("batch-question"));
}

}  // namespace
}  // namespace brv
