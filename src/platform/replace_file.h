#pragma once
// Writing a file so that nothing but the finished file ever appears under its name.
//
// ReplacementFile writes the new version beside the target and renames it over the
// target once it is complete: a kill, a full disk or an error leaves the previous file
// whole. The data goes to an unnamed file in the target's folder while it is written
// (it vanishes with the process, however the process ends) and gets a name only for the
// rename. Only a missing target or a regular file is replaced: a symbolic link, FIFO,
// device or folder under the name is refused, so a link planted in a shared folder is
// never written through and a device is never replaced.
#include <string>
#include <sys/types.h>

namespace brv {

class ReplacementFile {
 public:
  // Opens the new version of `target` (a UTF-8 path). Throws std::system_error: the
  // target is not a regular file (ELOOP for a link, EEXIST for anything else), or the
  // folder cannot take the file. A new file gets 0666 less the umask; a replaced file
  // keeps its permissions.
  explicit ReplacementFile(std::string target);
  // Removes the unfinished file unless it was committed.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // The file's descriptor while it is open (-1 after close_named).
  int fd() const { return fd_; }
  const std::string& target() const { return target_; }
  // Gives the finished file its hidden name beside the target now and closes it, for a
  // file that waits among many for its commit (descriptors are few). The name is removed
  // again unless the file is committed. Throws std::system_error (the file is then removed).
  void close_named();
  // Puts the finished file under the target's name; throws std::system_error (the
  // unfinished file is then removed). `durable` flushes it to the disk first.
  void commit(bool durable = false);
  // Removes the unfinished file now (as the destructor does).
  void discard() noexcept;

 private:
  [[noreturn]] void give_up(const std::string& what);

  std::string target_;
  std::string temp_name_;  // set while the file has a temporary name
  int fd_ = -1;
  bool unnamed_ = false;
  mode_t mode_ = 0;
  bool keep_mode_ = false;
};

// What is under a name, without following a symbolic link there.
enum class NodeKind { Missing, Regular, Other };
NodeKind node_kind(const std::string& path);

}  // namespace brv
