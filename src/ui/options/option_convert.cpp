/*
 * Holds the option dialog's logic that needs no widget. Its code maps option values to the states
 * of check boxes, lists and spin edits and back, decides how linked controls and "(ALL)" boxes are
 * enabled or shown, and runs the checks made on names, paths and replace rules before the dialog
 * closes. It also adds, fills and deletes templates in TSettings. ClampIndex is the shared guard
 * that keeps each list index within its list.
 */
#include "ui/options/option_convert.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/regexpr.h"
#include "platform/strings.h"

namespace brv {

namespace {
// List lengths; each From/To pair must agree with how many items the page puts in its list.
constexpr int kHeadingLevels = 9;
constexpr int kJpegItems = 20;
constexpr int kBrowserItems = 5;  // Explorer .. Safari
}  // namespace

int ClampIndex(int64_t value, int count) {
  // An empty list gives -1 (no item); otherwise the value is clamped into range, e.g. 12 with a
  // count of 9 gives 8.
  if (count <= 0) return -1;
  return static_cast<int>(std::clamp<int64_t>(value, 0, count - 1));
}

CheckedItem SplittingLevelToControls(int32_t level) {
  // Level 0 gives an unchecked box with index 0; level 12 gives a checked box at index 8 ("Heading
  // 9"), which is stored back as 9.
  return {level != 0, ClampIndex(static_cast<int64_t>(level) - 1, kHeadingLevels)};
}

int32_t SplittingLevelFromControls(CheckedItem c) { return c.checked ? c.index + 1 : 0; }

// Integer division rounds down to a step of 5: 75 gives item 14 ("75"), 73 also gives item 13
// ("70"), and 0..4 give -1, clamped to item 0 ("5").
int JpegQualityToItem(int32_t quality) { return ClampIndex(quality / 5 - 1, kJpegItems); }

int32_t JpegQualityFromItem(int item) { return item * 5 + 5; }

CheckedItem TargetBrowserToControls(TTargetBrowser browser) {
  const int value = static_cast<int>(browser);
  // The list index is the enumeration value minus one, so value 1 is the first item.
  return {browser != TTargetBrowser::tbAny, ClampIndex(value - 1, kBrowserItems)};
}

TTargetBrowser TargetBrowserFromControls(CheckedItem c) {
  return c.checked ? static_cast<TTargetBrowser>(c.index + 1) : TTargetBrowser::tbAny;
}

// Only the parity of the value is kept: 3 shows "HTML" and is stored back as 1, and 4 shows "HTM"
// and is stored back as 2.
CheckedItem ReplaceDocExtToControls(int32_t value) { return {value != 0, (value % 2 != 0) ? 0 : 1}; }

int32_t ReplaceDocExtFromControls(CheckedItem c) { return c.checked ? c.index + 1 : 0; }

SpinValue LoadSpin(int32_t value, int32_t min, int32_t max) { return {value, std::clamp(value, min, max)}; }

int32_t StoreSpin(const SpinValue& loaded, int32_t shown_now) {
  // The loaded value is returned only while the control still shows what LoadSpin put there: 500
  // loaded into 0..100 shows 100 and stores 500, but a change to 90 stores 90.
  return shown_now == loaded.shown ? loaded.loaded : shown_now;
}

bool LinkedEnabled(LinkMode mode, bool owner_checked, bool owner_enabled) {
  switch (mode) {
    case LinkMode::Normal: return owner_checked && owner_enabled;
    case LinkMode::Inverted: return !owner_checked && owner_enabled;
    case LinkMode::CheckedOnly: return owner_checked;
  }
  // Reached only with a value outside the three named modes.
  return false;
}

TriState AggregateState(const std::vector<bool>& members) {
  if (members.empty()) return TriState::Unchecked;
  const auto checked = std::count(members.begin(), members.end(), true);
  if (checked == 0) return TriState::Unchecked;
  if (static_cast<size_t>(checked) == members.size()) return TriState::Checked;
  return TriState::Grayed;
}

TriState SaveAllImagesState(bool save_images, bool floating_pictures) {
  if (!save_images) return TriState::Unchecked;
  return floating_pictures ? TriState::Checked : TriState::Grayed;
}

EncodingChoice ChooseEncodingItem(const std::vector<uint32_t>& item_values, uint32_t stored, uint32_t ansi_code_page) {
  auto find = [&item_values](uint32_t value) {
    const auto it = std::find(item_values.begin(), item_values.end(), value);
    return it == item_values.end() ? -1 : static_cast<int>(it - item_values.begin());
  };
  // For example, with items {1252, 65001}, a stored 437 and ANSI 1252: 437 is missing, so item 0
  // is chosen and replaced is true.
  const uint32_t wanted = stored == 0 ? ansi_code_page : stored;
  if (const int i = find(wanted); i >= 0) return {i, false};
  const int ansi = find(ansi_code_page);
  return {ansi >= 0 ? ansi : 0, true};
}

std::u16string TrimText(const std::u16string& text) {
  size_t b = 0;
  size_t e = text.size();
  while (b < e && text[b] <= u' ') ++b;
  while (e > b && text[e - 1] <= u' ') --e;
  return text.substr(b, e - b);
}

bool OutputFileNameAcceptable(const std::u16string& text) {
  const std::u16string name = TrimText(text);
  return !ExtractFileName(name).empty() && !DirectoryExists(name);
}

std::u16string TakeBackOutputName(const std::u16string& text, bool names_folder) {
  std::u16string name = TrimText(text);
  if (names_folder || name.empty()) return name;
  const std::u16string file = ExtractFileName(name);
  // Only the file part is searched for a dot: "out.d/report" becomes "out.d/report.html", while
  // "report.htm" stays as it is.
  if (file.find(u'.') == std::u16string::npos) name += u".html";
  return name;
}

std::optional<std::u16string> RuleCompileError(const TReplaceItem& rule) {
  RegExprW expression(rule.FindText());
  expression.set_case_insensitive(!rule.HasOption(TReplaceSearchOption::soCaseSensitive));
  try {
    expression.compile();
  } catch (const RegExprError& e) {
    // The library's message is UTF-8 and is converted for display.
    return from_utf8(e.what());
  }
  return std::nullopt;
}

std::optional<RuleError> FirstInvalidRule(const ObjectListOf<TReplaceItem>& rules) {
  for (size_t i = 0; i < rules.Count(); ++i) {
    const TReplaceItem* rule = rules.At(i);
    // Null entries, unchecked rules and rules not using Perl regular expressions are never
    // compiled.
    if (!rule || !rule->Checked || rule->SearchMethod != TSearchMethod::smPerlRegExp) continue;
    if (auto error = RuleCompileError(*rule)) return RuleError{i, *error};
  }
  return std::nullopt;
}

std::u16string CleanExePath(const std::u16string& text) {
  std::u16string path = TrimText(text);
  if (path.size() >= 2 && path.front() == u'"' && path.back() == u'"') path = path.substr(1, path.size() - 2);
  return path;
}

int StoreTemplate(TSettings& settings, int index, const std::u16string& name, const std::u16string& description,
                  const std::function<void(TOpt&)>& write_controls) {
  auto& templates = settings.Templates();
  // Any index outside the list, -1 included, appends a new template and then works on it.
  if (index < 0 || static_cast<size_t>(index) >= templates.Count()) {
    templates.Add(std::make_unique<TOptTemplate>(&TOpt::StaticClassInfo(), false));
    index = static_cast<int>(templates.Count()) - 1;
  }
  TOptTemplate& tmpl = settings.Template(static_cast<size_t>(index));
  tmpl.Description = description;
  auto& opt = dynamic_cast<TOpt&>(tmpl.Opt());
  opt.AfterLoad();
  write_controls(opt);
  // The name is set after write_controls, so the name chosen in the dialog wins over anything the
  // controls wrote.
  opt.TemplateName = name;
  return index;
}

void RemoveTemplate(TSettings& settings, int index) {
  auto& templates = settings.Templates();
  // An index outside the list is ignored.
  if (index < 0 || static_cast<size_t>(index) >= templates.Count()) return;
  templates.Delete(static_cast<size_t>(index));
}

std::u16string DescriptionCaption(const std::u16string& description) {
  std::u16string out;
  out.reserve(description.size());
  for (char16_t c : description) {
    out.push_back(c);
    // "A&B" becomes "A&&B", which the label shows as "A&B" with no mnemonic.
    if (c == u'&') out.push_back(u'&');
  }
  return out;
}

std::vector<std::u16string> SplittingLevelItems() {
  std::vector<std::u16string> items;
  // A single digit is built by offset, which holds only because the levels stop at 9.
  for (int i = 1; i <= kHeadingLevels; ++i) items.push_back(u"Heading " + std::u16string(1, char16_t(u'0' + i)));
  return items;
}

std::vector<std::u16string> JpegQualityItems() {
  std::vector<std::u16string> items;
  for (int i = 0; i < kJpegItems; ++i) {
    const std::string text = std::to_string(JpegQualityFromItem(i));
    // to_string gives ASCII digits, each widened to one char16_t.
    items.emplace_back(text.begin(), text.end());
  }
  return items;
}

}  // namespace brv
