// Conversion benchmark (run by bench/run.sh, never by the tests):
//  1. the whole corpus in one `brenvolta convert` run: documents per second;
//  2. a generated document at 1x, 10x and 100x length, converted through the add-in's
//     Convert in this process: the time ratio (linear growth expected);
//  3. peak memory of a `brenvolta convert` run of each generated document against its
//     uncompressed XML; where a corpus document's time goes (object model, Convert in
//     process, the whole client run);
//  4. with --mammoth DIR (a folder holding node_modules/mammoth): the same files through
//     mammoth.convertToHtml in one node process, side by side;
//  5. with --baseline PROGRAM (another build's brenvolta): its corpus runs taking turns
//     with this build's, and the ratio of the two.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "addin/interfaces/automation_server.h"
#include "addin/interfaces/identities.h"
#include "platform/com/activation.h"
#include "platform/com/addin_framework.h"
#include "platform/strings.h"
#include "word/package/part_cache.h"
#include "word/word.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct ChildRun {
  int exit_code = -1;
  double seconds = 0;
  long peak_kib = 0;
};

// `config`, when given, is the child's XDG_CONFIG_HOME (its own registry of add-ins).
ChildRun run_child(const std::vector<std::string>& args, const fs::path& log, const fs::path& config = {}) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  std::vector<std::string> env_copy;
  for (char** e = environ; *e; ++e)
    if (config.empty() || !std::string_view(*e).starts_with("XDG_CONFIG_HOME=")) env_copy.emplace_back(*e);
  if (!config.empty()) env_copy.push_back("XDG_CONFIG_HOME=" + config.string());
  std::vector<char*> envp;
  for (auto& e : env_copy) envp.push_back(e.data());
  envp.push_back(nullptr);
  ChildRun r;
  const auto start = Clock::now();
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return r;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) == pid) {
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.peak_kib = usage.ru_maxrss;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return r;
}

// The uncompressed size of a package's XML parts.
std::uint64_t xml_bytes(const fs::path& docx) {
  int error = 0;
  zip_t* z = zip_open(docx.c_str(), ZIP_RDONLY, &error);
  if (!z) return 0;
  std::uint64_t total = 0;
  const zip_int64_t n = zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    const std::string name = st.name ? st.name : "";
    if (name.ends_with(".xml") || name.ends_with(".rels")) total += st.size;
  }
  zip_close(z);
  return total;
}

// The add-in loaded as the client loads it; Convert timed in this process.
class InProcessConverter {
 public:
  InProcessConverter() {
    app_ = std::make_shared<word::Application>();
    app_->settings().part_cache = std::make_shared<word::pkg::PartCache>();  // as the batch client has
    auto application = brv::com::make_object<brv::com::HostApplication>(
        u"Word", brv::kWordApplicationTypeKey, app_, std::vector<brv::com::Guid>{brv::IID_WordApplication});
    host_ = std::make_unique<brv::com::AddInHost>(u"Word", brv::com::ComPtr<brv::com::IDispatch>(application.get()));
    host_->load(brv::kServerProgId);
    host_->startup_complete();
    server_ = host_->add_in_object(brv::kServerProgId).query<brv::IAutomationServer>();
  }
  ~InProcessConverter() {
    server_.reset();
    host_->shutdown();
  }
  bool ok() const { return static_cast<bool>(server_); }

  // Seconds of one Convert, or a negative number when it failed.
  double convert(const fs::path& input, const fs::path& output) {
    std::vector<std::uint8_t> bytes{0xFF, 0xFE};
    for (char16_t c : std::u16string(u"[OPTIONS]\r\n")) {
      bytes.push_back(static_cast<std::uint8_t>(c));
      bytes.push_back(0);
    }
    brv::com::Variant options = brv::com::Variant::from_bytes(bytes);
    std::int32_t result = -1;
    const auto start = Clock::now();
    server_->Convert(brv::from_utf8(input.string()), brv::from_utf8(output.string()), options, nullptr, &result);
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    return result == 0 ? s : -1;
  }

 private:
  std::shared_ptr<word::Application> app_;
  std::unique_ptr<brv::com::AddInHost> host_;
  brv::com::ComPtr<brv::IAutomationServer> server_;
};

constexpr int kCorpusRuns = 5;

struct StageTimes {
  int documents = 0;
  double open_close = 0, convert = 0;  // seconds, summed over the documents
};

