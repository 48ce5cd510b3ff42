/*
 * Edits the file-name pattern of part or picture files together with the switch that ignores
 * filename markers. The dialog only builds and holds the two widgets. EditFilenamePattern fills
 * them from the caller's values, runs the dialog modally and copies them back only on OK.
 */
#include "ui/options/editors/filename_pattern_editor.h"
#include "ui/common/brv_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/qt_text.h"
#include "ui/options/option_convert.h"

namespace brv {

TfmPartFilenameEditor::TfmPartFilenameEditor(QWidget* owner, IDialogServices* services)
    : BrvDialog(owner, services, 26) {
  setWindowTitle(tr("Filename pattern editor"));
  auto* v = new QVBoxLayout(this);
  edPartFilename = new QLineEdit(this);
  auto* label = new QLabel(tr("Part (or image) &Filename default pattern"), this);
  label->setBuddy(edPartFilename);
  cbIgnoreFilenameMarkers = new QCheckBox(tr("Ignore Filename markers embedded into document"), this);
  v->addWidget(label);
  v->addWidget(edPartFilename);
  v->addWidget(cbIgnoreFilenameMarkers);
  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(QDialogButtonBox::Ok);
  auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  auto* help = AddHelpButton(*buttons);
  ok->setDefault(true);
  // OK and Cancel close through done with the dialog's own result codes, and EditFilenamePattern
  // compares the modal result with mrOk.
  connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(help, &QPushButton::clicked, this, [this] { HelpRequested(); });
  v->addStretch();
  v->addWidget(buttons);
  setMinimumWidth(420);
}

bool EditFilenamePattern(IDialogServices& services, QWidget* owner, std::u16string& pattern,
                         bool& ignore_filename_markers, bool markers_fixed) {
  TfmPartFilenameEditor editor(owner, &services);
  editor.edPartFilename->setText(Q(TrimText(pattern)));
  editor.cbIgnoreFilenameMarkers->setChecked(ignore_filename_markers);
  // With markers_fixed the box still shows the caller's value but cannot be changed, and the store
  // step below then leaves ignore_filename_markers untouched.
  editor.cbIgnoreFilenameMarkers->setEnabled(!markers_fixed);
  if (services.RunModal(editor) != mrOk) return false;
  // The pattern is trimmed both when shown and when stored, so surrounding blanks never reach the
  // caller. OK returns true even when nothing was edited.
  pattern = TrimText(U(editor.edPartFilename->text()));
  if (!markers_fixed) ignore_filename_markers = editor.cbIgnoreFilenameMarkers->isChecked();
  return true;
}

}  // namespace brv
