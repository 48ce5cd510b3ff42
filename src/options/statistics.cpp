/*
 * Records what a conversion produced and derives totals from it. A TStatistics holds each file
 * list twice: as name lists whose object slots pack a size and an HTML bit, and as record lists
 * rebuilt from those by OutputFileNamesChanged and SavedImagesChanged. Folder items derive times,
 * replacement counts and output sizes from their SubItems. TResultInfo stores the result and
 * backup names only when they differ from the defaults derived from InputFileName.
 */
#include "options/statistics.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/files.h"
#include "base/exceptions.h"
#include "base/paths.h"

namespace brv {

const EnumType kTStatisticsType{"TStatisticsType", {"stBrenvolta", "stDocReplace", "stHtmlOptimize"}};

// Seconds since the epoch plus the local offset in tm_gmtoff, turned into days. Example: the epoch
// instant at offset 0 gives 25569.0 and twelve hours later gives 25569.5. With an offset of 3600
// seconds the epoch gives about 25569.0417.
TDateTime DateTimeNow() {
  using namespace std::chrono;
  // Local wall time, as the class library's Now gives it.
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  double secs = duration<double>(now.time_since_epoch()).count() + static_cast<double>(local.tm_gmtoff);
  return 25569.0 + secs / 86400.0;  // 1970-01-01 is day 25569
}

// call_once lets every TStatistics constructor call this, yet each class is registered only once,
// even under concurrent calls.
void RegisterStatisticsClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterClass(TExceptionInfo::StaticClassInfo());
    RegisterClass(TReportItem::StaticClassInfo());
    RegisterClass(TOutputFileInfo::StaticClassInfo());
    RegisterClass(TImageFileInfo::StaticClassInfo());
    RegisterClass(TStatistics::StaticClassInfo());
  });
}

TStatistics::TStatistics() { RegisterStatisticsClasses(); }

TStatistics::~TStatistics() {
  if (TreeNode) TreeNode->StatisticsGone();
}

const ClassInfo& TStatistics::StaticClassInfo() {
  using C = TStatistics;
  // TotalReplacementsMade and the three times are bound to getters, so a folder item shows the
  // values derived from its sub-items. ProcessingTime has no setter.
  static const ClassInfo info =
      ClassBuilder<C>("TStatistics", &Component::StaticClassInfo())
          .enumeration("StatisticsType", &C::StatisticsType, kTStatisticsType)
          .wide_string("InputFileName", &C::InputFileName)
          .integer("InputFileSize", &C::InputFileSize)
          .integer("ParagraphsCount", &C::ParagraphsCount)
          .integer("PagesCount", &C::PagesCount)
          .integer("FootnotesCount", &C::FootnotesCount)
          .integer("EndnotesCount", &C::EndnotesCount)
          .integer("ImagesCount", &C::ImagesCount)
          .wide_string_list("OutputFileNames", &C::OutputFileNames)
          .object_list("OutputFileNames2", &C::OutputFileNames2)
          .cardinal("OutputEncoding", &C::OutputEncoding)
          .integer("ImagesErrorsCount", &C::ImagesErrorsCount)
          .integer("TablesErrorsCount", &C::TablesErrorsCount)
          .wide_string_list("SavedImages", &C::SavedImages)
          .object_list("SavedImages2", &C::SavedImages2)
          .object_list("ErrorMessages", &C::ErrorMessages)
          .integer("ErrorCode", &C::ErrorCode)
          .boolean("IsFolder", &C::IsFolder)
          .object_list("SubItems", &C::SubItems)
          .integer("TotalReplacementsMade", &C::GetTotalReplacementsMade, &C::SetTotalReplacementsMade)
          .wide_string("BackupFile", &C::BackupFile)
          .integer("TotalFilesInDirectory", &C::TotalFilesInDirectory)
          .floating("StartTime", &C::GetStartTime, &C::SetStartTime)
          .floating("EndTime", &C::GetEndTime, &C::SetEndTime)
          .floating("ProcessingTime", &C::GetProcessingTime, nullptr)
          .integer("MissingAlts", &C::MissingAlts)
          .build();
  return info;
}

