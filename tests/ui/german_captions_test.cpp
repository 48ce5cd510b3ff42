// The add-in's windows in the shipped German translation: each window is opened once in
// English and once in German, and a caption that comes out the same in both is English
// left over, unless German writes it the same way (the translation has it as a German
// text) or it is a name, a number or a file name.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "addin/interfaces/desktop_services.h"
#include "fake_browser_control.h"
#include "fake_editor_services.h"
#include "ui/sample_app.h"
#include "options/batch_list.h"
#include "base/messages.h"
#include "platform/strings.h"
#include "services/language_manager.h"
#include "services/local_progress.h"
#include "services/request_events.h"
#include "services/system_report.h"
#include "services/translation_file.h"
#include "ui/app/about_box.h"
#include "ui/app/caption_translator.h"
#include "ui/app/language_dialog.h"
#include "ui/app/system_info_window.h"
#include "ui/app/update_dialogs.h"
#include "ui/common/batch_dialog.h"
#include "ui/common/qt_text.h"
#include "ui/editor/editor_settings_dialog.h"
#include "ui/editor/editor_stub.h"
#include "ui/editor/search_dialogs.h"
#include "ui/editor/syn_edit.h"
#include "ui/editor/syn_edit_objects.h"
#include "ui/options/dialog_fixture.h"
#include "ui/options/editors/alt_text_editor.h"
#include "ui/options/editors/files_editor.h"
#include "ui/options/editors/filename_pattern_editor.h"
#include "ui/options/editors/note_options_editor.h"
#include "ui/options/editors/replace_rule_editor.h"
#include "ui/options/editors/script_fields_editor.h"
#include "ui/options/editors/template_data_editor.h"
#include "ui/viewer/result_viewer.h"
#include "ui/windows/addin_windows_qt.h"
#include "ui/windows/debug_log_dialog.h"
#include "ui/windows/marker_dialogs.h"
#include "ui/windows/progress_window.h"

