// The automation object's interactive commands on a real object model, with a
// recording desktop and windows: which document a command takes, the table-cell
// question, the clipboard text, the filename markers, links and help.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "addin/brenvolta_stub.h"
#include "addin/clipboard_text.h"
#include "addin/common_objects.h"
#include "addin/interfaces/identities.h"
#include "addin/web_updater.h"
#include "base/messages.h"
#include "com_temp_config.h"
#include "desktop_fakes.h"
#include "engine/naming/filename_marker.h"
#include "options/ini_serializer.h"
#include "options/options_files.h"
#include "options/settings.h"
#include "platform/app_data.h"
#include "platform/com/addin_framework.h"
#include "platform/loaded_marker.h"
#include "platform/strings.h"
#include "platform/text_file.h"
#include "services/codepages.h"
#include "services/local_progress.h"
#include "word/docx_fixture.h"
#include "word/word.h"

namespace brv {
namespace {

using namespace com;
namespace fs = std::filesystem;
using test::para;
using test::run;

// Word with one document (or none) and the stub connected to it.
struct Commands {
  // Declared first, so it is built before the other members and destroyed after them.
  com::testing::TempConfigHome home;
  std::shared_ptr<word::Application> word = std::make_shared<word::Application>();
  std::shared_ptr<test::FakeDesktop> desktop = std::make_shared<test::FakeDesktop>();
  test::FakeWindows windows;
  ComPtr<TBrenvoltaStub> stub;

