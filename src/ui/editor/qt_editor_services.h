#pragma once
// The editor's desktop services as the user meets them: the program's modal services
// (message boxes, file choosers, help), the editor's own sub-dialogs, the replace
// question, the desktop's program for a file.
#include "ui/editor/editor_services.h"

namespace brv {

class TQtEditorServices : public IEditorServices {
 public:
  // Message boxes, file choosers and help go through `dialogs` (the default Qt ones when
  // none is given).
  explicit TQtEditorServices(IDialogServices* dialogs = nullptr) : dialogs_(ServicesOr(dialogs)) {}

  IDialogServices& Dialogs() override { return dialogs_; }
  void Beep() override;
  int SearchReplace(QWidget* parent, TSearchReplaceSettings& settings, int& page, bool read_only) override;
  bool GoToLine(QWidget* parent, TLineNumberSettings& settings, int base_line, int line_count) override;
  bool SelectEncoding(QWidget* parent, std::uint32_t& encoding) override;
  bool EditorSettings(QWidget* parent, const TEditorSettingsRequest& request) override;
  TReplaceAction ReplacePrompt(QWidget* parent, const TReplacePromptInfo& info) override;
  bool ChooseFont(QWidget* parent, QFont& font) override;
  bool ChooseColor(QWidget* parent, QColor& color) override;
  bool ShellOpen(const std::u16string& file) override;
  bool RunCommand(const std::u16string& command_line, const std::u16string& file) override;

 private:
  IDialogServices& dialogs_;
};

}  // namespace brv
