#include "ui/editor/qt_editor_services.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>

#include "platform/app_data.h"
#include "services/shell_utils.h"
#include "ui/editor/editor_settings_dialog.h"
#include "ui/editor/replace_prompt.h"
#include "ui/editor/search_dialogs.h"

namespace brv {

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

QMessageBox::StandardButton ToQt(TMsgButton b) {
  switch (b) {
    case TMsgButton::mbYes: return QMessageBox::Yes;
    case TMsgButton::mbNo: return QMessageBox::No;
    case TMsgButton::mbCancel: return QMessageBox::Cancel;
    case TMsgButton::mbOK: return QMessageBox::Ok;
  }
  return QMessageBox::Ok;
}

// One file dialog, set up from the spec; an empty name when cancelled.
std::u16string RunFileDialog(QWidget* parent, const TFileDialogSpec& spec, bool save) {
  QFileDialog dlg(parent ? parent : QApplication::activeWindow(), Q(spec.Title));
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  const QStringList filters = QtFileFilters(spec.Filter);
  dlg.setNameFilters(filters);
  if (spec.FilterIndex >= 1 && spec.FilterIndex <= filters.size()) dlg.selectNameFilter(filters[spec.FilterIndex - 1]);
  if (!spec.DefaultExt.empty()) dlg.setDefaultSuffix(Q(spec.DefaultExt));
  if (!spec.FileName.empty()) dlg.selectFile(Q(spec.FileName));
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
  return dlg.selectedFiles().first().toStdU16String();
}

}  // namespace

QStringList QtFileFilters(const std::u16string& filter) {
  const QStringList parts = Q(filter).split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString masks = parts[i + 1];
    masks.replace(QLatin1Char(';'), QLatin1Char(' '));
    out << parts[i] + QStringLiteral(" (") + masks + QLatin1Char(')');
  }
  return out;
}

TMsgButton TQtEditorServices::Message(QWidget* parent, TMsgKind kind, const std::u16string& text, bool yes_no_cancel,
                                      TMsgButton default_button, const std::u16string& caption) {
  QMessageBox box(parent ? parent : QApplication::activeWindow());
  box.setWindowTitle(Q(caption.empty() ? AppData().ProductName : caption));
  box.setText(Q(text));
  switch (kind) {
    case TMsgKind::mkInformation: box.setIcon(QMessageBox::Information); break;
    case TMsgKind::mkWarning: box.setIcon(QMessageBox::Warning); break;
    case TMsgKind::mkError: box.setIcon(QMessageBox::Critical); break;
    case TMsgKind::mkQuestion: box.setIcon(QMessageBox::Question); break;
  }
  if (yes_no_cancel) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  box.setDefaultButton(ToQt(default_button));
  switch (box.exec()) {
    case QMessageBox::Yes: return TMsgButton::mbYes;
    case QMessageBox::No: return TMsgButton::mbNo;
    case QMessageBox::Ok: return TMsgButton::mbOK;
    default: return TMsgButton::mbCancel;
  }
}

void TQtEditorServices::Beep() { QApplication::beep(); }

std::u16string TQtEditorServices::OpenFileName(QWidget* parent, const TFileDialogSpec& spec) {
  return RunFileDialog(parent, spec, false);
}

std::u16string TQtEditorServices::SaveFileName(QWidget* parent, const TFileDialogSpec& spec) {
  return RunFileDialog(parent, spec, true);
}

int TQtEditorServices::SearchReplace(QWidget* parent, TSearchReplaceSettings& settings, int& page, bool read_only) {
  return ShowSearchReplaceDialog(settings, page, read_only, *this, parent);
}

bool TQtEditorServices::GoToLine(QWidget* parent, TLineNumberSettings& settings, int base_line, int line_count) {
  return ShowGoToLineDialog(settings, base_line, line_count, *this, parent);
}

bool TQtEditorServices::SelectEncoding(QWidget* parent, std::uint32_t& encoding) {
  return brv::SelectEncoding(encoding, *this, parent);
}

bool TQtEditorServices::EditorSettings(QWidget* parent, const TEditorSettingsRequest& request) {
  return ShowEditorSettingsDialog(request, *this, parent);
}

TReplaceAction TQtEditorServices::ReplacePrompt(QWidget* parent, const TReplacePromptInfo& info) {
  return AskReplace(parent, info);
}

bool TQtEditorServices::ChooseFont(QWidget* parent, QFont& font) {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, font, parent);
  if (ok) font = chosen;
  return ok;
}

bool TQtEditorServices::ChooseColor(QWidget* parent, QColor& color) {
  const QColor chosen = QColorDialog::getColor(color, parent, QObject::tr("Custom..."));
  if (!chosen.isValid()) return false;
  color = chosen;
  return true;
}

void TQtEditorServices::ShowHelp(QWidget* parent, int context) {
  if (Help) Help(parent, context);
}

bool TQtEditorServices::ShellOpen(const std::u16string& file) { return brv::ShellOpen(file) > 32; }

bool TQtEditorServices::RunCommand(const std::u16string& command_line, const std::u16string& file) {
  int code = 0;
  return RunCommandLine(TExecuteMode::emNormal, command_line, file, code) && code > 32;
}

}  // namespace brv
