/*
 * Finds the soffice executable and converts one document to .docx by running it as a child process
 * without a shell. to_docx makes a private temporary folder with mkdtemp and mode 0700. It copies
 * the input there under a fixed name, optionally writes an ANSI code page into an RTF copy, then
 * spawns soffice with its output discarded and its own profile inside the folder. It polls the
 * child every 20 ms until it exits or the time limit passes, and kills it at the limit. work_dir
 * is set as soon as the folder exists, so a caller should pass it to remove_work_dir even when
 * error is set.
 */
#include "word/convert/libreoffice.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/files.h"

// The child is given this process's environment unchanged.
extern char** environ;

namespace word::convert {

namespace fs = std::filesystem;

// A configured path is checked on its own and never looked up on PATH; if it is not an executable
// regular file, the result is empty.
std::string find_soffice(const std::string& configured) {
  auto executable = [](const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
  };
  if (!configured.empty()) return executable(configured) ? configured : std::string();
  const char* path = std::getenv("PATH");
  // Used only when PATH is not set at all.
  std::string list = path ? path : "/usr/bin:/bin";
  size_t pos = 0;
  // `<=` lets the entry after the last colon be read. For "/usr/bin:/bin" the loop yields
  // "/usr/bin", then "/bin", then stops at pos 14. Empty entries, as in "a::b", are skipped.
  while (pos <= list.size()) {
    size_t colon = list.find(':', pos);
    if (colon == std::string::npos) colon = list.size();
    std::string dir = list.substr(pos, colon - pos);
    pos = colon + 1;
    if (dir.empty()) continue;
    fs::path candidate = fs::path(dir) / "soffice";
    if (executable(candidate)) return candidate.string();
  }
  return {};
}

// Removal errors are swallowed; an empty path does nothing.
void remove_work_dir(const std::string& dir) {
  if (dir.empty()) return;
  std::error_code ec;
  fs::remove_all(dir, ec);
}

std::string with_rtf_code_page(std::string rtf, int code_page) {
  // Only code pages from 1 to 65535 apply, and only to text that begins with "{\rtf".
  if (code_page <= 0 || code_page > 65535 || rtf.rfind("{\\rtf", 0) != 0) return rtf;
  // The header's control words come first; a declaration further on is no declaration.
  const std::string_view head = std::string_view(rtf).substr(0, 512);
  if (head.find("\\ansicpg") != std::string_view::npos) return rtf;
  // A control word must not be followed by a letter, so "\pc" does not match the start of "\pca",
  // and "\ansi" does not match "\ansicpg".
  const auto word_at = [&](std::size_t at, std::string_view word) {
    return rtf.compare(at, word.size(), word) == 0 &&
           (at + word.size() >= rtf.size() || !std::isalpha(static_cast<unsigned char>(rtf[at + word.size()])));
  };
  // Skips the version digits: in "{\rtf1\ansi" the scan stops at index 6.
  std::size_t at = 5;  // after "{\rtf"
  while (at < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[at]))) ++at;
  // Another character set than ANSI (\mac, \pc, \pca) has no ANSI code page.
  if (word_at(at, "\\mac") || word_at(at, "\\pc") || word_at(at, "\\pca")) return rtf;
  // With 1252, "{\rtf1\ansi\deff0" becomes "{\rtf1\ansi\ansicpg1252\deff0". Without any character
  // set, "\ansi\ansicpg1252" is inserted right after the version digits.
  const std::string cpg = "\\ansicpg" + std::to_string(code_page);
  if (word_at(at, "\\ansi"))
    rtf.insert(at + 5, cpg);
  else
    rtf.insert(at, "\\ansi" + cpg);
  return rtf;
}

ConvertResult to_docx(const std::string& soffice, const std::string& input, int timeout_s, int code_page) {
  ConvertResult r;
  // mkdtemp replaces the trailing XXXXXX in place, which is why the template is copied into a
  // writable, NUL-terminated buffer.
  std::string tmpl = (fs::temp_directory_path() / "brv-lo-XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) {
    r.error = "cannot create a private folder";
    return r;
  }
  r.work_dir = buf.data();
  ::chmod(r.work_dir.c_str(), 0700);
  fs::path out_dir = fs::path(r.work_dir) / "out";
  fs::create_directories(out_dir);
  // soffice gets its own user profile inside the work folder, using an absolute file URL built
  // from the folder path.
  std::string profile = "-env:UserInstallation=file://" + (fs::path(r.work_dir) / "profile").string();
  // The input is copied in under a fixed name so nothing of its name reaches the command line.
  fs::path ext = fs::path(input).extension();
  fs::path local_input = fs::path(r.work_dir) / ("input" + ext.string());
  std::error_code ec;
  fs::copy_file(input, local_input, ec);
  if (ec) {
    r.error = "cannot read the input: " + ec.message();
    return r;
  }
  if (code_page > 0) {
    // The copy is what the converter reads: it carries the code page the caller gives.
    std::string text;
    brv::ReadFileToString(brv::from_path(local_input), text);
    const std::string declared = with_rtf_code_page(text, code_page);
    // with_rtf_code_page only ever inserts text, so an unchanged size means nothing was added and
    // the copy is not rewritten.
    if (declared.size() != text.size()) {
      try {
        brv::WriteStringToFile(brv::from_path(local_input), declared);
      } catch (const std::system_error&) {
        r.error = "cannot prepare the input";
        return r;
      }
    }
  }
  // Each argument is a separate argv entry; the output folder and the fixed input name are the
  // only paths passed.
  std::vector<std::string> args = {soffice, "--headless", "--norestore", "--nologo", profile, "--convert-to", "docx",
                                    "--outdir", out_dir.string(), local_input.string()};
  std::vector<char*> argv;
  // data() on a non-const string gives the char* that posix_spawn's argv needs; args must outlive
  // the spawn call.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output and error are redirected to /dev/null, so its messages never reach
  // this process's streams.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  int rc = posix_spawn(&pid, soffice.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    r.error = "cannot start soffice";
    return r;
  }
  // Polling with WNOHANG, instead of a blocking wait, is what allows the time limit to be
  // enforced.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  int status = 0;
  for (;;) {
    pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      r.error = "soffice did not finish within " + std::to_string(timeout_s) + " s";
      return r;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // soffice names its output after the input's base name, which is always "input" here.
  fs::path produced = out_dir / "input.docx";
  // A signal, a non-zero exit code or a missing output file are all reported the same way.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::exists(produced)) {
    r.error = "soffice failed";
    return r;
  }
  r.docx = produced.string();
  return r;
}

}  // namespace word::convert
