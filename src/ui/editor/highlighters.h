#pragma once
// The source editor's highlighters: for each language a set of named attributes (colours
// and font style per kind of token) that the settings dialog edits and the settings file
// keeps, one published object property per attribute ("CommentAttri", ...). The HTML
// multi-highlighter adds the embedded blocks (style sheets and scripts) of its schemes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "options/property.h"
#include "ui/editor/colors.h"
#include "ui/editor/source_lexing.h"

namespace brv {

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
extern const EnumType kFontStyleType;  // "TFontStyle"

class TSynHighlighterAttributes : public Persistent {
 public:
  TSynHighlighterAttributes(std::u16string name, int style_number, TColor foreground = clNone,
                            TColor background = clNone, uint32_t style = 0);
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  TColor Background = clNone;
  TColor Foreground = clNone;
  uint32_t Style = 0;  // set of TFontStyle

  const std::u16string& Name() const { return name_; }  // what the settings dialog lists
  int StyleNumber() const { return style_number_; }      // the lexer style it paints

 private:
  std::u16string name_;
  int style_number_;
};

class TSynCustomHighlighter : public Component {
 public:
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  // Copies the attributes; the tag stays this highlighter's own.
  void Assign(const Persistent& source) override;

  virtual std::u16string LanguageName() const = 0;
  // "HTML Document (*.htm,*.html,*.xhtml)|*.htm;*.html;*.xhtml" and the like.
  virtual std::u16string DefaultFilter() const = 0;
  virtual TLexLanguage Language() const = 0;
  // A new highlighter of the same class with the same attributes.
  std::unique_ptr<TSynCustomHighlighter> Clone() const;

  // The attributes in the order they are published.
  std::vector<TSynHighlighterAttributes*> Attributes() const;
  TSynHighlighterAttributes* AttributeForStyle(int style) const;
};

class TSynHTMLSyn : public TSynCustomHighlighter {
 public:
  TSynHTMLSyn();
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  std::u16string LanguageName() const override { return u"HTML"; }
  std::u16string DefaultFilter() const override;
  TLexLanguage Language() const override { return TLexLanguage::lxHtmlMulti; }

  TSynHighlighterAttributes CommentAttri, EscapeAttri, IdentifierAttri, KeyAttri, SpaceAttri, SymbolAttri,
      TextAttri, UndefKeyAttri, ValueAttri;
};

class TSynCSSSyn : public TSynCustomHighlighter {
 public:
  TSynCSSSyn();
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  std::u16string LanguageName() const override { return u"Cascading Style Sheet"; }
  std::u16string DefaultFilter() const override;
  TLexLanguage Language() const override { return TLexLanguage::lxCss; }

  TSynHighlighterAttributes CommentAttri, ColorAttri, IdentifierAttri, KeyAttri, NumberAttri, SpaceAttri,
      StringAttri, SymbolAttri, UndefPropertyAttri;
};

class TSynJScriptSyn : public TSynCustomHighlighter {
 public:
  TSynJScriptSyn();
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  std::u16string LanguageName() const override { return u"JavaScript"; }
  std::u16string DefaultFilter() const override;
  TLexLanguage Language() const override { return TLexLanguage::lxJs; }

  TSynHighlighterAttributes CommentAttri, IdentifierAttri, KeyAttri, NumberAttri, SpaceAttri, StringAttri,
      SymbolAttri;
};

// One embedded block of the multi-highlighter (the lexer's scheme of the same index).
struct TMultiScheme {
  std::u16string SchemeName;
  TSynCustomHighlighter* Highlighter;
  TColor MarkerForeground;
  TColor MarkerBackground;
};

// HTML with its style sheets and scripts: the HTML highlighter outside the schemes, the
// scheme's highlighter inside, the scheme's marker colours on the two tags.
class TSynMultiSyn {
 public:
  TSynMultiSyn(TSynHTMLSyn& html, TSynCSSSyn& css, TSynJScriptSyn& js);
  std::u16string DefaultFilter() const { return u"HTML Documents (*.html;*.htm;*.xhtml)|*.html;*.htm;*.xhtml"; }
  TSynHTMLSyn& DefaultHighlighter() const { return *html_; }
  const std::vector<TMultiScheme>& Schemes() const { return schemes_; }
  // The attribute that paints a lexer style, nullptr for the marker styles.
  TSynHighlighterAttributes* AttributeForStyle(int style) const;

 private:
  TSynHTMLSyn* html_;
  TSynCSSSyn* css_;
  TSynJScriptSyn* js_;
  std::vector<TMultiScheme> schemes_;
};

// The mask part of a filter, "*.css" of "CSS files (*.css)|*.css" (up to the first ";").
std::u16string FilterMask(const std::u16string& filter);

}  // namespace brv
