#pragma once
// "Debug Log Settings": whether trace lines go to the system log and to a file, whether
// the file starts anew, and which file. The dialog edits a copy of the settings; the
// caller applies them on OK.
#include <QDialog>
#include <functional>
#include <optional>

#include "addin/interfaces/addin_windows.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brv::ui {

inline constexpr int kDebugLogHelpContext = 21;

class DebugLogSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  using Apply = std::function<std::optional<std::u16string>(const DebugLogSettings&)>;
  DebugLogSettingsDialog(const DebugLogSettings& settings, Apply apply, std::function<void(int)> help,
                         QWidget* parent = nullptr);

  DebugLogSettings settings() const;
  // "...": the file chooser, starting where the edit's name points.
  void choose_file();
  // "View...": opens the log file with the desktop.
  void view_log();
  void accept() override;

  // Replaces the file chooser and the desktop's opener (tests).
  std::function<QString(const QString& folder, const QString& name)> choose_for_tests;
  std::function<bool(const QString& file)> open_for_tests;

  QCheckBox* output_box() const { return output_; }
  QCheckBox* file_box() const { return to_file_; }
  QCheckBox* rewrite_box() const { return rewrite_; }
  QLineEdit* file_edit() const { return file_; }
  QPushButton* view_button() const { return view_; }
  QPushButton* browse_button() const { return browse_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void link_controls();

  QCheckBox* output_;
  QCheckBox* to_file_;
  QCheckBox* rewrite_;
  QLabel* file_label_;
  QLineEdit* file_;
  QPushButton* browse_;
  QPushButton* view_;
  Apply apply_;
  std::function<void(int)> help_;
};

}  // namespace brv::ui
