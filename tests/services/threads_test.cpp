/*
 * Runs four threads that each log 200 item states and messages, move a progress sink between its
 * stages and poll the shared abort request, to show these objects take calls from several threads
 * at once. Each iteration adds two view lines, so 4 * 200 * 2 = 1600 are expected, and the abort
 * request set by thread 0 at i == 100 must afterwards be seen by the sink.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "services/conversion_log.h"
#include "services/local_progress.h"
#include "services/request_events.h"

namespace brv {

namespace {
struct CountingView : ILogView {
  std::atomic<int> lines{0};
  void AddLine(const std::u16string&, int, const void*) override { ++lines; }
};
}  // namespace

TEST(Threads, LoggerAndLocalSinkTakeCallsFromSeveralThreads) {
  TConversionLogger log;
  CountingView view;
  log.SetLogView(&view);
  TIntfProgressIndicator sink;
  sink.DefineStages({u"a", u"b"}, {1, 1}, {1, 2});
  sink.BeginProgress(false);
  // The shared request object is created before any thread polls it and closed only after all have
  // joined.
  RequestEvents::interactive()->create();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        log.LogItemState(nullptr, i % 7, u"file", false);
        log.LogMessage(u"line %s", 0, true);
        sink.SetStage(1 + (i % 2));
        sink.SetStagePosition(static_cast<float>(i % 100));
        sink.SetActionText(u"text");
        int code = 0;
        CheckAbortState(*RequestEvents::interactive(), code);
        if (t == 0 && i == 100) RequestEvents::interactive()->set_abort_request();
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(view.lines.load(), 4 * 200 * 2);
  bool requested = false;
  sink.IsAbortRequested(requested);
  EXPECT_TRUE(requested);
  RequestEvents::interactive()->close();
  sink.EndProgress();
}

}  // namespace brv
