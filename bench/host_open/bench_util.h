#pragma once
// What the two host benches share: the clock, the samples they open, their unpacked size and the
// --repeats list.
#include <QProcess>
#include <QString>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace brv::bench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The document's unpacked size: what the object model reads.
inline double UnpackedMegabytes(const std::filesystem::path& file) {
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
  if (!archive) return 0;
  zip_uint64_t bytes = 0;
  const zip_int64_t entries = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) == 0) bytes += st.size;
  }
  zip_close(archive);
  return static_cast<double>(bytes) / 1e6;
}

// "417,1250,5000": the positive numbers of the list.
inline std::vector<int> ParseRepeats(const std::string& text) {
  std::vector<int> out;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t comma = text.find(',', from);
    out.push_back(std::atoi(text.substr(from, comma - from).c_str()));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  std::erase_if(out, [](int n) { return n <= 0; });
  return out;
}

// The sample of `repeat` repetitions at `doc`, made with the make-sample program when it is
// not there from an earlier run; false (and said) when the program fails.
inline bool EnsureSample(const std::string& make_sample, const std::filesystem::path& doc, int repeat) {
  if (std::filesystem::exists(doc)) return true;
  const int rc = QProcess::execute(QString::fromStdString(make_sample),
                                   {QStringLiteral("--repeat"), QString::number(repeat), QString::fromStdString(doc.string())});
  if (rc == 0) return true;
  std::fprintf(stderr, "make-sample failed for --repeat %d\n", repeat);
  return false;
}

}  // namespace brv::bench
