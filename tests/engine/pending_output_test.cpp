// The run's files wait for its end: all of them take their names at the commit, or none.
#include "engine/pending_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine_test_util.h"
#include "word/docx_fixture.h"

namespace brv {
namespace {

namespace fs = std::filesystem;

// More files than are kept open: the later ones wait under hidden names, and both kinds
// go with a discard or arrive with the commit; a folder the run made goes when it is left
// empty, one that held something before stays.
TEST(PendingOutput, EveryFileArrivesAtTheCommitOrNoneDoes) {
  const fs::path dir = test::temp_dir();
  const fs::path pictures = dir / "made" / "pictures";
  const int count = static_cast<int>(PendingOutput::kOpenFiles) + 8;
  const auto name = [&](int i) { return (pictures / ("img" + std::to_string(i) + ".png")).string(); };
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit);
    PendingOutput pending;
    pending.MakeFolder(pictures.string());
    for (int i = 0; i < count; ++i) pending.Write(name(i), "picture " + std::to_string(i));
    ReplacementFile& html = pending.Open((dir / "out.html").string());
    ASSERT_GE(html.fd(), 0);
    pending.Finished(html);
    EXPECT_FALSE(fs::exists(name(0)));
    EXPECT_FALSE(fs::exists(dir / "out.html"));
    if (commit) {
      pending.Commit();
    } else {
      pending.Discard();
      EXPECT_FALSE(fs::exists(dir / "made"));
      continue;
    }
    for (int i = 0; i < count; ++i) EXPECT_EQ(test::ReadAll(name(i)), "picture " + std::to_string(i));
    EXPECT_TRUE(fs::exists(dir / "out.html"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(pictures)) ++entries;
    EXPECT_EQ(entries, static_cast<std::size_t>(count));
  }
  // Committed: a later discard of the same record keeps everything.
  EXPECT_TRUE(fs::exists(name(0)));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace brv
