// Stand-in services for a library built before the conversion engine: the batch entry
// runs its whole protocol, and every conversion ends with a clear message.
#include "addin/batch_engine.h"
#include "platform/strings.h"

namespace brv {

namespace {

class UnavailableEngine final : public IBatchEngine {
 public:
  void hide_word() override {}
  std::u16string word_version() override { return u"16.0"; }
  void load_options(std::span<const std::uint8_t>, const std::u16string&, const std::u16string&,
                    IAutomationServer*, const std::shared_ptr<IConversionProgress3>&, bool) override {}
  std::u16string temp_file_name() override { return {}; }
  bool skip_format_checking() override { return false; }
  void open_request_events() override {}
  void close_request_events() override {}
  void check_abort() override {}
  void open_document(const std::u16string&) override {
    throw std::runtime_error("The conversion engine is not part of this build");
  }
  void close_document() override {}
  std::u16string temp_copy_file_name() override { return {}; }
  void set_word_options_for_conversion() override {}
  std::int32_t convert_to_output() override { return 2; }
  std::size_t output_file_count() override { return 0; }
  bool commands_executed() override { return false; }
  void execute_commands_after_failure(const std::u16string&, std::int32_t) override {}
  void reset_context() override {}

  bool has_statistics() override { return has_statistics_; }
  void ensure_statistics(const std::u16string& input_file) override {
    has_statistics_ = true;
    input_file_ = input_file;
  }
  std::int32_t error_code() override { return error_code_; }
  void set_error_code(std::int32_t code) override { error_code_ = code; }
  void add_report_item(const std::u16string& text, int) override { items_.push_back(text); }
  std::vector<std::uint8_t> statistics_ini() override {
    std::u16string text = u"[STATISTICS]\r\nInputFileName=" + input_file_ +
                          u"\r\nErrorCode=" + from_utf8(std::to_string(error_code_)) + u"\r\n";
    for (std::size_t i = 0; i < items_.size(); ++i) {
      std::u16string item = items_[i];
      for (auto& c : item) {
        if (c == u'\r' || c == u'\n') c = u' ';
      }
      text += u"Error" + from_utf8(std::to_string(i)) + u"=" + item + u"\r\n";
    }
    std::vector<std::uint8_t> bytes{0xFF, 0xFE};
    for (char16_t c : text) {
      bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
      bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
  }
  void free_statistics() override {
    has_statistics_ = false;
    items_.clear();
    error_code_ = 0;
  }
  FailureKind classify(const std::exception&) override { return FailureKind::Other; }

 private:
  bool has_statistics_ = false;
  std::u16string input_file_;
  std::int32_t error_code_ = 0;
  std::vector<std::u16string> items_;
};

}  // namespace

HostServices unavailable_engine_services() {
  HostServices s;
  s.create_engine = [](com::IDispatch*) -> std::unique_ptr<IBatchEngine> {
    return std::make_unique<UnavailableEngine>();
  };
  s.signal_abort = [] {};
  s.debug = [](std::u16string_view) {};
  s.report_crash = [](std::u16string_view) {};
  return s;
}

}  // namespace brv
