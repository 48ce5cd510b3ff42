#pragma once
// The options dialog's parameter record. The caller owns it and passes it by address; the
// add-in keeps one for the library's lifetime, so the last page and the editor-settings
// page are remembered between calls. Everything the dialog needs from its surroundings
// arrives here: the settings, the output name, the services for nested windows, the browser
// list and the hooks into windows that other parts of the system provide.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "options/settings.h"
#include "options/statistics.h"

class QWidget;
class QsciScintilla;
class QsciLexer;

namespace brv {

class IBrowserList;
class IDialogServices;
class TSearchReplaceSettings;
struct TAggrState;

// The editor-settings dialog for the HTML-template editor: true when settings changed.
using EditorSettingsDialog = std::function<bool(QWidget* owner, QsciScintilla& editor, TAggrState& params)>;
// Loads or saves the template editor's own settings (saving may throw).
using EditorSettingsStore = std::function<void(QsciScintilla& editor)>;

struct TAggrState {
  // In: the caller's settings variable (Opt and Templates are read; ShowTabs is written; the
  // settings are saved to "options.ini" when templates or the tab state change).
  std::unique_ptr<TSettings>* Settings = nullptr;
  // In/out: the caller's result-information variable, or null when there is no output name.
  TResultInfo** ResultInfo = nullptr;
  bool Modified = false;          // out: an option was changed
  bool OutputNameEdited = false;  // out: the output name was typed into
  bool ReplaceMetaTags = false;   // in: caption of the meta-tag marks
  bool DirectoryMode = false;     // in: folder processing without result information
  int32_t LastPage = 0;           // in/out: page shown first; the active page after OK
  int32_t EditorSettingsPage = 0;  // in/out: for the editor-settings dialog
  QsciScintilla* LinkedEditor = nullptr;       // an editor whose settings the template editor copies
  TSearchReplaceSettings* SearchSettings = nullptr;  // shared find/replace settings
  QsciLexer* Highlighter = nullptr;                  // highlighter of the HTML-template editor
  std::vector<QsciLexer*> Highlighters;              // the highlighters the settings dialog edits

  // Surroundings. Null services: the real windows. Null browser list: only "(Default)".
  IDialogServices* Services = nullptr;
  IBrowserList* Browsers = nullptr;
  std::function<void(QWidget* owner)> ShowAbout;             // "About"; hidden when empty
  std::function<void(QWidget* owner)> ShowDebugLogSettings;  // Ctrl+Alt+D / Ctrl+Alt+L
  EditorSettingsDialog ShowEditorSettings;  // "Editor settings..."; disabled when empty
  EditorSettingsStore LoadEditorSettings;   // the template editor's saved settings
  EditorSettingsStore SaveEditorSettings;
  // Fills SearchSettings, Highlighter and Highlighters from the shared editor objects when
  // there is no linked editor (before the editor-settings dialog runs).
  std::function<void(TAggrState& params)> FillSharedEditorObjects;
};

// The four ways the dialog is shown.
enum TOptionsDialogMode : int {
  odmDocument = 0,   // whole document, "Convert"
  odmItem = 1,       // one item or a folder, "OK"
  odmItems = 2,      // several items, "OK" to all
  odmSelection = 3,  // the options for selections
};

// Shows the options dialog; True when it closed with OK (after the write-back).
bool ShowOptionsDialog(TAggrState* params, int mode);

}  // namespace brv
