// libtarquesso with the real engine, except that a document whose file name begins
// with "wait" converts until a request stops it (at most a minute): the client's
// Ctrl-C and --timeout are driven through it. When it starts waiting it creates
// "<input>.waiting", so a test knows when to send its request. A document whose name
// begins with "late" converts at once, creates "<input>.written" and then waits for a
// request without heeding it: the request came too late to stop the file. (A .cc file,
// so that the test program's glob of *.cpp leaves it out.)
#include <chrono>
#include <exception>
#include <fstream>
#include <thread>

#include "addin/tarquesso_server.h"
#include "addin/word_engine.h"
#include "platform/files.h"
#include "platform/strings.h"

namespace {

using namespace brv;

class SlowEngine final : public IBatchEngine {
 public:
  explicit SlowEngine(std::unique_ptr<IBatchEngine> real) : real_(std::move(real)) {}

  void hide_word() override { real_->hide_word(); }
  std::u16string word_version() override { return real_->word_version(); }
  void load_options(std::span<const std::uint8_t> ini, const std::u16string& input, const std::u16string& output,
                    IAutomationServer* add_in, const std::shared_ptr<IConversionProgress3>& progress,
                    bool with_document) override {
    input_ = input;
    output_ = output;
    real_->load_options(ini, input, output, add_in, progress, with_document);
  }
  std::u16string temp_file_name() override { return real_->temp_file_name(); }
  bool skip_format_checking() override { return real_->skip_format_checking(); }
  void open_request_events() override { real_->open_request_events(); }
  void close_request_events() override { real_->close_request_events(); }
  void check_abort() override { real_->check_abort(); }
  void open_document(const std::u16string& input) override { real_->open_document(input); }
  void close_document() override { real_->close_document(); }
  std::u16string temp_copy_file_name() override { return real_->temp_copy_file_name(); }
  void set_word_options_for_conversion() override { real_->set_word_options_for_conversion(); }
  std::int32_t convert_to_output() override {
    if (ExtractFileName(input_).rfind(u"late", 0) == 0) {
      const std::int32_t result = real_->convert_to_output();
      std::ofstream(to_utf8(input_) + ".written").put('1');
      const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
      while (std::chrono::steady_clock::now() < end) {
        try {
          real_->check_abort();
        } catch (const std::exception&) {
          break;  // the request came: it is not heeded
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      return result;
    }
    if (ExtractFileName(input_).rfind(u"wait", 0) != 0) return real_->convert_to_output();
    std::ofstream(to_utf8(input_) + ".waiting").put('1');
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < end) {
      real_->check_abort();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return real_->convert_to_output();
  }
  std::size_t output_file_count() override { return real_->output_file_count(); }
  bool commands_executed() override { return real_->commands_executed(); }
  void execute_commands_after_failure(const std::u16string& input, std::int32_t result) override {
    real_->execute_commands_after_failure(input, result);
  }
  void reset_context() override { real_->reset_context(); }
  bool has_statistics() override { return real_->has_statistics(); }
  void ensure_statistics(const std::u16string& input) override { real_->ensure_statistics(input); }
  std::int32_t error_code() override { return real_->error_code(); }
  void set_error_code(std::int32_t code) override { real_->set_error_code(code); }
  void add_report_item(const std::u16string& text, ReportKind kind) override { real_->add_report_item(text, kind); }
  std::vector<std::uint8_t> statistics_ini() override { return real_->statistics_ini(); }
  void free_statistics() override { real_->free_statistics(); }
  FailureKind classify(const std::exception& e) override { return real_->classify(e); }

 private:
  std::unique_ptr<IBatchEngine> real_;
  std::u16string input_, output_;
};

[[maybe_unused]] const bool started = [] {
  HostServices services = word_engine_services();
  auto real = services.create_engine;
  services.create_engine = [real](com::IDispatch* word) -> std::unique_ptr<IBatchEngine> {
    return std::make_unique<SlowEngine>(real(word));
  };
  register_tarquesso_classes(services);
  return true;
}();

}  // namespace

extern "C" {
brv::com::HRESULT DllGetClassObject(const brv::com::Guid* clsid, const brv::com::Guid* iid, void** out) {
  return brv::com::ServerModule::instance().get_class_object(clsid, iid, out);
}
brv::com::HRESULT DllCanUnloadNow() { return brv::com::ServerModule::instance().can_unload_now(); }
brv::com::HRESULT DllRegisterServer() { return brv::com::ServerModule::instance().register_server(); }
brv::com::HRESULT DllUnregisterServer() { return brv::com::ServerModule::instance().unregister_server(); }
}
