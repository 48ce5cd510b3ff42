/*
 * Serves as the base of the modal dialogs. Every close goes through done(): a result other than
 * Cancel must pass CanClose, and QDialog's Rejected becomes mrCancel. F1 asks the dialog services
 * for the dialog's help context.
 */
#include "ui/common/brv_dialog.h"
#include "ui/app/caption_translator.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>

namespace brv {

BrvDialog::BrvDialog(QWidget* owner, IDialogServices* services, int help_context)
    : QDialog(owner), services_(&ServicesOr(services)), help_context_(help_context) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  MarkAddInWindow(this);
}

void BrvDialog::done(int result) {
  // Cancel and Rejected skip CanClose, so a dialog can always be cancelled. Since Rejected is 0,
  // done(mrNone) also ends as mrCancel.
  if (result != mrCancel && result != QDialog::Rejected && !CanClose(result)) return;
  QDialog::done(result == QDialog::Rejected ? mrCancel : result);
}

void BrvDialog::MarkCaptionModified() {
  if (!CaptionMarked()) setWindowTitle(windowTitle() + QStringLiteral(" *"));
}

void BrvDialog::HelpRequested() { services_->ShowHelp(this, help_context_); }

void BrvDialog::keyPressEvent(QKeyEvent* event) {
  // Only a bare F1 opens help; Shift+F1 and other keys go to QDialog.
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    HelpRequested();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

QPushButton* AddHelpButton(QDialogButtonBox& buttons) {
  QPushButton* help = buttons.addButton(QDialogButtonBox::Help);
  help->setIcon(QIcon());
  return help;
}

}  // namespace brv
