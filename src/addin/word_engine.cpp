// The batch entry's engine: documents opened through the object model of the host's
// Word, the conversion engine's driver, the shared statistics and request events.
//
// The options arrive as INI text; they are read into the options model, whose object
// the engine reads (a copy of it per conversion).
#include "addin/word_engine.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>

#include "addin/interfaces/addin_windows.h"
#include "addin/interfaces/identities.h"
#include "base/exceptions.h"
#include "base/messages.h"
#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/convert.h"
#include "engine/entry.h"
#include "engine/images/render_pool.h"
#include "engine/output/post_conversion.h"
#include "options/ini_serializer.h"
#include "options/options_files.h"
#include "options/settings.h"
#include "options/statistics.h"
#include "platform/ansi.h"
#include "platform/com/addin_framework.h"
#include "platform/message_box.h"
#include "platform/strings.h"
#include "services/debug_trace.h"
#include "services/request_events.h"
#include "word/interruption.h"
#include "word/word.h"

namespace brv {

namespace {

namespace fs = std::filesystem;

// ---- Options ----

// True when the text holds an enciphered password: reading it deciphers with the
// per-user key file, which may change between readings.
bool HoldsEncipheredPassword(const MemIniFile& ini) {
  const MemIniFile::Section* options = ini.FindSection(kOptionsSection);
  for (std::u16string_view key : {u"EncPassword", u"EncUnprotectPassword"}) {
    const std::u16string* value = MemIniFile::FindValue(options, key);
    if (value && !value->empty()) return true;
  }
  return false;
}

// The options an options text gives, read as every options file is read (unreadable
// values keep their defaults). Convert loads the options twice, and a batch run gives
// every file the same text: what a text gives depends only on the text and the ANSI
// code page (unless it holds an enciphered password), so the last text's options are
// kept and shared by the engines of one run.
struct TextOptions {
  std::shared_ptr<const TOpt> opt;
  // Reading the text again gives the same options (no enciphered password in it).
  bool shared = false;
  // Stored passwords the text holds that give none, for the file's report.
  std::vector<std::u16string> warnings;
};

// The last text read and its options; engines on several threads may share it.
class OptionsTextCache {
 public:
  TextOptions Read(std::span<const std::uint8_t> bytes);

 private:
  struct Last {
    std::vector<std::uint8_t> bytes;
    int ansi_code_page = 0;
    TextOptions options;
  };
  std::mutex mutex_;
  Last last_;
};

TextOptions OptionsTextCache::Read(std::span<const std::uint8_t> bytes) {
  const int ansi_code_page = system_ansi_code_page();
  {
    std::lock_guard lock(mutex_);
    if (last_.options.opt && last_.ansi_code_page == ansi_code_page &&
        std::equal(bytes.begin(), bytes.end(), last_.bytes.begin(), last_.bytes.end()))
      return last_.options;
  }
  auto opt = std::make_shared<TOpt>();
  bool keep = true;
  std::vector<std::u16string> warnings;
  try {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const MemIniFile ini = IniBytesToMemIni(text);
    keep = !HoldsEncipheredPassword(ini);
    ReadProgramOptions(*opt, ini, kOptionsSection);
    if (!keep)
      for (const StoredPasswordProblem& problem : StoredPasswordProblems(ini, kOptionsSection))
        warnings.push_back(from_utf8(problem.text));
  } catch (const std::exception& e) {
    // The conversion goes on with what was read, but the caller learns that its options
    // were not all taken; the text is read (and reported) again next time.
    DebugOutError(u"Options text not read", e);
    ShowErrorBox(msg_fmt("sErrorLoadingOptions", {from_utf8(e.what())}));
    keep = false;
  }
  opt->AfterLoad();
  const TextOptions options{opt, keep, std::move(warnings)};
  std::lock_guard lock(mutex_);
  if (keep)
    last_ = {std::vector<std::uint8_t>(bytes.begin(), bytes.end()), ansi_code_page, options};
  else
    last_ = {};
  return options;
}

// ---- The engine ----

// What the engines of one run share: the last options text's options and the metafile
// children, which serve every document of the run, and the request events of the
// conversions under way, which the automation object's abort reaches.
struct EngineRunShared {
  OptionsTextCache options;
  images::RenderPools renderPools;

