#pragma once
// The alt-text matching rules: which paragraph near a picture gives its alternative text.
// The dialog edits copies of the rules; the caller's list changes only on OK. A rule's
// caption and expression are edited in the replace-rule editor switched to its alt mode.
#include <memory>

#include "options/alt_text_rules.h"
#include "ui/common/brv_dialog.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;

namespace brv {

class TfmAltTextMatchingCriteriaEditor : public BrvDialog {
  Q_OBJECT
 public:
  TfmAltTextMatchingCriteriaEditor(QWidget* owner, IDialogServices* services,
                                   const ObjectListOf<TParagraphTextMatchingCriteria>& rules);

  ObjectListOf<TParagraphTextMatchingCriteria> Rules;

  QListWidget* clbParagraphTextMatchingCriteria = nullptr;
  QPushButton *btnAdd = nullptr, *btnDeleteSel = nullptr, *btnEditSelected = nullptr, *btnMoveSelUp = nullptr,
              *btnMoveSelDown = nullptr;
  QLineEdit* edMatchingExpression = nullptr;
  QCheckBox* cbTruncateLongStrings = nullptr;
  QSpinBox* seTruncateThreshold = nullptr;
  QCheckBox* cbAddSuffixToTruncatedStrings = nullptr;
  QLineEdit* edSuffix = nullptr;
  QSpinBox* seMaxEmptyParagraphs = nullptr;
  QCheckBox *cbBoldness = nullptr, *cbItalicness = nullptr, *cbUnderliness = nullptr;
  QCheckBox *cbParagraphAbove = nullptr, *cbParagraphAfter = nullptr;
  QCheckBox *cbCenterAlign = nullptr, *cbLeftAlign = nullptr, *cbRightAlign = nullptr, *cbJustifyAlign = nullptr;
  QCheckBox *cbTextSameParaBefore = nullptr, *cbTextSameParaAfter = nullptr, *cbLastHeading = nullptr;

  int SelectedIndex() const;
  void Select(int index);
  void btnAddClick();
  void btnDeleteSelClick();
  void btnEditSelectedClick();
  void MoveSelected(int delta);
  // Writes the expression into the shown rule; false (after saying why) when it does not compile.
  bool StoreExpression();

 protected:
  bool CanClose(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SelectionChanged();
  void ShowRule(const TParagraphTextMatchingCriteria& rule);
  void DetailChanged();
  void UpdateDetailEnabling();
  void ItemChanged(QListWidgetItem* item);
  void MarkChanged();
  void FillList();
  std::vector<QWidget*> details_;
  TParagraphTextMatchingCriteria* shown_ = nullptr;
  bool loading_ = false;
};

// True on OK; the list then holds copies of the edited rules.
bool EditAltTextMatchingCriteria(IDialogServices& services, QWidget* owner,
                                 ObjectListOf<TParagraphTextMatchingCriteria>& rules);
// Edits a rule's caption and matching expression; True when confirmed with a change.
bool EditAltTextPattern(IDialogServices& services, QWidget* owner, TParagraphTextMatchingCriteria& rule,
                        int help_context);

}  // namespace brv
