#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/app_data.h"
#include "platform/debug_output.h"
#include "platform/strings.h"
#include "full_disk.h"

namespace fs = std::filesystem;
using brv::from_utf8;

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/brv-files-XXXXXX";
    dir_ = mkdtemp(templ);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::u16string file(const std::string& name) const { return from_utf8((fs::path(dir_) / name).string()); }
  std::string dir_;
};

}  // namespace

TEST_F(FilesTest, WholeFileReadWriteAppend) {
  const std::u16string f = file("a.bin");
  std::string data = "keep";
  EXPECT_NE(brv::ReadFileToString(f, data), 0);
  EXPECT_EQ(data, "keep");
  EXPECT_EQ(brv::GetFileSizeByName(f), -1);

  brv::AppendStringToFile(f, std::string("0123456789"));
  brv::AppendStringToFile(f, std::string("ab\0c", 4));
  EXPECT_EQ(brv::GetFileSizeByName(f), 14);
  brv::WriteStringToFile(f, "first");
  brv::AppendStringToFile(f, "second");
  ASSERT_EQ(brv::ReadFileToString(f, data), 0);
  EXPECT_EQ(data, "firstsecond");
  EXPECT_THROW(brv::WriteStringToFile(file("missing/dir/x"), "x"), std::system_error);
}

TEST_F(FilesTest, AtomicWriteReplacesOrKeepsTheOldFile) {
  const std::u16string f = file("options.ini");
  brv::WriteFileAtomically(f, "old");
  ::chmod(brv::to_utf8(f).c_str(), 0600);
  brv::WriteFileAtomically(f, "new content");
  std::string data;
  ASSERT_EQ(brv::ReadFileToString(f, data), 0);
  EXPECT_EQ(data, "new content");
  struct stat st{};
  ::stat(brv::to_utf8(f).c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  {
    // A full disk: every write beyond 4 bytes fails.
    {
      const brv::test::FullDisk full(4);
      EXPECT_THROW(brv::WriteFileAtomically(f, "lost content"), std::system_error);
    }
    ASSERT_EQ(brv::ReadFileToString(f, data), 0);
    EXPECT_EQ(data, "new content");
  }
  size_t entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 1u);  // no temporary file left behind
}

TEST_F(FilesTest, PathHelpers) {
  EXPECT_EQ(brv::ExtractFileDir(u"/a/b/c.ini"), u"/a/b");
  EXPECT_EQ(brv::ExtractFilePath(u"/a/b/c.ini"), u"/a/b/");
  EXPECT_EQ(brv::ExtractFileName(u"/a/b/c.ini"), u"c.ini");
  EXPECT_EQ(brv::IncludeTrailingPathDelimiter(u"/a"), u"/a/");
  EXPECT_EQ(brv::IncludeTrailingPathDelimiter(u"/a/"), u"/a/");
  EXPECT_EQ(brv::ExpandFileNameAgainst(u"../x/y.doc", u"/base/list"), u"/base/x/y.doc");
  EXPECT_EQ(brv::ExpandFileNameAgainst(u"/abs/y.doc", u"/base"), u"/abs/y.doc");
  EXPECT_EQ(brv::ExtractRelativePath(u"/base/list", u"/base/x/y.doc"), u"../x/y.doc");
  EXPECT_FALSE(brv::ForceDirectories(file("p/q/r")));
  EXPECT_TRUE(brv::DirectoryExists(file("p/q/r")));
  EXPECT_FALSE(brv::FileExists(file("p/q/r")));
}

TEST(NormalPath, SameAsLexicallyNormalWhetherTakenApartOrNot) {
  for (const char* text : {"/a/b.docx", "/a/b/", "/", "/a/.b/..c/...", "/a/b./c..", "/a//b", "//a", "/a/./b",
                           "/a/../b", "/a/b/.", "/a/b/..", "/..", "/.", "/a/.", "a/b", "./a", "../a/b", "",
                           "a", "a/../../b", "/a/b/../../..", "/a/./"}) {
    const std::filesystem::path path(text);
    EXPECT_EQ(brv::NormalPath(path).native(), path.lexically_normal().native()) << text;
  }
}

