// Opening an address with the desktop's opener: its failure reaches the caller, which
// tells the user with the address; a success says nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "platform/process.h"

namespace brv {
namespace {

namespace fs = std::filesystem;

// An opener of our own first on PATH, ending with the given exit code.
struct FakeOpener {
  fs::path dir = fs::temp_directory_path() / ("brv_opener_" + std::to_string(::getpid()));
  std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  explicit FakeOpener(int exit_code) {
    fs::create_directories(dir);
    const fs::path script = dir / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nexit " << exit_code << "\n";
    fs::permissions(script, fs::perms::owner_all);
    ::setenv("PATH", (dir.string() + ":" + old_path).c_str(), 1);
  }
  ~FakeOpener() {
    ::setenv("PATH", old_path.c_str(), 1);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// True when the failure was reported within a few seconds.
bool Failed(const std::string& target) {
  auto failed = std::make_shared<std::promise<void>>();
  auto reported = failed->get_future();
  open_with_desktop_watched(target, [failed] { failed->set_value(); });
  return reported.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

TEST(OpenWithDesktop, AnOpenerThatEndsWithAnErrorIsReported) {
  {
    FakeOpener opener(4);
    EXPECT_NE(open_with_desktop("https://example.org/", true), 0);
    EXPECT_TRUE(Failed("https://example.org/"));
  }
  FakeOpener opener(0);
  EXPECT_EQ(open_with_desktop("https://example.org/", true), 0);
}

}  // namespace
}  // namespace brv
