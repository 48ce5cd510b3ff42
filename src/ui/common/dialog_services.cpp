/*
 * Implements the dialog services with real Qt windows. MessageBox converts the kMb flags into a
 * QMessageBox icon and buttons, then maps the button pressed back to its kId answer. The file
 * choosers are built from a FileDialogSpec, and QtFileFilter turns its pipe-separated filter into
 * Qt's form. ShowHelp forwards to an optional handler. DefaultDialogServices keeps one instance
 * that is shared by every dialog created without services of its own.
 */
#include "ui/common/dialog_services.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "platform/app_data.h"
#include "ui/app/caption_translator.h"
#include "ui/common/qt_text.h"

namespace brv {

namespace {

QMessageBox::Icon QtIcon(int flags) {
  // Only the icon bits are read; an unknown icon value shows no icon.
  switch (flags & kMbIconMask) {
    case kMbIconInformation: return QMessageBox::Information;
    case kMbIconWarning: return QMessageBox::Warning;
    case kMbIconError: return QMessageBox::Critical;
    case kMbIconQuestion: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
  }
}

// The button of a message-box answer.
QMessageBox::StandardButton QtButton(int answer) {
  switch (answer) {
    case kIdCancel: return QMessageBox::Cancel;
    case kIdYes: return QMessageBox::Yes;
    case kIdNo: return QMessageBox::No;
    // Every answer except Cancel, Yes and No maps to Ok, so when two such answers are listed, the
    // reverse lookup in MessageBox returns the first.
    default: return QMessageBox::Ok;
  }
}

// A file chooser set up from its description.
void SetUpFileDialog(QFileDialog& dialog, const FileDialogSpec& spec) {
  MarkAddInWindow(&dialog);
  const QStringList filters = dialog.nameFilters();
  // The index is 1-based and 1 is the chooser's own first filter, so only later filters are
  // selected. Example: "Text|*.txt|All|*.*" with index 2 selects "All (*)". Indexes out of range
  // are ignored.
  if (spec.filter_index > 1 && spec.filter_index <= filters.size()) dialog.selectNameFilter(filters[spec.filter_index - 1]);
  if (!spec.default_suffix.isEmpty()) dialog.setDefaultSuffix(spec.default_suffix);
  if (!spec.file_name.isEmpty()) dialog.selectFile(spec.file_name);
}

}  // namespace

int QtDialogServices::MessageBox(QWidget* owner, const QString& text, const QString& caption, int flags) {
  QMessageBox box(QtIcon(flags), caption.isEmpty() ? AppTitle() : caption, text, QMessageBox::NoButton, owner);
  MarkAddInWindow(&box);
  const std::vector<int> answers = MessageBoxAnswers(flags);
  for (int answer : answers) box.addButton(QtButton(answer));
  box.setDefaultButton(QtButton(MessageBoxDefaultAnswer(flags)));
  // exec returns the StandardButton pressed. A value that matches none of the added buttons, such
  // as a close without a matching escape button, falls through to MessageBoxCloseAnswer.
  const int pressed = box.exec();
  for (int answer : answers)
    if (pressed == QtButton(answer)) return answer;
  return MessageBoxCloseAnswer(flags);
}

std::vector<QString> QtDialogServices::OpenFiles(QWidget* owner, const FileDialogSpec& spec, bool multiple) {
  QFileDialog dialog(owner, spec.title, spec.folder, QtFileFilter(spec.filter));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  SetUpFileDialog(dialog, spec);
  // Cancelling gives an empty list; otherwise the result holds every selected path.
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return std::vector<QString>(chosen.begin(), chosen.end());
}

std::optional<QString> QtDialogServices::SaveFile(QWidget* owner, const FileDialogSpec& spec) {
  QFileDialog dialog(owner, spec.title, spec.folder, QtFileFilter(spec.filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  SetUpFileDialog(dialog, spec);
  // Cancelling, or accepting with nothing selected, gives no value; otherwise the first selected
  // path is returned.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtDialogServices::SelectFolder(QWidget* owner, const QString& title, bool allow_new_folder,
                                                      const QString& initial_folder) {
  QFileDialog dialog(owner, title, initial_folder);
  MarkAddInWindow(&dialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  // A read-only chooser does not let the user create folders, which is how allow_new_folder is
  // applied.
  dialog.setOption(QFileDialog::ReadOnly, !allow_new_folder);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

void QtDialogServices::ShowHelp(QWidget* owner, int help_context) {
  // Without a handler, a help request does nothing.
  if (help_) help_(owner, help_context);
}

int QtDialogServices::RunModal(QDialog& dialog) { return dialog.exec(); }

IDialogServices& DefaultDialogServices() {
  // The instance is built on the first call and shared for the rest of the program.
  static QtDialogServices services;
  return services;
}

IDialogServices& ServicesOr(IDialogServices* services) { return services ? *services : DefaultDialogServices(); }

QString QtFileFilter(const QString& pipe_filter) {
  const QStringList parts = pipe_filter.split(u'|');
  QStringList filters;
  // Parts are read in caption/mask pairs; a trailing caption without masks is dropped. Example:
  // "Web pages (*.htm;*.html)|*.htm;*.html|All|*.*" becomes "Web pages (*.htm *.html);;All (*)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString caption = parts[i];
    // The caption usually repeats the masks in parentheses: Qt reads the masks from there.
    const qsizetype open = caption.lastIndexOf(u'(');
    // With open > 0, a caption that starts with "(" is kept whole.
    if (open > 0 && caption.endsWith(u')')) caption = caption.left(open).trimmed();
    QStringList masks = parts[i + 1].split(u';', Qt::SkipEmptyParts);
    for (QString& mask : masks)
      if (mask == u"*.*") mask = QStringLiteral("*");
    filters << caption + QStringLiteral(" (") + masks.join(u' ') + u')';
  }
  return filters.join(QStringLiteral(";;"));
}

QString AppTitle() { return Q(AppData().Title); }

void ShowErrorMessage(IDialogServices& services, QWidget* owner, const QString& text) {
  // Only an OK button is shown, so the answer is ignored.
  services.MessageBox(owner, text, AppTitle(), kMbOk | kMbIconError);
}

void ShowWarningMessage(IDialogServices& services, QWidget* owner, const QString& text) {
  services.MessageBox(owner, text, AppTitle(), kMbOk | kMbIconWarning);
}

}  // namespace brv
