// The add-in's language and about commands through its windows library: the choice goes
// back to the add-in, and the windows' texts follow it at once.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include "base/messages.h"
#include "options/ini_serializer.h"
#include "options/options_files.h"
#include "ui/app/about_box.h"
#include "ui/app/language_dialog.h"
#include "ui/app/system_info_window.h"
#include "ui/options/editors/alt_text_editor.h"
#include "ui/options/editors/replace_rule_editor.h"
#include "ui/options/options_dialog.h"
#include "ui/windows/addin_windows_qt.h"

namespace brv::ui {
namespace {

using Texts = std::vector<std::pair<std::string, std::u16string>>;

// Runs `f` on the modal dialog of type T once it is shown.
template <class T, class F>
void WhenShown(F f) {
  QTimer::singleShot(0, [f] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    f(*dialog);
  });
}

WindowsContext Context(std::vector<int>& changed) {
  WindowsContext c;
  c.app_data.ProductName = u"Brenvolta";
  c.app_data.Title = u"Brenvolta v 3.05";
  c.languages = [] {
    TLanguageInfo german;
    german.LangId = 1031;
    german.FileName = u"german.lng";
    return std::vector<TLanguageInfo>{TLanguageInfo{}, german};
  };
  c.current_language = [] { return kBuiltInLangId; };
  c.change_language = [&changed](int lang_id) {
    changed.push_back(lang_id);
    return Texts{{"sNone", u"keine"}};
  };
  return c;
}

TEST(AddInWindowsApp, ChosenLanguageGoesToTheAddInAndTheTextsFollow) {
  std::vector<int> changed;
  QtAddInWindows windows(Context(changed));
  WhenShown<TfmTranslation>([](TfmTranslation& d) { d.btnCancel->click(); });
  EXPECT_EQ(windows.select_translation(), std::optional<bool>(false));
  EXPECT_TRUE(changed.empty());

  // OK first warns that the rest of the program follows at its next start.
  QString warning;
  WhenShown<TfmTranslation>([&warning](TfmTranslation& d) {
    d.cbxTranslationLanguage->setCurrentIndex(1);
    QTimer::singleShot(0, [&warning] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        warning = box->text();
        box->accept();
      }
    });
    d.btnOK->click();
  });
  EXPECT_EQ(windows.select_translation(), std::optional<bool>(true));
  EXPECT_EQ(warning, QStringLiteral("You must restart the program for changes to take effect!"));
  EXPECT_EQ(changed, std::vector<int>{1031});
  EXPECT_EQ(msg("sNone"), u"keine");
  windows.set_translation({});
  EXPECT_EQ(msg("sNone"), msg_english("sNone"));
}

// Esc on the options dialog leaves the options as they came but for the alt-text rules,
// which their "..." editor changed in the options at once (as the browser paths change in
// their list): the rule added there is in the text that comes back, the JPEG quality
// changed on the page is not.
TEST(AddInWindowsApp, EscOnTheOptionsDialogKeepsTheAltTextRulesEditedMeanwhile) {
  std::vector<int> changed;
  QtAddInWindows windows(Context(changed));
  TOpt given;
  std::string ini;
  WriteProgramOptions(given, ini, kOptionsSection, true);
  const std::string as_given = ini;
  // Esc without using a sub-editor gives the text back as it was.
  WhenShown<TQuadel>([](TQuadel& d) { QTest::keyClick(&d, Qt::Key_Escape); });
  EXPECT_EQ(windows.show_options_dialog(0, ini, nullptr), std::optional<bool>(false));
  EXPECT_EQ(ini, as_given);

  bool rule_added = false;
  WhenShown<TQuadel>([&rule_added](TQuadel& d) {
    ImagesPage& images = d.Images();
    images.cbxJPEGQual->setCurrentIndex(0);
    images.cbxAltValue->setCurrentIndex(static_cast<int>(TAltText::atImageCaption));
    ASSERT_TRUE(images.btnAlt->isEnabled());
    WhenShown<TfmAltTextMatchingCriteriaEditor>([&rule_added](TfmAltTextMatchingCriteriaEditor& rules) {
      WhenShown<TfmReplaceRuleEditor>([](TfmReplaceRuleEditor& pattern) {
        pattern.edFindWhat->setText(QStringLiteral("Figure"));
        pattern.edReplaceWith->setText(QStringLiteral("^Figure"));
        pattern.btnOK->click();
      });
      rules.btnAdd->click();
      rule_added = rules.Rules.Count() == 2;
      rules.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    images.btnAlt->click();
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  EXPECT_EQ(windows.show_options_dialog(0, ini, nullptr), std::optional<bool>(false));
  EXPECT_TRUE(rule_added);
  TOpt back;
  ReadProgramOptions(back, IniBytesToMemIni(ini), kOptionsSection);
  ASSERT_EQ(back.AltSearchPatterns.Count(), 2u);
  EXPECT_EQ(back.AltSearchPatterns.At(1)->TemplateCaption, u"Figure");
  EXPECT_EQ(back.JPEGQuality, given.JPEGQuality);
  EXPECT_EQ(back.UseAltText, given.UseAltText);
}

TEST(AddInWindowsApp, AboutBoxInsideTheAddInHasNoUpdateSettings) {
  std::vector<int> changed;
  QtAddInWindows windows(Context(changed));
  bool checked = false;
  WhenShown<TfmAbout>([&checked](TfmAbout& d) {
    checked = true;
    EXPECT_TRUE(d.cbCheckForUpdates->isHidden());
    EXPECT_TRUE(d.btnCheckForUpdates->isHidden());
    d.btnOK->click();
  });
  EXPECT_EQ(windows.show_about_box(), std::optional<bool>(true));
  EXPECT_TRUE(checked);
}

// The about box's system information lists the options the add-in converts with.
TEST(AddInWindowsApp, SystemInformationFromTheAboutBoxListsTheCurrentOptions) {
  std::vector<int> changed;
  QtAddInWindows windows(Context(changed));
  QString report;
  WhenShown<TfmAbout>([&report](TfmAbout& d) {
    QTimer::singleShot(0, [&report] {
      if (auto* info = qobject_cast<TfmSystemInfo*>(QApplication::activeModalWidget())) {
        report = info->reInfo->toPlainText();
        info->close();
      }
    });
    d.btnSystemInfo->click();
    d.btnOK->click();
  });
  EXPECT_EQ(windows.show_about_box(), std::optional<bool>(true));
  EXPECT_TRUE(report.contains(QStringLiteral("--Current options--"))) << report.toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral("OutputFormat"))) << report.toStdString();
}

}  // namespace
}  // namespace brv::ui
