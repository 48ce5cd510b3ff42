// What link detection costs against the number of addresses (run by hand, never by the
// tests): generated documents holding N plain-text addresses, all in one paragraph or
// one in each paragraph, converted through the engine's entry point with the default
// options (addresses become links). Linear growth gives a time ratio near 4 between
// 4,000 and 1,000 addresses.
//
//   link_detection_bench [ROUNDS] [COUNT...]   (default: 3 rounds; 1000 2000 4000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/convert.h"
#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Addresses of the three kinds the detection finds, with text between them.
std::string address(int i) {
  const std::string n = std::to_string(i);
  switch (i % 3) {
    case 0: return "www.example" + n + ".com/page";
    case 1: return "http://host" + n + ".example.org/~user/a?b=" + n;
    default: return "user" + n + "@example.net";
  }
}

std::string document_body(int count, bool one_paragraph) {
  std::string body;
  std::string text;
  for (int i = 0; i < count; ++i) {
    const std::string words = "see " + address(i) + " and ";
    if (one_paragraph) {
      text += words;
    } else {
      body += brv::test::para(brv::test::run(words + "more"));
    }
  }
  if (one_paragraph) body = brv::test::para(brv::test::run(text + "more"));
  return body;
}

// Seconds of one conversion, or a negative number when it failed.
double convert(word::Application& app, const fs::path& input, const fs::path& output) {
  const auto start = Clock::now();
  brv::ConversionRequest request;
  request.document = app.Documents()->Open(brv::from_utf8(input.string()));
  request.app = &app;
  request.documentSaved = true;
  request.resultFileName = brv::from_utf8(output.string());
  request.services.batch = true;
  auto document = request.document;
  const brv::ConversionResult result = brv::Convert(std::move(request), brv::TOpt());
  document->Close(0);
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  return result.code == 0 && !result.failure ? s : -1;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  std::vector<int> counts;
  for (int i = 2; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {1000, 2000, 4000};
  const fs::path work = brv::test::temp_dir();
  word::Application app;
  for (const bool one_paragraph : {true, false}) {
    std::printf("%s:\n", one_paragraph ? "All addresses in one paragraph" : "One address per paragraph");
    double first = 0;
    for (int count : counts) {
      brv::test::DocxSpec spec;
      spec.body = document_body(count, one_paragraph);
      const fs::path input = work / ((one_paragraph ? "one-" : "each-") + std::to_string(count) + ".docx");
      brv::test::write_docx(spec, input.string());
      std::vector<double> times;
      for (int r = 0; r < rounds; ++r) times.push_back(convert(app, input, work / "out.html"));
      std::sort(times.begin(), times.end());
      if (times.front() < 0) {
        std::printf("  %5d addresses: conversion failed\n", count);
        continue;
      }
      if (first == 0) first = times.front();
      std::printf("  %5d addresses: %8.3f s (best of %d, worst %.3f s), %5.2fx the first\n", count, times.front(),
                  rounds, times.back(), times.front() / first);
    }
  }
  if (!std::getenv("KEEP")) fs::remove_all(work);
  else std::printf("kept in %s\n", work.c_str());
  return 0;
}
