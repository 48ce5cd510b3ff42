#include "addin/brenvolta_stub.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <span>
#include <stdexcept>

#include "addin/interfaces/desktop_services.h"
#include "addin/interfaces/identities.h"
#include "base/exceptions.h"
#include "base/format.h"
#include "base/messages.h"
#include "engine/scope_guard.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "services/request_events.h"
#include "services/utils.h"
#include "word/word.h"

namespace brv {

using namespace com;

namespace {

// The texts the batch entry reports, in English; translations replace them by name.
const MessageConst kBatchMessages[] = {
    {"sUnsupportedInputFormat",
     u"This MS Word version (%s) does not support <%s> input file format. You need at least MS Word %s"},
    {"sUnableOpenInputFileS", u"Unable to open input file %s\r\nException message: %s"},
    {"sUnableOpenInputFile", u"Unable to open input file"},
    {"sErrorWhileClosing", u"Error while closing the document. Message: %s"},
    {"sUnrecognizedException", u"Unrecognized exception"},
};

void register_batch_messages() {
  static const bool done = [] {
    register_messages(kBatchMessages);
    return true;
  }();
  (void)done;
}

std::u16string number(long long n) { return from_utf8(std::to_string(n)); }

std::u16string message_of(const std::exception& e) {
  if (auto* w = dynamic_cast<const WideException*>(&e)) return w->message();
  return exception_message(e);
}

std::u16string version_text(int version) {
  return u"v. " + number(version) + u" (" + GetWordVersionName(version) + u")";
}

std::u16string upper_extension(const std::u16string& file) {
  const auto slash = file.find_last_of(u"/\\");
  const auto dot = file.rfind(u'.');
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return {};
  std::u16string ext = file.substr(dot);
  // Upper case of ASCII is plain A-Z under the root locale; only other text needs ICU.
  for (char16_t& c : ext) {
    if (c >= 0x80) return wide_upper(file.substr(dot));
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return ext;
}

}  // namespace

bool check_input_format_supported(const std::u16string& input_file, const std::u16string& word_version,
                                  std::u16string& current_version_text,
                                  std::u16string& required_version_text) {
  const int required = GetRequiredWordVersion(upper_extension(input_file));
  if (required < 0) return false;
  // "." is the decimal separator whatever the locale; the number is rounded down.
  const std::string text = to_utf8(word_version);
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  const int current = (end == text.c_str()) ? 0 : static_cast<int>(std::floor(parsed));
  if (current >= required) return false;
  current_version_text = version_text(current);
  required_version_text = version_text(required);
  return true;
}

bool is_valid_options_variant(const Variant& options) {
  const VarType vt = options.vt();
  if ((vt & VT_TYPEMASK) != VT_UI1 || !(vt & VT_ARRAY)) return false;
  const SafeArray* array = options.array();
  return array && array->dims() == 1 && array->lower_bound(1) == 0;
}

TBrenvoltaStub::TBrenvoltaStub(HostServices services) : services_(std::move(services)) {
  register_batch_messages();
}

HRESULT TBrenvoltaStub::ConnectTo(IDispatch* word_app) {
  return safe_call([&] {
    word_.reset();
    auto app = query<IUnknown>(word_app);
    ComPtr<IDispatch> word;
    if (app) app->QueryInterface(IID_WordApplication, word.put_void());
    if (!word) throw ComError(E_NOINTERFACE, u"The object given is not Word's application");
    word_ = word;
    // The request check lets the desktop's messages through, so the progress window's
    // buttons work while a conversion runs on this thread.
    if (auto d = desktop()) {
      std::weak_ptr<IDesktopServices> weak = d;
      set_message_pump([weak] {
        if (auto services = weak.lock()) services->process_messages();
      });
    }
  }, u"TBrenvoltaStub");
}

HRESULT TBrenvoltaStub::OnStartupComplete() {
  return safe_call([&] {
    auto app = word_application();
    if (!app) throw ComError(E_FAIL, u"Word is not connected (ConnectTo has not run)");
    // The add-in's own bar: the first one not built in that carries its name.
    auto bars = app->CommandBars();
    for (int i = 1; i <= bars->Count(); ++i) {
      auto bar = bars->Item(i);
      if (bar->BuiltIn() || bar->Name() != u"Brenvolta") continue;
      bar->SetEnabled(true);
      bar->SetVisible(true);
      break;
    }
  }, u"TBrenvoltaStub");
}

HRESULT TBrenvoltaStub::SetAbortRequest() {
  if (services_.signal_abort) services_.signal_abort();
  return S_OK;
}

HRESULT TBrenvoltaStub::Convert(const std::u16string& input_file, const std::u16string& output_file,
                                IAutomationServer* add_in, Variant& options,
                                const std::shared_ptr<IConversionProgress3>& progress, std::int32_t* result) {
  if (!result) return E_POINTER;
  return safe_call([&] { convert(input_file, output_file, add_in, options, progress, *result); },
                   u"TBrenvoltaStub");
}

namespace {

// The result code of a conversion that ended with a failure of `kind`.
std::int32_t result_code(FailureKind kind) {
  switch (kind) {
    case FailureKind::UserCancel: return 3;
    case FailureKind::Timeout: return 5;
    case FailureKind::Skipped: return 6;
    case FailureKind::OutputExists:
    case FailureKind::Convert: return 1;
    default: return 2;
  }
}

// Runs one clean-up step of a scope guard, which must not throw: the first failure is
// kept for the owner of the scope to rethrow once the scope has ended normally. While
// a failure leaves the scope, that one counts and the kept one is dropped.
template <class Step>
void keep_first_failure(std::exception_ptr& failure, Step&& step) noexcept {
  try {
    step();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
}

void rethrow_if(const std::exception_ptr& failure) {
  if (failure) std::rethrow_exception(failure);
}

// One call of Convert over the engine made for it: its steps in order, each failure
// turned into a result code and a report item, and the clean-up on every path.
class BatchConversion {
 public:
  BatchConversion(const HostServices& services, IBatchEngine& engine, const std::u16string& input_file,
                  const std::u16string& output_file, IAutomationServer* add_in, Variant& options,
                  const std::shared_ptr<IConversionProgress3>& progress, std::int32_t& result)
      : services_(services), e_(engine), input_file_(input_file), output_file_(output_file), add_in_(add_in),
        options_(options), progress_(progress), result_(result) {}

  // Every step; throws only what the failure handling itself or the clean-up could not handle.
  void run();

 private:
  // The options argument read, the input format checked, the request events opened.
  void prepare();
  // The document opened, with one more try after a wrong password.
  void open_document();
  // The conversion of the opened document.
  void convert_open_document();
  void run_engine();
  // The statistics back to the caller and the automation server released.
  void hand_back_statistics(bool converted);
  // Closes the opened document.
  void close_document();
  // A failure that ended the conversion, as result code, report item and statistics.
  void report_failure(const std::exception& failure);
  void report_unknown_failure();
  // Every clean-up step runs; the first failure among them is kept.
  void clean_up(std::exception_ptr& failure) noexcept;

  // StoreStatisticsToVariant.
  void store_statistics(const std::exception* failure, FailureKind kind, bool win32);
  FailureKind kind_of(const std::exception& failure);

  void debug(std::u16string_view text) const {
    if (services_.debug) services_.debug(text);
  }
  // A line made from values: made only when the trace takes it.
  template <class Make>
  void debug_made(Make&& make) const {
    if (services_.debug && (!services_.debug_active || services_.debug_active())) services_.debug(make());
  }

  const HostServices& services_;
  IBatchEngine& e_;
  const std::u16string& input_file_;
  const std::u16string& output_file_;
  IAutomationServer* add_in_;
  Variant& options_;
  const std::shared_ptr<IConversionProgress3>& progress_;
  std::int32_t& result_;
  // The options argument, read in place: it is replaced by the statistics only after
  // the last loading of the options.
  std::span<const std::uint8_t> ini_;
  std::u16string temp_file_name_;
};

void BatchConversion::run() {
  std::exception_ptr clean_up_failure;
  {
    ScopeGuard cleaning([&] { clean_up(clean_up_failure); });
    try {
      prepare();
      open_document();
      std::exception_ptr closing_failure;
      {
        // From here the document is closed on every path.
        ScopeGuard closing([&] { keep_first_failure(closing_failure, [&] { close_document(); }); });
        convert_open_document();
      }
      rethrow_if(closing_failure);
    } catch (const std::exception& ex) {
      report_failure(ex);
    } catch (...) {
      report_unknown_failure();
    }
  }
  rethrow_if(clean_up_failure);
}

void BatchConversion::prepare() {
  if (!is_valid_options_variant(options_)) throw EConvertException(u"Invalid COM arguments");
  ini_ = options_.array()->bytes();

  e_.load_options(ini_, input_file_, output_file_, add_in_, progress_, false);
  temp_file_name_ = e_.temp_file_name();

  if (!e_.skip_format_checking()) {
    std::u16string current, required;
    if (check_input_format_supported(input_file_, e_.word_version(), current, required)) {
      throw EConvertException(msg_fmt("sUnsupportedInputFormat", {current, upper_extension(input_file_), required}));
    }
  }

  // Up to the second loading of the options nothing here touches the conversion
  // record: the engine builds that loading on the first one's record.
  e_.open_request_events();
  e_.check_abort();
}

void BatchConversion::open_document() {
  // The wrong-password error is retried once: the stored password does not change
  // between attempts, so more would only repeat the failure.
  debug(u"BeforeOpen");
  for (int attempt = 1;; ++attempt) {
    try {
      e_.open_document(input_file_);
      e_.hide_word();
      break;
    } catch (const std::exception& ex) {
      e_.hide_word();
      // A cancel, time-out or skip seen while the document was read is the run's
      // request, not a failure of the open.
      const FailureKind request = kind_of(ex);
      if (request == FailureKind::UserCancel || request == FailureKind::Timeout || request == FailureKind::Skipped)
        throw;
      if (attempt < 2 && e_.classify(ex) == FailureKind::WrongPassword) continue;
      const std::u16string text = message_of(ex);
      if (text.empty()) throw EConvertException(msg("sUnableOpenInputFile"));
      throw EConvertException(msg_fmt("sUnableOpenInputFileS", {input_file_, text}));
    } catch (...) {
      e_.hide_word();
      throw EConvertException(msg("sUnableOpenInputFile"));
    }
  }
  debug(u"AfterOpen");
}

void BatchConversion::convert_open_document() {
  e_.load_options(ini_, input_file_, output_file_, add_in_, progress_, true);
  temp_file_name_ = e_.temp_file_name();
  debug(u"After Load Options");
  std::exception_ptr hand_back_failure;
  {
    // The statistics go back on every path once the options are loaded.
    bool converted = false;
    ScopeGuard handing_back(
        [&] { keep_first_failure(hand_back_failure, [&] { hand_back_statistics(converted); }); });
    run_engine();
    converted = true;
  }
  rethrow_if(hand_back_failure);
}

void BatchConversion::run_engine() {
  e_.set_word_options_for_conversion();
  debug(u"After Set Options");
  e_.check_abort();
  debug(u"BeforeConvert");
  result_ = e_.convert_to_output();
  e_.set_error_code(result_);
  debug_made([&] {
    return u"DLL: State.Stat->OutputFilenames.Count = " + number(static_cast<long long>(e_.output_file_count()));
  });
}

void BatchConversion::hand_back_statistics(bool converted) {
  store_statistics(nullptr, FailureKind::Other, false);
  if (converted) debug(u"AutoServer");
  if (progress_) progress_->SetAutomationServer(nullptr);
  if (converted) debug(u"AutoServer#2");
}

void BatchConversion::close_document() {
  const std::u16string temp_copy = e_.temp_copy_file_name();
  debug(u"Cleanup ended");
  debug(u"Doc before close");
  try {
    e_.close_document();
  } catch (const std::exception& ex) {
    const std::u16string text = message_of(ex);
    debug_made([&] { return u"Error while closing the document. Message: " + text; });
    e_.ensure_statistics(input_file_);
    e_.add_report_item(msg_fmt("sErrorWhileClosing", {text}), ReportKind::BatchEntry);
    e_.set_error_code(2);
    store_statistics(nullptr, FailureKind::Other, false);
  }
  if (!temp_copy.empty()) {
    std::error_code ec;
    const std::filesystem::path path = to_path(temp_copy);
    if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
  }
  debug(u"Doc after close");
}

void BatchConversion::report_failure(const std::exception& failure) {
  const FailureKind kind = kind_of(failure);
  const std::int32_t code = result_code(kind);
  switch (kind) {
    case FailureKind::UserCancel: debug(u"User cancel exception!!!"); break;
    case FailureKind::Timeout: debug(u"Timeout exceeded exception!!!"); break;
    case FailureKind::Skipped: debug(u"Document skipped exception!!!"); break;
    case FailureKind::OutputExists: debug(u"Output files already exists exception!!!"); break;
    case FailureKind::Convert: debug(u"Convert exception!!!"); break;
    default:
      debug(u"TBrenvoltaStub.Convert: General Exception occured!!!");
      debug(u"Exception!!!");
      break;
  }
  if (e_.has_statistics()) e_.set_error_code(code);
  store_statistics(&failure, kind, false);
  result_ = code;
  if (!e_.commands_executed()) e_.execute_commands_after_failure(input_file_, result_);
  if (code == 2 && services_.report_crash) services_.report_crash(message_of(failure));
}

void BatchConversion::report_unknown_failure() {
  debug(u"TBrenvoltaStub.Convert: Unknown General Exception occured!!!!");
  debug(u"Unknown exception!!!");
  if (e_.has_statistics()) {
    e_.set_error_code(2);
    e_.add_report_item(msg("sUnrecognizedException"), ReportKind::BatchEntry);
  }
  store_statistics(nullptr, FailureKind::Other, true);
  result_ = 2;
  if (!e_.commands_executed()) e_.execute_commands_after_failure(input_file_, result_);
  if (services_.report_crash) services_.report_crash(u"Unrecognized exception");
}

void BatchConversion::clean_up(std::exception_ptr& failure) noexcept {
  keep_first_failure(failure, [&] { e_.reset_context(); });
  keep_first_failure(failure, [&] {
    if (e_.has_statistics()) {
      debug_made([&] { return u"TBrenvoltaStub.Convert: State.Stat->ErrorCode = " + number(e_.error_code()); });
    }
  });
  keep_first_failure(failure, [&] { e_.free_statistics(); });
  keep_first_failure(failure, [&] { e_.close_request_events(); });
  keep_first_failure(failure, [&] { debug_made([&] { return u"TBrenvoltaStub.Convert: Result=" + number(result_); }); });
}

void BatchConversion::store_statistics(const std::exception* failure, FailureKind kind, bool win32) {
  e_.ensure_statistics(input_file_);
  if (failure) {
    e_.set_error_code(result_code(kind));
    e_.add_report_item(message_of(*failure), ReportKind::Processing);
  }
  if (win32) e_.add_report_item(u"Win32 Exception", ReportKind::Processing);
  const std::vector<std::uint8_t> bytes = e_.statistics_ini();
  options_.assign_bytes(bytes);
  if (!temp_file_name_.empty()) {
    // The batch program names this file itself; only an absolute name is used, and a
    // failure to write it does not change the conversion's result.
    const std::string path = to_utf8(temp_file_name_);
    bool written = false;
    if (!path.empty() && path[0] == '/') {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      written = static_cast<bool>(out.flush());
    }
    if (!written) debug_made([&] { return u"Unable to write the statistics to " + temp_file_name_; });
  }
}

FailureKind BatchConversion::kind_of(const std::exception& failure) {
  if (dynamic_cast<const EUserCancelException*>(&failure)) return FailureKind::UserCancel;
  if (dynamic_cast<const ETimeoutExceededException*>(&failure)) return FailureKind::Timeout;
  if (dynamic_cast<const EDocumentSkippedException*>(&failure)) return FailureKind::Skipped;
  if (dynamic_cast<const EOutputFilesAlreadyExist*>(&failure)) return FailureKind::OutputExists;
  if (dynamic_cast<const EConvertException*>(&failure)) return FailureKind::Convert;
  const FailureKind kind = e_.classify(failure);
  return kind == FailureKind::WrongPassword ? FailureKind::Other : kind;
}

}  // namespace

void TBrenvoltaStub::convert(const std::u16string& input_file, const std::u16string& output_file,
                             IAutomationServer* add_in, Variant& options,
                             const std::shared_ptr<IConversionProgress3>& progress, std::int32_t& result) {
  // Without Word nothing can run; this failure leaves as an error result.
  result = 2;
  if (!word_) throw ComError(E_FAIL, u"Word is not connected (ConnectTo has not run)");
  if (!services_.create_engine) throw ComError(E_FAIL, u"No conversion engine");
  std::unique_ptr<IBatchEngine> engine = services_.create_engine(word_.get());
  if (!engine) throw ComError(E_FAIL, u"No conversion engine");
  engine->hide_word();
  BatchConversion(services_, *engine, input_file, output_file, add_in, options, progress, result).run();
}

}  // namespace brv
