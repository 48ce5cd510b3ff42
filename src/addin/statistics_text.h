#pragma once
// The statistics of one batch conversion as the batch program receives them (INI text,
// section "STATISTICS"), from plain values: the engine's records and the options'
// records use names of their own that cannot meet in one unit.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brv {

struct StatisticsValues {
  struct File {
    std::u16string name;
    std::uint64_t size = 0;
    bool is_html = false;
  };
  struct Report {
    std::u16string text;
    int kind = 0;
  };
  std::u16string input_file;
  // The input's size when it is known already (the open document's file), else it is
  // looked up.
  std::optional<std::uint64_t> input_size;
  std::uint32_t output_encoding = 0;
  std::int32_t error_code = 0;
  std::int32_t pages = 0, paragraphs = 0, footnotes = 0, endnotes = 0, images = 0, image_errors = 0;
  std::int32_t replacements = 0;
  std::vector<File> files;
  std::vector<Report> reports;
};

// UTF-16LE with a byte-order mark.
std::vector<std::uint8_t> statistics_ini_text(const StatisticsValues& values);

}  // namespace brv
