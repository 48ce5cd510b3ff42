#include "addin/statistics_text.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "platform/strings.h"
#include "services/statistics.h"

namespace brv {

namespace {

std::int32_t clamp32(std::uint64_t v) { return static_cast<std::int32_t>(std::min<std::uint64_t>(v, 0x7FFFFFFF)); }

}  // namespace

std::vector<std::uint8_t> statistics_ini_text(const StatisticsValues& v) {
  TStatistics stat;
  stat.InputFileName = v.input_file;
  if (v.input_size) {
    stat.InputFileSize = clamp32(*v.input_size);
  } else {
    // A regular file's size, as std::filesystem::file_size gives it, without a path object.
    struct stat st {};
    if (::stat(to_utf8(v.input_file).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      stat.InputFileSize = clamp32(static_cast<std::uint64_t>(st.st_size));
  }
  stat.OutputEncoding = v.output_encoding;
  stat.ErrorCode = v.error_code;
  stat.PagesCount = v.pages;
  stat.ParagraphsCount = v.paragraphs;
  stat.FootnotesCount = v.footnotes;
  stat.EndnotesCount = v.endnotes;
  stat.ImagesCount = v.images;
  stat.ImagesErrorsCount = v.image_errors;
  stat.SetTotalReplacementsMade(v.replacements);
  for (const auto& f : v.files) stat.AddOutputFileName(f.name, clamp32(f.size), f.is_html);
  for (const auto& r : v.reports) {
    stat.ErrorMessages.Add(std::make_unique<TReportItem>(r.text, static_cast<std::uint8_t>(r.kind)));
  }
  const std::string bytes = SaveObjectToVariant(stat, u"STATISTICS");
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace brv
