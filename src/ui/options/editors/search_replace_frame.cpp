/*
 * Edits a list of search-and-replace rules held as private copies in rules_. The copies are shown
 * in a five-column table through ReplaceRulesModel, which reads the list directly and sends
 * check-box toggles back to the frame. Buttons, double-click and keys add, edit, delete and move
 * the selected rules. The method radio group and option boxes show the combined state of the
 * selection and write into every selected rule. LoadRules copies rules in and SaveRules copies
 * them out. Each user change calls the callback given to Initialize, and header clicks sort the
 * list itself.
 */
#include "ui/options/editors/search_replace_frame.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "base/messages.h"
#include "ui/app/caption_translator.h"
#include "ui/common/icon_list.h"
#include "ui/common/qt_text.h"
#include "ui/options/editors/replace_rule_editor.h"
#include "ui/options/option_widgets.h"

namespace brv {

// Holds no data of its own: every call reads rules_ through the reference, so after the frame
// changes the list's structure it must call Reset.
class ReplaceRulesModel : public QAbstractTableModel {
 public:
  ReplaceRulesModel(ObjectListOf<TReplaceItem>& rules, TfmSearchReplace& frame)
      : QAbstractTableModel(&frame), rules_(rules), frame_(frame) {}

  int rowCount(const QModelIndex& parent) const override {
    // The list is flat: an index with a parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(rules_.Count());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 5; }

  QVariant data(const QModelIndex& index, int role) const override {
    // A row past the end of the list gives an empty value.
    if (!index.isValid() || static_cast<size_t>(index.row()) >= rules_.Count()) return {};
    const TReplaceItem& rule = *rules_.At(static_cast<size_t>(index.row()));
    // Column 0 carries only the check mark, never text.
    if (role == Qt::CheckStateRole && index.column() == 0) return rule.Checked ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole && index.column() >= 3) return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
      case 1: return Q(rule.FindText());
      case 2: return Q(rule.ReplaceText);
      // "Y" marks a Perl regexp rule and "N" any other search method.
      case 3: return rule.SearchMethod == TSearchMethod::smPerlRegExp ? QStringLiteral("Y") : QStringLiteral("N");
      case 4: return Q(SearchOptionsToLetters(rule.SearchOptions));
      default: return {};
    }
  }

  // The value is ignored: any check-state write toggles the rule through the frame, which also
  // clears a sort on that column and reports the change.
  bool setData(const QModelIndex& index, const QVariant&, int role) override {
    if (role != Qt::CheckStateRole || index.column() != 0) return false;
    frame_.ToggleChecked(index.row());
    return true;
  }

  // No cell is editable; only column 0 can be checked by the user.
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal) return {};
    // The sort arrow is drawn as the header's icon, taken from the frame.
    if (role == Qt::DecorationRole) return frame_.SortArrow(section);
    if (role != Qt::DisplayRole) return {};
    static const char* const kTitles[] = {"", "Expression to find", "Replace with", "R", "Opts"};
    return section >= 0 && section < 5 ? TrCaption(QString::fromLatin1(kTitles[section])) : QVariant();
  }

  // Nothing happens between begin and end: the list was already changed directly, and the view
  // must simply drop everything it knew.
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  void HeaderChanged() { emit headerDataChanged(Qt::Horizontal, 0, 4); }
  void RowChanged(int row) { emit dataChanged(index(row, 0), index(row, 4)); }
  // With no rows there is no valid range to report.
  void AllChanged() {
    if (rowCount({}) > 0) emit dataChanged(index(0, 0), index(rowCount({}) - 1, 4));
  }

 private:
  ObjectListOf<TReplaceItem>& rules_;
  TfmSearchReplace& frame_;
};

