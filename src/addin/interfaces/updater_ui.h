#pragma once
// What the web updater asks of the windows: the progress of its downloads, the update
// prompt, the change log and licence, its messages, and the hand-over of a verified
// package. A check runs on a worker thread; each call blocks until the main thread has
// done it (the questions until the user answered).
#include <functional>
#include <string>

namespace brv {

// An offered update as the prompt shows it: " 2.05 R 0 Build 100" and so on.
struct TUpdateOffer {
  std::u16string RunningVersion;
  std::u16string OfferedVersion;
};

class IUpdaterUi {
 public:
  virtual ~IUpdaterUi() = default;
  // The download under way: its address and the file it goes to.
  virtual void ShowFiles(const std::u16string& url, const std::u16string& target) = 0;
  virtual void SetAction(const std::u16string& text) = 0;
  // 0..100; negative while the size is unknown.
  virtual void SetPosition(double percent) = 0;
  // The user's Cancel (looked at between blocks and between steps).
  virtual bool AbortRequested() = 0;
  // The update prompt: 0 do not update, 1 update now, 2 view the change log.
  virtual int PromptUpdate(const TUpdateOffer& offer) = 0;
  // The change log: true for "Update Now". The licence: true when accepted.
  virtual bool ShowChangeLog(const TUpdateOffer& offer, const std::u16string& text) = 0;
  virtual bool ShowLicense(const std::u16string& text) = 0;
  // A message of the check (errors, "up to date"); `box`: shown to the user in a box.
  virtual void Report(const std::u16string& text, bool error, bool box) = 0;
  // Hands a verified package to the desktop's installer, which asks the user before it
  // installs (or opens the folder that holds it); false when that failed.
  virtual bool HandOver(const std::u16string& file) = 0;
  // Runs `f` on the main thread and returns when it has run (the caller's hooks, which
  // may ask the user or touch Word).
  virtual void RunOnMainThread(const std::function<void()>& f) = 0;
};

}  // namespace brv
