#pragma once
// Watches one file for changes made by other programs: its existence, size, last write
// and identity (a file replaced by a rename is another file). The system's notifications
// only wake it; a change is reported when what it sees differs from what it saw last, so
// a notification of a write it already knows of reports nothing.
#include <QFileSystemWatcher>
#include <QObject>
#include <string>

namespace brv {

class TFileMonitor : public QObject {
  Q_OBJECT
 public:
  explicit TFileMonitor(QObject* parent = nullptr);
  // Starts watching File as it is now (an empty name stops).
  void Watch(const std::u16string& file);
  void Stop();
  bool Active() const { return !file_.empty(); }
  // Compares the file with what was seen last; emits Changed when it differs.
  void Check();

 signals:
  void Changed();

 private:
  struct Snapshot {
    bool exists = false;
    long long size = 0;
    long long mtime_ns = 0;
    long long ctime_ns = 0;
    unsigned long long inode = 0;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot Take() const;
  void Rewatch();

  QFileSystemWatcher watcher_;
  std::u16string file_;
  Snapshot last_;
};

}  // namespace brv