  void Opened(const std::shared_ptr<RequestEvents>& requests) {
    std::lock_guard lock(openLock);
    open.push_back(requests);
  }
  void Closed(const std::shared_ptr<RequestEvents>& requests) {
    std::lock_guard lock(openLock);
    std::erase(open, requests);
  }
  void AbortAll() {
    std::vector<std::shared_ptr<RequestEvents>> all;
    {
      std::lock_guard lock(openLock);
      all = open;
    }
    for (const auto& requests : all) requests->set_abort_request();
  }

 private:
  std::mutex openLock;
  std::vector<std::shared_ptr<RequestEvents>> open;
};

// The batch entry's own step inside the set-up: the debug trace follows the batch options.
class BatchSetupSteps final : public IConversionSetupSteps {
 public:
  BatchSetupSteps(const TOpt& options, const std::vector<std::u16string>& warnings)
      : options_(options), warnings_(warnings) {}
  void Started(ConversionRun& run) override {
    if (auto problem = ApplyDebugOptions(options_)) run.Report(ReportKind::ItemProblem, *problem);
    for (const std::u16string& warning : warnings_) run.Report(ReportKind::ItemProblem, warning);
  }

 private:
  const TOpt& options_;
  const std::vector<std::u16string>& warnings_;
};

class WordEngine final : public IBatchEngine {
 public:
  WordEngine(std::shared_ptr<word::Application> app, std::shared_ptr<EngineRunShared> shared)
      : app_(std::move(app)), shared_(std::move(shared)) {}

  ~WordEngine() override {
    shared_->Closed(requests_);
    // A conversion left half-way must not keep the document or the record alive.
    try {
      if (doc_ && !doc_->is_closed()) doc_->Close(0);
    } catch (const std::exception& e) {
      DebugOutError(u"Document not closed", e);
    }
  }

  void hide_word() override {
    if (app_) app_->SetVisible(false);
  }
  std::u16string word_version() override { return app_ ? app_->Version() : u"16.0"; }

  void load_options(std::span<const std::uint8_t> bytes, const std::u16string& input_file,
                    const std::u16string& output_file, IAutomationServer*,
                    const std::shared_ptr<IConversionProgress3>& progress, bool with_document) override {
    input_file_ = input_file;
    // The second loading of a conversion reads the very argument the first one read,
    // which nothing changes in between: its options are the first loading's.
    const bool same_argument = with_document && first_loading_.opt && first_loading_.shared &&
                               bytes.data() == first_loading_bytes_.data() &&
                               bytes.size() == first_loading_bytes_.size();
    const TextOptions options = same_argument ? first_loading_ : shared_->options.Read(bytes);
    // From here the conversion's lines go to its own trace, which its options set up.
    if (!trace_scope_) trace_scope_.emplace(*trace_);
    opt_ = options.opt;
    const TOpt& opt = *opt_;
    data_ = {opt.Data1, opt.Data2, opt.Data3, opt.Data4};
    temp_file_name_ = opt.TempFileName;
    skip_format_checking_ = opt.SkipFormatChecking;
    specify_input_encoding_ = opt.SpecifyInputEncoding;
    input_encoding_ = opt.InputEncoding;
    password_ = opt.DocumentPassword;

    ConversionRequest request;
    request.document = with_document ? doc_ : nullptr;
    request.app = app_.get();
    request.inputFileName = input_file;
    // An empty output name keeps the default: the input's name with ".html" beside it.
    request.resultFileName = output_file;
    // The caller's sink receives the conversion's stages, texts and positions.
    request.services.progress = progress;
    request.services.showProgress = progress != nullptr;
    request.services.batch = true;
    request.services.renderPools = &shared_->renderPools;
    request.services.requests = requests_;
    request.services.trace = trace_;
    // Both loadings read the text; its warnings go to the file's report once, with the second.
    static const std::vector<std::u16string> kNone;
    BatchSetupSteps steps(opt, with_document ? options.warnings : kNone);
    if (with_document && first_loading_.opt && first_loading_.opt == options.opt && run_) {
      // The record is still the first loading's: nothing between the two loadings of a
      // conversion touches it.
      run_ = std::make_unique<ConversionRun>(std::move(request), std::move(*run_), &steps);
    } else {
      run_ = std::make_unique<ConversionRun>(cv_, std::move(request), options.opt.get(), &steps);
    }
    first_loading_ = {};
    first_loading_bytes_ = {};
    have_state_ = true;
    if (!with_document) {
      first_loading_ = options;
      first_loading_bytes_ = bytes;
    }
  }

