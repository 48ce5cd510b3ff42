#pragma once
// The batch client run as the user runs it, a process of its own, for the tests that
// check what it does and prints; and the small file helpers they share.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/strings.h"

extern char** environ;

namespace brv::test {

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// UTF-16LE file with a byte-order mark, as UTF-8.
inline std::string read_utf16_file(const std::filesystem::path& p) {
  const std::string bytes = read_file(p);
  std::u16string text;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  return to_utf8(text);
}

inline void write_utf16_file(const std::filesystem::path& p, const std::string& utf8) {
  const std::u16string wide = from_utf8(utf8);
  std::ofstream out(p, std::ios::binary);
  out.write("\xFF\xFE", 2);
  for (char16_t c : wide) out.put(static_cast<char>(c & 0xFF)).put(static_cast<char>(c >> 8));
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline std::size_t line_count(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

struct ClientRun {
  int exit_code = -1;
  std::string out, err;
};

class Client {
 public:
  // `command`: the program and the arguments before the run's own; its output goes to
  // files in `folder`.
  explicit Client(const std::filesystem::path& folder, std::vector<std::string> command = {BRENVOLTA_PROGRAM})
      : folder_(folder), command_(std::move(command)) {}

  // The client runs with only these variables (as under `env -i`) instead of the test's.
  void set_environment(std::vector<std::string> environment) {
    environment_ = std::move(environment);
    own_environment_ = true;
  }

  // The client starts in this open folder instead of the test's working folder.
  void set_working_folder(int folder) { working_folder_ = folder; }

  pid_t start(const std::vector<std::string>& args, const std::string& input = "/dev/null") {
    std::vector<std::string> all = command_;
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (folder_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (folder_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (working_folder_ >= 0) posix_spawn_file_actions_addfchdir_np(&actions, working_folder_);
    std::vector<char*> envp;
    for (auto& e : environment_) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), own_environment_ ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
  }

  ClientRun finish(pid_t pid) {
    ClientRun r;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    r.out = read_file(folder_ / "stdout");
    r.err = read_file(folder_ / "stderr");
    return r;
  }

  ClientRun run(const std::vector<std::string>& args, const std::string& input = "/dev/null") {
    return finish(start(args, input));
  }

 private:
  std::filesystem::path folder_;
  std::vector<std::string> command_;
  std::vector<std::string> environment_;
  bool own_environment_ = false;
  int working_folder_ = -1;
};

}  // namespace brv::test
