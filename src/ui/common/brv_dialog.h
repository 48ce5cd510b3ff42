#pragma once
// The base of the system's modal dialogs: the close check before an OK result, Esc as
// Cancel, F1 for the dialog's help topic, and the " *" mark of unsaved edits.
#include <QDialog>

class QDialogButtonBox;
class QPushButton;

#include "ui/common/dialog_services.h"

namespace brv {

class BrvDialog : public QDialog {
  Q_OBJECT
 public:
  BrvDialog(QWidget* owner, IDialogServices* services, int help_context = 0);

  IDialogServices& Services() const { return *services_; }
  int HelpContext() const { return help_context_; }
  void SetHelpContext(int context) { help_context_ = context; }

  // Closes with a modal result after CanClose agreed (for every result but Cancel).
  void done(int result) override;
  void reject() override { done(mrCancel); }
  void accept() override { done(mrOk); }

  // The caption with " *" appended once.
  void MarkCaptionModified();
  bool CaptionMarked() const { return windowTitle().endsWith(QStringLiteral(" *")); }

 protected:
  // The close query of an OK (or other non-Cancel) result; false keeps the dialog open.
  virtual bool CanClose(int /*result*/) { return true; }
  // F1: help for the dialog (subclasses may pick a page's context).
  virtual void HelpRequested();
  void keyPressEvent(QKeyEvent* event) override;

 private:
  IDialogServices* services_;
  int help_context_;
};

// Adds the Help button to a button box, as text only: the style's help icon is missing
// from most desktop themes and shows as a broken picture.
QPushButton* AddHelpButton(QDialogButtonBox& buttons);

}  // namespace brv
