#pragma once
// The one entry of a conversion: it takes the document, the options, the mode and the
// caller's services, sets the run up, runs it and gives back its outcome (result code,
// statistics with the report items, the selection's output in the caller's buffer).
//
// The set-up is always the same order: a fresh record with the options and services;
// the input's and result's names; the page count and the document's values of the meta
// tags; the options the output format and a selection force; the output tokens. The run
// then converts. Callers with steps of their own in that order (the interactive
// command's options loading and dialog, the batch entry's debug trace) hook them in
// through IConversionSetupSteps; callers with steps between set-up and run (Word's
// settings, the temporary copy) keep the ConversionRun between the two. Everything
// else converts with Convert().
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "engine/conversion_mode.h"
#include "engine/images/renderer.h"
#include "options/opt.h"
#include "options/report_kind.h"
#include "options/statistics.h"
#include "services/progress.h"
#include "word/word.h"

namespace brv {

struct Conversion;
class IBrowserPrograms;
class IConversionPrompts;
class ProcessSpawner;
class DebugTrace;
class RequestEvents;

// What a run is given from its caller; each service left empty is the engine's own.
struct ConversionServices {
  // The caller's progress sink (none: a local one), and whether the run shows progress.
  std::shared_ptr<IConversionProgress3> progress;
  bool showProgress = false;
  // The clock the progress reads to hold back its updates (none: the system's).
  TProgressIndicator::TickSource progressTicks;
  // Where the run's questions go (overwriting existing output; none: the answer is No).
  IConversionPrompts* prompts = nullptr;
  // How pictures become pixels (none: the local renderer, made at the first picture).
  std::unique_ptr<images::IPictureRenderer> pictureRenderer;
  // The metafile children the local renderer sends to, kept by the caller for all its
  // conversions, side by side too (none: the run starts its own, ended with it).
  images::RenderPools* renderPools = nullptr;
  // Where programs are started and which browsers there are (none: the system's
  // spawner and the user's browser list).
  ProcessSpawner* spawner = nullptr;
  const IBrowserPrograms* browsers = nullptr;
  // The run belongs to a batch: no browser is opened, no question asked of a user.
  bool batch = false;
  // The run's request events, which its caller sets (none: the host's interactive ones).
  std::shared_ptr<RequestEvents> requests;
  // The run's debug trace, which its lines go to while it runs (none: the process's).
  std::shared_ptr<DebugTrace> trace;
};

struct ConversionRequest {
  // None: only the names and the result records are set up (nothing can run).
  std::shared_ptr<word::Document> document;
  word::Application* app = nullptr;
  ConversionMode mode = ConversionMode::Document;
  // Receives a selection's output (not owned).
  std::string* selectionOutput = nullptr;
  // The document counts as saved even when Word says it is not.
  bool documentSaved = false;
  // The input's name as the caller gave it: it names the input in the statistics and
  // the result record (none: the document's full name).
  std::optional<std::u16string> inputFileName;
  // The result file (empty: the input's name with ".html").
  std::u16string resultFileName;
  // The meta tags' values typed by the user are cleared when the document's are read.
  bool clearUserMetaValues = false;
  ConversionServices services;
};

class ConversionRun;

// Steps of the caller's own inside the set-up; each default does nothing.
class IConversionSetupSteps {
 public:
  virtual ~IConversionSetupSteps() = default;
  // The record is fresh, with its options and services: the first report items are
  // the caller's.
  virtual void Started(ConversionRun&) {}
  // The names are set; the options can still change before the document's values are
  // read into them.
  virtual void NamesSet(ConversionRun&, TOpt&) {}
  // The document's values are in the options. False ends the set-up here: the run is
  // not ready and nothing converts.
  virtual bool DocumentRead(ConversionRun&, TOpt&) { return true; }
};

// One conversion, set up when made, on a record its caller owns: the record stays the
// caller's, and holds what the run left (statistics, names) after it.
class ConversionRun {
 public:
  // Options: the run's options (copied; null: the defaults).
  ConversionRun(Conversion& cv, ConversionRequest request, const TOpt* options, IConversionSetupSteps* steps = nullptr);
  // The second set-up of one conversion, now with its document, on the record that
  // WithoutDocument set up with the very same options (the batch entry loads its
  // options before and after opening the document): the record is made fresh but for
  // its options object, whose meta tags lose their document values.
  ConversionRun(ConversionRequest request, ConversionRun&& withoutDocument, IConversionSetupSteps* steps = nullptr);
  ConversionRun(const ConversionRun&) = delete;
  ConversionRun& operator=(const ConversionRun&) = delete;

  // False when there is no document, or the caller's steps ended the set-up.
  bool Ready() const { return ready_; }
  // Converts; the result code (0 done, 1 the result would overwrite the input). What
  // stops the run (a request, output that is kept, a failure) is thrown, with its code
  // in the statistics.
  int Run();

  const TOpt& Options() const;
  TStatistics& Statistics();
  // A problem that does not stop the conversion.
  void Report(ReportKind kind, const std::u16string& text);
  // The result file's name.
  const std::u16string& ResultFileName() const;
  // The commands after conversion (and the browsers) have run.
  bool CommandsExecuted() const;
  // The record the run works on.
  Conversion& Record() { return cv_; }

 private:
  void SetUp(IConversionSetupSteps* steps);

  Conversion& cv_;
  ConversionRequest request_;
  bool ready_ = false;
};

// What Convert() gives back.
struct ConversionResult {
  // The result code; -1 when nothing converted, the statistics' error code when a
  // failure stopped the run.
  int code = -1;
  // What stopped the run, if anything did.
  std::exception_ptr failure;
  // The run's statistics, report items included (never null).
  std::unique_ptr<TStatistics> statistics;
  std::u16string resultFileName;
  bool commandsExecuted = false;
};

// Sets up and runs a conversion with nothing of the caller's in between.
ConversionResult Convert(ConversionRequest request, const TOpt& options);
// The same on the caller's record, which keeps what the run left in it but the
// statistics (they go to the result).
ConversionResult Convert(Conversion& cv, ConversionRequest request, const TOpt& options);

}  // namespace brv
