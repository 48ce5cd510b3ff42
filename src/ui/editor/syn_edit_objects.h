#pragma once
// What every source editor of the process shares: the HTML, CSS and JavaScript
// highlighters (and the HTML multi-highlighter over them), the search, replace and
// go-to-line settings, and the pages the find/replace and settings dialogs used last.
// The caller creates one when the library starts and hands it to every editor.
#include <functional>
#include <vector>

#include "options/search_replace_settings.h"
#include "ui/editor/highlighters.h"
#include "ui/editor/syn_edit.h"

namespace brv {

class TSynEditObjects {
 public:
  TSynEditObjects();
  ~TSynEditObjects();
  TSynEditObjects(const TSynEditObjects&) = delete;
  TSynEditObjects& operator=(const TSynEditObjects&) = delete;

  TSynHTMLSyn SynHTML;
  TSynCSSSyn SynCSS;
  TSynJScriptSyn SynJS;
  TSynMultiSyn SynHTMLMulti{SynHTML, SynCSS, SynJS};
  TSearchReplaceSettings SearchReplaceSettings;
  int LastSearchPage = 0;      // 0 Find, 1 Replace
  int EditorSettingsPage = 0;  // the settings dialog's page

  THighlighterSet Highlighters() { return {&SynHTMLMulti, &SynCSS, &SynJS}; }

  // Editors register while they live: the newest one answers the search text's change
  // (its Find Next state); when it goes, the one before takes over. Every registered
  // editor repaints when the highlighters change.
  using FindStateHandler = std::function<void()>;
  void AddEditor(TSynEdit* editor, FindStateHandler on_search_text_changed);
  void RemoveEditor(TSynEdit* editor);
  void HighlightersChanged();

 private:
  struct Entry {
    TSynEdit* editor;
    FindStateHandler handler;
  };
  std::vector<Entry> editors_;
};

}  // namespace brv
