#pragma once
// A spawner that starts nothing and keeps what it was asked to start.
#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "platform/process.h"

namespace brv::test {

class RecordingSpawner final : public ProcessSpawner {
 public:
  struct Start {
    std::vector<std::string> argv;  // for a desktop open: {"<open>", target}
    bool operator==(const Start&) const = default;
  };
  int Spawn(const std::vector<std::string>& argv, bool) override {
    starts.push_back({argv});
    return failing.contains(argv.empty() ? std::string() : argv[0]) ? ENOENT : 0;
  }
  int OpenWithDesktop(const std::string& target, bool) override {
    starts.push_back({{"<open>", target}});
    return 0;
  }
  std::vector<Start> starts;
  // Programs whose start fails as a missing file.
  std::set<std::string> failing;
};

}  // namespace brv::test
