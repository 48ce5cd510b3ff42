/*
 * Registers every highlighter and its attribute members with the program's class and property
 * system, so that attributes are reached by reflection instead of by name. Attributes walks the
 * published object properties in order, AttributeForStyle finds one by lexer style number, and
 * Clone builds an object of the dynamic class and copies it through Assign. TSynMultiSyn sends a
 * style number by range to the HTML, CSS or JavaScript highlighter it was given, and keeps the
 * list of embedded-block schemes with their marker colours.
 */
#include "ui/editor/highlighters.h"

namespace brv {

namespace {

// These bits follow the name order in kFontStyleType, with fsBold as bit 0 and fsItalic as bit 1,
// and serve as the default Style of the constructors below.
constexpr uint32_t kBold = 1u << 0, kItalic = 1u << 1;

}  // namespace

// The position of each name is its bit in an attribute's Style set.
const EnumType kFontStyleType{"TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};

TSynHighlighterAttributes::TSynHighlighterAttributes(std::u16string name, int style_number, TColor foreground,
                                                     TColor background, uint32_t style)
    : Background(background), Foreground(foreground), Style(style), name_(std::move(name)),
      style_number_(style_number) {}

const ClassInfo& TSynHighlighterAttributes::StaticClassInfo() {
  using A = TSynHighlighterAttributes;
  // Only the colours and Style are published. The name and style number are left out, so loading
  // settings can never change which style an attribute paints.
  static const ClassInfo info = ClassBuilder<A>("TSynHighlighterAttributes", &Persistent::StaticClassInfo())
                                    .integer("Background", &A::Background)
                                    .integer("Foreground", &A::Foreground)
                                    .set("Style", &A::Style, kFontStyleType)
                                    .no_factory()
                                    .build();
  return info;
}

const ClassInfo& TSynCustomHighlighter::StaticClassInfo() {
  // No properties are added beyond Component's.
  static const ClassInfo info =
      ClassBuilder<TSynCustomHighlighter>("TSynCustomHighlighter", &Component::StaticClassInfo()).build();
  return info;
}

// Tag is saved around the base copy and restored afterwards, so assigning another highlighter's
// settings keeps this object's own tag.
void TSynCustomHighlighter::Assign(const Persistent& source) {
  const int32_t tag = Tag;
  Persistent::Assign(source);
  Tag = tag;
}

std::unique_ptr<TSynCustomHighlighter> TSynCustomHighlighter::Clone() const {
  // The creator comes from the object's own class info, so the copy has the most-derived class.
  // That is what makes the static_cast below valid.
  std::unique_ptr<Persistent> made = GetClassInfo().create();
  std::unique_ptr<TSynCustomHighlighter> copy(static_cast<TSynCustomHighlighter*>(made.release()));
  // Assign copies the published attributes and keeps the new object's own tag.
  copy->Assign(*this);
  return copy;
}

std::vector<TSynHighlighterAttributes*> TSynCustomHighlighter::Attributes() const {
  std::vector<TSynHighlighterAttributes*> out;
  // The properties come in the order of the ClassBuilder .object calls. Properties that are not
  // objects, null objects and objects that are not attributes are skipped.
  for (const PropInfo* p : GetClassInfo().properties()) {
    if (p->kind != PropKind::Object) continue;
    Persistent* sub = p->get_object(*this);
    if (sub && sub->InheritsFrom(TSynHighlighterAttributes::StaticClassInfo()))
      out.push_back(static_cast<TSynHighlighterAttributes*>(sub));
  }
  return out;
}

TSynHighlighterAttributes* TSynCustomHighlighter::AttributeForStyle(int style) const {
  // This is a linear search over a freshly built vector, and the first attribute with that style
  // number wins. It returns nullptr when none has the number.
  for (auto* a : Attributes())
    if (a->StyleNumber() == style) return a;
  return nullptr;
}

// ---- HTML ----

TSynHTMLSyn::TSynHTMLSyn()
    : CommentAttri(u"Comment", lexstyle::hComment, clGray, clNone, kItalic),
      EscapeAttri(u"Escape", lexstyle::hEscape, clOlive),
      IdentifierAttri(u"Identifier", lexstyle::hIdentifier, clLime),
      KeyAttri(u"Reserved word", lexstyle::hKey, clBlue, clNone, kBold),
      SpaceAttri(u"Space", lexstyle::hSpace),
      SymbolAttri(u"Symbol", lexstyle::hSymbol, clNavy),
      TextAttri(u"Text", lexstyle::hText),
      UndefKeyAttri(u"Unknown word", lexstyle::hUndefKey, clRed, clNone, kBold),
      ValueAttri(u"Value", lexstyle::hValue, clMaroon) {}

const ClassInfo& TSynHTMLSyn::StaticClassInfo() {
  using H = TSynHTMLSyn;
  // The order of these calls is the order that Attributes returns, and the strings are the
  // published property names.
  static const ClassInfo info = ClassBuilder<H>("TSynHTMLSyn", &TSynCustomHighlighter::StaticClassInfo())
                                    .object("CommentAttri", &H::CommentAttri)
                                    .object("EscapeAttri", &H::EscapeAttri)
                                    .object("IdentifierAttri", &H::IdentifierAttri)
                                    .object("KeyAttri", &H::KeyAttri)
                                    .object("SpaceAttri", &H::SpaceAttri)
                                    .object("SymbolAttri", &H::SymbolAttri)
                                    .object("TextAttri", &H::TextAttri)
                                    .object("UndefKeyAttri", &H::UndefKeyAttri)
                                    .object("ValueAttri", &H::ValueAttri)
                                    .build();
  return info;
}

std::u16string TSynHTMLSyn::DefaultFilter() const {
  // FilterMask takes "*.htm" from this filter, the text up to the first ";".
  return u"HTML Document (*.htm,*.html,*.xhtml)|*.htm;*.html;*.xhtml";
}

// ---- CSS ----

TSynCSSSyn::TSynCSSSyn()
    : CommentAttri(u"Comment", lexstyle::cComment, clGray),
      ColorAttri(u"Color", lexstyle::cColor, clMaroon),
      IdentifierAttri(u"Identifier", lexstyle::cIdentifier),
      KeyAttri(u"Reserved word", lexstyle::cKey, clNavy),
      NumberAttri(u"Number", lexstyle::cNumber, clFuchsia),
      SpaceAttri(u"Space", lexstyle::cSpace),
      StringAttri(u"String", lexstyle::cString, clBlue, clNone, kBold),
      SymbolAttri(u"Symbol", lexstyle::cSymbol, clNavy, clNone, kBold),
      UndefPropertyAttri(u"Undefined Property", lexstyle::cUndefProperty, clRed) {}

const ClassInfo& TSynCSSSyn::StaticClassInfo() {
  using H = TSynCSSSyn;
  // The published order here sets the order of the CSS attributes.
  static const ClassInfo info = ClassBuilder<H>("TSynCSSSyn", &TSynCustomHighlighter::StaticClassInfo())
                                    .object("CommentAttri", &H::CommentAttri)
                                    .object("ColorAttri", &H::ColorAttri)
                                    .object("IdentifierAttri", &H::IdentifierAttri)
                                    .object("KeyAttri", &H::KeyAttri)
                                    .object("NumberAttri", &H::NumberAttri)
                                    .object("SpaceAttri", &H::SpaceAttri)
                                    .object("StringAttri", &H::StringAttri)
                                    .object("SymbolAttri", &H::SymbolAttri)
                                    .object("UndefPropertyAttri", &H::UndefPropertyAttri)
                                    .build();
  return info;
}

// FilterMask gives "*.css".
std::u16string TSynCSSSyn::DefaultFilter() const { return u"Cascading Stylesheets (*.css)|*.css"; }

// ---- JavaScript ----

TSynJScriptSyn::TSynJScriptSyn()
    : CommentAttri(u"Comment", lexstyle::jComment, clGray),
      IdentifierAttri(u"Identifier", lexstyle::jIdentifier, clTeal, clNone, kBold),
      KeyAttri(u"Reserved word", lexstyle::jKey, clPurple),
      NumberAttri(u"Number", lexstyle::jNumber, clRed),
      SpaceAttri(u"Space", lexstyle::jSpace),
      StringAttri(u"String", lexstyle::jString, clBlue),
      SymbolAttri(u"Symbol", lexstyle::jSymbol, clGreen, clNone, kBold) {}

const ClassInfo& TSynJScriptSyn::StaticClassInfo() {
  using H = TSynJScriptSyn;
  // The same pattern gives seven JavaScript attributes.
  static const ClassInfo info = ClassBuilder<H>("TSynJScriptSyn", &TSynCustomHighlighter::StaticClassInfo())
                                    .object("CommentAttri", &H::CommentAttri)
                                    .object("IdentifierAttri", &H::IdentifierAttri)
                                    .object("KeyAttri", &H::KeyAttri)
                                    .object("NumberAttri", &H::NumberAttri)
                                    .object("SpaceAttri", &H::SpaceAttri)
                                    .object("StringAttri", &H::StringAttri)
                                    .object("SymbolAttri", &H::SymbolAttri)
                                    .build();
  return info;
}

// FilterMask gives "*.js".
std::u16string TSynJScriptSyn::DefaultFilter() const { return u"JavaScript files (*.js)|*.js"; }

// ---- Multi ----

TSynMultiSyn::TSynMultiSyn(TSynHTMLSyn& html, TSynCSSSyn& css, TSynJScriptSyn& js)
    : html_(&html), css_(&css), js_(&js) {
  // The order is the lexer's scheme order: four schemes use the CSS highlighter and seven the
  // JavaScript one. Each scheme carries its own marker foreground and background.
  schemes_ = {
      {u"CSS Style", css_, clFuchsia, clNone},  {u"CSS Full", css_, clPurple, clNone},
      {u"CSS Full 2", css_, clFuchsia, clNone}, {u"CSS Full 3", css_, clFuchsia, clNavy},
      {u"JS Script", js_, clRed, clNone},       {u"JS Full", js_, clMaroon, clNone},
      {u"JS Full 2", js_, clMaroon, clNone},    {u"JS Full 3", js_, clMaroon, clNone},
      {u"JS Type", js_, clMaroon, clNone},      {u"JS Type 2", js_, clMaroon, clNone},
      {u"JS Type 3", js_, clMaroon, clNone},
  };
}

TSynHighlighterAttributes* TSynMultiSyn::AttributeForStyle(int style) const {
  // The HTML highlighter gets every style below 16, negative numbers included.
  if (style < 16) return html_->AttributeForStyle(style);
  // Styles 16 through 31 go to CSS. For example, style 20 is looked up there and gives nullptr
  // when no CSS attribute carries 20.
  if (style < 32) return css_->AttributeForStyle(style);
  if (style >= lexstyle::jComment && style < lexstyle::kMarkerBase) return js_->AttributeForStyle(style);
  // Any style outside the three ranges, the marker styles included, has no attribute.
  return nullptr;
}

// Returns the text after the first "|" up to the next ";" or "|". For "a|*.x;*.y", bar is 1 and
// end is 5, so substr(2, 3) gives "*.x". A filter without "|" gives an empty mask.
std::u16string FilterMask(const std::u16string& filter) {
  const size_t bar = filter.find(u'|');
  if (bar == std::u16string::npos) return {};
  const size_t end = filter.find_first_of(u";|", bar + 1);
  return filter.substr(bar + 1, end == std::u16string::npos ? std::u16string::npos : end - bar - 1);
}

}  // namespace brv
