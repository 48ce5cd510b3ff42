// The build number: the one the build is given, else the commit count of the source's
// history, else 0; the program takes it from its build.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/app_data.h"

namespace brv {
namespace {

namespace fs = std::filesystem;

// What the build's step writes for Source and Given; "failed" when it stops.
std::string Written(const fs::path& dir, const fs::path& source, const std::string& given) {
  const fs::path header = dir / "build_number.h";
  fs::remove(header);
  const std::string command = std::string("\"") + BRV_CMAKE_COMMAND + "\" -DSOURCE_DIR=\"" + source.string() +
                              "\" -DOUTPUT=\"" + header.string() + "\" -DBUILD_NUMBER=" + given + " -P \"" +
                              BRV_SOURCE_DIR + "/cmake/BuildNumber.cmake\" >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return "failed";
  std::ifstream in(header);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Header(int number) { return "#pragma once\n#define BRV_BUILD_NUMBER " + std::to_string(number) + "\n"; }

TEST(BuildNumber, GivenElseCountedFromTheHistoryElseZero) {
  const fs::path dir = fs::temp_directory_path() / ("brv_build_number_" + std::to_string(::getpid()));
  fs::create_directories(dir / "plain");
  EXPECT_EQ(Written(dir, dir / "plain", "57"), Header(57));
  EXPECT_EQ(Written(dir, dir / "plain", ""), Header(0));  // an unpacked source archive
  EXPECT_EQ(Written(dir, dir / "plain", "12a"), "failed");
  if (std::system("git --version >/dev/null 2>&1") == 0) {
    fs::create_directories(dir / "repo");
    const std::string git = "git -C \"" + (dir / "repo").string() + "\" -c user.name=t -c user.email=t@example.org ";
    ASSERT_EQ(std::system((git + "init -q").c_str()), 0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(std::system((git + "commit -q --allow-empty -m c").c_str()), 0);
    EXPECT_EQ(Written(dir, dir / "repo", ""), Header(3));
    EXPECT_EQ(Written(dir, dir / "repo", "9"), Header(9));
  }
  fs::remove_all(dir);
}

// A build from this checkout has a number of its own (About showed "Build 000").
TEST(BuildNumber, TheProgramHasItsBuildsNumber) {
  if (!fs::exists(fs::path(BRV_SOURCE_DIR) / ".git")) GTEST_SKIP() << "no history beside the source";
  EXPECT_GT(AppData().Build, 0);
}

}  // namespace
}  // namespace brv
