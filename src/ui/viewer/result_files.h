#pragma once
// Stepping through the files of a conversion result: from the file shown in the editor or
// the browser to the next or previous HTML file (and, when asked, picture) of the result,
// with the questions at either end of the list. Also the start-up options object the
// editor may consult, and the event types the editor, the browser and the viewer share.
#include <cstdint>
#include <functional>
#include <string>

#include "options/property.h"

class QWidget;

namespace brv {

class IEditorServices;
class TAggrConvOpt;
class TStatistics;

// Show or edit a file: its name, its encoding value, and the statistics it belongs to
// (Stat the whole result, SubStat the one that lists the file; either may be null).
using TOnEditFile = std::function<void(const std::u16string& file_name, std::uint32_t code_page, TStatistics* stat,
                                       TStatistics* sub_stat)>;
using TOnEditFile2 = std::function<bool(const std::u16string& file_name, std::uint32_t code_page, TStatistics* stat,
                                        TStatistics* sub_stat)>;

// Finds the file after (or, with MoveBack, before) Pattern in the result; Stat and SubStat
// name where Pattern was found last and receive where the answer was found. NotInResults:
// Pattern is not one of the result's files. The answer is empty when there is no such file.
using TOnGetFirstResultedFileFromSelectedItems =
    std::function<std::u16string(bool search_all, TStatistics*& stat, TStatistics*& sub_stat, bool seek_for_images,
                                 const std::u16string& pattern, bool& not_in_results, bool move_back)>;

class TFileFinder {
 public:
  // The result searched (not owned).
  TAggrConvOpt* Root = nullptr;
  std::u16string GetFirstResultedFile(bool search_all, TStatistics*& stat, TStatistics*& sub_stat,
                                      bool seek_for_images, const std::u16string& pattern, bool& not_in_results,
                                      bool move_back);
  TOnGetFirstResultedFileFromSelectedItems AsEvent();

 private:
  struct Search {
    std::u16string pattern;
    TStatistics* stat = nullptr;
    TStatistics* sub_stat = nullptr;
    TStatistics* root_stat = nullptr;
    bool move_back = false;
    bool skipping = false;
    bool seek_images = false;
  };
  bool SearchItem(Search& s, TStatistics& item, bool is_root);
  bool SearchStatistics(Search& s, TStatistics& stats);
  bool SearchImages(Search& s, TStatistics& stats);
};

// Opens the next (Forward) or previous result file after CurrentFile with Opener, asking
// the questions of the two ends of the list through Services.
void BrowseResultFile(bool forward, std::uint32_t default_encoding, std::u16string current_file,
                      const TOnGetFirstResultedFileFromSelectedItems& finder, const TOnEditFile& opener,
                      TStatistics* stat, TStatistics* sub_stat, bool seek_for_images, IEditorServices& services,
                      QWidget* parent);

// The start-up options object; nothing here creates one, and the editor reads only
// SaveLastUsedPage.
class TCommandLineOptions : public Component {
 public:
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  bool AllowOnlyOneInstance = false;
  bool SaveLastUsedPage = false;
  bool ShowToolbarHints = false;
  bool AutoSaveProjectOnExit = false;
  bool AutoMinimizeToTray = false;
  bool AutoStart = false;
  bool AutoClose = false;
  std::u16string ProjectFile;
  std::u16string LogFile;
  int32_t LastUsedPage = 0;
};

}  // namespace brv