  std::u16string temp_file_name() override { return temp_file_name_; }
  bool skip_format_checking() override { return skip_format_checking_; }

  void open_request_events() override {
    requests_->open(data_);
    shared_->Opened(requests_);
  }
  void close_request_events() override {
    shared_->Closed(requests_);
    requests_->close();
  }
  void check_abort() override {
    int code = 0;
    CheckAbort(*requests_, code);
  }

  void open_document(const std::u16string& input_file) override {
    if (!app_) throw std::runtime_error("Word is not available to the add-in");
    word::OpenOptions o;
    o.ConfirmConversions = false;
    o.ReadOnly = true;
    o.AddToRecentFiles = false;
    o.PasswordDocument = password_;
    o.Revert = false;
    o.Visible = true;
    if (specify_input_encoding_) o.Encoding = input_encoding_;
    doc_ = app_->Documents()->Open(input_file, o);
  }

  void close_document() override {
    DropConversionDocument(cv_);
    if (!doc_) return;
    const std::shared_ptr<word::Document> doc = std::move(doc_);
    doc_.reset();
    if (!doc->is_closed()) doc->Close(0);
  }

  std::u16string temp_copy_file_name() override {
    return cv_.Session.TempCopyCreated ? cv_.Session.TempCopyFileName : std::u16string();
  }

  void set_word_options_for_conversion() override {
    if (app_) {
      app_->SetScreenUpdating(false);
      app_->SetDisplayAlerts(0);
    }
    if (doc_) NameListTemplates(*doc_);
  }

  std::int32_t convert_to_output() override {
    const int result = run_->Run();
    run_->Statistics().ErrorCode = result;
    return result;
  }
  const TOpt& options() const { return cv_.opt(); }
  std::size_t output_file_count() override { return cv_.Stat->OutputFileNames2.Count(); }
  bool commands_executed() override { return cv_.CommandsExecuted; }
  void execute_commands_after_failure(const std::u16string& input_file, std::int32_t result) override {
    if (!have_state_) return;
    cv_.BatchRun = true;
    ExecuteCommandsAfterConversion(cv_, true, input_file, result, have_statistics_);
  }
  void reset_context() override {
    run_.reset();
    ReleaseConversionContext(cv_);
    have_state_ = false;
  }

  bool has_statistics() override { return have_statistics_; }
  void ensure_statistics(const std::u16string& input_file) override {
    if (!have_statistics_) {
      have_statistics_ = true;
      if (!have_state_) cv_.Stat = std::make_unique<TStatistics>();
    }
    cv_.Stat->InputFileName = input_file;
    cv_.Stat->OutputEncoding = cv_.opt().OutputEncoding;
  }
  std::int32_t error_code() override { return cv_.Stat->ErrorCode; }
  void set_error_code(std::int32_t code) override {
    have_statistics_ = true;
    cv_.Stat->ErrorCode = code;
  }
  void add_report_item(const std::u16string& text, ReportKind kind) override {
    have_statistics_ = true;
    AddReportItem(cv_, kind, text);
  }
  std::vector<std::uint8_t> statistics_ini() override {
    TStatistics& s = *cv_.Stat;
    if (s.InputFileName.empty()) s.InputFileName = input_file_;
    s.InputFileSize = input_file_size(s.InputFileName);
    // The statistics go out once a conversion has ended, whichever way it ended.
    s.SetStartTime(start_time_);
    s.SetEndTime(std::max(start_time_, DateTimeNow()));
    const std::string bytes = SaveObjectToVariant(s, u"STATISTICS");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  }
  void free_statistics() override { have_statistics_ = false; }

