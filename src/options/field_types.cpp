/*
 * Holds the fixed table of field types 3 to 91 with their flags, keywords and captions, and packs
 * a type with its two flags into one 32-bit value for a list item's object slot.
 * FieldInfoTableIsConsistent checks the table against the rule that a row's type equals its
 * position. PackFieldTypeItem and UnpackFieldTypeItem are inverses for types that fit in 29 bits.
 */
#include "options/field_types.h"

namespace brv {

namespace {

// 89 rows (91 - 3 + 1) in type order. The rows for 76 and 86 hold type 0 with empty texts, so a
// lookup by position must check FieldType before using a row. Several types have an empty keyword
// but a caption, and the rows for 3, 49, 58, 67 and 88 have both flags false.
constexpr std::array<TFieldInfo, kLastFieldType - kFirstFieldType + 1> kFieldInfo{{
    {3, false, false, u"REF", u"Reference"},
    {4, true, true, u"XE", u"Index Entry"},
    {5, true, true, u"NOTEREF", u"Footnote Reference"},
    {6, true, true, u"SET", u"Set"},
    {7, true, true, u"IF", u"If Field"},
    {8, true, true, u"INDEX", u"Index"},
    {9, true, true, u"TC", u"Table of Contents Entry"},
    {10, true, true, u"STYLEREF", u"Style Reference"},
    {11, true, true, u"RD", u"Referenced Document"},
    {12, true, true, u"SEQ", u"Sequence"},
    {13, true, true, u"TOC", u"Table of Contents"},
    {14, true, true, u"INFO", u"Info"},
    {15, true, true, u"TITLE", u"Title"},
    {16, true, true, u"SUBJECT", u"Subject"},
    {17, true, true, u"AUTHOR", u"Author"},
    {18, true, true, u"KEYWORDS", u"Keyword"},
    {19, true, true, u"COMMENTS", u"Comments"},
    {20, true, true, u"LASTSAVEDBY", u"Last Saved By"},
    {21, true, true, u"CREATEDATE", u"Create Date"},
    {22, true, true, u"SAVEDATE", u"Save Date"},
    {23, true, true, u"PRINTDATE", u"Print Date"},
    {24, true, true, u"REVNUM", u"Revision Number"},
    {25, true, true, u"EDITTIME", u"Edit Time"},
    {26, true, true, u"NUMPAGES", u"Number of Pages"},
    {27, true, true, u"NUMWORDS", u"Number of Words"},
    {28, true, true, u"NUMCHARS", u"Number of Characters"},
    {29, true, true, u"FILENAME", u"Filename"},
    {30, true, true, u"TEMPLATE", u"Template"},
    {31, true, true, u"DATE", u"Date"},
    {32, true, true, u"TIME", u"Time"},
    {33, true, true, u"PAGE", u"Page"},
    {34, true, true, u"", u"Expression"},
    {35, true, true, u"QUOTE", u"Quote"},
    {36, true, true, u"", u"Include"},
    {37, true, true, u"PAGEREF", u"Page Reference"},
    {38, true, true, u"ASK", u"Ask"},
    {39, true, true, u"FILLIN", u"Fill In"},
    {40, true, true, u"", u"Data"},
    {41, true, true, u"NEXT", u"Next"},
    {42, true, true, u"NEXTIF", u"Next If"},
    {43, true, true, u"SKIPIF", u"Skip If"},
    {44, true, true, u"MERGEREC", u"Merge Rec"},
    {45, true, true, u"", u"DDE"},
    {46, true, true, u"", u"DDE Auto"},
    {47, true, true, u"", u"Glossary"},
    {48, true, true, u"PRINT", u"Print"},
    {49, false, false, u"=", u"Formula"},
    {50, true, true, u"GOTOBUTTON", u"Go to Button"},
    {51, true, true, u"MACROBUTTON", u"Macro Button"},
    {52, true, true, u"AUTONUMOUT", u"Auto Number Outline"},
    {53, true, true, u"AUTONUMLGL", u"Auto Number Legal"},
    {54, true, true, u"AUTONUM", u"Auto Number"},
    {55, true, true, u"", u"Import"},
    {56, true, true, u"LINK", u"Link"},
    {57, true, true, u"SYMBOL", u"Symbol"},
    {58, false, false, u"EMBED", u"Embed"},
    {59, true, true, u"MERGEFIELD", u"Merge Field"},
    {60, true, true, u"USERNAME", u"User Name"},
    {61, true, true, u"USERINITIALS", u"User Initials"},
    {62, true, true, u"USERADDRESS", u"User Address"},
    {63, true, true, u"BARCODE", u"Bar Code"},
    {64, true, true, u"DOCVARIABLE", u"Doc Variable"},
    {65, true, true, u"", u"Selection"},
    {66, true, true, u"SECTIONPAGES", u"Selection Pages"},
    {67, false, false, u"INCLUDEPICTURE", u"Include Picture"},
    {68, true, true, u"INCLUDETEXT", u"Include Text"},
    {69, true, true, u"FILESIZE", u"File Size"},
    {70, true, true, u"FORMTEXT", u"Form Text Input"},
    {71, true, true, u"FORMCHECKBOX", u"Form Check Box"},
    {72, true, true, u"NOTEREF", u"Note Reference"},
    {73, true, true, u"TOA", u"Table of Authorities"},
    {74, true, true, u"TA", u"Table of Authorities Entry"},
    {75, true, true, u"MERGESEQ", u"Merge Sequence"},
    {0, false, false, u"", u""},  // 76: none
    {77, true, true, u"PRIVATE", u"Private"},
    {78, true, true, u"DATABASE", u"Database"},
    {79, true, true, u"AUTOTEXT", u"Auto Text"},
    {80, true, true, u"COMPARE", u"Compare"},
    {81, true, true, u"", u"Add-In"},
    {82, true, true, u"", u"Subscriber"},
    {83, true, true, u"FORMDROPDOWN", u"Form Drop-Down"},
    {84, true, true, u"ADVANCE", u"Advance"},
    {85, true, true, u"DOCPROPERTY", u"Doc Property"},
    {0, false, false, u"", u""},  // 86: none
    {87, true, true, u"", u"OCX"},
    {88, false, false, u"HYPERLINK", u"Hyperlink"},
    {89, true, true, u"AUTOTEXTLIST", u"Auto Text List"},
    {90, true, true, u"LISTNUM", u"Set of Numbers"},
    {91, true, true, u"", u"HTML ActiveX"},
}};

}  // namespace

// Returns the table itself, which callers index by type minus kFirstFieldType: type 88 sits at row
// 85.
const std::array<TFieldInfo, kLastFieldType - kFirstFieldType + 1>& FieldInfoTable() {
  return kFieldInfo;
}

bool FieldInfoTableIsConsistent() {
  // Row 0 must hold 3 or 0 and row 85 must hold 88 or 0; the first row that breaks this ends the
  // check with false.
  for (std::size_t i = 0; i < kFieldInfo.size(); ++i) {
    int t = kFieldInfo[i].FieldType;
    if (t != 0 && t != static_cast<int>(i) + kFirstFieldType) return false;
  }
  return true;
}

std::int32_t PackFieldTypeItem(int fieldType, bool selectable, bool checked) {
  // Only the low 29 bits of the type survive, so -1 becomes 536870911; bit 31 is never set, so the
  // result is never negative. Example: type 88, selectable and not checked, gives 88 + 2^30 =
  // 1073741912.
  std::uint32_t v = static_cast<std::uint32_t>(fieldType) & 0x1FFFFFFFu;
  if (selectable) v |= 1u << 30;
  if (checked) v |= 1u << 29;
  return static_cast<std::int32_t>(v);
}

void UnpackFieldTypeItem(std::int32_t packed, int& fieldType, bool& selectable, bool& checked) {
  // Reads the same bits back: 1073741912 gives type 88, selectable true, checked false. Bit 31 of
  // the input is ignored.
  std::uint32_t v = static_cast<std::uint32_t>(packed);
  fieldType = static_cast<int>(v & 0x1FFFFFFFu);
  selectable = (v >> 30) & 1u;
  checked = (v >> 29) & 1u;
}

}  // namespace brv
