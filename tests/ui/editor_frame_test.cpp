// The source editor frame as a user meets it: opening, reverting, saving in encodings,
// refusing characters an encoding cannot hold, files changed by other programs, and the
// find, replace and go-to-line commands (their dialogs scripted).
#include "ui/editor/editor_frame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "fake_editor_services.h"
#include "platform/files.h"
#include "base/messages.h"
#include "options/statistics.h"
#include "ui/editor/syn_edit_objects.h"

namespace brv {
namespace {

namespace fs = std::filesystem;
using test::FakeEditorServices;

class TempDir {
 public:
  TempDir() {
    char templ[] = "/tmp/brv-editor-test-XXXXXX";
    path_ = mkdtemp(templ);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::u16string File(const std::string& name, const std::string& bytes) const {
    const fs::path p = path_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.u16string();
  }
  std::u16string Name(const std::string& name) const { return (path_ / name).u16string(); }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::string Bytes(const std::u16string& file) {
  std::string data;
  ReadFileToString(file, data);
  return data;
}

// Members are built in declaration order and destroyed in reverse, so objects, services and dir
// exist before frame is built from them and outlive it.
class EditorFrameTest : public ::testing::Test {
 protected:
  TSynEditObjects objects;
  FakeEditorServices services;
  TempDir dir;
  TfrmEditor frame{objects, services};

  // The editor's whole current text, which the assertions compare against literals.
  std::u16string Text() { return frame.SynEditor()->Text16(); }
  // Key presses carrying each character as their text, as a keyboard layout would send them.
  void Type(const QString& text) {
    // Focus goes to the editor before the events are sent, so they arrive as typing into it.
    frame.SynEditor()->setFocus();
    for (QChar c : text) {
      // Key_unknown with no modifiers matches no key binding, so the event's text alone decides
      // what is inserted; one event per character, so a refused character is refused alone.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(frame.SynEditor(), &press);
    }
  }
};

// Opening the file that is already open and modified asks first; Cancel, No and Yes each leave
// text, modified flag and statistics in a different state.
TEST_F(EditorFrameTest, OpeningTheEditedFileAgainAsksToRevert) {
  const std::u16string file = dir.File("a.html", "<p>disk</p>");
  TStatistics s1, s2;
  ASSERT_TRUE(frame.OpenFile(file, 65001, &s1, nullptr));
  EXPECT_FALSE(frame.Modified());
  frame.SynEditor()->SetText16(u"<p>edited</p>");
  ASSERT_TRUE(frame.Modified());

  // Cancel aborts the open: OpenFile returns false and the statistics from the first open stay
  // attached.
  services.dialogs.message_answers = {kIdCancel};
  EXPECT_FALSE(frame.OpenFile(file, 65001, &s2, &s2));
  EXPECT_EQ(frame.Stat(), &s1);

  services.dialogs.message_answers = {kIdNo};  // keep the text, take the new statistics
  frame.OpenFile(file, 65001, &s2, &s2);
  EXPECT_EQ(Text(), u"<p>edited</p>");
  EXPECT_EQ(frame.Stat(), &s2);
  // The prompt names the file being reopened.
  EXPECT_EQ(services.Messages().back().Text(), msg_fmt("sRevertPrompt", {file}));

  // Yes replaces the edited text with the disk contents, so the editor is unmodified again.
  services.dialogs.message_answers = {kIdYes};
  EXPECT_TRUE(frame.OpenFile(file, 65001, &s1, nullptr));
  EXPECT_EQ(Text(), u"<p>disk</p>");
  EXPECT_FALSE(frame.Modified());
}

TEST_F(EditorFrameTest, LoadedMarksSetTheEncodingAndTheHighlighter) {
  // The length is passed because the bytes contain zeros; without it the string would end at the
  // first zero byte.
  const std::u16string be = dir.File("be.css", std::string("\xFE\xFF\0p\0{\0}", 8));
  // 1252 is asked for, but the big-endian mark overrides it, both for the encoding value and for
  // decoding the text to "p{}".
  frame.OpenFile(be, 1252, nullptr, nullptr);
  EXPECT_EQ(frame.Encoding(), 0x4000FDE9u);
  EXPECT_EQ(Text(), u"p{}");
  EXPECT_EQ(frame.SynEditor()->Highlighter(), THighlighterKind::hkCss);

  const std::u16string plain = dir.File("plain.htm", "<b>x</b>");
  // The asked value is a UTF-16 one (the same as kUtf16Le in the text tests), but the file has no
  // mark and no zero bytes, so it loads as 65001.
  frame.OpenFile(plain, 0x0800FDE9, nullptr, nullptr);
  EXPECT_EQ(frame.Encoding(), 65001u);
  // The highlighter follows the extension: .css gave hkCss, .htm gives hkMulti.
  EXPECT_EQ(frame.SynEditor()->Highlighter(), THighlighterKind::hkMulti);
  EXPECT_FALSE(frame.SynEditor()->isReadOnly());
}

TEST_F(EditorFrameTest, SavingWritesTheEncodingsMarkAtomically) {
  const std::u16string file = dir.File("s.html", "<p>x</p>");
  frame.OpenFile(file, 65001, nullptr, nullptr);
  frame.SynEditor()->SetText16(u"<p>\u00E9</p>");
  // U+00E9 in UTF-8 without a mark is the two bytes C3 A9, which the next line checks.
  ASSERT_TRUE(frame.SaveToFile(file, 65001, false));
  EXPECT_EQ(Bytes(file), "<p>\xC3\xA9</p>");
  EXPECT_FALSE(frame.Modified());

  // Saving in a UTF-16 value other than the one loaded writes a little-endian mark, so the file
  // starts FF FE, then '<' and a zero byte, and a message says the encoding differs.
  ASSERT_TRUE(frame.SaveToFile(file, 0x2000FDE9, false));
  EXPECT_EQ(Bytes(file).substr(0, 4), std::string("\xFF\xFE<\0", 4));
  EXPECT_EQ(services.Messages().back().Text(), msg("sEncodingDifferent"));
  // Exactly one directory entry after the save shows that whatever the save wrote on the way was
  // not left behind.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.Path())) ++files;
  EXPECT_EQ(files, 1);  // no temporary file left beside it
}

TEST_F(EditorFrameTest, SavingCharactersTheCodePageLacksAsksAndShowsWhatWasStored) {
  const std::u16string file = dir.File("w.html", "a");
  frame.OpenFile(file, 1252, nullptr, nullptr);
  frame.SynEditor()->SetText16(u"one\ntwo \u0416\n");
  // No refuses the lossy save: SaveToFile returns false and the file keeps its old single byte.
  services.dialogs.message_answers = {kIdNo};
  EXPECT_FALSE(frame.SaveToFile(file, 1252, false));
  EXPECT_EQ(Bytes(file), "a");
  ASSERT_EQ(services.Messages().size(), 1u);
  EXPECT_EQ(services.Messages()[0].icon(), kMbIconWarning);
  // The warning counts lines from 1, so the character on the second line is reported as line
  // number 2.
  EXPECT_NE(services.Messages()[0].Text().find(u"line number 2"), std::u16string::npos);

  // Yes stores the text with '?' in place of the missing character and then reloads, so the editor
  // shows what is really on disk.
  services.dialogs.message_answers = {kIdYes};
  EXPECT_TRUE(frame.SaveToFile(file, 1252, false));
  EXPECT_EQ(Bytes(file), "one\ntwo ?\n");
  EXPECT_EQ(Text(), u"one\ntwo ?\n");  // reloaded from the file
}

TEST_F(EditorFrameTest, TypingACharacterTheEncodingCannotHoldBeeps) {
  const std::u16string file = dir.File("t.html", "");
  frame.OpenFile(file, 1252, nullptr, nullptr);
  // The middle character has no 1252 byte: "a" and "b" are inserted, it is dropped, and one beep
  // is counted.
  Type(QStringLiteral("a\u0416b"));
  EXPECT_EQ(Text(), u"ab");
  EXPECT_EQ(services.beeps, 1);
}

TEST_F(EditorFrameTest, ClosingAModifiedUnnamedTextOffersSaveAs) {
  frame.OpenFile(u"", 65001, nullptr, nullptr, false, true);  // New
  Type(QStringLiteral("hello"));
  // Yes to the save question, then the scripted save dialog answers with a path in the temporary
  // folder.
  services.dialogs.message_answers = {kIdYes};
  const std::u16string target = dir.Name("new.html");
  services.dialogs.save_answers = {QString::fromStdU16String(target)};
  EXPECT_TRUE(frame.QuerySaveChanges());
  EXPECT_EQ(Bytes(target), "hello");
  // After saving, the unnamed text takes the chosen file name.
  EXPECT_EQ(frame.EditedFileName(), target);
  ASSERT_EQ(services.dialogs.Count("save"), 1u);
  EXPECT_EQ(services.dialogs.Of("save")[0].caption, QStringLiteral("All files(*.*)|*.*"));  // a new text has no highlighter

  frame.SynEditor()->SetText16(u"more");
  // Cancel at the save question means the close must not go on, so QuerySaveChanges returns false.
  services.dialogs.message_answers = {kIdCancel};
  EXPECT_FALSE(frame.QuerySaveChanges());
}

TEST_F(EditorFrameTest, ChangesOnDiskAreReportedWhenTheWindowIsActivatedAgain) {
  QWidget window, other;
  // The frame sits inside window, so activating window is what should make it check the file.
  auto* editor = new TfrmEditor(objects, services, &window);
  window.show();
  other.show();
  // Another window is made active first, so that the later activation of window is a real change
  // of active window.
  other.activateWindow();
  // The waits are generous bounds on conditions, never the time things may take: the
  // suite runs beside other work.
  ASSERT_TRUE(QTest::qWaitFor([&] { return other.isActiveWindow() && !window.isActiveWindow(); }, 30000));
  // Monitoring is switched on before the file is opened.
  editor->SetMonitorChanges(true);
  const std::u16string file = dir.File("m.html", "v1");
  editor->OpenFile(file, 65001, nullptr, nullptr);
  // Rewriting the file here stands for another program changing it.
  dir.File("m.html", "version 2");
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor->ChangedOutside(); }, 30000));
  EXPECT_TRUE(services.Messages().empty());  // not while another window is active

