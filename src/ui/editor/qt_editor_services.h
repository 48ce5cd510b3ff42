#pragma once
// The editor's desktop services as the user meets them: Qt message boxes and file
// dialogs, the editor's own sub-dialogs, the desktop's program for a file.
#include <functional>

#include "ui/editor/editor_services.h"

namespace brv {

class TQtEditorServices : public IEditorServices {
 public:
  // The help topic of a dialog; nothing happens without one.
  std::function<void(QWidget* parent, int context)> Help;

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
};

// "HTML (*.htm;*.html)|*.htm;*.html|All files (*.*)|*.*" as Qt's filter list.
QStringList QtFileFilters(const std::u16string& filter);

}  // namespace brv
