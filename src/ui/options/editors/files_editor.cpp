/*
 * Shows the Files string list in a list widget with shortened paths and file icons, and keeps Up,
 * Down and Delete enabled only when the selection allows them. Each edit changes Files first;
 * FillRows then rebuilds the rows from it, and SelectRows restores the selection. Delete, Insert,
 * Ctrl+Up and Ctrl+Down reach the same handlers through the event filter. TfmItemsEditor hosts one
 * such list; EditFileList loads it from the ";"-delimited text of an edit box, runs it modally and
 * writes the list back on OK.
 */
#include "ui/options/editors/files_editor.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "services/utils.h"
#include "ui/app/caption_translator.h"
#include "ui/common/icon_list.h"
#include "ui/common/qt_text.h"

namespace brv {

TfrmFilesList::TfrmFilesList(IDialogServices& services, QWidget* parent) : QWidget(parent), services_(services) {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  gbMain = new QGroupBox(tr("Here you may edit the list of items"), this);
  auto* h = new QHBoxLayout(gbMain);
  lvItems = new QListWidget(gbMain);
  MarkDataItems(lvItems);
  lvItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Rows cannot be edited in place; their text only ever comes from Files.
  lvItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvItems->setIconSize(QSize(16, 16));
  // FillRows shortens paths itself with MinimizePathToWidth, so Qt's own eliding is switched off.
  lvItems->setTextElideMode(Qt::ElideNone);
  lvItems->installEventFilter(this);
  h->addWidget(lvItems, 1);
  auto* buttons = new QVBoxLayout;
  btnAdd = new QPushButton(tr("&Add..."), gbMain);
  btnDelete = new QPushButton(tr("&Delete"), gbMain);
  btnUp = new QPushButton(tr("&Up"), gbMain);
  btnDown = new QPushButton(tr("Do&wn"), gbMain);
  for (QPushButton* b : {btnAdd, btnDelete, btnUp, btnDown}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  h->addLayout(buttons);
  root->addWidget(gbMain);
  // These start disabled until SelectionChanged sees a selected row.
  btnDelete->setEnabled(false);
  btnUp->setEnabled(false);
  btnDown->setEnabled(false);
  connect(btnAdd, &QPushButton::clicked, this, &TfrmFilesList::btnAddClick);
  connect(btnDelete, &QPushButton::clicked, this, &TfrmFilesList::btnDeleteClick);
  connect(btnUp, &QPushButton::clicked, this, &TfrmFilesList::btnUpClick);
  connect(btnDown, &QPushButton::clicked, this, &TfrmFilesList::btnDownClick);
  connect(lvItems, &QListWidget::itemSelectionChanged, this, &TfrmFilesList::SelectionChanged);
}

void TfrmFilesList::FillRows() {
  const QFontMetrics metrics(lvItems->font());
  // The text width is the viewport width less 25 pixels, but never below 40. For example, a
  // 300-pixel viewport gives 275, and a 50-pixel one gives 40.
  const int width = std::max(40, lvItems->viewport()->width() - 25);
  TIconList& icons = GetIconList();
  // Blocking signals keeps itemSelectionChanged from firing while rows are removed and added.
  const QSignalBlocker block(lvItems);
  while (lvItems->count() > static_cast<int>(Files.Count())) delete lvItems->takeItem(lvItems->count() - 1);
  while (lvItems->count() < static_cast<int>(Files.Count())) lvItems->addItem(QString());
  for (size_t i = 0; i < Files.Count(); ++i) {
    auto& item = Files.items[i];
    // A missing file gets -1 once and is not looked up again.
    item.object = icons.GetFileIcon(item.object, Q(item.text));
    QListWidgetItem* row = lvItems->item(static_cast<int>(i));
    // The visible text is shortened to the width, while the tooltip keeps the full path.
    row->setText(Q(MinimizePathToWidth(
        item.text, [&metrics](std::u16string_view t) { return metrics.horizontalAdvance(Q(t)); }, width)));
    row->setToolTip(Q(item.text));
    row->setIcon(item.object >= 0 ? icons.Images.Icon(item.object) : QIcon());
  }
}

void TfrmFilesList::RefreshView() {
  // The counter stops nested refreshes, because the selection steps below call back into
  // SelectionChanged.
  if (refreshing_ > 0) return;
  ++refreshing_;
  FillRows();
  // When rows exist but none is selected, the first row is selected and focused, so the buttons
  // have a target.
  if (lvItems->count() > 0 && lvItems->selectedItems().isEmpty()) SelectRows({0}, 0);
  SelectionChanged();
  --refreshing_;
}

void TfrmFilesList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FillRows();
}

std::vector<int> TfrmFilesList::SelectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < lvItems->count(); ++i)
    if (lvItems->item(i)->isSelected()) rows.push_back(i);
  return rows;
}

void TfrmFilesList::SelectRows(const std::vector<int>& rows, int focused) {
  {
    // Signals stay blocked while the selection is rebuilt, so SelectionChanged runs once at the
    // end instead of once for each row.
    const QSignalBlocker block(lvItems);
    lvItems->clearSelection();
    // NoUpdate moves the current row without touching the selection. Indices out of range are
    // skipped, so -1 only clears the selection.
    if (focused >= 0 && focused < lvItems->count()) lvItems->setCurrentRow(focused, QItemSelectionModel::NoUpdate);
    for (int r : rows)
      if (r >= 0 && r < lvItems->count()) lvItems->item(r)->setSelected(true);
  }
  SelectionChanged();
}

