#pragma once
// Steps after the walk: the warnings that sum up what went wrong, the user's commands
// on the produced files, and the result opened in the chosen browsers.
#include <array>
#include <string>

#include "options/opt.h"

namespace brv {

struct Conversion;

// The program file of each browser kind, as the shared browser list keeps them.
class IBrowserPrograms {
 public:
  virtual ~IBrowserPrograms() = default;
  // Empty when the list names none.
  virtual std::u16string ProgramOf(TTargetBrowser browser) const = 0;
};

// The browser list of the per-user data folder ("browsers.ini": sections "browsers.0"
// to "browsers.4", each with the browser and its "ExeName"). A missing or broken file
// names no program.
class BrowsersIniFile final : public IBrowserPrograms {
 public:
  explicit BrowsersIniFile(const std::u16string& fileName);
  // The file in the per-user data folder.
  static std::u16string DefaultFileName();
  std::u16string ProgramOf(TTargetBrowser browser) const override;

 private:
  std::array<std::u16string, 6> programs_;
};

// "Explorer", "Firefox", "Opera", "Chrome", "Safari"; empty for any other kind.
std::u16string BrowserDisplayName(TTargetBrowser browser);

// The warnings of the run, added to its report in a fixed order.
void AddConversionWarnings(Conversion& cv);

// Runs the enabled post-conversion commands in list order. With statistics (a run that
// got far enough to have them) every command sees them; without, only the
// input-document command runs, and only after a failure, on InputFileName.
void ExecuteCommandsAfterConversion(Conversion& cv, bool afterFailure, const std::u16string& inputFileName,
                                    int resultCode, bool withStatistics = true);

// Opens the main result with the desktop's handler and in each chosen browser; a
// browser whose program is not found is reported. Nothing is opened in a batch run.
void OpenResultInBrowsers(Conversion& cv);

}  // namespace brv
