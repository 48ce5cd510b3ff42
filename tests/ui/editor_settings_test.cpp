// Editor settings: what the settings file holds and reads back, copying between editors,
// and the settings dialog's OK, Apply, pages and colour boxes.
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QCheckBox>
#include <QPushButton>
#include <QStackedWidget>
#include <filesystem>
#include <QListWidget>
#include <gtest/gtest.h>

#include "fake_editor_services.h"
#include "options/property_ini_store.h"
#include "ui/editor/color_combo.h"
#include "ui/editor/editor_settings.h"
#include "ui/editor/editor_settings_dialog.h"
#include "ui/editor/syn_edit_objects.h"

namespace brv {
namespace {

namespace fs = std::filesystem;
using test::FakeEditorServices;

// Makes a unique folder under /tmp and removes it with everything in it when destroyed.
class SettingsFolder {
 public:
  SettingsFolder() {
    char templ[] = "/tmp/brv-editor-settings-XXXXXX";
    path_ = mkdtemp(templ);
  }
  ~SettingsFolder() { fs::remove_all(path_); }
  // Ends with a slash, because the settings code is handed a folder and the file names are
  // appended to it.
  std::u16string Folder() const { return path_.u16string() + u"/"; }
  std::u16string File(const char16_t* name) const { return Folder() + name; }

