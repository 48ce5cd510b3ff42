#pragma once
// The installed web browsers as the options dialog sees them: one entry per browser
// (Explorer, Firefox, Opera, Chrome, Safari) with its executable. The shared data module
// owns the real list and keeps it in "browsers.ini"; the dialog edits it in place, so a
// path typed in a cancelled dialog stays.
#include <QIcon>
#include <string>

#include "options/opt.h"

namespace brv {

class IBrowserList {
 public:
  virtual ~IBrowserList() = default;
  virtual int Count() const = 0;
  virtual TTargetBrowser Browser(int index) const = 0;
  virtual std::u16string ExeName(int index) const = 0;
  virtual void SetExeName(int index, const std::u16string& exe_name) = 0;
  // True when the executable is named and exists.
  virtual bool ExeExists(int index) const = 0;
  // Looks the browser's executable up in the system's records; True (and ExeName set) when found.
  virtual bool ReadExeNameFromSystem(int index) = 0;
  // The browser's icon, in its found or not-found look.
  virtual QIcon BrowserIcon(TTargetBrowser browser, bool found) const = 0;
};

}  // namespace brv
