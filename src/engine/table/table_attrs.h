#pragma once
// The table element's own attributes and CSS: border, alignment, spacing, padding.
#include <string>

#include "word/word.h"

namespace brv {

struct Conversion;

struct TTableFormat {
  int RightPadding = 0, LeftPadding = 0, TopPadding = 0, BottomPadding = 0;
  int BorderWidth = 0;  // eighths of a point
  int BorderColor = 0;
  int LeftIndent = 0;
  int Alignment = 0;
  int Direction = 1;  // WdTableDirection: the first column on the right 0, on the left 1
};

void ReadTableFormat(Conversion& cv, word::Table& table, TTableFormat& format);
struct TableAttributeText {
  std::string Css;
  std::string Attributes;
  bool RightToLeft = false;  // the first column on the right (dir="rtl")
};
TableAttributeText TableAttributes(Conversion& cv, const TTableFormat& format);
TableAttributeText TableAttributes(Conversion& cv, word::Table& table);

}  // namespace brv
