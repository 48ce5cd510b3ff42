/*
 * Builds and runs external commands from a template command line. SplitCommandLine breaks text
 * into arguments with quote handling, and ExpandCommandLine puts the file name and a code into the
 * first occurrence of each placeholder. RunCommandLine hands the result to a ProcessSpawner and
 * maps its errno-style result onto small codes where values above 32 mean success. ShellOpen maps
 * desktop opens the same way.
 */
#include "services/shell_utils.h"

#include <cerrno>

#include "platform/process.h"
#include "platform/strings.h"

namespace brv {

// Maps the mode to a numeric show command, giving 1 for any mode other than minimised or
// maximised.
int ExecuteModeToShowCmd(TExecuteMode mode) {
  switch (mode) {
    case TExecuteMode::emMinimized:
      return 7;
    case TExecuteMode::emMaximized:
      return 3;
    default:
      return 1;
  }
}

// Characters up to 32 separate arguments outside quotes. Quotes are dropped, and inside quotes a
// doubled quote gives one literal quote: say "a ""b"" c" yields [say, a "b" c], and a bare ""
// yields an empty argument.
std::vector<std::u16string> SplitCommandLine(std::u16string_view s) {
  std::vector<std::u16string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] <= 32) ++i;
    if (i >= s.size()) break;
    std::u16string token;
    bool quoted = false;
    while (i < s.size() && (quoted || s[i] > 32)) {
      if (s[i] == u'"') {
        if (quoted && i + 1 < s.size() && s[i + 1] == u'"') {
          token += u'"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      token += s[i++];
    }
    out.push_back(std::move(token));
  }
  return out;
}

// Splitting happens before substitution, so a file name with spaces stays one argument: template
// conv !.! /e<EC> with file a b.doc and code 0 gives [conv, a b.doc, /e0].
std::vector<std::u16string> ExpandCommandLine(std::u16string_view command_line, std::u16string_view file_name,
                                              int code) {
  struct Segment {
    std::u16string text;
    bool from_template;
  };
  std::vector<std::vector<Segment>> tokens;
  for (auto& t : SplitCommandLine(command_line)) tokens.push_back({{std::move(t), true}});

  std::u16string code_text = from_utf8(std::to_string(code));
  const std::pair<std::u16string_view, std::u16string_view> placeholders[] = {
      {u"!.!", file_name}, {u"!-!", file_name}, {u"<EC>", code_text}};
  // Each placeholder replaces only its first occurrence in template text. Substituted values are
  // marked as not from the template, so a file name containing <EC> is never expanded, while the
  // template text around a value stays searchable.
  for (const auto& [marker, value] : placeholders) {
    bool done = false;
    for (auto& token : tokens) {
      for (size_t k = 0; k < token.size() && !done; ++k) {
        if (!token[k].from_template) continue;
        size_t at = token[k].text.find(marker);
        if (at == std::u16string::npos) continue;
        Segment before{token[k].text.substr(0, at), true};
        Segment after{token[k].text.substr(at + marker.size()), true};
        token[k] = Segment{std::u16string(value), false};
        // The after part is inserted first so that k+1 still names the slot right after the value.
        token.insert(token.begin() + static_cast<std::ptrdiff_t>(k) + 1, std::move(after));
        token.insert(token.begin() + static_cast<std::ptrdiff_t>(k), std::move(before));
        done = true;
      }
      if (done) break;
    }
  }
  std::vector<std::u16string> out;
  for (const auto& token : tokens) {
    std::u16string joined;
    for (const auto& seg : token) joined += seg.text;
    out.push_back(std::move(joined));
  }
  return out;
}

// Maps errno values to small codes, and anything unlisted becomes 31, so every failure maps to 31
// or less.
int StartErrorCode(int err) {
  switch (err) {
    case ENOENT:
      return 2;
    case ENOTDIR:
      return 3;
    case EACCES:
    case EPERM:
      return 5;
    case ENOMEM:
      return 8;
    case ENOEXEC:
      return 11;
    default:
      return 31;
  }
}

bool RunCommandLine(TExecuteMode, std::u16string_view command_line, std::u16string_view file_name, int& code,
                    bool wait, ProcessSpawner& spawner) {
  // The incoming code is substituted for <EC> before it is overwritten, and it stays -1 when there
  // is nothing to run. A spawner result of 0 becomes 33 and every failure maps to at most 31, so
  // the return is true only on success.
  auto args = ExpandCommandLine(command_line, file_name, code);
  code = -1;
  if (args.empty() || args[0].empty()) return false;
  std::vector<std::string> argv;
  for (const auto& a : args) argv.push_back(to_utf8(a));
  int rc = spawner.Spawn(argv, wait);
  code = rc == 0 ? 33 : StartErrorCode(rc);
  return code > 32;
}

int ShellOpen(std::u16string_view target, bool wait, ProcessSpawner& spawner) {
  int rc = spawner.OpenWithDesktop(to_utf8(target), wait);
  return rc == 0 ? 33 : StartErrorCode(rc);
}

// Skips leading control and space characters and empty "" pairs, then reads the first argument
// with quotes toggling and dropped. The return is the index just past it, where the arguments
// begin: for "a b" c the path is a b and the result is 5.
size_t ExtractProgramPath(std::u16string_view s, std::u16string& program_path) {
  program_path.clear();
  size_t i = 0;
  for (;;) {
    if (i < s.size() && s[i] >= 1 && s[i] <= 32) {
      ++i;
    } else if (i + 1 < s.size() && s[i] == u'"' && s[i + 1] == u'"') {
      i += 2;
    } else {
      break;
    }
  }
  bool quoted = false;
  while (i < s.size() && (quoted || s[i] > 32)) {
    if (s[i] == u'"') quoted = !quoted;
    else program_path += s[i];
    ++i;
  }
  return i;
}

}  // namespace brv
