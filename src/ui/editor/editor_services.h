#pragma once
// Everything the source editor and the result viewer ask of the desktop around them:
// the program's modal services (message boxes, file choosers, help: dialog_services.h),
// the editor's own sub-dialogs, the beep, and opening a file with another program. The
// real implementation shows Qt dialogs; tests script a fake, so no test waits in a
// nested modal loop.
#include <QColor>
#include <QFont>
#include <QRect>
#include <cstdint>
#include <string>
#include <vector>

#include "options/search_replace_settings.h"
#include "ui/common/dialog_services.h"
#include "ui/editor/text_search.h"

class QWidget;

namespace brv {

class TSynEdit;
class TSynCustomHighlighter;

// What the editor-settings dialog works on (see editor_settings_dialog.h).
struct TEditorSettingsRequest {
  std::vector<TSynEdit*> Editors;  // the first one loads the controls
  int* ActivePage = nullptr;       // in: page to show; out: page shown last
  int HighlighterIndex = 0;
  std::vector<TSynCustomHighlighter*> Highlighters;
  TSearchReplaceSettings* Settings = nullptr;
};

// The question before one replacement: the editor's area on the screen and where the
// match is, so the prompt can stand clear of it.
struct TReplacePromptInfo {
  QRect Area;
  QRect Match;  // left edge, top and bottom of the match's line
  std::u16string Found;
};

class IEditorServices {
 public:
  virtual ~IEditorServices() = default;

  // Message boxes, file choosers and help.
  virtual IDialogServices& Dialogs() = 0;
  virtual void Beep() = 0;

  // The sub-dialogs; each answers as its own entry function does.
  virtual int SearchReplace(QWidget* parent, TSearchReplaceSettings& settings, int& page, bool read_only) = 0;
  virtual bool GoToLine(QWidget* parent, TLineNumberSettings& settings, int base_line, int line_count) = 0;
  virtual bool SelectEncoding(QWidget* parent, std::uint32_t& encoding) = 0;
  virtual bool EditorSettings(QWidget* parent, const TEditorSettingsRequest& request) = 0;
  virtual TReplaceAction ReplacePrompt(QWidget* parent, const TReplacePromptInfo& info) = 0;
  virtual bool ChooseFont(QWidget* parent, QFont& font) = 0;
  virtual bool ChooseColor(QWidget* parent, QColor& color) = 0;

  // Opens a file with the desktop's program for it; false when that could not start.
  virtual bool ShellOpen(const std::u16string& file) = 0;
  // Runs a user's command line on a file ("!.!" is the file); false when it could not start.
  virtual bool RunCommand(const std::u16string& command_line, const std::u16string& file) = 0;
};

// The search dialog's result for Replace All; OK and Cancel give mrOk and mrCancel.
inline constexpr int kReplaceAllResult = mrYesToAll;

// A message box of the editor or the viewer (flags kMb*): titled with the application's
// title unless `caption` is given, over the active window when `parent` is null; the
// answer as kId*.
int EditorMessage(IEditorServices& services, QWidget* parent, const std::u16string& text, int flags,
                  const std::u16string& caption = {});
// A file chooser of the editor or the viewer, over the active window when `parent` is
// null; the chosen file, empty when cancelled.
std::u16string EditorOpenFileName(IEditorServices& services, QWidget* parent, const FileDialogSpec& spec);
std::u16string EditorSaveFileName(IEditorServices& services, QWidget* parent, const FileDialogSpec& spec);

}  // namespace brv
