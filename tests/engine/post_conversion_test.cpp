// Warnings, post-conversion commands and browsers after a run.
#include "engine/output/post_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "conversion_fixture.h"
#include "engine/conversion.h"
#include "engine_test_util.h"
#include "platform/recording_spawner.h"
#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

namespace brv {
namespace {

namespace fs = std::filesystem;
using Start = test::RecordingSpawner::Start;

// Flattens the run's error messages into "kind text" strings in list order, so a test compares
// each item's kind and text together. For example, kind 4 with text "x" gives "4 x".
std::vector<std::string> Report(Conversion& cv) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < cv.Stat->ErrorMessages.Count(); ++i) {
    const TReportItem* item = cv.Stat->ErrorMessages.At(i);
    out.push_back(std::to_string(static_cast<int>(item->Kind)) + " " + to_utf8(item->ShortDescription));
  }
  return out;
}

// A fresh state gives no warnings. Image errors, the clipboard failure and table errors then each
// add one kind-4 item, and they appear in that order.
TEST(ConversionWarnings, EachWarningItsTextInOrder) {
  Conversion cv;
  test::FreshState(cv);
  AddConversionWarnings(cv);
  EXPECT_TRUE(Report(cv).empty());

  // Four pictures with two that failed: the warning quotes the error count (2), not the picture
  // count.
  cv.Stat->ImagesCount = 4;
  cv.Stat->ImagesErrorsCount = 2;
  cv.ClipboardFailed = true;
  cv.Stat->TablesErrorsCount = 3;
  AddConversionWarnings(cv);
  EXPECT_EQ(Report(cv), (std::vector<std::string>{
                            "4 2 picture(s) have(has) not been converted",
                            "4 One or more special characters have been converted probably uncorrectly.\r\n"
                            "Check that system clipboard is not blocked.",
                            "4 3 tables have been converted probably uncorrectly.",
                        }));

  // Ruby markup only in the formats that have none.
  for (TOutputFormat format : {TOutputFormat::ofHTML401, TOutputFormat::ofXML10, TOutputFormat::ofHTML50,
                               TOutputFormat::ofXML20}) {
    // Each format starts from a fresh state, so the report holds only that format's warning.
    test::FreshState(cv);
    cv.mutable_opt().OutputFormat = format;
    cv.RubyUsed = true;
    AddConversionWarnings(cv);
    // Only ofHTML401 and ofXML10 expect the kind-3 RUBY warning; ofHTML50 and ofXML20 expect none.
    const bool warned = format == TOutputFormat::ofHTML401 || format == TOutputFormat::ofXML10;
    EXPECT_EQ(Report(cv), warned ? std::vector<std::string>{"3 <RUBY> tag was used, but output document format does "
                                                            "not support it\r\nUse either HTML 5.0 or XHTML 2.0 to "
                                                            "ensure that <RUBY> tag will be displayed correctly"}
                                 : std::vector<std::string>{});
  }

  // Pictures that are not saved are not missed.
  test::FreshState(cv);
  // With DontSaveImages, the same counts (4 pictures, 2 errors) must give no warning at all.
  cv.mutable_opt().DontSaveImages = true;
  cv.Stat->ImagesCount = 4;
  cv.Stat->ImagesErrorsCount = 2;
  AddConversionWarnings(cv);
  EXPECT_TRUE(Report(cv).empty());
}

// Answers ProgramOf from a map. A browser with no entry gets an empty path, which is how a browser
// with no known program is represented.
class FakeBrowsers final : public IBrowserPrograms {
 public:
  std::u16string ProgramOf(TTargetBrowser browser) const override {
    auto it = programs.find(browser);
    return it == programs.end() ? std::u16string() : it->second;
  }
  std::map<TTargetBrowser, std::u16string> programs;
};

// Sets one bit per listed browser, at the position of its enum value. Listing a browser twice sets
// the same bit, and an empty list gives 0.
TTargetBrowsers Browsers(std::initializer_list<TTargetBrowser> list) {
  TTargetBrowsers set = 0;
  for (TTargetBrowser b : list) set |= 1u << static_cast<unsigned>(b);
  return set;
}

