// The language dialog, the caption translation, the about box and the system-information
// window, driven as a user would (offscreen).
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "addin/interfaces/desktop_services.h"
#include "ui/common/scripted_services.h"
#include "platform/strings.h"
#include "services/language_manager.h"
#include "base/messages.h"
#include "ui/app/about_box.h"
#include "ui/app/caption_translator.h"
#include "ui/app/language_dialog.h"
#include "ui/app/link_label.h"
#include "ui/app/system_info_window.h"
#include "ui/common/qt_text.h"

namespace brv {
namespace {

using testing::ScriptedDialogServices;

// Fixed product data; the checks below read its title, build, links and file date.
TAppData App() {
  TAppData app;
  app.ProductName = u"Brenvolta";
  app.Title = u"Brenvolta v 3.05";
  app.Build = 7;
  app.HomePageUrl = u"https://www.brenvolta.example/";
  app.SupportEmail = u"support@brenvolta.example";
  app.FileDate = std::chrono::system_clock::time_point(std::chrono::hours(24 * 19800));
  return app;
}

// Two entries: a default-built TLanguageInfo, which the dialog lists as the built-in language, and
// a German entry with file details for the dialog to show.
std::vector<TLanguageInfo> Languages() {
  TLanguageInfo german;
  german.LangId = 1031;
  german.FileName = u"/usr/lib/brenvolta/Language/german.lng";
  german.Author = u"Jörg";
  german.LastModified = u"01.03.2024";
  german.TargetApplication = u"Brenvolta 3";
  return {TLanguageInfo{}, german};
}

// Sets a translation of captions (English -> text) and messages for one test.
struct Translation {
  // Captions are stored under kCaptionKeyPrefix plus the English caption, and messages under their
  // bare names. The map replaces the whole current translation, and the destructor clears it so
  // the next test starts untranslated.
  explicit Translation(std::initializer_list<std::pair<const char*, const char16_t*>> captions,
                       std::initializer_list<std::pair<const char*, const char16_t*>> messages = {}) {
    std::map<std::string, std::u16string, std::less<>> texts;
    for (const auto& [english, text] : captions) texts[std::string(kCaptionKeyPrefix) + english] = text;
    for (const auto& [name, text] : messages) texts[name] = text;
    set_translation(std::move(texts));
  }
  ~Translation() { clear_translation(); }
};

TEST(LanguageDialog, ListsLanguagesAndShowsTheDetailsOfTheSelectedOne) {
  ScriptedDialogServices services;
  // 1031 is passed as the current id, so index 1 is selected when the dialog opens.
  TfmTranslation dialog(Languages(), 1031, App(), false, nullptr, &services);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select translation"));
  QComboBox& box = *dialog.cbxTranslationLanguage;
  ASSERT_EQ(box.count(), 2);
  EXPECT_EQ(box.itemText(0), QStringLiteral("English (United States) (built-in)"));
  EXPECT_EQ(box.itemText(1), QStringLiteral("German (Germany)"));
  // The current language is selected, with its file's details.
  EXPECT_EQ(box.currentIndex(), 1);
  EXPECT_EQ(dialog.lbAuthorText->text(), QStringLiteral("Jörg"));
  EXPECT_EQ(dialog.lbDateText->text(), QStringLiteral("01.03.2024"));
  EXPECT_EQ(dialog.lbProgramText->text(), QStringLiteral("Brenvolta 3"));
  EXPECT_EQ(dialog.lbLangIdText->text(), QStringLiteral("1031"));
  // The built-in language is always ours.
  box.setCurrentIndex(0);
  // For the built-in entry the dialog fills in id 1033, a vendor name of its own, the application
  // title and the program's file date formatted dd.MM.yyyy.
  EXPECT_EQ(dialog.lbLangIdText->text(), QStringLiteral("1033"));
  EXPECT_EQ(dialog.lbAuthorText->text(), QStringLiteral("Varnide Software"));
  EXPECT_EQ(dialog.lbProgramText->text(), QStringLiteral("Brenvolta v 3.05"));
  EXPECT_EQ(dialog.lbDateText->text(), QDateTime::fromMSecsSinceEpoch(
                                           std::chrono::duration_cast<std::chrono::milliseconds>(
                                               App().FileDate.time_since_epoch()).count())
                                           .toString(QStringLiteral("dd.MM.yyyy")));
  // F1 and Help open the dialog's topic.
  QTest::keyClick(&dialog, Qt::Key_F1);
  // F1 and the Help button both go through the services' help call, so two help requests are
  // recorded; the first carries topic "31".
  dialog.btnHelp->click();
  ASSERT_EQ(services.Count("help"), 2u);
  EXPECT_EQ(services.Of("help")[0].text, QStringLiteral("31"));
}

TEST(LanguageDialog, OkGivesTheChoiceAndWarnsOnlyWhenARestartIsNeeded) {
  // OK is scripted through the services. The restart warning box appears, with the warning icon,
  // only when a restart is requested.
  for (const bool restart : {false, true}) {
    ScriptedDialogServices services;
    services.modal_scripts.push_back([](QDialog& d) {
      auto& dialog = static_cast<TfmTranslation&>(d);
      dialog.cbxTranslationLanguage->setCurrentIndex(1);
      dialog.btnOK->click();
    });
    int chosen = 0;
    EXPECT_TRUE(SelectTranslation(nullptr, Languages(), kBuiltInLangId, App(), restart, chosen, &services));
    EXPECT_EQ(chosen, 1031);
    const auto boxes = services.Of("message");
    ASSERT_EQ(boxes.size(), restart ? 1u : 0u);
    if (restart) {
      EXPECT_EQ(boxes[0].text, QStringLiteral("You must restart the program for changes to take effect!"));
      EXPECT_EQ(boxes[0].icon(), kMbIconWarning);
    }
  }
  // Cancel makes SelectTranslation return false, and no box is shown even though a restart is
  // requested.
  ScriptedDialogServices cancelled;
  cancelled.modal_scripts.push_back([](QDialog& d) { static_cast<TfmTranslation&>(d).btnCancel->click(); });
  int chosen = 0;
  EXPECT_FALSE(SelectTranslation(nullptr, Languages(), kBuiltInLangId, App(), true, chosen, &cancelled));
  EXPECT_EQ(cancelled.Count("message"), 0u);
}

// A window with one of each kind of caption.
struct CaptionWindow : QWidget {
  QLabel* label;
  QPushButton* button;
  QGroupBox* group;
  QTabWidget* tabs;
  QMenu* menu;
  QAction* action;
  // MarkAddInWindow puts this window among the add-in's windows, which the translator reaches. The
  // second tab has no entry in the German table below and stays English.
  CaptionWindow() {
    MarkAddInWindow(this);
    setWindowTitle(QStringLiteral("Options"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    menu = bar->addMenu(QStringLiteral("&Help"));
    action = menu->addAction(QStringLiteral("Help &Topics..."));
    layout->setMenuBar(bar);
    label = new QLabel(QStringLiteral("&Translation language"), this);
    button = new QPushButton(QStringLiteral("Cancel"), this);
    button->setToolTip(QStringLiteral("Closes the window"));
    group = new QGroupBox(QStringLiteral("Images"), this);
    tabs = new QTabWidget(this);
    tabs->addTab(new QWidget, QStringLiteral("General"));
    tabs->addTab(new QWidget, QStringLiteral("Not translated"));
    for (QWidget* w : std::initializer_list<QWidget*>{label, button, group, tabs}) layout->addWidget(w);
  }
};

TEST(CaptionTranslator, WindowsShowTheirCaptionsInTheCurrentLanguageAndFollowAChange) {
  InstallCaptionTranslator();
  CaptionWindow w;
  {
    Translation german({{"Options", u"Optionen"},
                        {"&Help", u"&Hilfe"},
                        {"Help &Topics...", u"Hilfe&themen..."},
                        {"&Translation language", u"&Sprache der Übersetzung"},
                        {"Cancel", u"Abbrechen"},
                        {"Closes the window", u"Schließt das Fenster"},
                        {"Images", u"Bilder"},
                        {"General", u"Allgemein"}});
    w.show();  // translated as it is shown
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Optionen"));
    EXPECT_EQ(w.menu->title(), QStringLiteral("&Hilfe"));
    EXPECT_EQ(w.action->text(), QStringLiteral("Hilfe&themen..."));
    EXPECT_EQ(w.label->text(), QStringLiteral("&Sprache der Übersetzung"));
    EXPECT_EQ(w.button->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(w.button->toolTip(), QStringLiteral("Schließt das Fenster"));
    EXPECT_EQ(w.group->title(), QStringLiteral("Bilder"));
    EXPECT_EQ(w.tabs->tabText(0), QStringLiteral("Allgemein"));
    // A caption with no entry keeps its English text.
    EXPECT_EQ(w.tabs->tabText(1), QStringLiteral("Not translated"));

    // The program sets a text of its own meanwhile: that one is the new English text.
    w.label->setText(QStringLiteral("Images"));
    // This second Translation replaces the German one. After RetranslateOpenWindows, the label,
    // whose text the program set to "Images", shows that text's French form. "&Help", which has no
    // French entry, goes back to English.
    Translation french({{"Options", u"Options FR"}, {"Cancel", u"Annuler"}, {"Images", u"Images FR"}});
    RetranslateOpenWindows();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Options FR"));
    EXPECT_EQ(w.button->text(), QStringLiteral("Annuler"));
    EXPECT_EQ(w.label->text(), QStringLiteral("Images FR"));
    EXPECT_EQ(w.menu->title(), QStringLiteral("&Help"));
  }
  // Back to English: every caption as written.
  RetranslateOpenWindows();
  // Both translations were destroyed at the end of the block, and each destructor clears the whole
  // translation, so every caption returns to its English text.
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Options"));
  EXPECT_EQ(w.button->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(w.group->title(), QStringLiteral("Images"));
  EXPECT_EQ(w.tabs->tabText(0), QStringLiteral("General"));
  EXPECT_EQ(w.action->text(), QStringLiteral("Help &Topics..."));
}

// The host shares the process: its own windows keep their texts, while the add-in's
// windows, the windows they own and the message boxes the host shows for the add-in
// follow the add-in's language. Items of lists follow it too, unless they are data.
TEST(CaptionTranslator, ReachesOnlyTheAddInsWindowsAndCaptionItems) {
  InstallCaptionTranslator();
  Translation german({{"Copy", u"Kopieren"}, {"&Yes", u"&Ja"}, {"General", u"Allgemein"}, {"Filename", u"Dateiname"}});
  // The host's own button keeps its English text even after a retranslation.
  QWidget host;
  auto* host_copy = new QPushButton(QStringLiteral("Copy"), &host);
  host.show();
  RetranslateOpenWindows();
  EXPECT_EQ(host_copy->text(), QStringLiteral("Copy"));

  // The dialog belongs to the host but is marked as the add-in's, so its button, list items, combo
  // items and tree header are translated; "Unknown" has no entry and stays as it is.
  QDialog dialog(&host);
  MarkAddInWindow(&dialog);
  auto* copy = new QPushButton(QStringLiteral("Copy"), &dialog);
  auto* pages = new QListWidget(&dialog);
  pages->addItems({QStringLiteral("General"), QStringLiteral("Unknown")});
  auto* kinds = new QComboBox(&dialog);
  kinds->addItem(QStringLiteral("Filename"));
  auto* files = new QListWidget(&dialog);
  files->addItem(QStringLiteral("General"));
  // MarkDataItems exempts this list: its items are data and keep their text even when it matches a
  // caption.
  MarkDataItems(files);
  auto* typed = new QComboBox(&dialog);
  // An editable combo's items are left as they are too.
  typed->setEditable(true);
  typed->addItem(QStringLiteral("Filename"));
  auto* tree = new QTreeWidget(&dialog);
  tree->setHeaderLabels({QStringLiteral("Filename")});
  dialog.show();
  EXPECT_EQ(copy->text(), QStringLiteral("Kopieren"));
  EXPECT_EQ(pages->item(0)->text(), QStringLiteral("Allgemein"));
  EXPECT_EQ(pages->item(1)->text(), QStringLiteral("Unknown"));
  EXPECT_EQ(kinds->itemText(0), QStringLiteral("Dateiname"));
  EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("Dateiname"));
  EXPECT_EQ(files->item(0)->text(), QStringLiteral("General"));
  EXPECT_EQ(typed->itemText(0), QStringLiteral("Filename"));
  EXPECT_EQ(host_copy->text(), QStringLiteral("Copy"));

  // A box owned by the host window but shown for the add-in (the host marks it).
  QMessageBox box(&host);
  // With this property set, the box's Yes button is translated. The check runs from a zero-delay
  // timer because exec blocks until the box closes.
  box.setProperty(kAddInWindowProperty, true);
  box.setStandardButtons(QMessageBox::Yes);
  QTimer::singleShot(0, &box, [&box] {
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
    box.accept();
  });
  box.exec();
  // An unmarked box of the host's own stays as it is.
  QMessageBox own(&host);
  own.setStandardButtons(QMessageBox::Yes);
  QTimer::singleShot(0, &own, [&own] {
    EXPECT_EQ(own.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
    own.accept();
  });
  own.exec();
}

// The updater as a test sees it.
struct FakeAboutUpdater : IAboutUpdater {
  // Starts with updates on, beta off, interval 7 and a fixed last-check date.
  Settings settings{true, false, 7, std::chrono::system_clock::time_point(std::chrono::hours(24 * 19900))};
  // Records each call in order, so the test can tell which changes were sent at once and which on
  // OK.
  std::vector<std::string> calls;
  Settings Get() const override { return settings; }
  void Store(const Settings& s) override {
    calls.push_back("store");
    settings = s;
  }
  void SetCheckForBeta(bool value) override {
    calls.push_back(value ? "beta on" : "beta off");
    settings.CheckForBeta = value;
  }
  void CheckNow() override {
    calls.push_back("check");
    // Each check moves the last-check date by two days, so the test can see the label refresh.
    settings.LastUpdateDate += std::chrono::hours(48);
  }
};

TEST(AboutBox, ShowsTheProductAndOpensItsLinks) {
  std::vector<QString> opened;
  int system_info = 0;
  // Link clicks and the System Info button go to these two callbacks instead of opening anything.
  TAboutParams params{App(), nullptr, [&](const QString& url) { opened.push_back(url); },
                      [&](QWidget*) { ++system_info; }};
  TfmAbout about(params, nullptr);
  about.show();
  EXPECT_EQ(about.windowTitle(), QStringLiteral("Brenvolta - About"));
  EXPECT_EQ(about.lbProgramName->text(), QStringLiteral("Brenvolta v 3.05"));
  // The build number is shown zero-padded to three digits.
  EXPECT_EQ(about.lbBuild->text(), QStringLiteral("Build 007"));
  EXPECT_TRUE(about.lbBuildDate->text().startsWith(QLatin1Char('(')));
  QTest::mouseClick(about.lbHomepage, Qt::LeftButton);
  QTest::mouseClick(about.lbSupportMail, Qt::LeftButton);
  EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("https://www.brenvolta.example/"),
                                          QStringLiteral("mailto:support@brenvolta.example")}));
  about.btnSystemInfo->click();
  EXPECT_EQ(system_info, 1);

  // Links turn red under the mouse.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  // A synthetic enter event makes the link hot and red; a leave event turns it back to navy (0, 0,
  // 128).
  QApplication::sendEvent(about.lbHomepage, &enter);
  EXPECT_TRUE(about.lbHomepage->Hot());
  EXPECT_EQ(about.lbHomepage->palette().color(QPalette::WindowText), QColor(Qt::red));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(about.lbHomepage, &leave);
  EXPECT_EQ(about.lbHomepage->palette().color(QPalette::WindowText), QColor(0, 0, 128));

  const struct {
    const char* caption;
    const char* url;
  } links[] = {{"www.brenvolta.example", "https://www.brenvolta.example"},
               {"someone@example.org", "mailto:someone@example.org"},
               {"mailto:someone@example.org", "mailto:someone@example.org"},
               {"https://x.example/", "https://x.example/"}};
  for (const auto& l : links) EXPECT_EQ(LinkTarget(QString::fromUtf8(l.caption)), QString::fromUtf8(l.url));
}

TEST(AboutBox, UpdateSettingsOnlyWithAnUpdaterAndTheBoxShrinksWithout) {
  FakeAboutUpdater updater;
  // With an updater the box shows the update controls and the header line. Without one they are
  // hidden, and the box is more than 40 pixels shorter.
  TfmAbout with({App(), &updater, {}, {}}, nullptr);
  TfmAbout without({App(), nullptr, {}, {}}, nullptr);
  with.show();
  without.show();
  EXPECT_TRUE(with.cbCheckForUpdates->isVisible());
  EXPECT_TRUE(with.gbHeaderLine->isVisible());
  EXPECT_FALSE(without.cbCheckForUpdates->isVisible());
  EXPECT_FALSE(without.btnCheckForUpdates->isVisible());
  EXPECT_FALSE(without.lbLastChkDate->isVisible());
  EXPECT_FALSE(without.gbHeaderLine->isVisible());
  EXPECT_LT(without.height() + 40, with.height());

  // The updater's values; "Check for beta versions" is stored at once, the rest on OK.
  EXPECT_TRUE(with.cbCheckForUpdates->isChecked());
  EXPECT_EQ(with.seUpdatesInterval->value(), 7);
  EXPECT_EQ(with.lbLastChkDate->text(), ShortDateText(updater.settings.LastUpdateDate));
  // The beta box is stored at once through SetCheckForBeta. Interval and auto-update changes wait
  // for OK, so the updater still holds 7 after the spin box is set to 30.
  QTest::mouseClick(with.cbCheckBeta, Qt::LeftButton);
  EXPECT_EQ(updater.calls, std::vector<std::string>{"beta on"});
  with.seUpdatesInterval->setValue(30);
  with.cbCheckForUpdates->setChecked(false);
  // Turning automatic checks off disables the interval box.
  EXPECT_FALSE(with.seUpdatesInterval->isEnabled());
  EXPECT_EQ(updater.settings.Interval, 7);
  // Check now calls the updater, and the label then shows the moved date.
  with.btnCheckForUpdates->click();
  EXPECT_EQ(with.lbLastChkDate->text(), ShortDateText(updater.settings.LastUpdateDate));
  // OK sends all settings in one Store call, after the earlier beta and check calls.
  with.btnOK->click();
  EXPECT_EQ(updater.calls, (std::vector<std::string>{"beta on", "check", "store"}));
  EXPECT_EQ(updater.settings.Interval, 30);
  EXPECT_FALSE(updater.settings.AutoUpdate);
  EXPECT_TRUE(updater.settings.CheckForBeta);
}

// Creates a fresh folder under /tmp with mkdtemp and removes it, with everything in it, on
// destruction.
struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    char tmpl[] = "/tmp/brv-app-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
};

// Fixed system facts keep the report independent of the machine. The detailed-info finder returns
// an empty path, which leaves the detailed-view button disabled.
TSystemInfoParams InfoParams() {
  TSystemInfoParams p;
  p.App = App();
  p.ListWordVersions = true;
  p.WordVersions = {{u"16.0", true, true, true}};
  p.Options = {u"[OPTIONS]", u"OutputFormat=ofHTML50"};
  p.ReadFacts = [] {
    TSystemFacts f;
    // An empty desktop value is shown as "(none)".
    f.Os = {{u"Name", u"Debian GNU/Linux 12"}, {u"Desktop", u""}};
    f.Cpu = {{u"Name", u"Test Chip"}};
    f.Memory = {{u"TotalPhys", u"1024"}};
    return f;
  };
  p.FindDetailedInfoTool = [] { return QString(); };
  return p;
}

TEST(SystemInfoWindow, ValuesLineUpWhateverTheirNamesWidths) {
  ScriptedDialogServices services;
  TfmSystemInfo window(InfoParams(), nullptr, &services);
  window.show();
  std::set<int> value_columns;
  // For each line holding a tab, takes the x position where the value after the tab starts; all
  // such lines must share one x.
  for (QTextBlock block = window.reInfo->document()->begin(); block.isValid(); block = block.next()) {
    const int tab = block.text().indexOf(u'\t');
    if (tab < 0 || !block.layout() || block.layout()->lineCount() == 0) continue;
    value_columns.insert(qRound(block.layout()->lineForTextPosition(tab + 1).cursorToX(tab + 1)));
  }
  // More than 10 report lines means the check covers names of many different widths.
  EXPECT_GT(window.Report().Lines().size(), 10u);
  EXPECT_EQ(value_columns.size(), 1u) << "values start at " << value_columns.size() << " different places";
}

TEST(SystemInfoWindow, ShowsTheReportAndSavesAndCopiesItAsText) {
  ScriptedDialogServices services;
  TfmSystemInfo window(InfoParams(), nullptr, &services);
  window.show();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Brenvolta - System Info"));
  const QString shown = window.reInfo->toPlainText();
  // In the shown text, each name is separated from its value by a tab.
  for (const char* part : {"Brenvolta version:\tBrenvolta v 3.05, Build 7", "OS:", "Desktop:\t(none)",
                           "Screen:", "PixelsPerInch:", "Microsoft Word #1:", "--Current options--",
                           "OutputFormat=ofHTML50"})
    EXPECT_TRUE(shown.contains(QString::fromUtf8(part))) << part;
  EXPECT_FALSE(window.btnViewDetailedInfo->isEnabled());
  // After filling, the caret sits at the start, and it is still there after copying.
  EXPECT_EQ(window.reInfo->textCursor().position(), 0);

  // Headers are bold and maroon in the window.
  QTextCursor header(window.reInfo->document()->findBlockByLineNumber(0));
  // Moves past the first character so that charFormat reports the format of that character.
  header.movePosition(QTextCursor::NextCharacter);
  EXPECT_TRUE(header.charFormat().font().bold());
  EXPECT_EQ(header.charFormat().foreground().color(), QColor(128, 0, 0));

  TempFolder folder;
  const QString file = QString::fromStdString((folder.path / "report").string());
  // The scripted save dialog answers with a path without extension. The window adds .txt and
  // writes the plain-text report, which reads back as UTF-8.
  services.save_answers.push_back(file);
  window.btnSaveAs->click();
  std::ifstream in(folder.path / "report.txt", std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(from_utf8(saved), window.Report().PlainText());
  EXPECT_EQ(services.Of("save")[0].text, QStringLiteral("Select file to where to save system information"));

  // Copy puts the plain text shown in the window on the clipboard.
  window.btnCopy->click();
  EXPECT_EQ(QApplication::clipboard()->text(), shown);
  EXPECT_EQ(window.reInfo->textCursor().position(), 0);
}

TEST(Translation, AboutAndLanguageWindowsFollowTheTranslation) {
  InstallCaptionTranslator();
  // Captions and messages are translated together. The message formats take the product name for
  // %s and the build, zero-padded to three digits, for %.3d.
  Translation german({{"Homepage:", u"Startseite:"}, {"System Info", u"Systeminfo"}},
                     {{"sAboutCaptionS", u"%s - Info"}, {"sBuildD", u"Version %.3d"}});
  TfmAbout about({App(), nullptr, {}, {}}, nullptr);
  about.show();
  EXPECT_EQ(about.windowTitle(), QStringLiteral("Brenvolta - Info"));
  EXPECT_EQ(about.lbBuild->text(), QStringLiteral("Version 007"));
  EXPECT_EQ(about.btnSystemInfo->text(), QStringLiteral("Systeminfo"));
  // The homepage label is found among the vendor box's labels by its translated text.
  const auto labels = about.gbVendorData->findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == QStringLiteral("Startseite:"); }));
}

}  // namespace
}  // namespace brv
