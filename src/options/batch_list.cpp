/*
 * Writes a batch list to disk as UTF-16LE INI text and handles the paths of its items.
 * SaveBatchList opens a RelativePathsScope, which makes the paths of the items that ask for it
 * relative to the target file's folder. BuildBatchText then writes the list, its common options
 * and each item with its options, statistics and result info, and the bytes are written
 * atomically. The scope expands every path again before the list is told about the save. An
 * options object shared by several items is written in full once, and later items hold a reference
 * line to it; FormatTimeSpan renders a span of days as hours and minutes.
 */
#include "options/batch_list.h"

#include <cmath>
#include <map>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/debug_output.h"
#include "platform/mem_ini.h"
#include "platform/message_box.h"
#include "platform/strings.h"
#include "base/format.h"
#include "base/messages.h"
#include "base/paths.h"

namespace brv {

namespace {

// The error text takes three %s values in order: the file name, the exception's message and, as
// SaveBatchList passes it, the file's folder.
const MessageConst kBatchMessages[] = {
    {"sErrorSavingBatchOptions",
     u"Error while saving program's batch options to\r\n\"%s\"\r\nError message: \"%s\"\r\nPlease check that "
     u"drive \"%s\" has enough free space,\r\nand that the program has sufficient rights to write to it."},
};

void RegisterBatchMessages() {
  // The function-local static runs the lambda on the first call only, and C++ makes that
  // initialisation thread-safe, so the table is registered a single time however many saves are
  // made.
  static const bool done = [] {
    register_messages(kBatchMessages);
    return true;
  }();
  (void)done;
}

// An empty path is returned unchanged instead of being handed to MakeRelativeTo, so an unset
// backup name stays unset; ExpandedOrEmpty does the same for expanding.
std::u16string RelativeOrEmpty(const std::u16string& path, std::u16string_view base) {
  return path.empty() ? path : MakeRelativeTo(path, base);
}

std::u16string ExpandedOrEmpty(const std::u16string& path, std::u16string_view base) {
  return path.empty() ? path : ExpandFileNameAgainst(path, base);
}

std::u16string Concat(std::u16string_view a, std::u16string_view b) {
  std::u16string s(a);
  s += b;
  return s;
}

// Signed decimal text: -1 gives u"-1" and 12 gives u"12", as used for item numbers, Count and Opt
// reference lines.
std::u16string Decimal(long long v) { return from_utf8(std::to_string(v)); }

// Property names of the two stored passwords; every options section is written through a filter
// built on this, so neither reaches the INI text.
bool NotPassword(std::string_view name) { return name != "EncPassword" && name != "EncUnprotectPassword"; }

}  // namespace

// ---- TAggrConvOpt ----

TAggrConvOpt::TAggrConvOpt() : FRI(std::make_unique<TResultInfo>()) {}

std::unique_ptr<TAggrConvOpt> TAggrConvOpt::CreateInMemory(const std::string* stream) {
  auto item = std::make_unique<TAggrConvOpt>();
  item->ResultStream = stream;
  item->FRI->InputFileName.clear();
  item->FRI->SetResultFileName(u"<in-memory>");
  auto stats = std::make_unique<TStatistics>();
  stats->SetKind(false, TStatisticsType::stBrenvolta);
  stats->InputFileName = u"<Current document>";
  // The statistics record holds an int32 size, so the length is clamped: a stream of 3,000,000,000
  // bytes records 2147483647, and a null stream records 0.
  auto size = static_cast<int32_t>(stream ? std::min<size_t>(stream->size(), INT32_MAX) : 0);
  stats->OutputFileNames2.Add(
      std::make_unique<TOutputFileInfo>(u"<in-memory>", TOutputFileType::oftInMemoryHTML, size, 0, nullptr));
  item->FStatistics = std::move(stats);
  return item;
}

const ClassInfo& TAggrConvOpt::StaticClassInfo() {
  using A = TAggrConvOpt;
  static const ClassInfo info = ClassBuilder<A>("TAggrConvOpt", &Component::StaticClassInfo())
                                    .object("RI", [](const A& a) { return &a.RI(); })
                                    .boolean("Checked", &A::Checked, &A::SetChecked)
                                    .object("Statistics", &A::FStatistics)
                                    .build();
  return info;
}

// Only states 0 and 1 are switched; any other state is kept, so unchecking an item in state 2
// leaves it in state 2. Setting the value it already has changes nothing.
void TAggrConvOpt::SetChecked(bool value) {
  if (value == FChecked) return;
  FChecked = value;
  if (!value && State == 0)
    State = 1;
  else if (value && State == 1)
    State = 0;
}

// Each part is converted only when present: missing statistics or options are skipped, and empty
// backup names stay empty.
void TAggrConvOpt::MakePathsRelative(std::u16string_view base) {
  FRI->MakeFileNamesRelative(base);
  if (FStatistics) MakeStatisticsFileNamesRelative(*FStatistics, base);
  if (TProgramOptions* opt = Opt()) {
    opt->BackupFile = RelativeOrEmpty(opt->BackupFile, base);
    opt->BackupFolder = RelativeOrEmpty(opt->BackupFolder, base);
  }
}

// Undoes MakePathsRelative against the same base, with the same skips for missing statistics,
// missing options and empty backup names.
void TAggrConvOpt::MakePathsAbsolute(std::u16string_view base) {
  FRI->ExpandFileNames(base);
  if (FStatistics) ExpandStatisticsFileNames(*FStatistics, base);
  if (TProgramOptions* opt = Opt()) {
    opt->BackupFile = ExpandedOrEmpty(opt->BackupFile, base);
    opt->BackupFolder = ExpandedOrEmpty(opt->BackupFolder, base);
  }
}

// ---- SaveBatchList ----

namespace {

// Turns the paths of the chosen items back into full paths however the save ends.
class RelativePathsScope {
 public:
  // With active false nothing is recorded, so the destructor has nothing to restore; otherwise
  // null items and items without options or without UseRelativePaths are left untouched.
  RelativePathsScope(TBatchListBase& list, bool active, std::u16string base) : base_(std::move(base)) {
    if (!active) return;
    for (size_t i = 0; i < list.ItemCount(); ++i) {
      TAggrConvOpt* item = list.Item(i);
      if (!item || !item->Opt() || !item->Opt()->UseRelativePaths) continue;
      // Listed first: an item that fails half-way is still made whole again (expanding
      // a full path leaves it as it is).
      items_.push_back(item);
      item->MakePathsRelative(base_);
    }
  }
  // Items are restored in the order they were converted; a std::exception from one is logged and
  // the loop goes on, so later items are not left relative.
  ~RelativePathsScope() {
    for (TAggrConvOpt* item : items_) {
      try {
        item->MakePathsAbsolute(base_);
      } catch (const std::exception& e) {
        // A damaged statistics record must not stop the others from being restored.
        debug_output_error("Statistics paths not made absolute again", e);
      }
    }
  }
  // Copying is disabled so the recorded items are restored by one destructor only, not once per
  // copy.
  RelativePathsScope(const RelativePathsScope&) = delete;
  RelativePathsScope& operator=(const RelativePathsScope&) = delete;

