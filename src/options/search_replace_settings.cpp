/*
 * Keeps the remembered state of the find, replace and go-to-line dialogs and describes it to the
 * property store. Each text change goes through ChangeSearchText or ChangeReplaceText. When asked,
 * these push the text onto a most-recent-first history through AddToHistory, bounded by the
 * class's MaxHistoryDepth. FillSearchReplaceData turns the stored option set into the editor
 * component's flag word and copies the current texts into it. The histories, option sets and
 * depths are published, but the current texts are not.
 */
#include "options/search_replace_settings.h"

#include <cstdio>

#include "platform/debug_output.h"

namespace brv {

// The names follow the declaration order of TSearchOption's members, and kReplaceOptionType below
// follows TReplaceOption's.
const EnumType kSearchOptionType{
    "TSearchOption",
    {"soCaseSensitive", "soWholeWords", "soRegularExpressions", "soOnlySelection", "soMoveBack", "soEntireScope"}};
const EnumType kReplaceOptionType{"TReplaceOption",
                                  {"roCaseSensitive", "roWholeWords", "roRegularExpressions", "roPromptOnReplace",
                                   "roOnlySelection", "roMoveBack", "roEntireScope", "roReplaceAll"}};

namespace {

template <class E>
bool has(uint32_t set, E member) {
  return (set & SetBit(member)) != 0;
}

}  // namespace

// An existing entry is deleted before the insert, so the text appears once and moves to the front,
// and trimming drops the oldest entries from the end. Example: history ["b", "a", "c"], max_depth
// 2, text "a": the delete gives ["b", "c"], the insert gives ["a", "b", "c"] and the trim gives
// ["a", "b"].
void AddToHistory(const std::u16string& text, WideStringList& history, int32_t max_depth) {
  if (text.empty()) return;
  int at = history.IndexOf(text);
  if (at >= 0) history.Delete(static_cast<size_t>(at));
  // The trim loop widens Count() to int64_t, so a negative max_depth is compared as negative
  // instead of turning into a huge unsigned value. Its Count() > 0 test ends the loop on an empty
  // list, which is the result for any max_depth of 0 or less.
  history.Insert(0, text);
  while (history.Count() > 0 && static_cast<int64_t>(history.Count()) > max_depth) history.Delete(history.Count() - 1);
}

// ---- TSearchSettings ----

TSearchSettings::TSearchSettings() { debug_output("Created TSearchSettings object"); }

// The info is built once, on the first call. MaxHistoryDepth is bound to its getter and
// SetMaxHistoryDepth rather than to a field, so it keeps its lower bound of 1.
const ClassInfo& TSearchSettings::StaticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<TSearchSettings>("TSearchSettings", &Persistent::StaticClassInfo())
          .wide_string_list("SearchHistory", &TSearchSettings::SearchHistory)
          .set("SearchOptions", &TSearchSettings::SearchOptions, kSearchOptionType)
          .integer("MaxHistoryDepth", &TSearchSettings::MaxHistoryDepth, &TSearchSettings::SetMaxHistoryDepth)
          .build();
  return info;
}

// The history is updated and the text stored before the handler runs, so the handler sees the new
// SearchText and history through its sender. Passing false changes the text and leaves
// SearchHistory alone.
void TSearchSettings::ChangeSearchText(const std::u16string& text, bool add_to_history) {
  if (add_to_history) AddToHistory(text, SearchHistory, MaxHistoryDepth());
  search_text_ = text;
  if (on_search_text_changed_) on_search_text_changed_(*this);
}

// The debug line shows the address of the handler member inside this object, not of the handler's
// target.
void TSearchSettings::SetOnSearchTextChanged(TNotifyEvent handler) {
  on_search_text_changed_ = std::move(handler);
  char line[64];
  std::snprintf(line, sizeof line, "OnSearchTextChanged: 0x%zx",
                reinterpret_cast<size_t>(static_cast<const void*>(&on_search_text_changed_)));
  debug_output(line);
}

// Options is zeroed first and built only from SearchOptions, and ReplaceText is cleared, so
// nothing from a reused data object survives. No replace flag is ever set here. Example:
// soCaseSensitive and soMoveBack give ssoMatchCase | ssoBackwards = 1 | 4 = 5.
void TSearchSettings::FillSearchReplaceData(TSynEditSearchReplaceData& data) const {
  using D = TSynEditSearchReplaceData;
  using O = TSearchOption;
  data.Options = 0;
  if (has(SearchOptions, O::soCaseSensitive)) data.Options |= D::ssoMatchCase;
  if (has(SearchOptions, O::soWholeWords)) data.Options |= D::ssoWholeWord;
  if (has(SearchOptions, O::soOnlySelection)) data.Options |= D::ssoSelectedOnly;
  if (has(SearchOptions, O::soMoveBack)) data.Options |= D::ssoBackwards;
  if (has(SearchOptions, O::soEntireScope)) data.Options |= D::ssoEntireScope;
  data.RegularExpression = has(SearchOptions, O::soRegularExpressions);
  data.SearchText = search_text_;
  data.ReplaceText.clear();
}

