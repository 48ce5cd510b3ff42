// The batch entry's statistics text must read back as the statistics record it stands
// for: it is compared with the INI writer's text of that record.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "addin/statistics_text.h"
#include "services/statistics.h"

namespace brv {
namespace {

// What the INI writer gives for a statistics record filled with the same values.
std::vector<std::uint8_t> RecordText(const StatisticsValues& v, std::int32_t input_size) {
  // Builds the expected record field by field from the same values, then adds output files and
  // report items in list order, so the numbered entries come out in the order the values list
  // them.
  TStatistics stat;
  stat.InputFileName = v.input_file;
  stat.InputFileSize = input_size;
  stat.OutputEncoding = v.output_encoding;
  stat.ErrorCode = v.error_code;
  stat.PagesCount = v.pages;
  stat.ParagraphsCount = v.paragraphs;
  stat.FootnotesCount = v.footnotes;
  stat.EndnotesCount = v.endnotes;
  stat.ImagesCount = v.images;
  stat.ImagesErrorsCount = v.image_errors;
  stat.SetTotalReplacementsMade(v.replacements);
  // AddOutputFileName takes a 32-bit size, so each size is clamped first: the full case's
  // 0x1FFFFFFFF becomes 0x7FFFFFFF, while 316 and 12 pass unchanged.
  for (const auto& f : v.files)
    stat.AddOutputFileName(f.name, static_cast<std::int32_t>(std::min<std::uint64_t>(f.size, 0x7FFFFFFF)), f.is_html);
  for (const auto& r : v.reports)
    stat.ErrorMessages.Add(std::make_unique<TReportItem>(r.text, static_cast<std::uint8_t>(r.kind)));
  // The record is written under the section name STATISTICS, and its bytes become the expected
  // vector, compared byte for byte.
  const std::string bytes = SaveObjectToVariant(stat, u"STATISTICS");
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Used only to make a failure message readable. From byte 2 on, each little-endian pair whose high
// byte is zero and low byte nonzero becomes that character; any other pair becomes '?'. A trailing
// odd byte is dropped.
std::string Readable(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
    out += bytes[i + 1] == 0 && bytes[i] != 0 ? static_cast<char>(bytes[i]) : '?';
  return out;
}

TEST(StatisticsText, IsTheIniTextOfTheStatisticsRecord) {
  // The input name holds a comma, quotes and spaces. Its 1234 bytes match the input size that the
  // full and one-empty-name cases pass beside their values.
  const std::string input = ::testing::TempDir() + "stats input, \"one\".docx";
  {
    std::ofstream f(input, std::ios::binary);
    f << std::string(1234, 'x');
  }
  const std::u16string input16(input.begin(), input.end());

  // Only the input name is set, and it names no file, so this case expects an input size of 0.
  StatisticsValues empty;
  empty.input_file = u"/no/such/file.docx";

  StatisticsValues full;
  full.input_file = input16;
  full.output_encoding = 0x80000000u + 65001;
  full.error_code = 2;
  full.pages = 3;
  full.paragraphs = 41;
  full.footnotes = 1;
  full.endnotes = 2;
  full.images = 5;
  full.image_errors = 1;
  full.replacements = 7;
  full.files = {{u"/out/a b,c.css", 316, false},
                {u"/out/\u00e9t\u00e9 100%.html", 0x1FFFFFFFFull, true},
                {u"", 0, false},
                {u"/out/\"q\".js", 12, false}};
  // The first report holds a CRLF and an equals sign, and the second is empty, so both odd texts
  // are compared as the writer stores them.
  full.reports = {{u"Unable to open input file\r\nException message: x=y", 4}, {u"", 3}};

  StatisticsValues one_empty_name;
  one_empty_name.input_file = input16;
  one_empty_name.files = {{u"", 1, true}};

  const struct {
    const char* name;
    const StatisticsValues* values;
    std::int32_t input_size;
  } cases[] = {{"nothing written, input missing", &empty, 0},
               {"every field, odd names", &full, 1234},
               {"one empty name", &one_empty_name, 1234}};
  for (const auto& c : cases) {
    // SCOPED_TRACE puts the case name on every failure raised inside this loop body.
    SCOPED_TRACE(c.name);
    const auto expected = RecordText(*c.values, c.input_size);
    const auto got = statistics_ini_text(*c.values);
    EXPECT_EQ(got, expected) << Readable(got) << "\n----\n" << Readable(expected);
  }
}

}  // namespace
}  // namespace brv