namespace {
constexpr uint32_t kHtmlBit = 0x80000000u;
// Example: slot 0x80000400, which is negative as int32_t, gives 1024.
int32_t slot_size(int32_t slot) { return static_cast<int32_t>(static_cast<uint32_t>(slot) & ~kHtmlBit); }
}  // namespace

void TStatistics::OutputFileNamesChanged() {
  // The name list says only whether a file is the HTML result: a record that stood for
  // the same name at the same place keeps its other type (style sheet, script), which
  // the post-conversion commands of those files look for.
  std::vector<TOutputFileType> kept(OutputFileNames.Count(), TOutputFileType::oftNone);
  // Types carry over by position only. If a name is inserted earlier in the list, the later
  // records no longer line up and get oftNone. oftHTML is never carried over, because bit 31 alone
  // decides it in the rebuild.
  for (size_t i = 0; i < kept.size() && i < OutputFileNames2.Count(); ++i) {
    const TOutputFileInfo* was = OutputFileNames2.At(i);
    if (was && was->Filename == OutputFileNames[i] && was->FileType != TOutputFileType::oftHTML)
      kept[i] = was->FileType;
  }
  OutputFileNames2.Clear();
  OutputFileNames2.SetCount(OutputFileNames.Count());
  for (size_t i = 0; i < OutputFileNames.Count(); ++i) {
    int32_t n = OutputFileNames.items[i].object;
    auto type = n < 0 ? TOutputFileType::oftHTML : kept[i];
    OutputFileNames2.SetItem(i, std::make_unique<TOutputFileInfo>(OutputFileNames[i], type, slot_size(n), 0, nullptr));
  }
}

// Each image record gets the same fixed image type and trailing arguments; only the name and the
// size come from the list.
void TStatistics::SavedImagesChanged() {
  SavedImages2.Clear();
  SavedImages2.SetCount(SavedImages.Count());
  for (size_t i = 0; i < SavedImages.Count(); ++i) {
    int32_t n = SavedImages.items[i].object;
    SavedImages2.SetItem(i, std::make_unique<TImageFileInfo>(SavedImages[i], TOutputFileType::oftImage, slot_size(n), 0,
                                                             nullptr, TOutputImageType::itGIF, -1, -1));
  }
}

// The size loses bit 31 before the HTML bit is added, so 2048 with oftHTML gives slot 0x80000800.
// The rebuild gives a new non-HTML entry oftNone, because no old record sits at its index. That is
// why the given type is written onto the last record afterwards.
void TStatistics::AddOutputFileName(const std::u16string& name, int32_t size, TOutputFileType type) {
  uint32_t slot = static_cast<uint32_t>(size) & ~kHtmlBit;
  if (type == TOutputFileType::oftHTML) slot |= kHtmlBit;
  OutputFileNames.Add(name, static_cast<int32_t>(slot));
  OutputFileNamesChanged();
  OutputFileNames2.At(OutputFileNames2.Count() - 1)->FileType = type;
}

void TStatistics::AddSavedImage(const std::u16string& name, int32_t size) {
  SavedImages.Add(name, slot_size(size));
  SavedImagesChanged();
}

// For a folder the stored value is ignored; the result is the recursive sum over the non-null
// sub-items.
int32_t TStatistics::GetTotalReplacementsMade() const {
  if (!IsFolder) return total_replacements_;
  int32_t sum = 0;
  for (size_t i = 0; i < SubItems.Count(); ++i)
    if (auto* s = SubItems.At(i)) sum += s->GetTotalReplacementsMade();
  return sum;
}

// This is not limited to folders. Any item with a non-null sub-item takes the first one's start
// time, and GetEndTime takes the last one's end time.
TDateTime TStatistics::GetStartTime() const {
  for (size_t i = 0; i < SubItems.Count(); ++i)
    if (auto* s = SubItems.At(i)) return s->GetStartTime();
  return start_time_;
}