// ---- TReplaceSettings ----

const ClassInfo& TReplaceSettings::StaticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<TReplaceSettings>("TReplaceSettings", &Persistent::StaticClassInfo())
          .wide_string_list("SearchHistory", &TReplaceSettings::SearchHistory)
          .wide_string_list("ReplaceHistory", &TReplaceSettings::ReplaceHistory)
          .set("ReplaceOptions", &TReplaceSettings::ReplaceOptions, kReplaceOptionType)
          .integer("MaxHistoryDepth", &TReplaceSettings::MaxHistoryDepth, &TReplaceSettings::SetMaxHistoryDepth)
          .build();
  return info;
}

void TReplaceSettings::ChangeSearchText(const std::u16string& text, bool add_to_history) {
  if (add_to_history) AddToHistory(text, SearchHistory, MaxHistoryDepth());
  search_text_ = text;
}

void TReplaceSettings::ChangeReplaceText(const std::u16string& text, bool add_to_history) {
  if (add_to_history) AddToHistory(text, ReplaceHistory, MaxHistoryDepth());
  replace_text_ = text;
}

// Exactly one of ssoReplace and ssoReplaceAll is set each time, chosen by roReplaceAll. Example:
// roPromptOnReplace with roReplaceAll gives 128 | 64 = 192; without roReplaceAll the flag is
// ssoReplace (32).
void TReplaceSettings::FillSearchReplaceData(TSynEditSearchReplaceData& data) const {
  using D = TSynEditSearchReplaceData;
  using O = TReplaceOption;
  data.Options = 0;
  if (has(ReplaceOptions, O::roCaseSensitive)) data.Options |= D::ssoMatchCase;
  if (has(ReplaceOptions, O::roWholeWords)) data.Options |= D::ssoWholeWord;
  if (has(ReplaceOptions, O::roOnlySelection)) data.Options |= D::ssoSelectedOnly;
  if (has(ReplaceOptions, O::roMoveBack)) data.Options |= D::ssoBackwards;
  if (has(ReplaceOptions, O::roEntireScope)) data.Options |= D::ssoEntireScope;
  if (has(ReplaceOptions, O::roPromptOnReplace)) data.Options |= D::ssoPrompt;
  data.Options |= has(ReplaceOptions, O::roReplaceAll) ? D::ssoReplaceAll : D::ssoReplace;
  data.RegularExpression = has(ReplaceOptions, O::roRegularExpressions);
  data.SearchText = search_text_;
  data.ReplaceText = replace_text_;
}

// ---- TLineNumberSettings ----

const ClassInfo& TLineNumberSettings::StaticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<TLineNumberSettings>("TLineNumberSettings", &Persistent::StaticClassInfo())
          .wide_string_list("LineHistory", &TLineNumberSettings::LineHistory)
          .integer("MaxHistoryDepth", &TLineNumberSettings::MaxHistoryDepth, &TLineNumberSettings::SetMaxHistoryDepth)
          .integer("CurLine", &TLineNumberSettings::CurLine)
          .integer("CurPos", &TLineNumberSettings::CurPos)
          .build();
  return info;
}

// CurLine 12 with CurPos 0 gives "12", and with CurPos 5 it gives "12, 5". The text holds only
// ASCII characters, so each char widens to one char16_t.
void TLineNumberSettings::AddCurrentLineToHistory() {
  std::string text = std::to_string(CurLine);
  if (CurPos != 0) text += ", " + std::to_string(CurPos);
  AddToHistory(std::u16string(text.begin(), text.end()), LineHistory, MaxHistoryDepth());
}

// ---- TSearchReplaceSettings ----

const ClassInfo& TSearchReplaceSettings::StaticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<TSearchReplaceSettings>("TSearchReplaceSettings", &Persistent::StaticClassInfo())
          .boolean("UseTextAtCaret", &TSearchReplaceSettings::UseTextAtCaret)
          .object("SearchSettings", &TSearchReplaceSettings::SearchSettings)
          .object("ReplaceSettings", &TSearchReplaceSettings::ReplaceSettings)
          .object("LineNumberSettings", &TSearchReplaceSettings::LineNumberSettings)
          .boolean("UseCommonSettingsForGUIandWord", &TSearchReplaceSettings::UseCommonSettingsForGUIandWord)
          .integer("ActiveEditorPage", &TSearchReplaceSettings::ActiveEditorPage)
          .integer("MaxUndoRedoCount", &TSearchReplaceSettings::MaxUndoRedoCount)
          .build();
  return info;
}

}  // namespace brv
