// The add-in's language and about commands through its windows library: the choice goes
// back to the add-in, and the windows' texts follow it at once.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "base/messages.h"
#include "ui/app/about_box.h"
#include "ui/app/language_dialog.h"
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

  WhenShown<TfmTranslation>([](TfmTranslation& d) {
    d.cbxTranslationLanguage->setCurrentIndex(1);
    d.btnOK->click();
  });
  EXPECT_EQ(windows.select_translation(), std::optional<bool>(true));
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

}  // namespace
}  // namespace brv::ui
