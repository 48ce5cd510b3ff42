#pragma once
// The shared corpus of real documents lives beside the clone (../shared/corpus). A fresh
// clone has nothing beside it: the tests that read the corpus then skip and say why.
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

namespace brv::test {

// The corpus's .docx folder.
inline std::filesystem::path corpus_docx_dir() { return std::filesystem::path(BRV_CORPUS_DIR) / "docx"; }

inline bool have_corpus() {
  std::error_code ec;
  return std::filesystem::is_directory(corpus_docx_dir(), ec);
}

}  // namespace brv::test

// Ends the calling test as skipped when the corpus is absent.
#define BRV_SKIP_WITHOUT_CORPUS()                                                                       \
  do {                                                                                                  \
    if (!::brv::test::have_corpus())                                                                    \
      GTEST_SKIP() << "the shared corpus is not beside this clone (" << ::brv::test::corpus_docx_dir() \
                   << " is missing)";                                                                   \
  } while (0)
