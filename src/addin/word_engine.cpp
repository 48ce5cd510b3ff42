// The batch entry's engine: documents opened through the object model of the host's
// Word, the conversion engine's driver, the shared statistics and request events.
//
// The options arrive as INI text; the engine reads the snapshot of values it works
// with straight from that text (its option names are the INI keys), so this unit does
// not need the options classes.
#include "addin/word_engine.h"

#include <filesystem>

#include "addin/identities.h"
#include "addin/statistics_text.h"
#include "engine/alg_state.h"
#include "engine/conversion_context.h"
#include "engine/driver.h"
#include "options/ini_serializer.h"
#include "options/password_cipher.h"
#include "platform/com/addin_framework.h"
#include "services/debug_trace.h"
#include "platform/mem_ini.h"
#include "platform/strings.h"
#include "platform/text_file.h"
#include "services/exceptions.h"
#include "services/request_events.h"
#include "word/word.h"

namespace brv {

namespace {

namespace fs = std::filesystem;

constexpr std::u16string_view kSection = u"OPTIONS";

// ---- Options from INI text ----

class OptionReader {
 public:
  explicit OptionReader(const MemIniFile& ini) : ini_(ini) {}

  void flag(std::u16string_view section, std::u16string_view key, bool& v) const {
    if (!ini_.ValueExists(section, key)) return;
    const std::u16string s = ini_.ReadString(section, key);
    if (wide_equal_ci(s, u"True") || s == u"1" || s == u"-1") v = true;
    else if (wide_equal_ci(s, u"False") || s == u"0") v = false;
  }
  template <typename Int>
  void number(std::u16string_view section, std::u16string_view key, Int& v) const {
    if (!ini_.ValueExists(section, key)) return;
    const std::string s = to_utf8(ini_.ReadString(section, key));
    try {
      std::size_t used = 0;
      const long long n = std::stoll(s, &used, 10);
      if (used == s.size()) v = static_cast<Int>(n);
    } catch (const std::exception&) {
      // A malformed number keeps the default, as every failure while loading options does.
    }
  }
  template <typename Enum, std::size_t N>
  void enumeration(std::u16string_view section, std::u16string_view key, Enum& v,
                   const char* const (&names)[N]) const {
    if (!ini_.ValueExists(section, key)) return;
    const std::string s = to_utf8(ini_.ReadString(section, key));
    for (std::size_t i = 0; i < N; ++i) {
      if (ascii_equal_ci(s, names[i])) v = static_cast<Enum>(i);
    }
  }
  void text(std::u16string_view section, std::u16string_view key, std::u16string& v) const {
    if (!ini_.ValueExists(section, key)) return;
    std::u16string s = ini_.ReadString(section, key);
    // A value with blanks is written in double quotes.
    if (s.size() >= 2 && s.front() == u'"' && s.back() == u'"') s = s.substr(1, s.size() - 2);
    v = UnescapeWide(to_utf8(s));
  }