TEST(Environment, ExpandsPercentNames) {
  setenv("BRV_TEST_ROOT", "/opt/root", 1);
  EXPECT_EQ(brv::ExpandEnvStrings(u"%BRV_TEST_ROOT%\\bin;%NO_SUCH_BRV_VAR%;100%"),
            u"/opt/root\\bin;%NO_SUCH_BRV_VAR%;100%");
}

TEST(SpecialFolders, ShellFoldersFollowXdg) {
  std::u16string path;
  brv::GetShellFolder(u"AppData", 0, path);
  EXPECT_EQ(path, from_utf8(std::getenv("XDG_CONFIG_HOME")) + u"/");

  std::string trace;
  auto old = brv::set_debug_output_sink([&](std::string_view line) { trace += std::string(line); });
  brv::GetShellFolder(u"NoSuchFolder", 0, path);
  brv::set_debug_output_sink(old);
  EXPECT_EQ(path, brv::ModuleFolder());
  EXPECT_EQ(trace, "Unable to obtain user shell folder location, module dir used instead");
  EXPECT_EQ(brv::GetSpecialFolderPath(0), u"");
  EXPECT_EQ(brv::GetSpecialFolderPath(42), u"/usr/bin");
}

TEST(Registry, ValuesComeFromTheRegistryFile) {
  const std::u16string reg = brv::RegistryFileName();
  ASSERT_FALSE(brv::ForceDirectories(brv::ExtractFileDir(reg)));
  setenv("BRV_TEST_SYSROOT", "/sys/root", 1);
  brv::WriteStringToFile(reg,
                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnsoft\\Brenvolta]\n"
                         "AppPath=/opt/brenvolta\n"
                         "Expandable=expand:%BRV_TEST_SYSROOT%\\system32\n"
                         "Number=dword:00000010\n"
                         "@=default value\n");
  std::u16string v = u"unchanged";
  EXPECT_TRUE(brv::RegAccessString(brv::RegRoot::LocalMachine, u"software\\varnsoft\\brenvolta", u"AppPath", 0, v));
  EXPECT_EQ(v, u"/opt/brenvolta");
  EXPECT_TRUE(brv::RegAccessString(brv::RegRoot::LocalMachine, u"SOFTWARE\\Varnsoft\\Brenvolta", u"Expandable",
                                   brv::kRegistryView64, v));
  EXPECT_EQ(v, u"/sys/root\\system32");
  v = u"unchanged";
  EXPECT_TRUE(brv::RegAccessString(brv::RegRoot::LocalMachine, u"SOFTWARE\\Varnsoft\\Brenvolta", u"Number", 0, v));
  EXPECT_EQ(v, u"unchanged");
  EXPECT_TRUE(brv::RegAccessString(brv::RegRoot::LocalMachine, u"SOFTWARE\\Varnsoft\\Brenvolta", u"", 0, v));
  EXPECT_EQ(v, u"default value");
  EXPECT_FALSE(brv::RegAccessString(brv::RegRoot::CurrentUser, u"SOFTWARE\\Varnsoft\\Brenvolta", u"AppPath", 0, v));
  EXPECT_FALSE(brv::RegAccessString(brv::RegRoot::LocalMachine, u"SOFTWARE\\Varnsoft\\Brenvolta", u"Nope", 0, v));
}

TEST(AppData, RecordAndVersionText) {
  EXPECT_EQ(brv::FormatVersionText(3, 5, false), u"v 3.05");
  EXPECT_EQ(brv::FormatVersionText(12, 10, false), u"v 12.10");
  EXPECT_EQ(u"Brenvolta " + brv::FormatVersionText(3, 5, true), u"Brenvolta v 3.05 BETA");
  brv::SetUpAppData();
  ASSERT_NE(brv::GlobalAppData, nullptr);
  const brv::TAppData& d = *brv::GlobalAppData;
  EXPECT_EQ(d.ProductName, u"Brenvolta");
  EXPECT_EQ(d.AppDataFolder, from_utf8(std::getenv("XDG_CONFIG_HOME")) + u"/Brenvolta/");
  EXPECT_EQ(d.Title.rfind(u"Brenvolta v ", 0), 0u);
  EXPECT_GE(d.RunningMessageId, 0xC000u);
  EXPECT_EQ(d.RegistryKey, u"SOFTWARE\\Varnsoft\\Brenvolta");
  brv::SetUpAppData();  // a second call changes nothing
  EXPECT_EQ(&brv::AppData(), &d);
}
