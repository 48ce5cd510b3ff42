#pragma once
// The editor of one search-and-replace rule's two texts. In its alternative mode it edits an
// alt-text matching pattern instead (caption and expression), with the labels changed.
#include <QString>

#include "options/replace_item.h"
#include "ui/common/brv_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace brv {

class TfmReplaceRuleEditor : public BrvDialog {
  Q_OBJECT
 public:
  TfmReplaceRuleEditor(QWidget* owner, IDialogServices* services, TReplaceItem& rule);

  bool Modified = false;
  bool AltMode = false;

  QLineEdit* edFindWhat = nullptr;
  QLineEdit* edReplaceWith = nullptr;
  QLabel* lbFindWhat = nullptr;
  QLabel* lbReplaceWith = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 protected:
  // Empty texts are refused; a regular expression that does not compile is questioned. The
  // rule takes the texts only once the editor may close, so a refused OK leaves it as it was.
  bool CanClose(int result) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Edited();
  TReplaceItem& rule_;
  bool loading_ = false;
};

// Edits the rule's texts; True when closed with OK and a text was changed.
bool EditReplaceRule(IDialogServices& services, QWidget* owner, TReplaceItem& rule);

}  // namespace brv
