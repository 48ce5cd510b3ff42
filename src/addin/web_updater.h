#pragma once
// TWebUpdater: checks the update server for a newer version, shows what is new and the
// licence of that version, downloads its package and hands it, verified, to the
// desktop's installer.
//
// Every step is guarded: the description is signed by the publisher and checked
// against the built-in key before any of its keys is read; downloads go over HTTPS
// only, with the server's certificate and name verified and no redirects, and stop at
// their declared size; the package's SHA-256 from the signed description is checked on
// the file right before it is handed over, and only after the user chose to update and
// accepted the licence. Work files live in a private folder (mode 0700) made for this
// updater.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "addin/update_description.h"
#include "addin/interfaces/updater_ui.h"

namespace brv {

class TWebUpdater {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  TWebUpdater();
  ~TWebUpdater();
  TWebUpdater(const TWebUpdater&) = delete;
  TWebUpdater& operator=(const TWebUpdater&) = delete;

  // Settings.
  bool AutoUpdate = true;
  bool CheckForBeta = false;
  int AutoUpdateInterval = 7;  // days, 1..30
  std::u16string UpdateFileURL;  // empty: the application's own address
  std::string UpdateKey = kDefaultUpdateKey;  // the publisher's public key, Base64
  std::u16string LastDownloadedVersion;
  std::u16string LastDownloadedUpdate;
  // Downloads are deleted after use (off for the shared updater, which reuses them).
  bool DeleteDownloads = true;
  // Test switch: plain http to 127.0.0.1 is accepted as well.
  bool AllowLoopbackHttp = false;
  // Called before the package is handed over (false stops it), and after it was.
  std::function<bool(TWebUpdater&)> OnBeforeInstall;
  std::function<void(TWebUpdater&)> OnInstallerStarted;

  // The last successful check or install. Setting it keeps only a value later than both
  // the current one and the program file's date.
  std::chrono::system_clock::time_point LastUpdateDate() const { return last_update_; }
  void SetLastUpdateDate(std::chrono::system_clock::time_point date);

  // The whole check, as the worker thread runs it; `report` shows "up to date" in a box.
  void RunCheck(IUpdaterUi& ui, bool report);

  // The private work folder (empty before the first check).
  const std::u16string& WorkFolder() const { return work_folder_; }
  void SetClock(Clock clock) { clock_ = std::move(clock); }

 private:
  struct Context;
  void ProcessSection(Context& c, const TUpdateSection& section, bool reporting);
  bool EnsureWorkFolder(IUpdaterUi& ui);

  std::chrono::system_clock::time_point file_date_{};
  std::chrono::system_clock::time_point last_update_{};
  std::u16string work_folder_;
  bool keep_work_folder_ = false;  // a package handed over stays for its installer
  Clock clock_;
};

// The package's file name in the work folder: "update_setup" with the extension of the
// address when it is one of a package or archive, else none.
std::u16string InstallFileName(std::string_view url);

}  // namespace brv
