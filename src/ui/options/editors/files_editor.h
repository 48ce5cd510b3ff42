#pragma once
// The file selection editor: a list of files kept in one edit box as ";"-delimited text (the
// style sheets a conversion includes or links), edited as a list with the files' icons.
#include <QWidget>

#include "options/property.h"
#include "ui/common/brv_dialog.h"

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace brv {

class TfrmFilesList : public QWidget {
  Q_OBJECT
 public:
  TfrmFilesList(IDialogServices& services, QWidget* parent = nullptr);

  WideStringList Files;  // item objects cache each file's icon (0: not looked up yet)
  FileDialogSpec FileDialog;

  void RefreshView();
  std::vector<int> SelectedRows() const;
  void SelectRows(const std::vector<int>& rows, int focused);

  void btnAddClick();
  void btnDeleteClick();
  void btnUpClick();
  void btnDownClick();

  QGroupBox* gbMain = nullptr;
  QListWidget* lvItems = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnDelete = nullptr;
  QPushButton* btnUp = nullptr;
  QPushButton* btnDown = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SelectionChanged();
  void FillRows();
  IDialogServices& services_;
  int refreshing_ = 0;
};

class TfmItemsEditor : public BrvDialog {
  Q_OBJECT
 public:
  TfmItemsEditor(QWidget* owner, IDialogServices* services);
  TfrmFilesList* frmItems = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

// Edits the ";"-delimited list in Edit (names with blanks, ";" or quotes in double quotes);
// on OK the list goes back into Edit. True on OK.
bool EditFileList(IDialogServices& services, QWidget* owner, QLineEdit* edit, const FileDialogSpec& dialog,
                  const QString& caption);

}  // namespace brv
