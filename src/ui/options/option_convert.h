#pragma once
// The options dialog's logic that needs no widget: conversions between option values and
// control states, the enabling rule of linked controls, the "(ALL)" boxes, the checks made
// before the dialog closes, and saving and deleting conversion templates. The widgets only
// read and show what these answer.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "options/opt.h"
#include "options/settings.h"

namespace brv {

// A check box with a list beside it (split level, target browser, link extension).
struct CheckedItem {
  bool checked = false;
  int index = 0;
  bool operator==(const CheckedItem&) const = default;
};

// SplittingLevel: checked when not 0, "Heading n" at index n - 1 (levels beyond 9 show 9).
CheckedItem SplittingLevelToControls(int32_t level);
int32_t SplittingLevelFromControls(CheckedItem c);

// JPEGQuality: items "5", "10" .. "100".
int JpegQualityToItem(int32_t quality);
int32_t JpegQualityFromItem(int item);

// TargetBrowser: checked when not tbAny; the list starts at Explorer.
CheckedItem TargetBrowserToControls(TTargetBrowser browser);
TTargetBrowser TargetBrowserFromControls(CheckedItem c);

// ReplaceBrenvoltaInLinks: checked when not 0; "HTML" (index 0) for odd values, "HTM" for even.
CheckedItem ReplaceDocExtToControls(int32_t value);
int32_t ReplaceDocExtFromControls(CheckedItem c);

// Index of a value in a list of limited length (out-of-range values clamp into it).
int ClampIndex(int64_t value, int count);

// A spin edit shows a value limited to its range. Untouched, it gives back the value it was
// loaded with, so opening and confirming the dialog never moves an option that merely lies
// outside the range its control offers.
struct SpinValue {
  int32_t loaded = 0;
  int32_t shown = 0;
};
SpinValue LoadSpin(int32_t value, int32_t min, int32_t max);
int32_t StoreSpin(const SpinValue& loaded, int32_t shown_now);

// Linked controls: enabled by their owner's state.
enum class LinkMode {
  Normal,       // owner checked and enabled
  Inverted,     // owner not checked and enabled
  CheckedOnly,  // owner checked, enabled or not
};
bool LinkedEnabled(LinkMode mode, bool owner_checked, bool owner_enabled);

enum class TriState { Unchecked, Checked, Grayed };
// The "(ALL)" box of a group: checked when every member is, unchecked when none (or there
// are none), grayed otherwise.
TriState AggregateState(const std::vector<bool>& members);
// The General page's image box: not saving, saving every picture, or saving but leaving
// floating pictures out.
TriState SaveAllImagesState(bool save_images, bool floating_pictures);

// The output encoding list: which item to select for a stored encoding value (0: the
// system ANSI code page), and whether the stored value had to be replaced because no item
// holds it (then the ANSI code page's item is chosen, item 0 when that is missing too).
struct EncodingChoice {
  int index = 0;
  bool replaced = false;
};
EncodingChoice ChooseEncodingItem(const std::vector<uint32_t>& item_values, uint32_t stored, uint32_t ansi_code_page);

// Output names. An output file name is refused when its file part is empty or it names an
// existing folder.
bool OutputFileNameAcceptable(const std::u16string& text);
// The name taken back: trimmed; ".html" appended to a file name without extension.
std::u16string TakeBackOutputName(const std::u16string& text, bool names_folder);

// The checked regular-expression rules compiled in list order (case-insensitive unless the
// rule is case-sensitive); the first that does not compile, with its error.
struct RuleError {
  size_t index = 0;
  std::u16string message;
};
std::optional<RuleError> FirstInvalidRule(const ObjectListOf<TReplaceItem>& rules);
// A copy of a rule's expression compiled as the rule asks; the error text when it fails.
std::optional<std::u16string> RuleCompileError(const TReplaceItem& rule);

// Browser executables as typed: trimmed, surrounding double quotes removed.
std::u16string CleanExePath(const std::u16string& text);

// Templates. Saves the current controls under a template: a new user template when Index is
// -1 (appended), else the template at Index. WriteControls fills the template's options.
// Returns the template's index.
int StoreTemplate(TSettings& settings, int index, const std::u16string& name, const std::u16string& description,
                  const std::function<void(TOpt&)>& write_controls);
// Removes (and frees) the template at Index.
void RemoveTemplate(TSettings& settings, int index);
// The description as a label shows it: "&" doubled so it stays literal.
std::u16string DescriptionCaption(const std::u16string& description);

// "Heading 1" .. "Heading 9" and the other fixed lists of the pages.
std::vector<std::u16string> SplittingLevelItems();
std::vector<std::u16string> JpegQualityItems();

// Text of a trimmed wide string (blanks and control characters at both ends).
std::u16string TrimText(const std::u16string& text);

}  // namespace brv
