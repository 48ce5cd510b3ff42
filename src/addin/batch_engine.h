#pragma once
// What the batch entry needs from the rest of the system: the conversion engine,
// the options and statistics, the request events, Word and the debug trace. The
// entry itself (argument checks, order of steps, clean-up on every path, mapping of
// failures to result codes, statistics write-back) lives in TBrenvoltaStub::Convert.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "addin/interfaces/automation_server.h"
#include "options/report_kind.h"

namespace brv {

// How a failure ends a batch conversion. The conversion exceptions of the services
// are known to the batch entry itself; `classify` tells it about any other exception.
enum class FailureKind {
  UserCancel,      // result 3
  Timeout,         // result 5
  Skipped,         // result 6
  OutputExists,    // result 1
  Convert,         // result 1
  WrongPassword,   // the object model's wrong-password error while opening
  Other,           // result 2
};

// One batch conversion's access to the engine; made for one Convert call and
// dropped at its end.
class IBatchEngine {
 public:
  virtual ~IBatchEngine() = default;

  // Word's Application.Visible := False.
  virtual void hide_word() = 0;
  // Word's Application.Version ("16.0").
  virtual std::u16string word_version() = 0;

  // LoadOptionsFromVariant: reads the INI bytes (section "OPTIONS") and sets the
  // conversion up for `input_file` (with the opened document when `with_document`),
  // with the debug trace and the result file name `output_file`.
  // Errors of the options text are reported and do not throw.
  virtual void load_options(std::span<const std::uint8_t> ini, const std::u16string& input_file,
                            const std::u16string& output_file, IAutomationServer* add_in,
                            const std::shared_ptr<IConversionProgress3>& progress, bool with_document) = 0;
  virtual std::u16string temp_file_name() = 0;
  virtual bool skip_format_checking() = 0;

  // Opens the four request events named by the options (for waiting only).
  virtual void open_request_events() = 0;
  virtual void close_request_events() = 0;
  // Throws the request exception of a signalled event.
  virtual void check_abort() = 0;

  // Documents.Open with the options' password and input encoding, read-only.
  virtual void open_document(const std::u16string& input_file) = 0;
  // Clears the engine's current document and closes this one without saving.
  virtual void close_document() = 0;
  // The engine's temporary copy of the document; empty when none was made.
  virtual std::u16string temp_copy_file_name() = 0;

  virtual void set_word_options_for_conversion() = 0;
  // Runs the conversion the last loading set up: the result code.
  virtual std::int32_t convert_to_output() = 0;
  virtual std::size_t output_file_count() = 0;
  virtual bool commands_executed() = 0;
  virtual void execute_commands_after_failure(const std::u16string& input_file, std::int32_t result) = 0;
  // ReleaseConversionContext: the run's record freed, its options object kept for the next.
  virtual void reset_context() = 0;

  // Statistics of this conversion.
  virtual bool has_statistics() = 0;
  // Creates them when missing; sets InputFileName and OutputEncoding.
  virtual void ensure_statistics(const std::u16string& input_file) = 0;
  virtual std::int32_t error_code() = 0;
  virtual void set_error_code(std::int32_t code) = 0;
  virtual void add_report_item(const std::u16string& text, ReportKind kind) = 0;
  // The statistics as INI text, section "STATISTICS" (UTF-16 with a byte-order mark).
  virtual std::vector<std::uint8_t> statistics_ini() = 0;
  virtual void free_statistics() = 0;

  // The kind of an exception that is not one of the conversion exceptions (the object
  // model's wrong-password error, for one); FailureKind::Other when unknown.
  virtual FailureKind classify(const std::exception& e) = 0;
};

class IAddInWindows;

// What the library's objects are given when they are created.
struct HostServices {
  // A batch engine working on Word's application (which may be empty before ConnectTo).
  std::function<std::unique_ptr<IBatchEngine>(com::IDispatch* word)> create_engine;
  // SetAbortRequest: signals the abort event and, when it exists, the run event.
  std::function<void()> signal_abort;
  // One debug-trace line.
  std::function<void(std::u16string_view)> debug;
  // Whether a trace line goes anywhere now, so that built texts are only built then;
  // without it every line is built.
  std::function<bool()> debug_active;
  // An unexpected exception for the crash reporter; without a user interface it
  // becomes a debug-trace line.
  std::function<void(std::u16string_view)> report_crash;
  // The add-in's windows, opened on first use; null with the reason when there are none.
  std::function<IAddInWindows*(std::u16string& error)> windows;
};

}  // namespace brv
