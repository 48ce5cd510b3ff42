// Opening documents in the desktop host: generated documents of growing length are
// opened in the host's window (offscreen, no add-ins) until the window has painted,
// then closed and opened again through the object model within one command, as a
// conversion of the whole document does before the options dialog can come up again.
// Then a command that changes nothing runs, as a click on a ribbon button that only
// reads does: the windows are brought in line afterwards without reading the text again.
// Prints the best of a few runs per size and the time per megabyte of unpacked
// document, which stays flat when opening is linear.
// Usage: host_open_bench --make-sample PROGRAM --work DIR [--repeats 250,500,...] [--runs N]
#include <zip.h>

#include <QApplication>
#include <QMdiSubWindow>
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

struct Timing {
  double open = std::numeric_limits<double>::max();
  double reopen = std::numeric_limits<double>::max();
  double command = std::numeric_limits<double>::max();
};

// Opens the document in a fresh window until it is painted, then opens it again.
Timing OpenOnce(const fs::path& file) {
  brv::host::HostWindow::Options options;
  options.load_add_ins = false;
  brv::host::HostWindow window(std::move(options));
  window.show();
  QApplication::processEvents();
  Timing t;
  auto t0 = Clock::now();
  window.run_command([&] { window.open_document(QString::fromStdString(file.string())); });
  if (window.views().empty()) return t;
  window.views().front()->repaint();
  QApplication::processEvents();
  t.open = SecondsSince(t0);
  t0 = Clock::now();
  window.run_command([&] {
    window.views().front()->word_document()->Close();
    window.application().Documents()->Open(brv::from_utf8(file.string()));
  });
  if (window.views().empty()) return t;
  window.views().front()->repaint();
  QApplication::processEvents();
  t.reopen = SecondsSince(t0);
  t0 = Clock::now();
  window.run_command([&] { window.views().front()->word_document()->Content()->End(); });
  t.command = SecondsSince(t0);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::map<std::string, std::string> a;
  for (int i = 1; i + 1 < argc; i += 2) a[argv[i]] = argv[i + 1];
  if (!a.count("--make-sample") || !a.count("--work")) {
    std::fprintf(stderr, "Usage: host_open_bench --make-sample PROGRAM --work DIR [--repeats 250,500,...] [--runs N]\n");
    return 2;
  }
  const fs::path work = a["--work"];
  fs::create_directories(work / "config");
  // A registry of its own: the window must not touch the user's files.
  setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
  const std::vector<int> repeats = ParseRepeats(a.count("--repeats") ? a["--repeats"] : "250,500,1000,2000,5000");
  const int runs = a.count("--runs") ? std::max(1, std::atoi(a["--runs"].c_str())) : 3;

  QApplication app(argc, argv);
  std::printf("%8s %10s %10s %12s %12s %12s\n", "repeat", "MB", "open s", "open s/MB", "reopen s", "command s");
  for (int n : repeats) {
    const fs::path doc = work / ("sample-" + std::to_string(n) + ".docx");
    if (!EnsureSample(a["--make-sample"], doc, n)) return 1;
    const double mb = UnpackedMegabytes(doc);
    Timing best;
    for (int r = 0; r < runs; ++r) {
      const Timing t = OpenOnce(doc);
      best.open = std::min(best.open, t.open);
      best.reopen = std::min(best.reopen, t.reopen);
      best.command = std::min(best.command, t.command);
    }
    if (best.open == std::numeric_limits<double>::max()) {
      std::fprintf(stderr, "%s did not open\n", doc.c_str());
      return 1;
    }
    std::printf("%8d %10.2f %10.3f %12.3f %12.3f %12.4f\n", n, mb, best.open, best.open / mb, best.reopen, best.command);
    std::fflush(stdout);
  }
  return 0;
}
