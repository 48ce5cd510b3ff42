#pragma once
// The conversion log's view (one line per message, newest selected) and the statistics
// tree of a conversion with its popup menu (open, browse, open folder, edit, restore).
// Both draw what the services keep: TConversionLogger's lines and TStatisticsSaver's
// nodes.
#include <QTreeWidget>
#include <map>

#include "services/conversion_log.h"
#include "services/statistics_tree.h"

class QMenu;

namespace brv::ui {

// The picture of a node's image index (0-6 result states, 3 problem, 4 error, 7 the
// file's own icon, 8 none).
QIcon NodeIcon(int image_index, const QString& file);

class LogView : public QTreeWidget, public ILogView {
  Q_OBJECT

 public:
  explicit LogView(QWidget* parent = nullptr);
  // Any thread: the line is added on the window thread.
  void AddLine(const std::u16string& line, int image_index, const void* item) override;
  // The line that belongs to an item (its newest), or null.
  QTreeWidgetItem* line_of(const void* item) const;

 private:
  std::map<const void*, QTreeWidgetItem*> links_;
};

class StatisticsView : public QTreeWidget {
  Q_OBJECT

 public:
  enum MenuItem { miOpen, miBrowse, miOpenFolder, miSeparator, miEditExternal, miEditBuiltIn, miRestore };

  explicit StatisticsView(QWidget* parent = nullptr);
  ~StatisticsView() override;

  // Attaching the saver already attached does nothing.
  void attach(TStatisticsSaver* saver, bool show_built_in_commands, bool show_restore);
  void detach();
  TStatisticsSaver* saver() const { return saver_; }
  // The saver's ShowStatistics, then the tree drawn again from its nodes.
  void show_statistics(const void* item, TStatistics* statistics, const std::u16string& input_file_name, bool update);

  QMenu* popup_menu() const { return menu_; }
  // The menu's state for the first selected node, as it is when it pops up.
  void update_menu();
  TStatNode* node_of(const QTreeWidgetItem* item) const;
  TStatNode* first_selected() const;
  // Runs a menu command on the first selected node.
  void run(MenuItem command);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void rebuild();
  void open_leaf(QTreeWidgetItem* item);

  TStatisticsSaver* saver_ = nullptr;
  QMenu* menu_ = nullptr;
  std::map<const QTreeWidgetItem*, TStatNode*> nodes_;
  bool built_in_ = false, restore_ = false;
};

}  // namespace brv::ui
