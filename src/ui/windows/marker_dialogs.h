#pragma once
// The filename-marker dialogs: the insert dialog asks for the file name of a new
// marker (OK only with a name); the select dialog lists the markers found, by kind, so
// that the user can go to one.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "addin/interfaces/addin_windows.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace brv::ui {

// Opens the help at a help context.
using HelpRequest = std::function<void(int help_context)>;
inline constexpr int kMarkerHelpContext = 26;

class InsertFieldEditor : public QDialog {
  Q_OBJECT

 public:
  InsertFieldEditor(int kind, const QString& value, bool kind_enabled, HelpRequest help, QWidget* parent = nullptr);
  int kind() const;
  QString value() const;
  QLineEdit* content_edit() const { return content_; }
  QPushButton* ok_button() const { return ok_; }

  void accept() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QComboBox* kind_;
  QLineEdit* content_;
  QPushButton* ok_;
  HelpRequest help_;
};

class SelectFieldEditor : public QDialog {
  Q_OBJECT

 public:
  SelectFieldEditor(const std::vector<FilenameMarker>& markers, int kind, bool kind_enabled, HelpRequest help,
                    QWidget* parent = nullptr);
  // The index of the chosen marker in the list given; -1 when no line was chosen.
  int chosen() const { return chosen_; }
  QListWidget* list() const { return list_; }

  void accept() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void fill();
  bool take_selected();

  const std::vector<FilenameMarker>& markers_;
  QComboBox* kind_;
  QListWidget* list_;
  HelpRequest help_;
  int chosen_ = -1;
};

// The two dialogs shown modally; True on OK.
bool AskFilenameMarker(QWidget* parent, int& kind, std::u16string& value, bool kind_enabled, HelpRequest help);
bool SelectFilenameMarker(QWidget* parent, const std::vector<FilenameMarker>& markers, int kind, bool kind_enabled,
                          int& chosen, HelpRequest help);

}  // namespace brv::ui