void TfrmFilesList::SelectionChanged() {
  const std::vector<int> rows = SelectedRows();
  const bool any = !rows.empty();
  // The selected rows move as a block, so Up is disabled once the topmost selected row is already
  // first.
  btnUp->setEnabled(any && rows.front() != 0);
  btnDown->setEnabled(any && rows.back() != lvItems->count() - 1);
  btnDelete->setEnabled(any);
}

void TfrmFilesList::btnAddClick() {
  // New files get object 0, so FillRows looks up their icons on the next fill.
  for (const QString& file : services_.OpenFiles(this, FileDialog, true)) Files.Add(U(file), 0);
  RefreshView();
}

void TfrmFilesList::btnDeleteClick() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  // Deleting from the highest index down keeps the lower indices valid. For rows {1,3}, item 3
  // goes first and then item 1.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) Files.Delete(static_cast<size_t>(*it));
  FillRows();
  if (Files.Count() > 0) {
    // The selection moves to the row that took the first deleted row's place, or to the last row
    // if nothing follows it. Deleting {3,4} from 5 items leaves 3 items, so next = min(3,2) = 2.
    const int next = std::min(rows.front(), static_cast<int>(Files.Count()) - 1);
    SelectRows({next}, next);
  } else {
    SelectRows({}, -1);
  }
  RefreshView();
}

void TfrmFilesList::btnUpClick() {
  std::vector<int> rows = SelectedRows();
  if (rows.empty() || rows.front() == 0) return;
  const int focused = lvItems->currentRow();
  for (int& r : rows) {
    // Rows are swapped upward in ascending order, so a block moves as a whole. With A B C D and
    // rows {2,3}, the swaps give A C B D and then A C D B, and the selection becomes {1,2}.
    std::swap(Files.items[static_cast<size_t>(r)], Files.items[static_cast<size_t>(r - 1)]);
    --r;
  }
  FillRows();
  // The focused row follows the block up by one, but never goes below 0.
  SelectRows(rows, std::max(0, focused - 1));
}

void TfrmFilesList::btnDownClick() {
  std::vector<int> rows = SelectedRows();
  if (rows.empty() || rows.back() == lvItems->count() - 1) return;
  const int focused = lvItems->currentRow();
  // Moving down swaps from the highest selected row first, mirroring btnUpClick. With A B C D and
  // rows {0,1}, the swaps give A C B D and then C A B D.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    std::swap(Files.items[static_cast<size_t>(*it)], Files.items[static_cast<size_t>(*it + 1)]);
    ++*it;
  }
  FillRows();
  SelectRows(rows, std::min(lvItems->count() - 1, focused + 1));
}

bool TfrmFilesList::eventFilter(QObject* watched, QEvent* event) {
  if (watched != lvItems || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Only Shift, Ctrl and Alt are compared, so other modifier flags do not stop the shortcuts.
  const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  // Delete is consumed only when something is selected; otherwise the list handles the key as
  // usual.
  if (key->key() == Qt::Key_Delete && mods == Qt::NoModifier && !SelectedRows().empty()) {
    btnDeleteClick();
    return true;
  }
  if (key->key() == Qt::Key_Insert && mods == Qt::NoModifier) {
    btnAddClick();
    return true;
  }
  if (key->key() == Qt::Key_Up && mods == Qt::ControlModifier) {
    btnUpClick();
    return true;
  }
  if (key->key() == Qt::Key_Down && mods == Qt::ControlModifier) {
    btnDownClick();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

TfmItemsEditor::TfmItemsEditor(QWidget* owner, IDialogServices* services) : BrvDialog(owner, services) {
  setWindowTitle(tr("File selection editor"));
  auto* v = new QVBoxLayout(this);
  frmItems = new TfrmFilesList(Services(), this);
  v->addWidget(frmItems, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(mrOk); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });
  v->addWidget(buttons);
  resize(502, 339);
}

void TfmItemsEditor::showEvent(QShowEvent* event) {
  BrvDialog::showEvent(event);
  // Once the window exists the names can be shortened to the list's real width.
  QTimer::singleShot(0, frmItems, [this] { frmItems->RefreshView(); });
  // This direct call fills the rows at once with the width known now.
  frmItems->RefreshView();
}

bool EditFileList(IDialogServices& services, QWidget* owner, QLineEdit* edit, const FileDialogSpec& dialog,
                  const QString& caption) {
  TfmItemsEditor editor(owner, &services);
  // The edit text is split at ";", with double quotes around names that contain delimiters, as
  // described for EditFileList.
  editor.frmItems->Files.SetDelimitedText(U(edit->text()), u';', u'"');
  editor.frmItems->FileDialog = dialog;
  editor.frmItems->gbMain->setTitle(caption);
  if (services.RunModal(editor) != mrOk) return false;
  for (auto& item : editor.frmItems->Files.items) item.object = 0;
  edit->setText(Q(editor.frmItems->Files.DelimitedText(u';', u'"')));
  return true;
}

}  // namespace brv
