/*
 * Keeps registered editors in registration order, so the back entry is the newest. The search
 * settings' text-change hook, and each addition or removal of the newest editor, call only the
 * newest editor's handler; a highlighter change repaints every registered editor.
 */
#include "ui/editor/syn_edit_objects.h"

#include <algorithm>

namespace brv {

TSynEditObjects::TSynEditObjects() {
  SearchReplaceSettings.SearchSettings.SetOnSearchTextChanged([this](TSearchSettings&) {
    if (!editors_.empty() && editors_.back().handler) editors_.back().handler();
  });
}

// Unhooks before the members are destroyed, so the search settings keep no callback into this
// object.
TSynEditObjects::~TSynEditObjects() { SearchReplaceSettings.SearchSettings.SetOnSearchTextChanged(nullptr); }

void TSynEditObjects::AddEditor(TSynEdit* editor, FindStateHandler on_search_text_changed) {
  editors_.push_back({editor, std::move(on_search_text_changed)});
  if (editors_.back().handler) editors_.back().handler();
}

void TSynEditObjects::RemoveEditor(TSynEdit* editor) {
  const bool was_newest = !editors_.empty() && editors_.back().editor == editor;
  editors_.erase(std::remove_if(editors_.begin(), editors_.end(), [&](const Entry& e) { return e.editor == editor; }),
                 editors_.end());
  if (was_newest && !editors_.empty() && editors_.back().handler) editors_.back().handler();
}

void TSynEditObjects::HighlightersChanged() {
  for (const auto& e : editors_) e.editor->RefreshHighlighting();
}

}  // namespace brv
