#include "ui/editor/qt_editor_services.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>

#include "platform/app_data.h"
#include "services/shell_utils.h"
#include "ui/app/caption_translator.h"
#include "ui/common/batch_dialog.h"
#include "ui/editor/editor_settings_dialog.h"
#include "ui/editor/search_dialogs.h"

namespace brv {

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

// One file dialog, set up from its description; an empty name when cancelled.
std::u16string RunFileDialog(QWidget* parent, const TFileDialogSpec& spec, bool save) {
  QFileDialog dlg(parent ? parent : QApplication::activeWindow(), Q(spec.Title));
  MarkAddInWindow(&dlg);
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  const QStringList filters = QtFileFilter(Q(spec.Filter)).split(QStringLiteral(";;"));
  dlg.setNameFilters(filters);
  if (spec.FilterIndex >= 1 && spec.FilterIndex <= filters.size()) dlg.selectNameFilter(filters[spec.FilterIndex - 1]);
  if (!spec.DefaultExt.empty()) dlg.setDefaultSuffix(Q(spec.DefaultExt));
  if (!spec.FileName.empty()) dlg.selectFile(Q(spec.FileName));
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
  return dlg.selectedFiles().first().toStdU16String();
}

}  // namespace

TMsgButton TQtEditorServices::Message(QWidget* parent, TMsgKind kind, const std::u16string& text, bool yes_no_cancel,
                                      TMsgButton default_button, const std::u16string& caption) {
  MsgIcon icon = MsgIcon::None;
  switch (kind) {
    case TMsgKind::mkInformation: icon = MsgIcon::Information; break;
    case TMsgKind::mkWarning: icon = MsgIcon::Warning; break;
    case TMsgKind::mkError: icon = MsgIcon::Error; break;
    case TMsgKind::mkQuestion: icon = MsgIcon::Question; break;
  }
  const int buttons = yes_no_cancel ? (mbYes | mbNo | mbCancel) : mbOK;
  const int default_qt = default_button == TMsgButton::mbYes ? mbYes
                         : default_button == TMsgButton::mbNo ? mbNo
                         : default_button == TMsgButton::mbCancel ? mbCancel
                                                                  : mbOK;
  const QString title = caption.empty() ? AppTitle() : Q(caption);
  switch (dialogs_.MessageBox(parent ? parent : QApplication::activeWindow(), Q(text), title, icon, buttons, default_qt)) {
    case mrYes: return TMsgButton::mbYes;
    case mrNo: return TMsgButton::mbNo;
    case mrOk: return TMsgButton::mbOK;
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
  TfmBatchDialog prompt(parent);
  prompt.Buttons = BatchButtonBit(bbYes) | BatchButtonBit(bbNo) | BatchButtonBit(bbYesToAll) | BatchButtonBit(bbCancel);
  prompt.DefaultButton = bbYes;
  prompt.PrepareReplacePrompt(info.Area, info.Match.left(), info.Match.bottom(), Q(info.Found), info.Match.top());
  switch (prompt.exec()) {
    case mrYes: return TReplaceAction::raReplace;
    case mrNo: return TReplaceAction::raSkip;
    case mrYesToAll: return TReplaceAction::raReplaceAll;
    default: return TReplaceAction::raCancel;
  }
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

void TQtEditorServices::ShowHelp(QWidget* parent, int context) { dialogs_.ShowHelp(parent, context); }

bool TQtEditorServices::ShellOpen(const std::u16string& file) { return brv::ShellOpen(file) > 32; }

bool TQtEditorServices::RunCommand(const std::u16string& command_line, const std::u16string& file) {
  int code = 0;
  return RunCommandLine(TExecuteMode::emNormal, command_line, file, code) && code > 32;
}

}  // namespace brv
