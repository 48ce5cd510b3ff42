#include "addin/brenvolta_stub.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <span>
#include <stdexcept>

#include "addin/interfaces/desktop_services.h"
#include "addin/interfaces/identities.h"
#include "services/request_events.h"
#include "word/word.h"
#include "base/exceptions.h"
#include "services/utils.h"
#include "base/format.h"
#include "base/messages.h"
#include "platform/files.h"
#include "platform/strings.h"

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

void TBrenvoltaStub::convert(const std::u16string& input_file, const std::u16string& output_file,
                             IAutomationServer* add_in, Variant& options, const std::shared_ptr<IConversionProgress3>& progress,
                             std::int32_t& result) {
  auto debug = [&](std::u16string_view text) {
    if (services_.debug) services_.debug(text);
  };
  // A line made from values: made only when the trace takes it.
  auto debug_made = [&](auto&& make) {
    if (services_.debug && (!services_.debug_active || services_.debug_active())) services_.debug(make());
  };

  // 1. Without Word nothing can run; this failure leaves as an error result.
  result = 2;
  if (!word_) throw ComError(E_FAIL, u"Word is not connected (ConnectTo has not run)");
  if (!services_.create_engine) throw ComError(E_FAIL, u"No conversion engine");
  std::unique_ptr<IBatchEngine> engine = services_.create_engine(word_.get());
  if (!engine) throw ComError(E_FAIL, u"No conversion engine");
  IBatchEngine& e = *engine;
  e.hide_word();

  std::u16string temp_file_name;

  // StoreStatisticsToVariant.
  auto store_statistics = [&](const std::exception* failure, FailureKind kind, bool win32) {
    e.ensure_statistics(input_file);
    if (failure) {
      int code = 2;
      switch (kind) {
        case FailureKind::UserCancel: code = 3; break;
        case FailureKind::Convert: case FailureKind::OutputExists: code = 1; break;
        case FailureKind::Timeout: code = 5; break;
        case FailureKind::Skipped: code = 6; break;
        default: code = 2; break;
      }
      e.set_error_code(code);
      e.add_report_item(message_of(*failure), 4);
    }
    if (win32) e.add_report_item(u"Win32 Exception", 4);
    const std::vector<std::uint8_t> bytes = e.statistics_ini();
    options.assign_bytes(bytes);
    if (!temp_file_name.empty()) {
      // The batch program names this file itself; only an absolute name is used, and a
      // failure to write it does not change the conversion's result.
      const std::string path = to_utf8(temp_file_name);
      bool written = false;
      if (!path.empty() && path[0] == '/') {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        written = static_cast<bool>(out.flush());
      }
      if (!written) debug_made([&] { return u"Unable to write the statistics to " + temp_file_name; });
    }
  };

  auto kind_of = [&](const std::exception& ex) {
    if (dynamic_cast<const EUserCancelException*>(&ex)) return FailureKind::UserCancel;
    if (dynamic_cast<const ETimeoutExceededException*>(&ex)) return FailureKind::Timeout;
    if (dynamic_cast<const EDocumentSkippedException*>(&ex)) return FailureKind::Skipped;
    if (dynamic_cast<const EOutputFilesAlreadyExist*>(&ex)) return FailureKind::OutputExists;
    if (dynamic_cast<const EConvertException*>(&ex)) return FailureKind::Convert;
    const FailureKind k = e.classify(ex);
    return k == FailureKind::WrongPassword ? FailureKind::Other : k;
  };

  // 13. Close the opened document whatever happened.
  auto close_document = [&] {
    const std::u16string temp_copy = e.temp_copy_file_name();
    debug(u"Cleanup ended");
    debug(u"Doc before close");
    try {
      e.close_document();
    } catch (const std::exception& ex) {
      const std::u16string text = message_of(ex);
      debug_made([&] { return u"Error while closing the document. Message: " + text; });
      e.ensure_statistics(input_file);
      e.add_report_item(msg_fmt("sErrorWhileClosing", {text}), 5);
      e.set_error_code(2);
      store_statistics(nullptr, FailureKind::Other, false);
    }
    if (!temp_copy.empty()) {
      std::error_code ec;
      const std::filesystem::path path = to_path(temp_copy);
      if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
    }
    debug(u"Doc after close");
  };

  std::exception_ptr escaping;
  try {
    try {
      // 2. The options argument.
      if (!is_valid_options_variant(options)) throw EConvertException(u"Invalid COM arguments");
      // Read in place: the options argument is replaced by the statistics only after
      // the last loading of the options below.
      const std::span<const std::uint8_t> ini = options.array()->bytes();

      // 3.
      e.load_options(ini, input_file, output_file, add_in, progress, false);
      temp_file_name = e.temp_file_name();

      // 4.
      if (!e.skip_format_checking()) {
        std::u16string current, required;
        if (check_input_format_supported(input_file, e.word_version(), current, required)) {
          throw EConvertException(
              msg_fmt("sUnsupportedInputFormat", {current, upper_extension(input_file), required}));
        }
      }

      // 5. Up to the second loading of the options nothing here touches the conversion
      // record: the engine builds that loading on the first one's record.
      e.open_request_events();
      e.check_abort();

      // 6.-8. The wrong-password error is retried once: the stored password does not
      // change between attempts, so more would only repeat the failure.
      debug(u"BeforeOpen");
      for (int attempt = 1;; ++attempt) {
        try {
          e.open_document(input_file);
          e.hide_word();
          break;
        } catch (const std::exception& ex) {
          e.hide_word();
          // A cancel, time-out or skip seen while the document was read is the run's
          // request, not a failure of the open.
          const FailureKind request = kind_of(ex);
          if (request == FailureKind::UserCancel || request == FailureKind::Timeout || request == FailureKind::Skipped)
            throw;
          if (attempt < 2 && e.classify(ex) == FailureKind::WrongPassword) continue;
          const std::u16string text = message_of(ex);
          if (text.empty()) throw EConvertException(msg("sUnableOpenInputFile"));
          throw EConvertException(msg_fmt("sUnableOpenInputFileS", {input_file, text}));
        } catch (...) {
          e.hide_word();
          throw EConvertException(msg("sUnableOpenInputFile"));
        }
      }
      debug(u"AfterOpen");

      // 9.-13. From here the document is closed on every path.
      try {
        e.load_options(ini, input_file, output_file, add_in, progress, true);
        temp_file_name = e.temp_file_name();
        debug(u"After Load Options");
        // 10.-12. The statistics go back on every path once the options are loaded.
        try {
          e.set_word_options_for_conversion();
          debug(u"After Set Options");
          e.check_abort();
          debug(u"BeforeConvert");
          result = e.convert_to_output();
          e.set_error_code(result);
          debug_made([&] {
            return u"DLL: State.Stat->OutputFilenames.Count = " + number(static_cast<long long>(e.output_file_count()));
          });
        } catch (...) {
          store_statistics(nullptr, FailureKind::Other, false);
          if (progress) progress->SetAutomationServer(nullptr);
          throw;
        }
        store_statistics(nullptr, FailureKind::Other, false);
        debug(u"AutoServer");
        if (progress) progress->SetAutomationServer(nullptr);
        debug(u"AutoServer#2");
      } catch (...) {
        close_document();
        throw;
      }
      close_document();
    } catch (const std::exception& ex) {
      // 14.
      const FailureKind kind = kind_of(ex);
      std::int32_t code = 2;
      switch (kind) {
        case FailureKind::UserCancel: code = 3; debug(u"User cancel exception!!!"); break;
        case FailureKind::Timeout: code = 5; debug(u"Timeout exceeded exception!!!"); break;
        case FailureKind::Skipped: code = 6; debug(u"Document skipped exception!!!"); break;
        case FailureKind::OutputExists: code = 1; debug(u"Output files already exists exception!!!"); break;
        case FailureKind::Convert: code = 1; debug(u"Convert exception!!!"); break;
        default:
          debug(u"TBrenvoltaStub.Convert: General Exception occured!!!");
          debug(u"Exception!!!");
          break;
      }
      if (e.has_statistics()) e.set_error_code(code);
      store_statistics(&ex, kind, false);
      result = code;
      if (!e.commands_executed()) e.execute_commands_after_failure(input_file, result);
      if (code == 2 && services_.report_crash) services_.report_crash(message_of(ex));
    } catch (...) {
      debug(u"TBrenvoltaStub.Convert: Unknown General Exception occured!!!!");
      debug(u"Unknown exception!!!");
      if (e.has_statistics()) {
        e.set_error_code(2);
        e.add_report_item(msg("sUnrecognizedException"), 5);
      }
      store_statistics(nullptr, FailureKind::Other, true);
      result = 2;
      if (!e.commands_executed()) e.execute_commands_after_failure(input_file, result);
      if (services_.report_crash) services_.report_crash(u"Unrecognized exception");
    }
  } catch (...) {
    escaping = std::current_exception();
  }

  // 15. Every clean-up step runs; the first failure among them leaves afterwards.
  std::exception_ptr cleanup_failure;
  auto guarded = [&](auto&& step) {
    try {
      step();
    } catch (...) {
      if (!cleanup_failure) cleanup_failure = std::current_exception();
    }
  };
  guarded([&] { e.reset_context(); });
  guarded([&] {
    if (e.has_statistics()) {
      debug_made([&] { return u"TBrenvoltaStub.Convert: State.Stat->ErrorCode = " + number(e.error_code()); });
    }
  });
  guarded([&] { e.free_statistics(); });
  guarded([&] { e.close_request_events(); });
  debug_made([&] { return u"TBrenvoltaStub.Convert: Result=" + number(result); });
  if (escaping) std::rethrow_exception(escaping);
  if (cleanup_failure) std::rethrow_exception(cleanup_failure);
}

}  // namespace brv