namespace {

// Copies through Assign, so the frame and the caller never share rule objects.
std::unique_ptr<TReplaceItem> CopyRule(const TReplaceItem& rule) {
  auto copy = std::make_unique<TReplaceItem>();
  copy->Assign(rule);
  return copy;
}

// Comparison of two rules by a column (negative, zero, positive).
int CompareRules(const TReplaceItem& a, const TReplaceItem& b, int column) {
  // Ascending order puts unchecked before checked, compares the texts by locale and compares
  // method and options by their numeric values. Unknown columns compare equal.
  switch (column) {
    case 0: return int(a.Checked) - int(b.Checked);
    case 1: return QString::localeAwareCompare(Q(a.FindText()), Q(b.FindText()));
    case 2: return QString::localeAwareCompare(Q(a.ReplaceText), Q(b.ReplaceText));
    case 3: return int(a.SearchMethod) - int(b.SearchMethod);
    case 4: return int(a.SearchOptions) - int(b.SearchOptions);
    default: return 0;
  }
}

}  // namespace

TfmSearchReplace::TfmSearchReplace(IDialogServices& services, QWidget* parent) : QWidget(parent), services_(services) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  lvWords = new QTreeView(this);
  model_ = new ReplaceRulesModel(rules_, *this);
  lvWords->setModel(model_);
  lvWords->setRootIsDecorated(false);
  lvWords->setItemsExpandable(false);
  lvWords->setUniformRowHeights(true);
  lvWords->setAlternatingRowColors(true);
  lvWords->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvWords->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvWords->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvWords->setMinimumHeight(100);
  QHeaderView* header = lvWords->header();
  header->setStretchLastSection(false);
  header->setSectionsClickable(true);
  header->setSectionsMovable(false);
  // Column 2 stretches, so its width entry is not used.
  const int widths[5] = {25, 150, 0, 30, 50};
  for (int c = 0; c < 5; ++c) {
    header->setSectionResizeMode(c, c == 2 ? QHeaderView::Stretch : QHeaderView::Fixed);
    if (c != 2) header->resizeSection(c, widths[c]);
  }
  header->setMinimumSectionSize(20);
  connect(header, &QHeaderView::sectionClicked, this, &TfmSearchReplace::ColumnClick);
  connect(lvWords->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfmSearchReplace::SelectionChanged);
  connect(lvWords, &QTreeView::doubleClicked, this, [this] { btnEditSelectedReplaceRuleClick(); });
  // The filter turns keys in the list into button actions; see eventFilter.
  lvWords->installEventFilter(this);
  grid->addWidget(lvWords, 0, 0);

  auto* buttons = new QVBoxLayout;
  btnAdd = new QPushButton(tr("&Add..."), this);
  btnDeleteSel = new QPushButton(tr("&Delete"), this);
  btnEditSelectedReplaceRule = new QPushButton(QStringLiteral("..."), this);
  btnEditSelectedReplaceRule->setToolTip(tr("Edit the selected rule"));
  btnMoveSelUp = new QPushButton(tr("&Up"), this);
  btnMoveSelDown = new QPushButton(tr("Do&wn"), this);
  for (QPushButton* b : {btnAdd, btnDeleteSel, btnEditSelectedReplaceRule, btnMoveSelUp, btnMoveSelDown}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  grid->addLayout(buttons, 0, 1);
  // Stay disabled until SelectionChanged finds a selection.
  btnDeleteSel->setEnabled(false);
  btnMoveSelUp->setEnabled(false);
  btnMoveSelDown->setEnabled(false);
  connect(btnAdd, &QPushButton::clicked, this, &TfmSearchReplace::btnAddClick);
  connect(btnDeleteSel, &QPushButton::clicked, this, &TfmSearchReplace::btnDeleteSelClick);
  connect(btnEditSelectedReplaceRule, &QPushButton::clicked, this, &TfmSearchReplace::btnEditSelectedReplaceRuleClick);
  connect(btnMoveSelUp, &QPushButton::clicked, this, &TfmSearchReplace::btnMoveSelUpClick);
  connect(btnMoveSelDown, &QPushButton::clicked, this, &TfmSearchReplace::btnMoveSelDownClick);

  auto* options = new QHBoxLayout;
  rgMethod = new RadioGroup(tr("Search Method"), {tr("&Simple search"), tr("&Perl-style regexp")}, this);
  options->addWidget(rgMethod);
  auto* boxes = new QVBoxLayout;
  cbSkipTagsWhileSearching = new TwoStateClickBox(tr("Skip &Tags while searching"), this);
  cbWholeWords = new TwoStateClickBox(tr("&Whole words only"), this);
  cbCaseSensitive = new TwoStateClickBox(tr("&Case-sensitive search"), this);
  for (QCheckBox* b : {cbSkipTagsWhileSearching, cbWholeWords, cbCaseSensitive}) {
    boxes->addWidget(b);
    // Options feed the Opts column (4) and the method feeds the R column (3), so only a sort on
    // the fed column is cleared.
    connect(b, &QCheckBox::clicked, this, [this] { ShowNewWordData(4); });
  }
  boxes->addStretch();
  options->addLayout(boxes);
  options->addStretch();
  grid->addLayout(options, 1, 0, 1, 2);
  grid->setRowStretch(0, 1);
  connect(rgMethod, &RadioGroup::ItemClicked, this, [this] { ShowNewWordData(3); });
  // Nothing is selected yet, so the option controls start disabled.
  UpdateOptionControls();
}