  services.dialogs.message_answers = {kIdYes};
  // Activating window shows the reload prompt; the scripted Yes reloads, so the text becomes
  // "version 2".
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow() && !services.Messages().empty(); }, 30000));
  ASSERT_EQ(services.Messages().size(), 1u);
  EXPECT_EQ(services.Messages()[0].Text(), msg("sReloadPrompt"));
  EXPECT_EQ(editor->SynEditor()->Text16(), u"version 2");
  // Leaving and reactivating the window must not ask again about a change already handled.
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return other.isActiveWindow(); }, 30000));
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); }, 30000));
  // A short pause lets any queued prompt appear before the count is checked.
  QTest::qWait(20);
  EXPECT_EQ(services.Messages().size(), 1u);  // once
}

TEST_F(EditorFrameTest, FindReplaceAndGoToLineCommands) {
  const std::u16string file = dir.File("f.html", "alpha beta\nbeta gamma\nbeta");
  frame.OpenFile(file, 65001, nullptr, nullptr);
  // The search starts from the beginning of the text.
  frame.SynEditor()->setCursorPosition(0, 0);

  frame.FindNext(false);  // nothing searched yet
  EXPECT_EQ(services.Messages().back().Text(), msg("sSearchTextEmpty"));

  // The scripted dialog chooses the find page (0), enters "beta" and confirms with mrOk.
  services.on_search_replace = [](TSearchReplaceSettings& s, int& page, bool read_only) {
    EXPECT_FALSE(read_only);
    page = 0;
    s.SearchSettings.SetSearchText(u"beta");
    return mrOk;
  };
  frame.ShowFindReplace(0);
  EXPECT_EQ(frame.SynEditor()->selectedText(), QStringLiteral("beta"));
  // "alpha " is 6 characters, so the first "beta" begins at offset 6.
  EXPECT_EQ(frame.SynEditor()->SelStart(), 6u);
  frame.FindNext(false);
  EXPECT_EQ(frame.SynEditor()->SelStart(), 11u);

  // Replace with a prompt: a match equal to its replacement is passed over unasked.
  services.on_search_replace = [](TSearchReplaceSettings& s, int& page, bool) {
    page = 1;
    s.ReplaceSettings.ReplaceOptions = SetBit(TReplaceOption::roPromptOnReplace) |
                                       SetBit(TReplaceOption::roReplaceAll) | SetBit(TReplaceOption::roEntireScope);
    s.ReplaceSettings.SetSearchText(u"beta|gamma");
    s.ReplaceSettings.SetReplaceText(u"gamma");
    s.ReplaceSettings.ReplaceOptions |= SetBit(TReplaceOption::roRegularExpressions);
    return kReplaceAllResult;
  };
  // Matches in order are beta, beta, gamma, beta; the "gamma" match equals its replacement and is
  // passed over unasked, so the three answers go to the three "beta" matches: replace, skip,
  // replace.
  services.replace_answers = {TReplaceAction::raReplace, TReplaceAction::raSkip, TReplaceAction::raReplace};
  frame.ShowFindReplace(1);
  EXPECT_EQ(services.replace_prompts, (std::vector<std::u16string>{u"beta", u"beta", u"beta"}));
  EXPECT_EQ(Text(), u"alpha gamma\nbeta gamma\ngamma");
  // The page the dialog ended on is remembered in the shared objects.
  EXPECT_EQ(objects.LastSearchPage, 1);

  services.on_go_to_line = [](TLineNumberSettings& s, int base, int count) {
    // Lines are offered numbered from 1, and the text has 3 lines.
    EXPECT_EQ(base, 1);
    EXPECT_EQ(count, 3);
    s.CurLine = 2;
    s.CurPos = 3;
    return true;
  };
  frame.GoToLineNumber();
  int line = 0, index = 0;
  frame.SynEditor()->getCursorPosition(&line, &index);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(index, 3);
}

TEST_F(EditorFrameTest, NotFoundBeepsAndSaysSo) {
  frame.OpenFile(dir.File("n.html", "abc"), 65001, nullptr, nullptr);
  TSynEditSearchReplaceData data;
  data.SearchText = u"zzz";
  // The search runs directly on data, with no dialog; a text that does not occur beeps once and
  // shows the not-found message.
  frame.DoSearchReplace(data);
  EXPECT_EQ(services.beeps, 1);
  EXPECT_EQ(services.Messages().back().Text(), msg("sSearchTextNotFound"));
}

}  // namespace
}  // namespace brv