 private:
  const MemIniFile& ini_;
};

EngineOptions engine_options(const MemIniFile& ini) {
  EngineOptions o;
  const OptionReader r(ini);
  static const char* const kFormats[] = {"ofHTML401", "ofXML10", "ofHTML50", "ofXML20"};
  static const char* const kBrowsers[] = {"tbAny", "tbExplorer", "tbFirefox", "tbOpera", "tbChrome", "tbSafari"};
  static const char* const kTitles[] = {"tsDocTitle", "tsDocFilename"};
  static const char* const kLevels[] = {"clOverwriteWithoutPrompting", "clAskUser", "clSkipExisting"};
  static const char* const kEmpty[] = {"epoLeaveAsIs", "epoReplaceEachWithBr", "epoReplaceSequenceWithOneBr",
                                       "epoOmitCompletely"};
  const auto s = kSection;
  r.enumeration(s, u"OutputFormat", o.OutputFormat, kFormats);
  r.number(s, u"OutputEncoding", o.OutputEncoding);
  r.enumeration(s, u"TargetBrowser", o.TargetBrowser, kBrowsers);
#define BRV_FLAG(name) r.flag(s, u## #name, o.name)
  BRV_FLAG(PreserveHTMLCompatibility);
  BRV_FLAG(NoCrLf);
  BRV_FLAG(SpacesInInlineStyles);
  BRV_FLAG(UpperCaseTagNames);
  BRV_FLAG(NoAttrQuotes);
  BRV_FLAG(OmitOptEndTags);
  BRV_FLAG(UseNumericEntities);
  BRV_FLAG(SecondSpaceAsNBSP);
  BRV_FLAG(TabAsSpace);
  BRV_FLAG(AllowQuotes);
  BRV_FLAG(PreserveTabHorizontalDistance);
  BRV_FLAG(IndentHTMLCode);
  BRV_FLAG(IndentContentOfPLI);
  BRV_FLAG(UseJavaScript);
  BRV_FLAG(InsertGenMeta);
  BRV_FLAG(UseHyperlinks);
  BRV_FLAG(DontIncludeStyles);
  BRV_FLAG(InlineStylesEverwhere);
  BRV_FLAG(InlineDefaultStyle);
  BRV_FLAG(InlineHeadingsStyle);
  BRV_FLAG(ExternalCSS);
  BRV_FLAG(DontSaveImages);
  BRV_FLAG(SeparateImagesFolder);
  BRV_FLAG(TranslitImagesFolder);
  BRV_FLAG(OverwriteWithoutPrompt);
  BRV_FLAG(ConvertFloatingPictures);
  BRV_FLAG(DeleteWastedBookmarks);
  BRV_FLAG(DeleteBrokenHyperlinks);
  BRV_FLAG(RejectTrackedChanges);
  BRV_FLAG(ProcessFootnotes);
  BRV_FLAG(ProcessEndnotes);
  BRV_FLAG(NoFootnoteFormatting);
  BRV_FLAG(NoEndnoteFormatting);
  BRV_FLAG(DontUseFilenameAsTitle);
#undef BRV_FLAG
  r.number(s, u"IndentNumber", o.IndentNumber);
  r.number(s, u"ReplaceBrenvoltaInLinks", o.ReplaceBrenvoltaInLinks);
  r.number(s, u"SplittingLevel", o.SplittingLevel);
  r.text(s, u"ImagesFolder", o.ImagesFolder);
  r.enumeration(s, u"ConfirmationLevel", o.ConfirmationLevel, kLevels);
  r.enumeration(s, u"TitleTagSource", o.TitleTagSource, kTitles);

  const std::u16string font = std::u16string(s) + u".FontClear";
  r.flag(font, u"ProcessBold", o.FontClear.ProcessBold);
  r.flag(font, u"ProcessItalic", o.FontClear.ProcessItalic);
  r.flag(font, u"ProcessUnderline", o.FontClear.ProcessUnderline);
  r.flag(font, u"ProcessUnderlineColorStyle", o.FontClear.ProcessUnderlineColorStyle);
  r.flag(font, u"ProcessSize", o.FontClear.ProcessSize);
  r.flag(font, u"ProcessColor", o.FontClear.ProcessColor);
  r.flag(font, u"ProcessBackgroundColor", o.FontClear.ProcessBackgroundColor);
  r.flag(font, u"ProcessSubscript", o.FontClear.ProcessSubscript);
  r.flag(font, u"ProcessSuperscript", o.FontClear.ProcessSuperscript);
  r.flag(font, u"ProcessStrike", o.FontClear.ProcessStrike);
  r.flag(font, u"ProcessSmallCaps", o.FontClear.ProcessSmallCaps);
  r.flag(font, u"ProcessName", o.FontClear.ProcessName);
  r.flag(font, u"ProcessAddress", o.FontClear.ProcessAddress);
  r.flag(font, u"ProcessBookmarks", o.FontClear.ProcessBookmarks);
  r.flag(font, u"ProcessRise", o.FontClear.ProcessRise);
  r.flag(font, u"ProcessScaling", o.FontClear.ProcessScaling);
  r.flag(font, u"ProcessSpacing", o.FontClear.ProcessSpacing);
  r.flag(font, u"ProcessLinkColor", o.FontClear.ProcessLinkColor);
  r.flag(font, u"UseEmInsteadOfItalic", o.FontClear.UseEmInsteadOfItalic);
  r.flag(font, u"UseStrongInsteadOfBold", o.FontClear.UseStrongInsteadOfBold);

  const std::u16string para = std::u16string(s) + u".ParaClear";
  r.flag(para, u"ProcessAlignment", o.ParaClear.ProcessAlignment);
  r.flag(para, u"ProcessFirstLineIndent", o.ParaClear.ProcessFirstLineIndent);
  r.flag(para, u"ProcessRightIndent", o.ParaClear.ProcessRightIndent);
  r.flag(para, u"ProcessLeftIndent", o.ParaClear.ProcessLeftIndent);
  r.flag(para, u"ProcessSpaceBefore", o.ParaClear.ProcessSpaceBefore);
  r.flag(para, u"ProcessSpaceAfter", o.ParaClear.ProcessSpaceAfter);
  r.flag(para, u"ProcessPageBreakBefore", o.ParaClear.ProcessPageBreakBefore);
  r.flag(para, u"ProcessLineSpacing", o.ParaClear.ProcessLineSpacing);
  r.flag(para, u"ProcessTextColumns", o.ParaClear.ProcessTextColumns);
  r.flag(para, u"TableTextColumns", o.ParaClear.TableTextColumns);
  r.flag(para, u"ProcessClass", o.ParaClear.ProcessClass);
  r.enumeration(para, u"EmptyParagraphOptions", o.ParaClear.EmptyParagraphOptions, kEmpty);
  r.flag(para, u"DontEncloseHeadingsInto_OL_LI", o.ParaClear.DontEncloseHeadingsInto_OL_LI);
  r.flag(para, u"DontUseSinglePinLI", o.ParaClear.DontUseSinglePinLI);
  r.flag(para, u"DontMergeFontParamsWithP", o.ParaClear.DontMergeFontParamsWithP);
  r.flag(para, u"AutoWrap", o.ParaClear.AutoWrap);
  r.flag(para, u"MergeAttributesWithLI", o.ParaClear.MergeAttributesWithLI);
  r.flag(para, u"ZeroMarginsForEmptyPars", o.ParaClear.ZeroMarginsForEmptyPars);
  r.number(para, u"WrapThreshold", o.ParaClear.WrapThreshold);

  r.flag(std::u16string(s) + u".TableClear", u"CalculateWidthRelativeToFullPageWidth",
         o.TableClear.CalculateWidthRelativeToFullPageWidth);
  const std::u16string body = std::u16string(s) + u".BodyClear";
  r.flag(body, u"ConvertPageMargins", o.BodyClear.ConvertPageMargins);
  r.flag(body, u"UseColTagForOuterTable", o.BodyClear.UseColTagForOuterTable);
  const std::u16string frame = std::u16string(s) + u".FrameClear";
  r.flag(frame, u"ConvertTextBoxes", o.FrameClear.ConvertTextBoxes);
  r.flag(frame, u"ConvertHeaderFooter", o.FrameClear.ConvertHeaderFooter);
  r.flag(frame, u"UseDivs", o.FrameClear.UseDivs);
  const std::u16string xml = std::u16string(s) + u".XMLOpt";
  r.flag(xml, u"DontInsertXMLDeclaration", o.XMLOpt.DontInsertXMLDeclaration);
  r.flag(xml, u"DontUseCDATA", o.XMLOpt.DontUseCDATA);

  // The user's meta-tag values, in the options' order.
  for (std::size_t i = 0; i < o.MetaTags.size(); ++i) {
    const std::u16string tag = std::u16string(s) + u".MetaTags." + from_utf8(std::to_string(i));
    r.text(tag, u"Value", o.MetaTags[i].OuterValue);
    r.flag(tag, u"Replace", o.MetaTags[i].Replace);
  }
  // The HTML template's fragments.
  const std::u16string templ = std::u16string(s) + u".HTMLTemplate";
  r.flag(templ, u"SkipHead", o.HTMLTemplate.SkipHead);
  for (std::size_t i = 0; i < o.HTMLTemplate.Templates.size(); ++i) {
    const std::u16string f = templ + u".Templates." + from_utf8(std::to_string(i));
    r.text(f, u"Text", o.HTMLTemplate.Templates[i].Text);
    r.flag(f, u"Active", o.HTMLTemplate.Templates[i].Active);
    r.flag(f, u"Expressions", o.HTMLTemplate.Templates[i].Expressions);
    r.number(f, u"ParagraphStep", o.HTMLTemplate.Templates[i].ParagraphStep);
  }
  std::u16string stored;
  r.text(s, u"EncUnprotectPassword", stored);
  if (!stored.empty()) {
    try {
      o.UnprotectPassword = decipher_password(stored);
    } catch (const std::exception&) {
      // Unreadable: the unprotect step reports the wrong password.
    }
  }
  return o;
}

// ---- The engine ----

class WordEngine final : public IBatchEngine {
 public:
  explicit WordEngine(std::shared_ptr<word::Application> app) : app_(std::move(app)) {}