TfmSearchReplace::~TfmSearchReplace() = default;

// The rules are loaded before the callback is stored, and the load does not notify anyway.
void TfmSearchReplace::Initialize(const ObjectListOf<TReplaceItem>& rules, std::function<void()> on_rules_changed) {
  LoadRules(rules);
  on_rules_changed_ = std::move(on_rules_changed);
}

void TfmSearchReplace::LoadRules(const ObjectListOf<TReplaceItem>& rules) {
  rules_.Clear();
  // Null entries in the source list are skipped.
  for (size_t i = 0; i < rules.Count(); ++i)
    if (const TReplaceItem* rule = rules.At(i)) rules_.Add(CopyRule(*rule));
  {
    // The reset clears the selection; with signals blocked, that does not run SelectionChanged,
    // and RefreshList selects afterwards.
    const QSignalBlocker block(lvWords->selectionModel());
    model_->Reset();
  }
  // A loaded list has no known sort order.
  RefreshList(true, false);
}

void TfmSearchReplace::SaveRules(ObjectListOf<TReplaceItem>& rules) const {
  rules.Clear();
  for (size_t i = 0; i < rules_.Count(); ++i) rules.Add(CopyRule(*rules_.At(i)));
}

void TfmSearchReplace::Refresh() { RefreshList(false, false); }

void TfmSearchReplace::FocusList() { lvWords->setFocus(); }

void TfmSearchReplace::Changed() {
  if (on_rules_changed_) on_rules_changed_();
}

