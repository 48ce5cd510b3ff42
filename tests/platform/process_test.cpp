// Opening an address with the desktop's opener: its failure reaches the caller, which
// tells the user with the address; a success says nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "platform/files.h"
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

// True when the failure was reported (the bound only keeps a fault from hanging the test).
bool Failed(const std::string& target) {
  auto failed = std::make_shared<std::promise<void>>();
  auto reported = failed->get_future();
  open_with_desktop_watched(target, [failed] { failed->set_value(); });
  return reported.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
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

namespace brv {
namespace {

// A session's configuration folder goes with the program that made it: the programs it
// starts for the user (an opener, a terminal, the batch converter) use the user's own,
// while the rest of the environment reaches them.
TEST(StartedPrograms, DoNotInheritTheSessionsConfigurationFolder) {
  ::setenv(kSessionConfigVariable, "/tmp/brv-session-gone", 1);
  ::setenv("BRV_TEST_KEPT", "yes", 1);
  const std::string check = "test -z \"$" + std::string(kSessionConfigVariable) + "\" && test \"$BRV_TEST_KEPT\" = yes";
  int exit_code = -1;
  EXPECT_EQ(spawn_process({"/bin/sh", "-c", check}, nullptr, true, &exit_code), 0);
  EXPECT_EQ(exit_code, 0);
  const fs::path marker = fs::temp_directory_path() / ("brv_started_" + std::to_string(::getpid()));
  ASSERT_EQ(start_program("/bin/sh", {"-c", check + " && touch " + marker.string()}, ""), 0);
  for (int i = 0; i < 3000 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(marker));
  fs::remove(marker);
  ::unsetenv(kSessionConfigVariable);
  ::unsetenv("BRV_TEST_KEPT");
}

}  // namespace
}  // namespace brv
