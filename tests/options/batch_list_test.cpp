/*
 * Tests that a batch list is saved to an INI file, and a few helpers used alongside it. Each
 * fixture test builds a TTestBatchList in a fresh temporary folder and calls SaveBatchList. It
 * then reads the written file back through MemIniFile and checks the section layout, how shared
 * and per-item options are referenced, that passwords are left out, and that relative paths appear
 * only in the file. The last tests cover TAggrConvOpt's checked state, in-memory items and
 * duration formatting.
 */
#include "options/batch_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "options/opt.h"
#include "options/search_replace_settings.h"  // compiled together: no clashing names
#include "platform/files.h"
#include "platform/mem_ini.h"
#include "platform/message_box.h"
#include "platform/strings.h"

namespace brv {
namespace {

// Minimal concrete batch list: one common options wrapper, items owned through unique_ptr, and a
// record of every name passed to OnSaved.
class TTestBatchList : public TBatchListBase {
 public:
  static const ClassInfo& StaticClassInfo() {
    // Built once on first call; registering Title as a wide-string property is what makes
    // SaveBatchList write "Title" into the list's own section.
    static const ClassInfo info = ClassBuilder<TTestBatchList>("TTestBatchList", &Persistent::StaticClassInfo())
                                      .wide_string("Title", &TTestBatchList::Title)
                                      .build();
    return info;
  }
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  IOptWrapper* CommonOptions() const override { return common.get(); }
  size_t ItemCount() const override { return items.size(); }
  TAggrConvOpt* Item(size_t i) const override { return items[i].get(); }
  // Writes one extra line into the list's own section; the first test reads it back as Batch/Own.
  void WriteOwnLines(TIniSerializer&, std::u16string_view, std::string& stream) override {
    TIniSerializer::WriteIniLine(stream, u"Own=1");
  }
  void OnSaved(const std::u16string& name) override { saved.push_back(name); }

  std::u16string Title = u"list";
  // Items given this same wrapper are expected to be saved as a reference (Opt=-1) instead of a
  // section of their own.
  std::shared_ptr<IOptWrapper> common = std::make_shared<TOptWrapper>(std::make_unique<TOpt>());
  std::vector<std::unique_ptr<TAggrConvOpt>> items;
  std::vector<std::u16string> saved;

  // The returned reference stays valid while more items are added, because the vector moves
  // unique_ptrs, not the items themselves.
  TAggrConvOpt& AddItem(std::shared_ptr<IOptWrapper> opt, const std::u16string& input) {
    items.push_back(std::make_unique<TAggrConvOpt>());
    items.back()->OptWrapper = std::move(opt);
    items.back()->RI().InputFileName = input;
    return *items.back();
  }
};

class BatchListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the XXXXXX in place, so the template must be a writable array, not a
    // string literal.
    char templ[] = "/tmp/brv-batch-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = from_utf8(templ);
    file_ = dir_ + u"/project.ini";
  }
  void TearDown() override { std::filesystem::remove_all(to_path(dir_)); }
  // Uses EXPECT rather than ASSERT because an ASSERT cannot return a value; on a read failure the
  // test is marked failed and goes on with whatever was read.
  MemIniFile Written() {
    std::string bytes;
    EXPECT_EQ(ReadFileToString(file_, bytes), 0);
    return MemIniFile(IniBytesToLines(bytes));
  }
  std::u16string dir_, file_;
};