TEST(OpenResultInBrowsers, DesktopHandlerAndChosenBrowsers) {
  Conversion cv;
  const std::string dir = test::temp_dir();
  const std::string explorer = dir + "/explorer";
  // The explorer program file is created so it exists on disk. The Opera path "gone" is never
  // created, so Opera counts as missing.
  std::ofstream(explorer) << "x";
  FakeBrowsers browsers;
  browsers.programs[TTargetBrowser::tbExplorer] = from_utf8(explorer);
  browsers.programs[TTargetBrowser::tbOpera] = from_utf8(dir + "/gone");

  // browse sets BrowseResult (open with the desktop handler) and in is BrowseResultIn (the chosen
  // browsers). starts and report are the expected spawner calls and warnings.
  struct Case {
    const char* name;
    bool browse;
    TTargetBrowsers in;
    int errorCode;
    bool batch;
    std::vector<Start> starts;
    std::vector<std::string> report;
  } cases[] = {
      {"nothing chosen", false, 0, 0, false, {}, {}},
      {"desktop handler", true, 0, 0, false, {{{"<open>", "/out/r.html"}}}, {}},
      {"failed run", true, Browsers({TTargetBrowser::tbExplorer}), 2, false, {}, {}},
      {"batch run", true, Browsers({TTargetBrowser::tbExplorer}), 0, true, {}, {}},
      {"browser found", false, Browsers({TTargetBrowser::tbExplorer}), 0, false, {{{explorer, "/out/r.html"}}}, {}},
      {"browser missing",
       false,
       Browsers({TTargetBrowser::tbFirefox, TTargetBrowser::tbExplorer, TTargetBrowser::tbOpera}),
       0,
       false,
       {{{explorer, "/out/r.html"}}},
       {"3 Unable to open the resulting file in Firefox: its program file\r\n()\r\nwas not found",
        "3 Unable to open the resulting file in Opera: its program file\r\n(" + dir + "/gone)\r\nwas not found"}},
  };
  // Each case gets a fresh state and a new spawner, so its starts and report hold only its own
  // effects. In the missing case, Firefox has no entry and its message shows an empty path.
  // Opera's message shows its path. Explorer still starts between the two failures.
  for (const auto& c : cases) {
    test::FreshState(cv);
    test::RecordingSpawner spawner;
    cv.Spawner = &spawner;
    cv.Browsers = &browsers;
    cv.BatchRun = c.batch;
    cv.RI.ResultFileName = u"/out/r.html";
    cv.Stat->ErrorCode = c.errorCode;
    cv.mutable_opt().BrowseResult = c.browse;
    cv.mutable_opt().BrowseResultIn = c.in;
    OpenResultInBrowsers(cv);
    EXPECT_EQ(spawner.starts, c.starts) << c.name;
    EXPECT_EQ(Report(cv), c.report) << c.name;
  }
  fs::remove_all(dir);
}

// Each section gives one program. The first section has no Browser key and is expected to count as
// tbExplorer. A browser with no section, or any lookup in a file that does not exist, yields an
// empty string.
TEST(OpenResultInBrowsers, BrowserListFileNamesEachKind) {
  const std::string dir = test::temp_dir();
  std::ofstream(dir + "/browsers.ini") << "[browsers.0]\nExeName=/usr/bin/explorer\n[browsers.1]\nBrowser=tbChrome\n"
                                          "ExeName=/opt/chrome\n";
  BrowsersIniFile list(from_utf8(dir + "/browsers.ini"));
  EXPECT_EQ(list.ProgramOf(TTargetBrowser::tbExplorer), u"/usr/bin/explorer");
  EXPECT_EQ(list.ProgramOf(TTargetBrowser::tbChrome), u"/opt/chrome");
  EXPECT_EQ(list.ProgramOf(TTargetBrowser::tbFirefox), u"");
  EXPECT_EQ(BrowsersIniFile(from_utf8(dir + "/none.ini")).ProgramOf(TTargetBrowser::tbExplorer), u"");
  fs::remove_all(dir);
}

// Appends an emNormal command to the options' list. The order of calls is the order the commands
// run in.
void AddCommand(Conversion& cv, TCommandCode code, bool enabled, const std::u16string& line) {
  cv.mutable_opt().CommandsToExecute.Add(
      std::make_unique<TCommandToExecute>(code, enabled, line, TExecuteMode::emNormal));
}

