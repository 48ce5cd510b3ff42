#pragma once
// The names of one file of a convert run: the input made absolute and normal, its file
// name, and the name of its result.
#include <filesystem>
#include <string>

namespace brv {

struct ConvertNames {
  std::string input;      // NormalPath(absolute(argument))
  std::string file_name;  // the input's file name
  std::string output;     // the result's name
};

// `argument` as given; `output` the -o name (empty: none); `output_dir` the output folder
// made absolute (empty: beside each input).
ConvertNames convert_names(const std::string& argument, const std::string& output,
                           const std::filesystem::path& output_dir);

}  // namespace brv
