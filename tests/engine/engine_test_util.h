#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/output/output_tokens.h"

namespace brv::test {

// A fresh conversion record with the given options and its output tokens built.
inline void FreshState(Conversion& cv, const TOpt& options = TOpt()) {
  cv = Conversion(options);
  InitOutputTokens(cv);
}

// A whole file's bytes (empty when it cannot be read).
inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// A temporary folder of the test's own (TMPDIR points at it while it lives), so that
// other programs' files do not count when a test looks for leftovers.
class PrivateTemp {
 public:
  PrivateTemp() {
    const char* old = std::getenv("TMPDIR");
    if (old) old_ = old;
    had_ = old != nullptr;
    dir_ = std::filesystem::temp_directory_path() / ("brv_engine_tmp_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    ::setenv("TMPDIR", dir_.c_str(), 1);
  }
  ~PrivateTemp() {
    if (had_)
      ::setenv("TMPDIR", old_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  PrivateTemp(const PrivateTemp&) = delete;
  PrivateTemp& operator=(const PrivateTemp&) = delete;

 private:
  std::filesystem::path dir_;
  std::string old_;
  bool had_ = false;
};

}  // namespace brv::test