  ~WordEngine() override {
    // A conversion left half-way must not keep the document or the record alive.
    try {
      if (doc_ && !doc_->is_closed()) doc_->Close(0);
    } catch (const std::exception&) {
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
    progress_ = progress;
    const std::vector<std::u16string> lines =
        split_lines(decode_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    const MemIniFile ini(lines);
    ini_lines_ = lines;

    const OptionReader r(ini);
    data_ = {};
    r.text(kSection, u"Data1", data_[0]);
    r.text(kSection, u"Data2", data_[1]);
    r.text(kSection, u"Data3", data_[2]);
    r.text(kSection, u"Data4", data_[3]);
    temp_file_name_.clear();
    r.text(kSection, u"TempFileName", temp_file_name_);
    skip_format_checking_ = false;
    r.flag(kSection, u"SkipFormatChecking", skip_format_checking_);
    specify_input_encoding_ = false;
    r.flag(kSection, u"SpecifyInputEncoding", specify_input_encoding_);
    std::u16string stored_password;
    r.text(kSection, u"EncPassword", stored_password);
    password_.clear();
    if (!stored_password.empty()) {
      try {
        password_ = decipher_password(stored_password);
      } catch (const std::exception&) {
        // A password that cannot be read is as good as none: the open reports it.
      }
    }

    InitConversionContext(with_document ? doc_ : nullptr, app_.get(), 0, nullptr, false);
    State.Opt = engine_options(ini);
    // The debug trace follows the batch options.
    bool debug_output = false, use_log_file = false, rewrite_log = false;
    std::u16string log_file;
    r.flag(kSection, u"OutputDebugString", debug_output);
    r.flag(kSection, u"UseDebugLogFile", use_log_file);
    r.flag(kSection, u"RewriteDebugLog", rewrite_log);
    r.text(kSection, u"DebugLogFileName", log_file);
    if (auto problem = ApplyDebugOptions(debug_output, use_log_file, rewrite_log, log_file)) {
      AddReportItem(3, *problem);
    }
    State.Stat.InputFileName = input_file;
    State.Stat.OutputEncoding = State.Opt.OutputEncoding;
    InitResultFileName();
    InitPageCountAndMetaTags(false);
    EnforceXhtmlOptions();
    InitOutputTokens();
    State.RI.InputFileName = input_file;
    // An empty output name keeps the default: the input's name with ".html" beside it.
    if (!output_file.empty()) State.RI.ResultFileName = output_file;
    have_state_ = true;
  }

  std::u16string temp_file_name() override { return temp_file_name_; }
  bool skip_format_checking() override { return skip_format_checking_; }

  void open_request_events() override { RequestEvents::instance().open(data_); }
  void close_request_events() override { RequestEvents::instance().close(); }
  void check_abort() override {
    int code = 0;
    CheckAbort(code);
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
    doc_ = app_->Documents()->Open(input_file, o);
  }

  void close_document() override {
    State.Doc.reset();
    if (!doc_) return;
    const std::shared_ptr<word::Document> doc = std::move(doc_);
    doc_.reset();
    if (!doc->is_closed()) doc->Close(0);
  }

  std::u16string temp_copy_file_name() override {
    return State.TempCopyCreated ? State.TempCopyFileName : std::u16string();
  }

  void set_word_options_for_conversion() override {
    if (app_) {
      app_->SetScreenUpdating(false);
      app_->SetDisplayAlerts(0);
    }
  }

  std::int32_t convert_to_output() override {
    const int result = ConvertToOutput(progress_ != nullptr);
    State.Stat.ErrorCode = result;
    return result;
  }
  std::size_t output_file_count() override { return State.Stat.OutputFileNames2.size(); }
  bool commands_executed() override { return State.CommandsExecuted; }
  void execute_commands_after_failure(const std::u16string&, std::int32_t) override {}
  void reset_context() override {
    ResetConversionContext(nullptr, false);
    have_state_ = false;
  }

  bool has_statistics() override { return have_statistics_; }
  void ensure_statistics(const std::u16string& input_file) override {
    if (!have_statistics_) {
      have_statistics_ = true;
      if (!have_state_) State.Stat = EngineStatistics();
    }
    State.Stat.InputFileName = input_file;
    State.Stat.OutputEncoding = State.Opt.OutputEncoding;
  }
  std::int32_t error_code() override { return State.Stat.ErrorCode; }
  void set_error_code(std::int32_t code) override {
    have_statistics_ = true;
    State.Stat.ErrorCode = code;
  }
  void add_report_item(const std::u16string& text, int kind) override {
    have_statistics_ = true;
    AddReportItem(kind, text);
  }
  std::vector<std::uint8_t> statistics_ini() override {
    const EngineStatistics& e = State.Stat;
    StatisticsValues v;
    v.input_file = e.InputFileName.empty() ? input_file_ : e.InputFileName;
    v.output_encoding = e.OutputEncoding;
    v.error_code = e.ErrorCode;
    v.pages = e.PagesCount;
    v.paragraphs = e.ParagraphsCount;
    v.footnotes = e.FootnotesCount;
    v.endnotes = e.EndnotesCount;
    v.images = e.ImagesCount;
    v.image_errors = e.ImagesErrorsCount;
    v.replacements = e.TotalReplacementsMade;
    for (const auto& f : e.OutputFileNames2) v.files.push_back({f.FileName, f.Filesize, f.FileType == TOutputFileType::oftHTML});
    for (const auto& item : e.ErrorMessages) v.reports.push_back({item.ShortDescription, item.Kind});
    return statistics_ini_text(v);
  }
  void free_statistics() override { have_statistics_ = false; }

  FailureKind classify(const std::exception& e) override {
    if (const auto* w = dynamic_cast<const word::Error*>(&e)) {
      if (w->kind() == word::ErrorKind::WrongPassword) return FailureKind::WrongPassword;
    }
    return FailureKind::Other;
  }

 private:
  std::shared_ptr<word::Application> app_;
  std::shared_ptr<word::Document> doc_;
  std::shared_ptr<IConversionProgress3> progress_;
  std::vector<std::u16string> ini_lines_;
  std::array<std::u16string, 4> data_;
  std::u16string input_file_, temp_file_name_, password_;
  bool skip_format_checking_ = false, specify_input_encoding_ = false;
  bool have_state_ = false, have_statistics_ = false;
};

}  // namespace

HostServices word_engine_services() {
  HostServices s;
  s.create_engine = [](com::IDispatch* word) -> std::unique_ptr<IBatchEngine> {
    return std::make_unique<WordEngine>(
        com::native_application<word::Application>(word, kWordApplicationTypeKey));
  };
  s.signal_abort = [] { RequestEvents::instance().set_abort_request(); };
  s.debug = [](std::u16string_view text) { DebugOut(std::u16string(text)); };
  s.report_crash = [](std::u16string_view text) { DebugOut(u"Unhandled exception: " + std::u16string(text)); };
  return s;
}

}  // namespace brv
