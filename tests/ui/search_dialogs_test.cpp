// The editor's find/replace, go-to-line and encoding dialogs, driven without a modal loop.
#include "ui/editor/search_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "fake_editor_services.h"
#include "services/codepages.h"
#include "base/messages.h"

namespace brv {
namespace {

using test::FakeEditorServices;

TEST(SearchReplaceDialog, ReadOnlyEditorsGetTheFindPageOnly) {
  TSearchReplaceSettings settings;
  FakeEditorServices services;
  // The third argument marks the editor read-only. The dialog then opens on the find page even
  // though page 1 was asked for, hides the replace tab and disables Replace All.
  TfmSearchReplaceDlg dlg(settings, 1, true, services);
  EXPECT_EQ(dlg.pcSearchReplace->currentIndex(), 0);
  EXPECT_FALSE(dlg.pcSearchReplace->isTabVisible(1));
  EXPECT_FALSE(dlg.btnReplaceAll->isEnabled());
}

// Replace All adds roReplaceAll to the stored options next to the page's own choices. A later
// dialog closed with OK clears it again, so it never carries over to an ordinary replace.
TEST(SearchReplaceDialog, ReplaceAllIsStoredOnlyWhenUsed) {
  TSearchReplaceSettings settings;
  settings.ReplaceSettings.ReplaceOptions = SetBit(TReplaceOption::roMoveBack);
  FakeEditorServices services;
  {
    TfmSearchReplaceDlg dlg(settings, 1, false, services);
    EXPECT_TRUE(dlg.btnReplaceAll->isEnabled());
    // The stored roMoveBack shows as the backward radio button being checked.
    EXPECT_TRUE(dlg.rbReplaceBackward->isChecked());
    dlg.cbxReplaceSearchText->setEditText(QStringLiteral("cat"));
    dlg.cbxReplaceText->setEditText(QStringLiteral("dog"));
    dlg.cbReplaceWholeWords->setChecked(true);
    // done() is called directly, so no modal loop runs; the dialog writes its settings when it
    // closes, before this scope ends.
    dlg.done(kReplaceAllResult);
    EXPECT_EQ(dlg.result(), kReplaceAllResult);
    EXPECT_EQ(dlg.UsedPage(), 1);
  }
  const auto& r = settings.ReplaceSettings;
  EXPECT_EQ(r.ReplaceOptions, SetBit(TReplaceOption::roWholeWords) | SetBit(TReplaceOption::roMoveBack) |
                                  SetBit(TReplaceOption::roReplaceAll));
  EXPECT_EQ(r.SearchText(), u"cat");
  EXPECT_EQ(r.ReplaceText(), u"dog");
  // The text just searched for goes to the front of the history, at index 0.
  EXPECT_EQ(r.SearchHistory.IndexOf(u"cat"), 0);
  {
    TfmSearchReplaceDlg dlg(settings, 1, false, services);
    // A new dialog takes its starting search text from the stored settings.
    EXPECT_EQ(dlg.cbxReplaceSearchText->currentText(), QStringLiteral("cat"));
    dlg.done(mrOk);
  }
  EXPECT_FALSE(r.ReplaceOptions & SetBit(TReplaceOption::roReplaceAll));
}

// OK with an empty search text shows sBlankSearchString and leaves the result at 0, so the dialog
// stays open. A valid second attempt then stores the options and the text.
TEST(SearchReplaceDialog, FindPageStoresItsOptionsAndRefusesAnEmptyText) {
  TSearchReplaceSettings settings;
  FakeEditorServices services;
  TfmSearchReplaceDlg dlg(settings, 0, false, services);
  dlg.cbxSearchText->setEditText(QString());
  dlg.done(mrOk);
  EXPECT_EQ(dlg.result(), 0);  // still open
  ASSERT_EQ(services.Messages().size(), 1u);
  EXPECT_EQ(services.Messages()[0].Text(), msg("sBlankSearchString"));

  dlg.cbxSearchText->setEditText(QStringLiteral("x+"));
  dlg.cbSearchRegularExpressions->setChecked(true);
  // One scope button and one origin button are set. The expected options show both choices kept
  // together, as soOnlySelection and soEntireScope.
  dlg.rbSearchSelectedText->setChecked(true);
  dlg.rbSearchEntireScope->setChecked(true);
  dlg.done(mrOk);
  EXPECT_EQ(dlg.result(), mrOk);
  EXPECT_EQ(settings.SearchSettings.SearchOptions, SetBit(TSearchOption::soRegularExpressions) |
                                                       SetBit(TSearchOption::soOnlySelection) |
                                                       SetBit(TSearchOption::soEntireScope));
  EXPECT_EQ(settings.SearchSettings.SearchText(), u"x+");
}

// base is the number of the first line, 0 or 1, and the editor has 20 lines, so valid lines run
// from base to 20 + base - 1. "line,column" reads both parts, a lone line gives column 0, and each
// rejected entry shows exactly one message.
TEST(GoToLineDialog, EntriesAreCheckedBeforeClosing) {
  struct Case {
    const char* entry;
    int base;
    const char* error;  // message name, or null when accepted
    int line, column;
  };
  // For example, "21" with base 1 is above 20 and "20" with base 0 is above 19, so both give
  // sEnterLineRange. "0" passes only with base 0, and "5, x" fails as a malformed entry.
  const Case cases[] = {
      {"12,3", 1, nullptr, 12, 3},  {" 12 ", 1, nullptr, 12, 0},     {"0", 1, "sEnterLineRange", 0, 0},
      {"0", 0, nullptr, 0, 0},      {"abc", 1, "sEnterLineFull", 0, 0}, {"", 1, "sEnterLineNumber", 0, 0},
      {"21", 1, "sEnterLineRange", 0, 0}, {"20", 0, "sEnterLineRange", 0, 0}, {"5, x", 1, "sEnterLineFull", 0, 0},
  };
  for (const auto& c : cases) {
    TLineNumberSettings settings;
    FakeEditorServices services;
    // Settings and services are created fresh for each case, so message counts and history do not
    // carry over between cases.
    TfmGoToLineNumber dlg(settings, c.base, 20, services);
    dlg.cbxNewLineNumber->setEditText(QString::fromUtf8(c.entry));
    dlg.done(mrOk);
    if (!c.error) {
      EXPECT_EQ(dlg.result(), mrOk) << c.entry;
      EXPECT_EQ(settings.CurLine, c.line) << c.entry;
      EXPECT_EQ(settings.CurPos, c.column) << c.entry;
      EXPECT_EQ(settings.LineHistory.Count(), 1u) << c.entry;
    } else {
      EXPECT_EQ(dlg.result(), 0) << c.entry;
      ASSERT_EQ(services.Messages().size(), 1u) << c.entry;
      const std::u16string expected =
          std::string(c.error) == "sEnterLineRange" ? msg_fmt(c.error, {c.base, 20 + c.base - 1}) : msg(c.error);
      EXPECT_EQ(services.Messages()[0].Text(), expected) << c.entry;
    }
  }
}

TEST(GoToLineDialog, ShowsTheCurrentPosition) {
  TLineNumberSettings settings;
  settings.CurLine = 7;
  settings.CurPos = 2;
  settings.LineHistory.Add(u"3");
  FakeEditorServices services;
  TfmGoToLineNumber dlg(settings, 1, 10, services);
  // The current line and column appear as edit text, "7, 2". The single history entry remains the
  // only list item.
  EXPECT_EQ(dlg.cbxNewLineNumber->currentText(), QStringLiteral("7, 2"));
  EXPECT_EQ(dlg.cbxNewLineNumber->count(), 1);
}

TEST(EncodingDialog, SelectsTheEncodingAndNamesIt) {
  FakeEditorServices services;
  // Encoding 0 selects the system ANSI code page, and the label shows the name EncodingNameText
  // gives for 0.
  TfmEncodingSelection ansi(0, services);
  EXPECT_EQ(ansi.Selected(), static_cast<std::uint32_t>(SystemAnsiCodePage()));
  EXPECT_EQ(ansi.stOutputEncoding->text().toStdU16String(), EncodingNameText(0));

  TfmEncodingSelection utf16(0x2000FDE9, services);
  EXPECT_EQ(utf16.Selected(), 0x2000FDE9u);
  EXPECT_EQ(utf16.cbxOutputEncoding->currentText(), QStringLiteral("UTF-16(LSB)"));
  // Choosing another entry in the combo box updates the name label at once, without closing the
  // dialog.
  utf16.cbxOutputEncoding->setCurrentIndex(IndexOfInstalledCodePage(65001));
  EXPECT_EQ(utf16.stOutputEncoding->text().toStdU16String(), EncodingNameText(65001));
}

}  // namespace
}  // namespace brv
