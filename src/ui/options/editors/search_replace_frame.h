#pragma once
// The list of search-and-replace rules on the options dialog's "Search && Replace" page: all
// rules in a list with their check marks, the search method and options of the selected
// rules, sorting by any column, reordering, adding, deleting and editing. It works on a copy
// of the rules; the options' list changes only through SaveRules.
#include <QVariant>
#include <QWidget>
#include <functional>

#include "options/opt.h"
#include "ui/common/dialog_services.h"

class QCheckBox;
class QPushButton;
class QTreeView;

namespace brv {

class RadioGroup;
class ReplaceRulesModel;

class TfmSearchReplace : public QWidget {
  Q_OBJECT
 public:
  TfmSearchReplace(IDialogServices& services, QWidget* parent = nullptr);
  ~TfmSearchReplace() override;

  // Loads a copy of Rules and keeps the change callback.
  void Initialize(const ObjectListOf<TReplaceItem>& rules, std::function<void()> on_rules_changed);
  void LoadRules(const ObjectListOf<TReplaceItem>& rules);
  void SaveRules(ObjectListOf<TReplaceItem>& rules) const;
  const ObjectListOf<TReplaceItem>& Rules() const { return rules_; }

  // Repaints and re-reads the list without reporting a change.
  void Refresh();
  void FocusList();

  // Rows selected, in order.
  std::vector<int> SelectedRows() const;
  void SelectRows(const std::vector<int>& rows, int focused = -1);
  int SortColumn() const { return sort_column_; }
  bool SortDescending() const { return sort_descending_; }
  // The header's arrow of a column: up for ascending, down for descending, none unsorted.
  QVariant SortArrow(int column) const;

  void btnAddClick();
  void btnDeleteSelClick();
  void btnMoveSelUpClick();
  void btnMoveSelDownClick();
  void btnEditSelectedReplaceRuleClick();
  void ColumnClick(int column);
  void ToggleChecked(int row);

  QTreeView* lvWords = nullptr;
  RadioGroup* rgMethod = nullptr;
  QCheckBox* cbSkipTagsWhileSearching = nullptr;
  QCheckBox* cbWholeWords = nullptr;
  QCheckBox* cbCaseSensitive = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnDeleteSel = nullptr;
  QPushButton* btnEditSelectedReplaceRule = nullptr;
  QPushButton* btnMoveSelUp = nullptr;
  QPushButton* btnMoveSelDown = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct RuleSelection {
    std::vector<const TReplaceItem*> selected;
    const TReplaceItem* focused = nullptr;
  };
  RuleSelection CaptureSelection() const;
  // Re-reads the list keeping the given rules (or the ones selected now) selected.
  void RefreshList(bool clear_sort, bool notify, const RuleSelection* kept = nullptr);
  void SelectionChanged();
  void UpdateOptionControls();
  void ShowNewWordData(int sort_column_fed);
  void ClearSortIf(int column);
  void ShowSortIndicator();
  void Changed();

  IDialogServices& services_;
  ObjectListOf<TReplaceItem> rules_;
  ReplaceRulesModel* model_ = nullptr;
  std::function<void()> on_rules_changed_;
  int sort_column_ = -1;
  bool sort_descending_ = false;
  bool showing_options_ = false;
  int update_depth_ = 0;
};

}  // namespace brv
