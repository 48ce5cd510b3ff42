#pragma once
// Everything the source editor and the result viewer ask of the desktop around them:
// message boxes, file choosers, their modal sub-dialogs, the beep, and opening a file
// with another program. The real implementation shows Qt dialogs; tests script a fake,
// so no test waits in a nested modal loop.
#include <QColor>
#include <QFont>
#include <QRect>
#include <cstdint>
#include <string>
#include <vector>

#include "options/search_replace_settings.h"
#include "ui/editor/text_search.h"

class QWidget;

namespace brv {

class TSynEdit;
class TSynCustomHighlighter;

enum class TMsgKind { mkInformation, mkWarning, mkError, mkQuestion };
enum class TMsgButton { mbOK, mbYes, mbNo, mbCancel };

struct TFileDialogSpec {
  std::u16string Title;
  std::u16string Filter;  // "HTML-files (*.htm;*.html)|*.htm;*.html|All files (*.*)|*.*"
  int FilterIndex = 1;    // 1-based
  std::u16string DefaultExt;
  std::u16string FileName;  // proposed name
};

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

  // Yes/No/Cancel when YesNoCancel is set, else OK; closing the box answers Cancel.
  virtual TMsgButton Message(QWidget* parent, TMsgKind kind, const std::u16string& text, bool yes_no_cancel,
                             TMsgButton default_button, const std::u16string& caption = {}) = 0;
  virtual void Beep() = 0;
  // The chosen file, empty when cancelled.
  virtual std::u16string OpenFileName(QWidget* parent, const TFileDialogSpec& spec) = 0;
  virtual std::u16string SaveFileName(QWidget* parent, const TFileDialogSpec& spec) = 0;

  // The sub-dialogs; each answers as its own entry function does.
  virtual int SearchReplace(QWidget* parent, TSearchReplaceSettings& settings, int& page, bool read_only) = 0;
  virtual bool GoToLine(QWidget* parent, TLineNumberSettings& settings, int base_line, int line_count) = 0;
  virtual bool SelectEncoding(QWidget* parent, std::uint32_t& encoding) = 0;
  virtual bool EditorSettings(QWidget* parent, const TEditorSettingsRequest& request) = 0;
  virtual TReplaceAction ReplacePrompt(QWidget* parent, const TReplacePromptInfo& info) = 0;
  virtual bool ChooseFont(QWidget* parent, QFont& font) = 0;
  virtual bool ChooseColor(QWidget* parent, QColor& color) = 0;

  // The help topic of a dialog (F1 and the Help buttons).
  virtual void ShowHelp(QWidget* parent, int context) = 0;

  // Opens a file with the desktop's program for it; false when that could not start.
  virtual bool ShellOpen(const std::u16string& file) = 0;
  // Runs a user's command line on a file ("!.!" is the file); false when it could not start.
  virtual bool RunCommand(const std::u16string& command_line, const std::u16string& file) = 0;
};

// Modal results beyond OK and Cancel.
inline constexpr int kModalOk = 1;
inline constexpr int kModalCancel = 2;
inline constexpr int kModalReplaceAll = 10;  // the value of Yes to All

}  // namespace brv
