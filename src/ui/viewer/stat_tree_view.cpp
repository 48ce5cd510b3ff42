/*
 * Shows a statistics saver's tree of nodes in a one-column tree widget and turns the user's
 * actions into calls back into that saver. Rebuild walks the saver's roots, and AddNodes recurses
 * through their children. Each item stores its node's address, so NodeOf and ItemOf can map
 * between items and nodes without a separate table. Focus changes go out through OnFocusChanged,
 * activating a leaf opens its file, and the right-click menu asks the saver which commands apply
 * before running them. Because the items hold raw node addresses, the tree has to be rebuilt or
 * detached whenever the saver replaces its nodes.
 */
#include "ui/viewer/stat_tree_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

#include "services/statistics_tree.h"
#include "ui/app/caption_translator.h"

namespace brv {

namespace {

// The item data role under which each item keeps its TStatNode's address as a void*.
constexpr int kNodeRole = Qt::UserRole + 1;

}  // namespace

TStatTreeView::TStatTreeView(QWidget* parent) : QTreeWidget(parent) {
  MarkDataItems(this);  // statistics: texts already in the current language, names and numbers
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { Popup(p); });
  // The item can be null, for example when clear() runs outside Rebuild, so OnFocusChanged must
  // accept a null node.
  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (OnFocusChanged) OnFocusChanged(NodeOf(item));
  });
  connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    TStatNode* node = NodeOf(item);
    // Only leaves, meaning nodes without children, are opened on activation; nodes with children
    // are left to the tree's own expand and collapse.
    if (saver_ && node && node->Children.empty()) saver_->OpenNodeFile(*node);
  });
}

TStatTreeView::~TStatTreeView() = default;

void TStatTreeView::AttachTreeView(TStatisticsSaver* saver, bool show_built_in_commands, bool show_restore) {
  // Attaching the same saver again returns here, so new values for the two flags are not applied
  // on that call.
  if (saver_ == saver) return;
  saver_ = saver;
  built_in_ = show_built_in_commands;
  restore_ = show_restore;
  Rebuild();
}

void TStatTreeView::DetachTreeView() {
  // Signals are not blocked here, so clearing the current item reports a null node through
  // OnFocusChanged.
  clear();
  saver_ = nullptr;
}

void TStatTreeView::Rebuild() {
  // Signals are blocked so that clearing and refilling the tree does not report each passing
  // current item as a focus change. The previous blocked state is restored afterwards rather than
  // forced back on.
  const bool blocked = blockSignals(true);
  clear();
  if (saver_)
    for (auto& root : saver_->Roots()) AddNodes(nullptr, *root);
  blockSignals(blocked);
}

void TStatTreeView::AddNodes(QTreeWidgetItem* parent_item, TStatNode& node) {
  // Nodes without a parent item become top-level items of this widget.
  auto* item = parent_item ? new QTreeWidgetItem(parent_item) : new QTreeWidgetItem(this);
  item->setText(0, QString::fromStdU16String(TStatisticsSaver::NodeText(node)));
  item->setData(0, kNodeRole, QVariant::fromValue(static_cast<void*>(&node)));
  for (auto& child : node.Children) AddNodes(item, *child);
  // The saved expansion state is applied after the children have been added.
  item->setExpanded(node.Expanded);
}

TStatNode* TStatTreeView::NodeOf(const QTreeWidgetItem* item) const {
  // A null item yields a null node, and so does an item whose role data was never set.
  return item ? static_cast<TStatNode*>(item->data(0, kNodeRole).value<void*>()) : nullptr;
}

QTreeWidgetItem* TStatTreeView::ItemOf(const TStatNode* node) const {
  // A linear scan over every item, so each call costs time in proportion to the tree's size. The
  // const_cast is needed because the iterator takes a non-const tree.
  for (QTreeWidgetItemIterator it(const_cast<TStatTreeView*>(this)); *it; ++it)
    if (NodeOf(*it) == node) return *it;
  return nullptr;
}

TStatNode* TStatTreeView::FocusedNode() const { return NodeOf(currentItem()); }

void TStatTreeView::Popup(const QPoint& pos) {
  TStatNode* node = NodeOf(itemAt(pos));
  // Right-clicking empty space, or clicking while no saver is attached, shows no menu.
  if (!saver_ || !node) return;
  const auto state = saver_->MenuStateFor(*node);
  QMenu menu(this);
  // Commands whose visible flag is false are not added at all, while enabled only greys an entry
  // out. Each action calls the saver stored in saver_ at the moment it fires.
  auto add = [&](const QString& text, bool visible, bool enabled, auto&& command) {
    if (!visible) return;
    QAction* a = menu.addAction(text);
    a->setEnabled(enabled);
    connect(a, &QAction::triggered, this, [this, node, command] { command(*saver_, *node); });
  };
  add(tr("Open"), true, state.Open, [](TStatisticsSaver& s, TStatNode& n) { s.OpenNodeFile(n); });
  add(tr("Open in the Built-In Browser"), built_in_, state.Browse,
      [](TStatisticsSaver& s, TStatNode& n) { s.BrowseNodeFile(n); });
  add(tr("Open Containing Folder"), true, state.OpenFolder,
      [](TStatisticsSaver& s, TStatNode& n) { s.OpenContainingFolder(n); });
  menu.addSeparator();
  add(tr("Edit HTML in the External Editor"), built_in_, state.EditExternal,
      [](TStatisticsSaver& s, TStatNode& n) { s.EditInExternalEditor(n); });
  add(tr("Edit in the Built-In Editor"), built_in_, state.EditBuiltIn,
      [](TStatisticsSaver& s, TStatNode& n) { s.EditNodeFile(n); });
  add(tr("Restore"), restore_, state.Restore, [](TStatisticsSaver& s, TStatNode& n) { s.RestoreBackup(n); });
  // The first action added becomes the default. That is always Open, because it is added with
  // visible set to true.
  if (!menu.actions().isEmpty()) menu.setDefaultAction(menu.actions().first());
  // itemAt works in viewport coordinates, so the position is mapped to global coordinates through
  // the viewport.
  menu.exec(viewport()->mapToGlobal(pos));
}

}  // namespace brv
