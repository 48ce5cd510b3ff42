/*
 * Drives TBrenvoltaStub's batch Convert against FakeEngine, whose FakeScript scripts Word's
 * behaviour and records the calls, failures and report items the stub produced. The BatchEntry
 * fixture connects a stub to a fake Word and routes engine creation, abort signals, debug lines
 * and crash reports into its own fields. Its convert helper checks what every path must leave
 * behind and decodes the statistics written back into the options variant. The cases cover the
 * accepted shape of the options, result codes for abort requests and for open, close and
 * conversion failures, the statistics file, the Word version check, and a stub never connected to
 * Word.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "addin/brenvolta_stub.h"
#include "addin/interfaces/identities.h"
#include "com_temp_config.h"
#include "fake_engine.h"
#include "platform/com/addin_framework.h"

namespace brv {
namespace {

using namespace com;
using brv::testing::EngineFailure;
using brv::testing::FakeEngine;
using brv::testing::FakeScript;
using brv::testing::utf16le_text;

// A progress sink that only remembers the automation server it was given.
class Sink final : public IConversionProgress3 {
 public:
  // Holds whatever SetAutomationServer gave; GetAutomationServer hands it back.
  std::shared_ptr<void> server;
  // True only when the last SetAutomationServer call passed null, so it shows that the stub
  // cleared the server it had been given.
  bool server_cleared = false;
  SinkResult SetStage(int) override { return kSinkOk; }
  SinkResult SetStagePosition(float) override { return kSinkOk; }
  SinkResult SetActionText(const std::u16string&) override { return kSinkOk; }
  SinkResult SetInputFileName(const std::u16string&) override { return kSinkOk; }
  SinkResult SetOutputFileName(const std::u16string&) override { return kSinkOk; }
  SinkResult DefineStages(const std::vector<std::u16string>&, const std::vector<float>&,
                          const std::vector<int>&) override {
    return kSinkOk;
  }
  SinkResult BeginProgress(bool) override { return kSinkOk; }
  SinkResult EndProgress() override { return kSinkOk; }
  // Never reports an abort, so the aborts in these tests come from FakeScript alone.
  SinkResult IsAbortRequested(bool& v) override {
    v = false;
    return kSinkOk;
  }
  SinkResult GetHeaderText(std::u16string&) override { return kSinkOk; }
  SinkResult SetHeaderText(const std::u16string&) override { return kSinkOk; }
  SinkResult GetBatchMode(bool&) override { return kSinkOk; }
  SinkResult SetBatchMode(bool) override { return kSinkOk; }
  SinkResult GetAutomationServer(std::shared_ptr<void>& v) override {
    v = server;
    return kSinkOk;
  }
  SinkResult SetAutomationServer(std::shared_ptr<void> v) override {
    server = std::move(v);
    server_cleared = !server;
    return kSinkOk;
  }
  SinkResult AskQuestion(const std::u16string&, int&) override { return kSinkOk; }
  SinkResult GetItemCount(int&) override { return kSinkOk; }
  SinkResult SetItemCount(int) override { return kSinkOk; }
  SinkResult GetCurrentItem(int&) override { return kSinkOk; }
  SinkResult SetCurrentItem(int) override { return kSinkOk; }
};

// Encodes UTF-16LE behind the FF FE byte-order mark: u"A" becomes FF FE 41 00, the byte-array
// shape Convert accepts.
Variant options_text(std::u16string_view text) {
  std::vector<std::uint8_t> bytes{0xFF, 0xFE};
  for (char16_t c : text) {
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return Variant::from_bytes(bytes);
}

class BatchEntry : public ::testing::Test {
 protected:
  BatchEntry() {
    HostServices services;
    // Every Convert gets a new FakeEngine built from the fixture's script; tests reset script with
    // FakeScript() before each case.
    services.create_engine = [this](IDispatch*) { return std::make_unique<FakeEngine>(script); };
    services.signal_abort = [this] { ++abort_signals; };
    services.debug = [this](std::u16string_view line) { trace.emplace_back(line); };
    services.report_crash = [this](std::u16string_view text) { crashes.emplace_back(text); };
    stub = make_object<TBrenvoltaStub>(services);
    word = make_object<HostApplication>(u"Word", "none", nullptr, std::vector<Guid>{IID_WordApplication});
    // The host is a Word application without a native object; listing IID_WordApplication is what
    // lets ConnectTo succeed.
    EXPECT_EQ(stub->ConnectTo(word.get()), S_OK);
  }

  // Runs Convert and checks what every path must leave behind.
  std::int32_t convert(Variant& options, const std::u16string& input = u"/in/doc.docx") {
    // -1 marks a result Convert never wrote.
    std::int32_t result = -1;
    EXPECT_EQ(stub->Convert(input, u"/out/doc.html", nullptr, options, sink, &result), S_OK);
    // These checks must hold on success and on every failure path alike.
    EXPECT_FALSE(script.document_open) << "document left open";
    EXPECT_FALSE(script.events_open) << "request events left open";
    EXPECT_TRUE(script.called("reset"));
    EXPECT_TRUE(script.called("free_statistics"));
    // Convert replaces the options with a byte array of statistics even after a failure; it is
    // decoded into statistics for the test.
    EXPECT_EQ(options.vt(), VT_ARRAY | VT_UI1) << "statistics not written back";
    if (options.array()) statistics = utf16le_text(options.array()->bytes());
    return result;
  }

  bool has_item(std::u16string_view text) const {
    for (const auto& [item, kind] : script.report_items) {
      if (item == text) return true;
    }
    return false;
  }

  FakeScript script;
  int abort_signals = 0;
  std::vector<std::u16string> trace, crashes;
  ComPtr<TBrenvoltaStub> stub;
  ComPtr<HostApplication> word;
  std::shared_ptr<Sink> sink = std::make_shared<Sink>();
  std::u16string statistics;
};

TEST_F(BatchEntry, ConvertsAndWritesTheStatisticsBack) {
  // A name of this process's own: another run of the suite on the machine makes its own.
  script.temp_copy =
      (std::filesystem::temp_directory_path() / ("brv-batch-copy-" + std::to_string(::getpid()) + ".docx")).u16string();
  std::ofstream(std::filesystem::path(script.temp_copy)) << "copy";
  // A non-null server, so server_cleared can show that the stub cleared it on the way out.
  sink->server = std::make_shared<int>(1);
  Variant options = options_text(u"[OPTIONS]\r\nOutputFormat=1\r\n");
  EXPECT_EQ(convert(options), 0);
  EXPECT_EQ(script.error_code, 0);
  // The byte-order mark reaches the engine as U+FEFF ahead of the text.
  EXPECT_EQ(utf16le_text(script.loaded_ini), u"\uFEFF[OPTIONS]\r\nOutputFormat=1\r\n");
  // Options are loaded before the events open, the document's own options after the open, and
  // close, reset, free_statistics and close_events come last.
  EXPECT_EQ(script.calls, (std::vector<std::string>{"load_options", "open_events", "open", "load_options(doc)",
                                                    "set_word_options", "convert", "close", "reset",
                                                    "free_statistics", "close_events"}));
  EXPECT_NE(statistics.find(u"[STATISTICS]"), std::u16string::npos);
  EXPECT_TRUE(sink->server_cleared);
  // The temporary copy is deleted by the end of Convert.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(script.temp_copy)));
  // The fake counts hide calls; a run makes at least two.
  EXPECT_GE(script.hide_count, 2);
  EXPECT_EQ(trace.back(), u"TBrenvoltaStub.Convert: Result=0");
  EXPECT_TRUE(crashes.empty());
}

// Every shape but a one-dimensional, zero-based byte array, or a reference to one, gives result 1
// before anything is loaded or opened.
TEST_F(BatchEntry, RejectsEveryOtherShapeOfOptions) {
  // FF FE followed by '[' in UTF-16LE: valid bytes, so only the shape differs between the cases.
  const std::uint8_t bytes[] = {0xFF, 0xFE, '[', 0};
  std::vector<std::pair<const char*, Variant>> cases;
  cases.emplace_back("empty", Variant());
  cases.emplace_back("integer", Variant::from_i4(1));
  cases.emplace_back("text", Variant::from_bstr(u"[OPTIONS]"));
  cases.emplace_back("array of variants", Variant::from_array(SafeArray::vector(VT_VARIANT, 0, 4)));
  cases.emplace_back("two dimensions", Variant::from_array(std::make_unique<SafeArray>(
                                           VT_UI1, std::vector<ArrayBound>{{0, 2}, {0, 2}})));
  // The same bytes with lower bound 1, refused for the bound alone.
  cases.emplace_back("lower bound 1", Variant::from_array(SafeArray::from_bytes(bytes, 1)));
  Variant target = Variant::from_bytes(bytes);
  // A reference to a variant holding valid bytes is still refused, unlike the reference to an
  // array below.
  cases.emplace_back("reference to a variant", Variant::ref_to(&target));
  for (auto& [name, options] : cases) {
    script = FakeScript();
    EXPECT_EQ(convert(options), 1) << name;
    EXPECT_NE(statistics.find(u"Invalid COM arguments"), std::u16string::npos) << name;
    EXPECT_EQ(script.error_code, 1) << name;
    EXPECT_EQ(script.open_attempts, 0) << name;
    EXPECT_FALSE(script.called("load_options")) << name;
  }

  // A reference straight to a byte array is accepted.
  script = FakeScript();
  auto slot = SafeArray::from_bytes(bytes);
  Variant by_ref = Variant::ref_to_array(&slot, VT_UI1);
  EXPECT_EQ(convert(by_ref), 0);
}

TEST_F(BatchEntry, RequestSignalledBeforeTheCallEndsBeforeTheOpen) {
  // Requests pending before Convert: each kind maps to its code (3, 5, 6) with no open attempt,
  // and the failure commands get the same code.
  const std::pair<FailureKind, std::int32_t> cases[] = {
      {FailureKind::UserCancel, 3}, {FailureKind::Timeout, 5}, {FailureKind::Skipped, 6}};
  for (auto [kind, code] : cases) {
    script = FakeScript();
    script.abort_request = kind;
    Variant options = options_text(u"[OPTIONS]\r\n");
    EXPECT_EQ(convert(options), code);
    EXPECT_EQ(script.open_attempts, 0);
    EXPECT_EQ(script.error_code, code);
    EXPECT_EQ(script.failure_commands_result, code);
  }
  EXPECT_TRUE(crashes.empty());
}

// A request seen while the document is read (a long open checks for them) ends the
// conversion with its own result, not as a failed open.
TEST_F(BatchEntry, RequestSeenWhileOpeningGivesItsOwnResult) {
  // The request appears during the single open attempt; the result is the request's code, not the
  // 1 of a failed open.
  const std::pair<FailureKind, std::int32_t> cases[] = {
      {FailureKind::UserCancel, 3}, {FailureKind::Timeout, 5}, {FailureKind::Skipped, 6}};
  for (auto [kind, code] : cases) {
    script = FakeScript();
    script.request_during_open = kind;
    Variant options = options_text(u"[OPTIONS]\r\n");
    EXPECT_EQ(convert(options), code);
    EXPECT_EQ(script.open_attempts, 1);
    EXPECT_EQ(script.error_code, code);
    for (const auto& [item, item_kind] : script.report_items)
      EXPECT_EQ(item.find(u"Unable to open input file"), std::u16string::npos) << code;
  }
}

TEST_F(BatchEntry, UnopenableDocumentGivesResultOneWithTheReason) {
  // Result 1 with a report item naming the input file and the open error; close is never called
  // because nothing was opened.
  script.open_error = "File is damaged";
  Variant options = options_text(u"[OPTIONS]\r\n");
  EXPECT_EQ(convert(options, u"/in/bad.docx"), 1);
  EXPECT_TRUE(has_item(u"Unable to open input file /in/bad.docx\r\nException message: File is damaged"));
  EXPECT_FALSE(script.called("close"));

  // A wrong password is tried once more, then reported like any failed open.
  script = FakeScript();
  // Five wrong-password failures: one retry, then reported as a failed open after two attempts.
  script.wrong_password_failures = 5;
  EXPECT_EQ(convert(options), 1);
  EXPECT_EQ(script.open_attempts, 2);
  script = FakeScript();
  // One failure: the retry opens the document and the result is 0.
  script.wrong_password_failures = 1;
  EXPECT_EQ(convert(options), 0);
  EXPECT_EQ(script.open_attempts, 2);
}

TEST_F(BatchEntry, ErrorWhileClosingKeepsTheResultButMarksTheStatistics) {
  // A close failure leaves the result 0 but sets error_code 2, adds a BatchEntry report item last,
  // and carries the message into the statistics.
  script.close_error = "RPC failed";
  Variant options = options_text(u"[OPTIONS]\r\n");
  EXPECT_EQ(convert(options), 0);
  EXPECT_EQ(script.error_code, 2);
  EXPECT_TRUE(has_item(u"Error while closing the document. Message: RPC failed"));
  EXPECT_EQ(script.report_items.back().second, ReportKind::BatchEntry);
  EXPECT_NE(statistics.find(u"RPC failed"), std::u16string::npos);
}

TEST_F(BatchEntry, FailuresOfTheConversionMapToResultCodes) {
  struct Case {
    const char* name;
    std::optional<EngineFailure> error;
    std::int32_t code;
    bool crash;
  };
  // Cancel gives 3, an existing output or a conversion failure 1, any other failure 2 plus a crash
  // report; close runs in every case.
  const Case cases[] = {
      {"cancel", EngineFailure(FailureKind::UserCancel, "Abort request has been obtained"), 3, false},
      {"output exists", EngineFailure(FailureKind::OutputExists, "exists"), 1, false},
      {"convert", EngineFailure(FailureKind::Convert, "no"), 1, false},
      {"other", EngineFailure(FailureKind::Other, "Access violation"), 2, true},
  };
  for (const auto& c : cases) {
    script = FakeScript();
    crashes.clear();
    script.convert_error = c.error;
    Variant options = options_text(u"[OPTIONS]\r\n");
    EXPECT_EQ(convert(options), c.code) << c.name;
    EXPECT_EQ(script.error_code, c.code) << c.name;
    EXPECT_TRUE(script.called("close")) << c.name;
    EXPECT_EQ(crashes.size(), c.crash ? 1u : 0u) << c.name;
    EXPECT_TRUE(has_item(from_utf8(c.error->what()))) << c.name;
  }

  script = FakeScript();
  // A throw of something that is not a std::exception yields 2 with both report items; with
  // commands_executed set, the failure commands are not run.
  script.convert_throws_non_exception = true;
  script.commands_executed = true;
  Variant options = options_text(u"[OPTIONS]\r\n");
  EXPECT_EQ(convert(options), 2);
  EXPECT_TRUE(has_item(u"Unrecognized exception"));
  EXPECT_TRUE(has_item(u"Win32 Exception"));
  EXPECT_FALSE(script.failure_commands_result) << "commands had run already";
}

TEST_F(BatchEntry, TempFileNameReceivesTheStatisticsAlsoAfterAFailure) {
  // The absolute file receives exactly the statistics written back into the options, even though
  // the open failed with result 1.
  com::testing::TempConfigHome folder;
  const auto file = folder.folder() / "stats.ini";
  script.temp_file_name = file.u16string();
  script.open_error = "gone";
  Variant options = options_text(u"[OPTIONS]\r\n");
  EXPECT_EQ(convert(options), 1);
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> written{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(utf16le_text(written), statistics);

  // A relative name is not written anywhere.
  script = FakeScript();
  // A relative name writes nothing; the working directory is checked.
  script.temp_file_name = u"relative-stats.ini";
  EXPECT_EQ(convert(options), 0);
  EXPECT_FALSE(std::filesystem::exists("relative-stats.ini"));
}

TEST_F(BatchEntry, OldWordRefusesNewFormatsUnlessCheckingIsSkipped) {
  // Word 11.0 with a .docx input is refused with result 1 before any open; with
  // skip_format_checking the same input opens and converts.
  script.word_version = u"11.0";
  Variant options = options_text(u"[OPTIONS]\r\n");
  EXPECT_EQ(convert(options, u"/in/report.docx"), 1);
  EXPECT_TRUE(has_item(u"This MS Word version (v. 11 (2003)) does not support <.DOCX> input file format. "
                       u"You need at least MS Word v. 12 (2007)"));
  EXPECT_EQ(script.open_attempts, 0);

  script = FakeScript();
  script.word_version = u"11.0";
  script.skip_format_checking = true;
  EXPECT_EQ(convert(options, u"/in/report.docx"), 0);
  EXPECT_EQ(script.open_attempts, 1);
}

// check_input_format_supported returns true when Word is too old, and fills the two version texts
// only in that case.
TEST(InputFormatCheck, VersionsAndExtensions) {
  struct Case {
    std::u16string file, word;
    bool too_old;
    std::u16string current, required;
  };
  // Extensions match regardless of case (.DoCm), a .docx directory name does not count, .doc is
  // accepted at 8.0, and an unreadable version is taken as 0.
  const Case cases[] = {
      {u"a.docx", u"16.0", false, u"", u""},
      {u"a.DoCm", u"11.9", true, u"v. 11 (2003)", u"v. 12 (2007)"},
      {u"a.xml", u"10.0", true, u"v. 10 (2002)", u"v. 11 (2003)"},
      {u"a.doc", u"8.0", false, u"", u""},
      {u"dir.docx/file", u"8.0", false, u"", u""},
      {u"a.dotx", u"garbage", true, u"v. 0 (v. 0)", u"v. 12 (2007)"},
  };
  for (const auto& c : cases) {
    std::u16string current, required;
    EXPECT_EQ(check_input_format_supported(c.file, c.word, current, required), c.too_old) << to_utf8(c.file);
    EXPECT_EQ(current, c.current);
    EXPECT_EQ(required, c.required);
  }
}

// A stub never connected: Convert fails, writes 2 to result and opens nothing; a null or non-Word
// host is refused with E_NOINTERFACE, and a null result pointer gives E_POINTER.
TEST_F(BatchEntry, WithoutWordConvertFailsAsAnErrorResult) {
  HostServices services;
  services.create_engine = [this](IDispatch*) { return std::make_unique<FakeEngine>(script); };
  auto lonely = make_object<TBrenvoltaStub>(services);
  Variant options = options_text(u"[OPTIONS]\r\n");
  std::int32_t result = -1;
  const HRESULT hr = lonely->Convert(u"/in/a.docx", u"", nullptr, options, nullptr, &result);
  EXPECT_TRUE(failed(hr));
  EXPECT_EQ(result, 2);
  EXPECT_FALSE(script.called("open"));
  EXPECT_EQ(lonely->ConnectTo(nullptr), E_NOINTERFACE);
  auto other = make_object<HostApplication>(u"Other", "none", nullptr);
  EXPECT_EQ(lonely->ConnectTo(other.get()), E_NOINTERFACE);
  EXPECT_EQ(lonely->Convert(u"a", u"", nullptr, options, nullptr, nullptr), E_POINTER);

  // SetAbortRequest on the connected fixture stub calls services.signal_abort exactly once.
  EXPECT_EQ(stub->SetAbortRequest(), S_OK);
  EXPECT_EQ(abort_signals, 1);
}

}  // namespace
}  // namespace brv
