#pragma once
// The run (this folder's top): sets up a conversion, drives the stages in the folders
// below (naming, prepare, walk, paragraph, table, images, style, format, output) and
// turns the outcome into a result code.
//
// One conversion of the given record's document from beginning to end, turned into a
// result code.
#include <optional>
#include <string>

#include "word/word.h"

namespace brv {

struct Conversion;

// Questions the driver may have to ask (overwriting existing output); answers
// are message-box results (6 yes, 7 no).
class IConversionPrompts {
 public:
  virtual ~IConversionPrompts() = default;
  virtual int AskQuestion(const std::u16string& text) = 0;
};

int ConvertToOutput(Conversion& cv, bool withProgress);
// ResultPtr, when given, is set to 0 after a normal run. ResultPresent, when given, says
// whether the result file is there (as a look just before found); else it is looked for.
int ConversionDriver(Conversion& cv, bool withProgress, int* resultPtr = nullptr,
                     std::optional<bool> resultPresent = std::nullopt);
// The options an XML output format and a selection force, applied once by the set-up
// (before the output tokens are built from the options).
void EnforceXhtmlOptions(Conversion& cv);
// Code pages 1200 and 1201 (UTF-16 itself) become the UTF-16 output values they stand
// for, in the options and in the run's records.
void SettleOutputEncoding(Conversion& cv);
void AdjustOptionsForSelection(Conversion& cv);
void DefineConversionStages(Conversion& cv);
void ApplyOverwritePolicy(Conversion& cv, std::optional<bool> resultPresent = std::nullopt);
// The body: unprotect, head pieces, page layout, stories.
void ConvertDocumentBody(Conversion& cv);
// Every field of the main text shows its result, or its code when it is written as
// a script placeholder.
void ConvertFields(Conversion& cv, word::Document& doc);

}  // namespace brv
