/*
 * Checks the conversion logger: the log file gets a header when it is opened, then lines converted
 * to the system ANSI code page ending in CR LF, and a view attached through SetLogView receives
 * each line with its image index. Now, MessageBox and OnUpdateBatchState are replaceable hooks, so
 * the tests fix the time, catch dialogs and count batch state changes. LogItemState turns an
 * item's state into a view line and the batch state.
 */
#include "services/conversion_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/ansi.h"
#include "platform/strings.h"

namespace brv {
namespace fs = std::filesystem;

namespace {
std::string read_all(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
// Records each line and its image index in the order they arrive.
struct View : ILogView {
  std::vector<std::u16string> lines;
  std::vector<int> images;
  void AddLine(const std::u16string& line, int image, const void*) override {
    lines.push_back(line);
    images.push_back(image);
  }
};
}  // namespace

TEST(ConversionLog, FileGetsOneHeaderPerOpeningAndAnsiLines) {
  char tmpl[] = "/tmp/brv-log-XXXXXX";
  fs::path dir = mkdtemp(tmpl);
  auto file = dir / "conv.log";
  TConversionLogger log;
  log.Now = [] { return std::u16string(u"2026-12-14 10:00:00"); };
  log.SetLogFileName(from_utf8(file.string()));
  // Setting the same name again adds no second header.
  log.SetLogFileName(from_utf8(file.string()));
  log.LogMessage(u"caf\u00e9 \u4e2d done", 0);
  std::string text = read_all(file);
  // Characters the ANSI page lacks are written as '?'.
  EXPECT_EQ(text, "\r\n********Brenvolta conversion log 2026-12-14  10:00:00 ***********\r\ncaf\xe9 ? done\r\n");

  // On a double-byte code page the whole line is written too.
  int saved = system_ansi_code_page();
  // The system page is switched for one line and restored before any assertion, so a failure
  // cannot leave the page changed for later tests.
  set_system_ansi_code_page(932);
  log.LogMessage(u"\u65e5\u672c\u00e9", 0);
  set_system_ansi_code_page(saved);
  EXPECT_TRUE(read_all(file).ends_with("\x93\xfa\x96\x7b?\r\n"));

  View view;
  log.SetLogView(&view);
  log.LogMessage(u"viewed", 4);
  ASSERT_EQ(view.lines.size(), 1u);
  // With a view attached the time prefix appears both in the view and in the file.
  EXPECT_EQ(view.lines[0], u"2026-12-14 10:00:00: viewed\r\n");
  EXPECT_TRUE(read_all(file).ends_with("2026-12-14 10:00:00: viewed\r\n"));
  fs::remove_all(dir);
}

TEST(ConversionLog, StateLinesAndBoxes) {
  TConversionLogger log;
  View view;
  log.SetLogView(&view);
  log.Now = [] { return std::u16string(u"T"); };
  int updates = 0;
  log.OnUpdateBatchState = [&] { ++updates; };
  log.LogItemState(nullptr, 4, u"a.docx", false);
  EXPECT_EQ(log.BatchState(), 6);
  EXPECT_EQ(view.lines.back(), u"T: Fatal exception while processing \"a.docx\"");
  EXPECT_EQ(view.images.back(), 47);
  log.LogItemState(nullptr, 0, u"b.docx", true);
  EXPECT_EQ(view.lines.back(), u"T: Opening \"b.docx\"");
  log.LogItemState(nullptr, 99, u"c.docx", false);
  EXPECT_EQ(log.BatchState(), 7);
  EXPECT_EQ(view.images.back(), 5);
  // Only two of the three item-state calls raise OnUpdateBatchState.
  EXPECT_EQ(updates, 2);

  std::vector<std::pair<std::u16string, bool>> boxes;
  log.MessageBox = [&](const std::u16string& t, bool error) { boxes.emplace_back(t, error); };
  log.SetLogFileName(u"/nonexistent-folder/x.log");
  // A file that cannot be created leaves the name empty and raises one box marked as an error.
  EXPECT_EQ(log.LogFileName(), u"");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].second);
  EXPECT_NE(boxes[0].first.find(u"Unable to create log file /nonexistent-folder/x.log"), std::u16string::npos);
  // The last flag shows the message in a box that is not marked as an error.
  log.LogMessage(u"info", 0, false, false, true);
  EXPECT_FALSE(boxes.back().second);
}

}  // namespace brv
