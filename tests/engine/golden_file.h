#pragma once
// Whole-document expected outputs kept as files under tests/engine/golden/, so a reviewer
// reads the document as it is written and a change to it shows as a change to a file.
//
// To write the goldens again from what the code gives now, run the tests with
// BRV_UPDATE_GOLDENS=1 in the environment (for example
// `BRV_UPDATE_GOLDENS=1 build/tests/test_engine --gtest_filter='*Golden*'`) and read the
// difference in git before committing it. Nothing sets it by default: without it a test
// only compares.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "engine_test_util.h"

namespace brv::test {

inline std::filesystem::path GoldenDir() { return std::filesystem::path(BRV_SOURCE_DIR) / "tests/engine/golden"; }

inline bool UpdatingGoldens() {
  const char* v = std::getenv("BRV_UPDATE_GOLDENS");
  return v && *v && std::string(v) != "0";
}

// A line as the diff shows it: a carriage return is spelled out, so line ends that
// differ are seen.
inline std::string ShownLine(std::string line) {
  for (std::size_t at = line.find('\r'); at != std::string::npos; at = line.find('\r', at + 2))
    line.replace(at, 1, "\\r");
  return line;
}

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  if (from < text.size()) lines.push_back(text.substr(from));
  return lines;
}

// The lines that differ, "-" and its line number for the golden's, "+" and its line
// number for the output's; the lines both share are left out. Whole documents are a few
// dozen lines, so the plain longest-common-subsequence table is small.
inline std::string LineDiff(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> a = SplitLines(expected), b = SplitLines(actual);
  std::vector<std::vector<int>> common(a.size() + 1, std::vector<int>(b.size() + 1, 0));
  for (std::size_t i = a.size(); i-- > 0;)
    for (std::size_t j = b.size(); j-- > 0;)
      common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
  std::string out;
  std::size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && j < b.size() && a[i] == b[j]) {
      ++i, ++j;
    } else if (i < a.size() && (j == b.size() || common[i + 1][j] >= common[i][j + 1])) {
      out += "-" + std::to_string(i + 1) + " " + ShownLine(a[i]) + "\n";
      ++i;
    } else {
      out += "+" + std::to_string(j + 1) + " " + ShownLine(b[j]) + "\n";
      ++j;
    }
  }
  if (out.empty()) out = "(the lines are the same; the text differs only after the last line end)\n";
  return out;
}

// Compares Actual with the golden file Name; with BRV_UPDATE_GOLDENS set, writes Actual
// to it instead.
inline void ExpectMatchesGolden(const std::string& actual, const std::string& name) {
  const std::filesystem::path file = GoldenDir() / name;
  if (UpdatingGoldens()) {
    std::ofstream(file, std::ios::binary) << actual;
    std::cout << "[ golden   ] wrote " << file.string() << "\n";
    return;
  }
  ASSERT_TRUE(std::filesystem::is_regular_file(file))
      << file << " is missing; BRV_UPDATE_GOLDENS=1 writes it from the output";
  const std::string expected = ReadAll(file);
  EXPECT_TRUE(expected == actual) << "the output differs from " << file << ":\n" << LineDiff(expected, actual);
}

}  // namespace brv::test
