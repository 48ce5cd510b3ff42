/*
 * Checks the process-wide debug trace: DebugOut writes to an output channel when debug output is
 * enabled, and to a log file once file logging is allowed and a file is open, converting to the
 * ANSI code page, ending each line with CR LF and flushing at once. Because the switches are
 * global, each test holds a TraceReset whose destructor turns them all off and clears the channel.
 * DebugOutError joins a message and an exception's text into one line and, unlike DebugOut, does
 * not throw when the file write fails.
 */
#include "services/debug_trace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/exceptions.h"
#include "full_disk.h"
#include "platform/strings.h"

namespace brv {
namespace fs = std::filesystem;

namespace {
std::string read_all(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

struct TraceReset {
  // Runs even when an ASSERT ends the test early, so the next test starts with every output off.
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

  // Opening needs file logging allowed first, and by default it appends to the existing file.
  EXPECT_FALSE(OpenLogFile(log)) << "file logging is not allowed yet";
  SetFileLoggingAllowed(true);
  ASSERT_TRUE(OpenLogFile(log));
  EXPECT_EQ(GetLogFileName(), log);
  DebugOut(u"caf\u00e9 \u4e2d");
  EXPECT_EQ(read_all(dir / "debuglog2.txt"), "old\r\ncaf\xe9 ?\r\n") << "written and flushed at once";

  // With overwrite set, reopening the same file drops its old contents.
  SetOverwriteLog(true);
  ASSERT_TRUE(OpenLogFile(log));
  DebugOut(u"new");
  EXPECT_EQ(read_all(dir / "debuglog2.txt"), "new\r\n");

  // An empty name closes the file and counts as success; later lines reach no file.
  EXPECT_TRUE(OpenLogFile(u""));
  EXPECT_EQ(GetLogFileName(), u"");
  DebugOut(u"not written");
  EXPECT_EQ(read_all(dir / "debuglog2.txt"), "new\r\n");

  ASSERT_TRUE(OpenLogFile(log));
  // Forbidding file logging closes the open file and clears its name, and reopening then fails.
  SetFileLoggingAllowed(false);
  EXPECT_EQ(GetLogFileName(), u"");
  ASSERT_FALSE(OpenLogFile(log));

  // A name in a missing folder yields an error text; a usable name yields none.
  auto error = ApplyDebugOptions(false, true, false, from_utf8((dir / "missing" / "x.txt").string()));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->starts_with(u"Unable to set debug log file name to "));
  EXPECT_FALSE(ApplyDebugOptions(false, true, false, log));
  fs::remove_all(dir);
}

TEST(DebugTrace, HandledErrorsLeaveOneLineAndNeverThrow) {
  TraceReset reset;
  std::vector<std::u16string> lines;
  SetDebugOutputChannel([&](const std::u16string& l) { lines.push_back(l); });
  SetDebugOutputEnabled(true);
  DebugOutError(u"Bookmark not read", std::runtime_error("The object has been deleted."));
  DebugOutError(u"Options file not read", EOSError(2, u"Cannot open file caf\u00e9.ini"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].ends_with(u"[DLL]:Bookmark not read: The object has been deleted."));
  EXPECT_TRUE(lines[1].ends_with(u"[DLL]:Options file not read: Cannot open file caf\u00e9.ini")) << "wide text kept";

  // A log file that cannot be written makes DebugOut throw; the error line of a
  // destructor or a clean-up must not.
  SetDebugOutputEnabled(false);
  SetFileLoggingAllowed(true);
  char tmpl[] = "/tmp/brv-trace-XXXXXX";
  fs::path dir = mkdtemp(tmpl);
  ASSERT_TRUE(OpenLogFile(from_utf8((dir / "debuglog2.txt").string())));
  {
    // Inside this scope writes to the log fail, so DebugOut throws EOSError while DebugOutError
    // does not.
    test::FullDisk full(0);
    EXPECT_THROW(DebugOut(u"line"), EOSError);
    EXPECT_NO_THROW(DebugOutError(u"Document not closed", std::runtime_error("busy")));
  }
  // Closes the file before its folder is removed.
  EXPECT_TRUE(OpenLogFile(u""));
  fs::remove_all(dir);
}

}  // namespace brv
