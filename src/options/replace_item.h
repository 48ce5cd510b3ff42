#pragma once
// One search-and-replace rule applied to the written HTML text. The pattern is kept in a
// wide and an 8-bit form, each with its own regular-expression object.
#include <cstdint>
#include <string>

#include "options/property.h"
#include "platform/regexpr.h"

namespace brv {

enum class TReplaceArea { raMainContent, raHeadersAndFooters, raFootnotesAndEndnotes, raHyperlinks, raTextBoxes };
using TReplaceAreas = uint32_t;  // set of TReplaceArea
extern const EnumType kTReplaceArea;

enum class TSearchMethod { smSimpleSearch, smPerlRegExp, smUndefined };
extern const EnumType kTSearchMethod;

// The flags of a rule (the editor's search settings have a TSearchOption of their own).
enum class TReplaceSearchOption { soSkipTags, soWholeWords, soCaseSensitive, soHighlightReplacement };
using TReplaceSearchOptions = uint32_t;  // set of TReplaceSearchOption
extern const EnumType kTReplaceSearchOption;

class TReplaceItem : public Component {
 public:
  TReplaceItem();
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  // Every published value through the setters, so both expressions follow. Source must be
  // a TReplaceItem.
  void Assign(const Persistent& source) override;

  const std::u16string& FindText() const { return FFindText; }
  void SetFindText(const std::u16string& value);
  std::u16string ReplaceText;
  const std::string& AnsiFindText() const { return FAnsiFindText; }
  void SetAnsiFindText(const std::string& value);
  std::string AnsiReplaceText;
  TReplaceAreas ReplaceAreas = 0;
  TSearchMethod SearchMethod = TSearchMethod::smSimpleSearch;
  TReplaceSearchOptions SearchOptions = 0;
  bool Checked = true;
  int32_t HighlightColor = 7;  // TColor

  bool HasArea(TReplaceArea a) const { return (ReplaceAreas & SetBit(a)) != 0; }
  bool HasOption(TReplaceSearchOption o) const { return (SearchOptions & SetBit(o)) != 0; }

  // The compiled forms of the two patterns (compiled when first used).
  RegExprW& RegExpr() { return FRegExpr; }
  RegExprA& AnsiRegExpr() { return FAnsiRegExpr; }

 private:
  std::u16string FFindText;
  std::string FAnsiFindText;
  RegExprW FRegExpr;
  RegExprA FAnsiRegExpr;
};

// "S", "W", "C", "H" for the members present, in that order.
std::u16string SearchOptionsToLetters(TReplaceSearchOptions options);
// The area codes in the order of TReplaceArea: "MC", "HF", "FE", "HL", "TB".
const char16_t* ReplaceAreaCode(TReplaceArea area);

}  // namespace brv
