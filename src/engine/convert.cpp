#include "engine/convert.h"

#include <utility>

#include "engine/alg_state.h"
#include "engine/conversion_context.h"
#include "engine/driver.h"
#include "options/settings.h"

namespace brv {

// The record is still the process-wide one: every step of the set-up and the run
// reaches it here and nowhere else outside the engine.

ConversionRun::ConversionRun(ConversionRequest request, const TOpt* options, IConversionSetupSteps* steps)
    : request_(std::move(request)) {
  InitConversionContext(request_.document, request_.app, static_cast<int>(request_.mode), request_.selectionOutput,
                        request_.documentSaved, request_.services.progress, options);
  SetUp(steps);
}

ConversionRun::ConversionRun(ConversionRequest request, ConversionRun&& withoutDocument, IConversionSetupSteps* steps)
    : request_(std::move(request)) {
  withoutDocument.ready_ = false;
  // Of the options the first set-up changed only the meta tags' document values (which
  // the document gives below) and the values XHTML forces (forced again below from the
  // same options): the options object stays instead of being copied again.
  State.Opt->MetaTags.ClearDocumentValues();
  State.Stat = std::make_unique<TStatistics>();
  State.RI = EngineResultInfo();
  GlobalSettings.reset();
  if (request_.document) AttachConversionDocument(request_.document, request_.documentSaved, request_.services.progress);
  State.App = request_.app;
  State.SelectionMode = static_cast<std::uint8_t>(request_.mode);
  State.OutputStream = request_.selectionOutput;
  SetUp(steps);
}

void ConversionRun::SetUp(IConversionSetupSteps* steps) {
  ConversionServices& services = request_.services;
  if (services.progressTicks && request_.document)
    ConversionProgress = std::make_unique<TProgressIndicator>(services.progress, services.progressTicks);
  State.Prompts = services.prompts;
  if (services.pictureRenderer) State.PictureRenderer = std::move(services.pictureRenderer);
  State.Spawner = services.spawner;
  State.Browsers = services.browsers;
  State.BatchRun = services.batch;
  if (steps) steps->Started(*this);
  if (request_.inputFileName) {
    State.Stat->InputFileName = *request_.inputFileName;
    State.Stat->OutputEncoding = Opt().OutputEncoding;
  }
  // A result name given by the caller replaces the default one below.
  InitResultFileName(request_.resultFileName.empty());
  if (steps) steps->NamesSet(*this, MutableOpt());
  InitPageCountAndMetaTags(request_.clearUserMetaValues);
  if (steps && !steps->DocumentRead(*this, MutableOpt())) return;
  EnforceXhtmlOptions();
  AdjustOptionsForSelection();
  // The output tokens (with their escape table, the costly part of a small document)
  // are built only for a run that can convert.
  if (request_.document) InitOutputTokens();
  if (request_.inputFileName) State.RI.InputFileName = *request_.inputFileName;
  if (!request_.resultFileName.empty()) State.RI.ResultFileName = request_.resultFileName;
  ready_ = request_.document != nullptr;
}

int ConversionRun::Run() { return ConvertToOutput(request_.services.showProgress); }

const TOpt& ConversionRun::Options() const { return Opt(); }
TStatistics& ConversionRun::Statistics() { return *State.Stat; }
void ConversionRun::Report(int kind, const std::u16string& text) { AddReportItem(kind, text); }
const std::u16string& ConversionRun::ResultFileName() const { return State.RI.ResultFileName; }
bool ConversionRun::CommandsExecuted() const { return State.CommandsExecuted; }

ConversionResult Convert(ConversionRequest request, const TOpt& options) {
  ConversionResult result;
  try {
    ConversionRun run(std::move(request), &options);
    if (run.Ready()) result.code = run.Run();
  } catch (...) {
    result.failure = std::current_exception();
    result.code = State.Stat->ErrorCode;
  }
  result.resultFileName = State.RI.ResultFileName;
  result.commandsExecuted = State.CommandsExecuted;
  result.statistics = std::exchange(State.Stat, std::make_unique<TStatistics>());
  return result;
}

}  // namespace brv
