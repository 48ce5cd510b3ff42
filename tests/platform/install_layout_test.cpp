#include "platform/install_layout.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct Tree {
  fs::path root;
  Tree() {
    char templ[] = "/tmp/brv-layout-XXXXXX";
    root = mkdtemp(templ);
  }
  ~Tree() { fs::remove_all(root); }
};

// A multiarch library folder, as a package for /usr has it.
const brv::InstallDirs kDirs{"bin", "lib/x86_64-linux-gnu/brenvolta", "libexec/brenvolta", "share/brenvolta"};

TEST(InstallLayout, EveryFolderOfOneTreeGivesThatTree) {
  Tree t;
  const fs::path prefix = t.root / "opt" / "brv";
  fs::create_directories(prefix / kDirs.libraries);
  const brv::InstallLayout installed{prefix / "bin", prefix / kDirs.libraries, prefix / "libexec/brenvolta",
                                     prefix / "share/brenvolta"};
  const fs::path build = t.root / "build";
  const brv::InstallLayout built{build / "bin", build / "lib", build / "bin", build / "share/brenvolta"};
  struct Row {
    fs::path folder;
    const brv::InstallLayout& expected;
  };
  const Row rows[] = {
      {prefix / "bin", installed},
      {prefix / "bin/", installed},
      {prefix / kDirs.libraries, installed},
      {prefix / "libexec/brenvolta", installed},
      {prefix / "lib/x86_64-linux-gnu/brenvolta/../brenvolta", installed},
      // A build tree: programs and the renderer in bin/, libraries in lib/, tests in tests/.
      {build / "bin", built},
      {build / "lib", built},
      {build / "tests", built},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.folder.string());
    const brv::InstallLayout got = brv::InstallLayoutOf(r.folder, kDirs);
    EXPECT_EQ(got.programs, r.expected.programs);
    EXPECT_EQ(got.libraries, r.expected.libraries);
    EXPECT_EQ(got.helpers, r.expected.helpers);
    EXPECT_EQ(got.data, r.expected.data);
  }
}

TEST(InstallLayout, ProgramFolderWithoutInstalledLibrariesIsABuildTree) {
  Tree t;
  // Only the same folder names: a "bin" whose prefix has no library folder of ours.
  fs::create_directories(t.root / "usr/bin");
  EXPECT_EQ(brv::InstallLayoutOf(t.root / "usr/bin", kDirs).libraries, t.root / "usr/lib");
  // A library folder with another name than ours is no installed one either.
  EXPECT_EQ(brv::InstallLayoutOf(t.root / "usr/lib/x86_64-linux-gnu/other", kDirs).data,
            t.root / "usr/lib/x86_64-linux-gnu/share/brenvolta");
  EXPECT_EQ(brv::InstallLayoutOf("", kDirs).data, fs::path());
}

TEST(InstallLayout, ThisProcessIsInTheBuildTree) {
  // The test program runs from <build>/tests: the parts of the build are found from it.
  const brv::InstallLayout& here = brv::ThisInstallLayout();
  EXPECT_TRUE(fs::is_directory(here.data / "SCRIPT")) << here.data;
  EXPECT_TRUE(fs::exists(here.libraries / "libtarquesso.so")) << here.libraries;
  EXPECT_TRUE(fs::exists(here.helpers / "brenvolta-render")) << here.helpers;
}

}  // namespace
