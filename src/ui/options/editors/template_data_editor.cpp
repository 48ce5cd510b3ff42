/*
 * Keeps the dialog that names a conversion template and edits its description. EditTemplateData
 * seeds ChosenIndex, ChosenName and ChosenDescription, runs the dialog modally and copies them
 * back only on OK. showEvent fills the name list from Settings and selects ChosenIndex. From then
 * on cbxTemplateNameChange keeps ChosenIndex, the description memo, the Built-In box and OK in
 * step with the typed name. CanClose refuses a blank or built-in name and asks before an existing
 * template is replaced. The flag description_from_template_ decides whether a description may be
 * cleared or must be kept when the name changes.
 */
#include "ui/options/editors/template_data_editor.h"
#include "ui/common/brv_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "base/messages.h"
#include "ui/common/qt_text.h"
#include "ui/options/option_convert.h"

namespace brv {

void FillTemplateComboBox(const TSettings& settings, QComboBox* combo, const std::u16string& select_name) {
  const QSignalBlocker block(combo);
  combo->clear();
  for (size_t i = 0; i < settings.Templates().Count(); ++i) combo->addItem(Q(settings.Template(i).Opt().TemplateName));
  // An empty name selects nothing without a lookup; a name not found gives -1 from
  // IndexOfTemplate, which also selects nothing.
  combo->setCurrentIndex(select_name.empty() ? -1 : settings.IndexOfTemplate(select_name));
  // With no item selected, the editable field is emptied so no stale name is left in it.
  if (combo->isEditable() && combo->currentIndex() < 0) combo->setEditText(QString());
}

TfmTemplateDataEditor::TfmTemplateDataEditor(QWidget* owner, IDialogServices* services, TSettings& settings)
    : BrvDialog(owner, services, 20), Settings(settings) {
  setWindowTitle(tr("Template data editor"));
  auto* g = new QGridLayout(this);
  cbxTemplateName = new QComboBox(this);
  cbxTemplateName->setEditable(true);
  // Pressing Enter never adds the typed name as an item, so combo item i stays template i of
  // Settings and findText results can be used as template indices.
  cbxTemplateName->setInsertPolicy(QComboBox::NoInsert);
  // The name stays as typed: completion would turn "no formatting" into the built-in
  // "NO FORMATTING" and grey out OK, where OK is to say why that name cannot be used.
  cbxTemplateName->setCompleter(nullptr);
  auto* lbName = new QLabel(tr("Template &name"), this);
  lbName->setBuddy(cbxTemplateName);
  cbBuiltIn = new QCheckBox(tr("Built-In"), this);
  // Display only: it shows whether the matched template is built-in.
  cbBuiltIn->setEnabled(false);
  mmTemplateDescription = new QPlainTextEdit(this);
  auto* lbDescription = new QLabel(tr("Template &description"), this);
  lbDescription->setBuddy(mmTemplateDescription);
  g->addWidget(lbName, 0, 0);
  g->addWidget(cbxTemplateName, 1, 0);
  g->addWidget(cbBuiltIn, 1, 1);
  g->addWidget(lbDescription, 2, 0, 1, 2);
  g->addWidget(mmTemplateDescription, 3, 0, 1, 2);
  auto* buttons = new QDialogButtonBox(this);
  btnOK = buttons->addButton(QDialogButtonBox::Ok);
  auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  auto* help = AddHelpButton(*buttons);
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(help, &QPushButton::clicked, this, [this] { HelpRequested(); });
  g->addWidget(buttons, 4, 0, 1, 2);
  g->setColumnStretch(0, 1);
  // Only unblocked edits reach this, which means the user typed them; their text must then survive
  // a name change.
  connect(mmTemplateDescription, &QPlainTextEdit::textChanged, this, [this] { description_from_template_ = false; });
  // Typing fires editTextChanged and picking an item fires currentIndexChanged, so both run the
  // same handler.
  connect(cbxTemplateName, &QComboBox::editTextChanged, this, &TfmTemplateDataEditor::cbxTemplateNameChange);
  connect(cbxTemplateName, &QComboBox::currentIndexChanged, this, &TfmTemplateDataEditor::cbxTemplateNameChange);
  resize(420, 260);
}

// The list is filled on show so that a ChosenIndex set after construction takes effect; an
// out-of-range index gives an empty name and no selection.
void TfmTemplateDataEditor::showEvent(QShowEvent* event) {
  BrvDialog::showEvent(event);
  const bool valid = ChosenIndex >= 0 && static_cast<size_t>(ChosenIndex) < Settings.Templates().Count();
  const std::u16string name = valid ? Settings.Template(static_cast<size_t>(ChosenIndex)).Opt().TemplateName : u"";
  FillTemplateComboBox(Settings, cbxTemplateName, name);
  // The fill blocks signals, so the handler is run by hand to set up the memo and OK.
  cbxTemplateNameChange();
}

void TfmTemplateDataEditor::cbxTemplateNameChange() {
  // An item counts only while the text is exactly its name.
  const QString text = cbxTemplateName->currentText();
  // Exact, case-sensitive match: for a template "Web", typing "web" gives -1 here and counts as a
  // new name; CanClose then finds "Web" without regard to case.
  ChosenIndex = cbxTemplateName->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
  if (ChosenIndex < 0) {
    // A new name starts without the description of the template named before; what the
    // user wrote for it stays.
    if (description_from_template_) {
      const QSignalBlocker block(mmTemplateDescription);
      mmTemplateDescription->clear();
      description_from_template_ = false;
    }
    cbBuiltIn->setChecked(false);
    mmTemplateDescription->setReadOnly(false);
    mmTemplateDescription->setBackgroundRole(QPalette::Base);
    // OK needs a name with something other than blanks.
    btnOK->setEnabled(!text.trimmed().isEmpty());
    return;
  }
  const TOptTemplate& tmpl = Settings.Template(static_cast<size_t>(ChosenIndex));
  cbBuiltIn->setChecked(tmpl.BuiltIn());
  {
    // Blocked so that setPlainText does not fire textChanged and mark the text as the user's own;
    // the flag is set true just after.
    const QSignalBlocker block(mmTemplateDescription);
    mmTemplateDescription->setPlainText(Q(tmpl.Description));
  }
  description_from_template_ = true;
  mmTemplateDescription->setReadOnly(tmpl.BuiltIn());
  mmTemplateDescription->setBackgroundRole(tmpl.BuiltIn() ? QPalette::Button : QPalette::Base);
  // A template matched exactly by name cannot be overwritten when built-in, so OK is disabled for
  // it.
  btnOK->setEnabled(!tmpl.BuiltIn());
}

bool TfmTemplateDataEditor::CanClose(int) {
  const std::u16string name = TrimText(U(cbxTemplateName->currentText()));
  if (name.empty()) return false;
  const int existing = Settings.IndexOfTemplate(name);
  // A built-in name typed in another case has OK enabled and is refused here with a message.
  if (existing >= 0) {
    if (Settings.Template(static_cast<size_t>(existing)).BuiltIn()) {
      ShowErrorMessage(Services(), this, Q(msg("sNoBuiltInTemplatesChange")));
      return false;
    }
    // Any answer but Yes, Cancel included, keeps the dialog open.
    if (Services().MessageBox(this, Q(msg("sReplaceTemplatePrompt")), AppTitle(),
                              kMbYesNoCancel | kMbIconQuestion) != kIdYes)
      return false;
    // The name typed in another case still means that template: replace it, don't add a twin.
    ChosenIndex = existing;
  }
  // ChosenIndex stays -1 for a new name, or holds the template to replace.
  ChosenName = name;
  ChosenDescription = U(mmTemplateDescription->toPlainText());
  return true;
}

// On anything but OK the out-parameters are left as they came in.
bool EditTemplateData(IDialogServices& services, QWidget* owner, TSettings& settings, int& template_index,
                      std::u16string& template_name, std::u16string& description) {
  TfmTemplateDataEditor editor(owner, &services, settings);
  editor.ChosenIndex = template_index;
  editor.ChosenName = template_name;
  editor.ChosenDescription = description;
  if (services.RunModal(editor) != mrOk) return false;
  template_index = editor.ChosenIndex;
  template_name = editor.ChosenName;
  description = editor.ChosenDescription;
  return true;
}

}  // namespace brv
