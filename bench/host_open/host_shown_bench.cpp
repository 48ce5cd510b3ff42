// The desktop host as the user waits for it, on a real display (run it under Xvfb):
// generated documents of growing length are opened in a shown host window (no add-ins).
// For each it prints the time from the start of opening until the document's first page
// has been painted, until the whole document is read, until the toolkit has laid it all
// out (the event loop turns freely again), and the longest time the window did not
// answer meanwhile (a timer of 10 ms that did not fire); then the return after a
// conversion: the document is saved as a copy, the copy closed and the original opened
// again in one command, as a conversion ends, and the time until the window answers
// again with the document shown; then the closing of the document, until the window
// answers again with none.
// Usage: host_shown_bench --make-sample PROGRAM --work DIR [--repeats 417,1250,5000] [--runs N]
#include <zip.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "bench_util.h"
#include "host/document_view.h"
#include "host/host_window.h"
#include "platform/strings.h"

namespace {

namespace fs = std::filesystem;
using brv::bench::Clock;
using brv::bench::EnsureSample;
using brv::bench::ParseRepeats;
using brv::bench::SecondsSince;
using brv::bench::UnpackedMegabytes;

// The longest time between two turns of the event loop, seen by a 10 ms timer.
class Responsiveness : public QObject {
 public:
  Responsiveness() {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, [this] {
      const auto now = Clock::now();
      const double gap = std::chrono::duration<double>(now - last_).count();
      if (std::getenv("BRV_TRACE_GAPS") && gap > 0.1)
        std::fprintf(stderr, "gap %.3f s ending at %.3f s (clock %.3f)\n", gap,
                     std::chrono::duration<double>(now - start_).count(),
                     std::chrono::duration<double>(now.time_since_epoch()).count());
      longest_ = std::max(longest_, gap);
      last_ = now;
    });
  }
  void start() {
    longest_ = 0;
    last_ = start_ = Clock::now();
    timer_.start();
  }
  double stop() {
    timer_.stop();
    return std::max(longest_, std::chrono::duration<double>(Clock::now() - last_).count());
  }

 private:
  QTimer timer_;
  Clock::time_point last_, start_;
  double longest_ = 0;
};

// Notes when a document view has first been painted (its viewport, seen by the application).
class PaintWatch : public QObject {
 public:
  bool painted = false;
  Clock::time_point when;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted && watched->parent() &&
        qobject_cast<brv::host::DocumentView*>(watched->parent())) {
      painted = true;
      when = Clock::now();
    }
    return false;
  }
};

void AppFilter(QObject* filter, bool on) {
  if (on) QApplication::instance()->installEventFilter(filter);
  else QApplication::instance()->removeEventFilter(filter);
}

struct Timing {
  double first_page = std::numeric_limits<double>::max();
  double whole = std::numeric_limits<double>::max();
  double laid_out = std::numeric_limits<double>::max();
  double longest_gap = std::numeric_limits<double>::max();
  double back = std::numeric_limits<double>::max();
  double back_gap = std::numeric_limits<double>::max();
  double closed = std::numeric_limits<double>::max();
  double close_gap = std::numeric_limits<double>::max();
  bool same_view = false;
};

