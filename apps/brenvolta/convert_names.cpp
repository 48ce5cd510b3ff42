#include "convert_names.h"

#include <string_view>
#include <unordered_set>

#include "platform/files.h"

namespace brv {

namespace fs = std::filesystem;

namespace {

// The names through std::filesystem: any argument.
ConvertNames by_path(const std::string& argument, const std::string& output, const fs::path& output_dir,
                     std::string_view extension) {
  std::error_code ec;
  const fs::path input = NormalPath(fs::absolute(argument, ec));
  ConvertNames names{input.string(), input.filename().string(), {}};
  if (!output.empty()) {
    names.output = NormalPath(fs::absolute(output)).string();
    return names;
  }
  fs::path name = input.filename();
  name.replace_extension("." + std::string(extension));
  const fs::path& folder = output_dir.empty() ? input.parent_path() : output_dir;
  names.output = NormalPath(folder / name).string();
  return names;
}

}  // namespace

ConvertNames convert_names(const std::string& argument, const std::string& output, const fs::path& output_dir,
                           std::string_view extension) {
  // The usual argument, an absolute normal name of a file, gives the same names by plain
  // text work: such a name is its own absolute normal form, and its file name follows
  // the last "/".
  if (!output.empty() || !IsNormalAbsolutePath(argument) || argument.back() == '/')
    return by_path(argument, output, output_dir, extension);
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
  result += '.';
  result += extension;
  if (!IsNormalAbsolutePath(result)) return by_path(argument, output, output_dir, extension);
  names.output = std::move(result);
  return names;
}

std::string output_extension_error(std::string_view extension) {
  if (extension.empty()) return "the output extension is empty";
  if (extension.find('/') != std::string_view::npos || extension.find('\0') != std::string_view::npos)
    return "the output extension '" + std::string(extension) + "' holds a path separator";
  if (extension.find_first_not_of('.') == std::string_view::npos)
    return "the output extension '" + std::string(extension) + "' is no extension";
  return {};
}

std::vector<std::size_t> make_outputs_unique(std::vector<ConvertNames>& names) {
  std::unordered_set<std::string> natural, used;
  for (const ConvertNames& n : names) natural.insert(n.output);
  std::vector<std::size_t> renamed;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string& output = names[i].output;
    if (used.insert(output).second) continue;
    const std::size_t slash = output.rfind('/');
    const std::size_t dot = output.rfind('.');
    const std::size_t cut = dot == std::string::npos || dot <= slash + 1 ? output.size() : dot;
    for (int k = 2;; ++k) {
      std::string candidate = output.substr(0, cut) + "-" + std::to_string(k) + output.substr(cut);
      if (!natural.count(candidate) && used.insert(candidate).second) {
        output = std::move(candidate);
        break;
      }
    }
    renamed.push_back(i);
  }
  return renamed;
}

std::string printable_name(std::string_view name) {
  // The length of the well-formed UTF-8 sequence at `i` that is no control character, or 0.
  const auto printable_at = [&](std::size_t i) -> std::size_t {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(name[k]); };
    const unsigned char b = byte(i);
    if (b >= 0x20 && b < 0x7F) return 1;
    const std::size_t len = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    if (len == 0 || i + len > name.size()) return 0;
    char32_t c = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < len; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return 0;
      c = (c << 6) | (byte(i + k) & 0x3F);
    }
    const bool overlong = (len == 3 && c < 0x800) || (len == 4 && c < 0x10000);
    if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0x80 && c < 0xA0)) return 0;
    return len;
  };
  bool plain = true;
  for (std::size_t i = 0; plain && i < name.size();) {
    const std::size_t len = printable_at(i);
    plain = len != 0;
    i += len;
  }
  if (plain) return std::string(name);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t len = printable_at(i);
    if (len != 0) {
      if (name[i] == '\\') out += '\\';
      out.append(name.substr(i, len));
      i += len;
      continue;
    }
    const unsigned char b = static_cast<unsigned char>(name[i++]);
    if (b == '\n') out += "\\n";
    else if (b == '\r') out += "\\r";
    else if (b == '\t') out += "\\t";
    else out += std::string("\\x") + kHex[b >> 4] + kHex[b & 15];
  }
  return out;
}

}  // namespace brv
