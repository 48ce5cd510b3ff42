#pragma once
// The file-name pattern of part files (or of picture files), with the switch that ignores
// the filename markers in the document.
#include <string>

#include "ui/common/brv_dialog.h"

class QCheckBox;
class QLineEdit;

namespace brv {

class TfmPartFilenameEditor : public BrvDialog {
  Q_OBJECT
 public:
  TfmPartFilenameEditor(QWidget* owner, IDialogServices* services);
  QLineEdit* edPartFilename = nullptr;
  QCheckBox* cbIgnoreFilenameMarkers = nullptr;
};

// True on OK (changed or not); then Pattern holds the trimmed text and, unless MarkersFixed
// (the box is then disabled), IgnoreFilenameMarkers the box.
bool EditFilenamePattern(IDialogServices& services, QWidget* owner, std::u16string& pattern,
                         bool& ignore_filename_markers, bool markers_fixed);

}  // namespace brv