Timing OpenOnce(const fs::path& file, const fs::path& work) {
  brv::host::HostWindow::Options options;
  options.load_add_ins = false;
  brv::host::HostWindow window(std::move(options));
  window.resize(1100, 760);
  window.show();
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  Timing t;
  Responsiveness answers;
  PaintWatch watch;
  AppFilter(&watch, true);
  const auto t0 = Clock::now();
  answers.start();
  window.run_command([&] { window.open_document(QString::fromStdString(file.string())); });
  if (window.views().empty()) return t;
  brv::host::DocumentView* view = window.views().front();
  while (!watch.painted && SecondsSince(t0) < 120) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  AppFilter(&watch, false);
  t.first_page = std::chrono::duration<double>(watch.when - t0).count();
  while (view->loading() && SecondsSince(t0) < 300) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  t.whole = SecondsSince(t0);
  // The toolkit goes on laying the text out in steps after it is all there: until the
  // event loop turns freely again (no 10 ms tick late by more than 50 ms for half a second).
  {
    auto calm_since = Clock::now();
    auto last = Clock::now();
    while (SecondsSince(calm_since) < 0.5 && SecondsSince(t0) < 300) {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
      if (SecondsSince(last) > 0.06) calm_since = Clock::now();
      last = Clock::now();
    }
    t.laid_out = std::chrono::duration<double>(calm_since - t0).count();
  }
  t.longest_gap = answers.stop();

  // A conversion's end: the copy it converted is closed, the user's document opened again.
  const fs::path copy = work / "copy.docx";
  Clock::time_point t1;
  window.run_command([&] {
    // The conversion's copy: the document saved under another name, then converted.
    auto document = view->word_document();
    document->SaveAs(brv::from_utf8(copy.string()));
    t1 = Clock::now();
    answers.start();
    document->Close();
    window.application().Documents()->Open(brv::from_utf8(file.string()));
  });
  QApplication::processEvents();
  t.back = SecondsSince(t1);
  t.back_gap = answers.stop();
  t.same_view = window.views().size() == 1 && window.views().front() == view;
  fs::remove(copy);

  // Closing it: until the window answers again with no document.
  const auto t2 = Clock::now();
  answers.start();
  window.run_command([&] { window.close_document(window.views().front()->word_document()); });
  while (!window.views().empty() && SecondsSince(t2) < 60) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  QApplication::processEvents();
  t.closed = SecondsSince(t2);
  t.close_gap = answers.stop();
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> a;
  for (int i = 1; i + 1 < argc; i += 2) a[argv[i]] = argv[i + 1];
  if (!a.count("--make-sample") || !a.count("--work")) {
    std::fprintf(stderr, "Usage: host_shown_bench --make-sample PROGRAM --work DIR [--repeats 417,1250,5000] [--runs N]\n");
    return 2;
  }
  const fs::path work = fs::absolute(a["--work"]);
  fs::create_directories(work / "config");
  setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
  const std::vector<int> repeats = ParseRepeats(a.count("--repeats") ? a["--repeats"] : "417,1250,5000");
  const int runs = a.count("--runs") ? std::max(1, std::atoi(a["--runs"].c_str())) : 3;

  QApplication app(argc, argv);
  std::printf("%8s %8s %12s %10s %12s %12s %10s %10s %10s %10s\n", "repeat", "MB", "first page s", "whole s",
              "laid out s", "longest gap", "back s", "back gap", "closed s", "close gap");
  for (int n : repeats) {
    const fs::path doc = work / ("sample-" + std::to_string(n) + ".docx");
    if (!EnsureSample(a["--make-sample"], doc, n)) return 1;
    const double mb = UnpackedMegabytes(doc);
    Timing best;
    bool same_view = true;
    for (int r = 0; r < runs; ++r) {
      const Timing t = OpenOnce(doc, work);
      best.first_page = std::min(best.first_page, t.first_page);
      best.whole = std::min(best.whole, t.whole);
      best.laid_out = std::min(best.laid_out, t.laid_out);
      best.longest_gap = std::min(best.longest_gap, t.longest_gap);
      best.back = std::min(best.back, t.back);
      best.back_gap = std::min(best.back_gap, t.back_gap);
      best.closed = std::min(best.closed, t.closed);
      best.close_gap = std::min(best.close_gap, t.close_gap);
      same_view = same_view && t.same_view;
    }
    std::printf("%8d %8.1f %12.2f %10.2f %12.2f %12.3f %10.2f %10.3f %10.2f %10.3f%s\n", n, mb, best.first_page,
                best.whole, best.laid_out, best.longest_gap, best.back, best.back_gap, best.closed, best.close_gap,
                same_view ? "" : "  (the view was made again)");
    std::fflush(stdout);
  }
  return 0;
}
