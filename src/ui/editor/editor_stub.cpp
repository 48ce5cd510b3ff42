/*
 * Hosts one TfrmEditor that fills the widget edge to edge, so its editor and settings can be used
 * without an editor window of their own.
 */
#include "ui/editor/editor_stub.h"
#include "ui/app/caption_translator.h"

#include <QVBoxLayout>

namespace brv {

TfmSynEditStub::TfmSynEditStub(TSynEditObjects& objects, IEditorServices& services, QWidget* parent)
    : QWidget(parent) {
  MarkAddInWindow(this);
  setWindowTitle(QStringLiteral("SynEditor Stub Parent Window"));
  frmEditor = new TfrmEditor(objects, services, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frmEditor);
}

}  // namespace brv
