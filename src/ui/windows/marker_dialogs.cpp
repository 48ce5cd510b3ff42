/*
 * Two modal dialogs for filename markers, and the functions that run them. InsertFieldEditor asks
 * for a kind and a non-empty value; SelectFieldEditor lists the values of the given markers of the
 * chosen kind and reports the picked marker's index in the caller's vector. Both build their kind
 * box and their OK, Cancel and Help buttons with the helpers in the unnamed namespace, and both
 * send F1 and Help to kMarkerHelpContext. AskFilenameMarker and SelectFilenameMarker write their
 * out parameters only when the dialog is accepted.
 */
#include "ui/windows/marker_dialogs.h"
#include "ui/common/brv_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/app/caption_translator.h"
#include "ui/windows/window_thread.h"

namespace brv::ui {

namespace {

QComboBox* KindBox(int kind, bool enabled, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QStringLiteral("cbxFieldType"));
  box->addItem(QStringLiteral("Filename"));
  // The box has one entry, index 0, so any kind other than 0, such as 3 or -1, selects it.
  box->setCurrentIndex(kind >= 0 && kind < box->count() ? kind : 0);
  box->setEnabled(enabled);
  return box;
}

// ok is handed back so the caller can enable or disable OK; help is captured by value, so the
// connection keeps its own copy of the callback.
QDialogButtonBox* Buttons(QDialog* dialog, QPushButton*& ok, const HelpRequest& help) {
  auto* buttons = new QDialogButtonBox(dialog);
  ok = buttons->addButton(QDialog::tr("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("btnOK"));
  // As the default button, OK is pressed by Enter.
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(QDialog::tr("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  QPushButton* help_button = AddHelpButton(*buttons);
  help_button->setObjectName(QStringLiteral("btnHelp"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  QObject::connect(buttons, &QDialogButtonBox::helpRequested, dialog, [help] {
    if (help) help(kMarkerHelpContext);
  });
  return buttons;
}

}  // namespace

InsertFieldEditor::InsertFieldEditor(int kind, const QString& value, bool kind_enabled, HelpRequest help,
                                     QWidget* parent)
    : QDialog(parent), help_(std::move(help)) {
  MarkAddInWindow(this);
  setObjectName(QStringLiteral("fmInsertFieldEditor"));
  setWindowTitle(tr("Insert Field Editor"));
  auto* form = new QFormLayout;
  kind_ = KindBox(kind, kind_enabled, this);
  auto* kind_label = new QLabel(tr("&Field to Insert"), this);
  kind_label->setBuddy(kind_);
  form->addRow(kind_label, kind_);
  content_ = new QLineEdit(value, this);
  content_->setObjectName(QStringLiteral("edFieldContent"));
  content_->setMinimumWidth(280);
  auto* content_label = new QLabel(tr("Field &Content"), this);
  content_label->setBuddy(content_);
  form->addRow(content_label, content_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(Buttons(this, ok_, help_));
  // OK starts disabled for an empty value and then follows the text; accept checks again for a
  // call that does not come through the button.
  ok_->setEnabled(!value.isEmpty());
  connect(content_, &QLineEdit::textChanged, this, [this](const QString& text) { ok_->setEnabled(!text.isEmpty()); });
  content_->setFocus();
}

// The kind is the combo box index.
int InsertFieldEditor::kind() const { return kind_->currentIndex(); }
QString InsertFieldEditor::value() const { return content_->text(); }

void InsertFieldEditor::accept() {
  if (content_->text().isEmpty()) {
    QMessageBox::critical(this, windowTitle(), M("sFieldTextCannotBeEmpty"));
    return;
  }
  QDialog::accept();
}

void InsertFieldEditor::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    if (help_) help_(kMarkerHelpContext);
    return;
  }
  QDialog::keyPressEvent(event);
}

SelectFieldEditor::SelectFieldEditor(const std::vector<FilenameMarker>& markers, int kind, bool kind_enabled,
                                     HelpRequest help, QWidget* parent)
    : QDialog(parent), markers_(markers), help_(std::move(help)) {
  MarkAddInWindow(this);
  setObjectName(QStringLiteral("fmSelectFieldEditor"));
  setWindowTitle(tr("Select Field"));
  auto* layout = new QVBoxLayout(this);
  kind_ = KindBox(kind, kind_enabled, this);
  auto* kind_label = new QLabel(tr("&Field to Seek For"), this);
  kind_label->setBuddy(kind_);
  layout->addWidget(kind_label);
  layout->addWidget(kind_);
  list_ = new QListWidget(this);
  MarkDataItems(list_);
  list_->setObjectName(QStringLiteral("lbxFieldContent"));
  auto* list_label = new QLabel(tr("Field &Value"), this);
  list_label->setBuddy(list_);
  layout->addWidget(list_label);
  layout->addWidget(list_, 1);
  QPushButton* ok = nullptr;
  layout->addWidget(Buttons(this, ok, help_));
  // A change of kind refills the list, so it shows just the markers of that kind.
  connect(kind_, &QComboBox::currentIndexChanged, this, &SelectFieldEditor::fill);
  // A double-click closes the dialog only when a selected item yields an index; otherwise it stays
  // open.
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    if (take_selected()) QDialog::accept();
  });
  resize(360, 320);
  fill();
}

void SelectFieldEditor::fill() {
  // Painting is off while the list is rebuilt and back on at the end.
  list_->setUpdatesEnabled(false);
  list_->clear();
  const int kind = kind_->currentIndex();
  for (std::size_t i = 0; i < markers_.size(); ++i) {
    if (markers_[i].kind != kind) continue;
    auto* item = new QListWidgetItem(Q(markers_[i].value), list_);
    // Each item keeps its index in markers_: with markers of kinds 0, 1, 0, the list for kind 0
    // holds 0 and 2, so the chosen value refers to the caller's vector, not to the list row.
    item->setData(Qt::UserRole, static_cast<int>(i));
  }
  // The first row is preselected, so OK without a click takes the first value; an empty list
  // leaves nothing current.
  if (list_->count() > 0) list_->setCurrentRow(0);
  list_->setUpdatesEnabled(true);
}

bool SelectFieldEditor::take_selected() {
  QListWidgetItem* item = list_->currentItem();
  // A current item that is not selected counts as no choice and gives -1.
  chosen_ = item && item->isSelected() ? item->data(Qt::UserRole).toInt() : -1;
  return chosen_ >= 0;
}

void SelectFieldEditor::accept() {
  // OK accepts even without a choice; chosen is then -1, and SelectFilenameMarker still returns
  // true with that -1.
  take_selected();
  QDialog::accept();
}

void SelectFieldEditor::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    if (help_) help_(kMarkerHelpContext);
    return;
  }
  QDialog::keyPressEvent(event);
}

bool AskFilenameMarker(QWidget* parent, int& kind, std::u16string& value, bool kind_enabled, HelpRequest help) {
  InsertFieldEditor dialog(kind, Q(value), kind_enabled, std::move(help), parent);
  // On cancel, kind and value stay as the caller passed them.
  if (dialog.exec() != QDialog::Accepted) return false;
  kind = dialog.kind();
  value = U(dialog.value());
  return true;
}

bool SelectFilenameMarker(QWidget* parent, const std::vector<FilenameMarker>& markers, int kind, bool kind_enabled,
                          int& chosen, HelpRequest help) {
  SelectFieldEditor dialog(markers, kind, kind_enabled, std::move(help), parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  chosen = dialog.chosen();
  return true;
}

}  // namespace brv::ui
