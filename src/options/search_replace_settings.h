#pragma once
// What the HTML source editor remembers of finding, replacing and going to a line: texts,
// histories and option sets, shared by its find, replace and go-to-line dialogs. Kept with
// the property INI store as section "SearchReplaceSettings" of "options.ini".
#include <cstdint>
#include <functional>
#include <string>

#include "options/property.h"

namespace brv {

enum class TSearchOption { soCaseSensitive, soWholeWords, soRegularExpressions, soOnlySelection, soMoveBack, soEntireScope };
enum class TReplaceOption {
  roCaseSensitive, roWholeWords, roRegularExpressions, roPromptOnReplace,
  roOnlySelection, roMoveBack, roEntireScope, roReplaceAll
};
extern const EnumType kSearchOptionType;   // "TSearchOption"
extern const EnumType kReplaceOptionType;  // "TReplaceOption"

// The editor component's search request.
struct TSynEditSearchReplaceData {
  enum Option : uint32_t {
    ssoMatchCase = 1u << 0,
    ssoWholeWord = 1u << 1,
    ssoBackwards = 1u << 2,
    ssoEntireScope = 1u << 3,
    ssoSelectedOnly = 1u << 4,
    ssoReplace = 1u << 5,
    ssoReplaceAll = 1u << 6,
    ssoPrompt = 1u << 7,
  };
  uint32_t Options = 0;
  std::u16string SearchText;
  std::u16string ReplaceText;
  bool RegularExpression = false;
};

// Puts text at the top of history (nothing for an empty text), removing an equal entry
// (compared without regard to case) and trimming the list to max_depth entries.
void AddToHistory(const std::u16string& text, WideStringList& history, int32_t max_depth);

// A history depth read or set below 1 becomes 1.
class THistorySettingsBase : public Persistent {
 public:
  int32_t MaxHistoryDepth() const { return max_history_depth_; }
  void SetMaxHistoryDepth(int32_t depth) { max_history_depth_ = depth < 1 ? 1 : depth; }

 private:
  int32_t max_history_depth_ = 20;
};

class TSearchSettings : public THistorySettingsBase {
 public:
  using TNotifyEvent = std::function<void(TSearchSettings& sender)>;
  TSearchSettings();
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  WideStringList SearchHistory;  // most recent first
  uint32_t SearchOptions = 0;    // set of TSearchOption

  const std::u16string& SearchText() const { return search_text_; }
  void SetSearchText(const std::u16string& text) { ChangeSearchText(text, true); }
  void ChangeSearchText(const std::u16string& text, bool add_to_history);
  void SetOnSearchTextChanged(TNotifyEvent handler);
  void FillSearchReplaceData(TSynEditSearchReplaceData& data) const;

 private:
  std::u16string search_text_;
  TNotifyEvent on_search_text_changed_;
};

class TReplaceSettings : public THistorySettingsBase {
 public:
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  WideStringList SearchHistory;
  WideStringList ReplaceHistory;
  uint32_t ReplaceOptions = 0;  // set of TReplaceOption

  const std::u16string& SearchText() const { return search_text_; }
  const std::u16string& ReplaceText() const { return replace_text_; }
  void SetSearchText(const std::u16string& text) { ChangeSearchText(text, true); }
  void ChangeSearchText(const std::u16string& text, bool add_to_history);
  void SetReplaceText(const std::u16string& text) { ChangeReplaceText(text, true); }
  void ChangeReplaceText(const std::u16string& text, bool add_to_history);
  void FillSearchReplaceData(TSynEditSearchReplaceData& data) const;

 private:
  std::u16string search_text_;
  std::u16string replace_text_;
};

class TLineNumberSettings : public THistorySettingsBase {
 public:
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  WideStringList LineHistory;  // "12" or "12, 5"
  int32_t CurLine = 0;
  int32_t CurPos = 0;
  void AddCurrentLineToHistory();
};

class TSearchReplaceSettings : public Persistent {
 public:
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  bool UseTextAtCaret = true;
  TSearchSettings SearchSettings;
  TReplaceSettings ReplaceSettings;
  TLineNumberSettings LineNumberSettings;
  bool UseCommonSettingsForGUIandWord = false;
  int32_t ActiveEditorPage = 0;
  int32_t MaxUndoRedoCount = 20;
};

}  // namespace brv
