#pragma once
// The names of one file of a convert run: the input made absolute and normal, its file
// name, and the name of its result.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace brv {

struct ConvertNames {
  std::string input;      // NormalPath(absolute(argument))
  std::string file_name;  // the input's file name
  std::string output;     // the result's name
};

// `argument` as given; `output` the -o name (empty: none); `output_dir` the output folder
// made absolute (empty: beside each input); `extension` that of the outputs, without
// its dot (a plain file-name part, see output_extension_error).
ConvertNames convert_names(const std::string& argument, const std::string& output,
                           const std::filesystem::path& output_dir, std::string_view extension = "html");

// Why an output extension cannot be used (it would name another folder or no file of
// its own), or empty when it can.
std::string output_extension_error(std::string_view extension);

// Gives each of the run's outputs a name of its own: an output whose name an earlier one
// of the run already has (two inputs with one base name into one folder) becomes
// "NAME-2.html" (or -3, ...), never the name another input of the run gets by itself.
// The indexes of the renamed outputs.
std::vector<std::size_t> make_outputs_unique(std::vector<ConvertNames>& names);

// A file name as one line of a report: a name with a line break, another control
// character or bytes that are not UTF-8 is shown with C-style escapes ("\n", "\x81";
// a backslash then doubles); any other name as it is.
std::string printable_name(std::string_view name);

}  // namespace brv