// Sorted ascending; the move and delete handlers depend on this order.
std::vector<int> TfmSearchReplace::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& i : lvWords->selectionModel()->selectedRows()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Rows outside the list are ignored. Signals are blocked while the selection is rebuilt, then
// SelectionChanged runs once. NoUpdate moves the current row without changing the selection.
void TfmSearchReplace::SelectRows(const std::vector<int>& rows, int focused) {
  QItemSelectionModel* sel = lvWords->selectionModel();
  {
    const QSignalBlocker block(sel);
    sel->clearSelection();
    for (int r : rows)
      if (r >= 0 && r < model_->rowCount({}))
        sel->select(model_->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (focused >= 0 && focused < model_->rowCount({}))
      sel->setCurrentIndex(model_->index(focused, 0), QItemSelectionModel::NoUpdate);
  }
  SelectionChanged();
}

// Holds rule pointers rather than row numbers, so the selection follows the rules when rows move.
TfmSearchReplace::RuleSelection TfmSearchReplace::CaptureSelection() const {
  RuleSelection kept;
  for (int r : SelectedRows()) kept.selected.push_back(rules_.At(static_cast<size_t>(r)));
  const int current = lvWords->selectionModel()->currentIndex().row();
  if (current >= 0 && static_cast<size_t>(current) < rules_.Count()) kept.focused = rules_.At(static_cast<size_t>(current));
  return kept;
}

void TfmSearchReplace::RefreshList(bool clear_sort, bool notify, const RuleSelection* kept) {
  // A call made while another RefreshList is running does nothing.
  if (update_depth_ > 0) return;
  ++update_depth_;
  if (clear_sort) sort_column_ = -1;
  // The selection belongs to the rules, not to the rows they happen to be on.
  const RuleSelection now = kept ? *kept : CaptureSelection();
  {
    const QSignalBlocker block(lvWords->selectionModel());
    model_->Reset();
  }
  std::vector<int> rows;
  int focus_row = -1;
  for (size_t i = 0; i < rules_.Count(); ++i) {
    if (std::find(now.selected.begin(), now.selected.end(), rules_.At(i)) != now.selected.end())
      rows.push_back(static_cast<int>(i));
    if (rules_.At(i) == now.focused) focus_row = static_cast<int>(i);
  }
  // When none of the kept rules remain selected, the first row is selected and focused. For
  // example, after LoadRules with nothing selected before, row 0 is chosen.
  if (rows.empty() && rules_.Count() > 0) {
    rows.push_back(0);
    focus_row = 0;
  }
  SelectRows(rows, focus_row);
  ShowSortIndicator();
  --update_depth_;
  // The notification comes after the depth is restored, so a callback can refresh the list again.
  if (notify) Changed();
}

void TfmSearchReplace::SelectionChanged() {
  const std::vector<int> rows = SelectedRows();
  const int count = static_cast<int>(rules_.Count());
  const bool any = !rows.empty();
  btnDeleteSel->setEnabled(any);
  // Example: with rows {1} of 3 selected, Up and Down are both enabled; with rows {0,2} both are
  // disabled.
  btnMoveSelUp->setEnabled(any && rows.front() != 0);
  btnMoveSelDown->setEnabled(any && count >= 2 && rows.back() != count - 1);
  // Editing needs exactly one selected rule.
  btnEditSelectedReplaceRule->setEnabled(rows.size() == 1);
  UpdateOptionControls();
}

void TfmSearchReplace::UpdateOptionControls() {
  // While this is set, ShowNewWordData returns at once, so showing the state never writes it back
  // into rules.
  showing_options_ = true;
  const std::vector<int> rows = SelectedRows();
  const bool any = !rows.empty();
  for (QWidget* w : std::initializer_list<QWidget*>{rgMethod, cbSkipTagsWhileSearching, cbWholeWords, cbCaseSensitive})
    w->setEnabled(any);
  const std::pair<QCheckBox*, TReplaceSearchOption> boxes[] = {
      {cbSkipTagsWhileSearching, TReplaceSearchOption::soSkipTags},
      {cbWholeWords, TReplaceSearchOption::soWholeWords},
      {cbCaseSensitive, TReplaceSearchOption::soCaseSensitive}};
  for (const auto& [box, option] : boxes) {
    std::vector<bool> states;
    for (int r : rows) states.push_back(rules_.At(static_cast<size_t>(r))->HasOption(option));
    // Each box shows the aggregate of the selected rules, so a mixed selection can show the grey
    // state that ShowNewWordData skips.
    SetTriState(box, AggregateState(states));
  }
  // The method is kept only if every selected rule shares it. For example, methods 0 and 1 give
  // -1, and no radio item is chosen.
  int method = -1;
  for (size_t i = 0; i < rows.size(); ++i) {
    const int m = static_cast<int>(rules_.At(static_cast<size_t>(rows[i]))->SearchMethod);
    if (i == 0) {
      method = m;
    } else if (m != method) {
      method = -1;
      break;
    }
  }
  rgMethod->SetItemIndex(any ? method : -1);
  showing_options_ = false;
}

// Writes the boxes and the radio choice into every selected rule. sort_column_fed names the column
// whose shown value this changes, and a sort on that column is cleared.
void TfmSearchReplace::ShowNewWordData(int sort_column_fed) {
  if (showing_options_) return;
  const std::pair<QCheckBox*, TReplaceSearchOption> boxes[] = {
      {cbSkipTagsWhileSearching, TReplaceSearchOption::soSkipTags},
      {cbWholeWords, TReplaceSearchOption::soWholeWords},
      {cbCaseSensitive, TReplaceSearchOption::soCaseSensitive}};
  for (int r : SelectedRows()) {
    TReplaceItem& rule = *rules_.At(static_cast<size_t>(r));
    for (const auto& [box, option] : boxes) {
      // A grey box keeps each rule's own value.
      if (box->checkState() == Qt::PartiallyChecked) continue;
      if (box->isChecked())
        rule.SearchOptions |= static_cast<TReplaceSearchOptions>(SetBit(option));
      else
        rule.SearchOptions &= ~static_cast<TReplaceSearchOptions>(SetBit(option));
    }
    // The radio index is cast straight to TSearchMethod, so the items must stay in the enum's
    // order; UpdateOptionControls casts the other way. An index of -1 leaves each rule's own
    // method.
    if (rgMethod->ItemIndex() >= 0) rule.SearchMethod = static_cast<TSearchMethod>(rgMethod->ItemIndex());
  }
  // Repaints every row, since any number of rules may have changed.
  model_->AllChanged();
  Changed();
  ClearSortIf(sort_column_fed);
}

void TfmSearchReplace::ClearSortIf(int column) {
  if (sort_column_ != column) return;
  sort_column_ = -1;
  ShowSortIndicator();
}

void TfmSearchReplace::ShowSortIndicator() {
  // The arrows of the shared icon list, in the column's header: the toolkit's own sort
  // indicator points down for an ascending sort.
  lvWords->header()->setSortIndicatorShown(false);
  // Makes the view ask headerData again, which draws the arrow through SortArrow.
  model_->HeaderChanged();
}

QVariant TfmSearchReplace::SortArrow(int column) const {
  if (column < 0 || column != sort_column_) return {};
  const TIconList& icons = GetIconList();
  // Descending shows the down arrow and ascending the up arrow.
  return QIcon(icons.Images.Image(sort_descending_ ? icons.SortDownIndex : icons.SortUpIndex));
}

void TfmSearchReplace::ColumnClick(int column) {
  // Clicking the sorted column flips the direction, and a new column starts ascending. Example:
  // clicking column 1 twice sorts find texts descending, then clicking column 3 sorts methods
  // ascending.
  if (column == sort_column_) {
    sort_descending_ = !sort_descending_;
  } else {
    sort_column_ = column;
    sort_descending_ = false;
  }
  const bool descending = sort_descending_;
  const RuleSelection kept = CaptureSelection();
  // The sort is stable, so rules that compare equal keep their previous relative order.
  rules_.StableSort([column, descending](const Persistent* a, const Persistent* b) {
    const int c = CompareRules(*static_cast<const TReplaceItem*>(a), *static_cast<const TReplaceItem*>(b), column);
    return descending ? c > 0 : c < 0;
  });
  // The sort column is kept, and the new order is reported as a change.
  RefreshList(false, true, &kept);
}

void TfmSearchReplace::ToggleChecked(int row) {
  // Rows outside the list are ignored.
  if (row < 0 || static_cast<size_t>(row) >= rules_.Count()) return;
  TReplaceItem& rule = *rules_.At(static_cast<size_t>(row));
  rule.Checked = !rule.Checked;
  model_->RowChanged(row);
  // The check column is no longer in sorted order once a mark flips.
  ClearSortIf(0);
  Changed();
}

void TfmSearchReplace::btnAddClick() {
  auto rule = std::make_unique<TReplaceItem>();
  // A rule is added only when the editor closed with OK after an edit; otherwise it is discarded.
  if (!EditReplaceRule(services_, this, *rule)) return;
  rules_.Add(std::move(rule));
  // A rule appended at the end breaks any sort, so the sort is cleared.
  sort_column_ = -1;
  {
    const QSignalBlocker block(lvWords->selectionModel());
    model_->Reset();
  }
  const int last = static_cast<int>(rules_.Count()) - 1;
  SelectRows({last}, last);
  lvWords->scrollTo(model_->index(last, 0));
  lvWords->setFocus();
  ShowSortIndicator();
  Changed();
}

void TfmSearchReplace::btnEditSelectedReplaceRuleClick() {
  const std::vector<int> rows = SelectedRows();
  // Space also reaches here, so a missing or multiple selection gets a message instead of a
  // disabled button.
  if (rows.size() != 1) {
    ShowWarningMessage(services_, this, Q(msg("sSelectOneReplaceRule")));
    return;
  }
  if (EditReplaceRule(services_, this, *rules_.At(static_cast<size_t>(rows.front())))) {
    model_->RowChanged(rows.front());
    Changed();
    // The editor changes only the two texts, so only a sort on columns 1 or 2 is lost.
    if (sort_column_ == 1 || sort_column_ == 2) ClearSortIf(sort_column_);
  }
  lvWords->setFocus();
}

void TfmSearchReplace::btnDeleteSelClick() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  // Deleting from the back keeps the remaining indexes valid.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) rules_.Delete(static_cast<size_t>(*it));
  {
    const QSignalBlocker block(lvWords->selectionModel());
    model_->Reset();
  }
  // The pointers captured before deletion would dangle, so the next selection is built from the
  // list as it is now. Example: deleting rows {1,3} of 5 leaves 3 rules, and row min(1,2) = 1, the
  // rule after the first deleted one, is selected.
  RuleSelection next;
  if (rules_.Count() > 0) {
    const size_t row = std::min(static_cast<size_t>(rows.front()), rules_.Count() - 1);
    next.selected.push_back(rules_.At(row));
    next.focused = rules_.At(row);
  }
  RefreshList(false, true, &next);
}

