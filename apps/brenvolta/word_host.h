#pragma once
// The client as a headless Word host: Word's application of the object model, and the
// add-in loaded the way Word loads it (from the per-user class registry), which gives
// the batch interface IAutomationServer.
#include <filesystem>
#include <memory>

#include "addin/automation_server.h"
#include "platform/com/addin_framework.h"
#include "word/word.h"

namespace brv {

class WordHost {
 public:
  // Starts Word and connects the add-in. When the add-in is not registered, or its
  // registration names a library that no longer exists, `library` (the add-in library
  // shipped beside the program) registers itself first. Throws std::runtime_error with
  // a message for the user.
  explicit WordHost(const std::filesystem::path& library);
  ~WordHost();
  WordHost(const WordHost&) = delete;
  WordHost& operator=(const WordHost&) = delete;

  IAutomationServer& server() const { return *server_; }
  word::Application& application() const { return *word_; }
  // The library the add-in was loaded from.
  const std::string& library_path() const { return library_path_; }

 private:
  std::shared_ptr<word::Application> word_;
  std::unique_ptr<com::AddInHost> host_;
  com::ComPtr<IAutomationServer> server_;
  std::string library_path_;
};

// The add-in library beside the running program: <prefix>/lib/libtarquesso.so for a
// program in <prefix>/bin.
std::filesystem::path default_add_in_library();

}  // namespace brv
