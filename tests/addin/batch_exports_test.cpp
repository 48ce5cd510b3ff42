// The batch entry's edge cases driven as the batch program drives them: through the
// add-in object that the host created from the library's exported class factory.
#include <gtest/gtest.h>

#include <fstream>

#include "addin/interfaces/identities.h"
#include "com_temp_config.h"
#include "fake_engine.h"
#include "platform/com/activation.h"
#include "platform/com/addin_framework.h"

namespace brv {
namespace {

using namespace com;

// Builds an options variant as a UTF-16LE byte array: the 0xFF 0xFE byte-order mark comes first,
// then each character low byte first, so u"A" gives the bytes FF FE 41 00.
Variant options_text(std::u16string_view text) {
  std::vector<std::uint8_t> bytes{0xFF, 0xFE};
  for (char16_t c : text) {
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return Variant::from_bytes(bytes);
}

// Each test registers the scripted library, connects a Word host to it and takes the add-in's
// automation server, so `convert` drives the same exported path the batch program uses.
class BatchThroughExports : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ComLibrary::load(TARQUESSO_SCRIPTED_LIBRARY)->register_server(), S_OK);
    word = make_object<HostApplication>(u"Word", kWordApplicationTypeKey, nullptr,
                                        std::vector<Guid>{IID_WordApplication});
    host = std::make_unique<AddInHost>(u"Word", ComPtr<IDispatch>(word.get()));
    // An empty list from load_registered is taken to mean every registered add-in loaded; the
    // server can only be queried after that and after startup_complete.
    ASSERT_TRUE(host->load_registered().empty());
    host->startup_complete();
    server = host->add_in_object(kServerProgId).query<IAutomationServer>();
    ASSERT_TRUE(server);
  }

  // The result starts at -1, so a Convert that never writes it fails the caller's check.
  // Statistics are cleared first, so options that do not come back as an array leave `says` false.
  std::int32_t convert(Variant& options, const std::u16string& input = u"/in/x.docx") {
    std::int32_t result = -1;
    EXPECT_EQ(server->Convert(input, u"/out/x.html", options, nullptr, &result), S_OK);
    statistics.clear();
    // The add-in hands the statistics back in the same variant. The byte-order mark stays as a
    // character, which `says` ignores because it searches for substrings.
    if (const SafeArray* a = options.array()) statistics = brv::testing::utf16le_text(a->bytes());
    return result;
  }

  bool says(std::u16string_view text) const { return statistics.find(text) != std::u16string::npos; }

  com::testing::TempConfigHome home;
  ComPtr<HostApplication> word;
  std::unique_ptr<AddInHost> host;
  ComPtr<IAutomationServer> server;
  std::u16string statistics;
};

TEST_F(BatchThroughExports, InvalidOptionsNeverOpenADocument) {
  // Each variant is invalid in a different way: a string instead of bytes, a two-dimensional byte
  // array, and a one-byte array that holds only half of the byte-order mark.
  const std::uint8_t bytes[] = {0xFF, 0xFE};
  std::vector<Variant> invalid;
  invalid.push_back(Variant::from_bstr(u"[OPTIONS]"));
  invalid.push_back(Variant::from_array(
      std::make_unique<SafeArray>(VT_UI1, std::vector<ArrayBound>{{0, 1}, {0, 2}})));
  invalid.push_back(Variant::from_array(SafeArray::from_bytes(bytes, 1)));
  for (auto& options : invalid) {
    EXPECT_EQ(convert(options), 1);
    EXPECT_TRUE(says(u"Invalid COM arguments"));
    EXPECT_TRUE(says(u"ErrorCode=1"));
  }
}

TEST_F(BatchThroughExports, ResultCodesOfTheFailurePaths) {
  struct Case {
    std::u16string script;
    std::int32_t result;
    std::u16string statistics_say;
  };
  // Each script line becomes an options line that the fake engine reads. For example, Word version
  // 11.0 with a .docx input gives result 1, unless SkipFormatChecking=1 turns the format check
  // off.
  const Case cases[] = {
      {u"", 0, u"ErrorCode=0"},
      {u"FakeConvertResult=1", 1, u"ErrorCode=1"},
      {u"FakeAbort=cancel", 3, u"ErrorCode=3"},
      {u"FakeAbort=timeout", 5, u"ErrorCode=5"},
      {u"FakeAbort=skip", 6, u"ErrorCode=6"},
      {u"FakeOpenError=Corrupt file", 1, u"Unable to open input file /in/x.docx\r\nException message: Corrupt file"},
      {u"FakeCloseError=busy", 0, u"Error while closing the document. Message: busy"},
      {u"FakeWordVersion=11.0", 1, u"This MS Word version (v. 11 (2003)) does not support <.DOCX>"},
      {u"FakeWordVersion=11.0\r\nSkipFormatChecking=1", 0, u"ErrorCode=0"},
  };
  for (const auto& c : cases) {
    Variant options = options_text(u"[OPTIONS]\r\n" + c.script + u"\r\n");
    EXPECT_EQ(convert(options), c.result) << to_utf8(c.script);
    EXPECT_TRUE(says(c.statistics_say)) << to_utf8(c.script) << " gave " << to_utf8(statistics);
  }
  // After a close error the statistics carry code 2 while the result stays 0.
  Variant options = options_text(u"[OPTIONS]\r\nFakeCloseError=busy\r\n");
  // A close error sets statistics code 2, but the returned result still comes from the conversion,
  // which succeeded, so it stays 0.
  EXPECT_EQ(convert(options), 0);
  EXPECT_TRUE(says(u"ErrorCode=2"));
}

TEST_F(BatchThroughExports, TempFileNameAndTheTemporaryCopy) {
  // TempFileName asks for the statistics to be written to this file as well, with the same text
  // that comes back in the options.
  const auto stats_file = home.folder() / "stats.ini";
  const auto copy = home.folder() / "copy.docx";
  std::ofstream(copy) << "x";
  Variant options = options_text(u"[OPTIONS]\r\nTempFileName=" + stats_file.u16string() +
                                 u"\r\nFakeTempCopy=" + copy.u16string() + u"\r\nFakeOpenError=gone\r\n");
  EXPECT_EQ(convert(options), 1);
  std::ifstream in(stats_file, std::ios::binary);
  const std::vector<std::uint8_t> written{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(brv::testing::utf16le_text(written), statistics);
  // The open fails, so the temporary copy must outlive the run. The second run opens and closes
  // the document, and the copy is expected to be gone.
  EXPECT_TRUE(std::filesystem::exists(copy)) << "no document was opened, so nothing to delete";

  options = options_text(u"[OPTIONS]\r\nFakeTempCopy=" + copy.u16string() + u"\r\n");
  EXPECT_EQ(convert(options), 0);
  EXPECT_FALSE(std::filesystem::exists(copy));
}

}  // namespace
}  // namespace brv
