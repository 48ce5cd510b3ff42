#pragma once
// The conversion log's view: one line per message of TConversionLogger, the newest
// selected, each linked to the item it belongs to. (The statistics tree of a conversion is
// the result viewer's TStatTreeView.)
#include <QTreeWidget>
#include <map>

#include "services/conversion_log.h"


namespace brv::ui {

// The picture of a log line's image index (0-6 result states, 3 problem, 4 error, 8 none).
QIcon LogLineIcon(int image_index);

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

}  // namespace brv::ui
