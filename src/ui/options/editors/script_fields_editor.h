#pragma once
// The selector of the Word field types the conversion renders through JavaScript: one row per
// selectable type with its check mark, and "(ALL)" on top.
#include "options/property.h"
#include "ui/common/brv_dialog.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace brv {

class TfmJavaScriptFields : public BrvDialog {
  Q_OBJECT
 public:
  TfmJavaScriptFields(QWidget* owner, IDialogServices* services, const WideStringList& fields);
  QTreeWidget* lvFields = nullptr;

  // The list as the rows say: one selectable entry per row after "(ALL)", in row order.
  void StoreRows(WideStringList& fields) const;

 private:
  void ItemChanged(QTreeWidgetItem* item, int column);
  bool updating_ = false;
};

// True when closed with OK; the list is then rebuilt from the rows (types that cannot be
// selected are not kept).
bool SelectJavaScriptFields(IDialogServices& services, QWidget* owner, WideStringList& fields);

}  // namespace brv
