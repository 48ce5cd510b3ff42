/*
 * Tests ClassRegistry, an INI file under the user config folder. It maps CLSIDs to ProgID, library
 * path and description, maps ProgIDs back, and holds add-in keys per host application. Every test
 * runs under TempConfigHome, so open_default resolves into a temporary folder. The tests cover
 * round trips and re-registration, refusal of bad names and libraries, reading past damaged lines,
 * and how the config folder is chosen.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "com_temp_config.h"
#include "platform/com/error_info.h"
#include "platform/com/registry.h"

namespace brv::com {
namespace {

constexpr Guid kA = make_guid("{AAAAAAAA-0000-0000-0000-000000000001}");
constexpr Guid kB = make_guid("{AAAAAAAA-0000-0000-0000-000000000002}");

std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ComRegistry, ClassesAndProgIdsRoundTripInTheUserConfigFolder) {
  testing::TempConfigHome home;
  ClassRegistry reg = ClassRegistry::open_default();
  EXPECT_EQ(reg.file(), home.registry_file());
  EXPECT_FALSE(reg.find_class(kA));
  EXPECT_FALSE(reg.find_prog_id(u"tarquesso.TBrenvoltaStub"));

  const std::string library = BRV_TEST_PLUGIN;
  // Stored values are normalized: the newline in the description becomes a space, the library path
  // is stored canonical, and ProgID lookup ignores case.
  reg.register_class({kA, u"tarquesso.TBrenvoltaStub", library, u"Stub\nObject", u"Apartment"});
  reg.register_class({kB, u"tarquesso.tarquesso_server", library, u"Server", u"Apartment"});

  auto found = reg.find_class(kA);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->prog_id, u"tarquesso.TBrenvoltaStub");
  EXPECT_EQ(found->library_path, std::filesystem::canonical(library).string());
  EXPECT_EQ(found->description, u"Stub Object");
  EXPECT_EQ(reg.find_prog_id(u"TARQUESSO.tbrenvoltastub"), kA);

  // Moving a ProgID to another class leaves no pointer to the old one.
  reg.register_class({kA, u"tarquesso.Renamed", library, u"", u""});
  EXPECT_FALSE(reg.find_prog_id(u"tarquesso.TBrenvoltaStub"));
  EXPECT_EQ(reg.find_prog_id(u"tarquesso.Renamed"), kA);

  // Unregistering kA removes its class and ProgID but leaves kB untouched.
  reg.unregister_class(kA);
  EXPECT_FALSE(reg.find_class(kA));
  EXPECT_FALSE(reg.find_prog_id(u"tarquesso.Renamed"));
  EXPECT_EQ(reg.find_prog_id(u"tarquesso.tarquesso_server"), kB);

  // The file is replaced whole: no temporary file stays beside it.
  for (const auto& entry : std::filesystem::directory_iterator(home.registry_file().parent_path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "com-registry.ini" || name == "com-registry.ini.lock") << name;
  }
}

TEST(ComRegistry, RefusesBadInputAndSurvivesADamagedFile) {
  testing::TempConfigHome home;
  ClassRegistry reg = ClassRegistry::open_default();
  const std::string library = BRV_TEST_PLUGIN;
  // Each refused ProgID throws ComError: empty, leading digit, space, bracket, backslash, and a
  // newline that would start a new section in the file.
  for (std::u16string bad : {u"", u"1abc", u"a b", u"a]b", u"a\\b", u"x.y\n[CLSID"}) {
    EXPECT_THROW(reg.register_class({kA, bad, library, u"", u""}), ComError);
  }
  EXPECT_THROW(reg.register_class({kA, u"ok.Name", "relative/lib.so", u"", u""}), ComError);
  EXPECT_THROW(reg.register_class({kA, u"ok.Name", "/no/such/lib.so", u"", u""}), ComError);
  // Every refusal happens before anything is written, so no file exists yet.
  EXPECT_FALSE(std::filesystem::exists(home.registry_file()));

  std::filesystem::create_directories(home.registry_file().parent_path());
  // The damaged lines are skipped: a line without '=', an unterminated header, a key before any
  // section, an unparsable CLSID and an empty key. A well-formed section is still read.
  std::ofstream(home.registry_file())
      << "garbage line\n[unterminated\nProgID=x\n[ProgID\\good.Name]\nCLSID={not a guid}\n"
         "[ProgID\\fine.Name]\nCLSID=" << format_guid(kB) << "\n=novalue\n";
  EXPECT_FALSE(reg.find_prog_id(u"good.Name"));
  EXPECT_EQ(reg.find_prog_id(u"fine.Name"), kB);
  reg.register_class({kA, u"ok.Name", library, u"", u""});
  EXPECT_EQ(reg.find_prog_id(u"fine.Name"), kB);
  EXPECT_EQ(reg.find_prog_id(u"ok.Name"), kA);
  // The next write rewrites the file from what was parsed, so the garbage lines are gone.
  EXPECT_EQ(read_all(home.registry_file()).find("garbage"), std::string::npos);
}

TEST(ComRegistry, AddInKeysPerHostApplication) {
  testing::TempConfigHome home;
  ClassRegistry reg = ClassRegistry::open_default();
  // Each entry holds ProgID, friendly name, description, load behavior and command-line flag, and
  // it is written to a section whose name contains the host name.
  reg.register_add_in(u"Word", {u"tarquesso.tarquesso_server", u"Brenvolta", u"Save as clean HTML", 3, 0});
  reg.register_add_in(u"Excel", {u"other.AddIn", u"Other", u"", 3, 0});
  auto word = reg.add_ins(u"Word");
  ASSERT_EQ(word.size(), 1u);
  EXPECT_EQ(word[0].prog_id, u"tarquesso.tarquesso_server");
  EXPECT_EQ(word[0].friendly_name, u"Brenvolta");
  EXPECT_EQ(word[0].load_behavior, 3);
  EXPECT_EQ(word[0].command_line_safe, 0);
  EXPECT_NE(read_all(home.registry_file())
                .find("[Software\\Microsoft\\Office\\Word\\AddIns\\tarquesso.tarquesso_server]"),
            std::string::npos);
  reg.unregister_add_in(u"Word", u"tarquesso.tarquesso_server");
  EXPECT_TRUE(reg.add_ins(u"Word").empty());
  // Unregistering under one host leaves the other host's entry in place.
  EXPECT_EQ(reg.add_ins(u"Excel").size(), 1u);
}

TEST(ComRegistry, ConfigFolderFollowsXdgThenHome) {
  testing::TempConfigHome home;
  EXPECT_EQ(ClassRegistry::config_folder(), home.folder() / "Brenvolta");
  ::setenv("XDG_CONFIG_HOME", "relative/path", 1);  // not absolute: ignored
  const char* user_home = std::getenv("HOME");
  // Checked only when HOME is an absolute path.
  if (user_home && user_home[0] == '/') {
    EXPECT_EQ(ClassRegistry::config_folder(),
              std::filesystem::path(user_home) / ".config" / "Brenvolta");
  }
}

}  // namespace
}  // namespace brv::com
