#include "ui/common/batch_dialog.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "ui/common/scripted_services.h"

namespace brv {
namespace {

using testing::ScriptedDialogServices;

TEST(BatchDialog, DefaultButtonsCannotBeEscaped) {
  ScriptedDialogServices services;
  TfmBatchDialog dialog(nullptr, &services);
  services.modal_scripts.push_back([](QDialog& d) {
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());  // no Cancel: the question must be answered
    d.close();
    EXPECT_TRUE(d.isVisible());
    auto& batch = static_cast<TfmBatchDialog&>(d);
    EXPECT_TRUE(batch.Button(bbNo)->isDefault());
    EXPECT_EQ(batch.Button(bbCancel), nullptr);
    QTest::mouseClick(batch.Button(bbYesToAll), Qt::LeftButton);
  });
  EXPECT_EQ(services.RunModal(dialog), mrYesToAll);
  EXPECT_EQ(services.left_open, 0);
}

TEST(BatchDialog, ReplacePromptButtonsAndEscape) {
  ScriptedDialogServices services;
  TfmBatchDialog dialog(nullptr, &services);
  dialog.Buttons = BatchButtonBit(bbYes) | BatchButtonBit(bbNo) | BatchButtonBit(bbYesToAll) | BatchButtonBit(bbCancel);
  dialog.DefaultButton = bbYes;
  services.modal_scripts.push_back([](QDialog& d) {
    auto& batch = static_cast<TfmBatchDialog&>(d);
    EXPECT_EQ(batch.Button(bbNoToAll), nullptr);
    EXPECT_EQ(batch.Button(bbAbort), nullptr);
    ASSERT_NE(batch.Button(bbCancel), nullptr);
    // "Cancel" stands right after "Yes to All".
    EXPECT_GT(batch.Button(bbCancel)->x(), batch.Button(bbYesToAll)->x());
    EXPECT_TRUE(batch.Button(bbYes)->isDefault());
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  EXPECT_EQ(services.RunModal(dialog), mrCancel);
}

TEST(BatchDialog, LinesNamingExistingFilesAreShortened) {
  // A folder of this process's own: another run of the suite on the machine removes its own.
  const std::filesystem::path top =
      std::filesystem::temp_directory_path() / ("brv-batch-dialog-" + std::to_string(::getpid()));
  const std::filesystem::path dir = top / std::string(60, 'a') / std::string(60, 'b');
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "document.docx";
  std::ofstream(file) << "x";
  TfmBatchDialog dialog(nullptr);
  const QString path = QString::fromStdString(file.string());
  const QString missing = QStringLiteral("/no/such/folder/with/a/very/long/name/that/does/not/exist/at/all/x.docx");
  dialog.SetMessageText(QStringLiteral("Overwrite?\n") + path + u'\n' + missing);
  const QStringList lines = dialog.MessageText().split(u'\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], QStringLiteral("Overwrite?"));
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral("document.docx")));
  EXPECT_TRUE(lines[1].contains(QStringLiteral("...")));
  EXPECT_LT(lines[1].size(), path.size());
  EXPECT_EQ(lines[2], missing);  // not an existing file: as it stands
  std::filesystem::remove_all(top);
}

// The message as the label renders it (and a screen reader reads it).
QString ShownMessage(const TfmBatchDialog& dialog) {
  for (QLabel* label : dialog.findChildren<QLabel*>()) {
    if (label->text() != dialog.MessageText()) continue;
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(label);
    return shown ? shown->text(QAccessible::Name) : QString();
  }
  return QStringLiteral("<no message label>");
}

TEST(BatchDialog, QuestionsShowTheirMarkupAsWritten) {
  TfmBatchDialog replace(nullptr);
  replace.PrepareReplacePrompt(QRect(0, 0, 900, 600), 10, 30, QStringLiteral("<li>"), 14);
  EXPECT_EQ(ShownMessage(replace).toStdString(), "Replace this occurrence of \"<li>\"?");

  TfmBatchDialog batch(nullptr);
  const QString question = QStringLiteral("The resulting file\n/tmp/<b>Report</b><br>.html\nalready exists. Overwrite?");
  batch.SetMessageText(question);
  EXPECT_EQ(ShownMessage(batch).toStdString(), question.toStdString());
}

TEST(BatchDialog, ReplacePromptPlacement) {
  const QRect area(0, 0, 900, 600);
  const QSize dialog(400, 120);
  // Caret in the upper part: below the caret line, from the caret's X.
  EXPECT_EQ(PlaceReplacePrompt(area, dialog, 100, 40, 56), QPoint(100, 60));
  // Near the right edge: kept inside the area.
  EXPECT_EQ(PlaceReplacePrompt(area, dialog, 800, 40, 56).x(), 500);
  // In the lower third: above the caret line.
  EXPECT_EQ(PlaceReplacePrompt(area, dialog, 100, 480, 496), QPoint(100, 480 - 4 - 120));
  // A dialog as wide as the area is centred on it.
  EXPECT_EQ(PlaceReplacePrompt(area, QSize(900, 120), 300, 40, 56).x(), 0);
}

}  // namespace
}  // namespace brv
