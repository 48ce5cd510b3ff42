#include <gtest/gtest.h>

#include "platform/app_data.h"
#include "platform/strings.h"
#include "base/exceptions.h"
#include "services/language_manager.h"
#include "services/local_progress.h"
#include "base/messages.h"
#include "services/progress.h"
#include "services/request_events.h"

namespace brv {
namespace {

// A sink that records what reaches it.
struct RecordingSink : TIntfProgressIndicator {
  std::vector<std::u16string> texts;
  std::vector<float> positions;
  std::vector<std::u16string> names;
  std::vector<float> weights;
  std::vector<int> ids;
  SinkResult SetActionText(const std::u16string& t) override { return texts.push_back(t), kSinkOk; }
  SinkResult SetStagePosition(float p) override { return positions.push_back(p), kSinkOk; }
  SinkResult DefineStages(const std::vector<std::u16string>& n, const std::vector<float>& w,
                          const std::vector<int>& i) override {
    names = n;
    weights = w;
    ids = i;
    return kSinkOk;
  }
};

struct FakeView : IProgressView {
  int batch_answer = 6;
  int asked = 0;
  ProgressDisplay last;
  void Show(bool) override {}
  void Close() override {}
  void Refresh(const ProgressDisplay& d) override { last = d; }
  void ShowFiles(const std::u16string&, const std::u16string&) override {}
  void ShowHeader(const std::u16string&) override {}
  int AskYesNo(const std::u16string&) override { return ++asked, 6; }
  int AskBatch(const std::u16string&) override { return ++asked, batch_answer; }
};

}  // namespace

TEST(ProgressIndicator, StagesAreSentWithTheirWeightsInIdOrder) {
  auto sink = std::make_shared<RecordingSink>();
  TProgressIndicator p(sink);
  p.SetStages(u"in.docx", u"out.html", StageBit(12) | StageBit(3) | StageBit(11) | StageBit(4));
  EXPECT_EQ(sink->names, (std::vector<std::u16string>{u"Pictures and Text Boxes", u"Deleting floating pics",
                                                      u"Processing main content", u"Generating stylesheet"}));
  EXPECT_EQ(sink->weights, (std::vector<float>{5, 5, 100, 5}));
  EXPECT_EQ(sink->ids, (std::vector<int>{3, 4, 11, 12}));
  EXPECT_FALSE(p.HasStageContext());
}

TEST(ProgressIndicator, StageCaptionsFollowTheTranslation) {
  // The captions are kept between documents: a new translation must still show.
  auto sink = std::make_shared<RecordingSink>();
  TProgressIndicator p(sink);
  p.SetStages(u"in.docx", u"out.html", StageBit(11));
  EXPECT_EQ(sink->names, std::vector<std::u16string>{u"Processing main content"});
  set_translation({{"sProcessingmaincontent", u"Hauptinhalt"}});
  p.SetStages(u"in.docx", u"out.html", StageBit(11));
  EXPECT_EQ(sink->names, std::vector<std::u16string>{u"Hauptinhalt"});
  EXPECT_EQ(StageCaption(11), u"Hauptinhalt");
  clear_translation();
  EXPECT_EQ(StageCaption(11), u"Processing main content");
}

TEST(ProgressIndicator, TheWindowCaptionFollowsTheTranslation) {
  set_translation({{"sDHTConvProgress", u"Fortschritt"}});
  TIntfProgressIndicator german;
  clear_translation();
  EXPECT_EQ(german.Display().WindowCaption, u"Fortschritt");
  TIntfProgressIndicator english;
  EXPECT_EQ(english.Display().WindowCaption, u"Brenvolta conversion progress...");
}

TEST(ProgressIndicator, ActionTextsAndPositionsAreThrottledIndependently) {
  auto sink = std::make_shared<RecordingSink>();
  std::uint32_t now = 1000;
  TProgressIndicator p(sink, [&] { return now; });
  p.SetActionText(u"one");
  EXPECT_EQ(sink->texts, (std::vector<std::u16string>{u"one"}));
  now = 1050;
  p.SetActionText(u"two");
  now = 1200;
  p.SetActionText(u"three");  // exactly 200 ms: still held back
  EXPECT_EQ(sink->texts.size(), 1u);
  now = 1201;
  p.SetPosition(10);  // flushes the pending text first
  EXPECT_EQ(sink->texts, (std::vector<std::u16string>{u"one", u"three"}));
  EXPECT_EQ(sink->positions, (std::vector<float>{10}));
  p.BeginStage(11, u"main");
  EXPECT_EQ(sink->texts.back(), u"main");
  EXPECT_EQ(sink->positions.back(), 0);
  now = 0xFFFFFFF0u;  // the tick counter wraps without harm
  p.SetPosition(20);
  EXPECT_EQ(sink->positions.back(), 20);
}

// A text made on demand is made once, only when shown, and is the last one set:
// a plain text set after it or a stage's caption replaces it.
TEST(ProgressIndicator, MadeActionTextIsMadeOnlyWhenShown) {
  static int made = 0;
  made = 0;
  const TProgressIndicator::TextMaker make = [](const char* name, int number) {
    ++made;
    return from_utf8(std::string(name) + " " + std::to_string(number));
  };
  auto sink = std::make_shared<RecordingSink>();
  std::uint32_t now = 1000;
  TProgressIndicator p(sink, [&] { return now; });
  p.SetActionText(make, "para", 1);
  EXPECT_EQ(sink->texts, (std::vector<std::u16string>{u"para 1"}));
  now = 1100;
  p.SetActionText(make, "para", 2);
  p.SetActionText(make, "para", 3);
  EXPECT_EQ(made, 1);
  now = 1300;
  p.SetPosition(5);
  EXPECT_EQ(sink->texts, (std::vector<std::u16string>{u"para 1", u"para 3"}));
  EXPECT_EQ(made, 2);
  now = 1400;
  p.SetActionText(make, "para", 4);
  p.SetActionText(u"plain");
  now = 1600;
  p.SetPosition(6);
  EXPECT_EQ(sink->texts.back(), u"plain");
  now = 1700;
  p.SetActionText(make, "para", 5);
  p.BeginStage(11, u"main");
  now = 2000;
  p.SetPosition(7);
  EXPECT_EQ(sink->texts.back(), u"main");
  EXPECT_EQ(made, 2);
}

TEST(ProgressIndicator, QuestionWhileAbortPendingIsAnsweredNoThenRaises) {
  auto& events = *RequestEvents::interactive();
  events.create();
  events.set_abort_request();
  TProgressIndicator p(nullptr);
  EXPECT_TRUE(p.HasLocalSink());
  int answer = 0;
  EXPECT_EQ(p.Sink().AskQuestion(u"Continue?", answer), kSinkOk);
  EXPECT_EQ(answer, 7);
  EXPECT_THROW(p.AskQuestion(u"Continue?"), EUserCancelException);
  events.close();
}

TEST(LocalProgress, StagePercentagesAndOverallProgress) {
  TIntfProgressIndicator s;
  ASSERT_EQ(s.DefineStages({u"a", u"b", u"c"}, {5, 100, 5}, {1, 2, 3}), kSinkOk);
  EXPECT_NEAR(s.StagePercents()[0], 4.545, 0.001);
  EXPECT_NEAR(s.StagePercents()[1], 90.909, 0.001);
  EXPECT_EQ(s.DefineStages({u"a"}, {0}, {1}), kSinkFail);

  std::uint32_t now = 1000;
  auto view = std::make_shared<FakeView>();
  TIntfProgressIndicator w(view, [&] { return now; });
  w.SetCaption(u"Converting");
  w.SetItemCount(2);
  w.DefineStages({u"first", u"second"}, {1, 1}, {7, 8});
  w.BeginProgress(false);
  w.SetStage(7);
  w.SetStage(8);
  w.SetStagePosition(50);
  EXPECT_FLOAT_EQ(w.OverallBase(), 25);
  auto d = w.Display();
  EXPECT_FLOAT_EQ(d.Overall, 37.5);
  EXPECT_EQ(d.WindowCaption, u"{37.50%} - Converting");
  EXPECT_EQ(d.CurrentAction, u"second (50.00%)");
  EXPECT_EQ(d.OverallText, u"Overall progress, approx. (37.50%)");
  EXPECT_EQ(view->last.WindowCaption, u"{37.50%} - Converting");
  w.SetCurrentItem(2);
  EXPECT_FLOAT_EQ(w.OverallBase(), 50);
  EXPECT_EQ(w.CurrentStage(), -1);
  w.EndProgress();
  EXPECT_EQ(w.EndProgress(), kSinkFail);
}

TEST(LocalProgress, NestingAndStartEvent) {
  TIntfProgressIndicator w;
  w.BeginProgress(true);
  w.BeginProgress(true);
  EXPECT_TRUE(w.IsShown());
  w.EndProgress();
  EXPECT_TRUE(w.IsShown()) << "closes only at the matching end";
  w.EndProgress();
  EXPECT_FALSE(w.IsShown());
  TIntfProgressIndicator refused;
  refused.OnStart = [] { return false; };
  refused.BeginProgress(false);
  EXPECT_FALSE(refused.IsShown());
}

TEST(LocalProgress, RedrawRule) {
  std::uint32_t now = 1000;
  TIntfProgressIndicator w(nullptr, [&] { return now; });
  w.DefineStages({u"s"}, {1}, {1});
  w.SetStage(1);
  w.SetStagePosition(10);
  ASSERT_FLOAT_EQ(w.LastPosition(), 10);
  int before = w.RedrawCount();
  now += 1000;
  w.SetStagePosition(10.005f);
  EXPECT_EQ(w.RedrawCount(), before) << "too small a change";
  w.SetStagePosition(10.5f);
  EXPECT_EQ(w.RedrawCount(), before + 1) << "more than 0.4 is drawn at once";
  w.SetStagePosition(10.7f);
  EXPECT_EQ(w.RedrawCount(), before + 1) << "within 200 ms";
  now += 201;
  w.SetStagePosition(10.7f);
  EXPECT_EQ(w.RedrawCount(), before + 2);
}

TEST(LocalProgress, BatchQuestionsRememberToAllAnswersAndAbort) {
  auto view = std::make_shared<FakeView>();
  TIntfProgressIndicator w(view);
  w.SetBatchMode(true);
  w.BeginProgress(false);
  view->batch_answer = 10;  // Yes to All
  int answer = 0;
  w.AskQuestion(u"Overwrite?", answer);
  EXPECT_EQ(answer, 6);
  w.AskQuestion(u"Overwrite again?", answer);
  EXPECT_EQ(answer, 6);
  EXPECT_EQ(view->asked, 1) << "no second dialog after Yes to All";

  auto& events = *RequestEvents::interactive();
  events.create();
  TIntfProgressIndicator v(view);
  v.SetBatchMode(true);
  v.BeginProgress(false);
  view->batch_answer = 3;  // Abort
  v.AskQuestion(u"Q", answer);
  EXPECT_EQ(answer, 7);
  EXPECT_TRUE(events.get(reAbort)->is_set());
  bool requested = false;
  v.IsAbortRequested(requested);
  EXPECT_TRUE(requested);
  std::u16string header;
  v.GetHeaderText(header);
  EXPECT_EQ(header, u"Aborting the process...");
  // Lifting the request resets the events and lets a paused run go on.
  v.SetAbortRequest(false);
  EXPECT_FALSE(events.get(reAbort)->is_set());
  EXPECT_TRUE(events.get(reRun)->is_set());
  v.TogglePause();
  EXPECT_FALSE(events.get(reRun)->is_set());
  v.TogglePause();
  EXPECT_TRUE(events.get(reRun)->is_set());
  // A time-out already signalled keeps the abort from being set.
  events.get(reTimeout)->set();
  v.SetAbortRequest(true);
  EXPECT_FALSE(events.get(reAbort)->is_set());
  events.close();
  EXPECT_EQ(FormatDuration(std::chrono::hours(25) + std::chrono::seconds(61)), u"25:01:01");
}

}  // namespace brv