void TfmSearchReplace::btnMoveSelUpClick() {
  std::vector<int> rows = SelectedRows();
  if (rows.empty() || rows.front() == 0) return;
  const RuleSelection kept = CaptureSelection();
  // Rows run in ascending order and row 0 is never among them, so each target is valid and a block
  // of rows moves up together. Example: rows {1,2} move to {0,1}.
  for (int r : rows) {
    std::unique_ptr<Persistent> rule = rules_.Extract(static_cast<size_t>(r));
    // release hands the object to Insert without the unique_ptr deleting it.
    rules_.Insert(static_cast<size_t>(r - 1), rule.release());
  }
  // A manual move breaks any sort, so the sort is cleared.
  RefreshList(true, true, &kept);
}

void TfmSearchReplace::btnMoveSelDownClick() {
  std::vector<int> rows = SelectedRows();
  const int count = static_cast<int>(rules_.Count());
  if (rows.empty() || rows.back() == count - 1) return;
  const RuleSelection kept = CaptureSelection();
  // Going from the last row backwards keeps a block intact. Example: rows {2,3} of 5 put row 3 at
  // 4, then row 2 at 3.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    std::unique_ptr<Persistent> rule = rules_.Extract(static_cast<size_t>(*it));
    rules_.Insert(static_cast<size_t>(*it + 1), rule.release());
  }
  RefreshList(true, true, &kept);
}

