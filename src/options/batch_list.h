#pragma once
// Items of a batch list (a document or folder with its result names, statistics and
// options), and the routine that writes a whole batch list as INI text.
#include <memory>
#include <string>

#include "options/ini_serializer.h"
#include "options/program_options.h"
#include "options/property.h"
#include "options/statistics.h"

namespace brv {

// Items and lists reach their options through a wrapper, so that several items can share
// one options object (by sharing the wrapper).
class IOptWrapper {
 public:
  virtual ~IOptWrapper() = default;
  virtual TProgramOptions* Get_Opt() const = 0;
  virtual void Set_Opt(std::unique_ptr<TProgramOptions> opt) = 0;
};

class TOptWrapper : public IOptWrapper {
 public:
  explicit TOptWrapper(std::unique_ptr<TProgramOptions> opt = nullptr) : opt_(std::move(opt)) {}
  TProgramOptions* Get_Opt() const override { return opt_.get(); }
  void Set_Opt(std::unique_ptr<TProgramOptions> opt) override { opt_ = std::move(opt); }

 private:
  std::unique_ptr<TProgramOptions> opt_;
};

class TAggrConvOpt : public Component {
 public:
  TAggrConvOpt();
  // An item for a result held in memory: result name "<in-memory>", statistics of a
  // document "<Current document>" with one in-memory HTML record of the stream's size. The
  // stream is not owned and must outlive the item.
  static std::unique_ptr<TAggrConvOpt> CreateInMemory(const std::string* stream);
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  TResultInfo& RI() const { return *FRI; }
  bool Checked() const { return FChecked; }
  // Unchecking an item in state 0 puts it in state 1; checking one in state 1 puts it back.
  void SetChecked(bool value);
  TStatistics* Statistics() const { return FStatistics.get(); }
  void SetStatistics(std::unique_ptr<TStatistics> statistics) { FStatistics = std::move(statistics); }

  // Not published.
  std::shared_ptr<IOptWrapper> OptWrapper;
  TProgramOptions* Opt() const { return OptWrapper ? OptWrapper->Get_Opt() : nullptr; }
  int State = 0;
  const std::string* ResultStream = nullptr;  // not owned

  // Result names, the statistics' file names and the options' backup names, relative to
  // Base or expanded against it.
  void MakePathsRelative(std::u16string_view base);
  void MakePathsAbsolute(std::u16string_view base);

 private:
  std::unique_ptr<TResultInfo> FRI;
  bool FChecked = true;
  std::unique_ptr<TStatistics> FStatistics;
};

// What SaveBatchList needs of a batch list (the list class itself belongs to the batch
// program): its published properties, common options, items, lines of its own and a
// notification after saving.
class TBatchListBase : public Persistent {
 public:
  virtual IOptWrapper* CommonOptions() const = 0;  // may be null
  virtual size_t ItemCount() const = 0;
  virtual TAggrConvOpt* Item(size_t index) const = 0;
  virtual void WriteOwnLines(TIniSerializer& /*serializer*/, std::u16string_view /*section*/,
                             std::string& /*stream*/) {}
  virtual void OnSaved(const std::u16string& /*fileName*/) {}
  std::u16string FileName;
};

// Writes List to FileName under Section (UTF-16LE with byte-order mark), replacing the file
// atomically. With UseRelativePaths, items whose options ask for it are stored with paths
// relative to the file's folder. Document passwords are never written. On a write error an
// error box reports it and FileName is cleared; returns whether the file was written.
bool SaveBatchList(TBatchListBase& list, std::u16string& fileName, std::u16string_view section,
                   bool useRelativePaths);

// The format settings for time spans: ":" as time separator, no AM/PM texts, "h:mm" and
// "h:mm:ss".
struct TDurationFormatSettings {
  char16_t TimeSeparator = u':';
  std::u16string TimeAMString;
  std::u16string TimePMString;
  std::u16string ShortTimeFormat = u"h:mm";
  std::u16string LongTimeFormat = u"h:mm:ss";
};
const TDurationFormatSettings& GetDurationFormatSettings();
// A span of days as total hours, minutes (and seconds with longFormat); no wrap at 24 hours.
std::u16string FormatTimeSpan(TDateTime span, bool longFormat, const TDurationFormatSettings& settings);

}  // namespace brv
