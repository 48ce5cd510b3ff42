#pragma once
// Reset and set-up of a conversion's record (the Conversion its caller owns).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/conversion_mode.h"
#include "options/report_items.h"
#include "services/progress.h"
#include "word/word.h"

namespace brv {

struct Conversion;

class TOpt;

// Frees and recreates the per-conversion objects; options go back to their
// defaults, or to Options when given. Without a document only empty result records
// are left behind.
// The progress reporter goes over Progress, or a local sink of its own without one.
void ResetConversionContext(Conversion& cv, const std::shared_ptr<word::Document>& document, bool documentSaved,
                            std::shared_ptr<IConversionProgress3> progress = nullptr, const TOpt* options = nullptr);
// The end of a run: the per-conversion objects are freed as by a reset without a
// document, but the run's options object stays until the next run replaces it.
void ReleaseConversionContext(Conversion& cv);
// The part of a reset that belongs to a document: its progress reporter (as above), the
// document and whether it counts as saved. For a record that is fresh but for its options.
void AttachConversionDocument(Conversion& cv, const std::shared_ptr<word::Document>& document, bool documentSaved,
                              std::shared_ptr<IConversionProgress3> progress);
// The record no longer holds its document (the temporary copy is about to close, or the
// user's document to open again).
void DropConversionDocument(Conversion& cv);
// The document of the conversion under way (the one attached last), for Word's events
// that come meanwhile; null when no record holds one (after a reset, a release or a drop).
std::shared_ptr<word::Document> ConvertingDocument();
void InitConversionContext(Conversion& cv, const std::shared_ptr<word::Document>& document, word::Application* app,
                           ConversionMode mode, std::string* outputStream, bool documentSaved,
                           std::shared_ptr<IConversionProgress3> progress = nullptr, const TOpt* options = nullptr);
// Starts the run's progress stage Id (its text is the stage's message constant).
void BeginStage(Conversion& cv, int id);
// The stage position in percent.
void SetStagePosition(Conversion& cv, double percent);
void InitAppPath(Conversion& cv);
// The input's names and the output encoding from the document; the default result name
// (the input's with ".html") too unless the caller names the result itself.
void InitResultFileName(Conversion& cv, bool defaultResultName = true);
void InitPageCountAndMetaTags(Conversion& cv, bool clearUserValues);
void ClearOuterMetaValues(Conversion& cv);
std::u16string GetBuiltInProperty(Conversion& cv, int propertyId);


// Adds a problem that does not stop the conversion.
void AddReportItem(Conversion& cv, ReportKind kind, const std::u16string& text);
// A sink that adds what it is given to the run's report items.
ReportSink ReportTo(Conversion& cv);
// Records a written file in the run's statistics.
void AddOutputFile(Conversion& cv, const std::u16string& name, TOutputFileType type, std::uint64_t size);

// Held while a conversion inside Word runs: a second one cannot start meanwhile (it
// gets an EConvertException), since such conversions share Word, its settings and the
// process's request events.
class ConversionGuard {
 public:
  ConversionGuard();
  ~ConversionGuard();
  ConversionGuard(const ConversionGuard&) = delete;
  ConversionGuard& operator=(const ConversionGuard&) = delete;
  static bool Running();
};

}  // namespace brv
