#include "convert_names.h"

#include <string_view>

#include "platform/files.h"

namespace brv {

namespace fs = std::filesystem;

namespace {

// The names through std::filesystem: any argument.
ConvertNames by_path(const std::string& argument, const std::string& output, const fs::path& output_dir) {
  std::error_code ec;
  const fs::path input = NormalPath(fs::absolute(argument, ec));
  ConvertNames names{input.string(), input.filename().string(), {}};
  if (!output.empty()) {
    names.output = NormalPath(fs::absolute(output)).string();
    return names;
  }
  fs::path name = input.filename();
  name.replace_extension(".html");
  const fs::path& folder = output_dir.empty() ? input.parent_path() : output_dir;
  names.output = NormalPath(folder / name).string();
  return names;
}

}  // namespace

ConvertNames convert_names(const std::string& argument, const std::string& output, const fs::path& output_dir) {
  // The usual argument, an absolute normal name of a file, gives the same names by plain
  // text work: such a name is its own absolute normal form, and its file name follows
  // the last "/".
  if (!output.empty() || !IsNormalAbsolutePath(argument) || argument.back() == '/')
    return by_path(argument, output, output_dir);
  const std::size_t slash = argument.rfind('/');
  ConvertNames names{argument, argument.substr(slash + 1), {}};
  // The file name's extension starts at its last dot, unless that dot starts the name
  // (a name of "." or ".." is not normal and does not come here).
  const std::size_t dot = names.file_name.rfind('.');
  const std::string_view stem =
      std::string_view(names.file_name).substr(0, dot == std::string::npos || dot == 0 ? names.file_name.size() : dot);
  // The output folder, or the input's own ("/" for a file at the root).
  std::string result = output_dir.empty() ? argument.substr(0, slash == 0 ? 1 : slash) : output_dir.native();
  if (result.empty() || result.back() != '/') result += '/';
  result += stem;
  result += ".html";
  if (!IsNormalAbsolutePath(result)) return by_path(argument, output, output_dir);
  names.output = std::move(result);
  return names;
}

}  // namespace brv
