#pragma once
// The result viewer's list of result files and statistics: draws the statistics saver's
// nodes and offers their commands in a popup menu (open, browse or edit built in, edit
// outside, open the folder, restore the backup).
#include <QTreeWidget>
#include <functional>

namespace brv {

class TStatisticsSaver;
struct TStatNode;

class TStatTreeView : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TStatTreeView(QWidget* parent = nullptr);
  ~TStatTreeView() override;

  // Shows the saver's nodes; attaching the saver already attached does nothing.
  void AttachTreeView(TStatisticsSaver* saver, bool show_built_in_commands, bool show_restore);
  void DetachTreeView();
  // Draws the saver's nodes again (after it showed other statistics).
  void Rebuild();

  TStatNode* FocusedNode() const;
  TStatNode* NodeOf(const QTreeWidgetItem* item) const;
  QTreeWidgetItem* ItemOf(const TStatNode* node) const;
  // The focused item changed (set by the view controller).
  std::function<void(TStatNode*)> OnFocusChanged;

 private:
  void AddNodes(QTreeWidgetItem* parent_item, TStatNode& node);
  void Popup(const QPoint& pos);

  TStatisticsSaver* saver_ = nullptr;
  bool built_in_ = false;
  bool restore_ = false;
};

}  // namespace brv