bool TfmSearchReplace::eventFilter(QObject* watched, QEvent* event) {
  if (watched != lvWords || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Only Shift, Ctrl and Alt count; the keypad flag is tested apart.
  const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool keypad = key->modifiers() & Qt::KeypadModifier;
  // Delete or keypad minus deletes, Insert or keypad plus adds, a plain Space edits, and Ctrl+Up
  // or Ctrl+Down moves. A handled key is consumed even when its button is disabled. Main-keyboard
  // plus and minus go to the list.
  switch (key->key()) {
    case Qt::Key_Delete:
      if (btnDeleteSel->isEnabled()) btnDeleteSelClick();
      return true;
    case Qt::Key_Minus:
      if (!keypad) break;
      if (btnDeleteSel->isEnabled()) btnDeleteSelClick();
      return true;
    case Qt::Key_Insert:
      if (btnAdd->isEnabled()) btnAddClick();
      return true;
    case Qt::Key_Plus:
      if (!keypad) break;
      if (btnAdd->isEnabled()) btnAddClick();
      return true;
    case Qt::Key_Space:
      if (mods != Qt::NoModifier) break;
      btnEditSelectedReplaceRuleClick();
      return true;
    case Qt::Key_Up:
      if (mods != Qt::ControlModifier) break;
      if (btnMoveSelUp->isEnabled()) btnMoveSelUpClick();
      return true;
    case Qt::Key_Down:
      if (mods != Qt::ControlModifier) break;
      if (btnMoveSelDown->isEnabled()) btnMoveSelDownClick();
      return true;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace brv
