/*
 * Shows conversion log lines in a flat tree without a header and ties each caller item to the
 * newest line written for it. AddLine hands its work to OnWindowThread; links_ and each line's
 * UserRole data are kept in step so that only the newest line of an item holds the item's address.
 */
#include "ui/windows/log_views.h"

#include <QApplication>
#include <QStyle>

#include "ui/app/caption_translator.h"
#include "ui/windows/window_thread.h"

namespace brv::ui {

QIcon LogLineIcon(int image_index) {
  QStyle* style = QApplication::style();
  // Indexes 2 and 3 share the warning icon and 4 and 5 the error icon; an index outside 0-6 gives
  // an empty icon.
  switch (image_index) {
    case 0: return style->standardIcon(QStyle::SP_FileIcon);
    case 1: return style->standardIcon(QStyle::SP_DialogApplyButton);
    case 2: case 3: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case 4: case 5: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case 6: return style->standardIcon(QStyle::SP_DialogCancelButton);
    default: return {};
  }
}

// ---- The log ----

LogView::LogView(QWidget* parent) : QTreeWidget(parent) {
  MarkDataItems(this);  // log lines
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
    node->setIcon(0, LogLineIcon(image_index));
    if (item) {
      // The item's earlier line loses its link; the new one carries it.
      if (auto old = links_.find(item); old != links_.end()) old->second->setData(0, Qt::UserRole, QVariant());
      links_[item] = node;
      // The address is stored as an integer, so a line can be traced back to its item from the
      // view itself.
      node->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
    }
    // Each new line scrolls into view and becomes current, so the newest line is the one selected.
    scrollToItem(node);
    setCurrentItem(node);
  });
}

QTreeWidgetItem* LogView::line_of(const void* item) const {
  auto it = links_.find(item);
  return it == links_.end() ? nullptr : it->second;
}

}  // namespace brv::ui