  // The input's size in bytes (below 2 GiB), 0 when it is no regular file.
  std::int32_t input_file_size(const std::u16string& name) const {
    std::uint64_t size = 0;
    // The open document's file was looked at when it was opened.
    if (doc_ && doc_->source_file() && doc_->source_file()->name == name) {
      size = doc_->source_file()->size;
    } else {
      std::error_code ec;
      const fs::path path = to_utf8(name);
      if (fs::is_regular_file(path, ec)) size = fs::file_size(path, ec);
      if (ec) size = 0;
    }
    return static_cast<std::int32_t>(std::min<std::uint64_t>(size, 0x7FFFFFFF));
  }

  FailureKind classify(const std::exception& e) override {
    if (const auto* w = dynamic_cast<const word::Error*>(&e)) {
      if (w->kind() == word::ErrorKind::WrongPassword) return FailureKind::WrongPassword;
    }
    return FailureKind::Other;
  }

 private:
  std::shared_ptr<word::Application> app_;
  const std::shared_ptr<EngineRunShared> shared_;
  // The conversion's own request events (its caller's, opened by name) and debug trace:
  // other conversions of the process, side by side or after it, have theirs.
  const std::shared_ptr<RequestEvents> requests_ = std::make_shared<RequestEvents>();
  const std::shared_ptr<DebugTrace> trace_ = std::make_shared<DebugTrace>();
  std::optional<DebugTraceScope> trace_scope_;
  // Opening the document, counting its pages and the conversion itself see the batch
  // program's requests (cancel, time-out, skip) inside their long steps as well.
  word::InterruptionScope interruption_{[requests = requests_] {
    int code = 0;
    CheckAbort(*requests, code);
  }};
  // An engine serves one conversion: it starts when the engine is made.
  const TDateTime start_time_ = DateTimeNow();
  std::shared_ptr<word::Document> doc_;
  std::array<std::u16string, 4> data_;
  std::shared_ptr<const TOpt> opt_;
  // The conversion the loadings of the options set up.
  // The record of the document being converted, which the run works on.
  Conversion cv_;
  std::unique_ptr<ConversionRun> run_;
  // The options of a first loading that went through, and the argument it read, for
  // the second loading.
  TextOptions first_loading_;
  std::span<const std::uint8_t> first_loading_bytes_;
  std::u16string input_file_, temp_file_name_, password_;
  bool skip_format_checking_ = false, specify_input_encoding_ = false;
  std::int32_t input_encoding_ = 0;
  bool have_state_ = false, have_statistics_ = false;
};

}  // namespace

const TOpt& word_engine_options(IBatchEngine& engine) { return dynamic_cast<WordEngine&>(engine).options(); }

HostServices word_engine_services() {
  HostServices s;
  // Made with the services: every engine they create shares it, on any thread.
  auto shared = std::make_shared<EngineRunShared>();
  s.create_engine = [shared](com::IDispatch* word) -> std::unique_ptr<IBatchEngine> {
    return std::make_unique<WordEngine>(com::native_application<word::Application>(word, kWordApplicationTypeKey),
                                        shared);
  };
  // The automation object's abort: the host's interactive conversion and every batch
  // conversion under way through these services.
  s.signal_abort = [shared] {
    RequestEvents::interactive()->set_abort_request();
    shared->AbortAll();
  };
  s.debug = [](std::u16string_view text) {
    if (DebugTraceActive()) DebugOut(std::u16string(text));
  };
  s.debug_active = [] { return DebugTraceActive(); };
  s.report_crash = [](std::u16string_view text) { DebugOut(u"Unhandled exception: " + std::u16string(text)); };
  s.windows = [](std::u16string& error) { return OpenAddInWindows(error); };
  return s;
}

}  // namespace brv
