/*
 * Implements IEditorServices on Qt. Search and replace, go to line, encoding choice and editor
 * settings are forwarded to this program's dialog functions, with the object itself passed back as
 * their services. Fonts and colours use Qt's standard dialogs, the replace question uses
 * TfmBatchDialog, and opening files goes to the shell helpers. The free Editor... functions wrap
 * the dialog services, falling back to the active window as owner and converting std::u16string.
 */
#include "ui/editor/qt_editor_services.h"

#include <QApplication>
#include <QColorDialog>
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

// A null parent falls back to the active window, and that in turn is null when none of the
// program's windows is active.
QWidget* OwnerOr(QWidget* parent) { return parent ? parent : QApplication::activeWindow(); }

}  // namespace

int EditorMessage(IEditorServices& services, QWidget* parent, const std::u16string& text, int flags,
                  const std::u16string& caption) {
  // An empty caption shows the application title.
  return services.Dialogs().MessageBox(OwnerOr(parent), Q(text), caption.empty() ? AppTitle() : Q(caption), flags);
}

std::u16string EditorOpenFileName(IEditorServices& services, QWidget* parent, const FileDialogSpec& spec) {
  // Passing false requests a single choice, and a cancelled dialog gives an empty string.
  const std::vector<QString> chosen = services.Dialogs().OpenFiles(OwnerOr(parent), spec, false);
  return chosen.empty() ? std::u16string() : chosen.front().toStdU16String();
}

std::u16string EditorSaveFileName(IEditorServices& services, QWidget* parent, const FileDialogSpec& spec) {
  const std::optional<QString> chosen = services.Dialogs().SaveFile(OwnerOr(parent), spec);
  // An empty string stands for no choice.
  return chosen ? chosen->toStdU16String() : std::u16string();
}

void TQtEditorServices::Beep() { QApplication::beep(); }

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
  // Four buttons are offered, and Yes is the default.
  prompt.Buttons = BatchButtonBit(bbYes) | BatchButtonBit(bbNo) | BatchButtonBit(bbYesToAll) | BatchButtonBit(bbCancel);
  prompt.DefaultButton = bbYes;
  // The match's left and bottom edges come first, then the found text, then its top edge, so the
  // prompt can be placed away from the match.
  prompt.PrepareReplacePrompt(info.Area, info.Match.left(), info.Match.bottom(), Q(info.Found), info.Match.top());
  // Any result other than the three mapped ones, closing the dialog included, counts as cancel.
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
  // The font is only replaced on OK, so a cancel leaves the caller's font as it was.
  if (ok) font = chosen;
  return ok;
}

bool TQtEditorServices::ChooseColor(QWidget* parent, QColor& color) {
  const QColor chosen = QColorDialog::getColor(color, parent, QObject::tr("Custom..."));
  // An invalid colour signals a cancel and leaves the caller's colour unchanged.
  if (!chosen.isValid()) return false;
  color = chosen;
  return true;
}

// A return of 32 or less counts as failure.
bool TQtEditorServices::ShellOpen(const std::u16string& file) { return brv::ShellOpen(file) > 32; }

bool TQtEditorServices::RunCommand(const std::u16string& command_line, const std::u16string& file) {
  int code = 0;
  // Both conditions must hold: the command line ran, and its code is above 32.
  return RunCommandLine(TExecuteMode::emNormal, command_line, file, code) && code > 32;
}

}  // namespace brv
