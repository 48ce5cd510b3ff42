// Options written by the options model reach the output of a batch conversion run by
// the add-in library.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "addin/interfaces/automation_server.h"
#include "addin/interfaces/identities.h"
#include "com_temp_config.h"
#include "engine/recording_progress.h"
#include "options/opt.h"
#include "options/options_files.h"
#include "options/password_cipher.h"
#include "platform/com/activation.h"
#include "platform/com/addin_framework.h"
#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

namespace brv {
namespace {

namespace fs = std::filesystem;
using namespace com;

// Converts a one-paragraph document through the loaded add-in with Opt as the INI text;
// returns the output file's bytes. Statistics, when given, receives the statistics the
// add-in hands back (as UTF-8).
std::string convert_with_text(const std::string& ini, const fs::path& output,
                              const std::shared_ptr<IConversionProgress3>& progress = nullptr,
                              std::string* statistics = nullptr) {
  const fs::path input = test::write_docx(test::DocxSpec{.body = test::para(test::run("Walking on imported air"))},
                                          (output.parent_path() / "single-paragraph.docx").string());
  auto app = std::make_shared<word::Application>();
  auto application = make_object<HostApplication>(u"Word", kWordApplicationTypeKey, app,
                                                  std::vector<Guid>{IID_WordApplication});
  {
    AddInHost host(u"Word", ComPtr<IDispatch>(application.get()));
    host.load(kServerProgId);
    host.startup_complete();
    auto server = host.add_in_object(kServerProgId).query<IAutomationServer>();
    if (!server) return {};
    Variant options = Variant::from_bytes(std::vector<std::uint8_t>(ini.begin(), ini.end()));
    std::int32_t result = -1;
    EXPECT_EQ(server->Convert(from_utf8(input.string()), from_utf8(output.string()), options, progress, &result), S_OK);
    EXPECT_EQ(result, 0);
    if (statistics) {
      std::u16string text;
      EXPECT_NE(options.array(), nullptr);
      const auto bytes = options.array() ? options.array()->bytes() : std::span<const std::uint8_t>();
      for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
      *statistics = to_utf8(text);
    }
    host.shutdown();
  }
  std::ifstream in(output, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string convert_with(const TOpt& opt, const fs::path& output,
                         const std::shared_ptr<IConversionProgress3>& progress = nullptr,
                         std::string* statistics = nullptr) {
  std::string ini;
  WriteProgramOptions(opt, ini, kOptionsSection, true);
  return convert_with_text(ini, output, progress, statistics);
}

TEST(BatchOptions, ChangedOptionsShowInTheOutput) {
  testing::TempConfigHome home;
  ASSERT_EQ(ComLibrary::load(TARQUESSO_LIBRARY)->register_server(), S_OK);

  const std::string plain = convert_with(TOpt(), home.folder() / "plain.html");
  ASSERT_NE(plain.find("<p"), std::string::npos) << plain;
  EXPECT_NE(plain.find("HTML 4.01"), std::string::npos);
  EXPECT_NE(plain.find('\n'), std::string::npos);

  TOpt xhtml;
  xhtml.OutputFormat = TOutputFormat::ofXML10;
  xhtml.OutputEncoding = 65001;
  xhtml.NoCrLf = true;
  const std::string x = convert_with(xhtml, home.folder() / "xhtml.html");
  EXPECT_NE(x.find("XHTML 1.0"), std::string::npos) << x;
  EXPECT_NE(ascii_lower(x).find("encoding=\"utf-8\""), std::string::npos) << x;
  EXPECT_EQ(x.find("HTML 4.01"), std::string::npos);
  EXPECT_LT(std::count(x.begin(), x.end(), '\n'), std::count(plain.begin(), plain.end(), '\n')) << x;

  TOpt upper;
  upper.UpperCaseTagNames = true;
  upper.MetaTags.GetTag(1).SetOuterValue(u"Ann Smith");
  upper.MetaTags.GetTag(1).Replace = true;
  const std::string u = convert_with(upper, home.folder() / "upper.html");
  EXPECT_NE(u.find("<P"), std::string::npos) << u;
  EXPECT_EQ(u.find("<p"), std::string::npos) << u;
  EXPECT_NE(u.find("\"Ann Smith\""), std::string::npos) << u;
  EXPECT_EQ(u.find("Williamson"), std::string::npos) << u;

  // The library keeps what the last options text gave: a text seen before, after
  // others, gives its own output again, and the same text twice the same output.
  EXPECT_EQ(convert_with(TOpt(), home.folder() / "plain2.html"), plain);
  EXPECT_EQ(convert_with(TOpt(), home.folder() / "plain3.html"), plain);
  EXPECT_EQ(convert_with(xhtml, home.folder() / "xhtml2.html"), x);
}

// The batch program's sink hears the stages of the conversion as they begin.
TEST(BatchOptions, TheCallersSinkReceivesTheStages) {
  testing::TempConfigHome home;
  ASSERT_EQ(ComLibrary::load(TARQUESSO_LIBRARY)->register_server(), S_OK);
  auto progress = std::make_shared<test::RecordingProgress>();
  ASSERT_FALSE(convert_with(TOpt(), home.folder() / "staged.html", progress).empty());
  std::vector<std::string> stages;
  for (const auto& e : progress->events)
    if (e.rfind("stage", 0) == 0) stages.push_back(e);
  // The style sheet comes first; header and footer come with the default options,
  // the main text lies between them.
  EXPECT_EQ(stages, (std::vector<std::string>{"stages 3,4,7,8,11,12", "stage 3", "stage 4", "stage 12", "stage 7",
                                              "stage 11", "stage 8"}));
  EXPECT_TRUE(progress->Has("text Processing main content")) << ::testing::PrintToString(progress->events);
}

// A stored password of the options text that gives none (the key it was enciphered with is
// not this user's) is named in the file's report, once, instead of becoming no password unsaid.
TEST(BatchOptions, AStoredPasswordThatGivesNoneIsReported) {
  testing::TempConfigHome home;
  ASSERT_EQ(ComLibrary::load(TARQUESSO_LIBRARY)->register_server(), S_OK);
  TOpt opt;
  opt.DocumentPassword = u"kept";
  opt.UnprotectPassword = u"also kept";
  std::string statistics;
  ASSERT_FALSE(convert_with(opt, home.folder() / "readable.html", nullptr, &statistics).empty());
  EXPECT_EQ(statistics.find("is not used"), std::string::npos) << statistics;

  // Enciphered now, read after the key is gone: as from another account.
  std::string ini;
  WriteProgramOptions(opt, ini, kOptionsSection, true);
  ASSERT_TRUE(fs::remove(default_password_key_file()));
  ASSERT_FALSE(convert_with_text(ini, home.folder() / "foreign.html", nullptr, &statistics).empty());
  for (const char* option : {"EncPassword", "EncUnprotectPassword"}) {
    // The statistics keep a blank as %0020.
    const std::string line = std::string("the%0020stored%0020password%0020") + option + "%0020is%0020not%0020used:";
    const std::size_t at = statistics.find(line);
    EXPECT_NE(at, std::string::npos) << statistics;
    EXPECT_EQ(statistics.find(line, at + 1), std::string::npos) << statistics;
  }
}

}  // namespace
}  // namespace brv
