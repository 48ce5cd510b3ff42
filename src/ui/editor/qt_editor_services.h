#pragma once
// The editor's desktop services as the user meets them: the message boxes and help of the
// dialogs' shared services, Qt file dialogs, the editor's own sub-dialogs, the replace
// question, the desktop's program for a file.
#include "ui/common/dialog_services.h"
#include "ui/editor/editor_services.h"

namespace brv {

class TQtEditorServices : public IEditorServices {
 public:
  // Message boxes and help go through Dialogs (the default Qt ones when none is given).
  explicit TQtEditorServices(IDialogServices* dialogs = nullptr) : dialogs_(ServicesOr(dialogs)) {}

  TMsgButton Message(QWidget* parent, TMsgKind kind, const std::u16string& text, bool yes_no_cancel,
                     TMsgButton default_button, const std::u16string& caption = {}) override;
  void Beep() override;
  std::u16string OpenFileName(QWidget* parent, const TFileDialogSpec& spec) override;
  std::u16string SaveFileName(QWidget* parent, const TFileDialogSpec& spec) override;
  int SearchReplace(QWidget* parent, TSearchReplaceSettings& settings, int& page, bool read_only) override;
  bool GoToLine(QWidget* parent, TLineNumberSettings& settings, int base_line, int line_count) override;
  bool SelectEncoding(QWidget* parent, std::uint32_t& encoding) override;
  bool EditorSettings(QWidget* parent, const TEditorSettingsRequest& request) override;
  TReplaceAction ReplacePrompt(QWidget* parent, const TReplacePromptInfo& info) override;
  bool ChooseFont(QWidget* parent, QFont& font) override;
  bool ChooseColor(QWidget* parent, QColor& color) override;
  void ShowHelp(QWidget* parent, int context) override;
  bool ShellOpen(const std::u16string& file) override;
  bool RunCommand(const std::u16string& command_line, const std::u16string& file) override;

 private:
  IDialogServices& dialogs_;
};

}  // namespace brv
