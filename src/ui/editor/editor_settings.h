#pragma once
// The source editor's settings outside the dialog: the values the settings dialog edits
// (read from an editor, applied to editors), copying them from one editor to another, and
// keeping them with the highlighters and the search settings in the per-user options file.
#include <QFont>
#include <string>
#include <vector>

#include "options/ini_serializer.h"
#include "options/property_ini_store.h"
#include "ui/editor/syn_edit.h"

class QWidget;

namespace brv {

class IEditorServices;
class TSynEditObjects;

// What the settings dialog's controls hold.
struct TEditorControlsState {
  bool WordWrap = true, HideSelection = false, ScrollPastEol = false;
  TScrollStyle ScrollBars = TScrollStyle::ssBoth;
  int RightEdge = 80;
  TColor RightEdgeColor = clSilver;
  bool GutterVisible = true, LeadingZeros = false, ZeroStart = false;
  int Digits = 4;
  TColor GutterColor = clBtnFace, WindowColor = clWindow, SelectionBackground = clHighlight,
         SelectionForeground = clHighlightText;
  QFont Font;
  TColor FontColor = clWindowText;
  bool AutoIndent = true, WantTabs = true, DragDrop = false;
  int TabWidth = 8;
  int UndoDepth = 10, HistoryDepth = 10;
  bool UseCommonSettings = false;

  void LoadFrom(const TSynEdit& editor);
  void LoadFrom(const TSearchReplaceSettings& settings);
  // The preview never takes tab characters.
  void ApplyTo(TSynEdit& editor, bool is_preview) const;
  void ApplyTo(TSearchReplaceSettings& settings) const;
};

// Copies what the settings dialog shows from Source to Target.
void CopyEditorSettings(TSynEdit& target, const TSynEdit& source);

// A filter that keeps every property but "Name".
TPropertyFilter AllButNameFilter();

// Loads (ismLoad) or saves (ismSave) the editor settings: the highlighters under "SynHTML",
// "SynCSS" (the JavaScript one) and "SynJS" (the CSS one), the search settings, and, when an
// editor is given, the editor under "edSourceCode" with its font, gutter and selection
// colours in sections of their own. The file is "options.ini" in DataFolder (the per-user
// data folder when empty); with the common-settings flag on, a save also writes
// "settings.ini" beside it. False when the folder cannot be made; a failed write is
// reported through Services and still answers True.
bool LoadSaveEditorSettings(TSynEdit* editor, TSynHTMLSyn& html, TSynCSSSyn& css, TSynJScriptSyn& js,
                            TSearchReplaceSettings* settings, int mode, const TPropertyFilter& filter,
                            IEditorServices* services, QWidget* parent, const std::u16string& data_folder = {});
bool LoadSaveEditorSettings(TSynEdit* editor, TSynEditObjects& objects, int mode, const TPropertyFilter& filter,
                            IEditorServices* services, QWidget* parent, const std::u16string& data_folder = {});

}  // namespace brv