 private:
  std::u16string base_;
  std::vector<TAggrConvOpt*> items_;
};

// Builds the text in a fixed order: the list's own properties, its extra lines, and the common
// options under "<section>.Opt". Then, for item i, it writes the section "<section>.Items.i" with
// the item's properties and its options or a reference, followed by ".Statistics" and ".RI"
// subsections. The text is then parsed into a MemIniFile, Count is set, and the lines are written
// out again behind the byte-order mark.
std::string BuildBatchText(TBatchListBase& list, std::u16string_view section) {
  TIniSerializer ser;
  const TPropertyFilter noPasswords = [](std::u16string_view, std::string_view name) { return NotPassword(name); };
  // RI is left out of the item section because it is written in full in its own ".RI" subsection
  // below.
  const TPropertyFilter itemFilter = [](std::u16string_view, std::string_view name) {
    return name != "RI" && name != "Tag";
  };
  // The statistics' image and output file lists are not stored.
  const TPropertyFilter statisticsFilter = [](std::u16string_view, std::string_view name) {
    return name != "SavedImages" && name != "OutputFileNames";
  };

  std::string stream;
  ser.WriteObject(list, stream, section, nullptr, false, true);
  list.WriteOwnLines(ser, section, stream);

  // Maps each options object already written to the number of the item whose ".Opt" subsection
  // holds it, or -1 for the common options. Example: items 0 and 2 share one object, so item 0
  // writes "<section>.Items.0.Opt" and item 2 writes only the line Opt=0; an item sharing the
  // common options writes Opt=-1.
  std::map<const TProgramOptions*, long long> written;
  if (IOptWrapper* common = list.CommonOptions(); common && common->Get_Opt()) {
    ser.WriteObject(*common->Get_Opt(), stream, Concat(section, u".Opt"), noPasswords, false, true);
    written[common->Get_Opt()] = -1;
  }
  for (size_t i = 0; i < list.ItemCount(); ++i) {
    TAggrConvOpt* item = list.Item(i);
    std::u16string itemSection = Concat(section, u".Items." + Decimal(static_cast<long long>(i)));
    if (!item) {
      // A null item still gets its empty section header, so item numbers keep matching list
      // positions.
      TIniSerializer::WriteIniLine(stream, u"[" + itemSection + u"]");
      continue;
    }
    ser.WriteObject(*item, stream, itemSection, itemFilter, false, false);
    if (const TProgramOptions* opt = item->Opt()) {
      auto known = written.find(opt);
      if (known != written.end()) {
        // Written right after the item's own properties, so the reference line falls inside the
        // item's section before the next header.
        TIniSerializer::WriteIniLine(stream, u"Opt=" + Decimal(known->second));
      } else {
        ser.WriteObject(*opt, stream, itemSection + u".Opt", noPasswords, false, true);
        written[opt] = static_cast<long long>(i);
      }
    }
    if (item->Statistics())
      ser.WriteObject(*item->Statistics(), stream, itemSection + u".Statistics", statisticsFilter, false, true);
    ser.WriteObject(item->RI(), stream, itemSection + u".RI", nullptr, false, true);
  }

  // Count is set on the parsed text once all items are written; it counts every position, null
  // items included.
  MemIniFile ini(IniBytesToLines(stream));
  ini.WriteString(Concat(section, u".Items"), u"Count", Decimal(static_cast<long long>(list.ItemCount())));
  std::string bytes("\xFF\xFE", 2);  // UTF-16LE byte-order mark
  for (const std::u16string& line : ini.GetLines()) TIniSerializer::WriteIniLine(bytes, line);
  return bytes;
}

}  // namespace

bool SaveBatchList(TBatchListBase& list, std::u16string& fileName, std::u16string_view section,
                   bool useRelativePaths) {
  RegisterBatchMessages();
  // The target file's folder is the base for relative paths and is also shown in the error box.
  std::u16string base = ExtractFileDir(fileName);
  bool written = false;
  {
    // Items are made relative for the text only; every path is full again afterwards,
    // whether or not the file could be written.
    RelativePathsScope relative(list, useRelativePaths, base);
    // Built while the scope is alive, so relative paths appear only in the text and never outlive
    // the block.
    std::string bytes = BuildBatchText(list, section);
    try {
      // On failure the error is shown and fileName is cleared, which makes the check after the
      // block skip OnSaved and keep the list's old FileName.
      WriteFileAtomically(fileName, bytes);
      written = true;
    } catch (const std::exception& e) {
      ShowErrorBox(msg_fmt("sErrorSavingBatchOptions", {fileName, from_utf8(e.what()), base}));
      fileName.clear();
    }
  }
  // Runs after the scope has closed, so OnSaved sees the items with full paths again.
  if (!fileName.empty()) {
    list.OnSaved(fileName);
    list.FileName = fileName;
  }
  return written;
}

// ---- Durations ----

const TDurationFormatSettings& GetDurationFormatSettings() {
  // One default-constructed settings object, shared by every caller.
  static const TDurationFormatSettings settings;
  return settings;
}

// The span is in days: it is multiplied by 86400, rounded to whole seconds and capped at 9e15 so
// the cast to long long stays in range. Example: 0.05 days is 4320 seconds, giving "1:12", or
// "1:12:00" in long format; 1.5 days gives "36:00". Only TimeSeparator is read from the settings.
std::u16string FormatTimeSpan(TDateTime span, bool longFormat, const TDurationFormatSettings& settings) {
  double seconds = std::round(span * 86400.0);
  if (!(seconds > 0)) seconds = 0;  // negative and NaN spans show as zero
  auto total = static_cast<long long>(std::min(seconds, 9.0e15));
  std::u16string sep(1, settings.TimeSeparator);
  std::u16string out = Decimal(total / 3600) + sep + format_or(u"%.2d", u"00", {(total / 60) % 60});
  if (longFormat) out += sep + format_or(u"%.2d", u"00", {total % 60});
  return out;
}

}  // namespace brv
