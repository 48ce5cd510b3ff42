/*
 * Shows a checklist of the selectable field types and writes the check marks back into the list
 * only when the dialog closes with OK. The first row, "(ALL)", is a master box: checking it sets
 * every row, and any row change recomputes it. Each row keeps its type number and its untranslated
 * description as item data, and StoreRows packs these into a fresh list. Entries that were not
 * selectable get no row, so they are dropped.
 */
#include "ui/options/editors/script_fields_editor.h"
#include "ui/common/brv_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "options/field_types.h"
#include "options/opt.h"
#include "ui/app/caption_translator.h"
#include "ui/common/qt_text.h"
#include "ui/options/option_convert.h"

namespace brv {

TfmJavaScriptFields::TfmJavaScriptFields(QWidget* owner, IDialogServices* services, const WideStringList& fields)
    : BrvDialog(owner, services, 27) {
  setWindowTitle(tr("MS Word Fields Selector"));
  auto* v = new QVBoxLayout(this);
  lvFields = new QTreeWidget(this);
  auto* label = new QLabel(tr("Check &Fields to process using JavaScript"), this);
  label->setBuddy(lvFields);
  lvFields->setColumnCount(2);
  lvFields->setHeaderLabels({tr("MS Word Name"), tr("Description")});
  lvFields->setRootIsDecorated(false);
  lvFields->setUniformRowHeights(true);
  lvFields->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvFields->header()->setSectionsClickable(false);
  lvFields->header()->setSectionResizeMode(0, QHeaderView::Fixed);
  lvFields->header()->resizeSection(0, 150);
  lvFields->header()->setStretchLastSection(true);
  // The rows are captions shown in the current language; the options keep the English
  // description, which each row holds beside its text.
  auto* all = new QTreeWidgetItem(lvFields, {TrCaption(tr("(ALL)")), TrCaption(tr("All selectable field types"))});
  all->setFlags(all->flags() | Qt::ItemIsUserCheckable);
  std::vector<bool> states;
  for (const auto& entry : fields.items) {
    int type = 0;
    bool selectable = false, checked = false;
    // Each entry's object packs the type, whether it may be chosen, and its check mark.
    UnpackFieldTypeItem(entry.object, type, selectable, checked);
    if (!selectable) continue;
    auto* row = new QTreeWidgetItem(lvFields, {Q(TOpt::GetFieldTypeKeyword(type)), TrCaption(Q(entry.text))});
    // Column 0 shows the type's keyword; the number itself is kept here for StoreRows.
    row->setData(0, Qt::UserRole, type);
    row->setData(1, Qt::UserRole, Q(entry.text));
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    states.push_back(checked);
  }
  // (ALL) starts checked only when AggregateState reports TriState::Checked for the rows, and any
  // other result shows it unchecked. The check states are all set before itemChanged is connected,
  // so none of them reach ItemChanged.
  all->setCheckState(0, AggregateState(states) == TriState::Checked ? Qt::Checked : Qt::Unchecked);
  connect(lvFields, &QTreeWidget::itemChanged, this, &TfmJavaScriptFields::ItemChanged);
  v->addWidget(label);
  v->addWidget(lvFields, 1);
  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(QDialogButtonBox::Ok);
  auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  auto* help = AddHelpButton(*buttons);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(help, &QPushButton::clicked, this, [this] { HelpRequested(); });
  v->addWidget(buttons);
  resize(480, 480);
}

void TfmJavaScriptFields::ItemChanged(QTreeWidgetItem* item, int column) {
  // The setCheckState calls below emit itemChanged again, and updating_ makes those nested calls
  // return at once. Changes outside the check column are ignored.
  if (updating_ || column != 0) return;
  updating_ = true;
  QTreeWidgetItem* all = lvFields->topLevelItem(0);
  if (item == all) {
    // Example: checking (ALL) over three rows checks all three, and the three nested signals stop
    // at updating_.
    for (int i = 1; i < lvFields->topLevelItemCount(); ++i) lvFields->topLevelItem(i)->setCheckState(0, all->checkState(0));
  } else {
    std::vector<bool> states;
    for (int i = 1; i < lvFields->topLevelItemCount(); ++i)
      states.push_back(lvFields->topLevelItem(i)->checkState(0) == Qt::Checked);
    all->setCheckState(0, AggregateState(states) == TriState::Checked ? Qt::Checked : Qt::Unchecked);
  }
  updating_ = false;
}

void TfmJavaScriptFields::StoreRows(WideStringList& fields) const {
  // Row 0, (ALL), is skipped. Every stored entry is marked selectable and takes its check mark
  // from column 0.
  fields.Clear();
  for (int i = 1; i < lvFields->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = lvFields->topLevelItem(i);
    fields.Add(U(row->data(1, Qt::UserRole).toString()),
               PackFieldTypeItem(row->data(0, Qt::UserRole).toInt(), true, row->checkState(0) == Qt::Checked));
  }
}

bool SelectJavaScriptFields(IDialogServices& services, QWidget* owner, WideStringList& fields) {
  TfmJavaScriptFields selector(owner, &services, fields);
  // On Cancel the caller's list is left as it was.
  if (services.RunModal(selector) != mrOk) return false;
  selector.StoreRows(fields);
  return true;
}

}  // namespace brv
