#pragma once
// The paragraph stage (this folder): takes one paragraph of the walk with the formatting
// caches; gives its block element, list items, CSS differences and characters as HTML,
// with what its text holds: fields, note marks, bookmark anchors, detected links. It
// never calls back into the walk.
//
// Writing one paragraph: block element, paragraph CSS, characters.
#include <string>
#include <string_view>

#include "word/word.h"

namespace brv {

struct Conversion;

// Text, when given, is the paragraph's range text as it stands (read again without it);
// range, when given, is the paragraph's range as it stands (made again without it).
// LinksAdded: links were just added to the paragraph's text.
std::string EmitParagraph(Conversion& cv, word::Paragraph& paragraph, const std::u16string* text = nullptr,
                          word::Range* range = nullptr, bool linksAdded = false);
// A start tag that is exactly a division without attributes is dropped; its end
// tag too at the end of a cell or in a list item, else a line break stands for it.
void DropBareDivision(Conversion& cv, std::string& startTag, std::string& endTag, bool endsCellOrInList);
// Writes into the start tag written last to the buffer (a list item's): the
// attribute, or the text, goes before its ">". Whatever followed that tag (line
// breaks, indentation) stays after it. False when the buffer holds no tag end.
bool AppendAttributeToPreviousTag(Conversion& cv, std::string_view name, std::string_view value);
bool AppendToPreviousTag(Conversion& cv, std::string_view text);
// The real character of a Word symbol (shown as "("), through the clipboard;
// Given when it cannot be had.
char16_t SymbolCharacter(Conversion& cv, word::Range& range, char16_t given);

}  // namespace brv
