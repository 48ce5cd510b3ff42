/*
 * Exercises the splitting of a command template into an argument vector and the running of that
 * vector. The placeholders !.! and !-! take the file name and <EC> takes the numeric code, and
 * each result stays a single argument however many blanks or quotes it holds. The spawn tests
 * check that a real copy gets the content and that none of the commands embedded in a file name
 * were run.
 */
#include "services/shell_utils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/strings.h"

namespace brv {

using Args = std::vector<std::u16string>;

TEST(CommandLine, PlaceholdersFillOneArgumentAtTheirFirstPlace) {
  EXPECT_EQ(ExpandCommandLine(u"notepad.exe !.!", u"/tmp/my file.html", 0),
            (Args{u"notepad.exe", u"/tmp/my file.html"}));
  // Only the first !.! is filled; the second stays as literal text.
  EXPECT_EQ(ExpandCommandLine(u"tool !.! !.!", u"a", 0), (Args{u"tool", u"a", u"!.!"}));
  EXPECT_EQ(ExpandCommandLine(u"tool --in=!.! --code <EC>", u"x y", 5), (Args{u"tool", u"--in=x y", u"--code", u"5"}));
  EXPECT_EQ(ExpandCommandLine(u"\"/opt/my tools/run\" -x", u"f", 0), (Args{u"/opt/my tools/run", u"-x"}));
  // Outer blanks are trimmed, and a doubled quote inside a quoted part yields one literal quote.
  EXPECT_EQ(ExpandCommandLine(u"  tool   \"a \"\"b\"\"\"  ", u"f", 0), (Args{u"tool", u"a \"b\""}));
  // Text that came in through a placeholder is never expanded again.
  EXPECT_EQ(ExpandCommandLine(u"tool !.! <EC>", u"a<EC>!-!.html", 7), (Args{u"tool", u"a<EC>!-!.html", u"7"}));
  // !-! also takes the whole file name as one argument.
  EXPECT_EQ(ExpandCommandLine(u"tool !-!", u"/a b", 0), (Args{u"tool", u"/a b"}));
  EXPECT_TRUE(ExpandCommandLine(u"   \t ", u"f", 0).empty());
}

TEST(CommandLine, RunReportsMissingProgramsAndEmptyCommands) {
  int code = 0;
  // A command of blanks only runs nothing, returns false and puts -1 in code.
  EXPECT_FALSE(RunCommandLine(TExecuteMode::emNormal, u"   ", u"f", code));
  EXPECT_EQ(code, -1);
  code = 0;
  // A program that does not exist makes the call return false with 2 in code.
  EXPECT_FALSE(RunCommandLine(TExecuteMode::emNormal, u"/no/such/program !.!", u"f", code, true));
  EXPECT_EQ(code, 2);
  EXPECT_EQ(ExecuteModeToShowCmd(TExecuteMode::emMinimized), 7);
  EXPECT_EQ(ExecuteModeToShowCmd(TExecuteMode::emMaximized), 3);
  EXPECT_EQ(ExecuteModeToShowCmd(TExecuteMode::emNormal), 1);
}

TEST(CommandLine, HostileFileNameStaysOneArgumentAndRunsNothingElse) {
  namespace fs = std::filesystem;
  char tmpl[] = "/tmp/brv-cmd-XXXXXX";
  fs::path dir = mkdtemp(tmpl);
  // Quotes, a semicolon, $(...), backticks and & in the name must reach /bin/cp as one argument
  // and never run as commands.
  const std::string hostile = "a b\"; touch pwned; echo '$(touch pwned2)' `touch pwned3` & x.html";
  fs::path src = dir / hostile;
  std::ofstream(src) << "content";
  fs::path copy = dir / "copy.html";
  int code = 0;
  std::u16string command = u"/bin/cp !.! \"" + from_utf8(copy.string()) + u"\"";
  EXPECT_TRUE(RunCommandLine(TExecuteMode::emNormal, command, from_utf8(src.string()), code, true));
  // A successful run reports a code above 32.
  EXPECT_GT(code, 32);
  std::ifstream in(copy);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "content");
  for (auto name : {"pwned", "pwned2", "pwned3"}) {
    // Checked in both the temp folder and the working folder, in case a stray command ran in
    // either.
    EXPECT_FALSE(fs::exists(dir / name));
    EXPECT_FALSE(fs::exists(fs::current_path() / name));
  }
  fs::remove_all(dir);
}

TEST(CommandLine, ExtractProgramPath) {
  std::u16string prog;
  // The result is the index just past the program: the quoted path has 22 characters at 1..22, the
  // closing quote is at 23, so 24.
  EXPECT_EQ(ExtractProgramPath(u"\"C:\\Program Files\\x.exe\" -a", prog), 24u);
  EXPECT_EQ(prog, u"C:\\Program Files\\x.exe");
  // Leading blanks and an empty quote pair are skipped; 12 is the blank after tool.exe (two
  // blanks, two quotes, eight letters).
  EXPECT_EQ(ExtractProgramPath(u"  \"\"tool.exe %1", prog), 12u);
  EXPECT_EQ(prog, u"tool.exe");
  // Empty input gives 0 and clears prog.
  EXPECT_EQ(ExtractProgramPath(u"", prog), 0u);
  EXPECT_EQ(prog, u"");
}

}  // namespace brv
