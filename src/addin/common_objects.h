#pragma once
// TCommonObjects: what every window of the add-in shares, one object for the
// library's life. The help pages and the help command that every Help button and F1
// use, and the list of installed web browsers (kept in "browsers.ini") that the options
// dialog offers. (The Help menu that the result viewer merges is built by the windows
// library, which has the menus.)
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "options/opt.h"

namespace brv {

class IDesktopServices;
class TWebUpdater;

struct TBrowserExeData {
  TTargetBrowser Browser = TTargetBrowser::tbAny;
  std::u16string ExeName;
  // The first installed executable of this browser from the table of known places.
  bool ReadExeNameFromSystem(const std::function<bool(const std::string&)>& exists);
  bool ReadExeNameFromSystem();
  bool ExeExists() const;
};

// The places a browser's program is installed to, in the order they are tried.
const std::vector<std::string>& KnownBrowserExecutables(TTargetBrowser browser);

class TCommonObjects {
 public:
  // `help_folder`: the installed help pages; `data_folder`: the per-user data folder
  // (with trailing delimiter) that holds "browsers.ini".
  TCommonObjects(std::string help_folder, std::u16string data_folder,
                 std::function<bool(const std::string&)> exists = {});
  // Writes the browser list back to "browsers.ini".
  ~TCommonObjects();
  TCommonObjects(const TCommonObjects&) = delete;
  TCommonObjects& operator=(const TCommonObjects&) = delete;

  // The process's shared object (made when first asked for, from this library's place).
  static TCommonObjects& instance();

  // The page of a help context: its file and the anchor in it.
  struct HelpPage {
    std::string file;
    std::string anchor;
  };
  HelpPage HelpPageFor(int help_context) const;
  // Opens the help at a context's page, or says where the help was expected.
  void OnHelpRequest(int help_context, IDesktopServices& desktop) const;

  const std::vector<TBrowserExeData>& Browsers() const { return browsers_; }
  TBrowserExeData& Browser(TTargetBrowser browser);
  std::u16string BrowsersIniFile() const { return data_folder_ + u"browsers.ini"; }
  void SaveBrowserList() const;

  // The shared web updater; it keeps its verified downloads for a later check.
  TWebUpdater& Updater();

 private:
  void ReadBrowserList();

  std::string help_folder_;
  std::u16string data_folder_;
  std::function<bool(const std::string&)> exists_;
  std::vector<TBrowserExeData> browsers_;
  std::unique_ptr<TWebUpdater> updater_;
};

// The image index of a browser's icon (found or not) and of a check mark.
int GetBrowserImageIndex(TTargetBrowser browser, bool found);
int GetCheckedImageIndex(bool checked);

}  // namespace brv
