// What the dialog hands to its surroundings: choosers for names and folders, the hooks of
// windows other parts provide, keys, and the hint popup of disabled controls.
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/messages.h"
#include "ui/common/popup_window.h"
#include "ui/options/dialog_fixture.h"
#include "ui/options/option_widgets.h"

namespace brv {
namespace {

using testing::DialogFixture;

TEST(OptionsDialogChoosers, OutputNameAndImagesFolder) {
  DialogFixture f;
  auto d = f.Open(odmDocument);
  f.services.save_answers.push_back(QStringLiteral("  /tmp/chosen.html "));
  d->General().cbBrowse->click();
  EXPECT_EQ(d->General().edSaveResultTo->text(), QStringLiteral("/tmp/chosen.html"));
  EXPECT_TRUE(d->OutputNameEdited);
  const auto save = f.services.Of("save");
  ASSERT_EQ(save.size(), 1u);
  EXPECT_EQ(save[0].text, QStringLiteral("Save resulted HTML document to"));
  EXPECT_EQ(save[0].caption, QStringLiteral("HTML - files (*.html;*.htm)|*.html;*.htm|All files (*.*)|*.*"));

  // A result that names a folder is chosen with the folder picker.
  f.result_info.IsFolder = true;
  f.services.folder_answers.push_back(QStringLiteral("/tmp/results"));
  d->General().cbBrowse->click();
  EXPECT_EQ(d->General().edSaveResultTo->text(), QStringLiteral("/tmp/results"));
  EXPECT_EQ(f.services.Of("folder")[0].text, QStringLiteral("Select destination folder"));

  d->Images().cbSpecifyImagesFolder->setChecked(true);
  d->Images().edImagesFolder->setText(QStringLiteral("/tmp"));
  f.services.folder_answers.push_back(std::nullopt);  // cancelled: nothing changes
  d->Images().btnSetImagesFolder->click();
  EXPECT_EQ(d->Images().edImagesFolder->text(), QStringLiteral("/tmp"));
  EXPECT_EQ(f.services.Of("folder")[1].caption, QStringLiteral("/tmp"));  // starts at the edit's folder
}

TEST(OptionsDialogHooks, AboutDebugLogAndEditorSettings) {
  DialogFixture f;
  int about = 0, debug = 0, settings_shown = 0;
  f.params.ShowAbout = [&about](QWidget*) { ++about; };
  f.params.ShowDebugLogSettings = [&debug](QWidget*) { ++debug; };
  f.params.ShowEditorSettings = [&settings_shown](QWidget*, QsciScintilla&, TAggrState& p) {
    ++settings_shown;
    p.EditorSettingsPage = 3;
    return true;
  };
  f.params.SaveEditorSettings = [](QsciScintilla&) { throw std::runtime_error("disk full"); };
  auto d = f.Open(odmDocument);
  ASSERT_FALSE(d->btnAbout->isHidden());
  d->btnAbout->click();
  EXPECT_EQ(about, 1);
  QTest::keyClick(d.get(), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
  QTest::keyClick(d.get(), Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
  QTest::keyClick(d.get(), Qt::Key_D, Qt::ControlModifier);  // not without Alt
  EXPECT_EQ(debug, 2);
  ASSERT_TRUE(d->Template().btnEditorSettings->isEnabled());
  d->Template().btnEditorSettings->click();
  EXPECT_EQ(settings_shown, 1);
  EXPECT_EQ(f.params.EditorSettingsPage, 3);
  ASSERT_EQ(f.services.Count("message"), 1u);
  EXPECT_EQ(f.services.Of("message")[0].caption, QStringLiteral("Error"));
  EXPECT_TRUE(f.services.Of("message")[0].text.endsWith(QStringLiteral("disk full")));

  // Without the hooks the buttons are not offered.
  DialogFixture bare;
  auto b = bare.Open(odmDocument);
  EXPECT_TRUE(b->btnAbout->isHidden());
  EXPECT_FALSE(b->Template().btnEditorSettings->isEnabled());
}

TEST(OptionsDialogHints, DisabledControlsExplainThemselvesInThePopup) {
  DialogFixture f;
  f.settings->ShowTabs = true;
  auto d = f.Open(odmDocument);
  d->show();
  d->SetActivePage(pgCSS);
  const QPoint over = d->Css().rgStylesheetLocation->mapToGlobal(d->Css().rgStylesheetLocation->rect().center());
  d->PopupCheckAt(over);
  EXPECT_FALSE(d->HintPopup()->IsPopupVisible());  // enabled: nothing to explain
  d->General().cbSplitDoc->setChecked(true);
  d->PopupCheckAt(over);
  ASSERT_TRUE(d->HintPopup()->IsPopupVisible());
  EXPECT_EQ(d->HintPopup()->Text(), d->Css().rgStylesheetLocation->toolTip());
  // Esc hides the popup first, and keeps it away until the mouse has left.
  QTest::keyClick(d.get(), Qt::Key_Escape);
  EXPECT_TRUE(d->isVisible());
  EXPECT_FALSE(d->HintPopup()->IsPopupVisible());
  d->PopupCheckAt(over);
  EXPECT_FALSE(d->HintPopup()->IsPopupVisible());
  d->PopupCheckAt(QPoint(0, 0));
  d->PopupCheckAt(over);
  EXPECT_TRUE(d->HintPopup()->IsPopupVisible());
  // Another page: gone. Ctrl+Tab and Ctrl+Shift+Tab step through the pages.
  QApplication::setActiveWindow(d.get());
  QTest::keyClick(d.get(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(d->ActivePage(), pgAdvanced);
  QTest::keyClick(d.get(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(d.get(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(d->ActivePage(), pgMetaTags);
  d->SetActivePage(pgImages);
  EXPECT_FALSE(d->HintPopup()->IsPopupVisible());
  QTest::keyClick(d.get(), Qt::Key_Escape);  // no popup: Esc closes
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->result(), mrCancel);
}

}  // namespace
}  // namespace brv