TEST(PostConversionCommands, RunInListOrderOnTheRunsFiles) {
  Conversion cv;
  const std::string dir = test::temp_dir();
  const std::string html = dir + "/r.html", css = dir + "/r.css";
  std::ofstream(html) << "x";
  std::ofstream(css) << "x";
  // Only the HTML file is registered as an output, of type oftHTML. The CSS file exists on disk
  // but is not registered. The list holds an HTML command, an input-document command using <EC>,
  // an images command, a disabled CSS command and a JavaScript command with an empty line.
  auto setUp = [&](test::RecordingSpawner& spawner, int errorCode) {
    test::FreshState(cv);
    cv.Spawner = &spawner;
    cv.Stat->ErrorCode = errorCode;
    cv.Stat->InputFileName = u"/in/d.docx";
    cv.Stat->AddOutputFileName(from_utf8(html), 1, TOutputFileType::oftHTML);
    cv.mutable_opt().CommandsToExecute.Clear();
    AddCommand(cv, TCommandCode::ccResultingHTML, true, u"tidy -m !.!");
    AddCommand(cv, TCommandCode::ccInputDoc, true, u"archive !.! <EC>");
    AddCommand(cv, TCommandCode::ccOutputImages, true, u"optimise !.!");
    AddCommand(cv, TCommandCode::ccOutputCSS, false, u"lint !.!");
    AddCommand(cv, TCommandCode::ccOutputJavaScript, true, u"");
  };
  {
    test::RecordingSpawner spawner;
    setUp(spawner, 0);
    // A normal pass after a successful run: the "!.!" marker becomes the file's path and "<EC>"
    // becomes the error code "0". The images, disabled CSS and empty JavaScript commands start
    // nothing.
    ExecuteCommandsAfterConversion(cv, false, u"", -1);
    EXPECT_EQ(spawner.starts, (std::vector<Start>{{{"tidy", "-m", html}}, {{"archive", "/in/d.docx", "0"}}}));
  }
  {
    // A failed run with statistics: the output files are left alone, the input
    // document's command runs only after a failure.
    test::RecordingSpawner spawner;
    setUp(spawner, 2);
    // Error code 2 on the non-input pass starts nothing at all.
    ExecuteCommandsAfterConversion(cv, false, u"", -1);
    EXPECT_TRUE(spawner.starts.empty());
    // The input-document pass takes the given file and code, so "<EC>" becomes "2".
    ExecuteCommandsAfterConversion(cv, true, u"/in/d.docx", 2);
    EXPECT_EQ(spawner.starts, (std::vector<Start>{{{"archive", "/in/d.docx", "2"}}}));
  }
  {
    // Without statistics only the input document's command runs, on the given file and code.
    test::RecordingSpawner spawner;
    setUp(spawner, 0);
    // With the last argument false, only the input-document command runs, using the file and code
    // passed in rather than the statistics.
    ExecuteCommandsAfterConversion(cv, true, u"/in/other.docx", 5, false);
    EXPECT_EQ(spawner.starts, (std::vector<Start>{{{"archive", "/in/other.docx", "5"}}}));
    spawner.starts.clear();
    // An empty input file name gives the input-document command nothing to run on, so nothing
    // starts.
    ExecuteCommandsAfterConversion(cv, true, u"", 5, false);
    EXPECT_TRUE(spawner.starts.empty());
  }
  {
    // A program that cannot be started is reported; the run's result stays.
    test::RecordingSpawner spawner;
    // The spawner refuses to start "tidy". The report shows the output file and the command line
    // with "!.!" left as written, plus the code from the spawner's failure.
    spawner.failing.insert("tidy");
    setUp(spawner, 0);
    ExecuteCommandsAfterConversion(cv, false, u"", -1);
    EXPECT_EQ(Report(cv), (std::vector<std::string>{"3 Unable to execute " + html +
                                                    " with tidy -m !.! command.\r\nError code: 2"}));
    // A failed command only adds a warning; the run's own error code stays 0.
    EXPECT_EQ(cv.Stat->ErrorCode, 0);
  }
  fs::remove_all(dir);
}

// A full conversion of a one-paragraph document with BrowseResult on and one HTML command. The
// command runs on the result before the desktop handler opens it, and the run records that
// commands were executed.
TEST(PostConversionCommands, ADocumentRunEndsWithCommandsAndBrowser) {
  test::DocumentConversion d(test::BodySpec(test::para(test::run("x"))), "f.docx");
  test::RecordingSpawner spawner;
  TOpt o;
  o.BrowseResult = true;
  o.CommandsToExecute.Clear();
  o.CommandsToExecute.Add(
      std::make_unique<TCommandToExecute>(TCommandCode::ccResultingHTML, true, u"check !.!", TExecuteMode::emNormal));
  test::ConversionSetup setup;
  setup.services.spawner = &spawner;
  ASSERT_EQ(d.Run(o, std::move(setup)), 0);
  const std::string result = (d.dir / "f.html").string();
  EXPECT_EQ(spawner.starts, (std::vector<Start>{{{"check", result}}, {{"<open>", result}}}));
  EXPECT_TRUE(d.last.commandsExecuted);
}

// With the style sheet in a file of its own, the command on style sheets runs on it
// beside the command on the HTML file: its record keeps its type.
TEST(PostConversionCommands, TheStyleSheetsCommandRunsOnItsFile) {
  // ExternalCSS makes the run write its style sheet to a separate file.
  test::DocumentConversion d(test::BodySpec(test::para(test::run("x"))), "f.docx");
  test::RecordingSpawner spawner;
  TOpt o;
  o.ExternalCSS = true;
  o.CommandsToExecute.Clear();
  for (const auto& [code, line] : {std::pair{TCommandCode::ccResultingHTML, u"check !.!"},
                                   std::pair{TCommandCode::ccOutputCSS, u"lint !.!"}})
    o.CommandsToExecute.Add(std::make_unique<TCommandToExecute>(code, true, line, TExecuteMode::emNormal));
  test::ConversionSetup setup;
  setup.services.spawner = &spawner;
  ASSERT_EQ(d.Run(o, std::move(setup)), 0);
  // The sheet's name is found by scanning the output folder, and exactly one .css file is
  // expected.
  std::vector<std::string> sheets;
  for (const auto& e : fs::directory_iterator(d.dir))
    if (e.path().extension() == ".css") sheets.push_back(e.path().string());
  ASSERT_EQ(sheets.size(), 1u);
  // The HTML command runs first, then the style-sheet command on the sheet's path.
  EXPECT_EQ(spawner.starts, (std::vector<Start>{{{"check", (d.dir / "f.html").string()}}, {{"lint", sheets[0]}}}));
}

}  // namespace
}  // namespace brv
