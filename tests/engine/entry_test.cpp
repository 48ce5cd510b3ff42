#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "base/exceptions.h"
#include "base/messages.h"
#include "corpus.h"
#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/entry.h"
#include "engine_test_util.h"
#include "options/options_files.h"
#include "options/settings.h"
#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

namespace brv {
namespace {

namespace fs = std::filesystem;

using test::para;
using test::run;

using test::ReadAll;

std::size_t TempCopies() {
  std::size_t n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::temp_directory_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("brv", 0) == 0) ++n;
  }
  return n;
}

struct Session {
  word::Application app;
  fs::path dir = test::temp_dir();
  fs::path input;
  std::shared_ptr<word::Document> doc;

  explicit Session(const std::string& body, const char* name = "doc.docx") {
    test::DocxSpec spec;
    spec.body = body;
    input = test::write_docx(spec, (dir / name).string());
    doc = app.Documents()->Open(input.u16string());
  }
  ~Session() { fs::remove_all(dir); }
};

TEST(Entry, DocumentModeConvertsACopyAndRestoresWord) {
  test::PrivateTemp temp;
  Session s(para(run("Hello")));
  const auto before = fs::last_write_time(s.input);
  const std::size_t temps = TempCopies();
  s.app.SetScreenUpdating(true);
  s.app.SetDisplayAlerts(-2);
  NonInteractiveDialogs dialogs;
  std::uint32_t codePage = 99;
  const int result =
      ConvertDocumentInteractive(s.doc, true, s.app, &codePage, ConversionMode::Document, nullptr, dialogs);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(codePage, 0u);
  const std::string html = ReadAll(s.dir / "doc.html");
  EXPECT_NE(html.find("<p>Hello</p>"), std::string::npos);
  // Word as it was: visible, settings back, the user's document open again and untouched.
  EXPECT_TRUE(s.app.Visible());
  EXPECT_TRUE(s.app.ScreenUpdating());
  EXPECT_EQ(s.app.DisplayAlerts(), -2);
  EXPECT_TRUE(s.app.Options()->Pagination());
  EXPECT_TRUE(s.app.Options()->CheckSpellingAsYouType());
  ASSERT_EQ(s.app.Documents()->Count(), 1);
  EXPECT_EQ(s.app.Documents()->Item(1), s.doc);
  EXPECT_EQ(s.app.Documents()->Item(1)->FullName(), fs::absolute(s.input).u16string());
  EXPECT_EQ(fs::last_write_time(s.input), before);
  EXPECT_EQ(TempCopies(), temps);
  EXPECT_FALSE(ConvertingDocument());
  EXPECT_TRUE(dialogs.messages.empty());
}

// Word's option switches are off during the conversion and as they were afterwards.
TEST(Entry, WordOptionsAreSwitchedOffAndRestored) {
  Conversion cv;
  word::Application app;
  word::Options& opts = *app.Options();
  opts.SetPagination(true);
  opts.SetCheckGrammarAsYouType(false);
  opts.SetCheckSpellingAsYouType(true);
  opts.SetAutoWordSelection(true);
  opts.SetCheckGrammarWithSpelling(false);
  opts.SetConfirmConversions(true);
  cv.Doc = nullptr;
  TWordOptionsState saved;
  RememberWordOptions(saved, app);
  SetWordOptionsForConversion(cv, app);
  EXPECT_FALSE(opts.Pagination());
  EXPECT_FALSE(opts.CheckGrammarAsYouType());
  EXPECT_FALSE(opts.CheckSpellingAsYouType());
  EXPECT_FALSE(opts.AutoWordSelection());
  EXPECT_FALSE(opts.CheckGrammarWithSpelling());
  EXPECT_TRUE(opts.ConfirmConversions());  // left as it is
  opts.SetConfirmConversions(false);
  RestoreWordOptions(saved, app);
  EXPECT_TRUE(opts.Pagination());
  EXPECT_FALSE(opts.CheckGrammarAsYouType());
  EXPECT_TRUE(opts.CheckSpellingAsYouType());
  EXPECT_TRUE(opts.AutoWordSelection());
  EXPECT_FALSE(opts.CheckGrammarWithSpelling());
  EXPECT_TRUE(opts.ConfirmConversions());
  // Settings that were never read are not restored as off.
  opts.SetPagination(true);
  RestoreWordOptions(TWordOptionsState(), app);
  EXPECT_TRUE(opts.Pagination());
}

