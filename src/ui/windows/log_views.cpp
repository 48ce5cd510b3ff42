#include "ui/windows/log_views.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>

#include "ui/windows/window_thread.h"

namespace brv::ui {

QIcon NodeIcon(int image_index, const QString& file) {
  QStyle* style = QApplication::style();
  switch (image_index) {
    case 0: return style->standardIcon(QStyle::SP_FileIcon);
    case 1: return style->standardIcon(QStyle::SP_DialogApplyButton);
    case 2: case 3: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case 4: case 5: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case 6: return style->standardIcon(QStyle::SP_DialogCancelButton);
    case 7: {
      static QFileIconProvider provider;
      return provider.icon(QFileInfo(file));
    }
    default: return {};
  }
}

// ---- The log ----

LogView::LogView(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("lvConversionLog"));
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setUniformRowHeights(false);
  setWordWrap(true);
}

void LogView::AddLine(const std::u16string& line, int image_index, const void* item) {
  OnWindowThread([&] {
    auto* node = new QTreeWidgetItem(this);
    node->setText(0, Q(line));
    node->setIcon(0, NodeIcon(image_index, {}));
    if (item) {
      // The item's earlier line loses its link; the new one carries it.
      if (auto old = links_.find(item); old != links_.end()) old->second->setData(0, Qt::UserRole, QVariant());
      links_[item] = node;
      node->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
    }
    scrollToItem(node);
    setCurrentItem(node);
  });
}

QTreeWidgetItem* LogView::line_of(const void* item) const {
  auto it = links_.find(item);
  return it == links_.end() ? nullptr : it->second;
}

// ---- The statistics ----

StatisticsView::StatisticsView(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("vtStatistics"));
  setHeaderHidden(true);
  setUniformRowHeights(false);
  setContextMenuPolicy(Qt::CustomContextMenu);
}

StatisticsView::~StatisticsView() { detach(); }

void StatisticsView::attach(TStatisticsSaver* saver, bool show_built_in_commands, bool show_restore) {
  if (saver_ == saver) return;
  detach();
  saver_ = saver;
  built_in_ = show_built_in_commands;
  restore_ = show_restore;
  if (!saver_->MessageBox) {
    saver_->MessageBox = [this](const std::u16string& text, bool error) {
      if (error) QMessageBox::critical(this, QStringLiteral("Brenvolta"), Q(text));
      else QMessageBox::information(this, QStringLiteral("Brenvolta"), Q(text));
    };
  }
  if (!menu_) {
    menu_ = new QMenu(this);
    const std::pair<MenuItem, QString> items[] = {
        {miOpen, tr("Open")},
        {miBrowse, tr("Open in the Built-In Browser")},
        {miOpenFolder, tr("Open Containing Folder")},
        {miSeparator, QString()},
        {miEditExternal, tr("Edit HTML in the External Editor")},
        {miEditBuiltIn, tr("Edit in the Built-In Editor")},
        {miRestore, tr("Restore")},
    };
    for (const auto& [id, caption] : items) {
      if (id == miSeparator) {
        menu_->addSeparator();
        continue;
      }
      QAction* a = menu_->addAction(caption);
      connect(a, &QAction::triggered, this, [this, id = id] { run(id); });
    }
    menu_->setDefaultAction(menu_->actions().first());
    connect(menu_, &QMenu::aboutToShow, this, &StatisticsView::update_menu);
  }
  QList<QAction*> actions = menu_->actions();
  actions[miBrowse]->setVisible(built_in_);
  actions[miEditExternal]->setVisible(built_in_);
  actions[miEditBuiltIn]->setVisible(built_in_);
  actions[miRestore]->setVisible(restore_);
  connect(this, &QTreeWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { menu_->popup(viewport()->mapToGlobal(at)); });
  connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { open_leaf(item); });
  rebuild();
}

void StatisticsView::detach() {
  if (!saver_) return;
  disconnect(this, &QTreeWidget::customContextMenuRequested, nullptr, nullptr);
  disconnect(this, &QTreeWidget::itemDoubleClicked, nullptr, nullptr);
  clear();
  nodes_.clear();
  saver_ = nullptr;
}

void StatisticsView::show_statistics(const void* item, TStatistics* statistics, const std::u16string& input_file_name,
                                     bool update) {
  if (!saver_) return;
  OnWindowThread([&] {
    saver_->ShowStatistics(item, statistics, input_file_name, update);
    rebuild();
  });
}

void StatisticsView::rebuild() {
  setUpdatesEnabled(false);
  clear();
  nodes_.clear();
  if (!saver_) {
    setUpdatesEnabled(true);
    return;
  }
  QTreeWidgetItem* newest = nullptr;
  std::function<void(TStatNode&, QTreeWidgetItem*)> add = [&](TStatNode& node, QTreeWidgetItem* parent) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, Q(TStatisticsSaver::NodeText(node)));
    item->setIcon(0, NodeIcon(TStatisticsSaver::NodeImage(node), Q(node.Data.FileName)));
    nodes_[item] = &node;
    newest = item;
    for (auto& child : node.Children) add(*child, item);
    item->setExpanded(node.Expanded);
  };
  for (auto& root : saver_->Roots()) {
    add(*root, nullptr);
    if (auto* top = topLevelItem(topLevelItemCount() - 1)) top->setExpanded(true);
  }
  setUpdatesEnabled(true);
  if (topLevelItemCount() > 0) scrollToItem(topLevelItem(0));
  (void)newest;
}

TStatNode* StatisticsView::node_of(const QTreeWidgetItem* item) const {
  auto it = nodes_.find(item);
  return it == nodes_.end() ? nullptr : it->second;
}

TStatNode* StatisticsView::first_selected() const {
  const QList<QTreeWidgetItem*> selected = selectedItems();
  if (!selected.isEmpty()) return node_of(selected.first());
  return node_of(currentItem());
}

void StatisticsView::update_menu() {
  if (!menu_) return;
  const QList<QAction*> actions = menu_->actions();
  TStatNode* node = first_selected();
  TStatisticsSaver::MenuState state{};
  if (node && saver_) state = saver_->MenuStateFor(*node);
  actions[miOpen]->setEnabled(state.Open);
  actions[miBrowse]->setEnabled(state.Browse);
  actions[miOpenFolder]->setEnabled(state.OpenFolder);
  actions[miEditExternal]->setEnabled(state.EditExternal);
  actions[miEditBuiltIn]->setEnabled(state.EditBuiltIn);
  actions[miRestore]->setEnabled(state.Restore);
}

void StatisticsView::run(MenuItem command) {
  TStatNode* node = first_selected();
  if (!node || !saver_) return;
  switch (command) {
    case miOpen: saver_->OpenNodeFile(*node); break;
    case miBrowse: saver_->BrowseNodeFile(*node); break;
    case miOpenFolder: saver_->OpenContainingFolder(*node); break;
    case miEditExternal: saver_->EditInExternalEditor(*node); break;
    case miEditBuiltIn: saver_->EditNodeFile(*node); break;
    case miRestore: saver_->RestoreBackup(*node); break;
    case miSeparator: break;
  }
}

void StatisticsView::open_leaf(QTreeWidgetItem* item) {
  TStatNode* node = node_of(item);
  // Double-click and Enter open a file line; a line with children only folds.
  if (saver_ && node && node->Children.empty()) saver_->OpenNodeFile(*node);
}

void StatisticsView::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && saver_) {
    open_leaf(currentItem());
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

}  // namespace brv::ui
