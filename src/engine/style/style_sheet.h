#pragma once
// The style-sheet stage (this folder): takes the document's styles and what the body
// used; gives the CSS rules, the style element or the .css file, and style classes.
//
// The document's CSS rules, the element and class of each paragraph style, and
// the document-wide formatting cache levels every later difference rests on.
#include <string>
#include <string_view>

#include "engine/formatting_types.h"
#include "engine/word_format.h"

namespace brv {

struct Conversion;

// What the document has in common, as declarations.
struct DefaultStyleDecls {
  std::string Paragraph;  // the default rule's declarations
  std::string Span;       // a document-wide underline written as a bottom border
  std::string Body;
  // The character formatting common to the whole text and notes (undefined where it varies).
  TFontInfo CommonFont;
};

// Prepares levels 0 to 2 of the outermost formatting cache: afterwards only the
// properties that vary in the document are read for paragraphs and characters.
DefaultStyleDecls BuildDefaultStyleRules(Conversion& cv);

// The rules of the style element: body, default rule, span, link colour, one
// rule per used paragraph style; heading and "p" rules wait in cv.Styles.NeedStyles.
// Leaves the formatting cache at level 1 for the walk.
void BuildStyleRules(Conversion& cv);

// Tag: the block element. Class: "." + class name, or an element name when the
// style is a built-in one ("p", "h1" to "h6", or "div").
struct TagAndClass {
  std::string Tag;
  std::string Class;
};
// With a replacement the call only exchanges cv.Styles.ReplacementClass.
TagAndClass StyleToTagAndClass(Conversion& cv, const WordStyle& style, bool defaultTag, bool escape,
                               const std::string* replacement = nullptr);
// The element a paragraph of the style is written as, and its class ("." + the
// class attribute's name; empty when the element says it all).
struct ParagraphElement {
  std::string Element;
  std::string Class;
};
ParagraphElement ParagraphElementOf(Conversion& cv, const WordStyle& style);
// The element of Word's built-in Normal and Heading 1 to 6 styles.
bool BuiltInStyleTag(Conversion& cv, const WordStyle& style, std::string& tag);
// 0 for "p", else the heading level of "h1" to "h6".
int HeadingLevelOfTag(std::string_view tag);
// "h1" to "h6" as class or tag (any case), or the class of the Russian built-in headings.
bool IsHeadingTagOrClass(Conversion& cv, std::string_view classText, std::string_view tagText);
// Whether the paragraph's style is written as a heading (Normal's when its own cannot be read).
bool IsHeadingParagraph(Conversion& cv, word::Paragraph& paragraph);

// Appends "  " + selector + " {" + declarations + "}" and a line break to the style buffer.
void AppendStyleRule(Conversion& cv, std::string_view selector, std::string_view declarations);
// Appends one indented line to the style buffer.
void AppendStyleLine(Conversion& cv, std::string_view text);

}  // namespace brv
