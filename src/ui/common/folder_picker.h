#pragma once
// The folder chooser of the dialogs.
#include <QString>

#include "ui/common/dialog_services.h"

namespace brv {

// True when a folder was chosen; then Folder holds its path. Folder is emptied first.
inline bool SelectFolder(IDialogServices& services, QWidget* owner, const QString& title, QString& folder,
                         bool allow_new_folder, const QString& initial_folder) {
  folder.clear();
  std::optional<QString> chosen = services.SelectFolder(owner, title, allow_new_folder, initial_folder);
  if (!chosen || chosen->isEmpty()) return false;
  folder = *chosen;
  return true;
}

}  // namespace brv
