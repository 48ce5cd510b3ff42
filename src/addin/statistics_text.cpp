#include "addin/statistics_text.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <string_view>

#include "options/ini_serializer.h"
#include "options/property.h"
#include "platform/strings.h"
#include "platform/text_file.h"

namespace brv {

namespace {

std::int32_t clamp32(std::uint64_t v) { return static_cast<std::int32_t>(std::min<std::uint64_t>(v, 0x7FFFFFFF)); }

// The statistics record's INI text, written line by line in the layout the INI writer
// gives a statistics record of one document (no sub-items, pictures or times): building
// the record and walking its properties cost more than the conversion of a small file.
class Writer {
 public:
  Writer() {
    out_.reserve(4096);
    out_.assign("\xFF\xFE", 2);
  }

  void ascii(std::string_view text) {
    const std::size_t at = out_.size();
    out_.resize(at + text.size() * 2);
    char* p = out_.data() + at;
    for (const char c : text) {
      *p++ = c;
      *p++ = 0;
    }
  }
  void end() { out_.append("\r\0\n\0", 4); }
  void line(std::string_view text) {
    ascii(text);
    end();
  }
  void number(std::string_view key, std::int64_t value) {
    char digits[24];
    const auto [last, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec;  // 24 characters hold every 64-bit number
    ascii(key);
    ascii("=");
    ascii(std::string_view(digits, static_cast<std::size_t>(last - digits)));
    end();
  }
  // Key=Value with the value escaped as every wide text value of the INI text is.
  void wide(std::string_view key, std::u16string_view value) { text(key, EscapeWide(value)); }
  // Key=Value with the value as it stands.
  void text(std::string_view key, std::u16string_view value) {
    ascii(key);
    ascii("=");
    append_utf16le_bytes(out_, value);
    end();
  }
  void section(std::string_view name) {
    ascii("[");
    ascii(name);
    ascii("]");
    end();
  }
  // An object list's section with its count; OwnsObjects is always 1 here.
  void list(std::string_view name, std::size_t count) {
    section(name);
    number("Count", static_cast<std::int64_t>(count));
    line("OwnsObjects=1");
  }

  std::vector<std::uint8_t> bytes() const { return std::vector<std::uint8_t>(out_.begin(), out_.end()); }

 private:
  std::string out_;
};

constexpr std::uint32_t kHtmlBit = 0x80000000u;

}  // namespace

std::vector<std::uint8_t> statistics_ini_text(const StatisticsValues& v) {
  // A regular file's size, as std::filesystem::file_size gives it, without a path object.
  std::int32_t input_size = 0;
  struct stat st {};
  if (::stat(to_utf8(v.input_file).c_str(), &st) == 0 && S_ISREG(st.st_mode))
    input_size = clamp32(static_cast<std::uint64_t>(st.st_size));

  // The list of output names with each file's size, and in bit 31 whether it is the HTML
  // result, in its slot.
  WideStringList names;
  std::u16string slots;
  for (std::size_t i = 0; i < v.files.size(); ++i) {
    names.Add(v.files[i].name, 0);
    std::uint32_t slot = static_cast<std::uint32_t>(clamp32(v.files[i].size));
    if (v.files[i].is_html) slot |= kHtmlBit;
    if (i) slots += u',';
    const std::string digits = std::to_string(static_cast<std::int32_t>(slot));
    slots.append(digits.begin(), digits.end());
  }
  const std::u16string zero_time = FormatIniFloat(0);

  Writer w;
  w.section("STATISTICS");
  w.line("Tag=0");
  w.line("StatisticsType=stBrenvolta");
  w.wide("InputFileName", v.input_file);
  w.number("InputFileSize", input_size);
  w.number("ParagraphsCount", v.paragraphs);
  w.number("PagesCount", v.pages);
  w.number("FootnotesCount", v.footnotes);
  w.number("EndnotesCount", v.endnotes);
  w.number("ImagesCount", v.images);
  w.wide("OutputFileNames", names.CommaText());
  w.text("OutputFileNames.Objects", slots);
  // The encoding is an unsigned value written as the signed number of its bits.
  w.number("OutputEncoding", static_cast<std::int32_t>(v.output_encoding));
  w.number("ImagesErrorsCount", v.image_errors);
  w.line("TablesErrorsCount=0");
  w.line("SavedImages=");
  w.line("SavedImages.Objects=");
  w.number("ErrorCode", v.error_code);
  w.line("IsFolder=False");
  w.number("TotalReplacementsMade", v.replacements);
  w.line("BackupFile=");
  w.line("TotalFilesInDirectory=0");
  w.text("StartTime", zero_time);
  w.text("EndTime", zero_time);
  w.text("ProcessingTime", zero_time);
  w.line("MissingAlts=0");

  w.list("STATISTICS.OutputFileNames2", v.files.size());
  std::string section;
  for (std::size_t i = 0; i < v.files.size(); ++i) {
    section = "STATISTICS.OutputFileNames2." + std::to_string(i);
    w.section(section);
    w.line("__Type=TOutputFileInfo");
    w.line("Tag=0");
    w.line(v.files[i].is_html ? "FileType=oftHTML" : "FileType=oftNone");
    w.wide("Filename", v.files[i].name);
    w.number("Filesize", clamp32(v.files[i].size));
    w.line("ErrorCode=0");
    w.list(section + ".AssociatedErrors", 0);
  }
  w.list("STATISTICS.SavedImages2", 0);
  w.list("STATISTICS.ErrorMessages", v.reports.size());
  for (std::size_t i = 0; i < v.reports.size(); ++i) {
    section = "STATISTICS.ErrorMessages." + std::to_string(i);
    w.section(section);
    w.line("__Type=TReportItem");
    w.line("Tag=0");
    w.wide("ShortDescription", v.reports[i].text);
    w.line("LongDescription=");
    w.line("HelpId=0");
    w.list(section + ".Win32Exceptions", 0);
  }
  w.list("STATISTICS.SubItems", 0);
  return w.bytes();
}

}  // namespace brv
