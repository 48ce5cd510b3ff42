#pragma once
// A program playing Word's part: Word's application of the object model, and the
// add-ins loaded the way Word loads them (from the per-user class registry). The batch
// client connects only the conversion add-in and uses its batch interface
// IAutomationServer; the desktop host connects every add-in registered to load at
// start-up and shows what they put into its user interface.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "addin/interfaces/automation_server.h"
#include "platform/com/addin_framework.h"
#include "word/word.h"

namespace brv {

class WordHost {
 public:
  struct Options {
    // Connect every registered add-in that loads at start-up, not only ours.
    bool all_registered = false;
    // Leave OnStartupComplete to the caller (start_up_complete), which first shows
    // what the add-ins put into its user interface.
    bool defer_startup_complete = false;
    // Word's application; a new one when empty.
    std::shared_ptr<word::Application> application;
    // Called with the add-in host before anything is connected.
    std::function<void(com::AddInHost&)> before_load;
    // The add-in is `library` itself when that exists: a registration that names another
    // copy (another build or installation) is replaced by it, as installing would.
    bool prefer_given_library = false;
    // Further objects the host offers beside Word's application, by type key.
    std::vector<std::pair<std::string, std::shared_ptr<void>>> natives;
  };

  // Starts Word and connects the add-in. When the add-in is not registered, or its
  // registration names a library that no longer exists, `library` (the add-in library
  // shipped beside the program) registers itself first. Throws std::runtime_error with
  // a message for the user.
  explicit WordHost(const std::filesystem::path& library);
  WordHost(const std::filesystem::path& library, Options options);
  ~WordHost();
  WordHost(const WordHost&) = delete;
  WordHost& operator=(const WordHost&) = delete;

  // The conversion add-in's batch interface; throws when the add-in does not offer it.
  IAutomationServer& server() const;
  word::Application& application() const { return *word_; }
  const std::shared_ptr<word::Application>& shared_application() const { return word_; }
  com::AddInHost& add_ins() const { return *host_; }
  // The library the add-in was loaded from.
  const std::string& library_path() const { return library_path_; }
  // Add-ins that did not connect (only when all registered ones were loaded).
  const std::vector<com::AddInHost::LoadFailure>& failures() const { return failures_; }

  // The add-ins whose start-up failed (they stay connected).
  std::vector<com::AddInHost::LoadFailure> start_up_complete();
  // OnBeginShutdown and OnDisconnection to every add-in; also run by the destructor.
  void shut_down();

 private:
  std::shared_ptr<word::Application> word_;
  std::unique_ptr<com::AddInHost> host_;
  com::ComPtr<IAutomationServer> server_;
  std::string library_path_;
  std::vector<com::AddInHost::LoadFailure> failures_;
};

// The add-in library installed with the running program (platform/install_layout.h).
std::filesystem::path default_add_in_library();

}  // namespace brv