// The corpus documents that convert, each opened and closed in the object model, then
// converted through the add-in, all in this process; each measured as the best of three.
StageTimes corpus_stages(const std::vector<fs::path>& corpus, const fs::path& out) {
  StageTimes st;
  fs::create_directories(out);
  InProcessConverter converter;
  if (!converter.ok()) return st;
  word::Application app;
  app.settings().part_cache = std::make_shared<word::pkg::PartCache>();
  for (const auto& doc : corpus) {
    double open_close = 1e9, convert = 1e9;
    bool ok = true;
    for (int r = 0; r < 3 && ok; ++r) {
      const auto start = Clock::now();
      try {
        word::OpenOptions o;
        o.ReadOnly = true;
        o.AddToRecentFiles = false;
        auto d = app.Documents()->Open(brv::from_utf8(doc.string()), o);
        d->Close(0);
      } catch (const std::exception&) {
        ok = false;
        break;
      }
      open_close = std::min(open_close, std::chrono::duration<double>(Clock::now() - start).count());
      const double s = converter.convert(doc, out / (doc.stem().string() + "-" + std::to_string(st.documents) + ".html"));
      if (s < 0) ok = false;
      convert = std::min(convert, s);
    }
    if (!ok) continue;
    ++st.documents;
    st.open_close += open_close;
    st.convert += convert;
  }
  return st;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct MammothResult {
  bool ran = false;
  double seconds = 0;       // the conversions alone, timed inside node
  double whole_seconds = 0; // the whole node process: start, require, conversions
  int documents = 0, failures = 0;
};

// All files in one node process; node prints "<seconds> <converted> <failed>".
MammothResult run_mammoth(const fs::path& mammoth_dir, const std::vector<fs::path>& files, const fs::path& work) {
  MammothResult m;
  const fs::path script = work / "mammoth_bench.js";
  const fs::path list = work / "mammoth_files.txt";
  {
    std::ofstream out(list);
    for (const auto& f : files) out << f.string() << "\n";
  }
  std::ofstream(script) << "const mammoth = require(" << fs::absolute(mammoth_dir / "node_modules" / "mammoth") << ");\n"
                        << R"(const fs = require('fs');
const files = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(Boolean);
(async () => {
  let ok = 0, failed = 0;
  const start = process.hrtime.bigint();
  for (const f of files) {
    try { const r = await mammoth.convertToHtml({path: f}); if (r.value.length >= 0) ok++; } catch (e) { failed++; }
  }
  const s = Number(process.hrtime.bigint() - start) / 1e9;
  fs.writeFileSync(process.argv[3], `${s} ${ok} ${failed}\n`);
})();
)";
  const fs::path result = work / "mammoth_result.txt";
  fs::remove(result);
  const ChildRun r = run_child({"node", script.string(), list.string(), result.string()}, work / "mammoth.log");
  std::ifstream in(result);
  if (r.exit_code == 0 && (in >> m.seconds >> m.documents >> m.failures)) m.ran = true;
  m.whole_seconds = r.seconds;
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> a;
  for (int i = 1; i + 1 < argc; i += 2) a[argv[i]] = argv[i + 1];
  for (const char* required : {"--brenvolta", "--make-sample", "--corpus", "--work"}) {
    if (!a.count(required)) {
      std::cerr << "Usage: conversion_bench --brenvolta PROGRAM --make-sample PROGRAM --corpus DIR --work DIR"
                   " [--mammoth DIR] [--baseline PROGRAM] [--options FILE]\n";
      return 2;
    }
  }
  const fs::path work = a["--work"];
  fs::create_directories(work);
  const fs::path log = work / "runs.log";

  // ---- 1. The corpus in one run ----
  std::vector<fs::path> corpus;
  for (const auto& e : fs::recursive_directory_iterator(a["--corpus"])) {
    if (e.is_regular_file() && e.path().extension() == ".docx") corpus.push_back(e.path());
  }
  std::sort(corpus.begin(), corpus.end());
  // Runs into fresh folders; the median counts (the machine may be shared). With a
  // baseline program its runs take turns with these, so both meet the same load.
  const bool baseline = a.count("--baseline") > 0;
  std::vector<ChildRun> corpus_runs, baseline_runs;
  auto corpus_once = [&](const std::string& program, const std::string& name, const fs::path& config) {
    const fs::path out = work / ("corpus-out-" + name);
    fs::remove_all(out);
    std::vector<std::string> args{program, "convert", "--quiet", "--output-dir", out.string()};
    // The same options for both programs, e.g. to compare them on work both do.
    if (a.count("--options")) args.insert(args.end(), {"--options", a["--options"]});
    for (const auto& f : corpus) args.push_back(f.string());
    return run_child(args, log, config);
  };
  for (int run = 0; run < kCorpusRuns; ++run) {
    if (baseline) baseline_runs.push_back(corpus_once(a["--baseline"], "baseline-" + std::to_string(run), work / "config-baseline"));
    corpus_runs.push_back(corpus_once(a["--brenvolta"], std::to_string(run), {}));
  }
  auto by_time = [](const ChildRun& x, const ChildRun& y) { return x.seconds < y.seconds; };
  std::sort(corpus_runs.begin(), corpus_runs.end(), by_time);
  const ChildRun corpus_run = corpus_runs[corpus_runs.size() / 2];
  std::printf("Corpus: %zu documents in one brenvolta run: %.2f s, %.1f documents/s, peak %ld KiB, exit %d"
              " (median of %d runs, %.2f to %.2f s)\n",
              corpus.size(), corpus_run.seconds, corpus.size() / std::max(corpus_run.seconds, 1e-9),
              corpus_run.peak_kib, corpus_run.exit_code, kCorpusRuns, corpus_runs.front().seconds,
              corpus_runs.back().seconds);
  if (baseline) {
    std::sort(baseline_runs.begin(), baseline_runs.end(), by_time);
    const ChildRun b = baseline_runs[baseline_runs.size() / 2];
    std::printf("Baseline %s, runs taking turns with the above: %.2f s, %.1f documents/s, peak %ld KiB, exit %d"
                " (median of %d runs, %.2f to %.2f s); this build takes %.3f times its time\n",
                a["--baseline"].c_str(), b.seconds, corpus.size() / std::max(b.seconds, 1e-9), b.peak_kib, b.exit_code,
                kCorpusRuns, baseline_runs.front().seconds, baseline_runs.back().seconds,
                corpus_run.seconds / std::max(b.seconds, 1e-9));
  }

  // ---- 2. and 3. Generated documents at 1x, 10x, 100x ----
  const int sizes[] = {1, 10, 100};
  std::vector<fs::path> generated;
  for (int n : sizes) {
    const fs::path doc = work / ("sample-" + std::to_string(n) + "x.docx");
    if (run_child({a["--make-sample"], "--repeat", std::to_string(n), doc.string()}, log).exit_code != 0) {
      std::cerr << "make-sample failed; see " << log << "\n";
      return 1;
    }
    generated.push_back(doc);
  }
  // Measured before this process grows: a child's peak counts the memory of the process
  // that started it. A run that only prints the version gives the program's own floor.
  const ChildRun floor_run = run_child({a["--brenvolta"], "--version"}, log);
  std::printf("Peak memory of a brenvolta run against the uncompressed XML (program floor %ld KiB):\n",
              floor_run.peak_kib);
  std::vector<long> peaks;
  std::vector<std::uint64_t> xml;
  for (std::size_t i = 0; i < generated.size(); ++i) {
    const ChildRun r = run_child({a["--brenvolta"], "convert", "--quiet", "--output-dir", (work / "mem-out").string(),
                                  generated[i].string()},
                                 log);
    peaks.push_back(r.peak_kib);
    xml.push_back(xml_bytes(generated[i]));
    std::printf("  %4dx: XML %8.1f KiB, peak %8ld KiB, above the floor %8ld KiB (%.1f times the XML), exit %d\n",
                sizes[i], xml[i] / 1024.0, r.peak_kib, r.peak_kib - floor_run.peak_kib,
                (r.peak_kib - floor_run.peak_kib) * 1024.0 / std::max<std::uint64_t>(xml[i], 1), r.exit_code);
  }
  const double growth = (peaks[2] - peaks[0]) * 1024.0 / std::max<double>(1.0, double(xml[2]) - double(xml[0]));
  std::printf("  growth from 1x to 100x: %.1f bytes of memory per byte of XML (target: under 10)\n", growth);

  std::vector<double> times;
  {
    InProcessConverter converter;
    if (!converter.ok()) {
      std::cerr << "the add-in did not load\n";
      return 1;
    }
    for (std::size_t i = 0; i < generated.size(); ++i) {
      // Small documents are timed several times; the median counts.
      const int repeats = sizes[i] == 1 ? 21 : sizes[i] == 10 ? 7 : 3;
      std::vector<double> runs;
      for (int r = 0; r < repeats; ++r) {
        const double s = converter.convert(generated[i], work / ("scaled-" + std::to_string(sizes[i]) + "x.html"));
        if (s < 0) {
          std::cerr << "conversion of " << generated[i] << " failed\n";
          return 1;
        }
        runs.push_back(s);
      }
      times.push_back(median(runs));
    }
  }
  std::printf("Length scaling (Convert in process, median):\n");
  for (std::size_t i = 0; i < generated.size(); ++i) {
    std::printf("  %4dx: %9.2f ms  ratio to 1x: %7.1f\n", sizes[i], times[i] * 1000, times[i] / times[0]);
  }
  std::printf("  100x/10x ratio: %.1f (linear: 10; the 100x target is at most about 110x the 1x time)\n",
              times[2] / times[1]);

  // ---- Where a corpus document's time goes ----
  {
    const StageTimes st = corpus_stages(corpus, work / "stage-out");
    if (st.documents > 0) {
      const double per_run = corpus_run.seconds / corpus.size();
      std::printf("Per corpus document (%d converted in this process; the run's figure is the median above):\n",
                  st.documents);
      std::printf("  open and close in the object model:        %7.3f ms\n", st.open_close / st.documents * 1000);
      std::printf("  Convert through the add-in, in process:    %7.3f ms (engine, options and batch entry: %.3f ms)\n",
                  st.convert / st.documents * 1000, (st.convert - st.open_close) / st.documents * 1000);
      std::printf("  brenvolta convert, all in:                 %7.3f ms (process start and end, client: %.3f ms)\n",
                  per_run * 1000, per_run * 1000 - st.convert / st.documents * 1000);
    }
  }

  // ---- 4. mammoth side by side ----
  if (!a.count("--mammoth")) {
    std::printf("mammoth: skipped (node or npm not available, or its install failed)\n");
    return 0;
  }
  std::vector<MammothResult> mammoth_runs;
  for (int run = 0; run < kCorpusRuns; ++run) {
    const MammothResult r = run_mammoth(a["--mammoth"], corpus, work);
    if (r.ran) mammoth_runs.push_back(r);
  }
  std::sort(mammoth_runs.begin(), mammoth_runs.end(),
            [](const MammothResult& x, const MammothResult& y) { return x.seconds < y.seconds; });
  const MammothResult m = mammoth_runs.empty() ? MammothResult() : mammoth_runs[mammoth_runs.size() / 2];
  if (!m.ran) {
    std::printf("mammoth: failed to run; see %s\n", (work / "mammoth.log").c_str());
    return 0;
  }
  const double ours = corpus.size() / std::max(corpus_run.seconds, 1e-9);
  const double theirs = m.documents / std::max(m.seconds, 1e-9);
  std::printf("mammoth (one node process, same corpus): %d converted, %d failed, %.2f s, %.1f documents/s"
              " (median of %zu runs)\n",
              m.documents, m.failures, m.seconds, theirs, mammoth_runs.size());
  std::printf("Throughput: brenvolta %.1f documents/s vs mammoth %.1f documents/s: %.2fx (target: at least 20x)\n",
              ours, theirs, ours / std::max(theirs, 1e-9));
  // The line above counts brenvolta's process start but not node's; this one counts
  // both whole processes, as a user running either program over the corpus sees them.
  std::vector<double> wholes;
  for (const MammothResult& r : mammoth_runs) wholes.push_back(r.whole_seconds);
  const double theirs_whole = m.documents / std::max(median(wholes), 1e-9);
  std::printf("Whole runs, process start on both sides: brenvolta %.1f documents/s vs mammoth %.1f documents/s:"
              " %.2fx\n",
              ours, theirs_whole, ours / std::max(theirs_whole, 1e-9));
  const MammothResult big = run_mammoth(a["--mammoth"], {generated[2]}, work);
  if (big.ran) {
    std::printf("The 100x document: brenvolta %.2f ms (in process) vs mammoth %.2f ms\n", times[2] * 1000,
                big.seconds * 1000);
  }
  return 0;
}
