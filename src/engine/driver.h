#pragma once
// One conversion of State.Doc from beginning to end, turned into a result code.
#include <string>

namespace brv {

// Questions the driver may have to ask (overwriting existing output); answers
// are message-box results (6 yes, 7 no).
class IConversionPrompts {
 public:
  virtual ~IConversionPrompts() = default;
  virtual int AskQuestion(const std::u16string& text) = 0;
};

int ConvertToOutput(bool withProgress);
// ResultPtr, when given, is set to 0 after a normal run.
int ConversionDriver(bool withProgress, int* resultPtr = nullptr);
void EnforceXhtmlOptions();
void AdjustOptionsForSelection();
void DefineConversionStages();
void ChooseImagesFolder();
void ApplyOverwritePolicy();
// The body: unprotect, head pieces, page layout, stories.
void ConvertDocumentBody();

}  // namespace brv
