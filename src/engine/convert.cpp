#include "engine/convert.h"

#include <optional>
#include <utility>

#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/driver.h"
#include "engine/output/output_tokens.h"
#include "services/debug_trace.h"

namespace brv {

namespace {

// The run's lines go to its own trace, when it has one, whatever other runs of the
// process trace.
void UseOwnTrace(std::optional<DebugTraceScope>& scope, const ConversionServices& services) {
  if (services.trace) scope.emplace(*services.trace);
}

}  // namespace

ConversionRun::ConversionRun(Conversion& cv, ConversionRequest request, const TOpt* options,
                             IConversionSetupSteps* steps)
    : cv_(cv), request_(std::move(request)) {
  InitConversionContext(cv_, request_.document, request_.app, request_.mode, request_.selectionOutput,
                        request_.documentSaved, request_.services.progress, options);
  SetUp(steps);
}

ConversionRun::ConversionRun(ConversionRequest request, ConversionRun&& withoutDocument, IConversionSetupSteps* steps)
    : cv_(withoutDocument.cv_), request_(std::move(request)) {
  withoutDocument.ready_ = false;
  // Of the options the first set-up changed only the meta tags' document values (which
  // the document gives below) and the values XHTML forces (forced again below from the
  // same options): the options object stays instead of being copied again.
  cv_.Opt->MetaTags.ClearDocumentValues();
  cv_.Stat = std::make_unique<TStatistics>();
  cv_.RI = EngineResultInfo();
  if (request_.document)
    AttachConversionDocument(cv_, request_.document, request_.documentSaved, request_.services.progress);
  cv_.App = request_.app;
  cv_.Mode = request_.mode;
  cv_.OutputStream = request_.selectionOutput;
  SetUp(steps);
}

void ConversionRun::SetUp(IConversionSetupSteps* steps) {
  ConversionServices& services = request_.services;
  std::optional<DebugTraceScope> trace;
  UseOwnTrace(trace, services);
  if (services.progressTicks && request_.document)
    cv_.Progress = std::make_unique<TProgressIndicator>(services.progress, services.progressTicks);
  cv_.Prompts = services.prompts;
  if (services.pictureRenderer) cv_.PictureRenderer = std::move(services.pictureRenderer);
  cv_.RendererPools = services.renderPools;
  cv_.Spawner = services.spawner;
  cv_.Browsers = services.browsers;
  cv_.BatchRun = services.batch;
  if (services.requests) cv_.Requests = services.requests;
  if (cv_.Progress) cv_.Progress->UseRequests(cv_.Requests);
  if (steps) steps->Started(*this);
  if (request_.inputFileName) {
    cv_.Stat->InputFileName = *request_.inputFileName;
    cv_.Stat->OutputEncoding = cv_.opt().OutputEncoding;
  }
  // A result name given by the caller replaces the default one below.
  InitResultFileName(cv_, request_.resultFileName.empty());
  if (steps) steps->NamesSet(*this, cv_.mutable_opt());
  InitPageCountAndMetaTags(cv_, request_.clearUserMetaValues);
  if (steps && !steps->DocumentRead(*this, cv_.mutable_opt())) return;
  EnforceXhtmlOptions(cv_);
  SettleOutputEncoding(cv_);
  AdjustOptionsForSelection(cv_);
  // The output tokens (with their escape table, the costly part of a small document)
  // are built only for a run that can convert.
  if (request_.document) InitOutputTokens(cv_);
  if (request_.inputFileName) cv_.RI.InputFileName = *request_.inputFileName;
  if (!request_.resultFileName.empty()) cv_.RI.ResultFileName = request_.resultFileName;
  ready_ = request_.document != nullptr;
}

int ConversionRun::Run() {
  std::optional<DebugTraceScope> trace;
  UseOwnTrace(trace, request_.services);
  return ConvertToOutput(cv_, request_.services.showProgress);
}

const TOpt& ConversionRun::Options() const { return cv_.opt(); }
TStatistics& ConversionRun::Statistics() { return *cv_.Stat; }
void ConversionRun::Report(ReportKind kind, const std::u16string& text) { AddReportItem(cv_, kind, text); }
const std::u16string& ConversionRun::ResultFileName() const { return cv_.RI.ResultFileName; }
bool ConversionRun::CommandsExecuted() const { return cv_.CommandsExecuted; }

ConversionResult Convert(ConversionRequest request, const TOpt& options) {
  Conversion cv;
  return Convert(cv, std::move(request), options);
}

ConversionResult Convert(Conversion& cv, ConversionRequest request, const TOpt& options) {
  ConversionResult result;
  try {
    ConversionRun run(cv, std::move(request), &options);
    if (run.Ready()) result.code = run.Run();
  } catch (...) {
    result.failure = std::current_exception();
    result.code = cv.Stat->ErrorCode;
  }
  result.resultFileName = cv.RI.ResultFileName;
  result.commandsExecuted = cv.CommandsExecuted;
  result.statistics = std::exchange(cv.Stat, std::make_unique<TStatistics>());
  return result;
}

}  // namespace brv
