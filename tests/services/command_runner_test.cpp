/*
 * Checks the commands run after a conversion: a command template is expanded from the conversion
 * statistics and file names and run, here through a Recorder script that appends each argument it
 * receives as its own line in a log. Placeholders such as <Width>, <EC> and !.! are shown expanded
 * per file. Output commands run nothing after a failed conversion, while the input-document
 * command runs after one only when the second argument of ExecuteCommand is true.
 * RunCommandForFile turns a program that cannot start into a report item.
 */
#include "services/command_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/strings.h"

namespace brv {
namespace fs = std::filesystem;

namespace {

// A folder with a script that appends its arguments, one per line, to a log.
struct Recorder {
  fs::path dir;
  fs::path script;
  fs::path log;
  // Makes a fresh folder, writes the script with the log path quoted inside it and makes it
  // executable; printing one argument per line keeps spaces inside an argument on a single line.
  Recorder() {
    char tmpl[] = "/tmp/brv-run-XXXXXX";
    dir = mkdtemp(tmpl);
    script = dir / "record.sh";
    log = dir / "args.log";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << log.string() << "'\n";
    chmod(script.c_str(), 0700);
  }
  ~Recorder() { fs::remove_all(dir); }
  // Builds a command line of the script path followed by the given placeholders.
  std::u16string cmd(std::u16string_view rest) const { return from_utf8(script.string()) + u" " + std::u16string(rest); }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::ifstream f(log);
    for (std::string l; std::getline(f, l);) out.push_back(l);
    return out;
  }
  // Writes one byte so commands that skip missing files see the file as present.
  fs::path file(const std::string& name) const {
    std::ofstream(dir / name) << "x";
    return dir / name;
  }
};

}  // namespace

TEST(PostConversionCommands, PictureCommandsGetRecordValuesAndSkipMissingFiles) {
  Recorder r;
  TStatistics stats;
  for (auto name : {"p1.png", "p2.png", "p3.png"}) stats.AddSavedImage(from_utf8(r.file(name).string()), 1);
  stats.SavedImages2.At(0)->Width = 120;
  // p2 is removed after being recorded, and only p1 gets a width.
  fs::remove(r.dir / "p2.png");
  TCommandToExecute cmd(TCommandCode::ccOutputImages, true, r.cmd(u"<Width> !.!"), TExecuteMode::emNormal);
  cmd.Statistics = &stats;
  EXPECT_TRUE(ExecuteCommandIfEnabled(cmd, false, u"", 0, true));
  // The missing p2 adds no call, and p3, with no width set, gives -1; each remaining image makes
  // one call with its width and path.
  EXPECT_EQ(r.lines(), (std::vector<std::string>{"120", (r.dir / "p1.png").string(), "-1", (r.dir / "p3.png").string()}));
  // Skipping a missing file is not recorded as an error.
  EXPECT_EQ(stats.ErrorMessages.Count(), 0u);
}

TEST(PostConversionCommands, DisabledEmptyAndFailedConversionsRunNothing) {
  Recorder r;
  TStatistics stats;
  stats.AddOutputFileName(from_utf8(r.file("a.html").string()), 1, TOutputFileType::oftHTML);
  TCommandToExecute disabled(TCommandCode::ccResultingHTML, false, r.cmd(u"!.!"), TExecuteMode::emNormal);
  disabled.Statistics = &stats;
  // A disabled command returns false; an enabled one with empty text returns true without running
  // anything.
  EXPECT_FALSE(ExecuteCommandIfEnabled(disabled, false, u"", 0, true));
  TCommandToExecute empty(TCommandCode::ccResultingHTML, true, u"", TExecuteMode::emNormal);
  empty.Statistics = &stats;
  EXPECT_TRUE(ExecuteCommandIfEnabled(empty, false, u"", 0, true));
  TCommandToExecute html(TCommandCode::ccResultingHTML, true, r.cmd(u"!.!"), TExecuteMode::emNormal);
  html.Statistics = &stats;
  stats.ErrorCode = 1;
  // A nonzero error code stops the HTML command even though the second argument is true.
  ExecuteCommand(html, true, u"", 0, true);
  EXPECT_TRUE(r.lines().empty());
  stats.ErrorCode = 0;
  ExecuteCommand(html, false, u"", 0, true);
  EXPECT_EQ(r.lines().size(), 1u);
}

TEST(PostConversionCommands, InputDocumentCommandAfterFailures) {
  Recorder r;
  TStatistics failed;
  failed.InputFileName = from_utf8(r.file("in.docx").string());
  failed.ErrorCode = 2;
  TCommandToExecute cmd(TCommandCode::ccInputDoc, true, r.cmd(u"<EC> !.!"), TExecuteMode::emNormal);
  cmd.Statistics = &failed;
  ExecuteCommand(cmd, false, u"", 0, true);
  EXPECT_TRUE(r.lines().empty());
  // For the input-document command false skips it after the failure, and true runs it, with <EC>
  // expanding to the error code 2.
  ExecuteCommand(cmd, true, u"", 0, true);
  EXPECT_EQ(r.lines(), (std::vector<std::string>{"2", to_utf8(failed.InputFileName)}));

  fs::remove(r.log);
  // Without statistics, the error code and input name come from the last arguments; an empty name
  // runs nothing.
  cmd.Statistics = nullptr;
  ExecuteCommand(cmd, true, u"", 5, true);
  EXPECT_TRUE(r.lines().empty()) << "no input file name";
  ExecuteCommand(cmd, true, u"/some/in put.docx", 5, true);
  // The path with a space arrives as one argument.
  EXPECT_EQ(r.lines(), (std::vector<std::string>{"5", "/some/in put.docx"}));
}

TEST(PostConversionCommands, AProgramThatCannotStartBecomesAReportItem) {
  TStatistics stats;
  std::u16string command = u"/no/such/tool !.!";
  // A program that cannot start returns 2 and adds one item-problem report whose text joins file,
  // command and error code with CR LF.
  EXPECT_EQ(RunCommandForFile(TExecuteMode::emNormal, &command, u"/out/a.html", &stats, true), 2);
  ASSERT_EQ(stats.ErrorMessages.Count(), 1u);
  EXPECT_EQ(stats.ErrorMessages.At(0)->ShortDescription,
            u"Unable to execute /out/a.html with /no/such/tool !.! command.\r\nError code: 2");
  EXPECT_EQ(stats.ErrorMessages.At(0)->Kind, ReportKind::ItemProblem);
}

}  // namespace brv