 private:
  fs::path path_;
};

// A key that is absent reads as "<missing>", so a test can tell an absent key from an empty one.
std::u16string Read(const std::u16string& file, const char16_t* section, const char16_t* key) {
  return LoadMemIni(file).ReadString(section, key, u"<missing>");
}

TEST(EditorSettingsFile, SavesEverySectionAndLoadsItBack) {
  SettingsFolder folder;
  FakeEditorServices services;
  TSynEditObjects saved;
  TSynEdit editor;
  editor.Settings().TabWidth = 3;
  editor.Settings().Gutter.DigitCount = 5;
  editor.Settings().SelectedColor.Background = clYellow;
  editor.Settings().Font.Name = u"Mono Test";
  saved.SynJS.KeyAttri.Foreground = clAqua;
  saved.SynCSS.KeyAttri.Foreground = clOlive;
  saved.SearchReplaceSettings.SearchSettings.SetSearchText(u"needle");
  saved.SearchReplaceSettings.MaxUndoRedoCount = 77;
  // Saves the editor's settings and the shared highlighter and search objects into the folder.
  ASSERT_TRUE(LoadSaveEditorSettings(&editor, saved, ismSave, AllButNameFilter(), &services, nullptr, folder.Folder()));

  const std::u16string options = folder.File(u"options.ini");
  // The JavaScript highlighter is kept under "SynCSS", the CSS one under "SynJS".
  EXPECT_EQ(Read(options, u"SynCSS.KeyAttri", u"Foreground"), std::u16string(u"16776960"));
  EXPECT_EQ(Read(options, u"SynJS.KeyAttri", u"Foreground"), std::u16string(u"32896"));
  // Each part of the editor settings goes to its own section: plain values under edSourceCode, the
  // font, gutter and selection colour under subsections named after them.
  EXPECT_EQ(Read(options, u"edSourceCode", u"TabWidth"), u"3");
  // The font's name is stored only in the Font subsection, not in the editor's own section.
  EXPECT_EQ(Read(options, u"edSourceCode", u"Name"), u"<missing>");
  // The space in "Mono Test" is stored escaped as %0020.
  EXPECT_EQ(Read(options, u"edSourceCode.Font", u"Name"), u"Mono%0020Test");
  EXPECT_EQ(Read(options, u"edSourceCode.Gutter", u"DigitCount"), u"5");
  EXPECT_EQ(Read(options, u"edSourceCode.SelectedColor", u"Background"), u"65535");
  // The common-settings flag is saved false, and with it false no shared settings.ini is written.
  EXPECT_EQ(Read(options, u"SearchReplaceSettings", u"UseCommonSettingsForGUIandWord"), u"False");
  EXPECT_FALSE(fs::exists(fs::path(folder.File(u"settings.ini"))));

  TSynEditObjects loaded;
  TSynEdit other;
  // Loading into fresh objects and a second editor must bring back everything saved above.
  ASSERT_TRUE(LoadSaveEditorSettings(&other, loaded, ismLoad, AllButNameFilter(), &services, nullptr, folder.Folder()));
  EXPECT_EQ(loaded.SynJS.KeyAttri.Foreground, clAqua);
  EXPECT_EQ(loaded.SynCSS.KeyAttri.Foreground, clOlive);
  EXPECT_EQ(other.Settings().TabWidth, 3);
  EXPECT_EQ(other.Settings().Gutter.DigitCount, 5);
  EXPECT_EQ(other.Settings().SelectedColor.Background, clYellow);
  EXPECT_EQ(other.Settings().Font.Name, u"Mono Test");
  // The undo limit saved from the search settings (77) comes back as the editor's MaxUndo.
  EXPECT_EQ(other.Settings().MaxUndo, 77);
  // The saved search text returns as the first entry of the search history.
  EXPECT_EQ(loaded.SearchReplaceSettings.SearchSettings.SearchHistory.IndexOf(u"needle"), 0);
}

TEST(EditorSettingsFile, CommonSettingsAreCopiedToTheSharedFileOnSave) {
  SettingsFolder folder;
  FakeEditorServices services;
  TSynEditObjects objects;
  objects.SearchReplaceSettings.UseCommonSettingsForGUIandWord = true;
  objects.SynHTML.CommentAttri.Foreground = clRed;
  // With the common flag set, the same settings go into the shared settings.ini as well as into
  // options.ini; clRed is stored as 255 in both.
  ASSERT_TRUE(LoadSaveEditorSettings(nullptr, objects, ismSave, AllButNameFilter(), &services, nullptr, folder.Folder()));
  EXPECT_EQ(Read(folder.File(u"settings.ini"), u"SynHTML.CommentAttri", u"Foreground"), u"255");
  EXPECT_EQ(Read(folder.File(u"options.ini"), u"SynHTML.CommentAttri", u"Foreground"), u"255");

  // Loading always reads the options file.
  MemIniFile shared = LoadMemIni(folder.File(u"settings.ini"));
  // Only the shared file is changed to another value; the load below must still give clRed from
  // options.ini.
  shared.WriteString(u"SynHTML.CommentAttri", u"Foreground", u"65280");
  SaveMemIni(shared, folder.File(u"settings.ini"));
  TSynEditObjects loaded;
  LoadSaveEditorSettings(nullptr, loaded, ismLoad, AllButNameFilter(), &services, nullptr, folder.Folder());
  EXPECT_EQ(loaded.SynHTML.CommentAttri.Foreground, clRed);
}

TEST(EditorSettingsFile, AFolderThatCannotBeMadeFails) {
  FakeEditorServices services;
  TSynEditObjects objects;
  // A folder under /proc cannot be created, so saving reports failure instead of writing.
  EXPECT_FALSE(LoadSaveEditorSettings(nullptr, objects, ismSave, AllButNameFilter(), &services, nullptr,
                                      u"/proc/brv-cannot-exist/"));
}

// Copying carries the values the settings dialog edits, and the target's gutter numbering follows
// the copied ZeroStart.
TEST(EditorSettings, CopyTakesWhatTheDialogShows) {
  TSynEdit source, target;
  source.Settings().WordWrap = false;
  source.Settings().TabWidth = 2;
  source.Settings().Gutter.ZeroStart = true;
  source.Settings().Color = clCream;
  CopyEditorSettings(target, source);
  EXPECT_FALSE(target.Settings().WordWrap);
  EXPECT_EQ(target.Settings().TabWidth, 2);
  EXPECT_TRUE(target.Settings().Gutter.ZeroStart);
  EXPECT_EQ(target.Settings().Color, clCream);
  EXPECT_TRUE(target.GutterCountsFromZero());
}

class EditorSettingsDialogTest : public ::testing::Test {
 protected:
  TSynEditObjects objects;
  FakeEditorServices services;
  TSynEdit editor;
  // The dialog reads the page to show from here and writes the page it ends on back through the
  // pointer.
  int page = 0;
  // Builds a request for the one test editor, the three highlighters in HTML, CSS, JavaScript
  // order, and the search settings.
  TEditorSettingsRequest Request() {
    TEditorSettingsRequest r;
    r.Editors = {&editor};
    r.ActivePage = &page;
    r.Highlighters = {&objects.SynHTML, &objects.SynCSS, &objects.SynJS};
    r.Settings = &objects.SearchReplaceSettings;
    return r;
  }
};

TEST_F(EditorSettingsDialogTest, RememberedPageIsClampedToTheLastPage) {
  // Page 7 does not exist; the dialog clamps it to 2, the last page, and writes 2 back even when
  // closed with Cancel.
  page = 7;
  TfmEditorSettings dlg(Request(), services);
  EXPECT_EQ(dlg.PageShown(), 2);
  dlg.done(QDialog::Rejected);
  EXPECT_EQ(page, 2);
}

TEST_F(EditorSettingsDialogTest, EveryPageNameFitsTheList) {
  TfmEditorSettings dlg(Request(), services);
  dlg.npNavigation->item(2)->setText(QStringLiteral("Syntaxhervorhebung"));  // a longer name, as a translation has
  dlg.show();
  const QFontMetrics metrics(dlg.npNavigation->font());
  for (int i = 0; i < dlg.npNavigation->count(); ++i) {
    QListWidgetItem* item = dlg.npNavigation->item(i);
    // Each item must be at least its text width plus 8 pixels wide and must end inside the
    // viewport.
    EXPECT_GE(dlg.npNavigation->visualItemRect(item).width(), metrics.horizontalAdvance(item->text()) + 8)
        << item->text().toStdString();
    EXPECT_LE(dlg.npNavigation->visualItemRect(item).right(), dlg.npNavigation->viewport()->width());
  }
  dlg.done(QDialog::Rejected);
}

// OK with no change in the dialog applies nothing, so the tab width changed behind the dialog's
// back stays 6.
TEST_F(EditorSettingsDialogTest, OkWithoutChangesTouchesNothing) {
  editor.Settings().TabWidth = 5;
  TfmEditorSettings dlg(Request(), services);
  dlg.show();
  editor.Settings().TabWidth = 6;  // would be overwritten by an apply
  dlg.done(QDialog::Accepted);
  EXPECT_FALSE(dlg.SettingsChanged());
  EXPECT_EQ(editor.Settings().TabWidth, 6);
}

TEST_F(EditorSettingsDialogTest, ApplyThenCancelStillReportsAChange) {
  TfmEditorSettings dlg(Request(), services);
  dlg.show();
  const QString title = dlg.windowTitle();
  // An unapplied change adds " *" to the title and enables Apply; applying clears both.
  dlg.seTabWidth->setValue(4);
  EXPECT_EQ(dlg.windowTitle(), title + QStringLiteral(" *"));
  EXPECT_TRUE(dlg.btnApply->isEnabled());
  dlg.btnApply->click();
  EXPECT_EQ(dlg.windowTitle(), title);
  EXPECT_FALSE(dlg.btnApply->isEnabled());
  EXPECT_EQ(editor.Settings().TabWidth, 4);
  dlg.done(QDialog::Rejected);
  // Cancel after Apply still reports a change, because the editor already holds the applied tab
  // width.
  EXPECT_TRUE(dlg.SettingsChanged());
}

// What the line-number margin shows beside a line: the editor's own number, a text the
// gutter was given, or nothing (a symbol margin or none).
QString GutterLabel(TSynEdit& editor, int line) {
  // A margin of width 0 shows nothing, whatever its type.
  if (editor.marginWidth(0) == 0) return {};
  switch (editor.marginType(0)) {
    case QsciScintilla::NumberMargin:
      // A number margin counts from 1, so the label is the zero-based line plus one.
      return QString::number(line + 1);
    case QsciScintilla::TextMargin:
    case QsciScintilla::TextMarginRightJustified: {
      const auto at = static_cast<unsigned long>(line);
      // The first call, with a null buffer, only asks for the text's length; the second fills a
      // buffer of that size.
      QByteArray text(static_cast<qsizetype>(editor.SendScintilla(QsciScintillaBase::SCI_MARGINGETTEXT, at, static_cast<char*>(nullptr))), '\0');
      editor.SendScintilla(QsciScintillaBase::SCI_MARGINGETTEXT, at, text.data());
      return QString::fromUtf8(text);
    }
    default:
      return {};
  }
}

TEST_F(EditorSettingsDialogTest, TheGutterNumbersLinesInEveryStyle) {
  struct Case {
    bool leading_zeros, zero_start;
    QStringList labels;  // of the first, second and twelfth line
  };
  // Four digits: leading zeros pad to four places, and zero start numbers from 0, so the twelfth
  // line reads "0012", "11", "0011" or "12".
  const Case cases[] = {
      {true, false, {"0001", "0002", "0012"}},
      {false, true, {"0", "1", "11"}},
      {true, true, {"0000", "0001", "0011"}},
      {false, false, {"1", "2", "12"}},  // and back to the editor's own numbers
  };
  editor.SetText16(u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "leading zeros " << c.leading_zeros << ", zero start " << c.zero_start);
    // A new dialog per case starts from whatever the previous case applied to the editor.
    TfmEditorSettings dlg(Request(), services);
    dlg.show();
    dlg.gbShowGutter->setChecked(true);
    dlg.edDigits->setValue(4);
    dlg.cbLeadingZeros->setChecked(c.leading_zeros);
    dlg.cbZeroStart->setChecked(c.zero_start);
    // Accepted applies the gutter settings to the editor before the labels are read.
    dlg.done(QDialog::Accepted);
    const QStringList shown{GutterLabel(editor, 0), GutterLabel(editor, 1), GutterLabel(editor, 11)};
    EXPECT_EQ(shown.join(u' ').toStdString(), c.labels.join(u' ').toStdString());
    // The margin must be at least as wide as the widest label, the twelfth line's.
    EXPECT_GE(editor.marginWidth(0), QFontMetrics(editor.Settings().Gutter.Font.ToQFont()).horizontalAdvance(c.labels.last()));
  }
}

TEST_F(EditorSettingsDialogTest, AttributesAreEditedOnCopiesUntilApplied) {
  TfmEditorSettings dlg(Request(), services);
  dlg.show();
  dlg.SelectHighlighter(3);  // JavaScript
  // JavaScript offers 7 attributes to choose from.
  EXPECT_EQ(dlg.cbxAttribute->count(), 7);
  dlg.SelectAttribute(2);    // "Reserved word"
  EXPECT_EQ(dlg.cbxAttribute->currentText(), QStringLiteral("Reserved word"));
  // Setting the value and emitting the signal is what a user's pick in the colour box does.
  dlg.ccbxAttrForegroundColor->SetColorValue(clRed);
  emit dlg.ccbxAttrForegroundColor->ColorChanged(clRed);
  EXPECT_EQ(objects.SynJS.KeyAttri.Foreground, clPurple);  // not yet
  // OK copies the edited attribute back into the shared highlighter.
  dlg.done(QDialog::Accepted);
  EXPECT_TRUE(dlg.SettingsChanged());
  EXPECT_EQ(objects.SynJS.KeyAttri.Foreground, clRed);
}

TEST_F(EditorSettingsDialogTest, DefaultAttributeColoursShowTheEditorColours) {
  editor.Settings().Font.Color = clNavy;
  editor.Settings().Color = clCream;
  TfmEditorSettings dlg(Request(), services);
  dlg.SelectHighlighter(1);
  dlg.SelectAttribute(6);  // "Text": no colours of its own
  // An attribute with no colour of its own has clNone selected, while the first swatch of each box
  // shows the editor's font colour and background.
  EXPECT_EQ(dlg.ccbxAttrForegroundColor->ColorValue(), clNone);
  EXPECT_EQ(dlg.ccbxAttrForegroundColor->SwatchColor(0), ToQColor(clNavy));
  EXPECT_EQ(dlg.ccbxAttrBackgroundColor->SwatchColor(0), ToQColor(clCream));
}

}  // namespace
}  // namespace brv
