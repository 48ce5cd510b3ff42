/*
 * Shows the progress of a long conversion or search in a dialog, and lets any thread drive that
 * dialog. QtProgressView creates its ProgressWindow on the window thread and forwards every call
 * through OnWindowThread. That call runs the lambda at once when already on that thread; otherwise
 * it queues the lambda there and blocks until it is done. Once the window is gone, each call does
 * nothing, and the two questions return a fixed default. ProgressWindow shows what refresh,
 * show_files and show_header report. Its buttons act through the IProgressControl it holds by
 * reference. The close box, Escape and the Abort button all lead to the same abort question, so
 * the dialog never dismisses itself.
 */
#include "ui/windows/progress_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <cmath>

#include "platform/app_data.h"
#include "platform/message_box.h"
#include "ui/app/caption_translator.h"
#include "ui/common/batch_dialog.h"
#include "ui/windows/window_thread.h"

namespace brv::ui {

namespace {

// Returns the label it was given, so a new label can be created and made bold in a single
// expression.
QLabel* Bold(QLabel* label) {
  QFont f = label->font();
  f.setBold(true);
  label->setFont(f);
  return label;
}

// A file name cut in its middle to fit the label; web addresses are shown whole.
QString Fitted(const QString& name, const QLabel* label) {
  if (name.startsWith(QStringLiteral("http:"), Qt::CaseInsensitive)) return name;
  const int width = std::max(80, label->width() - 4);
  return label->fontMetrics().elidedText(name, Qt::ElideMiddle, width);
}

}  // namespace

// Builds a grid inside a group box one row at a time; row++ moves to the next row only after the
// last widget of a row is placed. The two time values share one row across all four columns.
ProgressWindow::ProgressWindow(IProgressControl& control, QWidget* parent) : QDialog(parent), control_(control) {
  MarkAddInWindow(this);
  setObjectName(QStringLiteral("ProgressForm"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setCursor(Qt::BusyCursor);

  auto* box = new QGroupBox(this);
  box->setObjectName(QStringLiteral("gbControls"));
  auto* grid = new QGridLayout(box);
  int row = 0;
  header_ = Bold(new QLabel(box));
  header_->setObjectName(QStringLiteral("lbHeader"));
  grid->addWidget(header_, row++, 0, 1, 4);
  input_caption_ = new QLabel(M("sInputFile"), box);
  input_label_ = new QLabel(box);
  input_label_->setObjectName(QStringLiteral("lbInputFile"));
  grid->addWidget(input_caption_, row, 0);
  grid->addWidget(input_label_, row++, 1, 1, 3);
  output_caption_ = new QLabel(M("sOutputFile"), box);
  output_label_ = new QLabel(box);
  output_label_->setObjectName(QStringLiteral("lbOutputFile"));
  // Both file labels are watched so that eventFilter can re-elide the names whenever a label
  // changes size.
  input_label_->installEventFilter(this);
  output_label_->installEventFilter(this);
  grid->addWidget(output_caption_, row, 0);
  grid->addWidget(output_label_, row++, 1, 1, 3);
  elapsed_ = new QLabel(box);
  elapsed_->setObjectName(QStringLiteral("lbElapsedTime"));
  time_left_ = new QLabel(box);
  time_left_->setObjectName(QStringLiteral("lbTimeLeft"));
  grid->addWidget(new QLabel(tr("Elapsed time"), box), row, 0);
  grid->addWidget(elapsed_, row, 1);
  grid->addWidget(new QLabel(tr("Estimated time left"), box), row, 2);
  grid->addWidget(time_left_, row++, 3);
  overall_label_ = new QLabel(M("sOverallProgress"), box);
  overall_label_->setObjectName(QStringLiteral("lbOverall"));
  grid->addWidget(overall_label_, row++, 0, 1, 4);
  overall_ = new QProgressBar(box);
  overall_->setObjectName(QStringLiteral("pgOverall"));
  overall_->setRange(0, 100);
  grid->addWidget(overall_, row++, 0, 1, 4);
  auto* action_row = new QHBoxLayout;
  action_row->addWidget(new QLabel(tr("Current action:"), box));
  current_action_ = Bold(new QLabel(box));
  current_action_->setObjectName(QStringLiteral("lbCurAction"));
  action_row->addWidget(current_action_, 1);
  grid->addLayout(action_row, row++, 0, 1, 4);
  current_ = new QProgressBar(box);
  current_->setObjectName(QStringLiteral("pgCurAction"));
  current_->setRange(0, 100);
  grid->addWidget(current_, row++, 0, 1, 4);
  hint_ = new QLabel(box);
  hint_->setObjectName(QStringLiteral("lbHint"));
  hint_->setAlignment(Qt::AlignHCenter);
  grid->addWidget(hint_, row++, 0, 1, 4);
  // The spare width goes to columns 1 and 3, where the file names and the two time values sit.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  minimize_ = new QPushButton(tr("&Minimize to Tray"), this);
  minimize_->setObjectName(QStringLiteral("sbtnMinimizeToTray"));
  pause_ = new QPushButton(tr("&Pause/Run"), this);
  pause_->setObjectName(QStringLiteral("sbtnPause"));
  pause_->setCheckable(true);
  skip_ = new QPushButton(tr("&Skip"), this);
  skip_->setObjectName(QStringLiteral("sbtnSkipThisFile"));
  abort_ = new QPushButton(tr("&Abort"), this);
  abort_->setObjectName(QStringLiteral("btnAbort"));
  abort_->setDefault(true);
  // Every button first loses auto-default so that focus alone does not make it answer Enter. Then
  // Abort alone gets it back, so Enter goes to abort_clicked, which still asks before doing
  // anything.
  for (QPushButton* b : {minimize_, pause_, skip_, abort_}) b->setAutoDefault(false);
  abort_->setAutoDefault(true);
  connect(minimize_, &QPushButton::clicked, this, &ProgressWindow::minimize_clicked);
  connect(pause_, &QPushButton::clicked, this, &ProgressWindow::pause_clicked);
  connect(skip_, &QPushButton::clicked, this, &ProgressWindow::skip_clicked);
  connect(abort_, &QPushButton::clicked, this, &ProgressWindow::abort_clicked);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(minimize_);
  buttons->addStretch();
  buttons->addWidget(pause_);
  buttons->addWidget(skip_);
  buttons->addWidget(abort_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(box);
  layout->addLayout(buttons);
  resize(487, 300);
  // The reported caption is kept apart from the title actually shown, so that show_pause_state can
  // add or drop the pause note without piling notes up.
  caption_ = M("sDHTConvProgress");
  setWindowTitle(caption_);
}

void ProgressWindow::refresh(const ProgressDisplay& d) {
  // Both percentages are clamped to 0..100 and rounded: 99.6 shows 100, -3 shows 0 and 150.2 shows
  // 100.
  current_->setValue(static_cast<int>(std::lround(std::clamp(d.StagePosition, 0.0f, 100.0f))));
  current_action_->setText(Q(d.CurrentAction));
  overall_->setValue(static_cast<int>(std::lround(std::clamp(d.Overall, 0.0f, 100.0f))));
  overall_label_->setText(Q(d.OverallText));
  // The caption and hint are only stored here; show_pause_state decides whether they or the pause
  // texts are shown.
  caption_ = Q(d.WindowCaption);
  elapsed_->setText(Q(d.Elapsed));
  time_left_->setText(Q(d.TimeLeft));
  hint_text_ = Q(d.Hint);
  show_pause_state();
}

void ProgressWindow::show_pause_state() {
  // The paused state is read from the control on every call rather than cached, so the checked
  // button always matches the control, even after the user's own click toggled it.
  const bool paused = control_.Paused();
  pause_->setChecked(paused);
  // Texts of a state: translated when they are shown, as the window's own were.
  setWindowTitle(paused ? caption_ + QStringLiteral(" - ") + TrCaption(QStringLiteral("Paused")) : caption_);
  // While the window sits in the tray, the icon's tooltip is the only place the title is visible,
  // so it follows every change.
  if (tray_) tray_->setToolTip(windowTitle());
  hint_->setText(paused ? TrCaption(QStringLiteral("Paused: press Pause/Run to go on")) : hint_text_);
}

void ProgressWindow::show_files(const QString& input, const QString& output) {
  // The full names are kept because the labels show only an elided form; they are re-fitted on
  // resize and shown whole as tooltips.
  input_ = input;
  output_ = output;
  show_file_labels();
}

void ProgressWindow::show_file_labels() {
  input_label_->setText(Fitted(input_, input_label_));
  input_label_->setToolTip(input_);
  output_label_->setText(Fitted(output_, output_label_));
  output_label_->setToolTip(output_);
}

// Only resizes of the two file labels are acted on; every event is still passed on to QDialog.
bool ProgressWindow::eventFilter(QObject* watched, QEvent* event) {
  // The file names are fitted to their labels whenever those change size.
  if (event->type() == QEvent::Resize && (watched == input_label_ || watched == output_label_)) show_file_labels();
  return QDialog::eventFilter(watched, event);
}

// These return the elided text as shown, not the full names given to show_files.
QString ProgressWindow::input_text() const { return input_label_->text(); }
QString ProgressWindow::output_text() const { return output_label_->text(); }

void ProgressWindow::show_header(const QString& header) {
  header_->setText(header);
  // An empty header hides the line, so it takes no room in the grid.
  header_->setVisible(!header.isEmpty());
}

void ProgressWindow::set_layout(bool show_overall, const QString& input_caption, const QString& output_caption) {
  overall_label_->setVisible(show_overall);
  overall_->setVisible(show_overall);
  input_caption_->setText(input_caption);
  output_caption_->setText(output_caption);
  // Hiding or showing the overall bar changes the height the dialog needs, so the size is
  // recomputed.
  adjustSize();
}

// Minimize stays enabled, so the window can still go to the tray after an abort has disabled the
// other buttons.
void ProgressWindow::set_buttons_enabled(bool enabled) {
  abort_->setEnabled(enabled);
  pause_->setEnabled(enabled);
  skip_->setEnabled(enabled);
}

int ProgressWindow::ask(const QString& text, const QString& caption) {
  // The test hook answers at once, without restoring the window or showing any box.
  if (question_for_tests) return question_for_tests(text);
  // A question asked while the window is in the tray would otherwise be invisible behind a hidden
  // parent.
  restore_from_tray();
  // A conversion's question may quote a file name: shown as written, not as rich text.
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, this);
  // No is the default so that a stray Enter does not confirm.
  box.setDefaultButton(QMessageBox::No);
  box.setTextFormat(Qt::PlainText);
  // Any result other than Yes, including dismissing the box, is reported as No.
  return box.exec() == QMessageBox::Yes ? kIdYes : kIdNo;
}

int ProgressWindow::ask_yes_no(const QString& text) {
  // The caption falls back to a fixed name when no global app data has been set.
  return ask(text, GlobalAppData ? Q(GlobalAppData->ProductName) : QStringLiteral("Brenvolta"));
}

// Returns the batch dialog's exec result unchanged; the meanings of its values are listed in the
// comment above.
int ProgressWindow::ask_batch(const QString& text) {
  if (question_for_tests) return question_for_tests(text);
  restore_from_tray();
  // The batch question box: Yes, No, Yes to All, No to All and Abort, No first; it must be
  // answered. Its modal results are the answers (6, 7, 10, 9, 3).
  TfmBatchDialog box(this);
  box.setWindowTitle(GlobalAppData ? Q(GlobalAppData->ProductName) : QStringLiteral("Brenvolta"));
  box.SetMessageText(text);
  return box.exec();
}

// The check matters because the method is public and reached from several paths. Once an abort is
// confirmed the buttons are disabled, so later clicks, close boxes or Escape presses do nothing.
void ProgressWindow::abort_clicked() {
  if (!abort_->isEnabled()) return;
  // 6 is Yes. Any other answer, including one from the test hook, leaves the run going.
  if (ask(M("sAbortProcessPrompt"), M("sAbortingProcess")) != 6) return;
  // The buttons are disabled only after the control has been told, so the user cannot pause or
  // skip a run that is already being aborted.
  control_.AbortConfirmed();
  set_buttons_enabled(false);
}

// The checkable button toggles itself when clicked; show_pause_state then resets it to the
// control's actual state.
void ProgressWindow::pause_clicked() {
  control_.TogglePause();
  show_pause_state();
}

// After a skip, the control decides whether abort, pause and skip remain usable.
void ProgressWindow::skip_clicked() {
  control_.SkipRequested();
  show_pause_state();
  set_buttons_enabled(control_.AbortEnabled());
}

// The tray icon is created once and kept as a child of the window. It uses the window's icon, or
// the application's icon when the window has none.
void ProgressWindow::minimize_clicked() {
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    if (!tray_) {
      tray_ = new QSystemTrayIcon(windowIcon().isNull() ? QApplication::windowIcon() : windowIcon(), this);
      auto* menu = new QMenu(this);
      menu->addAction(M("sMenuRestore"), this, &ProgressWindow::restore_from_tray);
      tray_->setContextMenu(menu);
      // Only a double-click restores the window; other activations do nothing besides what the
      // context menu offers.
      connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick) restore_from_tray();
      });
    }
    tray_->setToolTip(windowTitle());
    tray_->show();
    // The window is hidden rather than minimised, so only the tray icon remains visible until
    // restore_from_tray.
    hide();
    return;
  }
  // No notification area on this desktop: the window is minimised instead.
  showMinimized();
}