TEST_F(BatchListTest, ItemsSharingTheCommonOptionsReferToThem) {
  TTestBatchList list;
  for (int i = 0; i < 3; ++i) list.AddItem(list.common, dir_ + u"/doc" + from_utf8(std::to_string(i)) + u".doc");
  std::u16string name = file_;
  // name is passed as an lvalue because SaveBatchList may change it; the failed-write test expects
  // it to come back empty.
  ASSERT_TRUE(SaveBatchList(list, name, u"Batch", false));
  MemIniFile ini = Written();
  EXPECT_EQ(ini.ReadString(u"Batch", u"Title"), u"list");
  EXPECT_EQ(ini.ReadString(u"Batch", u"Own"), u"1");
  EXPECT_EQ(ini.ReadString(u"Batch.Opt", u"JPEGQuality"), u"75");
  for (int i = 0; i < 3; ++i) {
    std::u16string s = u"Batch.Items." + from_utf8(std::to_string(i));
    EXPECT_EQ(ini.ReadString(s, u"Opt"), u"-1");
    EXPECT_EQ(ini.ReadString(s, u"Checked"), u"True");
    EXPECT_FALSE(ini.ValueExists(s, u"Tag"));
    EXPECT_FALSE(ini.SectionExists(s + u".Opt"));
    EXPECT_TRUE(ini.SectionExists(s + u".RI"));
  }
  EXPECT_EQ(ini.ReadString(u"Batch.Items", u"Count"), u"3");
  // The Items section holding Count is expected after every per-item section.
  EXPECT_EQ(ini.Sections().back(), u"Batch.Items");
  EXPECT_EQ(list.saved, std::vector<std::u16string>{file_});
  EXPECT_EQ(list.FileName, file_);
}

// The first item sharing a wrapper writes the options section; the second only points back to it
// with Opt=0, the index of the item that wrote them.
TEST_F(BatchListTest, OwnOptionsAreWrittenOnceAndPasswordsNever) {
  TTestBatchList list;
  auto own = std::make_shared<TOptWrapper>(std::make_unique<TOpt>());
  own->Get_Opt()->DocumentPassword = u"secret";
  list.AddItem(own, u"/a.doc");
  list.AddItem(own, u"/b.doc");
  std::u16string name = file_;
  ASSERT_TRUE(SaveBatchList(list, name, u"Batch", false));
  MemIniFile ini = Written();
  EXPECT_TRUE(ini.SectionExists(u"Batch.Items.0.Opt"));
  EXPECT_FALSE(ini.ValueExists(u"Batch.Items.0", u"Opt"));
  EXPECT_EQ(ini.ReadString(u"Batch.Items.1", u"Opt"), u"0");
  EXPECT_FALSE(ini.SectionExists(u"Batch.Items.1.Opt"));
  for (const auto& s : ini.Sections()) {
    EXPECT_FALSE(ini.ValueExists(s, u"EncPassword")) << to_utf8(s);
    EXPECT_FALSE(ini.ValueExists(s, u"EncUnprotectPassword")) << to_utf8(s);
  }
}

// Only item 0's options turn relative paths on, so only its paths inside the INI file's folder
// lose the folder prefix, while item 1 keeps full paths. Every path in memory must be full again
// after the save.
TEST_F(BatchListTest, RelativePathsOnlyInTheTextAndFullAgainAfterwards) {
  TTestBatchList list;
  auto rel = std::make_shared<TOptWrapper>(std::make_unique<TOpt>());
  rel->Get_Opt()->UseRelativePaths = true;
  rel->Get_Opt()->BackupFolder = dir_ + u"/backup";
  TAggrConvOpt& item = list.AddItem(rel, dir_ + u"/sub/doc.doc");
  auto stats = std::make_unique<TStatistics>();
  stats->InputFileName = dir_ + u"/sub/doc.doc";
  item.SetStatistics(std::move(stats));
  list.AddItem(list.common, dir_ + u"/other.doc");

  std::u16string name = file_;
  ASSERT_TRUE(SaveBatchList(list, name, u"Batch", true));
  MemIniFile ini = Written();
  EXPECT_EQ(ini.ReadString(u"Batch.Items.0.RI", u"InputFileName"), u"sub/doc.doc");
  EXPECT_EQ(ini.ReadString(u"Batch.Items.0.Statistics", u"InputFileName"), u"sub/doc.doc");
  EXPECT_EQ(ini.ReadString(u"Batch.Items.0.Opt", u"BackupFolder"), u"backup");
  EXPECT_EQ(ini.ReadString(u"Batch.Items.1.RI", u"InputFileName"), dir_ + u"/other.doc");
  EXPECT_EQ(item.RI().InputFileName, dir_ + u"/sub/doc.doc");
  EXPECT_EQ(item.Statistics()->InputFileName, dir_ + u"/sub/doc.doc");
  EXPECT_EQ(rel->Get_Opt()->BackupFolder, dir_ + u"/backup");
}