namespace brv {
namespace {

// Every test that switches the manager to this id switches back to kBuiltInLangId at its end.
constexpr int kGerman = 1031;

// The whole file is read as raw bytes. If the file cannot be opened, the result is an empty
// string, and the parse error then reports it.
std::string ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A failed parse records a non-fatal failure with the parser's message and returns an empty
// TTranslationFile, so the sets that callers build from it stay empty instead of crashing.
TTranslationFile GermanFile() {
  std::string error;
  auto file = ParseTranslation(ReadAll(std::string(BRV_SOURCE_DIR) + "/share/brenvolta/language/german.lng"), error);
  EXPECT_TRUE(file) << error;
  return file ? *file : TTranslationFile{};
}

// The captions a user reads in a window and in everything it holds.
QStringList Captions(QWidget& window) {
  // Blank and whitespace-only texts are dropped. A kept text is stored untrimmed, so it is
  // compared with the English pass exactly as shown.
  QStringList out;
  auto add = [&out](const QString& text) {
    if (!text.trimmed().isEmpty()) out << text;
  };
  // Separators are skipped, and so are actions flagged with kDataItemsProperty, since their text
  // is data and not a caption.
  auto add_actions = [&](const QList<QAction*>& actions) {
    for (QAction* a : actions)
      if (!a->isSeparator() && !a->property(kDataItemsProperty).toBool()) add(a->text());
  };
  // findChildren searches recursively through all descendants. The window itself is prepended so
  // that its own title is counted.
  QList<QWidget*> all = window.findChildren<QWidget*>();
  all.prepend(&window);
  for (QWidget* w : all) {
    // Only widgets that are windows contribute a title; an embedded child's windowTitle is
    // ignored.
    if (w->isWindow()) add(w->windowTitle());
    if (auto* l = qobject_cast<QLabel*>(w)) add(l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) add(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) add(g->title());
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      add(e->placeholderText());
      // A text the user cannot edit is the program's ("(Clipboard)").
      if (!e->isEnabled() || e->isReadOnly()) add(e->text());
    }
    if (auto* t = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < t->count(); ++i) add(t->tabText(i));
    if (auto* m = qobject_cast<QMenu*>(w)) add(m->title());
    // A widget flagged with kDataItemsProperty holds user data. Its list items, combo entries,
    // tree rows and actions are skipped, but tree header texts are still taken.
    const bool data = w->property(kDataItemsProperty).toBool();
    if (auto* l = qobject_cast<QListWidget*>(w); l && !data)
      for (int i = 0; i < l->count(); ++i) add(l->item(i)->text());
    // An editable combo box holds text the user typed, so only fixed lists count.
    if (auto* c = qobject_cast<QComboBox*>(w); c && !data && !c->isEditable())
      for (int i = 0; i < c->count(); ++i) add(c->itemText(i));
    if (auto* t = qobject_cast<QTreeWidget*>(w)) {
      for (int i = 0; i < t->headerItem()->columnCount(); ++i) add(t->headerItem()->text(i));
      // The !data test sits in the loop condition, so the header line above is read even for data
      // trees.
      for (int i = 0; !data && i < t->topLevelItemCount(); ++i)
        for (int c = 0; c < t->columnCount(); ++c) add(t->topLevelItem(i)->text(c));
    }
    // Column titles of lists over a model of their own.
    if (auto* h = qobject_cast<QHeaderView*>(w); h && h->orientation() == Qt::Horizontal && h->model())
      for (int i = 0; i < h->count(); ++i) add(h->model()->headerData(i, Qt::Horizontal).toString());
    if (!data) add_actions(w->actions());
  }
  return out;
}

// Names, numbers, abbreviations, fonts, addresses and file names read
// the same in every language.
bool IsName(const QString& caption) {
  // A caption counts as a name if it has no lower-case letter (e.g. "OK" or "1.0"), ends like a
  // font (", 10pt"), looks like a version (" 3.05 R 0 Build 7"), contains "/" or "@", has a listed
  // file extension or an http(s) scheme, or is in the fixed set.
  static const QRegularExpression no_lower_case(QStringLiteral("^[^a-z]*$"));
  static const QRegularExpression font(QStringLiteral(", \\d+pt$"));
  static const QRegularExpression version(QStringLiteral("^ *[\\d.]+ R \\d+ Build \\d+$"));
  static const QRegularExpression file_or_address(QStringLiteral("[/@]|\\.(html?|css|js|txt|log|deb)\\b|^https?:"));
  static const std::set<QString> names = {
      QStringLiteral("Brenvolta"), QStringLiteral("Brenvolta v 3.05"), QStringLiteral("Varnide Software"), QStringLiteral("JavaScript"),
      QStringLiteral("HTML 4.01 Transitional"), QStringLiteral("XHTML 1.0 Transitional"), QStringLiteral("Chrome"),
      QStringLiteral("Explorer"), QStringLiteral("Firefox"), QStringLiteral("Opera"), QStringLiteral("Safari"),
      QStringLiteral("Microsoft Word"),
  };
  static const QRegularExpression numbered(QStringLiteral(" #\\d+$"));
  // Before matching, accelerators are removed, then a " #N" suffix, then one trailing colon. For
  // example, "&Opera #3" becomes "Opera" and matches the set. In "Opera #3:", however, the colon
  // blocks the suffix pattern, because the colon is chopped only after it.
  QString text = caption;
  text.remove(u'&');
  text.remove(numbered);
  if (text.endsWith(u':')) text.chop(1);
  return no_lower_case.match(text).hasMatch() || font.match(text).hasMatch() ||
         version.match(text).hasMatch() || file_or_address.match(text).hasMatch() || names.count(text) > 0;
}

// Each call builds a fresh sample application, so no window shares one with another.
TAppData App() { return test::SampleApp(); }

// name labels the window in failure messages; captions holds what Captions collected from it.
struct Opened {
  std::string name;
  QStringList captions;
};

// A picture of a window for a person to look at, when `folder` is given.
void Shoot(QWidget& w, const QString& folder, const std::string& name) {
  // Without a folder, nothing is saved. Runs of non-alphanumerics in the name become "-", so
  // "options page 3" is saved as "options-page-3-de.png".
  if (folder.isEmpty()) return;
  QString file = QString::fromStdString(name);
  file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
  EXPECT_TRUE(w.grab().save(folder + u'/' + file + QStringLiteral("-de.png"))) << name;
}

// Every window of the add-in, each shown (and so translated) and its captions taken;
// with `shots`, a picture of each is left there.
std::vector<Opened> OpenEveryWindow(const QString& shots = {}) {
  std::vector<Opened> out;
  // Showing the window is what triggers the show-time translation. processEvents lets pending
  // events apply before the captions are read, and the window is hidden afterwards so the next one
  // opens alone.
  auto take = [&out, &shots](const std::string& name, QWidget& w) {
    w.show();
    QApplication::processEvents();
    out.push_back({name, Captions(w)});
    Shoot(w, shots, name);
    w.hide();
  };
  testing::ScriptedDialogServices services;

  // The options dialog is opened once per mode. ShowAbout is replaced with a no-op so that no
  // about box can open from inside it.
  for (int mode : {odmDocument, odmItem, odmSelection}) {
    testing::DialogFixture f;
    f.params.ShowAbout = [](QWidget*) {};
    auto d = f.Open(mode);
    take("options dialog, mode " + std::to_string(mode), *d);
    // Only when screenshots are wanted, and only in item mode, is each options page activated and
    // photographed in turn.
    if (!shots.isEmpty() && mode == odmItem) {
      d->show();
      for (int page = 0; page < kOptionsPageCount; ++page) {
        d->SetActivePage(page);
        QApplication::processEvents();
        Shoot(*d, shots, "options page " + std::to_string(page));
      }
      d->hide();
    }
  }
  TReplaceItem rule;
  rule.SetFindText(u"(\\d+) items");
  TfmReplaceRuleEditor rules(nullptr, &services, rule);
  take("replace rule editor", rules);
  TfmItemsEditor files(nullptr, &services);
  take("files editor", files);
  TSettings settings;
  TfmTemplateDataEditor templates(nullptr, &services, settings);
  take("template editor", templates);
  TfmPartFilenameEditor pattern(nullptr, &services);
  take("part file name editor", pattern);
  TOpt opt;
  TfmJavaScriptFields fields(nullptr, &services, opt.JavaScriptFields);
  take("script fields editor", fields);
  TFootnoteOptions notes;
  TfmFootnotesEndnotesOptions note_editor(nullptr, &services, notes, nullptr);
  take("note options editor", note_editor);
  TfmAltTextMatchingCriteriaEditor alt(nullptr, &services, opt.AltSearchPatterns);
  take("alt text editor", alt);
  TfmBatchDialog question(nullptr, &services);
  take("batch question", question);

  // A single marker gives the select editor one entry to list.
  const std::vector<FilenameMarker> markers = {{0, 10, u"part1.html"}};
  ui::InsertFieldEditor insert(0, QStringLiteral("part1.html"), true, {});
  take("insert marker", insert);
  ui::SelectFieldEditor select(markers, 0, true, {});
  take("select marker", select);
  ui::DebugLogSettingsDialog debug({}, {}, {});
  take("debug log settings", debug);
  // The progress window exists only between the interactive events' create and close. The inner
  // scope destroys it before close runs.
  RequestEvents::interactive()->create();
  {
    TIntfProgressIndicator sink;
    // Progress is begun on the sink before the window that reads it is built.
    sink.BeginProgress(false);
    ui::ProgressWindow progress(sink);
    take("progress window", progress);
    // Texts that only a state shows: the paused window's caption and hint.
    progress.findChild<QAbstractButton*>(QStringLiteral("sbtnPause"))->click();
    take("progress window, paused", progress);
    progress.findChild<QAbstractButton*>(QStringLiteral("sbtnPause"))->click();
  }
  RequestEvents::interactive()->close();

  TSynEditObjects objects;
  test::FakeEditorServices editor_services;
  {
    TSynEdit editor;
    int page = 0;
    TEditorSettingsRequest request;
    request.Editors = {&editor};
    request.ActivePage = &page;
    request.Highlighters = {&objects.SynHTML, &objects.SynCSS, &objects.SynJS};
    request.Settings = &objects.SearchReplaceSettings;
    TfmEditorSettings editor_settings(request, editor_services);
    take("editor settings", editor_settings);
  }
  TSearchReplaceSettings search;
  TfmSearchReplaceDlg find(search, 1, false, editor_services);
  take("find and replace", find);
  TLineNumberSettings lines;
  TfmGoToLineNumber go_to(lines, 1, 20, editor_services);
  take("go to line", go_to);
  TfmEncodingSelection encoding(65001, editor_services);
  take("encoding", encoding);
  TfmSynEditStub editor_window(objects, editor_services);
  take("editor", editor_window);
  {
    // The viewer gets a fake browser and an in-memory item over stream. The stream and the
    // two-entry flags array must outlive the viewer, which the scope guarantees.
    TResultViewerEnvironment env{objects, editor_services};
    env.CreateBrowser = [](QWidget*) { return std::make_unique<test::FakeBrowserControl>(); };
    std::string stream = "<html><body><p>x</p></body></html>";
    auto item = TAggrConvOpt::CreateInMemory(&stream);
    TfmResultViewer viewer(env);
    TResultViewerParams params;
    params.Encoding = 65001;
    params.Stream = &stream;
    bool flags[2] = {false, false};
    params.Flags = flags;
    viewer.Prepare(params, item.get());
    take("result viewer", viewer);
    // The question a close with unsaved text asks, line by line.
    viewer.show();
    viewer.frmSourceCode->SynEditor()->SetText16(u"<p>changed</p>");
    editor_services.dialogs.message_answers = {kIdNo};
    viewer.close();
    if (!editor_services.Messages().empty())
      out.push_back({"result viewer, closing with unsaved text",
                     Q(editor_services.Messages().back().Text()).split(QRegularExpression(QStringLiteral("[\r\n]+")))});
  }
  {
    // The help menu is not a window that take can show. It gets the current translation through
    // its context, is popped up so it is laid out, and then has its captions read.
    WindowsContext context;
    const auto texts = current_translation();
    context.translation.assign(texts.begin(), texts.end());
    ui::QtAddInWindows windows(context);
    QMenu* help = windows.help_menu();
    help->popup(QPoint(0, 0));
    QApplication::processEvents();
    out.push_back({"help menu", Captions(*help)});
    Shoot(*help, shots, "help menu");
    help->hide();
  }

  TfmTranslation language(TLanguageManager::instance().Languages(), kBuiltInLangId, App(), false, nullptr);
  take("language", language);
  TfmAbout about({App(), nullptr, {}, {}}, nullptr);
  take("about", about);
  // The leading spaces in the offer's version strings fit IsName's version pattern, so those
  // versions are never reported.
  const TUpdateOffer offer{u" 3.05 R 0 Build 7", u" 4.00 R 0 Build 1"};
  TfmUpdatePrompt prompt(App(), offer, {}, nullptr);
  take("update prompt", prompt);
  TfmChangeLog log(TfmChangeLog::Mode::ChangeLog, App(), offer, QStringLiteral("4.00"), nullptr);
  take("change log", log);
  TfmChangeLog license(TfmChangeLog::Mode::LicenseAgreement, App(), offer, QStringLiteral("LICENCE"), nullptr);
  take("licence", license);
  TUpdateProgressWindow update(App(), nullptr);
  take("update progress", update);
  TSystemInfoParams info;
  info.App = App();
  TfmSystemInfo system_info(info, nullptr);
  take("system info", system_info);
  return out;
}

// The first pass gathers every English caption, and the size check over 300 catches windows that
// failed to open. The German pass reports a caption also seen in English unless the German file
// has it, IsName accepts it or a German message format matches it.
TEST(GermanWindows, NoEnglishCaptionIsLeft) {
  InstallCaptionTranslator();
  TLanguageManager& manager = TLanguageManager::instance();
  manager.RegisterFolder(from_utf8(BRV_SOURCE_DIR) + u"/share/brenvolta/language");
  // ASSERT stops the test if the switch fails, instead of comparing the wrong language.
  ASSERT_EQ(manager.SetCurrentLanguageId(kBuiltInLangId), kBuiltInLangId);
  std::set<QString> english;
  for (const Opened& w : OpenEveryWindow()) english.insert(w.captions.begin(), w.captions.end());
  ASSERT_GT(english.size(), 300u);

  ASSERT_EQ(manager.SetCurrentLanguageId(kGerman), kGerman);
  const TTranslationFile german = GermanFile();
  std::set<QString> german_texts;
  for (const auto& [key, text] : german.Captions) german_texts.insert(Q(text));
  for (const auto& [key, text] : german.Messages) german_texts.insert(Q(text));
  // Texts formatted from a German message ("Build %.3d").
  std::vector<QRegularExpression> formatted;
  static const QRegularExpression directive(QStringLiteral("%[-\\d.:]*[dsuxf]"));
  for (const auto& [name, text] : german.Messages) {
    const QString format = Q(text);
    if (!format.contains(directive)) continue;
    QStringList pieces = format.split(directive);
    for (QString& piece : pieces) piece = QRegularExpression::escape(piece);
    formatted.emplace_back(QRegularExpression::anchoredPattern(pieces.join(QStringLiteral(".*"))));
  }
  auto is_formatted = [&formatted](const QString& caption) {
    return std::any_of(formatted.begin(), formatted.end(), [&](const auto& r) { return r.match(caption).hasMatch(); });
  };
  std::set<QString> left;
  // BRV_SCREENSHOT_DIR: pictures of the German windows, to be looked at.
  const char* shots = std::getenv("BRV_SCREENSHOT_DIR");
  for (const Opened& w : OpenEveryWindow(shots ? QString::fromLocal8Bit(shots) : QString()))
    for (const QString& caption : w.captions)
      if (english.count(caption) && !german_texts.count(caption) && !IsName(caption) && !is_formatted(caption) && left.insert(caption).second)
        ADD_FAILURE() << w.name << ": \"" << caption.toStdString() << "\" is still English";
  // Restores English for later tests; an ASSERT failure above skips this line.
  manager.SetCurrentLanguageId(kBuiltInLangId);
}

// The system information's report: its section names, labels and yes/no values are in
// German too (the machine's own values are data and stay as they are).
TEST(GermanWindows, TheSystemInformationReport) {
  TLanguageManager& manager = TLanguageManager::instance();
  manager.RegisterFolder(from_utf8(BRV_SOURCE_DIR) + u"/share/brenvolta/language");
  TSystemInfoParams info;
  info.App = App();
  info.ListWordVersions = true;
  // A Word version entry and options lines are given so that those sections appear in both
  // reports.
  info.WordVersions = {{u"16.0", true, true, true}};
  info.Options = {u"[OPTIONS]", u"OutputFormat=ofHTML50"};
  // The machine's facts as read in English: their Boolean values are shown in German all the same.
  const TSystemFacts facts = ReadSystemFacts();
  info.ReadFacts = [&facts] { return facts; };
  // Each line's label (a section's name, or an entry's key) and value.
  struct Line {
    QString label, value;
  };
  // Each report switches the language first, then builds and shows its own window. A line with a
  // tab yields a label, with its last character chopped (e.g. "Key:\tvalue" gives "Key" and
  // "value"). A line ending ":" is a section name, and a "--" line is kept whole.
  auto report = [&info](int language) {
    TLanguageManager::instance().SetCurrentLanguageId(language);
    TfmSystemInfo window(info, nullptr);
    window.show();
    QApplication::processEvents();
    std::vector<Line> lines;
    for (const QString& line : window.findChild<QTextEdit*>()->toPlainText().split(u'\n')) {
      const QString text = line.trimmed();
      if (line.contains(u'\t')) lines.push_back({line.section(u'\t', 0, 0).trimmed().chopped(1), line.section(u'\t', 1).trimmed()});
      else if (text.endsWith(u':')) lines.push_back({text.chopped(1), {}});
      else if (text.startsWith(QStringLiteral("--"))) lines.push_back({text, {}});
    }
    return lines;
  };
  const std::vector<Line> english = report(kBuiltInLangId);
  const std::vector<Line> german = report(kGerman);
  manager.SetCurrentLanguageId(kBuiltInLangId);
  // Equal sizes let the German and English lines be compared index by index.
  ASSERT_EQ(german.size(), english.size());
  ASSERT_GT(english.size(), 30u);
  std::set<QString> german_texts;
  for (const auto& [key, text] : GermanFile().Captions) german_texts.insert(Q(text));
  const std::set<QString> booleans = {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("True"),
                                      QStringLiteral("False")};
  for (std::size_t i = 0; i < english.size(); ++i) {
    const QString label = german[i].label;
    if (label == english[i].label && !IsName(label) && !german_texts.count(label))
      ADD_FAILURE() << "the label \"" << label.toStdString() << "\" is still English";
    // No German value may still be an English Boolean word.
    EXPECT_FALSE(booleans.count(german[i].value)) << label.toStdString() << ": " << german[i].value.toStdString();
  }
}

// Texts the options dialog sets while it is open, after a click, follow the language as those
// it opens with do: the tabs button's caption and the hints of what a choice greys out.
TEST(GermanWindows, TextsSetByAClickInTheOptionsDialog) {
  // The starting settings fix what each click does. Tabs are shown, splitting is off and
  // overwriting prompts, so every click below switches its setting from a known state and sets the
  // texts that are checked.
  InstallCaptionTranslator();
  TLanguageManager& manager = TLanguageManager::instance();
  manager.RegisterFolder(from_utf8(BRV_SOURCE_DIR) + u"/share/brenvolta/language");
  ASSERT_EQ(manager.SetCurrentLanguageId(kGerman), kGerman);
  testing::ScriptedDialogServices services;
  testing::DialogFixture f;
  f.settings->ShowTabs = true;
  f.Opt().SplittingLevel = 0;
  f.Opt().OverwriteWithoutPrompt = false;
  auto d = f.Open(odmDocument);
  d->show();
  QApplication::processEvents();
  d->btnHideShowTabs->click();
  // After the first click the tabs are hidden and the button offers to show them; the second click
  // brings back the hide caption.
  EXPECT_EQ(d->btnHideShowTabs->text().toStdString(), "Register einblenden");
  d->btnHideShowTabs->click();
  EXPECT_EQ(d->btnHideShowTabs->text().toStdString(), "Register ausblenden");
  // Clicking the split option changes the hint on the stylesheet location group, which must be
  // German.
  d->General().cbSplitDoc->click();
  EXPECT_TRUE(d->Css().rgStylesheetLocation->toolTip().startsWith(QStringLiteral("Ein in Teile")))
      << d->Css().rgStylesheetLocation->toolTip().toStdString();
  d->General().cbOverwriteWithoutPrompting->click();
  EXPECT_TRUE(d->Batch().rgConfirmationSettings->toolTip().startsWith(QStringLiteral("Vorhandene Dat")))
      << d->Batch().rgConfirmationSettings->toolTip().toStdString();
  d->hide();
  manager.SetCurrentLanguageId(kBuiltInLangId);
}

// Closing the result viewer with unsaved text asks in German, the unnamed file named in
// German too.
TEST(GermanWindows, TheEditorsCloseQuestion) {
  // This repeats the result viewer's close with unsaved text, in German. kIdNo lets the close
  // finish without saving.
  InstallCaptionTranslator();
  TLanguageManager& manager = TLanguageManager::instance();
  manager.RegisterFolder(from_utf8(BRV_SOURCE_DIR) + u"/share/brenvolta/language");
  ASSERT_EQ(manager.SetCurrentLanguageId(kGerman), kGerman);
  TSynEditObjects objects;
  test::FakeEditorServices editor_services;
  TResultViewerEnvironment env{objects, editor_services};
  env.CreateBrowser = [](QWidget*) { return std::make_unique<test::FakeBrowserControl>(); };
  std::string stream = "<html><body><p>x</p></body></html>";
  auto item = TAggrConvOpt::CreateInMemory(&stream);
  TfmResultViewer viewer(env);
  TResultViewerParams params;
  params.Encoding = 65001;
  params.Stream = &stream;
  bool flags[2] = {false, false};
  params.Flags = flags;
  viewer.Prepare(params, item.get());
  viewer.show();
  viewer.frmSourceCode->SynEditor()->SetText16(u"<p>changed</p>");
  editor_services.dialogs.message_answers = {kIdNo};
  viewer.close();
  manager.SetCurrentLanguageId(kBuiltInLangId);
  ASSERT_FALSE(editor_services.Messages().empty());
  // The question keeps its CR LF line break inside the German text.
  EXPECT_EQ(editor_services.Messages().back().Text(), u"Möchten Sie die Änderungen an\r\nder Datei speichern?");
}

// The field selector shows the field types' descriptions in German, and the options keep
// them in English.
TEST(GermanWindows, FieldDescriptionsAreShownTranslatedAndKeptInEnglish) {
  // The field window is built in German and the language is switched back before the rows are
  // read. The German descriptions are therefore those set at construction.
  TLanguageManager& manager = TLanguageManager::instance();
  manager.RegisterFolder(from_utf8(BRV_SOURCE_DIR) + u"/share/brenvolta/language");
  ASSERT_EQ(manager.SetCurrentLanguageId(kGerman), kGerman);
  testing::ScriptedDialogServices services;
  TOpt opt;
  TfmJavaScriptFields fields(nullptr, &services, opt.JavaScriptFields);
  manager.SetCurrentLanguageId(kBuiltInLangId);
  QStringList shown;
  // Column 1 holds each field type's description.
  for (int i = 0; i < fields.lvFields->topLevelItemCount(); ++i) shown << fields.lvFields->topLevelItem(i)->text(1);
  EXPECT_TRUE(shown.contains(QStringLiteral("Autor")));
  EXPECT_TRUE(shown.contains(QStringLiteral("Inhaltsverzeichnis")));
  WideStringList stored;
  fields.StoreRows(stored);
  std::set<std::u16string> english;
  for (const auto& item : opt.JavaScriptFields.items) english.insert(item.text);
  ASSERT_GT(stored.Count(), 10u);
  // Every stored text must be one of the English originals in opt.JavaScriptFields, so the German
  // shown never reaches the options.
  for (const auto& item : stored.items) EXPECT_TRUE(english.count(item.text)) << to_utf8(item.text);
  EXPECT_TRUE(english.count(u"Author"));
}

}  // namespace
}  // namespace brv
