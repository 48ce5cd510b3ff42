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

QMessageBox::Icon QtIcon(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

struct ButtonMap {
  int ours;
  QMessageBox::StandardButton qt;
  int result;
};
constexpr ButtonMap kButtons[] = {
    {mbOK, QMessageBox::Ok, mrOk},
    {mbYes, QMessageBox::Yes, mrYes},
    {mbNo, QMessageBox::No, mrNo},
    {mbCancel, QMessageBox::Cancel, mrCancel},
};

int DefaultResultOfButton(int button) {
  for (const ButtonMap& b : kButtons)
    if (b.ours == button) return b.result;
  return mrNone;
}

}  // namespace

int QtDialogServices::MessageBox(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon,
                                 int buttons, int default_button) {
  if (buttons == 0) buttons = mbOK;
  QMessageBox box(QtIcon(icon), caption.isEmpty() ? AppTitle() : caption, text, QMessageBox::NoButton, owner);
  MarkAddInWindow(&box);
  for (const ButtonMap& b : kButtons)
    if (buttons & b.ours) box.addButton(b.qt);
  for (const ButtonMap& b : kButtons)
    if (b.ours == default_button) box.setDefaultButton(b.qt);
  const int pressed = box.exec();
  for (const ButtonMap& b : kButtons)
    if (pressed == b.qt) return b.result;
  // Esc or the close box.
  return (buttons & mbCancel) ? mrCancel : (buttons & mbNo) ? mrNo : DefaultResultOfButton(default_button);
}

std::vector<QString> QtDialogServices::OpenFiles(QWidget* owner, const FileDialogSpec& spec, bool multiple) {
  QFileDialog dialog(owner, spec.title, spec.folder, QtFileFilter(spec.filter));
  MarkAddInWindow(&dialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (!spec.file_name.isEmpty()) dialog.selectFile(spec.file_name);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return std::vector<QString>(chosen.begin(), chosen.end());
}

std::optional<QString> QtDialogServices::SaveFile(QWidget* owner, const FileDialogSpec& spec) {
  QFileDialog dialog(owner, spec.title, spec.folder, QtFileFilter(spec.filter));
  MarkAddInWindow(&dialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!spec.file_name.isEmpty()) dialog.selectFile(spec.file_name);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtDialogServices::SelectFolder(QWidget* owner, const QString& title, bool allow_new_folder,
                                                      const QString& initial_folder) {
  QFileDialog dialog(owner, title, initial_folder);
  MarkAddInWindow(&dialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setOption(QFileDialog::ReadOnly, !allow_new_folder);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

void QtDialogServices::ShowHelp(QWidget* owner, int help_context) {
  if (help_) help_(owner, help_context);
}

int QtDialogServices::RunModal(QDialog& dialog) { return dialog.exec(); }

IDialogServices& DefaultDialogServices() {
  static QtDialogServices services;
  return services;
}

IDialogServices& ServicesOr(IDialogServices* services) { return services ? *services : DefaultDialogServices(); }

QString QtFileFilter(const QString& pipe_filter) {
  const QStringList parts = pipe_filter.split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString caption = parts[i];
    // The caption usually repeats the masks in parentheses: Qt reads the masks from there.
    const qsizetype open = caption.lastIndexOf(u'(');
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
  services.MessageBox(owner, text, AppTitle(), MsgIcon::Error, mbOK, mbOK);
}

void ShowWarningMessage(IDialogServices& services, QWidget* owner, const QString& text) {
  services.MessageBox(owner, text, AppTitle(), MsgIcon::Warning, mbOK, mbOK);
}

}  // namespace brv
