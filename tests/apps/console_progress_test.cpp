#include <gtest/gtest.h>

#include <cstdio>

#include "console_progress.h"

namespace brv {
namespace {

// The engine begins the footer's stage after the main text, though its id comes
// first: the line shows that stage and a percent that only grows.
TEST(ConsoleProgress, PercentFollowsTheStagesInTheOrderTheyBegin) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ConsoleProgress p(true, out);
  p.start_file(u"a.docx");
  p.DefineStages({u"Header", u"Footer", u"Processing main content", u"Generating stylesheet"}, {2, 2, 100, 5},
                 {7, 8, 11, 12});
  p.SetItemCount(1);
  p.SetCurrentItem(1);
  struct Step {
    int stage;       // -1: only a position
    float position;
    int percent;
    const char16_t* name;
  } steps[] = {
      {7, 0, 0, u"Header"},
      {-1, 100, 2, u"Header"},
      {11, 0, 2, u"Processing main content"},
      {-1, 50, 48, u"Processing main content"},
      {-1, 100, 94, u"Processing main content"},
      {8, 0, 94, u"Footer"},
      {-1, 100, 95, u"Footer"},
      {99, 0, 95, u""},  // a stage that was not defined
  };
  int last = 0;
  for (const Step& s : steps) {
    if (s.stage >= 0) p.SetStage(s.stage);
    if (s.position > 0) p.SetStagePosition(s.position);
    EXPECT_EQ(p.percent(), s.percent) << s.stage << " " << s.position;
    EXPECT_EQ(p.stage_name(), s.name);
    EXPECT_GE(p.percent(), last);
    last = p.percent();
  }
  // The next file starts again at nothing.
  p.start_file(u"b.docx");
  EXPECT_EQ(p.percent(), 0);
  std::fclose(out);
}

// Quiet: nothing reaches the stream, whatever the engine reports, and the questions
// asked are still kept for the run's report.
TEST(ConsoleProgress, DisabledDrawsNothingAndKeepsTheQuestions) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ConsoleProgress p(false, out);
  p.start_file(u"a.docx");
  p.DefineStages({u"Processing main content"}, {100}, {11});
  p.BeginProgress(false);
  p.SetStage(11);
  p.SetStagePosition(50);
  int answer = 0;
  p.AskQuestion(u"Overwrite?", answer);
  p.clear();
  EXPECT_EQ(std::ftell(out), 0);
  EXPECT_EQ(answer, 7);
  EXPECT_EQ(p.questions(), std::vector<std::u16string>{u"Overwrite?"});
  std::fclose(out);
}

}  // namespace
}  // namespace brv
