#include "hosting/session_config.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/com/error_info.h"
#include "platform/com/registry.h"
#include "platform/debug_output.h"
#include "platform/files.h"

namespace brv {

namespace fs = std::filesystem;

SessionConfigFolder::~SessionConfigFolder() {
  if (folder_.empty()) return;
  ::unsetenv(kSessionConfigVariable);
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

std::optional<SessionConfigFolder::Started> SessionConfigFolder::start() {
  if (!folder_.empty()) return std::nullopt;
  fs::path config;
  try {
    config = com::ClassRegistry::config_folder();
  } catch (const com::ComError&) {
    // No per-user folder at all (a service, an `env -i` wrapper): the session's folder
    // is the only one, and starts empty.
    Started started{{}, "neither HOME nor XDG_CONFIG_HOME names a folder", make_folder()};
    return started;
  }
  // The folder, or the nearest folder above it that exists, must take new files.
  fs::path existing = config;
  std::error_code ec;
  while (!existing.empty() && existing != existing.root_path() && !fs::exists(existing, ec))
    existing = existing.parent_path();
  if (::access(existing.c_str(), W_OK | X_OK) == 0) return std::nullopt;
  Started started{config.string(), std::strerror(errno), false};
  if (!make_folder()) return started;
  // What the configuration folder holds is read as before: the registration, the
  // options, the language.
  for (fs::directory_iterator it(config, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code copy_error;
    if (it->is_regular_file(copy_error))
      fs::copy_file(it->path(), folder_ / it->path().filename(), copy_error);
    if (copy_error) debug_output("Not taken into the session: " + it->path().string() + ": " + copy_error.message());
  }
  started.made = true;
  return started;
}

bool SessionConfigFolder::make_folder() {
  // A folder in memory when the system offers one.
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  for (const char* candidate : {static_cast<const char*>(std::getenv("XDG_RUNTIME_DIR")), "/dev/shm"}) {
    if (candidate && candidate[0] == '/' && ::access(candidate, W_OK | X_OK) == 0) {
      base = candidate;
      break;
    }
  }
  std::string pattern = (base / "brenvolta-session-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    debug_output("No folder for the session's settings: " + pattern + ": " + std::strerror(errno));
    return false;
  }
  folder_ = pattern;
  ::setenv(kSessionConfigVariable, folder_.c_str(), 1);
  return true;
}

}  // namespace brv
