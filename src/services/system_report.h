#pragma once
// The system-information report: what a user copies into a problem report. Sections of
// "key: value" entries about the product, the operating system, the processor, the
// screen, the memory and the Word host, then the current options or batch list as INI
// text. The report is kept as lines of styled runs, so that a window can show it with
// its formatting and a file can receive it as plain text.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brv {

struct TAppData;

enum class TReportStyle {
  Header,  // a section header: bold, maroon, large
  Key,     // an entry's key: bold
  Value,   // an entry's value, and plain lines
};

struct TReportRun {
  TReportStyle Style = TReportStyle::Value;
  std::u16string Text;
};
using TReportLine = std::vector<TReportRun>;

using TReportValues = std::vector<std::pair<std::u16string, std::u16string>>;

class TSystemReport {
 public:
  // Which entries go in (section, key); the default keeps every entry but the product
  // identifier of "OS" and keeps only the processor's chosen keys under "CPU".
  using Filter = std::function<bool(std::u16string_view section, std::u16string_view key)>;
  TSystemReport();
  explicit TSystemReport(Filter filter);

  // One entry. An entry with an empty section, or one the filter drops, is left out. A
  // new section is introduced by its header line ("Name:") and an empty line. Header and
  // key are indented by four blanks per depth; the entry line is two blanks, the key,
  // ":" and a tab, then the value and a blank, with "(none)" for an empty value.
  void Add(std::u16string_view section, std::u16string_view key, std::u16string_view value, int depth = 0);
  void Add(std::u16string_view section, const TReportValues& values, int depth = 0);
  // A plain line outside any section (the next entry starts its section anew).
  void AddLine(std::u16string_view text);

  const std::vector<TReportLine>& Lines() const { return lines_; }
  // The report without formatting, lines ended by "\n".
  std::u16string PlainText() const;

  static bool DefaultFilter(std::u16string_view section, std::u16string_view key);

 private:
  Filter filter_;
  std::u16string section_;
  bool in_section_ = false;
  std::vector<TReportLine> lines_;
};

// What the report says about one installation of the Word host.
struct TWordHostInfo {
  std::u16string VersionNumber;
  bool Is64Bit = false;
  bool Default = false;
  bool Found = false;
};

// The facts of the machine, read from /proc, uname and /etc/os-release.
struct TSystemFacts {
  TReportValues Os;
  TReportValues Cpu;
  TReportValues Memory;
  bool Is64Bit = false;
};
TSystemFacts ReadSystemFacts();
// The processor's entries from /proc/cpuinfo text; `machine` is the hardware name uname gives.
TReportValues ParseCpuInfo(std::string_view cpuinfo, std::string_view machine);
// The memory entries from /proc/meminfo text (sizes in bytes, load in percent).
TReportValues ParseMemInfo(std::string_view meminfo);

// What goes into a report besides the machine's facts.
struct TSystemReportInput {
  TSystemFacts Facts;
  TReportValues Screen;      // the screen's properties
  int PixelsPerInch = 0;     // logical, vertical
  bool IsLibrary = true;     // the code runs as a library
  bool ListWordVersions = false;
  std::vector<TWordHostInfo> WordVersions;
  // The current batch list, else the current options, as INI text lines (empty: none).
  std::vector<std::u16string> BatchList;
  std::vector<std::u16string> Options;
};

// The whole report in its order: product, OS (with "64bit"), CPU, Screen (with
// "PixelsPerInch"), Memory, the Word host's versions when wanted, then the batch list
// or the options under "--Current project--" or "--Current options--". Keys that hold
// a password are left out of the options.
void BuildSystemReport(TSystemReport& report, const TAppData& app, const TSystemReportInput& input);

}  // namespace brv
