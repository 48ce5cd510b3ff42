// The add-in's language and about commands through its windows library: the choice goes
// back to the add-in, and the windows' texts follow it at once.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include "base/messages.h"
#include "ui/app/about_box.h"
#include "ui/app/language_dialog.h"
#include "ui/app/system_info_window.h"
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