TEST(Entry, UnsavedDocumentsStopTheConversionWhenTheUserSaysNo) {
  Session s(para(run("x")));
  auto other = s.app.Documents()->Add();
  other->Content()->InsertAfter(u"changed");  // a document with unsaved changes
  NonInteractiveDialogs dialogs;
  EXPECT_EQ(ConvertDocumentInteractive(s.doc, true, s.app, nullptr, ConversionMode::Document, nullptr, dialogs), -1);
  ASSERT_FALSE(dialogs.messages.empty());
  EXPECT_EQ(dialogs.messages[0], u"The following open document(s) is (are) not saved:\r\n\r\n" + other->FullName() +
                                     u"\r\nBrenvolta requires that it (they) should be saved\r\nbefore the process will "
                                     u"start\r\n\r\nSave it (ALL OF THEM) now ?\r\n\r\nIf you will choose NO, the "
                                     u"process will not proceed");
  EXPECT_FALSE(fs::exists(s.dir / "doc.html"));
  EXPECT_EQ(s.app.Documents()->Count(), 2);

  // The question follows the translation.
  set_translation({{"sUnsavedDocumentsPrompt", u"Nicht gespeichert:%s\r\n%s"}});
  NonInteractiveDialogs german;
  EXPECT_EQ(ConvertDocumentInteractive(s.doc, true, s.app, nullptr, ConversionMode::Document, nullptr, german), -1);
  clear_translation();
  ASSERT_FALSE(german.messages.empty());
  EXPECT_EQ(german.messages[0], u"Nicht gespeichert:\r\n" + other->FullName() + u"\r\nBrenvolta");
}

// The conversion works on a copy written from the document as it stands: a document
// never saved, passed as saved, is converted without a question and stays open as it was.
TEST(Entry, NeverSavedDocumentPassedAsSavedIsConvertedAndKept) {
  test::PrivateTemp temp;
  const fs::path dir = test::temp_dir();
  struct Naming : NonInteractiveDialogs {
    fs::path result;
    bool ShowOptionsDialog(TOpt&, EngineResultInfo& info) override {
      info.ResultFileName = result.u16string();
      return true;
    }
  } dialogs;
  dialogs.result = dir / "new.html";
  word::Application app;
  auto doc = app.Documents()->Add();
  doc->Content()->InsertAfter(u"written, never saved");
  const std::u16string name = doc->FullName();
  const std::size_t temps = TempCopies();
  EXPECT_EQ(ConvertDocumentInteractive(doc, true, app, nullptr, ConversionMode::Document, nullptr, dialogs), 0);
  EXPECT_TRUE(dialogs.messages.empty()) << to_utf8(dialogs.messages.front());
  EXPECT_NE(ReadAll(dialogs.result).find("written, never saved"), std::string::npos);
  ASSERT_EQ(app.Documents()->Count(), 1);
  EXPECT_EQ(app.Documents()->Item(1), doc);
  EXPECT_FALSE(doc->is_closed());
  EXPECT_EQ(doc->FullName(), name);
  EXPECT_FALSE(doc->Saved());
  EXPECT_NE(doc->Content()->Text().find(u"written, never saved"), std::u16string::npos);
  EXPECT_EQ(TempCopies(), temps);
  fs::remove_all(dir);
}