TEST_F(BatchListTest, AFailedWriteIsReportedAndLosesNoPaths) {
  std::vector<std::u16string> boxes;
  // Captures the error boxes instead of showing them; the previous presenter is restored before
  // any ASSERT can end the test early.
  ErrorBoxPresenter old = SetErrorBoxPresenter([&](const std::u16string& t) { boxes.push_back(t); });
  TTestBatchList list;
  auto rel = std::make_shared<TOptWrapper>(std::make_unique<TOpt>());
  rel->Get_Opt()->UseRelativePaths = true;
  TAggrConvOpt& item = list.AddItem(rel, dir_ + u"/doc.doc");
  // The folder does not exist, so the write fails.
  std::u16string name = dir_ + u"/missing folder/project.ini";
  EXPECT_FALSE(SaveBatchList(list, name, u"Batch", true));
  SetErrorBoxPresenter(old);
  EXPECT_TRUE(name.empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind(u"Error while saving program's batch options to", 0), 0u);
  EXPECT_EQ(item.RI().InputFileName, dir_ + u"/doc.doc");
  EXPECT_TRUE(list.saved.empty());
}

// SetChecked only moves between states 0 and 1; any other state, such as 2, is left as it was.
TEST(AggrConvOpt, CheckedMovesOnlyBetweenStatesZeroAndOne) {
  TAggrConvOpt item;
  EXPECT_TRUE(item.Checked());
  item.SetChecked(false);
  EXPECT_EQ(item.State, 1);
  item.SetChecked(true);
  EXPECT_EQ(item.State, 0);
  item.State = 2;
  item.SetChecked(false);
  item.SetChecked(true);
  EXPECT_EQ(item.State, 2);
}

TEST(AggrConvOpt, InMemoryItemReportsOneOutputOfTheStreamSize) {
  std::string html(1234, 'x');
  // The stream size is read from the string: 1234 characters give one in-memory HTML output of
  // 1234, which is also the total.
  auto item = TAggrConvOpt::CreateInMemory(&html);
  EXPECT_EQ(item->RI().GetResultFileName(), u"<in-memory>");
  EXPECT_EQ(item->RI().InputFileName, u"");
  ASSERT_NE(item->Statistics(), nullptr);
  EXPECT_EQ(item->Statistics()->InputFileName, u"<Current document>");
  ASSERT_EQ(item->Statistics()->OutputFileNames2.Count(), 1u);
  EXPECT_EQ(item->Statistics()->OutputFileNames2.At(0)->FileType, TOutputFileType::oftInMemoryHTML);
  EXPECT_EQ(item->Statistics()->OutputFileNames2.At(0)->Filesize, 1234);
  EXPECT_EQ(item->Statistics()->GetTotalOutputSize(), 1234);
}

TEST(Durations, TotalHoursWithoutWrap) {
  const auto& fs = GetDurationFormatSettings();
  EXPECT_EQ(fs.ShortTimeFormat, u"h:mm");
  // Hours do not wrap at 24: 25/24 day plus 61 s gives 25 h 1 min 1 s, shown as 25:01:01. With
  // false, seconds are dropped, giving 2:05; a negative span is shown as zero.
  EXPECT_EQ(FormatTimeSpan(25.0 / 24 + 61.0 / 86400, true, fs), u"25:01:01");
  EXPECT_EQ(FormatTimeSpan(2.0 / 24 + 5.0 / 1440, false, fs), u"2:05");
  EXPECT_EQ(FormatTimeSpan(-1, true, fs), u"0:00:00");
}

}  // namespace
}  // namespace brv
