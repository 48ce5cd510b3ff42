#pragma once
// A per-user configuration folder that cannot be written (a read-only home, a shared
// account) does not keep the add-in out. The program takes a folder of the session's own
// instead (in memory where the system offers one), with a copy of the files the
// configuration folder has, and names it to every library of the process
// (kSessionConfigVariable): the add-in registers itself there, and its settings live
// there until the program ends, when the folder is removed. Nothing reaches the
// configuration folder.
#include <filesystem>
#include <optional>
#include <string>

namespace brv {

class SessionConfigFolder {
 public:
  struct Started {
    std::string config;     // the configuration folder that cannot be written; empty when
                            // there is none (neither HOME nor XDG_CONFIG_HOME is set)
    std::string why;        // the system's reason ("Permission denied")
    bool made = false;      // the session's folder was made (else the program has none)
  };

  SessionConfigFolder() = default;
  SessionConfigFolder(const SessionConfigFolder&) = delete;
  SessionConfigFolder& operator=(const SessionConfigFolder&) = delete;
  ~SessionConfigFolder();

  // Makes the session's folder when the configuration folder (or, while it does not exist
  // yet, the folder that would hold it) cannot be written, or when there is no
  // configuration folder at all: what for the user to hear. Nothing when it can be written.
  std::optional<Started> start();
  const std::filesystem::path& folder() const { return folder_; }

 private:
  // Makes folder_ and names it in the environment; false when no folder can be made.
  bool make_folder();

  std::filesystem::path folder_;
};

}  // namespace brv