TDateTime TStatistics::GetEndTime() const {
  for (size_t i = SubItems.Count(); i-- > 0;)
    if (auto* s = SubItems.At(i)) return s->GetEndTime();
  return end_time_;
}

// Only the direct sub-items' InputFileSize is added, one level deep, while GetTotalOutputSize
// recurses.
int64_t TStatistics::GetTotalInputSize() const {
  int64_t total = InputFileSize;
  for (size_t i = 0; i < SubItems.Count(); ++i)
    if (auto* s = SubItems.At(i)) total += s->InputFileSize;
  return total;
}

int64_t TStatistics::GetTotalOutputSize() const {
  int64_t total = 0;
  for (size_t i = 0; i < OutputFileNames2.Count(); ++i)
    if (auto* r = OutputFileNames2.At(i)) total += r->Filesize;
  for (size_t i = 0; i < SavedImages2.Count(); ++i)
    if (auto* r = SavedImages2.At(i)) total += r->Filesize;
  for (size_t i = 0; i < SubItems.Count(); ++i)
    if (auto* s = SubItems.At(i)) total += s->GetTotalOutputSize();
  return total;
}

// The result is a whole percentage, truncated: input 200 and output 150 give 75. A zero input
// gives 0.
int64_t TStatistics::GetSizeRatio() const {
  int64_t in = GetTotalInputSize();
  return in == 0 ? 0 : GetTotalOutputSize() * 100 / in;
}

namespace {
// Output records are visited before image records. A null item, or one that is not a
// TOutputFileInfo, throws partway and leaves the records already visited changed.
template <class F>
void for_each_record(TStatistics& stat, F&& f) {
  for (auto* list : {static_cast<ObjectList*>(&stat.OutputFileNames2), static_cast<ObjectList*>(&stat.SavedImages2)}) {
    for (size_t i = 0; i < list->Count(); ++i) {
      auto* r = dynamic_cast<TOutputFileInfo*>(list->Item(i));
      if (!r) throw WideException(u"A file record of the statistics is missing");
      f(*r);
    }
  }
}
}  // namespace

// Only InputFileName and the records are rewritten. The name lists and BackupFile keep their text.
void ExpandStatisticsFileNames(TStatistics& stat, std::u16string_view base) {
  stat.InputFileName = ExpandFileNameAgainst(stat.InputFileName, base);
  for_each_record(stat, [&](TOutputFileInfo& r) { r.Filename = ExpandFileNameAgainst(r.Filename, base); });
  for (size_t i = 0; i < stat.SubItems.Count(); ++i)
    if (auto* s = stat.SubItems.At(i)) ExpandStatisticsFileNames(*s, base);
}

void MakeStatisticsFileNamesRelative(TStatistics& stat, std::u16string_view base) {
  stat.InputFileName = MakeRelativeTo(stat.InputFileName, base);
  for_each_record(stat, [&](TOutputFileInfo& r) { r.Filename = MakeRelativeTo(r.Filename, base); });
  for (size_t i = 0; i < stat.SubItems.Count(); ++i)
    if (auto* s = stat.SubItems.At(i)) MakeStatisticsFileNamesRelative(*s, base);
}

namespace {
// Example: "b.doc" gives "b.html", and extension_of gives ".doc", the part that RemoveFileExt cut
// off.
std::u16string default_result(const std::u16string& input) { return RemoveFileExt(input) + u".html"; }
std::u16string extension_of(const std::u16string& input) {
  std::u16string stem = RemoveFileExt(input);
  return input.substr(stem.size());
}
// The backup of a document sits beside it: "b.doc" gives "b.BACKUP.doc".
std::u16string default_backup(const std::u16string& input) {
  return RemoveFileExt(input) + u".BACKUP" + extension_of(input);
}
}  // namespace