  // Wraps the Word object model as a host application that answers for IID_WordApplication and
  // carries the fake desktop as its desktop services. The stub is then connected to it, so every
  // command the stub runs reaches this test's desktop and windows.
  Commands() {
    auto application = make_object<HostApplication>(u"Word", kWordApplicationTypeKey, word,
                                                    std::vector<Guid>{IID_WordApplication});
    application->add_native(kDesktopServicesTypeKey, desktop);
    HostServices services;
    // The callback ignores its string and always returns this object's `windows`. It captures
    // `this`, so a Commands must stay where it was built for as long as the stub lives.
    services.windows = [this](std::u16string&) -> IAddInWindows* { return &windows; };
    stub = make_object<TBrenvoltaStub>(services);
    EXPECT_EQ(stub->ConnectTo(application.get()), S_OK);
  }
  // Closes every open document without saving, so nothing is left open for the next test.
  ~Commands() {
    for (const auto& d : word->Documents()->Enumerate().items) d->Close(word::wd::wdDoNotSaveChanges);
    // The progress windows came from this test's windows.
    SetProgressViewFactory(nullptr);
  }
  // Builds a .docx file around the given body XML and opens it as a new document window.
  std::shared_ptr<word::Document> open(const std::string& body) {
    return word->Documents()->Open(from_utf8(test::docx_with_body(body)));
  }
  std::vector<std::u16string> box_texts() const {
    std::vector<std::u16string> out;
    for (const auto& b : desktop->boxes) out.push_back(b.text);
    return out;
  }
};

// Cells are a1, b1 in the first row and a2, b2 in the second, so their order 0..3 matches the
// rows' cell indexes. The paragraph "after" keeps the table from being the last thing in the body.
std::string Table2x2() {
  auto cell = [](const char* t) { return "<w:tc><w:tcPr/>" + para(run(t)) + "</w:tc>"; };
  return "<w:tbl><w:tr>" + cell("a1") + cell("b1") + "</w:tr><w:tr>" + cell("a2") + cell("b2") + "</w:tr></w:tbl>" +
         para(run("after"));
}

// A template window: a document saved as a template and opened again.
std::shared_ptr<word::Document> OpenTemplate(Commands& c, const std::string& name) {
  // Saved in the XML template format, closed, then opened again, so the window in front holds a
  // template file.
  auto doc = c.open(para(run("template text")));
  const std::string file = test::temp_dir() + "/" + name;
  doc->SaveAs(from_utf8(file), word::wd::wdFormatXMLTemplate);
  doc->Close(word::wd::wdDoNotSaveChanges);
  return c.word->Documents()->Open(from_utf8(file));
}

// Each row gets a fresh Commands, and the title set on the desktop is what the stub sees as the
// window in front. A template is treated as a template only when that title is its file name
// followed by " - Brenvolta Host". Both another program's suffix and a title with nothing before
// the suffix count as no document.
TEST(ActiveDocument, DocumentAndTemplateWindowsAcrossTheCommands) {
  struct Row {
    const char* name;
    int window;            // 0 none, 1 document, 2 template
    const char* title;     // of the window in front
    bool selection;
    int answer;            // to the reopen question
    bool found;
    const char16_t* box;   // the message shown, or none
  };
  const Row rows[] = {
      {"no document", 0, "", false, kIdYes, false, u"At first open some document"},
      {"document window", 1, "", true, kIdYes, true, nullptr},
      {"template reopened on yes", 2, "report.dotx - Brenvolta Host", false, kIdYes, true,
       u"Do you want to save all changes to the current template, and then reopen it as a document?"},
      {"template kept on no", 2, "report.dotx - Brenvolta Host", false, kIdNo, false,
       u"Do you want to save all changes to the current template, and then reopen it as a document?"},
      {"no selection in templates", 2, "report.dotx - Brenvolta Host", true, kIdYes, false,
       u"Open some document, not the template. The program cannot process selection within templates"},
      {"title of another program", 2, "report.dotx - Other", false, kIdYes, false, u"At first open some document"},
      {"title too short", 2, " - Brenvolta Host", false, kIdYes, false, u"At first open some document"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Commands c;
    if (row.window == 1) c.open(para(run("text")));
    if (row.window == 2) OpenTemplate(c, "report.dotx");
    c.desktop->window_title = from_utf8(row.title);
    // Queues the answer the next message box returns. Rows that show no question never use it.
    c.desktop->answers = {row.answer};
    std::shared_ptr<word::Document> document;
    EXPECT_EQ(c.stub->GetActiveDocument(document, row.selection), row.found);
    EXPECT_EQ(document != nullptr, row.found);
    if (row.box) {
      ASSERT_EQ(c.desktop->boxes.size(), 1u);
      EXPECT_EQ(c.desktop->boxes[0].text, row.box);
      EXPECT_EQ(c.desktop->boxes[0].caption, u"Brenvolta");
    } else {
      EXPECT_TRUE(c.desktop->boxes.empty());
    }
    // A template reopened on "yes" comes back in a window whose type is 0.
    if (row.window == 2 && row.found) {
      EXPECT_EQ(document->ActiveWindow()->Type(), 0);
    }
  }
}

// A single cell and the whole table pass without a question. A selection spanning part of the
// table asks: OK widens the selection to the full table and returns true, while Cancel returns
// false and leaves the selection alone.
TEST(TableCells, PartOfATableAsksAndWidensOnOk) {
  struct Row {
    const char* name;
    int first_cell, last_cell;  // cells 0..3 of the 2x2 table, by order
    int answer;
    bool asked, result, widened;
  };
  const Row rows[] = {
      {"one cell", 0, 0, kIdOk, false, true, false},
      {"two cells, ok", 0, 1, kIdOk, true, true, true},
      {"two cells, cancel", 0, 1, kIdCancel, true, false, false},
      {"all cells", 0, 3, kIdOk, false, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Commands c;
    auto doc = c.open(Table2x2());
    auto cells = doc->Tables()->Item(1)->Range()->Cells();
    const auto first = cells->Item(row.first_cell + 1)->Range();
    const auto last = cells->Item(row.last_cell + 1)->Range();
    auto selection = doc->ActiveWindow()->Selection();
    // One cell selects just its first character. Several cells run from the first cell's start to
    // one before the last cell's end, so the end stays inside that cell. For cells 0..1, that is
    // from the start of a1 to just inside b1.
    selection->SetRange(first->Start(), row.first_cell == row.last_cell ? first->Start() + 1 : last->End() - 1);
    c.desktop->answers = {row.answer};
    EXPECT_EQ(c.stub->ConfirmTableCellSelection(*doc), row.result);
    EXPECT_EQ(!c.desktop->boxes.empty(), row.asked);
    if (row.asked) {
      EXPECT_EQ(c.desktop->boxes[0].caption, u"Brenvolta - Table Cells Problem");
    }
    const auto table = doc->Tables()->Item(1)->Range();
    // "Widened" means the selection now matches the table's range exactly.
    EXPECT_EQ(selection->Start() == table->Start() && selection->End() == table->End(), row.widened);
  }
}

// The encoding is a code page, with a UTF-16 flag ORed in for the UTF-16 rows. The rows check
// these cases: a byte-order mark is dropped only at the very start, and one later in the text
// stays as U+FEFF. UTF-16 with no mark keeps its first unit. A zero byte does not end UTF-16 text.
// The same byte gives different letters under code pages 1252 and 1251.
TEST(ClipboardText, ReadsTheOutputInItsOwnEncoding) {
  struct Row {
    const char* name;
    std::string bytes;
    std::uint32_t encoding;
    std::u16string text;
  };
  const std::uint32_t utf16le = kCodePageUtf8 | kUtf16LeFlag, utf16be = kCodePageUtf8 | kUtf16BeFlag;
  const std::uint32_t utf16_lsb = kCodePageUtf8 | kUtf16LsbFlag, utf16_msb = kCodePageUtf8 | kUtf16MsbFlag;
  const Row rows[] = {
      {"utf-8", "<p>\xC3\xA9</p>", kCodePageUtf8, u"<p>\u00E9</p>"},
      {"utf-8 with its mark", "\xEF\xBB\xBF<p>a</p>", kCodePageUtf8, u"<p>a</p>"},
      {"windows-1252", "<p>\xE9</p>", 1252, u"<p>\u00E9</p>"},
      {"windows-1251", "<p>\xE9</p>", 1251, u"<p>\u0439</p>"},
      {"utf-16le with its mark", std::string("\xFF\xFE<\0p\0>\0", 8), utf16le, u"<p>"},
      {"utf-16 (lsb) with its mark", std::string("\xFF\xFE" "a\0", 4), utf16_lsb, u"a"},
      {"utf-16be with its mark", std::string("\xFE\xFF\0<\0p\0>", 8), utf16be, u"<p>"},
      {"utf-16 (msb) with its mark", std::string("\xFE\xFF\0a", 4), utf16_msb, u"a"},
      {"utf-16le without a mark keeps its first unit", std::string("\xE9\0a\0", 4), utf16le, u"\u00E9a"},
      {"utf-16 is not cut at a zero byte", std::string("A\0\0\0B\0", 6), utf16le, std::u16string(u"A\0B", 3)},
      {"a mark inside the text stays", "a\xEF\xBB\xBF", kCodePageUtf8, u"a\uFEFF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ClipboardTextFromOutput(row.bytes, row.encoding), row.text);
  }
}

// Changes one option of the INI text the options dialog edits.
void SetJpegQuality(std::string& ini, int quality) {
  TOpt opt;
  ReadProgramOptions(opt, IniBytesToMemIni(ini), kOptionsSection);
  opt.JPEGQuality = quality;
  ini.clear();
  WriteProgramOptions(opt, ini, kOptionsSection, true);
}

// What the options dialog does when "Show Tabs" is clicked: the tab state goes into
// "options.ini" at once, the options stored there stay as they are.
void SaveTabStateAsTheDialogDoes(bool shown) {
  TSettings settings;
  settings.ShowTabs = shown;
  LoadSaveMainSettings(settings, msmSave, TOpt::StaticClassInfo(), true, false, kOptionsSection, kOptionsFileName);
}

// The option files are the data folder's own, not in a folder below it.
void ExpectOnlyTheDataFolderFiles(const std::vector<std::u16string>& names) {
  // Collects every .ini file under the data folder, subfolders included. Each expected name must
  // be among them at its DataFolderFile path. Every file found must share the parent folder of
  // DataFolderFile(u""), so a file in any subfolder fails.
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(to_utf8(AppData().AppDataFolder)))
    if (e.is_regular_file() && e.path().extension() == ".ini") found.push_back(e.path().string());
  for (const std::u16string& name : names)
    EXPECT_NE(std::find(found.begin(), found.end(), to_utf8(DataFolderFile(name))), found.end()) << to_utf8(name);
  for (const std::string& file : found)
    EXPECT_EQ(fs::path(file).parent_path(), fs::path(to_utf8(DataFolderFile(u""))).parent_path()) << file;
}

// First the dialog is refused: it is shown once in mode 0 and no HTML is written. Then it is
// confirmed while the callback renames the result, changes the JPEG quality and saves the tab
// state. The HTML appears only under the new name. Reading options.ini afterwards shows both the
// quality and ShowTabs, so the options written after the dialog keep the tab state saved while it
// was open.
TEST(OptionsDialog, TheDocumentIsConvertedOnlyWhenConfirmedAndUnderTheNameChosen) {
  Commands c;
  const std::string folder = test::temp_dir();
  const std::string input = folder + "/report.docx";
  fs::copy_file(test::docx_with_body(para(run("Report text"))), input);
  c.word->Documents()->Open(from_utf8(input));

  c.windows.options_dialog_answer = false;
  ASSERT_EQ(c.stub->SaveActiveDocumentAsHTML(nullptr), S_OK);
  EXPECT_EQ(c.windows.options_modes, std::vector<int>{0});
  EXPECT_FALSE(fs::exists(folder + "/report.html"));

  c.windows.options_dialog_answer = true;
  c.windows.edit_options = [&](std::string& ini, ResultNames* names) {
    ASSERT_TRUE(names);
    EXPECT_EQ(names->input_file, from_utf8(input));
    EXPECT_EQ(names->result_file, from_utf8(folder + "/report.html"));
    names->result_file = from_utf8(folder + "/renamed.html");
    SetJpegQuality(ini, 42);
    SaveTabStateAsTheDialogDoes(true);
  };
  ASSERT_EQ(c.stub->SaveActiveDocumentAsHTML(nullptr), S_OK);
  EXPECT_TRUE(fs::exists(folder + "/renamed.html"));
  EXPECT_FALSE(fs::exists(folder + "/report.html"));
  // The changed options are kept for the next conversion, in the data folder's
  // "options.ini", beside the tab state the dialog saved while it was open.
  TSettings saved;
  LoadSaveMainSettings(saved, msmLoad, TOpt::StaticClassInfo(), false, false, kOptionsSection, kOptionsFileName);
  EXPECT_EQ(saved.CurrentOpt().JPEGQuality, 42);
  EXPECT_TRUE(saved.ShowTabs);
  ExpectOnlyTheDataFolderFiles({kOptionsFileName});
}

// An unset dialog answer stands for a build without the dialog: the stub shows one message and
// writes nothing. When the dialog is confirmed, it gets no result names, it is opened in mode 3
// both times, and the options go to the selection file under its own section, beside options.ini.
TEST(OptionsDialog, SelectionOptionsLiveInTheirOwnFile) {
  Commands c;
  const std::string file = to_utf8(DataFolderFile(kSelectionFileName));
  fs::remove(file);
  c.windows.options_dialog_answer = std::nullopt;
  ASSERT_EQ(c.stub->OnSelectionOptions(), S_OK);
  ASSERT_EQ(c.desktop->boxes.size(), 1u);  // the dialog is not there: said so
  EXPECT_FALSE(fs::exists(file));

  c.windows.options_dialog_answer = true;
  c.windows.edit_options = [](std::string& ini, ResultNames* names) {
    EXPECT_EQ(names, nullptr);
    SetJpegQuality(ini, 33);
    SaveTabStateAsTheDialogDoes(true);
  };
  ASSERT_EQ(c.stub->OnSelectionOptions(), S_OK);
  EXPECT_EQ(c.windows.options_modes, (std::vector<int>{3, 3}));
  TSettings saved;
  LoadSaveMainSettings(saved, msmLoad, TOpt::StaticClassInfo(), false, false, kSelectionSection, kSelectionFileName);
  EXPECT_EQ(saved.CurrentOpt().JPEGQuality, 33);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_TRUE(saved.ShowTabs);
  ExpectOnlyTheDataFolderFiles({kOptionsFileName, kSelectionFileName});
}

// An options file that cannot be read is said on the desktop ("Error while loading
// options", naming the file), once for each command, and the command goes on with what
// was read: the defaults, or the options before the damage.
TEST(OptionsDialog, AnUnreadableOptionsFileIsSaidAndTheCommandGoesOn) {
  // Bytes of no text: a byte-order mark, then noise (a fixed sequence, with broken UTF-16).
  std::string noise = "\xFF\xFE";
  // A fixed seed, so every run writes the same 600 or so bytes, and a failure can be repeated.
  for (unsigned x = 12345; noise.size() < 600;) {
    x = x * 1103515245u + 12345u;
    noise += static_cast<char>((x >> 16) & 0xFF);
  }
  noise += "\x00\xDC";
  // A byte-order mark and readable UTF-16 lines that set JPEGQuality to 42, followed by the noise.
  // The row expects 42, showing that what was read before the damage is kept.
  const std::string damaged = std::string("\xFF\xFE") + utf16le_bytes(u"[OPTIONS]\r\nJPEGQuality=42\r\n") + noise;
  struct Row {
    const char* what;
    const char16_t* file;
    std::function<void(const fs::path&)> make;
    int quality;  // what the options dialog shows (75 by default)
  };
  const std::vector<Row> rows = {
      {"a folder in place of options.ini", kOptionsFileName, [](const fs::path& p) { fs::create_directory(p); }, 75},
      {"random bytes in options.ini", kOptionsFileName, [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << noise; },
       75},
      {"options.ini damaged after its first lines", kOptionsFileName,
       [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << damaged; }, 42},
      {"a folder in place of selection.ini", kSelectionFileName, [](const fs::path& p) { fs::create_directory(p); }, 75},
  };
  enum class Command { Save, Copy, SelectionOptions };
  // Every damaged file is tried with each of the three commands. Both option files are removed
  // first, so only the row's file is damaged. A fresh Commands opens a document with characters
  // 0..4 selected, so Copy has a selection to work on.
  for (const Row& r : rows) {
    for (const Command command : {Command::Save, Command::Copy, Command::SelectionOptions}) {
      SCOPED_TRACE(std::string(r.what) + ", command " + std::to_string(static_cast<int>(command)));
      const fs::path file = to_utf8(DataFolderFile(r.file));
      fs::remove_all(to_utf8(DataFolderFile(kOptionsFileName)));
      fs::remove_all(to_utf8(DataFolderFile(kSelectionFileName)));
      Commands c;
      const std::string folder = test::temp_dir();
      const std::string input = folder + "/report.docx";
      fs::copy_file(test::docx_with_body(para(run("Report text"))), input);
      auto doc = c.word->Documents()->Open(from_utf8(input));
      doc->ActiveWindow()->Selection()->SetRange(0, 4);
      fs::create_directories(file.parent_path());
      r.make(file);
      int shown_quality = -1;
      c.windows.options_dialog_answer = true;
      c.windows.edit_options = [&](std::string& ini, ResultNames*) {
        TOpt opt;
        ReadProgramOptions(opt, IniBytesToMemIni(ini), kOptionsSection);
        shown_quality = opt.JPEGQuality;
      };
      switch (command) {
        case Command::Save:
          ASSERT_EQ(c.stub->SaveActiveDocumentAsHTML(nullptr), S_OK);
          EXPECT_TRUE(fs::exists(folder + "/report.html"));
          break;
        case Command::Copy:
          ASSERT_EQ(c.stub->CopySelectionToClipboard(nullptr), S_OK);
          EXPECT_TRUE(c.desktop->clipboard);
          break;
        case Command::SelectionOptions:
          ASSERT_EQ(c.stub->OnSelectionOptions(), S_OK);
          break;
      }
      std::vector<std::u16string> said;
      for (const auto& b : c.desktop->boxes)
        if (b.text.starts_with(u"Error while loading options:\r\n")) said.push_back(b.text);
      // The selection's file is read only for a selection.
      const bool read = r.file == std::u16string_view(kOptionsFileName) || command != Command::Save;
      ASSERT_EQ(said.size(), read ? 1u : 0u);
      if (read) {
        EXPECT_NE(said[0].find(from_utf8(file.string())), std::u16string::npos) << to_utf8(said[0]);
        EXPECT_EQ(c.desktop->boxes.front().caption, u"Brenvolta - Error");
      }
      // Copy opens no options dialog, so `shown_quality` keeps -1 and is not checked for it.
      if (command != Command::Copy) {
        EXPECT_EQ(shown_quality, r.quality);
      }
      fs::remove_all(file);
    }
  }
}

// What the alt-text rules' editor does inside the dialog: a rule more, in the options.
void AddAltTextRule(std::string& ini, const std::u16string& caption) {
  TOpt opt;
  ReadProgramOptions(opt, IniBytesToMemIni(ini), kOptionsSection);
  auto rule = std::make_unique<TParagraphTextMatchingCriteria>();
  rule->TemplateCaption = caption;
  opt.AltSearchPatterns.Add(std::move(rule));
  ini.clear();
  WriteProgramOptions(opt, ini, kOptionsSection, true);
}

// Loads the given section from the given file. True when any non-null alt-text rule has exactly
// this caption.
bool SavedWithAltTextRule(std::u16string_view section, std::u16string_view file, const std::u16string& caption) {
  TSettings saved;
  LoadSaveMainSettings(saved, msmLoad, TOpt::StaticClassInfo(), false, false, section, file);
  const auto& rules = saved.CurrentOpt().AltSearchPatterns;
  for (size_t i = 0; i < rules.Count(); ++i)
    if (rules.At(i) && rules.At(i)->TemplateCaption == caption) return true;
  return false;
}

// Esc on the options dialog keeps the alt-text rules edited meanwhile, and only them: the
// document is not converted, the selection's options stay in their own file.
TEST(OptionsDialog, AltTextRulesEditedBeforeEscAreKept) {
  struct Row {
    const char* what;
    std::u16string_view section, file;
  };
  for (const Row& r : {Row{"document", kOptionsSection, kOptionsFileName},
                       Row{"selection", kSelectionSection, kSelectionFileName}}) {
    SCOPED_TRACE(r.what);
    const bool document = r.file == std::u16string_view(kOptionsFileName);
    fs::remove_all(to_utf8(DataFolderFile(kOptionsFileName)));
    fs::remove_all(to_utf8(DataFolderFile(kSelectionFileName)));
    Commands c;
    const std::string folder = test::temp_dir();
    const std::string input = folder + "/report.docx";
    fs::copy_file(test::docx_with_body(para(run("Report text"))), input);
    c.word->Documents()->Open(from_utf8(input));
    auto run_command = [&] {
      ASSERT_EQ(document ? c.stub->SaveActiveDocumentAsHTML(nullptr) : c.stub->OnSelectionOptions(), S_OK);
    };
    c.windows.options_dialog_answer = false;
    run_command();  // cancelled without a change: nothing is written
    EXPECT_FALSE(fs::exists(to_utf8(DataFolderFile(r.file))));
    c.windows.edit_options = [](std::string& ini, ResultNames*) { AddAltTextRule(ini, u"Figure"); };
    run_command();
    EXPECT_TRUE(SavedWithAltTextRule(r.section, r.file, u"Figure"));
    EXPECT_FALSE(fs::exists(folder + "/report.html"));
    EXPECT_TRUE(c.desktop->boxes.empty()) << to_utf8(c.desktop->boxes.front().text);
  }
}

// Only characters 2..4 of the second paragraph are selected, yet the clipboard must hold that
// paragraph's text. It must hold neither the first paragraph nor a <head> element, and it must be
// marked as HTML. The document must still count as saved afterwards.
TEST(CopySelection, PutsTheSelectedParagraphsHtmlOnTheClipboard) {
  Commands c;
  auto doc = c.open(para(run("First paragraph")) + para(run("Second paragraph")));
  auto second = doc->Paragraphs()->Item(2)->Range();
  doc->ActiveWindow()->Selection()->SetRange(second->Start() + 2, second->Start() + 4);
  ComPtr<IAutomationServer> none;
  ASSERT_EQ(c.stub->CopySelectionToClipboard(nullptr), S_OK);
  ASSERT_TRUE(c.desktop->clipboard) << (c.box_texts().empty() ? "" : to_utf8(c.box_texts()[0]));
  const std::string html = to_utf8(*c.desktop->clipboard);
  EXPECT_TRUE(c.desktop->clipboard_html);
  EXPECT_NE(html.find("Second paragraph"), std::string::npos) << html;
  EXPECT_EQ(html.find("First paragraph"), std::string::npos) << html;
  EXPECT_EQ(html.find("<head"), std::string::npos) << html;
  ASSERT_EQ(c.desktop->boxes.size(), 1u);
  EXPECT_EQ(c.desktop->boxes[0].text, u"(X)HTML code of the selection\r\nhas been copied into the clipboard");
  EXPECT_EQ(c.desktop->boxes[0].caption, u"Brenvolta - Ok");
  EXPECT_TRUE(doc->Saved());
}

// A clipboard that cannot be opened is reported in a message box, yet the command still returns
// S_OK.
TEST(CopySelection, AClipboardThatCannotBeUsedIsReported) {
  Commands c;
  c.open(para(run("Text")));
  c.desktop->clipboard_works = false;
  ASSERT_EQ(c.stub->CopySelectionToClipboard(nullptr), S_OK);
  ASSERT_EQ(c.desktop->boxes.size(), 1u);
  EXPECT_EQ(c.desktop->boxes[0].text, u"Unable to open clipboard!");
  EXPECT_EQ(c.desktop->boxes[0].caption, u"Brenvolta - Error");
}

TEST(FilenameMarkers, InsertedAtTheSelectionsEndAndFoundAgainAfterSaving) {
  Commands c;
  auto doc = c.open(para(run("Chapter one")) + para(run("Chapter two")));
  auto second = doc->Paragraphs()->Item(2)->Range();
  doc->ActiveWindow()->Selection()->SetRange(second->Start(), second->Start());

  c.windows.marker_name = std::nullopt;  // Cancel inserts nothing
  ASSERT_EQ(c.stub->InsertFilenameMarker(), S_OK);
  EXPECT_EQ(doc->Fields()->Count(), 0);

  c.windows.marker_name = u"chapter2.html";
  ASSERT_EQ(c.stub->InsertFilenameMarker(), S_OK);
  ASSERT_EQ(doc->Fields()->Count(), 1);
  auto field = doc->Fields()->Item(1);
  EXPECT_EQ(field->Type(), kPrivateFieldType);
  TFieldData data;
  // The mask has just the kFilenameMarker bit set, so this field must parse as that kind of
  // marker.
  ASSERT_TRUE(ParseMarkerField(field->Code()->Text(), data, 1u << kFilenameMarker)) << to_utf8(field->Code()->Text());
  EXPECT_EQ(data.Value, u"chapter2.html");

  const std::string saved = test::temp_dir() + "/marked.docx";
  doc->SaveAs(from_utf8(saved));
  doc->Close(word::wd::wdDoNotSaveChanges);
  auto reopened = c.word->Documents()->Open(from_utf8(saved));
  auto selection = reopened->ActiveWindow()->Selection();
  selection->SetRange(1, 3);
  c.windows.chosen_line = 0;
  ASSERT_EQ(c.stub->GoToFilenameMarker(), S_OK);
  ASSERT_EQ(c.windows.listed.size(), 1u);
  EXPECT_EQ(c.windows.listed[0].value, u"chapter2.html");
  EXPECT_EQ(c.windows.listed_kind, 0);
  const auto marker = reopened->Fields()->Item(1)->Code();
  EXPECT_EQ(selection->Start(), c.windows.listed[0].position);
  EXPECT_EQ(selection->End(), selection->Start());
  EXPECT_LE(std::abs(selection->Start() - marker->Start()), 1);
}

TEST(FilenameMarkers, GoToListsInOrderAndKeepsTheSelectionWhenCancelled) {
  Commands c;
  auto doc = c.open(para(run("a")) + para(run("b")) + para(run("c")));
  auto selection = doc->ActiveWindow()->Selection();
  for (const auto& [p, name] : {std::pair{2, u"b.html"}, std::pair{3, u"c.html"}}) {
    auto range = doc->Paragraphs()->Item(p)->Range();
    // Word's wdCollapseStart is 1: the range shrinks to its start.
    range->Collapse(1);
    doc->Fields()->Add(range, kPrivateFieldType, MakeMarkerFieldCode(0, name), false);
  }
  // A private field of another program is not a marker.
  auto first = doc->Paragraphs()->Item(1)->Range();
  first->Collapse(1);
  doc->Fields()->Add(first, kPrivateFieldType, u"SOMETHING else", false);

  selection->SetRange(1, 2);
  c.windows.chosen_line = std::nullopt;
  ASSERT_EQ(c.stub->GoToFilenameMarker(), S_OK);
  ASSERT_EQ(c.windows.listed.size(), 2u);
  EXPECT_EQ(c.windows.listed[0].value, u"b.html");
  EXPECT_EQ(c.windows.listed[1].value, u"c.html");
  EXPECT_LT(c.windows.listed[0].position, c.windows.listed[1].position);
  EXPECT_EQ(selection->Start(), 1);
  EXPECT_EQ(selection->End(), 2);

  c.windows.chosen_line = 1;
  ASSERT_EQ(c.stub->GoToFilenameMarker(), S_OK);
  EXPECT_EQ(selection->Start(), c.windows.listed[1].position);
  EXPECT_EQ(selection->End(), c.windows.listed[1].position);
}

// With no markers nothing is listed, and exactly one message is shown, even though a line was set
// to be chosen.
TEST(FilenameMarkers, ADocumentWithoutMarkersSaysSo) {
  Commands c;
  c.open(para(run("no fields here")));
  c.windows.chosen_line = 0;
  ASSERT_EQ(c.stub->GoToFilenameMarker(), S_OK);
  EXPECT_TRUE(c.windows.listed.empty());
  EXPECT_EQ(c.box_texts(), std::vector<std::u16string>{u"Current document does not contain Filename markers"});
}

// The first address is a mailto link with a "Brenvolta" subject, and the second is an https page.
// Once opening fails, each command shows a message containing its address. The homepage is checked
// against the address recorded in the first round.
TEST(Links, SupportAndHomePageAddresses) {
  Commands c;
  ASSERT_EQ(c.stub->OnEmailSupport(), S_OK);
  ASSERT_EQ(c.stub->OnHomepage(), S_OK);
  ASSERT_EQ(c.desktop->urls.size(), 2u);
  EXPECT_EQ(c.desktop->urls[0].rfind(u"mailto:", 0), 0u);
  EXPECT_NE(c.desktop->urls[0].find(u"?subject=Brenvolta"), std::u16string::npos);
  EXPECT_EQ(c.desktop->urls[1].rfind(u"https://", 0), 0u);
  EXPECT_TRUE(c.desktop->boxes.empty());

  // When the system cannot open them the user is told, with the address.
  c.desktop->urls_open = false;
  ASSERT_EQ(c.stub->OnEmailSupport(), S_OK);
  ASSERT_EQ(c.stub->OnHomepage(), S_OK);
  ASSERT_EQ(c.desktop->boxes.size(), 2u);
  EXPECT_NE(c.desktop->boxes[0].text.find(u"mailto:"), std::u16string::npos);
  EXPECT_NE(c.desktop->boxes[1].text.find(c.desktop->urls[1]), std::u16string::npos);
}

// Every help context of the windows (dialogs and option pages) opens a page of the shipped
// help with its own section, never the index's top.
TEST(Help, EveryWindowsContextHasItsOwnSection) {
  const std::string folder = std::string(BRV_SOURCE_DIR) + "/share/brenvolta/help";
  TCommonObjects objects(folder, u"");
  for (int context : {2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                      29, 31}) {
    const TCommonObjects::HelpPage page = objects.HelpPageFor(context);
    std::ifstream in(page.file);
    ASSERT_TRUE(in) << context << ": " << page.file;
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(fs::path(page.file).filename(), "index.html") << context;
    if (!page.anchor.empty()) {
      EXPECT_NE(html.find("id=\"" + page.anchor + "\""), std::string::npos) << context << ": " << page.anchor;
    }
  }
}

TEST(Help, ContextsOpenTheirPagesOrSayWhereTheHelpWasExpected) {
  const std::string folder = test::temp_dir();
  std::ofstream(folder + "/index.html") << "<html></html>";
  std::ofstream(folder + "/filename-markers.html") << "<html></html>";
  TCommonObjects objects(folder, u"");
  test::FakeDesktop desktop;
  objects.OnHelpRequest(26, desktop);
  objects.OnHelpRequest(999, desktop);
  ASSERT_EQ(desktop.help_pages.size(), 2u);
  EXPECT_EQ(fs::path(desktop.help_pages[0].first).filename(), "filename-markers.html");
  EXPECT_EQ(fs::path(desktop.help_pages[1].first).filename(), "index.html");
  EXPECT_EQ(desktop.help_pages[1].second, "context-999");
  EXPECT_TRUE(desktop.boxes.empty());

  objects.OnHelpRequest(21, desktop);  // its page is not there
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_NE(desktop.boxes[0].text.find(u"debug-log.html"), std::u16string::npos);

  desktop.help_pages_open = false;  // no program on the system takes the page
  objects.OnHelpRequest(26, desktop);
  ASSERT_EQ(desktop.boxes.size(), 2u);
  EXPECT_NE(desktop.boxes[1].text.find(u"file://" + from_utf8(folder) + u"/filename-markers.html"), std::u16string::npos)
      << to_utf8(desktop.boxes[1].text);
}

// The lambda stands in for the file-system check, so only the two listed paths "exist". The first
// object finds Chromium and no Firefox, then has both paths set. Its destructor writes them back.
// The second object keeps the Firefox path, which still exists, but swaps the missing Chrome path
// for the one found again.
TEST(Browsers, FoundOnTheSystemAndKeptInTheirFile) {
  const std::string folder = test::temp_dir() + "/";
  std::vector<std::string> present = {"/usr/bin/chromium", "/opt/custom/firefox"};
  auto exists = [&](const std::string& f) { return std::find(present.begin(), present.end(), f) != present.end(); };
  {
    TCommonObjects objects("", from_utf8(folder), exists);
    EXPECT_EQ(objects.Browser(TTargetBrowser::tbChrome).ExeName, u"/usr/bin/chromium");
    EXPECT_TRUE(objects.Browser(TTargetBrowser::tbFirefox).ExeName.empty());
    objects.Browser(TTargetBrowser::tbFirefox).ExeName = u"/opt/custom/firefox";
    objects.Browser(TTargetBrowser::tbChrome).ExeName = u"/gone/chrome";
  }  // written back
  TCommonObjects again("", from_utf8(folder), exists);
  EXPECT_EQ(again.Browser(TTargetBrowser::tbFirefox).ExeName, u"/opt/custom/firefox");
  // A program that has gone gives way to the one found on the system.
  EXPECT_EQ(again.Browser(TTargetBrowser::tbChrome).ExeName, u"/usr/bin/chromium");
  EXPECT_EQ(GetBrowserImageIndex(TTargetBrowser::tbChrome, true), 89);
  EXPECT_EQ(GetBrowserImageIndex(TTargetBrowser::tbAny, true), -1);
}

TEST(LoadedMarker, SeenByOthersWhileHeld) {
  // The process id keeps the name apart from that of any other test process running at once.
  const std::u16string name = u"Brenvolta.Test.Loaded.{" + from_utf8(std::to_string(::getpid())) + u"}";
  EXPECT_FALSE(LoadedMarker::IsHeld(name));
  {
    LoadedMarker marker(name);
    EXPECT_TRUE(marker.held());
    EXPECT_TRUE(LoadedMarker::IsHeld(name));
  }
  EXPECT_FALSE(LoadedMarker::IsHeld(name));
  // A name that contains "../" is not held.
  EXPECT_FALSE(LoadedMarker(u"../escape").held());
}

// With only saved documents, install is allowed without a question. After an edit the document is
// unsaved, and answering No to the question refuses the install. Quitting is passed to the host's
// desktop as one quit request.
TEST(UpdateHooks, InstallWaitsForUnsavedDocumentsAndQuitGoesThroughTheHost) {
  Commands c;
  auto doc = c.open(para(run("text")));
  EXPECT_TRUE(c.stub->ConfirmUpdateInstall());
  doc->Content()->InsertAfter(u"more");
  c.desktop->answers = {kIdNo};
  EXPECT_FALSE(c.stub->ConfirmUpdateInstall());
  c.stub->QuitAfterUpdateStart();
  EXPECT_EQ(c.desktop->quit_requests, 1);
}

// The viewer opened by OnEditSelectionHTML registers its own permission check. Its update check
// must ask the viewer before installing: a refusal blocks the install, and an acceptance allows
// it. Once the viewer clears its check and closes, a later update check no longer asks it. Two
// checks are counted, both made inside the viewer.
TEST(UpdateCheck, FromTheResultViewerTheViewerIsAskedBeforeTheDocuments) {
  Commands c;
  auto doc = c.open(para(run("First paragraph")));
  doc->ActiveWindow()->Selection()->SetRange(0, 5);
  TWebUpdater& updater = TCommonObjects::instance().Updater();
  int viewer_asked = 0;
  std::optional<bool> install;
  c.windows.update_check_answer = true;
  c.windows.during_update_check = [&] { install = updater.OnBeforeInstall(updater); };
  c.windows.during_viewer = [&](const IAddInWindows::ViewerRequest& request) {
    ASSERT_TRUE(request.set_update_permission);
    // Unsaved text in the viewer, not saved when asked: no update.
    request.set_update_permission([&] { return ++viewer_asked, false; });
    request.check_for_updates();
    EXPECT_EQ(install, false);
    EXPECT_EQ(viewer_asked, 1);
    request.set_update_permission([&] { return ++viewer_asked, true; });
    request.check_for_updates();
    EXPECT_EQ(install, true);
    EXPECT_EQ(viewer_asked, 2);
    request.set_update_permission(nullptr);
  };
  ASSERT_EQ(c.stub->OnEditSelectionHTML(nullptr), S_OK);
  EXPECT_EQ(c.windows.update_checks, 2);
  // Closed, the viewer has no say any more.
  c.stub->OnCheckForUpdates();
  EXPECT_EQ(install, true);
  EXPECT_EQ(viewer_asked, 2);
}

// The install hooks are set only while the windows run the check, and they are cleared again
// afterwards. The Word host passed to the windows carries Word's version and whether the process
// is 64-bit. An unset answer stands for a build without the update windows, and a single formatted
// message says so.
TEST(UpdateCheck, RunsInTheWindowsWithTheInstallHooksOnlyMeanwhile) {
  Commands c;
  TWebUpdater& updater = TCommonObjects::instance().Updater();
  bool hooks_during_check = false;
  c.windows.during_update_check = [&] { hooks_during_check = updater.OnBeforeInstall && updater.OnInstallerStarted; };
  c.windows.update_check_answer = true;
  EXPECT_EQ(c.stub->OnCheckForUpdates(), S_OK);
  EXPECT_EQ(c.windows.update_checks, 1);
  EXPECT_TRUE(hooks_during_check);
  EXPECT_FALSE(updater.OnBeforeInstall);
  EXPECT_FALSE(updater.OnInstallerStarted);
  EXPECT_TRUE(c.desktop->boxes.empty());
  // The system report names the Word host the add-in runs in.
  ASSERT_EQ(c.windows.word_host.size(), 1u);
  EXPECT_EQ(c.windows.word_host[0].VersionNumber, c.word->Version());
  EXPECT_TRUE(c.windows.word_host[0].Found);
  EXPECT_EQ(c.windows.word_host[0].Is64Bit, sizeof(void*) == 8);

  // A build without the update windows says so.
  c.windows.update_check_answer.reset();
  c.stub->OnCheckForUpdates();
  EXPECT_EQ(c.box_texts(), std::vector<std::u16string>{msg_fmt("sWindowNotAvailable", {msg("sMenuCheckForUpdates")})});
}

}  // namespace
}  // namespace brv
