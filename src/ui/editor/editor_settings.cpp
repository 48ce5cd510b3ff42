/*
 * Moves editor settings between a TSynEdit, the settings dialog's plain values and INI files.
 * TEditorControlsState sits in the middle: LoadFrom reads an editor or the search settings into
 * it, and ApplyTo writes it back, with the editor taking the values through ApplySettings;
 * CopyEditorSettings chains the two. LoadSaveEditorSettings runs ProcessAll over the highlighters,
 * the search settings and the editor's settings with its sub-objects, and a save also writes
 * settings.ini when the common-settings flag is on.
 */
#include "ui/editor/editor_settings.h"

#include <system_error>

#include "platform/app_data.h"
#include "platform/files.h"
#include "base/messages.h"
#include "ui/editor/editor_services.h"
#include "ui/editor/syn_edit_objects.h"

namespace brv {

namespace {

// With sets or clears just the bit of o and keeps the rest, e.g. With(x, eoAutoIndent, false)
// leaves eoScrollPastEol set if it was.
bool Has(uint32_t options, TSynEditorOption o) { return options & OptionBit(o); }
uint32_t With(uint32_t options, TSynEditorOption o, bool on) {
  return on ? (options | OptionBit(o)) : (options & ~OptionBit(o));
}

}  // namespace

// ---- The dialog's values ----

void TEditorControlsState::LoadFrom(const TSynEdit& editor) {
  // Only the fields the dialog shows are read; UndoDepth comes from MaxUndo here, and a later
  // LoadFrom of the search settings overwrites it.
  const auto& s = editor.Settings();
  WordWrap = s.WordWrap;
  HideSelection = s.HideSelection;
  ScrollPastEol = Has(s.Options, TSynEditorOption::eoScrollPastEol);
  ScrollBars = s.ScrollBars;
  RightEdge = s.RightEdge;
  RightEdgeColor = s.RightEdgeColor;
  GutterVisible = s.Gutter.Visible;
  LeadingZeros = s.Gutter.LeadingZeros;
  ZeroStart = s.Gutter.ZeroStart;
  Digits = s.Gutter.DigitCount;
  GutterColor = s.Gutter.Color;
  WindowColor = s.Color;
  SelectionBackground = s.SelectedColor.Background;
  SelectionForeground = s.SelectedColor.Foreground;
  Font = s.Font.ToQFont();
  FontColor = s.Font.Color;
  AutoIndent = Has(s.Options, TSynEditorOption::eoAutoIndent);
  WantTabs = s.WantTabs;
  TabWidth = s.TabWidth;
  DragDrop = Has(s.Options, TSynEditorOption::eoDragDropEditing);
  UndoDepth = s.MaxUndo;
}

void TEditorControlsState::LoadFrom(const TSearchReplaceSettings& settings) {
  UndoDepth = settings.MaxUndoRedoCount;
  HistoryDepth = settings.SearchSettings.MaxHistoryDepth();
  UseCommonSettings = settings.UseCommonSettingsForGUIandWord;
}

void TEditorControlsState::ApplyTo(TSynEdit& editor, bool is_preview) const {
  auto& s = editor.Settings();
  s.WordWrap = WordWrap;
  s.HideSelection = HideSelection;
  s.ScrollBars = ScrollBars;
  s.RightEdge = RightEdge;
  s.RightEdgeColor = RightEdgeColor;
  s.Gutter.Visible = GutterVisible;
  // With the gutter hidden, its numbering, digits, colour and offsets keep their old values; only
  // Visible changes.
  if (GutterVisible) {
    s.Gutter.AutoSize = true;
    s.Gutter.ShowLineNumbers = true;
    s.Gutter.LeadingZeros = LeadingZeros;
    s.Gutter.ZeroStart = ZeroStart;
    s.Gutter.DigitCount = Digits;
    s.Gutter.Color = GutterColor;
    s.Gutter.LeftOffset = 0;
    s.Gutter.RightOffset = 0;
  }
  s.Color = WindowColor;
  s.SelectedColor.Background = SelectionBackground;
  s.SelectedColor.Foreground = SelectionForeground;
  // Each option goes through With, so option bits the dialog does not show survive the round trip.
  s.Options = With(s.Options, TSynEditorOption::eoScrollPastEol, ScrollPastEol);
  s.Font.FromQFont(Font);
  s.Font.Color = FontColor;
  s.Options = With(s.Options, TSynEditorOption::eoAutoIndent, AutoIndent);
  s.WantTabs = is_preview ? false : WantTabs;
  s.TabWidth = TabWidth;
  s.MaxUndo = UndoDepth;
  s.Options = With(s.Options, TSynEditorOption::eoDragDropEditing, DragDrop);
  editor.ApplySettings();
}

void TEditorControlsState::ApplyTo(TSearchReplaceSettings& settings) const {
  settings.SearchSettings.SetMaxHistoryDepth(HistoryDepth);
  settings.ReplaceSettings.SetMaxHistoryDepth(HistoryDepth);
  settings.LineNumberSettings.SetMaxHistoryDepth(HistoryDepth);
  settings.UseCommonSettingsForGUIandWord = UseCommonSettings;
  // LoadSaveEditorSettings copies MaxUndoRedoCount into the editor's MaxUndo after a load.
  settings.MaxUndoRedoCount = UndoDepth;
}

// Only the dialog's fields are copied, and anything else on Target stays; is_preview is false, so
// WantTabs is copied as it is.
void CopyEditorSettings(TSynEdit& target, const TSynEdit& source) {
  TEditorControlsState state;
  state.LoadFrom(source);
  state.ApplyTo(target, false);
}

// The section name is ignored, so Name is skipped in every section this filter is given to.
TPropertyFilter AllButNameFilter() {
  return [](std::u16string_view, std::string_view property) { return property != "Name"; };
}

// ---- Persistence ----

namespace {

// Load and save use the same order and section names, so a file written in one mode reads back in
// the other; without an editor, only the highlighters and the search settings are handled.
void ProcessAll(MemIniFile& ini, TSynEdit* editor, TSynHTMLSyn& html, TSynCSSSyn& css, TSynJScriptSyn& js,
                TSearchReplaceSettings* settings, int mode, const TPropertyFilter& filter) {
  // The JavaScript highlighter lives in "SynCSS" and the CSS one in "SynJS": files written
  // so stay readable.
  ProcessObjectProps(html, ini, mode, u"SynHTML", true, filter);
  ProcessObjectProps(js, ini, mode, u"SynCSS", true, filter);
  ProcessObjectProps(css, ini, mode, u"SynJS", true, filter);
  if (settings) ProcessObjectProps(*settings, ini, mode, u"SearchReplaceSettings", true, filter);
  if (!editor) return;
  auto& s = editor->Settings();
  ProcessObjectProps(s, ini, mode, u"edSourceCode", false, filter);
  // The font is the editor's sub-object: no filter, as for every nested object.
  ProcessObjectProps(s.Font, ini, mode, u"edSourceCode.Font", false, nullptr);
  ProcessObjectProps(s.Gutter, ini, mode, u"edSourceCode.Gutter", true, filter);
  ProcessObjectProps(s.SelectedColor, ini, mode, u"edSourceCode.SelectedColor", true, filter);
  // On a load, the search settings' MaxUndoRedoCount replaces the MaxUndo read from edSourceCode,
  // and ApplySettings puts the loaded values into effect.
  if (mode == ismLoad && settings) s.MaxUndo = settings->MaxUndoRedoCount;
  if (mode == ismLoad) editor->ApplySettings();
}

}  // namespace

bool LoadSaveEditorSettings(TSynEdit* editor, TSynHTMLSyn& html, TSynCSSSyn& css, TSynJScriptSyn& js,
                            TSearchReplaceSettings* settings, int mode, const TPropertyFilter& filter,
                            IEditorServices* services, QWidget* parent, const std::u16string& data_folder) {
  // The trailing delimiter lets the file names below be built by plain concatenation.
  const std::u16string folder = IncludeTrailingPathDelimiter(data_folder.empty() ? AppData().AppDataFolder : data_folder);
  if (ForceDirectories(folder)) return false;
  const std::u16string options_file = folder + u"options.ini";
  const std::u16string common_file = folder + u"settings.ini";
  auto only_common = [](std::u16string_view, std::string_view property) {
    return property == "UseCommonSettingsForGUIandWord";
  };
  std::u16string failed_file;
  // A failed write is caught, not rethrown: the file is kept in failed_file and, when services
  // exist, reported with the file, the error text and its folder.
  auto save = [&](const MemIniFile& ini, const std::u16string& file) {
    try {
      SaveMemIni(ini, file);
    } catch (const std::system_error& e) {
      failed_file = file;
      const std::string what = e.what();
      if (services)
        EditorMessage(*services, parent,
                      msg_fmt("sErrorSavingEditorSettings",
                              {file, std::u16string(what.begin(), what.end()), ExtractFileDir(file)}),
                      kMbOk | kMbIconError);
    }
  };

  MemIniFile ini = LoadMemIni(options_file);
  // This first pass touches only UseCommonSettingsForGUIandWord, before ProcessAll handles every
  // property the filter keeps.
  if (settings) ProcessObjectProps(*settings, ini, mode, u"SearchReplaceSettings", false, only_common);
  ProcessAll(ini, editor, html, css, js, settings, mode, filter);
  if (mode != ismLoad) save(ini, options_file);
  // settings.ini is written only when options.ini was written without error and the flag is on; a
  // failure there answers false, while a failure on options.ini alone still answers true.
  if (mode != ismLoad && settings && settings->UseCommonSettingsForGUIandWord && failed_file.empty()) {
    MemIniFile common = LoadMemIni(common_file);
    ProcessAll(common, editor, html, css, js, settings, mode, filter);
    save(common, common_file);
    if (!failed_file.empty()) return false;
  }
  return true;
}

bool LoadSaveEditorSettings(TSynEdit* editor, TSynEditObjects& objects, int mode, const TPropertyFilter& filter,
                            IEditorServices* services, QWidget* parent, const std::u16string& data_folder) {
  return LoadSaveEditorSettings(editor, objects.SynHTML, objects.SynCSS, objects.SynJS,
                                &objects.SearchReplaceSettings, mode, filter, services, parent, data_folder);
}

}  // namespace brv
