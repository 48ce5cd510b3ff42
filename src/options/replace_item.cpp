/*
 * Defines the reflection data for one search-and-replace rule: the identifier tables used by its
 * enumeration and set properties, and its published property list. It also holds the setters that
 * keep each pattern in step with its compiled expression, and two helpers that turn option bits
 * and areas into short codes.
 */
#include "options/replace_item.h"

#include "base/exceptions.h"

namespace brv {

// Identifier order must follow the enum declarations, because the INI store reads and writes
// ordinals as indexes into these lists.
const EnumType kTReplaceArea{"TReplaceArea",
                             {"raMainContent", "raHeadersAndFooters", "raFootnotesAndEndnotes",
                              "raHyperlinks", "raTextBoxes"}};
const EnumType kTSearchMethod{"TSearchMethod", {"smSimpleSearch", "smPerlRegExp", "smUndefined"}};
const EnumType kTReplaceSearchOption{"TReplaceSearchOption",
                              {"soSkipTags", "soWholeWords", "soCaseSensitive", "soHighlightReplacement"}};

// A new rule covers main content, headers and footers, and footnotes and endnotes, but not
// hyperlinks or text boxes.
TReplaceItem::TReplaceItem()
    : ReplaceAreas(static_cast<TReplaceAreas>(SetBit(TReplaceArea::raMainContent) |
                                              SetBit(TReplaceArea::raHeadersAndFooters) |
                                              SetBit(TReplaceArea::raFootnotesAndEndnotes))) {}

const ClassInfo& TReplaceItem::StaticClassInfo() {
  using R = TReplaceItem;
  // Built once, on first call; it extends Component's list, and the two find texts are registered
  // with their setters so that loading also updates the expressions.
  static const ClassInfo info = ClassBuilder<R>("TReplaceItem", &Component::StaticClassInfo())
                                    .wide_string("FindText", &R::FindText, &R::SetFindText)
                                    .wide_string("ReplaceText", &R::ReplaceText)
                                    .ansi_string("AnsiFindText", &R::AnsiFindText, &R::SetAnsiFindText)
                                    .ansi_string("AnsiReplaceText", &R::AnsiReplaceText)
                                    .set("ReplaceAreas", &R::ReplaceAreas, kTReplaceArea)
                                    .enumeration("SearchMethod", &R::SearchMethod, kTSearchMethod)
                                    .set("SearchOptions", &R::SearchOptions, kTReplaceSearchOption)
                                    .boolean("Checked", &R::Checked)
                                    .integer("HighlightColor", &R::HighlightColor)
                                    .build();
  return info;
}

void TReplaceItem::Assign(const Persistent& source) {
  if (!dynamic_cast<const TReplaceItem*>(&source))
    throw WideException(u"Cannot assign TReplaceItem to anything else");
  // The type check comes first, so even a self-assignment of a wrong type would throw before this
  // early return.
  if (&source == this) return;
  CopyPublishedProps(source, *this);
}

void TReplaceItem::SetFindText(const std::u16string& value) {
  // The text and its expression are set together, so any write through this setter keeps the two
  // in step.
  FFindText = value;
  FRegExpr.set_expression(value);
}

void TReplaceItem::SetAnsiFindText(const std::string& value) {
  FAnsiFindText = value;
  FAnsiRegExpr.set_expression(value);
}

// Bit i selects letter i, so options 0b0101 give "SC"; only the four lowest bits are examined.
std::u16string SearchOptionsToLetters(TReplaceSearchOptions options) {
  static constexpr char16_t kLetters[] = {u'S', u'W', u'C', u'H'};
  std::u16string out;
  for (unsigned i = 0; i < 4; ++i)
    if (options & (1u << i)) out.push_back(kLetters[i]);
  return out;
}

const char16_t* ReplaceAreaCode(TReplaceArea area) {
  static constexpr const char16_t* kCodes[] = {u"MC", u"HF", u"FE", u"HL", u"TB"};
  // Values beyond the five known areas give an empty string rather than indexing past the table.
  auto i = static_cast<unsigned>(area);
  return i < 5 ? kCodes[i] : u"";
}

}  // namespace brv
