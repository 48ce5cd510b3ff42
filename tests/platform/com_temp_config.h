/*
 * The constructor saves any previous XDG_CONFIG_HOME, creates a randomly named folder and points
 * the variable at it. The destructor restores the old value, or unsets the variable when there was
 * none, then removes the folder. The class cannot be copied, so that restore happens only once.
 */
#pragma once
// Points XDG_CONFIG_HOME at a fresh temporary folder for one test, so the class
// registry never touches the real user's configuration.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

namespace brv::com::testing {

class TempConfigHome {
 public:
  TempConfigHome() {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old;
    std::random_device rd;
    folder_ = std::filesystem::temp_directory_path() /
              ("brv-com-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(folder_);
    ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
  }
  ~TempConfigHome() {
    if (old_) ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(folder_, ec);
  }
  TempConfigHome(const TempConfigHome&) = delete;
  TempConfigHome& operator=(const TempConfigHome&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  // Gives the path where ClassRegistry::open_default is expected to place its file.
  std::filesystem::path registry_file() const { return folder_ / "Brenvolta" / "com-registry.ini"; }

 private:
  std::filesystem::path folder_;
  // Left empty when the variable was unset, so the destructor unsets it instead of setting it to
  // an empty string.
  std::optional<std::string> old_;
};

}  // namespace brv::com::testing
