#pragma once
// Rules that say which paragraph next to a picture supplies its alt text.
#include <cstdint>
#include <string>

#include "options/property.h"
#include "platform/regexpr.h"

namespace brv {

enum class TAlignment { taCenter, taLeft, taRight, taJustify };
using TAlignmentSet = uint32_t;  // set of TAlignment
extern const EnumType kTAlignment;

enum class TBoldness { bdNonBold, bdBold, bdAnyBold };
extern const EnumType kTBoldness;
enum class TItalicness { iNonItalic, iItalic, iAnyItalic };
extern const EnumType kTItalicness;
enum class TUnderliness { uNonUnderlined, uUnderlined, uAnyUnderlined };
extern const EnumType kTUnderliness;

enum class TBeforeAfterDescription {
  baParagraphBefore,
  baParagraphAfter,
  baTextBefore,
  baTextAfter,
  baHeadingBeforeForFormulas
};
using TBeforeAfterDescriptions = uint32_t;  // set of TBeforeAfterDescription
extern const EnumType kTBeforeAfterDescription;

class TParagraphTextMatchingCriteria : public Component {
 public:
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  std::u16string TemplateCaption;
  bool Enabled = false;
  // The pattern is the expression of the rule's regular-expression object. Setting it
  // compiles it at once: an invalid expression throws RegExprError.
  std::u16string GetMatchingPattern() const { return FRegExpr.expression(); }
  void SetMatchingPattern(const std::u16string& value);
  TAlignmentSet MatchingAlignments = 0;
  bool TruncateLongStrings = false;
  int32_t TruncateThreshold = 0;
  bool AddSuffixToTruncatedStrings = false;
  std::u16string SuffixValue;
  TBoldness Boldness = TBoldness::bdNonBold;
  TItalicness Italicness = TItalicness::iNonItalic;
  TUnderliness Underlined = TUnderliness::uNonUnderlined;
  TBeforeAfterDescriptions BeforeAfterDescription = 0;
  int32_t MaximumAllowedEmptyParagraphsBetween = 0;

  // Sets these in one call; the pattern is not compiled here.
  void SetCriteria(const std::u16string& caption, const std::u16string& pattern, bool enabled,
                   TAlignmentSet alignments, TBoldness boldness, TItalicness italicness,
                   TUnderliness underlined, int32_t maximumEmptyParagraphs);

  // True when the pattern matches Text as a whole (anchored at both ends). An invalid
  // pattern throws RegExprError.
  bool MatchesWholeText(const std::u16string& text) const;

 private:
  // Its compiled form and the last match are the matcher's scratch, not the rule's
  // settings: a rule that only matches stays const.
  mutable RegExprW FRegExpr;
};

// Check-box states of the rule editor: 0 unchecked, 1 checked, 2 grayed (any).
int GetCheckBoxStateFromBoldness(TBoldness value);
int GetCheckBoxStateFormItalicness(TItalicness value);
int GetCheckBoxStateFormUnderlined(TUnderliness value);
TBoldness GetBoldnessFromCheckBoxState(int state);
TItalicness GetItalicnessFromCheckBoxState(int state);
TUnderliness GetUnderlinedFromCheckBoxState(int state);

}  // namespace brv
