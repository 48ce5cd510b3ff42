#pragma once
// Character formatting as CSS declarations and as nested inline elements.
#include <string>

#include "engine/formatting_types.h"

namespace brv {

struct Conversion;

// Declarations for the properties of the current font row in which Info differs
// from Base. Info's border-underline flag is updated.
std::string FontFormatToCss(Conversion& cv, const TFontInfo& base, TFontInfo& info, bool forBlock,
                            std::string* borderDecl = nullptr, bool withDecoration = false);
bool UnderlineAsBorder(Conversion& cv, const TFontInfo& info);
// End and start tags for the change from the previous to the current character.
std::string WriteRunFormatting(Conversion& cv, bool keepOpen, bool underlineAndBackgroundOnly, bool setBaseBorder);
// End tags of the open inline elements above NewTop, which becomes the stack top.
std::string CloseInlineElements(Conversion& cv, int newTop);
// The span that carries a paragraph's bottom-border underline. Its tags are empty
// when none is needed; IsStackEntry tells whether it was pushed.
struct ParagraphSpan {
  std::string OpenTag, CloseTag;
  bool IsStackEntry = false;
};
ParagraphSpan OpenParagraphSpan(Conversion& cv, const std::string& paragraphClass);
void FillUndefinedFont(TFontInfo& target, const TFontInfo& source);
// Colour for comparison: Word's automatic colour is written as black.
int NormalColor(int colour);

}  // namespace brv