TEST(Entry, OptionsDialogClosedMeansNoConversion) {
  struct Closing : NonInteractiveDialogs {
    bool ShowOptionsDialog(TOpt&, EngineResultInfo&) override { return false; }
  } dialogs;
  Session s(para(run("x")));
  EXPECT_EQ(ConvertDocumentInteractive(s.doc, true, s.app, nullptr, ConversionMode::Document, nullptr, dialogs), -1);
  EXPECT_FALSE(fs::exists(s.dir / "doc.html"));
  EXPECT_TRUE(s.doc->Saved());
  EXPECT_FALSE(s.doc->is_closed());
}

TEST(Entry, SelectionGoesToTheStreamAndLeavesTheDocumentAlone) {
  Session s(para(run("first")) + para(run("second")) + para(run("third")));
  auto second = s.doc->Paragraphs()->Item(2)->Range();
  s.doc->ActiveWindow()->Selection()->SetRange(second->Start(), second->End());
  NonInteractiveDialogs dialogs;
  std::string stream;
  EXPECT_EQ(ConvertDocumentInteractive(s.doc, true, s.app, nullptr, ConversionMode::Selection, &stream, dialogs), 0);
  EXPECT_EQ(stream, "\r\n<p>second</p>");
  EXPECT_TRUE(s.doc->Saved());
  EXPECT_FALSE(s.doc->is_closed());
  EXPECT_EQ(s.app.Documents()->Count(), 1);
}

// A selection that ends inside a table's last row (where the host's select-all ends,
// before the row's end mark) or in a cell of a later row converts whole rows, as the
// document's conversion does, without table errors.
TEST(Entry, SelectionEndingInsideATableRowTakesTheWholeRow) {
  const std::string cell = "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr>";
  const std::string row1 = "<w:tr>" + cell + para(run("a1")) + "</w:tc>" + cell + para(run("b1")) + "</w:tc></w:tr>";
  const std::string row2 = "<w:tr>" + cell + para(run("a2")) + "</w:tc>" + cell + para(run("b2")) + "</w:tc></w:tr>";
  const std::string table =
      "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>" + row1 + row2 + "</w:tbl>";
  Session s(para(run("before")) + table + para(run("after")));
  auto convert = [&](std::int32_t start, std::int32_t end) {
    s.doc->ActiveWindow()->Selection()->SetRange(start, end);
    s.doc->ActiveWindow()->Selection()->Expand(word::wd::wdParagraph);
    NonInteractiveDialogs dialogs;
    std::string stream;
    EXPECT_EQ(ConvertDocumentInteractive(s.doc, true, s.app, nullptr, ConversionMode::Selection, &stream, dialogs), 0);
    EXPECT_TRUE(dialogs.messages.empty()) << to_utf8(dialogs.messages.front());
    return stream;
  };
  auto paragraphs = s.doc->Paragraphs();
  const std::int32_t table_end = s.doc->Tables()->Item(1)->Range()->End();
  const std::string whole = convert(paragraphs->Item(1)->Range()->Start(), table_end);
  EXPECT_NE(whole.find("b2</p></td></tr>"), std::string::npos) << whole;
  const struct {
    const char* what;
    std::int32_t end;
  } cases[] = {
      {"before the last row's end mark", table_end - 1},
      {"in the last row's first cell", static_cast<std::int32_t>(s.doc->Content()->Text().find(u"a2")) + 1},
  };
  for (const auto& c : cases) EXPECT_EQ(convert(paragraphs->Item(1)->Range()->Start(), c.end), whole) << c.what;
}

