/*
 * FakeScript holds two kinds of fields: behaviour that a test sets before a run, and a record that
 * FakeEngine fills during it. FakeEngine keeps the script by reference, so the script must outlive
 * the engine. Engine failures are thrown as EngineFailure with a FailureKind, and `classify` maps
 * them back. `statistics_ini` encodes the error code and report items as UTF-16LE, and
 * `utf16le_text` decodes such bytes again.
 */
#pragma once
// A scriptable batch engine: each test says how Word and the engine behave and reads
// back what the batch entry asked of them.
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "addin/batch_engine.h"
#include "base/exceptions.h"
#include "platform/strings.h"

namespace brv::testing {

struct EngineFailure : std::runtime_error {
  EngineFailure(FailureKind k, const std::string& what) : std::runtime_error(what), kind(k) {}
  FailureKind kind;
};

struct FakeScript {
  // Behaviour.
  std::u16string word_version = u"16.0";
  bool skip_format_checking = false;
  std::u16string temp_file_name;
  // check_abort consumes this, so a request fires at most once.
  std::optional<FailureKind> abort_request;  // raised by the first check
  // Counts down: each open attempt throws WrongPassword until the count reaches zero.
  int wrong_password_failures = 0;           // before the open succeeds
  std::optional<std::string> open_error;
  // open_document moves this into abort_request after the password and open-error checks, so the
  // request is raised from inside the open.
  std::optional<FailureKind> request_during_open;  // seen while the document is read
  std::optional<std::string> close_error;
  std::optional<EngineFailure> convert_error;
  bool convert_throws_non_exception = false;
  std::int32_t convert_result = 0;
  std::u16string temp_copy;
  bool commands_executed = false;

  // What happened.
  std::vector<std::string> calls;
  int open_attempts = 0;
  bool document_open = false;
  bool events_open = false;
  int hide_count = 0;
  std::int32_t error_code = 0;
  bool has_statistics = false;
  std::vector<std::pair<std::u16string, ReportKind>> report_items;
  std::vector<std::uint8_t> loaded_ini;
  // Empty unless execute_commands_after_failure was called; it then holds the result that was
  // passed in.
  std::optional<std::int32_t> failure_commands_result;

  bool called(const std::string& name) const {
    return std::find(calls.begin(), calls.end(), name) != calls.end();
  }
};

class FakeEngine : public IBatchEngine {
 public:
  explicit FakeEngine(FakeScript& s) : s_(s) {}

  void hide_word() override { ++s_.hide_count; }
  std::u16string word_version() override { return s_.word_version; }
  void load_options(std::span<const std::uint8_t> ini, const std::u16string&, const std::u16string&,
                    IAutomationServer*, const std::shared_ptr<IConversionProgress3>&, bool with_document) override {
    s_.calls.push_back(with_document ? "load_options(doc)" : "load_options");
    s_.loaded_ini.assign(ini.begin(), ini.end());
  }
  std::u16string temp_file_name() override { return s_.temp_file_name; }
  bool skip_format_checking() override { return s_.skip_format_checking; }
  void open_request_events() override {
    s_.calls.push_back("open_events");
    s_.events_open = true;
  }
  void close_request_events() override {
    s_.calls.push_back("close_events");
    s_.events_open = false;
  }
  // The requests come as the services raise them.
  void check_abort() override {
    // std::exchange clears the pending request before acting on it. When none is pending, the
    // value becomes Other and falls to default, so nothing is thrown; a pending WrongPassword or
    // Other also throws nothing.
    switch (std::exchange(s_.abort_request, std::nullopt).value_or(FailureKind::Other)) {
      case FailureKind::UserCancel: throw EUserCancelException();
      case FailureKind::Timeout: throw ETimeoutExceededException();
      case FailureKind::Skipped: throw EDocumentSkippedException();
      default: break;
    }
  }
  void open_document(const std::u16string&) override {
    ++s_.open_attempts;
    s_.calls.push_back("open");
    if (s_.wrong_password_failures > 0) {
      --s_.wrong_password_failures;
      throw EngineFailure(FailureKind::WrongPassword, "The password is incorrect");
    }
    if (s_.open_error) throw std::runtime_error(*s_.open_error);
    // Because check_abort throws here, document_open stays false when a request arrives during the
    // open.
    if (s_.request_during_open) s_.abort_request = std::exchange(s_.request_during_open, std::nullopt);
    check_abort();
    s_.document_open = true;
  }
  void close_document() override {
    s_.calls.push_back("close");
    // The document is marked closed before a scripted close error is thrown, so a failed close
    // still leaves document_open false.
    s_.document_open = false;
    if (s_.close_error) throw std::runtime_error(*s_.close_error);
  }
  std::u16string temp_copy_file_name() override { return s_.temp_copy; }
  void set_word_options_for_conversion() override { s_.calls.push_back("set_word_options"); }
  std::int32_t convert_to_output() override {
    s_.calls.push_back("convert");
    // Throws an int, which is not a std::exception, so the caller's catch-all path is exercised.
    if (s_.convert_throws_non_exception) throw 7;
    if (s_.convert_error) throw *s_.convert_error;
    return s_.convert_result;
  }
  std::size_t output_file_count() override { return 1; }
  bool commands_executed() override { return s_.commands_executed; }
  void execute_commands_after_failure(const std::u16string&, std::int32_t result) override {
    s_.failure_commands_result = result;
  }
  void reset_context() override { s_.calls.push_back("reset"); }

  bool has_statistics() override { return s_.has_statistics; }
  void ensure_statistics(const std::u16string&) override { s_.has_statistics = true; }
  std::int32_t error_code() override { return s_.error_code; }
  void set_error_code(std::int32_t code) override { s_.error_code = code; }
  void add_report_item(const std::u16string& text, ReportKind kind) override {
    s_.report_items.emplace_back(text, kind);
  }
  std::vector<std::uint8_t> statistics_ini() override {
    std::u16string text = u"\uFEFF[STATISTICS]\r\nErrorCode=" + from_utf8(std::to_string(s_.error_code)) + u"\r\n";
    for (const auto& [item, kind] : s_.report_items) text += u"Item=" + item + u"\r\n";
    std::vector<std::uint8_t> bytes;
    for (char16_t c : text) {
      bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
      bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
  }
  void free_statistics() override { s_.calls.push_back("free_statistics"); }
  FailureKind classify(const std::exception& e) override {
    // Only EngineFailure carries a kind; any other exception, including a plain runtime_error from
    // the open or close errors, counts as Other.
    if (auto* f = dynamic_cast<const EngineFailure*>(&e)) return f->kind;
    return FailureKind::Other;
  }

 private:
  FakeScript& s_;
};

// The text of a UTF-16LE byte array (a byte-order mark is kept as a character).
inline std::u16string utf16le_text(std::span<const std::uint8_t> bytes) {
  std::u16string out;
  // Pairs are read low byte first, and an odd trailing byte is dropped: {0x41, 0x00, 0x42} gives
  // u"A".
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    out += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
  }
  return out;
}

}  // namespace brv::testing
