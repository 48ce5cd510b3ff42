#pragma once
// The statistics of a conversion as a tree of lines (what a statistics view shows),
// with the commands of its popup menu. The view only draws the nodes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "options/statistics.h"

namespace brv {

struct TestRec {
  std::uint8_t FileKind = 0;  // a TOutputFileType value: 1 document, 2 HTML, 3 CSS, 4 JavaScript, 6 image
  std::uint32_t CodePage = 0;
  std::u16string Caption;
  std::u16string FileName;
  int ImageIndex = 8;  // 0..6 states, 7 the file's icon, 8 none
  TStatistics* Statistics = nullptr;
};

struct TStatNode : TStatistics::ITreeLink {
  TStatNode() = default;
  TStatNode(const TStatNode&) = delete;
  TStatNode& operator=(const TStatNode&) = delete;
  ~TStatNode();
  // The statistics this node opens were freed: the node forgets them.
  void StatisticsGone() override { Data.Statistics = nullptr; }
  TestRec Data;
  TStatNode* Parent = nullptr;
  std::vector<std::unique_ptr<TStatNode>> Children;
  bool Expanded = false;
  TStatNode* Add(TestRec data);
};

// "532 bytes", "1.30 KB", "22.9 KB", "2.28 MB" (three digits, cut, not rounded).
std::u16string ByteSizeText(std::int64_t size);

class TStatisticsSaver {
 public:
  std::u16string EditCommand = u"xdg-open !.!";
  // Open in the built-in browser or editor (FileName, CodePage, item and top statistics).
  std::function<void(const std::u16string&, std::uint32_t, TStatistics*, TStatistics*)> OnBrowseFile;
  std::function<void(const std::u16string&, std::uint32_t, TStatistics*, TStatistics*)> OnBrowseImage;
  std::function<bool(const std::u16string&, std::uint32_t, TStatistics*, TStatistics*)> OnEditFileIfNotAlready;
  // Receives error texts (and, with Error false, information texts) of the commands.
  std::function<void(const std::u16string& text, bool error)> MessageBox;

  std::vector<std::unique_ptr<TStatNode>>& Roots() { return roots_; }

  // Adds one statistics object as a subtree under Parent (top level when null).
  TStatNode* AddStatisticsNode(TStatistics& stats, TStatNode* parent);
  // Shows an item: Stats may be null (nothing was converted); with Update and the
  // same item of two or more sub-items only the newest sub-item is added.
  void ShowStatistics(const void* item, TStatistics* stats, const std::u16string& input_file_name, bool update);
  const void* LastItem() const { return last_item_; }

  // The caption with " (not found)" when the node's file is gone.
  static std::u16string NodeText(const TStatNode& node);
  // The image index, resolving 7 (the file's icon) to 4 when the file is gone.
  static int NodeImage(const TStatNode& node);

  struct MenuState {
    bool Open, Browse, OpenFolder, EditExternal, EditBuiltIn, Restore;
  };
  MenuState MenuStateFor(const TStatNode& node) const;
  void GetNodeStatistics(const TStatNode& node, TStatistics*& top, TStatistics*& item) const;

  void OpenNodeFile(const TStatNode& node);
  void OpenContainingFolder(const TStatNode& node);
  void EditInExternalEditor(const TStatNode& node);
  void BrowseNodeFile(const TStatNode& node);
  void EditNodeFile(const TStatNode& node);
  // Copies the backup over the input file (through a temporary file beside it).
  void RestoreBackup(const TStatNode& node);

 private:
  void box(const std::u16string& text, bool error);
  std::vector<std::unique_ptr<TStatNode>> roots_;
  const void* last_item_ = nullptr;
  bool shown_ = false;
};

}  // namespace brv
