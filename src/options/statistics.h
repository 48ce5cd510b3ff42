#pragma once
// What one conversion produced (TStatistics, a tree for folder runs), the names of
// its input and result (TResultInfo), and the texts of result codes.
#include <cstdint>
#include <string>

#include "options/ini_serializer.h"
#include "options/property.h"
#include "options/report_items.h"

namespace brv {

enum class TStatisticsType { stBrenvolta, stDocReplace, stHtmlOptimize };
extern const EnumType kTStatisticsType;

// Days since 1899-12-30 with the time of day as the fraction.
using TDateTime = double;
TDateTime DateTimeNow();

class TStatistics : public Component {
 public:
  TStatistics();
  // Clears the link of the tree node that shows this item.
  ~TStatistics() override;
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  void SetKind(bool is_folder, TStatisticsType type) {
    IsFolder = is_folder;
    StatisticsType = type;
  }

  // The name lists keep sizes in their object slots (bits 0..30) and, in bit 31,
  // whether the file is the HTML result. Any change of a list rebuilds its
  // record list: call these after changing the lists directly. An output file's
  // record keeps its type through the rebuilds while its name stays in its place.
  void OutputFileNamesChanged();
  void SavedImagesChanged();
  void AddOutputFileName(const std::u16string& name, int32_t size, TOutputFileType type);
  void AddSavedImage(const std::u16string& name, int32_t size);

  // Folder items sum or span their sub-items.
  int32_t GetTotalReplacementsMade() const;
  void SetTotalReplacementsMade(int32_t v) { total_replacements_ = v; }
  TDateTime GetStartTime() const;
  TDateTime GetEndTime() const;
  void SetStartTime(TDateTime v) { start_time_ = v; }
  void SetEndTime(TDateTime v) { end_time_ = v; }
  TDateTime GetProcessingTime() const { return GetEndTime() - GetStartTime(); }

  int64_t GetTotalInputSize() const;
  int64_t GetTotalOutputSize() const;
  int64_t GetSizeRatio() const;

  TStatisticsType StatisticsType = TStatisticsType::stBrenvolta;
  std::u16string InputFileName;
  int32_t InputFileSize = 0;
  int32_t ParagraphsCount = 0, PagesCount = 0, FootnotesCount = 0, EndnotesCount = 0, ImagesCount = 0;
  WideStringList OutputFileNames;
  ObjectListOf<TOutputFileInfo> OutputFileNames2;
  uint32_t OutputEncoding = 0;
  int32_t ImagesErrorsCount = 0, TablesErrorsCount = 0;
  WideStringList SavedImages;
  ObjectListOf<TImageFileInfo> SavedImages2;
  ObjectListOf<TReportItem> ErrorMessages;
  int32_t ErrorCode = 0;
  bool IsFolder = false;
  ObjectListOf<TStatistics> SubItems;
  std::u16string BackupFile;
  int32_t TotalFilesInDirectory = 0;
  int32_t MissingAlts = 0;

  // The node that shows this item in a statistics tree (not owned); the node and
  // the item clear each other's link when either goes.
  struct ITreeLink {
    virtual void StatisticsGone() = 0;
  };
  ITreeLink* TreeNode = nullptr;

 private:
  int32_t total_replacements_ = 0;
  TDateTime start_time_ = 0;
  TDateTime end_time_ = 0;
};

// Registers the statistics and report classes, so INI text can recreate them by name.
void RegisterStatisticsClasses();

// Full paths (or paths relative to Base) for the input and every file record, recursively.
void ExpandStatisticsFileNames(TStatistics& stat, std::u16string_view base);
void MakeStatisticsFileNamesRelative(TStatistics& stat, std::u16string_view base);

class TResultInfo : public Persistent {
 public:
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  std::u16string GetResultFileName() const;
  void SetResultFileName(const std::u16string& value);
  std::u16string GetBackupFileName() const;
  void SetBackupFileName(const std::u16string& value);
  std::u16string GetInputFolder() const;
  void ExpandFileNames(std::u16string_view base);
  void MakeFileNamesRelative(std::u16string_view base);

  std::u16string InputFileName;
  bool IsFolder = false;
  uint32_t OutputEncoding = 0;
  int32_t InputFileSize = 0;

 private:
  std::u16string result_file_name_;
  std::u16string backup_file_name_;
};

// The statistics as INI text under Section (UTF-16LE with a byte-order mark); also
// written to FileName when it is not empty. This is what a batch conversion returns.
std::string SaveObjectToVariant(const Persistent& obj, std::u16string_view section, std::u16string_view file_name = u"");

// "No errors", "Error", "Exception", "User cancelled", "Fatal exception",
// "Timeout value was exceeded", "Document was skipped", "Unknown error".
std::u16string GetResultCodeText(int code);
int GetResultCodeImageIndex(int code, bool flag);

}  // namespace brv