// showNormal is called only for a hidden or minimised window, so restoring a window that is
// already visible does not change its size.
void ProgressWindow::restore_from_tray() {
  if (tray_) tray_->hide();
  if (!isVisible() || isMinimized()) showNormal();
  raise();
  activateWindow();
}

// The event is always ignored, so the window stays open. While abort is enabled, the close box
// only asks the abort question.
void ProgressWindow::closeEvent(QCloseEvent* event) {
  // The window never closes by itself: the close box asks whether to abort.
  event->ignore();
  if (abort_->isEnabled()) abort_clicked();
}

// Escape reaches here; the QDialog base is never called, so the dialog is not hidden.
void ProgressWindow::reject() {
  if (abort_->isEnabled()) abort_clicked();
}

// ---- The sink's view ----

QtProgressView::QtProgressView(IProgressControl& control) {
  // The window is built on the window thread and parented to whatever window is active at that
  // moment. Capturing by reference is fine because OnWindowThread waits for the lambda to finish.
  OnWindowThread([&] {
    window_ = new ProgressWindow(control, QApplication::activeWindow());
    // Closing therefore never destroys the window; it lives until the destructor schedules its
    // deletion.
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
  });
}

QtProgressView::~QtProgressView() {
  // deleteLater runs on the window thread. The QPointer is already null if Qt destroyed the window
  // earlier, for example together with its parent.
  OnWindowThread([this] {
    if (window_) window_->deleteLater();
  });
}

