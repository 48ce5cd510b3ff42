#include "platform/loaded_marker.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/strings.h"

namespace brv {

namespace {

bool ValidName(std::u16string_view name) {
  if (name.empty() || name.size() > 200) return false;
  for (char16_t c : name) {
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                    c == u'{' || c == u'}' || c == u'.' || c == u'-' || c == u'_';
    if (!ok) return false;
  }
  return true;
}

// A folder of this user only: the runtime folder, or one of our own in /tmp.
bool PrivateFolder(const std::string& folder) {
  struct stat st{};
  return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
         (st.st_mode & 0077) == 0;
}

std::string MarkerFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/' && PrivateFolder(runtime))
    return runtime;
  const std::string folder = "/tmp/brenvolta-" + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return PrivateFolder(folder) ? folder : std::string();
}

int OpenLockFile(const std::string& file) {
  return open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

std::string LoadedMarker::FileOf(std::u16string_view name) {
  if (!ValidName(name)) return {};
  const std::string folder = MarkerFolder();
  return folder.empty() ? std::string() : folder + "/" + to_utf8(name) + ".lock";
}

LoadedMarker::LoadedMarker(std::u16string_view name) {
  const std::string file = FileOf(name);
  if (file.empty()) return;
  fd_ = OpenLockFile(file);
  if (fd_ >= 0 && flock(fd_, LOCK_SH) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

LoadedMarker::~LoadedMarker() {
  if (fd_ >= 0) close(fd_);
}

bool LoadedMarker::IsHeld(std::u16string_view name) {
  const std::string file = FileOf(name);
  if (file.empty()) return false;
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // Nobody holds it when an exclusive lock can be had at once.
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

}  // namespace brv
