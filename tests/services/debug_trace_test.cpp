#include "services/debug_trace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/strings.h"

namespace brv {
namespace fs = std::filesystem;

namespace {
std::string read_all(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

struct TraceReset {
  ~TraceReset() {
    SetFileLoggingAllowed(false);
    SetDebugOutputEnabled(false);
    SetOverwriteLog(false);
    SetDebugOutputChannel({});
  }
};
}  // namespace

TEST(DebugTrace, OutputsAreOffUntilSwitchedOn) {
  TraceReset reset;
  std::vector<std::u16string> lines;
  SetDebugOutputChannel([&](const std::u16string& l) { lines.push_back(l); });
  DebugOut(u"nothing");
  EXPECT_TRUE(lines.empty());
  SetDebugOutputEnabled(true);
  DebugOut(u"step");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with(u"[DLL]:step"));
}

TEST(DebugTrace, LogFileAppendsOrStartsAnewAndClosesWhenForbidden) {
  TraceReset reset;
  char tmpl[] = "/tmp/brv-trace-XXXXXX";
  fs::path dir = mkdtemp(tmpl);
  std::u16string log = from_utf8((dir / "debuglog2.txt").string());
  std::ofstream(dir / "debuglog2.txt") << "old\r\n";

  EXPECT_FALSE(OpenLogFile(log)) << "file logging is not allowed yet";
  SetFileLoggingAllowed(true);
  ASSERT_TRUE(OpenLogFile(log));
  EXPECT_EQ(GetLogFileName(), log);
  DebugOut(u"caf\u00e9 \u4e2d");
  EXPECT_EQ(read_all(dir / "debuglog2.txt"), "old\r\ncaf\xe9 ?\r\n") << "written and flushed at once";

  SetOverwriteLog(true);
  ASSERT_TRUE(OpenLogFile(log));
  DebugOut(u"new");
  EXPECT_EQ(read_all(dir / "debuglog2.txt"), "new\r\n");

  EXPECT_TRUE(OpenLogFile(u""));
  EXPECT_EQ(GetLogFileName(), u"");
  DebugOut(u"not written");
  EXPECT_EQ(read_all(dir / "debuglog2.txt"), "new\r\n");

  ASSERT_TRUE(OpenLogFile(log));
  SetFileLoggingAllowed(false);
  EXPECT_EQ(GetLogFileName(), u"");
  ASSERT_FALSE(OpenLogFile(log));

  auto error = ApplyDebugOptions(false, true, false, from_utf8((dir / "missing" / "x.txt").string()));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->starts_with(u"Unable to set debug log file name to "));
  EXPECT_FALSE(ApplyDebugOptions(false, true, false, log));
  fs::remove_all(dir);
}

}  // namespace brv
