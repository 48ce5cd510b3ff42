/*
 * Checks how statistics records become a tree of caption nodes. TStatisticsSaver builds one node
 * per TStatistics, with child lines for sizes, encoding, output files, errors and nested exception
 * records, and ShowStatistics decides whether to rebuild the root or append only the newest
 * sub-item. Nodes and statistics point at each other, and each side clears its pointer when the
 * other is destroyed. The restore test copies a backup over a real file in a temp folder and
 * captures the message box through the saver's MessageBox callback.
 */
#include "services/statistics_tree.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/strings.h"

namespace brv {
namespace fs = std::filesystem;

namespace {
// Captions of the direct children only, in tree order.
std::vector<std::u16string> captions(const TStatNode& node) {
  std::vector<std::u16string> out;
  for (const auto& c : node.Children) out.push_back(c->Data.Caption);
  return out;
}
// Matched by prefix, because lines carry the value after their label.
bool has(const std::vector<std::u16string>& v, std::u16string_view prefix) {
  for (const auto& s : v)
    if (s.starts_with(prefix)) return true;
  return false;
}
}  // namespace

TEST(StatisticsTree, ConversionItemLines) {
  TStatistics s;
  s.InputFileName = u"/docs/a.docx";
  s.OutputEncoding = 65001;
  // 1536 bytes is shown as 1536 / 1024 = 1.50 KB.
  s.AddOutputFileName(u"/nowhere/a.html", 1536, TOutputFileType::oftHTML);
  // The lone \r and \n breaks are expected back as \r\n pairs in the error caption.
  auto item = std::make_unique<TReportItem>(u"one\rtwo\nthree", ReportKind::Processing);
  // One exception record with the single parameter 255, which shows further down as 000000FF.
  item->Win32Exceptions.Add(std::make_unique<TExceptionInfo>(TExceptionInfo::Record{0xC0000005, 0, 0x1000, {255}}));
  s.ErrorMessages.Add(std::move(item));
  TStatisticsSaver saver;
  TStatNode* node = saver.AddStatisticsNode(s, nullptr);
  EXPECT_EQ(node->Data.Caption, u"/docs/a.docx");
  EXPECT_EQ(node->Data.ImageIndex, 1);
  auto lines = captions(*node);
  EXPECT_TRUE(has(lines, u"Total output files size: 1.50 KB"));
  EXPECT_TRUE(has(lines, u"Output encoding: utf-8"));
  EXPECT_TRUE(has(lines, u"Number of images: 0")) << "shown with 0 when there was no error";
  const TStatNode* files = nullptr;
  const TStatNode* errors = nullptr;
  for (const auto& c : node->Children) {
    if (c->Data.Caption == u"Output files (1 total)") files = c.get();
    if (c->Data.Caption == u"Errors (1 total)") errors = c.get();
  }
  ASSERT_TRUE(files && errors);
  const TStatNode& file = *files->Children[0];
  // The output path does not exist, so the file node gets kind 2, the (not found) suffix and image
  // 4.
  EXPECT_EQ(file.Data.FileKind, 2);
  EXPECT_EQ(TStatisticsSaver::NodeText(file), u"/nowhere/a.html (1.50 KB) (not found)");
  EXPECT_EQ(TStatisticsSaver::NodeImage(file), 4);
  const TStatNode& err = *errors->Children[0];
  EXPECT_EQ(err.Data.Caption, u"one\r\ntwo\r\nthree");
  // The exception sits two levels under the error: its first child groups the exception records.
  const TStatNode& ex = *err.Children[0]->Children[0];
  EXPECT_EQ(ex.Data.Caption, u"Exception #0");
  EXPECT_EQ(captions(ex), (std::vector<std::u16string>{u"ExceptionCode=C0000005", u"ExceptionFlags=00000000",
                                                       u"ExceptionAddress=00001000", u"Exception parameters"}));
  EXPECT_EQ(ex.Children.back()->Children[0]->Data.Caption, u"000000FF");

  // A nonzero error code replaces the image count with a not-processed line.
  s.ErrorCode = 2;
  TStatisticsSaver failed;
  auto failed_lines = captions(*failed.AddStatisticsNode(s, nullptr));
  EXPECT_FALSE(has(failed_lines, u"Number of images"));
  EXPECT_TRUE(has(failed_lines, u"Document was not processed. Exception."));
  // Sizes are cut, not rounded: 23506 / 1024 = 22.95 gives 22.9 KB and 2400016 / 1048576 = 2.289
  // gives 2.28 MB.
  EXPECT_EQ(ByteSizeText(532), u"532 bytes");
  EXPECT_EQ(ByteSizeText(23506), u"22.9 KB");
  EXPECT_EQ(ByteSizeText(2400016), u"2.28 MB");
}

TEST(StatisticsTree, ShowStatisticsRebuildsOrAddsTheNewestSubItem) {
  TStatistics folder;
  folder.InputFileName = u"/docs";
  folder.IsFolder = true;
  TStatisticsSaver saver;
  int item = 0;
  // With no statistics, the root shows only the given file name and a not-performed line.
  saver.ShowStatistics(&item, nullptr, u"/docs/x.docx", false);
  ASSERT_EQ(saver.Roots().size(), 1u);
  EXPECT_EQ(captions(*saver.Roots()[0]), (std::vector<std::u16string>{u"Conversion (processing) was not performed"}));

  for (int i = 0; i < 2; ++i) {
    auto sub = std::make_unique<TStatistics>();
    sub->InputFileName = u"/docs/" + from_utf8(std::to_string(i)) + u".docx";
    folder.SubItems.Add(std::move(sub));
  }
  // A different item than the one shown last leaves the tree as it was.
  saver.ShowStatistics(&item, &folder, u"", false);
  EXPECT_EQ(saver.Roots()[0]->Data.Caption, u"/docs/x.docx") << "the item shown last, without update";
  // Showing the same item rebuilds the root, whose caption counts the sub-items.
  saver.ShowStatistics(&folder, &folder, u"", false);
  EXPECT_EQ(saver.Roots()[0]->Data.Caption, u"/docs (2 subitems)");
  size_t before = saver.Roots()[0]->Children.size();
  auto third = std::make_unique<TStatistics>();
  third->InputFileName = u"/docs/2.docx";
  folder.SubItems.Add(std::move(third));
  // With the last argument true, only the newest sub-item is appended, so the child count grows by
  // one instead of the root being rebuilt.
  saver.ShowStatistics(&folder, &folder, u"", true);
  EXPECT_EQ(saver.Roots()[0]->Data.Caption, u"/docs (3 subitems)");
  EXPECT_EQ(saver.Roots()[0]->Children.size(), before + 1);
  EXPECT_EQ(saver.Roots()[0]->Children.back()->Data.Caption, u"/docs/2.docx");
}

TEST(StatisticsTree, RestoreReplacesTheInputWithTheBackup) {
  char tmpl[] = "/tmp/brv-restore-XXXXXX";
  fs::path dir = mkdtemp(tmpl);
  std::ofstream(dir / "doc.docx") << "changed";
  std::ofstream(dir / "doc.BACKUP.docx") << "original";
  TStatistics s;
  s.StatisticsType = TStatisticsType::stDocReplace;
  s.InputFileName = from_utf8((dir / "doc.docx").string());
  s.BackupFile = from_utf8((dir / "doc.BACKUP.docx").string());
  TStatisticsSaver saver;
  std::vector<std::pair<std::u16string, bool>> boxes;
  saver.MessageBox = [&](const std::u16string& t, bool e) { boxes.emplace_back(t, e); };
  saver.ShowStatistics(&s, &s, u"", false);
  const TStatNode* backup = nullptr;
  for (const auto& c : saver.Roots()[0]->Children)
    if (c->Data.Caption.starts_with(u"Backup file: ")) backup = c.get();
  ASSERT_TRUE(backup);
  // A line directly under the item has no grandparent: the top statistics decide.
  EXPECT_TRUE(saver.MenuStateFor(*backup).Restore);
  // Copies the backup over the input file and reports success through the MessageBox callback.
  saver.RestoreBackup(*backup);
  std::ifstream in(dir / "doc.docx");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "original");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(boxes[0].second);
  EXPECT_EQ(boxes[0].first, u"File " + s.InputFileName + u" has been restored successfully");
  fs::remove_all(dir);
}

TEST(StatisticsTree, NodesAndStatisticsForgetEachOtherWhenEitherGoes) {
  TStatisticsSaver saver;
  auto stats = std::make_unique<TStatistics>();
  stats->InputFileName = u"a.docx";
  TStatNode* node = saver.AddStatisticsNode(*stats, nullptr);
  EXPECT_EQ(node->Data.Statistics, stats.get());
  // Destroying the statistics clears the node's back pointer.
  stats.reset();
  EXPECT_EQ(node->Data.Statistics, nullptr);

  auto second = std::make_unique<TStatistics>();
  {
    TStatisticsSaver other;
    other.AddStatisticsNode(*second, nullptr);
    EXPECT_NE(second->TreeNode, nullptr);
  }
  // Destroying the saver clears TreeNode in every statistics it showed.
  EXPECT_EQ(second->TreeNode, nullptr);
}

}  // namespace brv