// The table of a selection of everything is the document's table (here one whose rows
// skip a grid column before their first cell, but for one).
TEST(Entry, SelectingAllOfADocumentThatIsATableConvertsItAsTheDocument) {
  BRV_SKIP_WITHOUT_CORPUS();
  test::PrivateTemp temp;
  const fs::path dir = test::temp_dir();
  fs::copy_file(test::corpus_docx_dir() / "pandoc/table_gridbefore.docx", dir / "t.docx");
  word::Application app;
  auto doc = app.Documents()->Open((dir / "t.docx").u16string());
  auto selection = doc->ActiveWindow()->Selection();
  std::string streams[2];
  for (int back : {0, 1}) {
    selection->SetRange(doc->Content()->Start(), doc->Content()->End() - back);
    selection->Expand(word::wd::wdParagraph);
    NonInteractiveDialogs dialogs;
    EXPECT_EQ(ConvertDocumentInteractive(doc, true, app, nullptr, ConversionMode::Selection, &streams[back], dialogs),
              0);
    EXPECT_TRUE(dialogs.messages.empty()) << to_utf8(dialogs.messages.front());
  }
  EXPECT_EQ(streams[1], streams[0]);
  NonInteractiveDialogs dialogs;
  EXPECT_EQ(ConvertDocumentInteractive(app.Documents()->Item(1), true, app, nullptr, ConversionMode::Document, nullptr,
                                       dialogs),
            0);
  const std::string html = ReadAll(dir / "t.html");
  const auto table = [](const std::string& text) {
    const std::size_t from = text.find("<table"), to = text.rfind("</table>");
    return from == std::string::npos || to == std::string::npos ? std::string() : text.substr(from, to - from);
  };
  EXPECT_FALSE(table(streams[0]).empty());
  EXPECT_EQ(table(streams[0]), table(html));
  fs::remove_all(dir);
}

TEST(Entry, NoDocumentAsksToOpenOne) {
  word::Application app;
  NonInteractiveDialogs dialogs;
  EXPECT_EQ(ConvertDocumentInteractive(nullptr, false, app, nullptr, ConversionMode::Document, nullptr, dialogs), -1);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0], u"At first open some document");
}

TEST(Entry, ConversionErrorsAreShownWithAFullStop) {
  NonInteractiveDialogs dialogs;
  ShowConversionErrorBox(EConvertException(u"Disk full"), dialogs);
  ShowConversionErrorBox(EConvertException(u"Stop!"), dialogs);
  ShowConversionErrorBox(EConvertException(u"(see log)"), dialogs);
  ShowConversionErrorBox(EConvertException(u"code 5"), dialogs);
  ASSERT_EQ(dialogs.messages.size(), 4u);
  EXPECT_EQ(dialogs.messages[0], u"Disk full.");
  EXPECT_EQ(dialogs.messages[1], u"Stop!");
  EXPECT_EQ(dialogs.messages[2], u"(see log)");
  EXPECT_EQ(dialogs.messages[3], u"code 5.");
}

// The conversion works on a copy: the user's read-only document stays open as it was.
TEST(Entry, ReadOnlyDocumentStaysOpenReadOnly) {
  Session s(para(run("x")));
  s.doc->Close(0);
  word::OpenOptions ro;
  ro.ReadOnly = true;
  s.doc = s.app.Documents()->Open(s.input.u16string(), ro);
  NonInteractiveDialogs dialogs;
  EXPECT_EQ(ConvertDocumentInteractive(s.doc, true, s.app, nullptr, ConversionMode::Document, nullptr, dialogs), 0);
  ASSERT_EQ(s.app.Documents()->Count(), 1);
  EXPECT_EQ(s.app.Documents()->Item(1), s.doc);
  EXPECT_TRUE(s.app.Documents()->Item(1)->ReadOnly());
}

TEST(Entry, OptionsComeFromTheOptionsFile) {
  {
    TSettings settings;
    settings.CurrentOpt().OutputFormat = TOutputFormat::ofXML10;
    settings.CurrentOpt().OutputEncoding = 65001;
    LoadSaveMainSettings(settings, msmSave, TOpt::StaticClassInfo(), false, false, kOptionsSection,
                         kOptionsFileName);
  }
  Session s(para(run("x")));
  OptionsFileDialogs dialogs;
  EXPECT_EQ(ConvertDocumentInteractive(s.doc, true, s.app, nullptr, ConversionMode::Document, nullptr, dialogs), 0);
  const std::string html = ReadAll(s.dir / "doc.html");
  EXPECT_EQ(html.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
  std::error_code ec;
  fs::remove(fs::path(to_utf8(DataFolderFile(kOptionsFileName))), ec);
}

}  // namespace
}  // namespace brv