void QtProgressView::Show(bool modal) {
  OnWindowThread([&] {
    if (!window_) return;
    // Modality has to be set before show to take effect on this showing.
    window_->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    window_->show();
    window_->raise();
    // Pending events are processed so that the window paints before the caller carries on with its
    // work.
    QCoreApplication::processEvents();
  });
}

void QtProgressView::Close() {
  // Hides without destroying, so a later Show brings back the same window and its state.
  OnWindowThread([this] {
    if (window_) window_->hide();
  });
}

void QtProgressView::Refresh(const ProgressDisplay& display) {
  OnWindowThread([&] {
    if (window_) window_->refresh(display);
  });
}

void QtProgressView::ShowFiles(const std::u16string& input, const std::u16string& output) {
  OnWindowThread([&] {
    if (window_) window_->show_files(Q(input), Q(output));
  });
}

void QtProgressView::ShowHeader(const std::u16string& header) {
  OnWindowThread([&] {
    if (window_) window_->show_header(Q(header));
  });
}

int QtProgressView::AskYesNo(const std::u16string& text) {
  // 7 (No) is the answer when the window no longer exists.
  int answer = 7;
  OnWindowThread([&] {
    if (window_) answer = window_->ask_yes_no(Q(text));
  });
  return answer;
}

int QtProgressView::AskBatch(const std::u16string& text) {
  // 2 (Cancel) is the answer when the window no longer exists.
  int answer = 2;
  OnWindowThread([&] {
    // The box shows its text as written: no "&" is taken for an accelerator.
    if (window_) answer = window_->ask_batch(Q(text));
  });
  return answer;
}

void QtProgressView::SetButtonsEnabled(bool enabled) {
  OnWindowThread([&] {
    if (window_) window_->set_buttons_enabled(enabled);
  });
}

void QtProgressView::SetLayout(bool show_overall, const std::u16string& input_caption,
                               const std::u16string& output_caption) {
  OnWindowThread([&] {
    if (window_) window_->set_layout(show_overall, Q(input_caption), Q(output_caption));
  });
}

}  // namespace brv::ui
