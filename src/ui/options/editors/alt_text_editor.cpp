/*
 * Edits a list of alt-text paragraph matching rules in a modal dialog that works on its own
 * copies. The list box shows one checkable row per rule, where the check is the rule's Enabled
 * flag. The selected row's rule, held in shown_, appears in the detail widgets; each detail change
 * rewrites that rule at once, while the matching expression is compiled and stored only when its
 * field loses focus or the dialog closes. The loading_ flag mutes write-back while code fills the
 * widgets. EditAltTextMatchingCriteria copies the rules back after OK.
 */
#include "ui/options/editors/alt_text_editor.h"
#include "ui/common/brv_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "platform/strings.h"
#include "base/messages.h"
#include "ui/app/caption_translator.h"
#include "ui/common/qt_text.h"
#include "ui/common/ui_messages.h"
#include "ui/options/editors/replace_rule_editor.h"

namespace brv {

namespace {

constexpr int kHelpContext = 29;

// Gives the dialog independent copies, so the caller's rules change only when
// EditAltTextMatchingCriteria copies them back after OK.
std::unique_ptr<TParagraphTextMatchingCriteria> CopyRule(const TParagraphTextMatchingCriteria& rule) {
  auto copy = std::make_unique<TParagraphTextMatchingCriteria>();
  CopyPublishedProps(rule, *copy);
  return copy;
}

// Sets are indexed by enum ordinal: bit n stands for the value whose ordinal is n.
bool Has(uint32_t set, unsigned bit) { return (set & (1u << bit)) != 0; }
void Put(uint32_t& set, unsigned bit, bool on) {
  if (on)
    set |= 1u << bit;
  else
    set &= ~(1u << bit);
}

// Integer check states as the boldness, italic and underline helpers use them: 0 unchecked, 1
// checked, 2 partly checked; any other value shows as unchecked.
Qt::CheckState ToCheck(int state) {
  return state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}
int FromCheck(Qt::CheckState state) { return state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0; }

}  // namespace

TfmAltTextMatchingCriteriaEditor::TfmAltTextMatchingCriteriaEditor(
    QWidget* owner, IDialogServices* services, const ObjectListOf<TParagraphTextMatchingCriteria>& rules)
    : BrvDialog(owner, services, kHelpContext) {
  EnsureUiMessages();
  // Null entries of the given list are skipped, so row i of the list box is Rules.At(i), which
  // need not be the caller's i-th entry.
  for (size_t i = 0; i < rules.Count(); ++i)
    if (rules.At(i)) Rules.Add(CopyRule(*rules.At(i)));
  setWindowTitle(tr("Alt Text Matching Criteria"));
  auto* v = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  clbParagraphTextMatchingCriteria = new QListWidget(this);
  MarkDataItems(clbParagraphTextMatchingCriteria);
  auto* lbList = new QLabel(tr("&Paragraph text matching template caption"), this);
  lbList->setBuddy(clbParagraphTextMatchingCriteria);
  top->addWidget(lbList, 0, 0);
  top->addWidget(clbParagraphTextMatchingCriteria, 1, 0);
  auto* buttons = new QVBoxLayout;
  btnAdd = new QPushButton(tr("&Add..."), this);
  btnDeleteSel = new QPushButton(tr("&Delete"), this);
  btnEditSelected = new QPushButton(QStringLiteral("..."), this);
  btnMoveSelUp = new QPushButton(tr("&Up"), this);
  btnMoveSelDown = new QPushButton(tr("Do&wn"), this);
  for (QPushButton* b : {btnAdd, btnDeleteSel, btnEditSelected, btnMoveSelUp, btnMoveSelDown}) {
    // These buttons are not auto-default, so Enter keeps triggering the default OK button even
    // when one of them has the focus.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  top->addLayout(buttons, 1, 1);
  v->addLayout(top, 1);

  auto* details = new QGridLayout;
  edMatchingExpression = new QLineEdit(this);
  auto* lbExpression = new QLabel(tr("&Matching Expression"), this);
  lbExpression->setBuddy(edMatchingExpression);
  details->addWidget(lbExpression, 0, 0, 1, 2);
  details->addWidget(edMatchingExpression, 1, 0, 1, 2);
  cbTruncateLongStrings = new QCheckBox(tr("&Truncate long strings at this number of chars"), this);
  seTruncateThreshold = new QSpinBox(this);
  seTruncateThreshold->setRange(10, 1000);
  seTruncateThreshold->setValue(100);
  auto* truncate = new QHBoxLayout;
  truncate->addWidget(cbTruncateLongStrings);
  truncate->addWidget(seTruncateThreshold);
  truncate->addStretch();
  details->addLayout(truncate, 2, 0, 1, 2);
  cbAddSuffixToTruncatedStrings = new QCheckBox(tr("&Add this suffix to truncated strings"), this);
  edSuffix = new QLineEdit(this);
  auto* suffix = new QHBoxLayout;
  suffix->addWidget(cbAddSuffixToTruncatedStrings);
  suffix->addWidget(edSuffix, 1);
  details->addLayout(suffix, 3, 0, 1, 2);
  seMaxEmptyParagraphs = new QSpinBox(this);
  seMaxEmptyParagraphs->setRange(0, 30);
  seMaxEmptyParagraphs->setValue(2);
  auto* lbEmpty = new QLabel(tr("Max. &empty paragraphs between image and alt"), this);
  lbEmpty->setBuddy(seMaxEmptyParagraphs);
  auto* empty = new QHBoxLayout;
  empty->addWidget(lbEmpty);
  empty->addWidget(seMaxEmptyParagraphs);
  empty->addStretch();
  details->addLayout(empty, 4, 0, 1, 2);

  // Builds a group box with one check box per caption. The two lists are paired by position and
  // each box is stored through its member pointer, so both lists must have the same length.
  auto group = [this](const QString& title, std::initializer_list<QCheckBox**> boxes,
                      std::initializer_list<const char*> captions, bool horizontal) {
    auto* g = new QGroupBox(title, this);
    QBoxLayout* l = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(g)) : new QVBoxLayout(g);
    auto caption = captions.begin();
    for (QCheckBox** box : boxes) {
      *box = new QCheckBox(tr(*caption++), g);
      l->addWidget(*box);
    }
    l->addStretch();
    return g;
  };
  details->addWidget(group(tr("&Font Attr"), {&cbBoldness, &cbItalicness, &cbUnderliness}, {"B", "I", "U"}, true), 5, 0);
  details->addWidget(group(tr("Pa&ragraph Align"), {&cbCenterAlign, &cbLeftAlign, &cbRightAlign, &cbJustifyAlign},
                           {"Center", "L", "R", "Justify"}, true),
                     5, 1);
  details->addWidget(group(tr("Alt location for stand-alone images"), {&cbParagraphAbove, &cbParagraphAfter},
                           {"Para Above", "Para After"}, false),
                     6, 0);
  details->addWidget(group(tr("Alt location for in-text images"),
                           {&cbTextSameParaBefore, &cbTextSameParaAfter, &cbLastHeading},
                           {"Text in the same paragraph before", "Text in the same paragraph after",
                            "First heading above in the doc"},
                           false),
                     6, 1);
  // The font attributes take three states, which are read and written through ToCheck and
  // FromCheck.
  for (QCheckBox* b : {cbBoldness, cbItalicness, cbUnderliness}) b->setTristate(true);
  v->addLayout(details);

  auto* box = new QDialogButtonBox(this);
  auto* ok = box->addButton(QDialogButtonBox::Ok);
  auto* cancel = box->addButton(QDialogButtonBox::Cancel);
  auto* help = AddHelpButton(*box);
  // OK is shown in bold and is the default button, so Enter closes the dialog with OK.
  QFont bold = ok->font();
  bold.setBold(true);
  ok->setFont(bold);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(help, &QPushButton::clicked, this, [this] { HelpRequested(); });
  v->addWidget(box);

  // These are the widgets that show the current rule; UpdateDetailEnabling enables and disables
  // them together.
  details_ = {edMatchingExpression, cbTruncateLongStrings, seTruncateThreshold, cbAddSuffixToTruncatedStrings,
              edSuffix, seMaxEmptyParagraphs, cbBoldness, cbItalicness, cbUnderliness, cbParagraphAbove,
              cbParagraphAfter, cbCenterAlign, cbLeftAlign, cbRightAlign, cbJustifyAlign, cbTextSameParaBefore,
              cbTextSameParaAfter, cbLastHeading};
  // Every check box and spin box among them rewrites the whole rule through DetailChanged. The
  // expression field has no such connection and is stored on focus loss or on close instead.
  for (QWidget* w : details_) {
    if (auto* b = qobject_cast<QCheckBox*>(w)) connect(b, &QCheckBox::stateChanged, this, &TfmAltTextMatchingCriteriaEditor::DetailChanged);
    if (auto* s = qobject_cast<QSpinBox*>(w)) connect(s, &QSpinBox::valueChanged, this, &TfmAltTextMatchingCriteriaEditor::DetailChanged);
  }
  connect(edSuffix, &QLineEdit::textChanged, this, &TfmAltTextMatchingCriteriaEditor::DetailChanged);
  // The filter stores the expression when its field loses focus, and maps the list's editing keys
  // to the buttons.
  edMatchingExpression->installEventFilter(this);
  clbParagraphTextMatchingCriteria->installEventFilter(this);
  connect(clbParagraphTextMatchingCriteria, &QListWidget::currentRowChanged, this,
          &TfmAltTextMatchingCriteriaEditor::SelectionChanged);
  connect(clbParagraphTextMatchingCriteria, &QListWidget::itemChanged, this, &TfmAltTextMatchingCriteriaEditor::ItemChanged);
  connect(clbParagraphTextMatchingCriteria, &QListWidget::itemDoubleClicked, this, [this] { btnEditSelectedClick(); });
  connect(btnAdd, &QPushButton::clicked, this, &TfmAltTextMatchingCriteriaEditor::btnAddClick);
  connect(btnDeleteSel, &QPushButton::clicked, this, &TfmAltTextMatchingCriteriaEditor::btnDeleteSelClick);
  connect(btnEditSelected, &QPushButton::clicked, this, &TfmAltTextMatchingCriteriaEditor::btnEditSelectedClick);
  connect(btnMoveSelUp, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
  connect(btnMoveSelDown, &QPushButton::clicked, this, [this] { MoveSelected(1); });

  // loading_ stays set while the list and the first rule are shown, so the widget signals this
  // fires neither mark the captions modified nor write into the rules.
  loading_ = true;
  FillList();
  // Selects the first rule, or no rule when the list is empty.
  Select(Rules.Count() > 0 ? 0 : -1);
  loading_ = false;
  resize(533, 543);
}

// Signals are blocked, so clearing and refilling raise no itemChanged or currentRowChanged. The
// current row is lost, and callers choose one again with Select.
void TfmAltTextMatchingCriteriaEditor::FillList() {
  const QSignalBlocker block(clbParagraphTextMatchingCriteria);
  clbParagraphTextMatchingCriteria->clear();
  for (size_t i = 0; i < Rules.Count(); ++i) {
    auto* item = new QListWidgetItem(Q(Rules.At(i)->TemplateCaption), clbParagraphTextMatchingCriteria);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Rules.At(i)->Enabled ? Qt::Checked : Qt::Unchecked);
  }
}

int TfmAltTextMatchingCriteriaEditor::SelectedIndex() const { return clbParagraphTextMatchingCriteria->currentRow(); }

// Sets the row silently and then calls SelectionChanged directly, so the buttons and details
// refresh exactly once, even when the row number did not change.
void TfmAltTextMatchingCriteriaEditor::Select(int index) {
  {
    const QSignalBlocker block(clbParagraphTextMatchingCriteria);
    clbParagraphTextMatchingCriteria->setCurrentRow(index);
  }
  SelectionChanged();
}

// shown_ points into Rules and is the rule DetailChanged writes to. With no valid row it is null,
// and the details keep the last rule's values but are disabled. Up is enabled except on the first
// row, and Down except on the last.
void TfmAltTextMatchingCriteriaEditor::SelectionChanged() {
  const int index = SelectedIndex();
  const int count = static_cast<int>(Rules.Count());
  const bool any = index >= 0 && index < count;
  btnDeleteSel->setEnabled(any);
  btnEditSelected->setEnabled(any);
  btnMoveSelUp->setEnabled(any && index > 0);
  btnMoveSelDown->setEnabled(any && index < count - 1);
  shown_ = any ? Rules.At(static_cast<size_t>(index)) : nullptr;
  if (shown_) ShowRule(*shown_);
  UpdateDetailEnabling();
}

void TfmAltTextMatchingCriteriaEditor::ShowRule(const TParagraphTextMatchingCriteria& rule) {
  // loading_ is saved and restored rather than cleared, so a call made inside the constructor's
  // loading phase keeps it set. While it is set, the setters below fire stateChanged and
  // valueChanged without DetailChanged rewriting the rule from half-filled widgets.
  const bool was_loading = loading_;
  loading_ = true;
  edMatchingExpression->setText(Q(rule.GetMatchingPattern()));
  cbTruncateLongStrings->setChecked(rule.TruncateLongStrings);
  // The spin box raises a threshold below its minimum of 10 to 10, and the shown value is what
  // DetailChanged stores on the next detail change.
  seTruncateThreshold->setValue(std::clamp(rule.TruncateThreshold, 0, seTruncateThreshold->maximum()));
  cbAddSuffixToTruncatedStrings->setChecked(rule.AddSuffixToTruncatedStrings);
  edSuffix->setText(Q(rule.SuffixValue));
  seMaxEmptyParagraphs->setValue(std::clamp(rule.MaximumAllowedEmptyParagraphsBetween, 0, 30));
  cbBoldness->setCheckState(ToCheck(GetCheckBoxStateFromBoldness(rule.Boldness)));
  cbItalicness->setCheckState(ToCheck(GetCheckBoxStateFormItalicness(rule.Italicness)));
  cbUnderliness->setCheckState(ToCheck(GetCheckBoxStateFormUnderlined(rule.Underlined)));
  // Each location and alignment box reads one bit of the rule's sets, found by enum ordinal.
  const uint32_t where = rule.BeforeAfterDescription;
  cbParagraphAbove->setChecked(Has(where, static_cast<unsigned>(TBeforeAfterDescription::baParagraphBefore)));
  cbParagraphAfter->setChecked(Has(where, static_cast<unsigned>(TBeforeAfterDescription::baParagraphAfter)));
  cbTextSameParaBefore->setChecked(Has(where, static_cast<unsigned>(TBeforeAfterDescription::baTextBefore)));
  cbTextSameParaAfter->setChecked(Has(where, static_cast<unsigned>(TBeforeAfterDescription::baTextAfter)));
  cbLastHeading->setChecked(Has(where, static_cast<unsigned>(TBeforeAfterDescription::baHeadingBeforeForFormulas)));
  const uint32_t align = rule.MatchingAlignments;
  cbCenterAlign->setChecked(Has(align, static_cast<unsigned>(TAlignment::taCenter)));
  cbLeftAlign->setChecked(Has(align, static_cast<unsigned>(TAlignment::taLeft)));
  cbRightAlign->setChecked(Has(align, static_cast<unsigned>(TAlignment::taRight)));
  cbJustifyAlign->setChecked(Has(align, static_cast<unsigned>(TAlignment::taJustify)));
  loading_ = was_loading;
}

void TfmAltTextMatchingCriteriaEditor::UpdateDetailEnabling() {
  // A disabled rule, or no rule, disables every detail. Otherwise the threshold and the suffix box
  // follow the truncate box, and the suffix field needs both boxes checked: with truncate on and
  // suffix off, the threshold and the suffix box are enabled but the field is not.
  const bool on = shown_ && shown_->Enabled;
  for (QWidget* w : details_) w->setEnabled(on);
  if (!on) return;
  const bool truncate = cbTruncateLongStrings->isChecked();
  seTruncateThreshold->setEnabled(truncate);
  cbAddSuffixToTruncatedStrings->setEnabled(truncate);
  edSuffix->setEnabled(truncate && cbAddSuffixToTruncatedStrings->isChecked());
}

// Every change path goes through here: details, expression, check marks, add, edit, delete and
// move.
void TfmAltTextMatchingCriteriaEditor::MarkChanged() { MarkCaptionModified(); }

void TfmAltTextMatchingCriteriaEditor::DetailChanged() {
  // Skipped while code fills the widgets, or when no rule is shown.
  if (loading_ || !shown_) return;
  MarkChanged();
  // Rewrites every detail of the rule from the widgets, not only the one that changed. The
  // location and alignment sets are rebuilt from zero, so any bit without a check box here is
  // cleared.
  TParagraphTextMatchingCriteria& r = *shown_;
  r.TruncateLongStrings = cbTruncateLongStrings->isChecked();
  r.TruncateThreshold = seTruncateThreshold->value();
  r.AddSuffixToTruncatedStrings = cbAddSuffixToTruncatedStrings->isChecked();
  r.SuffixValue = U(edSuffix->text());
  r.MaximumAllowedEmptyParagraphsBetween = seMaxEmptyParagraphs->value();
  r.Boldness = GetBoldnessFromCheckBoxState(FromCheck(cbBoldness->checkState()));
  r.Italicness = GetItalicnessFromCheckBoxState(FromCheck(cbItalicness->checkState()));
  r.Underlined = GetUnderlinedFromCheckBoxState(FromCheck(cbUnderliness->checkState()));
  uint32_t where = 0;
  Put(where, static_cast<unsigned>(TBeforeAfterDescription::baParagraphBefore), cbParagraphAbove->isChecked());
  Put(where, static_cast<unsigned>(TBeforeAfterDescription::baParagraphAfter), cbParagraphAfter->isChecked());
  Put(where, static_cast<unsigned>(TBeforeAfterDescription::baTextBefore), cbTextSameParaBefore->isChecked());
  Put(where, static_cast<unsigned>(TBeforeAfterDescription::baTextAfter), cbTextSameParaAfter->isChecked());
  Put(where, static_cast<unsigned>(TBeforeAfterDescription::baHeadingBeforeForFormulas), cbLastHeading->isChecked());
  r.BeforeAfterDescription = where;
  uint32_t align = 0;
  Put(align, static_cast<unsigned>(TAlignment::taCenter), cbCenterAlign->isChecked());
  Put(align, static_cast<unsigned>(TAlignment::taLeft), cbLeftAlign->isChecked());
  Put(align, static_cast<unsigned>(TAlignment::taRight), cbRightAlign->isChecked());
  Put(align, static_cast<unsigned>(TAlignment::taJustify), cbJustifyAlign->isChecked());
  r.MatchingAlignments = align;
  // The box that changed may be the truncate or suffix box, which gate other widgets.
  UpdateDetailEnabling();
}

bool TfmAltTextMatchingCriteriaEditor::StoreExpression() {
  // With no rule shown there is nothing to store, and that counts as success.
  if (!shown_) return true;
  const std::u16string pattern = U(edMatchingExpression->text());
  // An unchanged text is not compiled again and marks nothing as changed.
  if (pattern == shown_->GetMatchingPattern()) return true;
  // SetMatchingPattern throws RegExprError for a pattern that does not compile. The rule then
  // keeps its old pattern, the error box appears, the focus returns to the field, and false is
  // returned.
  try {
    shown_->SetMatchingPattern(pattern);
  } catch (const RegExprError& e) {
    Services().MessageBox(this, Q(from_utf8(e.what())), Q(msg("sWrongRegExpr")), kMbOk | kMbIconError);
    edMatchingExpression->setFocus();
    return false;
  }
  MarkChanged();
  return true;
}

// Handles a row's check mark: the row's rule is enabled or disabled, and the details are then
// re-enabled from shown_, which is the selected rule and not necessarily the toggled one.
void TfmAltTextMatchingCriteriaEditor::ItemChanged(QListWidgetItem* item) {
  if (loading_) return;
  const int row = clbParagraphTextMatchingCriteria->row(item);
  // Rows and rules correspond one to one, so a row out of range is ignored.
  if (row < 0 || static_cast<size_t>(row) >= Rules.Count()) return;
  Rules.At(static_cast<size_t>(row))->Enabled = item->checkState() == Qt::Checked;
  MarkChanged();
  UpdateDetailEnabling();
}

void TfmAltTextMatchingCriteriaEditor::btnAddClick() {
  // A new rule goes through the pattern editor first; cancelling there discards it and changes
  // nothing.
  auto rule = std::make_unique<TParagraphTextMatchingCriteria>();
  if (!EditAltTextPattern(Services(), this, *rule, HelpContext())) return;
  // A new rule is enabled, matches centred paragraphs only, accepts any bold, italic and
  // underline, and allows no empty paragraphs between image and alt.
  rule->Enabled = true;
  rule->MatchingAlignments = static_cast<TAlignmentSet>(SetBit(TAlignment::taCenter));
  rule->Boldness = TBoldness::bdAnyBold;
  rule->Italicness = TItalicness::iAnyItalic;
  rule->Underlined = TUnderliness::uAnyUnderlined;
  rule->MaximumAllowedEmptyParagraphsBetween = 0;
  Rules.Add(std::move(rule));
  // The list is rebuilt and the new last row selected, so its details are shown.
  FillList();
  Select(static_cast<int>(Rules.Count()) - 1);
  MarkChanged();
}

void TfmAltTextMatchingCriteriaEditor::btnEditSelectedClick() {
  const int index = SelectedIndex();
  if (index < 0 || static_cast<size_t>(index) >= Rules.Count()) return;
  // The pattern editor changes the rule in place; on cancel nothing else happens.
  if (!EditAltTextPattern(Services(), this, *Rules.At(static_cast<size_t>(index)), HelpContext())) return;
  {
    // Only this row's text is updated, with signals blocked so that no itemChanged reaches
    // ItemChanged; Select then shows the new pattern in the expression field.
    const QSignalBlocker block(clbParagraphTextMatchingCriteria);
    clbParagraphTextMatchingCriteria->item(index)->setText(Q(Rules.At(static_cast<size_t>(index))->TemplateCaption));
  }
  Select(index);
  MarkChanged();
}

void TfmAltTextMatchingCriteriaEditor::btnDeleteSelClick() {
  const int index = SelectedIndex();
  if (index < 0 || static_cast<size_t>(index) >= Rules.Count()) return;
  // shown_ is cleared first because it may point to the rule about to be deleted.
  shown_ = nullptr;
  Rules.Delete(static_cast<size_t>(index));
  FillList();
  const int count = static_cast<int>(Rules.Count());
  // The same row stays selected, or the new last row: deleting row 2 of 3 selects row 1.
  Select(count == 0 ? -1 : std::min(index, count - 1));
  MarkChanged();
}

void TfmAltTextMatchingCriteriaEditor::MoveSelected(int delta) {
  const int index = SelectedIndex();
  const int target = index + delta;
  // A rule moves only within bounds: row 0 cannot go up and the last row cannot go down.
  if (index < 0 || target < 0 || target >= static_cast<int>(Rules.Count())) return;
  // Extract takes the rule out of the list and Insert puts the same object back at the target,
  // e.g. row 1 moved up lands at row 0.
  std::unique_ptr<Persistent> rule = Rules.Extract(static_cast<size_t>(index));
  Rules.Insert(static_cast<size_t>(target), rule.release());
  FillList();
  Select(target);
  MarkChanged();
}

// Reports whether the pending expression could be stored; it is false, after the error box, when
// the expression does not compile.
bool TfmAltTextMatchingCriteriaEditor::CanClose(int) { return StoreExpression(); }

bool TfmAltTextMatchingCriteriaEditor::eventFilter(QObject* watched, QEvent* event) {
  // Returning false lets the focus change go on as usual.
  if (watched == edMatchingExpression && event->type() == QEvent::FocusOut && !loading_) {
    loading_ = true;  // the error box takes the focus too
    StoreExpression();
    loading_ = false;
    return false;
  }
  if (watched != clbParagraphTextMatchingCriteria) return BrvDialog::eventFilter(watched, event);
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return BrvDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Only Shift, Ctrl and Alt are compared, so the keypad flag does not affect the Ctrl tests.
  const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool keypad = key->modifiers() & Qt::KeypadModifier;
  QPushButton* button = nullptr;
  std::function<void()> action;
  // Delete or keypad minus deletes, Insert or keypad plus adds, Ctrl+Space edits, and Ctrl+Up and
  // Ctrl+Down move the rule. Delete and Insert act with any modifiers held.
  if (key->key() == Qt::Key_Delete || (key->key() == Qt::Key_Minus && keypad)) {
    button = btnDeleteSel;
    action = [this] { btnDeleteSelClick(); };
  } else if (key->key() == Qt::Key_Insert || (key->key() == Qt::Key_Plus && keypad)) {
    button = btnAdd;
    action = [this] { btnAddClick(); };
  } else if (key->key() == Qt::Key_Space && mods == Qt::ControlModifier) {
    button = btnEditSelected;
    action = [this] { btnEditSelectedClick(); };
  } else if (key->key() == Qt::Key_Up && mods == Qt::ControlModifier) {
    button = btnMoveSelUp;
    action = [this] { MoveSelected(-1); };
  } else if (key->key() == Qt::Key_Down && mods == Qt::ControlModifier) {
    button = btnMoveSelDown;
    action = [this] { MoveSelected(1); };
  }
  if (!button) return BrvDialog::eventFilter(watched, event);
  // The press is swallowed (so Ctrl+Space does not toggle the check); the release acts.
  if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat() && button->isEnabled()) action();
  // Both the press and the release of a mapped key are consumed. The action runs only on a release
  // that is not auto-repeated and while its button is enabled, so holding the key acts once and a
  // disabled button's action never runs.
  return true;
}

