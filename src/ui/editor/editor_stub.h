#pragma once
// A window that is never shown and only carries the source editor's settings: the
// selection command loads the settings into its editor, hands that editor to the result
// viewer as the settings source and saves them from it afterwards.
#include <QWidget>

#include "ui/editor/editor_frame.h"

namespace brv {

class TfmSynEditStub : public QWidget {
  Q_OBJECT
 public:
  TfmSynEditStub(TSynEditObjects& objects, IEditorServices& services, QWidget* parent = nullptr);
  TfrmEditor* frmEditor;
};

}  // namespace brv
