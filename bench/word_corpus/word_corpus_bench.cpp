// The object model's cost per document, measured in process over a set of real
// documents (the shared corpus) or generated ones, for profiling (callgrind) and
// timing. Never run by the tests.
//
//   word_corpus_bench MODE ROUNDS WORK_DIR INPUT...
//
// MODE "open": open and close each document; "walk": open, read what the
// conversion engine reads per paragraph and per run, close; "engine": the
// conversion engine's whole document road (open, the engine's entry point Convert
// into WORK_DIR, close). An INPUT that is a folder stands for its .docx files.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/convert.h"
#include "platform/strings.h"
#include "word/word.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::shared_ptr<word::Document> open(word::Application& app, const fs::path& input) {
  word::OpenOptions o;
  o.ReadOnly = true;
  return app.Documents()->Open(brv::from_utf8(input.string()), o);
}

// What the engine asks of each paragraph and run of the main story, its notes and
// its headers and footers.
int64_t walk_range(const std::shared_ptr<word::Range>& story) {
  int64_t sum = 0;
  auto paras = story->Paragraphs();
  for (const auto& p : paras->Enumerate()) {
    auto r = p->Range();
    sum += static_cast<int64_t>(r->Text().size());
    auto pf = r->ParagraphFormat();
    sum += static_cast<int64_t>(pf->LeftIndent() + pf->FirstLineIndent() + pf->SpaceBefore()) + pf->Alignment();
    sum += r->ListFormat()->ListType();
    sum += r->Fields()->Count() + r->Hyperlinks()->Count() + r->Bookmarks()->Count();
    if (r->Information(word::wd::wdWithInTable)) sum += r->Cells()->Count();
    for (const auto& c : r->Characters()->Enumerate()) {
      auto f = c->Font();
      sum += f->Bold() + f->Italic() + f->Underline() + static_cast<int64_t>(f->Size()) + f->Color();
      sum += static_cast<int64_t>(f->Name().size());
    }
  }
  return sum;
}

int64_t walk(word::Document& doc) {
  int64_t sum = walk_range(doc.Content());
  for (const auto& n : doc.Footnotes()->Enumerate()) sum += walk_range(n->Range());
  for (const auto& n : doc.Endnotes()->Enumerate()) sum += walk_range(n->Range());
  return sum;
}

bool convert(word::Application& app, const fs::path& input, const fs::path& output) {
  std::shared_ptr<word::Document> doc;
  try {
    doc = open(app, input);
  } catch (const word::Error&) {
    return false;
  }
  brv::ConversionRequest request;
  request.document = doc;
  request.app = &app;
  request.documentSaved = true;
  request.resultFileName = output.u16string();
  request.services.batch = true;
  brv::TOpt options;
  options.OutputEncoding = 65001;
  const brv::ConversionResult result = brv::Convert(std::move(request), options);
  doc->Close(0);
  return result.code == 0 && !result.failure;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: word_corpus_bench open|walk|engine ROUNDS WORK_DIR INPUT...\n");
    return 2;
  }
  const std::string mode = argv[1];
  const int rounds = std::max(1, std::atoi(argv[2]));
  const fs::path work = argv[3];
  fs::create_directories(work);
  std::vector<fs::path> inputs;
  for (int i = 4; i < argc; ++i) {
    if (fs::is_directory(argv[i])) {
      for (const auto& e : fs::recursive_directory_iterator(argv[i]))
        if (e.is_regular_file() && e.path().extension() == ".docx") inputs.push_back(e.path());
    } else {
      inputs.push_back(argv[i]);
    }
  }
  std::sort(inputs.begin(), inputs.end());

  word::Application app;
  int failures = 0;
  int64_t checksum = 0;
  const auto start = Clock::now();
  for (int round = 0; round < rounds; ++round) {
    for (const auto& input : inputs) {
      if (mode == "engine") {
        if (!convert(app, input, work / (input.stem().string() + ".html"))) ++failures;
        continue;
      }
      try {
        auto doc = open(app, input);
        if (mode == "walk") checksum += walk(*doc);
        doc->Close(0);
      } catch (const word::Error&) {
        ++failures;
      }
    }
  }
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  const double docs = static_cast<double>(inputs.size()) * rounds;
  std::printf("%s: %zu documents x %d rounds, %.3f s, %.3f ms per document, %.0f documents/s, %d failures (checksum %lld)\n",
              mode.c_str(), inputs.size(), rounds, s, s * 1000 / docs, docs / s, failures / rounds,
              static_cast<long long>(checksum));
  return 0;
}