bool EditAltTextMatchingCriteria(IDialogServices& services, QWidget* owner,
                                 ObjectListOf<TParagraphTextMatchingCriteria>& rules) {
  // The dialog works on copies. After OK the caller's list is replaced with fresh copies, even if
  // nothing changed; cancel leaves it as it was.
  TfmAltTextMatchingCriteriaEditor editor(owner, &services, rules);
  if (services.RunModal(editor) != mrOk) return false;
  rules.Clear();
  for (size_t i = 0; i < editor.Rules.Count(); ++i) rules.Add(CopyRule(*editor.Rules.At(i)));
  return true;
}

bool EditAltTextPattern(IDialogServices& services, QWidget* owner, TParagraphTextMatchingCriteria& rule,
                        int help_context) {
  EnsureUiMessages();
  // The replace-rule editor edits a replace item, so the caption becomes the item's find text and
  // the pattern its replace text.
  TReplaceItem temporary;
  temporary.SetFindText(rule.TemplateCaption);
  temporary.ReplaceText = rule.GetMatchingPattern();
  TfmReplaceRuleEditor editor(owner, &services, temporary);
  editor.AltMode = true;
  editor.SetHelpContext(help_context);
  editor.setWindowTitle(Q(msg("sEditingAltPattern")));
  editor.lbFindWhat->setText(Q(msg("sAltPatternCaption")));
  editor.lbReplaceWith->setText(Q(msg("sAltTextMatch")));
  // Cancel, or OK without a change, leaves the rule untouched and returns false.
  if (services.RunModal(editor) != mrOk || !editor.Modified) return false;
  rule.TemplateCaption = temporary.FindText();
  rule.SetMatchingPattern(temporary.ReplaceText);  // compiled by the editor already
  return true;
}

}  // namespace brv
