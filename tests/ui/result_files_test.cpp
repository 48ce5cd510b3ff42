// Stepping through a result's files: next and previous HTML file, files that are gone,
// pictures when asked for, folder results, and the questions at either end of the list.
#include "ui/viewer/result_files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "fake_editor_services.h"
#include "options/batch_list.h"
#include "base/messages.h"
#include "options/statistics.h"

namespace brv {
namespace {

namespace fs = std::filesystem;
using test::FakeEditorServices;

class ResultFilesTest : public ::testing::Test {
 protected:
  ResultFilesTest() {
    char templ[] = "/tmp/brv-result-files-XXXXXX";
    dir_ = mkdtemp(templ);
  }
  ~ResultFilesTest() override { fs::remove_all(dir_); }

  std::u16string File(const std::string& name, bool create = true) {
    const fs::path p = dir_ / name;
    if (create) std::ofstream(p) << "x";
    return p.u16string();
  }
  static void AddHtml(TStatistics& s, const std::u16string& name, TOutputFileType type = TOutputFileType::oftHTML) {
    s.OutputFileNames2.Add(std::make_unique<TOutputFileInfo>(name, type, 1, 0, nullptr));
  }
  static void AddPicture(TStatistics& s, const std::u16string& name) {
    s.SavedImages2.Add(std::make_unique<TImageFileInfo>(name, TOutputFileType::oftImage, 1, 0, nullptr,
                                                        TOutputImageType::itPNG, 1, 1));
  }

  // Steps from Current and answers what was opened (empty when nothing).
  std::u16string Step(bool forward, const std::u16string& current, TStatistics* stat, TStatistics* sub,
                      bool images = false) {
    opened.clear();
    BrowseResultFile(forward, 1252, current, finder.AsEvent(),
                     [&](const std::u16string& f, std::uint32_t cp, TStatistics* s, TStatistics* ss) {
                       opened = f;
                       opened_encoding = cp;
                       opened_stat = s;
                       opened_sub = ss;
                     },
                     stat, sub, images, services, nullptr);
    return opened;
  }

  fs::path dir_;
  FakeEditorServices services;
  TFileFinder finder;
  std::u16string opened;
  std::uint32_t opened_encoding = 0;
  TStatistics *opened_stat = nullptr, *opened_sub = nullptr;
};

TEST_F(ResultFilesTest, StepsThroughTheHtmlFilesOfOneResult) {
  TAggrConvOpt item;
  auto stats = std::make_unique<TStatistics>();
  TStatistics* s = stats.get();
  s->OutputEncoding = 65001;
  const std::u16string a = File("a.html"), b = File("b.html"), gone = File("gone.html", false);
  AddHtml(*s, a);
  AddHtml(*s, File("style.css"), TOutputFileType::oftCSS);
  AddHtml(*s, gone);
  AddHtml(*s, b);
  const std::u16string p1 = File("p1.png");
  AddPicture(*s, p1);
  item.SetStatistics(std::move(stats));
  finder.Root = &item;

  EXPECT_EQ(Step(true, a, s, s), b);  // the style sheet and the missing file are stepped over
  EXPECT_EQ(opened_encoding, 65001u);
  EXPECT_EQ(opened_stat, s);
  EXPECT_EQ(opened_sub, s);
  EXPECT_EQ(Step(false, b, s, s), a);
  EXPECT_EQ(Step(true, b, s, s, true), p1);  // pictures when asked for

  services.dialogs.message_answers = {kIdYes};
  EXPECT_EQ(Step(true, b, s, s), a);  // the end: go on from the beginning
  ASSERT_EQ(services.Messages().size(), 1u);
  EXPECT_EQ(services.Messages()[0].Text(), msg_fmt("sReachedBound", {u"end", u"beginning"}));

  services.dialogs.calls.clear();
  services.dialogs.message_answers = {kIdNo};
  EXPECT_EQ(Step(false, a, s, s), u"");
  EXPECT_EQ(services.Messages()[0].Text(), msg_fmt("sReachedBound", {u"beginning", u"end"}));

  // A file the result does not list: offered the first file of the result.
  services.dialogs.calls.clear();
  services.dialogs.message_answers = {kIdYes};
  EXPECT_EQ(Step(false, File("other.html"), nullptr, nullptr), a);
  EXPECT_EQ(services.Messages()[0].Text(), msg("sNotInSequence"));

  // A file named as part of the result but not among its files: the same question.
  services.dialogs.calls.clear();
  services.dialogs.message_answers = {kIdNo};
  EXPECT_EQ(Step(true, File("stranger.html"), s, s), u"");
  EXPECT_EQ(services.Texts(), std::vector<std::u16string>{msg("sNotInSequence")});
}

TEST_F(ResultFilesTest, FolderResultsStepFromOneSubResultToTheNext) {
  TAggrConvOpt item;
  auto root = std::make_unique<TStatistics>();
  root->IsFolder = true;
  auto first = std::make_unique<TStatistics>();
  auto second = std::make_unique<TStatistics>();
  const std::u16string x1 = File("x1.html"), x2 = File("x2.html"), y1 = File("y1.html");
  AddHtml(*first, x1);
  AddHtml(*first, x2);
  AddHtml(*second, y1);
  TStatistics *r = root.get(), *s1 = first.get(), *s2 = second.get();
  root->SubItems.Add(std::move(first));
  root->SubItems.Add(std::move(second));
  item.SetStatistics(std::move(root));
  finder.Root = &item;

  EXPECT_EQ(Step(true, x2, r, s1), y1);
  EXPECT_EQ(opened_stat, r);
  EXPECT_EQ(opened_sub, s2);
  EXPECT_EQ(Step(false, y1, r, s2), x2);
  EXPECT_EQ(opened_sub, s1);
}

TEST_F(ResultFilesTest, WithoutAResultThereIsNothingToStepTo) {
  services.dialogs.message_answers = {kIdYes};
  EXPECT_EQ(Step(true, File("a.html"), nullptr, nullptr), u"");
  EXPECT_EQ(services.Texts(), (std::vector<std::u16string>{msg("sNotInSequence"), msg("sNoResultedFilesInProject")}));
}

}  // namespace
}  // namespace brv
