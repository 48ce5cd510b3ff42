/*
 * Watch stores the file name and a stat snapshot, then registers the file and its folder with a
 * QFileSystemWatcher. Any notification from either runs Check, which takes a fresh snapshot, emits
 * Changed only when it differs from the last one, and re-registers the paths. Stop empties the
 * watcher and the name, which turns Check into a no-op.
 */
#include "ui/editor/file_monitor.h"

#include <sys/stat.h>

#include "platform/files.h"

namespace brv {

TFileMonitor::TFileMonitor(QObject* parent) : QObject(parent) {
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { Check(); });
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { Check(); });
}

void TFileMonitor::Watch(const std::u16string& file) {
  // Stop runs first so that the paths of a previously watched file are dropped.
  Stop();
  if (file.empty()) return;
  file_ = file;
  last_ = Take();
  Rewatch();
}

void TFileMonitor::Stop() {
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  file_.clear();
}

// The file itself for writes in place, its folder for deletion and replacement.
void TFileMonitor::Rewatch() {
  const QString path = QString::fromStdU16String(file_);
  const QString dir = QString::fromStdU16String(ExtractFileDir(file_));
  if (!dir.isEmpty() && !watcher_.directories().contains(dir)) watcher_.addPath(dir);
  // A missing file is not added. The folder watch catches its re-creation, and Check then adds the
  // file through this call.
  if (last_.exists && !watcher_.files().contains(path)) watcher_.addPath(path);
}

TFileMonitor::Snapshot TFileMonitor::Take() const {
  Snapshot s;
  struct stat st {};
  // A failed stat or a path that is not a regular file yields the default snapshot, so a deletion
  // compares unequal to an earlier existing one.
  if (::stat(to_path(file_).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
  s.exists = true;
  s.size = st.st_size;
  s.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  // The change time and the inode catch a file replaced by a rename even when its size and write
  // time match.
  s.ctime_ns = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
  s.inode = st.st_ino;
  return s;
}

void TFileMonitor::Check() {
  if (file_.empty()) return;
  const Snapshot now = Take();
  if (now == last_) return;
  // last_ is updated before the signal, so a handler that calls Check again sees no change.
  last_ = now;
  Rewatch();
  emit Changed();
}

}  // namespace brv
