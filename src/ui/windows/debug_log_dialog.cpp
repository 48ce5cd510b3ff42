/*
 * Builds the Debug Log Settings dialog from a copy of the caller's settings and hands the edited
 * copy back through the Apply callback when OK is pressed. The constructor fills the controls and
 * then wires the "write to file" box to link_controls, so the rewrite, file name, browse and view
 * controls are enabled exactly while that box is checked. choose_file and view_log work on the
 * trimmed text of the file edit, and each has a test hook that replaces the system file dialog or
 * the desktop opener. The Help button and F1 both ask for kDebugLogHelpContext.
 */
#include "ui/windows/debug_log_dialog.h"
#include "ui/common/brv_dialog.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/app/caption_translator.h"
#include "ui/windows/window_thread.h"

namespace brv::ui {

DebugLogSettingsDialog::DebugLogSettingsDialog(const DebugLogSettings& settings, Apply apply,
                                               std::function<void(int)> help, QWidget* parent)
    : QDialog(parent), apply_(std::move(apply)), help_(std::move(help)) {
  MarkAddInWindow(this);
  setObjectName(QStringLiteral("fmDebugLogSettings"));
  setWindowTitle(tr("Debug Log Settings"));
  output_ = new QCheckBox(tr("Enable &system log output"), this);
  output_->setObjectName(QStringLiteral("cbEnableOutputDebugString"));
  to_file_ = new QCheckBox(tr("&Write debug log to file"), this);
  to_file_->setObjectName(QStringLiteral("cbWriteDebugLogToFile"));
  rewrite_ = new QCheckBox(tr("&Rewrite old entries"), this);
  rewrite_->setObjectName(QStringLiteral("cbRewriteOldEntries"));
  file_label_ = new QLabel(tr("&Debug log file name (for the Word add-in library)"), this);
  file_ = new QLineEdit(this);
  file_->setObjectName(QStringLiteral("edDebugLogFile2"));
  file_->setMinimumWidth(320);
  // The label's & shortcut moves focus to the file edit through this buddy link.
  file_label_->setBuddy(file_);
  browse_ = new QPushButton(QStringLiteral("..."), this);
  browse_->setObjectName(QStringLiteral("btnDebugLogFile2"));
  view_ = new QPushButton(tr("&View..."), this);
  view_->setObjectName(QStringLiteral("btnViewLog2"));

  auto* grid = new QGridLayout;
  grid->addWidget(output_, 0, 0, 1, 3);
  grid->addWidget(to_file_, 1, 0, 1, 3);
  grid->addWidget(rewrite_, 2, 0, 1, 3);
  grid->addWidget(file_label_, 3, 0, 1, 3);
  grid->addWidget(file_, 4, 0);
  grid->addWidget(browse_, 4, 1);
  grid->addWidget(view_, 4, 2);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  AddHelpButton(*buttons);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The Help button and F1 in keyPressEvent reach the same help context; without a help callback
  // neither does anything.
  connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
    if (help_) help_(kDebugLogHelpContext);
  });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);

  // The boxes take their values before the toggled signal is connected, so this setChecked does
  // not run link_controls; it is run once by hand at the end so the enabled state matches the
  // starting values.
  output_->setChecked(settings.output_debug_string);
  to_file_->setChecked(settings.write_to_file);
  rewrite_->setChecked(settings.rewrite_old_entries);
  file_->setText(Q(settings.file_name));
  connect(to_file_, &QCheckBox::toggled, this, &DebugLogSettingsDialog::link_controls);
  connect(browse_, &QPushButton::clicked, this, &DebugLogSettingsDialog::choose_file);
  connect(view_, &QPushButton::clicked, this, &DebugLogSettingsDialog::view_log);
  link_controls();
}

void DebugLogSettingsDialog::link_controls() {
  const bool on = to_file_->isChecked();
  // Everything about the file follows the "write to file" box; the system log box stays enabled
  // either way.
  for (QWidget* w : std::initializer_list<QWidget*>{rewrite_, file_label_, file_, browse_, view_}) w->setEnabled(on);
}

DebugLogSettings DebugLogSettingsDialog::settings() const {
  DebugLogSettings s;
  s.output_debug_string = output_->isChecked();
  s.write_to_file = to_file_->isChecked();
  s.rewrite_old_entries = rewrite_->isChecked();
  // The name is trimmed, so " log.txt " comes back as "log.txt"; an empty edit gives an empty
  // name.
  s.file_name = U(file_->text().trimmed());
  return s;
}

void DebugLogSettingsDialog::choose_file() {
  const QString start = file_->text().trimmed();
  QString folder, name;
  // Choosing the start: a folder in the edit opens there with no name; a path such as
  // "/tmp/logs/a.txt" whose parent "/tmp/logs" exists opens in that folder with that name;
  // anything else opens with no folder and the default name "debuglog.txt".
  if (QFileInfo(start).isDir()) {
    folder = start;
  } else if (!start.isEmpty() && QFileInfo(QFileInfo(start).path()).isDir()) {
    folder = QFileInfo(start).path();
    name = start;
  }
  QString chosen;
  if (choose_for_tests) {
    chosen = choose_for_tests(folder, name);
  } else {
    QFileDialog dialog(this, tr("Select file to save debug log to"), folder,
                       tr("Text files (*.txt);;All files (*)"));
    // A save dialog, so a file that does not exist yet can be chosen; a name typed without a
    // suffix gets ".txt".
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(name.isEmpty() ? QStringLiteral("debuglog.txt") : name);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) chosen = dialog.selectedFiles().first();
  }
  // Cancelling gives an empty choice and leaves the edit as it was.
  if (!chosen.isEmpty()) file_->setText(chosen.trimmed());
}

void DebugLogSettingsDialog::view_log() {
  const QString file = file_->text().trimmed();
  // The file is checked first, so a missing or empty name gets the "not exists" message instead of
  // a failed open.
  if (!QFileInfo(file).isFile()) {
    QMessageBox::critical(this, windowTitle(), Q(msg_fmt("sDebugLogNotExists", {U(file)})));
    return;
  }
  // opened is false when the desktop has no program for the file or fails to start it, or when the
  // test hook says so.
  const bool opened = open_for_tests ? open_for_tests(file) : QDesktopServices::openUrl(QUrl::fromLocalFile(file));
  if (!opened) QMessageBox::critical(this, windowTitle(), Q(msg_fmt("sErrorOpening", {U(file)})));
}

void DebugLogSettingsDialog::accept() {
  if (apply_) {
    // apply_ gets the settings as the controls show them and returns a message only when applying
    // failed; the message is shown before the dialog closes.
    if (const auto problem = apply_(settings())) QMessageBox::critical(this, windowTitle(), Q(*problem));
  }
  // The dialog closes with OK even when the file could not be opened.
  QDialog::accept();
}

void DebugLogSettingsDialog::keyPressEvent(QKeyEvent* event) {
  // F1 goes to help and is not passed on; every other key keeps QDialog's handling, such as Esc to
  // cancel and Enter to accept.
  if (event->key() == Qt::Key_F1) {
    if (help_) help_(kDebugLogHelpContext);
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace brv::ui