const ClassInfo& TResultInfo::StaticClassInfo() {
  using R = TResultInfo;
  static const ClassInfo info = ClassBuilder<R>("TResultInfo", &Persistent::StaticClassInfo())
                                    .wide_string("BackupFileName", &R::GetBackupFileName, &R::SetBackupFileName)
                                    .wide_string("ResultFileName", &R::GetResultFileName, &R::SetResultFileName)
                                    .wide_string("InputFileName", &R::InputFileName)
                                    .boolean("IsFolder", &R::IsFolder)
                                    .cardinal("OutputEncoding", &R::OutputEncoding)
                                    .integer("InputFileSize", &R::InputFileSize)
                                    .build();
  return info;
}

// An explicit name comes first, then the input itself for folders, then the derived default.
std::u16string TResultInfo::GetResultFileName() const {
  if (!result_file_name_.empty()) return result_file_name_;
  if (IsFolder) return InputFileName;
  return default_result(InputFileName);
}

// A value equal to the derived default is stored as empty, so the name keeps following
// InputFileName. Example: for input "b.doc", setting "b.html" clears it and a later input "c.doc"
// yields "c.html", while "x.html" is kept.
void TResultInfo::SetResultFileName(const std::u16string& value) {
  if (InputFileName.empty() || value != default_result(InputFileName)) result_file_name_ = value;
  else result_file_name_.clear();
}

std::u16string TResultInfo::GetBackupFileName() const {
  if (!backup_file_name_.empty()) return backup_file_name_;
  if (IsFolder) return InputFileName;
  return default_backup(InputFileName);
}

void TResultInfo::SetBackupFileName(const std::u16string& value) {
  if (!InputFileName.empty() && value == default_backup(InputFileName)) backup_file_name_.clear();
  else backup_file_name_ = value;
}

std::u16string TResultInfo::GetInputFolder() const {
  if (IsFolder) return InputFileName;
  std::u16string dir = ExtractFileDir(InputFileName);
  // When ExtractFileDir gives an empty directory for a name beginning with '/', the root "/" is
  // returned instead.
  return dir.empty() && !InputFileName.empty() && InputFileName[0] == u'/' ? u"/" : dir;
}

// The effective names are read before InputFileName changes, because the getters derive their
// defaults from it. The setters then compare the converted names with the new input's defaults.
void TResultInfo::ExpandFileNames(std::u16string_view base) {
  std::u16string result = GetResultFileName(), backup = GetBackupFileName();
  InputFileName = ExpandFileNameAgainst(InputFileName, base);
  SetResultFileName(ExpandFileNameAgainst(result, base));
  SetBackupFileName(ExpandFileNameAgainst(backup, base));
}

void TResultInfo::MakeFileNamesRelative(std::u16string_view base) {
  std::u16string result = GetResultFileName(), backup = GetBackupFileName();
  InputFileName = MakeRelativeTo(InputFileName, base);
  SetResultFileName(MakeRelativeTo(result, base));
  SetBackupFileName(MakeRelativeTo(backup, base));
}

std::string SaveObjectToVariant(const Persistent& obj, std::u16string_view section, std::u16string_view file_name) {
  std::string bytes = ObjectToIniBytes(obj, section, AcceptAllProperties, true);
  if (!file_name.empty()) WriteFileAtomically(file_name, bytes);
  return bytes;
}

std::u16string GetResultCodeText(int code) {
  switch (code) {
    case 0: return u"No errors";
    case 1: return u"Error";
    case 2: return u"Exception";
    case 3: return u"User cancelled";
    case 4: return u"Fatal exception";
    case 5: return u"Timeout value was exceeded";
    case 6: return u"Document was skipped";
    default: return u"Unknown error";
  }
}

// flag matters only for code 0. Codes 1 and 6 share an index, 4 and 5 share another, and any code
// outside 0..6 gives 8.
int GetResultCodeImageIndex(int code, bool flag) {
  switch (code) {
    case 0: return flag ? 2 : 1;
    case 1:
    case 6: return 4;
    case 2: return 5;
    case 3: return 6;
    case 4:
    case 5: return 47;
    default: return 8;
  }
}

}  // namespace brv
