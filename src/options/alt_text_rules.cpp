/*
 * Defines the enum descriptors and property metadata of the alt-text matching rule, so its fields
 * can be read and written by name through ClassBuilder. Also defines the pattern setter and the
 * conversions between the three-way style enums and the rule editor's check-box states. These
 * conversions rely on each style enum listing its no, yes and any values in the order of states 0,
 * 1 and 2.
 */
#include "options/alt_text_rules.h"

#include "base/exceptions.h"
#include "base/format.h"

namespace brv {

// Names are listed in enumerator order; a name's position is its value.
const EnumType kTAlignment{"TAlignment", {"taCenter", "taLeft", "taRight", "taJustify"}};
const EnumType kTBoldness{"TBoldness", {"bdNonBold", "bdBold", "bdAnyBold"}};
const EnumType kTItalicness{"TItalicness", {"iNonItalic", "iItalic", "iAnyItalic"}};
const EnumType kTUnderliness{"TUnderliness", {"uNonUnderlined", "uUnderlined", "uAnyUnderlined"}};
const EnumType kTBeforeAfterDescription{
    "TBeforeAfterDescription",
    {"baParagraphBefore", "baParagraphAfter", "baTextBefore", "baTextAfter", "baHeadingBeforeForFormulas"}};

const ClassInfo& TParagraphTextMatchingCriteria::StaticClassInfo() {
  using C = TParagraphTextMatchingCriteria;
  // Built once, on first use. MatchingPattern goes through the getter and setter, so loading a
  // stored pattern compiles and checks it.
  static const ClassInfo info =
      ClassBuilder<C>("TParagraphTextMatchingCriteria", &Component::StaticClassInfo())
          .wide_string("TemplateCaption", &C::TemplateCaption)
          .boolean("Enabled", &C::Enabled)
          .wide_string("MatchingPattern", &C::GetMatchingPattern, &C::SetMatchingPattern)
          .set("MatchingAlignments", &C::MatchingAlignments, kTAlignment)
          .boolean("TruncateLongStrings", &C::TruncateLongStrings)
          .integer("TruncateThreshold", &C::TruncateThreshold)
          .boolean("AddSuffixToTruncatedStrings", &C::AddSuffixToTruncatedStrings)
          .wide_string("SuffixValue", &C::SuffixValue)
          .enumeration("Boldness", &C::Boldness, kTBoldness)
          .enumeration("Italicness", &C::Italicness, kTItalicness)
          .enumeration("Underlined", &C::Underlined, kTUnderliness)
          .set("BeforeAfterDescription", &C::BeforeAfterDescription, kTBeforeAfterDescription)
          .integer("MaximumAllowedEmptyParagraphsBetween", &C::MaximumAllowedEmptyParagraphsBetween)
          .build();
  return info;
}

void TParagraphTextMatchingCriteria::SetMatchingPattern(const std::u16string& value) {
  // Check first, so that a rejected pattern leaves the rule as it was.
  RegExprW probe(value);
  probe.compile();
  // Once the probe has compiled, the rule's own expression is set and compiled as well.
  FRegExpr.set_expression(value);
  FRegExpr.compile();
}

void TParagraphTextMatchingCriteria::SetCriteria(const std::u16string& caption, const std::u16string& pattern,
                                                 bool enabled, TAlignmentSet alignments, TBoldness boldness,
                                                 TItalicness italicness, TUnderliness underlined,
                                                 int32_t maximumEmptyParagraphs) {
  TemplateCaption = caption;
  // Truncation, suffix and before/after fields are left untouched.
  FRegExpr.set_expression(pattern);
  Enabled = enabled;
  MatchingAlignments = alignments;
  Boldness = boldness;
  Italicness = italicness;
  Underlined = underlined;
  MaximumAllowedEmptyParagraphsBetween = maximumEmptyParagraphs;
}

bool TParagraphTextMatchingCriteria::MatchesWholeText(const std::u16string& text) const {
  return FRegExpr.matches_whole(text);
}

namespace {

// Accepts 0 to 2 only: 3 or -1 throws, naming the calling function.
int StateOf(int value, const char16_t* function) {
  if (value < 0 || value > 2)
    throw WideException(format_or(u"Invalid argument for \"%s\": %d", u"Invalid argument", {function, value}));
  return value;  // the three values map to unchecked, checked, grayed in order
}

// The same range check in the other direction, since values and states share the numbers 0 to 2.
int ValueOfState(int state, const char16_t* function) { return StateOf(state, function); }

}  // namespace

int GetCheckBoxStateFromBoldness(TBoldness value) {
  return StateOf(static_cast<int>(value), u"GetCheckBoxStateFromBoldness");
}
int GetCheckBoxStateFormItalicness(TItalicness value) {
  return StateOf(static_cast<int>(value), u"GetCheckBoxStateFormItalicness");
}
int GetCheckBoxStateFormUnderlined(TUnderliness value) {
  return StateOf(static_cast<int>(value), u"GetCheckBoxStateFormUnderlined");
}
TBoldness GetBoldnessFromCheckBoxState(int state) {
  // The cast is valid because the check admits only 0 to 2, the three enumerators.
  return static_cast<TBoldness>(ValueOfState(state, u"GetBoldnessFromCheckBoxState"));
}
TItalicness GetItalicnessFromCheckBoxState(int state) {
  return static_cast<TItalicness>(ValueOfState(state, u"GetItalicnessFromCheckBoxState"));
}
TUnderliness GetUnderlinedFromCheckBoxState(int state) {
  return static_cast<TUnderliness>(ValueOfState(state, u"GetUnderlinedFromCheckBoxState"));
}

}  // namespace brv
