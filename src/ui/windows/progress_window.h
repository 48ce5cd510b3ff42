#pragma once
// The progress window of a conversion or a search (TProgressForm): stage and overall
// progress with their percentages, elapsed and remaining time, the input and output
// file, a header line, and the buttons Abort, Pause/Run, Skip and Minimize. The
// buttons act on the request events through the sink's control; the window never
// closes by itself (its close box asks whether to abort).
#include <QDialog>
#include <QPointer>
#include <memory>

#include "services/local_progress.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSystemTrayIcon;

namespace brv::ui {

class ProgressWindow : public QDialog {
  Q_OBJECT

 public:
  explicit ProgressWindow(IProgressControl& control, QWidget* parent = nullptr);

  void refresh(const ProgressDisplay& display);
  void show_files(const QString& input, const QString& output);
  void show_header(const QString& header);
  void set_layout(bool show_overall, const QString& input_caption, const QString& output_caption);
  void set_buttons_enabled(bool enabled);
  // Yes (6) or No (7), asked over this window.
  int ask_yes_no(const QString& text);
  // 6 Yes, 7 No, 10 Yes to All, 9 No to All, 3 Abort, 2 Cancel.
  int ask_batch(const QString& text);
  // The window as shown now, for tests.
  QString input_text() const;
  QString output_text() const;

  // The buttons' handlers.
  void abort_clicked();
  void pause_clicked();
  void skip_clicked();
  void minimize_clicked();
  void restore_from_tray();

  // Answers the Abort question without asking (tests); empty asks the user.
  std::function<int(const QString& text)> question_for_tests;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show_file_labels();
  int ask(const QString& text, const QString& caption);
  // The pause button, the caption and the hint line say whether the conversion is paused.
  void show_pause_state();

  IProgressControl& control_;
  QString input_, output_;
  QString caption_, hint_text_;  // as reported, without the pause note
  QLabel* header_;
  QLabel* input_caption_;
  QLabel* input_label_;
  QLabel* output_caption_;
  QLabel* output_label_;
  QLabel* elapsed_;
  QLabel* time_left_;
  QLabel* overall_label_;
  QProgressBar* overall_;
  QLabel* current_action_;
  QProgressBar* current_;
  QLabel* hint_;
  QPushButton* minimize_;
  QPushButton* pause_;
  QPushButton* skip_;
  QPushButton* abort_;
  QPointer<QSystemTrayIcon> tray_;
};

// The window as the sink's view; every call is carried to the window's thread.
class QtProgressView : public IProgressView {
 public:
  explicit QtProgressView(IProgressControl& control);
  ~QtProgressView() override;

  void Show(bool modal) override;
  void Close() override;
  void Refresh(const ProgressDisplay& display) override;
  void ShowFiles(const std::u16string& input, const std::u16string& output) override;
  void ShowHeader(const std::u16string& header) override;
  int AskYesNo(const std::u16string& text) override;
  int AskBatch(const std::u16string& text) override;
  void SetButtonsEnabled(bool enabled) override;
  void SetLayout(bool show_overall, const std::u16string& input_caption, const std::u16string& output_caption) override;

  ProgressWindow* window() const { return window_; }

 private:
  QPointer<ProgressWindow> window_;
};

}  // namespace brv::ui
