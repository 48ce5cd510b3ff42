// libtarquesso with a scripted engine: the script travels in the options text, so a
// test drives every failure path through the exports alone. Keys (section-free,
// one per line): FakeAbort=cancel|timeout|skip, FakeOpenError=<text>,
// FakeCloseError=<text>, FakeWordVersion=<version>, SkipFormatChecking=1,
// TempFileName=<path>, FakeTempCopy=<path>, FakeConvertResult=<n>.
#include "addin/tarquesso_server.h"
#include "fake_engine.h"

namespace {

using namespace brv;

// ScriptHolder is listed as a base before FakeEngine, and bases are built in the order they are
// declared, so `script` already exists when FakeEngine's constructor is handed it.
struct ScriptHolder {
  testing::FakeScript script;
};

class ScriptedEngine final : private ScriptHolder, public testing::FakeEngine {
 public:
  ScriptedEngine() : FakeEngine(script) {}

  // The script is read only from a call made without a document. A call with a document keeps the
  // script already read. Both kinds of call then go on to FakeEngine.
  void load_options(std::span<const std::uint8_t> ini, const std::u16string& input,
                    const std::u16string& output, IAutomationServer* add_in,
                    const std::shared_ptr<IConversionProgress3>& progress, bool with_document) override {
    if (!with_document) read_script(testing::utf16le_text(ini));
    FakeEngine::load_options(ini, input, output, add_in, progress, with_document);
  }

 private:
  // Lines end at CRLF, and `start = end + 2` skips that pair. On a last line with no CRLF, `end`
  // is the text's size, so `start` passes the end and the loop stops. Lines without '=' are
  // skipped, and unknown keys are ignored. A key seen again overwrites the earlier value. The
  // value is everything after the first '=', so "FakeOpenError=a=b" gives the value "a=b".
  void read_script(const std::u16string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find(u"\r\n", start);
      if (end == std::u16string::npos) end = text.size();
      const std::u16string line = text.substr(start, end - start);
      start = end + 2;
      const auto eq = line.find(u'=');
      if (eq == std::u16string::npos) continue;
      const std::string key = to_utf8(line.substr(0, eq));
      const std::u16string value = line.substr(eq + 1);
      if (key == "FakeAbort") {
        // Any value other than "cancel" or "timeout" (an empty one too) means Skipped.
        script.abort_request = value == u"cancel"    ? FailureKind::UserCancel
                               : value == u"timeout" ? FailureKind::Timeout
                                                     : FailureKind::Skipped;
      } else if (key == "FakeOpenError") {
        script.open_error = to_utf8(value);
      } else if (key == "FakeCloseError") {
        script.close_error = to_utf8(value);
      } else if (key == "FakeWordVersion") {
        script.word_version = value;
      } else if (key == "SkipFormatChecking") {
        // Only the exact text "1" turns format checking off; "true" leaves it false.
        script.skip_format_checking = value == u"1";
      } else if (key == "TempFileName") {
        script.temp_file_name = value;
      } else if (key == "FakeTempCopy") {
        script.temp_copy = value;
      } else if (key == "FakeConvertResult") {
        // std::stoi reads the leading integer, so "12x" gives 12. A value with no leading number
        // throws std::invalid_argument.
        script.convert_result = std::stoi(to_utf8(value));
      }
    }
  }
};

// Runs when the library is loaded and registers the classes once. Each engine request builds a new
// ScriptedEngine and ignores the dispatch pointer. The abort, debug and crash hooks do nothing.
[[maybe_unused]] const bool started = [] {
  HostServices services;
  services.create_engine = [](com::IDispatch*) -> std::unique_ptr<IBatchEngine> {
    return std::make_unique<ScriptedEngine>();
  };
  services.signal_abort = [] {};
  services.debug = [](std::u16string_view) {};
  services.report_crash = [](std::u16string_view) {};
  register_tarquesso_classes(services);
  return true;
}();

}  // namespace

extern "C" {
// The COM exports all forward to the ServerModule singleton.
brv::com::HRESULT DllGetClassObject(const brv::com::Guid* clsid, const brv::com::Guid* iid, void** out) {
  return brv::com::ServerModule::instance().get_class_object(clsid, iid, out);
}
brv::com::HRESULT DllCanUnloadNow() { return brv::com::ServerModule::instance().can_unload_now(); }
brv::com::HRESULT DllRegisterServer() { return brv::com::ServerModule::instance().register_server(); }
brv::com::HRESULT DllUnregisterServer() { return brv::com::ServerModule::instance().unregister_server(); }
}
