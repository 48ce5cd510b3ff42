#include "engine/format/char_format.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/conversion.h"
#include "engine/format/formatting_reader.h"
#include "engine/format/link_targets.h"
#include "engine/output/code_layout.h"
#include "engine/output/escape_table.h"
#include "engine/output/html_strings.h"
#include "engine/output/html_writer.h"

namespace brv {
namespace {

bool Defined(int v) { return v != kUndefined; }

std::string Num(int v) { return std::to_string(v); }

// A CSS string with the font name: quotes and backslashes escaped for CSS, the
// rest for the output (the declarations end up in attributes and style elements).
std::string CssFontName(Conversion& cv, const std::u16string& name) {
  std::string out = "'";
  if (std::none_of(name.begin(), name.end(), [](char16_t c) { return c == u'\'' || c == u'\\'; })) {
    AppendEscapedText(cv, out, name);
  } else {
    std::u16string escaped;
    for (char16_t c : name) {
      if (c == u'\'' || c == u'\\') escaped += u'\\';
      escaped += c;
    }
    AppendEscapedText(cv, out, escaped);
  }
  out += '\'';
  return out;
}

TTagInfo Element(Conversion& cv, int key, std::string_view name, std::string_view attr = {},
                 std::string_view value = {}) {
  TTagInfo t;
  t.Key = key;
  MakeTag(cv, t.OpenTag, t.CloseTag, name, attr, value);
  return t;
}

// HTML5 has no font element: the colour becomes a span with its CSS.
TTagInfo ColorElement(Conversion& cv, int key, const std::string& colour) {
  if (cv.opt().OutputFormat != TOutputFormat::ofHTML50) return Element(cv, key, "font", "color", colour);
  return Element(cv, key, "span", "style", CssDeclaration(cv, "color", colour, ""));
}

TTagInfo SpanElement(Conversion& cv, int key, const std::string& decls) {
  TTagInfo t = Element(cv, key, "span", "style", decls);
  return t;
}

bool OnStack(Conversion& cv, int key) {
  for (int i = cv.TagTop; i >= 1; --i)
    if (cv.TagStack[static_cast<std::size_t>(i)].Key == key) return true;
  return false;
}

void Push(Conversion& cv, const TTagInfo& t) {
  ++cv.TagTop;
  if (static_cast<std::size_t>(cv.TagTop) >= cv.TagStack.size())
    cv.TagStack.resize(static_cast<std::size_t>(cv.TagTop) + 1);
  cv.TagStack[static_cast<std::size_t>(cv.TagTop)] = t;
}

bool InLink(Conversion& cv, const TFontInfo& f) {
  return !f.HyperlinkSubAddress.empty() || (!f.HyperlinkAddress.empty() && cv.opt().UseHyperlinks);
}

bool OptionFor(Conversion& cv, int id) {
  const TFontClearingParams& f = cv.opt().FontClear;
  switch (id) {
    case 1: return f.ProcessBold;
    case 2: return f.ProcessItalic;
    case 3: return f.ProcessUnderline;
    case 4: return f.ProcessSize;
    case 5: return f.ProcessColor;
    case 6: return f.ProcessBackgroundColor;
    case 7: return f.ProcessName;
    case 9: return f.ProcessSubscript;
    case 10: return f.ProcessSuperscript;
    case 11: return f.ProcessStrike;
    case 12: return f.ProcessSpacing;
    case 13: return f.ProcessSmallCaps;
    case 16: return f.ProcessRise;
    case 17: return f.ProcessScaling;
    // The direction has no option: right-to-left text reads the wrong way round without it.
    case 18: return true;
    default: return false;
  }
}

int IntValue(const TFontInfo& f, int id) {
  switch (id) {
    case 1: return f.Bold;
    case 2: return f.Italic;
    case 3: return f.Underline;
    case 4: return f.Size;
    case 5: return Defined(f.Color) ? NormalColor(f.Color) : kUndefined;
    case 6: return f.BackgroundColor;
    case 9: return f.Subscript;
    case 10: return f.Superscript;
    case 11: return f.StrikeThrough;
    case 12: return f.Spacing;
    case 13: return f.SmallCaps;
    case 16: return f.Position;
    case 17: return f.Scaling;
    case 18: return f.RightToLeft;
    default: return 0;
  }
}

// The span declarations that set property Id to the value of New.
std::string SpanDecls(Conversion& cv, int id, const TFontInfo& n) {
  switch (id) {
    case 1:
      return CssDeclaration(cv, "font-weight", n.Bold ? "bold" : "normal", "");
    case 2:
      return CssDeclaration(cv, "font-style", n.Italic ? "italic" : "normal", "");
    case 3:
      return CssDeclaration(cv, "text-decoration", n.Underline ? "underline" : "none", "");
    case 4:
      return CssDeclaration(cv, "font-size", Num(n.Size), "pt");
    case 6:
      return CssDeclaration(cv, "background-color", ColorToHtml(static_cast<std::uint32_t>(n.BackgroundColor)), "");
    case 9:
    case 10:
      return CssDeclaration(cv, "vertical-align",
                            n.Superscript && Defined(n.Superscript) ? "super"
                            : n.Subscript && Defined(n.Subscript)   ? "sub"
                                                                    : "baseline",
                            "");
    case 11:
      return CssDeclaration(cv, "text-decoration", n.StrikeThrough ? "line-through" : "none", "");
    case 12:
      return CssDeclaration(cv, "letter-spacing", Num(n.Spacing), "pt");
    case 13:
      return CssDeclaration(cv, "font-variant", n.SmallCaps ? "small-caps" : "normal", "");
    case 16:
      return CssDeclaration(cv, "position", "relative", "") + CssDeclaration(cv, "bottom", Num(n.Position), "pt");
    case 17:
      return CssDeclaration(cv, "zoom", Num(n.Scaling), "%");
    default: return {};
  }
}

// The element form of property Id, when it has one.
bool ElementFor(Conversion& cv, int id, const TFontInfo& n, TTagInfo& out) {
  const TFontClearingParams& f = cv.opt().FontClear;
  switch (id) {
    case 1:
      out = Element(cv, id, f.UseStrongInsteadOfBold ? "strong" : "b");
      return true;
    case 2:
      out = Element(cv, id, f.UseEmInsteadOfItalic ? "em" : "i");
      return true;
    case 3:
      out = Element(cv, id, "u");
      return true;
    case 5:
      out = ColorElement(cv, id, ColorToHtml(static_cast<std::uint32_t>(NormalColor(n.Color))));
      return true;
    case 7:
      out = cv.opt().OutputFormat == TOutputFormat::ofHTML50
                ? Element(cv, id, "span", "style", CssDeclaration(cv, "font-family", CssFontName(cv, n.Name), ""))
                : Element(cv, id, "font", "face", EscapeText(cv, n.Name));
      return true;
    case 9:
      out = Element(cv, id, "sub");
      return true;
    case 10:
      out = Element(cv, id, "sup");
      return true;
    case 11:
      out = Element(cv, id, "s");
      return true;
    case 18:
      out = Element(cv, id, "span", "dir", "rtl");
      return true;
    default: return false;
  }
}

struct Transition {
  std::vector<TTagInfo> queue;
  // Written between the end tags and the start tags: anchors that may not nest.
  std::string between;
  std::array<bool, 32> marks{};
  int markCount = 0;
  void Mark(Conversion& cv, int key) {
    if (key < 0 || key >= 32 || marks[static_cast<std::size_t>(key)] || !OnStack(cv, key)) return;
    marks[static_cast<std::size_t>(key)] = true;
    ++markCount;
  }
};

void UnderlineTransition(Conversion& cv, Transition& t, const TFontInfo& n, const TFontInfo& o, TFontInfo& base,
                         bool setBaseBorder) {
  const TFontClearingParams& f = cv.opt().FontClear;
  const bool colourStyle = f.ProcessUnderlineColorStyle;
  if (n.Underline == o.Underline && (!colourStyle || n.UnderlineColor == o.UnderlineColor)) return;
  const int charColour = n.Color;
  bool open = n.Underline != base.Underline && Defined(n.Underline) && n.Underline != kUndefined;
  if (colourStyle) {
    if (n.UnderlineColor != base.UnderlineColor && Defined(n.UnderlineColor) && n.UnderlineColor != charColour &&
        Defined(n.Underline))
      open = true;
    if (base.BorderUnderline && Defined(n.Underline) && Defined(n.UnderlineColor) && n.Underline != base.Underline)
      open = true;
  }
  if (open) {
    bool elementForm = base.Underline == 0;
    if (colourStyle)
      elementForm = elementForm && !base.BorderUnderline && n.Underline == 1 &&
                    (n.UnderlineColor == kAutoColor || !Defined(n.UnderlineColor));
    if (elementForm) {
      TTagInfo e;
      ElementFor(cv, 3, n, e);
      t.queue.push_back(std::move(e));
    } else if (colourStyle) {
      bool bordered = false;
      const std::string value =
          UnderlineBorderValue(n.Underline, static_cast<std::uint32_t>(n.UnderlineColor), bordered);
      t.queue.push_back(SpanElement(cv, 3, CssDeclaration(cv, "border-bottom", value, "")));
      if (setBaseBorder && bordered) base.BorderUnderline = true;
    } else {
      t.queue.push_back(SpanElement(cv, 3, SpanDecls(cv, 3, n)));
    }
  }
  const bool oldNeutral = (o.Underline == base.Underline || !Defined(o.Underline)) &&
                          (!colourStyle || o.UnderlineColor == base.UnderlineColor || !Defined(o.UnderlineColor) ||
                           o.UnderlineColor == o.Color);
  bool mark = !oldNeutral;
  if (!mark && colourStyle && f.ProcessUnderline && base.BorderUnderline && Defined(o.Underline) &&
      Defined(n.Underline) && Defined(o.UnderlineColor) && Defined(n.UnderlineColor) && cv.TagTop > 0)
    mark = true;
  if (mark) t.Mark(cv, 3);
}

// Split: the link is ended and begun again around this character (an anchor
// must stand between them, as an a element may not hold another).
void LinkTransition(Conversion& cv, Transition& t, const TFontInfo& n, const TFontInfo& o, bool split = false) {
  if (!split && n.HyperlinkAddress == o.HyperlinkAddress && n.HyperlinkSubAddress == o.HyperlinkSubAddress) return;
  const bool oldIn = InLink(cv, o), newIn = InLink(cv, n);
  // An anchor still open would hold the link: it is ended here (its name was written).
  if (newIn) t.Mark(cv, 15);
  if (oldIn) {
    const TFontInfo& linkBase = CurrentFontLevel(cv);
    if (o.Underline != linkBase.Underline) t.Mark(cv, 3);
    if (NormalColor(o.Color) != NormalColor(linkBase.Color)) t.Mark(cv, 5);
    for (int i = cv.TagTop; i >= 1; --i) {
      TTagInfo& e = cv.TagStack[static_cast<std::size_t>(i)];
      if (e.Key == 8 && e.PushedFontLevel) {
        e.PushedFontLevel = false;
        PopFontLevel(cv);
        break;
      }
    }
    t.Mark(cv, 8);
  }
  if (newIn) {
    PushFontLevel(cv);
    TFontInfo& linkBase = CurrentFontLevel(cv);
    linkBase.Color = cv.Styles.HyperlinkColor;
    linkBase.Underline = cv.Styles.HyperlinkUnderline;
    if (Defined(n.Underline) && n.Underline != linkBase.Underline) {
      if (linkBase.Underline != 0)
        t.queue.push_back(SpanElement(cv, 3, CssDeclaration(cv, "text-decoration", "none", "")));
      else
        t.queue.push_back(Element(cv, 3, "u"));
    }
    if (Defined(n.Color) && NormalColor(n.Color) != NormalColor(linkBase.Color)) {
      TTagInfo e;
      ElementFor(cv, 5, n, e);
      t.queue.push_back(std::move(e));
    }
    TTagInfo a = Element(cv, 8, "a", "href", MakeHyperlinkHref(cv, n.HyperlinkAddress, n.HyperlinkSubAddress));
    a.PushedFontLevel = true;
    t.queue.push_back(std::move(a));
  }
}

bool AnchorDue(Conversion& cv, const TFontInfo& n, const TFontInfo& o) {
  return n.BookmarkName != o.BookmarkName && !n.BookmarkName.empty() && NeedBookmarkAnchor(cv, n.BookmarkName);
}

void BookmarkTransition(Conversion& cv, Transition& t, const TFontInfo& n, const TFontInfo& o) {
  if (n.BookmarkName == o.BookmarkName) return;
  if (AnchorDue(cv, n, o)) {
    TTagInfo a;
    a.Key = 15;
    const std::string name = EscapeText(cv, AnchorId(cv, n.BookmarkName));
    if (cv.Tokens.CompatAnchorAttr.empty())
      MakeTag(cv, a.OpenTag, a.CloseTag, "a", cv.Tokens.AnchorAttr, name);
    else
      MakeTag(cv, a.OpenTag, a.CloseTag, "a", cv.Tokens.AnchorAttr, name, cv.Tokens.CompatAnchorAttr, name);
    a.Bookmark = n.BookmarkName;
    if (InLink(cv, n)) {
      // Inside a link the anchor is an empty element just before the link's start.
      t.between += a.OpenTag + a.CloseTag;
      cv.Anchors.Written.insert(n.BookmarkName);
    } else {
      t.queue.push_back(std::move(a));
    }
  }
  if (!o.BookmarkName.empty() && NeedBookmarkAnchor(cv, o.BookmarkName)) {
    cv.Anchors.Written.insert(o.BookmarkName);
    t.Mark(cv, 15);
  }
}

}  // namespace

int NormalColor(int colour) { return colour == kAutoColor ? 0 : colour; }

bool UnderlineAsBorder(Conversion& cv, const TFontInfo& info) {
  const TFontClearingParams& f = cv.opt().FontClear;
  return f.ProcessUnderline && f.ProcessUnderlineColorStyle && info.Underline != 0;
}

std::string FontFormatToCss(Conversion& cv, const TFontInfo& base, TFontInfo& info, bool forBlock,
                            std::string* borderDecl, bool withDecoration) {
  const TFontClearingParams& f = cv.opt().FontClear;
  const TFontReadRow& row = CurrentFontRow(cv);
  std::string decls;
  std::vector<std::string> words;
  bool vertDone = false;
  auto addWord = [&](const char* w, int value) {
    if (words.size() == 1 && words[0] == "none" && value == 0) return;
    words.emplace_back(w);
  };
  auto differs = [](int a, int b) { return a != kUndefined && a != b; };
  for (int k = 1; k <= row[0] && k < kFontRowSize; ++k) {
    const int id = row[static_cast<std::size_t>(k)];
    switch (id) {
      case 1:
        if (f.ProcessBold && differs(info.Bold, base.Bold))
          AppendCssDeclaration(cv, decls, "font-weight", info.Bold ? "bold" : "normal", "");
        break;
      case 2:
        if (f.ProcessItalic && differs(info.Italic, base.Italic))
          AppendCssDeclaration(cv, decls, "font-style", info.Italic ? "italic" : "normal", "");
        break;
      case 3: {
        if (!f.ProcessUnderline) break;
        info.BorderUnderline = info.BorderUnderline || base.BorderUnderline;
        const bool colourChanged = f.ProcessUnderlineColorStyle && Defined(info.UnderlineColor) &&
                                   info.UnderlineColor != kAutoColor && info.UnderlineColor != base.UnderlineColor;
        if (Defined(info.Underline) && (info.Underline != base.Underline || colourChanged)) {
          if (UnderlineAsBorder(cv, info) || base.BorderUnderline) {
            bool bordered = false;
            const std::string d = CssDeclaration(
                cv, "border-bottom",
                UnderlineBorderValue(info.Underline, static_cast<std::uint32_t>(info.UnderlineColor), bordered), "");
            if (!forBlock) {
              decls += d;
              info.BorderUnderline = true;
            }
            if (borderDecl) *borderDecl = d;
          } else if (withDecoration || !forBlock) {
            addWord(info.Underline ? "underline" : "none", info.Underline);
          }
        }
        break;
      }
      case 4:
        if (f.ProcessSize && differs(info.Size, base.Size))
          AppendCssDeclaration(cv, decls, "font-size", Num(info.Size), "pt");
        break;
      case 5:
        if (f.ProcessColor && Defined(info.Color) && NormalColor(info.Color) != NormalColor(base.Color))
          AppendCssDeclaration(cv, decls, "color", ColorToHtml(static_cast<std::uint32_t>(NormalColor(info.Color))),
                               "");
        break;
      case 6: {
        if (forBlock || !f.ProcessBackgroundColor) break;
        if (info.BackgroundColor == kAutoColor || !differs(info.BackgroundColor, base.BackgroundColor)) break;
        const bool plainBase = base.BackgroundColor == 0xFFFFFF || !Defined(base.BackgroundColor) ||
                               base.BackgroundColor == kAutoColor;
        if (plainBase &&
            info.BackgroundColor ==
                cv.Formatting.ParaInfos[static_cast<std::size_t>(cv.Formatting.ParaInfoIndex)].CellBackgroundColor)
          break;
        AppendCssDeclaration(cv, decls, "background-color",
                             ColorToHtml(static_cast<std::uint32_t>(info.BackgroundColor)), "");
        break;
      }
      case 7:
        if (f.ProcessName && !info.Name.empty() && info.Name != base.Name)
          AppendCssDeclaration(cv, decls, "font-family", CssFontName(cv, info.Name), "");
        break;
      case 9:
      case 10: {
        if (vertDone || !(f.ProcessSubscript || f.ProcessSuperscript)) break;
        vertDone = true;
        const bool supChanged = differs(info.Superscript, base.Superscript);
        const bool subChanged = differs(info.Subscript, base.Subscript);
        if (!supChanged && !subChanged) break;
        const char* v = (supChanged && info.Superscript != 0) ? "super"
                        : (subChanged && info.Subscript != 0) ? "sub"
                                                              : "baseline";
        AppendCssDeclaration(cv, decls, "vertical-align", v, "");
        break;
      }
      case 11:
        if (f.ProcessStrike && differs(info.StrikeThrough, base.StrikeThrough))
          addWord(info.StrikeThrough ? "line-through" : "none", info.StrikeThrough);
        break;
      case 12:
        if (f.ProcessSpacing && differs(info.Spacing, base.Spacing))
          AppendCssDeclaration(cv, decls, "letter-spacing", Num(info.Spacing), "pt");
        break;
      case 13:
        if (f.ProcessSmallCaps && differs(info.SmallCaps, base.SmallCaps))
          AppendCssDeclaration(cv, decls, "font-variant", info.SmallCaps ? "small-caps" : "normal", "");
        break;
      case 16:
        if (f.ProcessRise && differs(info.Position, base.Position)) {
          AppendCssDeclaration(cv, decls, "position", "relative", "");
          AppendCssDeclaration(cv, decls, "bottom", Num(info.Position), "pt");
        }
        break;
      case 17:
        if (f.ProcessScaling && differs(info.Scaling, base.Scaling))
          AppendCssDeclaration(cv, decls, "zoom", Num(info.Scaling), "%");
        break;
      default:
        break;
    }
  }
  if (!words.empty()) {
    std::string joined;
    for (const auto& w : words) joined += (joined.empty() ? "" : " ") + w;
    AppendCssDeclaration(cv, decls, "text-decoration", joined, "");
  }
  return decls;
}

std::string WriteRunFormatting(Conversion& cv, bool keepOpen, bool underlineAndBackgroundOnly, bool setBaseBorder) {
  const TFontClearingParams& f = cv.opt().FontClear;
  const TFontInfo& n = cv.Formatting.RunFonts[static_cast<std::size_t>(cv.Formatting.FontInfoIndex)];
  const TFontInfo& o = cv.Formatting.RunFonts[static_cast<std::size_t>(1 - cv.Formatting.FontInfoIndex)];
  const TFontReadRow row = CurrentFontRow(cv);
  Transition t;
  const bool linksAndAnchors = !keepOpen && !underlineAndBackgroundOnly;
  if (linksAndAnchors && f.ProcessAddress && (RowHas(row, 8) || RowHas(row, 14))) {
    const bool sameLink = InLink(cv, n) && InLink(cv, o) && n.HyperlinkAddress == o.HyperlinkAddress &&
                          n.HyperlinkSubAddress == o.HyperlinkSubAddress;
    const bool anchorInLink = f.ProcessBookmarks && RowHas(row, 15) && AnchorDue(cv, n, o);
    LinkTransition(cv, t, n, o, sameLink && anchorInLink);
  }
  for (int k = 1; k <= row[0] && k < kFontRowSize; ++k) {
    const int id = row[static_cast<std::size_t>(k)];
    // What the block cannot carry: the underline, the background, and runs whose
    // direction is not the paragraph's.
    if (underlineAndBackgroundOnly && id != 3 && id != 6 && id != 18) continue;
    if (id == 8 || id == 14) continue;
    if (id == 15) {
      if (linksAndAnchors && f.ProcessBookmarks) BookmarkTransition(cv, t, n, o);
      continue;
    }
    if (!OptionFor(cv, id)) continue;
    TFontInfo& base = CurrentFontLevel(cv);
    if (id == 3) {
      UnderlineTransition(cv, t, n, o, base, setBaseBorder);
      continue;
    }
    if (id == 7) {
      if (n.Name == o.Name) continue;
      if (!n.Name.empty() && n.Name != base.Name) {
        TTagInfo e;
        ElementFor(cv, 7, n, e);
        t.queue.push_back(std::move(e));
      }
      if (!(o.Name == base.Name || o.Name.empty())) t.Mark(cv, 7);
      continue;
    }
    const int nv = IntValue(n, id), ov = IntValue(o, id), bv = IntValue(base, id);
    if (nv == ov) continue;
    // The value that needs no element: Word's "off" for the toggles is the base's
    // own value; colours compare as written; no background is automatic; a run that
    // is not right-to-left follows its paragraph (its neutral characters take the
    // paragraph's direction, in Word as in a browser).
    auto neutral = [&](int v) { return (id == 6 && (v == kAutoColor || v == 0)) || (id == 18 && v == 0); };
    if (nv != bv && Defined(nv) && !neutral(nv)) {
      TTagInfo e;
      const bool hasElement = (id == 5) || (bv == 0 && ElementFor(cv, id, n, e));
      if (id == 5) ElementFor(cv, 5, n, e);
      if (!hasElement) e = SpanElement(cv, id, SpanDecls(cv, id, n));
      t.queue.push_back(std::move(e));
    }
    if (!(ov == bv || !Defined(ov) || neutral(ov))) t.Mark(cv, id);
  }

  std::string html;
  if (!keepOpen) {
    while (t.markCount > 0 && cv.TagTop > 0) {
      const TTagInfo& e = cv.TagStack[static_cast<std::size_t>(cv.TagTop)];
      --cv.TagTop;
      html += e.CloseTag;
      if (e.Key == 15 && !e.Bookmark.empty()) cv.Anchors.Written.insert(e.Bookmark);
      if (e.Key >= 0 && e.Key < 32 && t.marks[static_cast<std::size_t>(e.Key)]) {
        t.marks[static_cast<std::size_t>(e.Key)] = false;
        --t.markCount;
      } else if (e.Key != 15) {
        // An anchor is not begun again: its name would be written twice.
        t.queue.push_back(e);
      }
    }
  }
  html += t.between;
  for (auto it = t.queue.rbegin(); it != t.queue.rend(); ++it) {
    html += it->OpenTag;
    Push(cv, *it);
  }
  return html;
}

std::string CloseInlineElements(Conversion& cv, int newTop) {
  std::string html;
  // Only the entries above the new top end: the ones below stay open (the
  // paragraph's span wrapper is ended once, by the paragraph's end tag).
  for (int i = cv.TagTop; i > std::max(0, newTop); --i) {
    TTagInfo& e = cv.TagStack[static_cast<std::size_t>(i)];
    html += e.CloseTag;
    if (e.Key == 15 && !e.Bookmark.empty()) cv.Anchors.Written.insert(e.Bookmark);
    if (i > newTop && e.PushedFontLevel) {
      e.PushedFontLevel = false;
      PopFontLevel(cv);
    }
  }
  cv.TagTop = std::max(0, newTop);
  return html;
}

ParagraphSpan OpenParagraphSpan(Conversion& cv, const std::string& paragraphClass) {
  ParagraphSpan s;
  const TOpt& o = cv.opt();
  if (!o.FontClear.ProcessUnderline || !o.FontClear.ProcessUnderlineColorStyle) return s;
  const bool inlineStyles = o.DontIncludeStyles && o.InlineStylesEverwhere;
  if (cv.Styles.DefaultFontCssSet) {
    if (!o.DontIncludeStyles) {
      MakeTag(cv, s.OpenTag, s.CloseTag, "span");
    } else if (inlineStyles) {
      MakeTag(cv, s.OpenTag, s.CloseTag, "span", "style", cv.Styles.DefaultUnderlineCss);
    }
    return s;
  }
  const auto it = cv.Styles.StyleMap.find(paragraphClass);
  if (it == cv.Styles.StyleMap.end() || it->second.empty()) return s;
  TTagInfo e;
  e.Key = 3;
  if (!o.DontIncludeStyles)
    MakeTag(cv, e.OpenTag, e.CloseTag, "span", "class", paragraphClass);
  else if (inlineStyles)
    MakeTag(cv, e.OpenTag, e.CloseTag, "span", "style", it->second);
  else
    return s;
  s.OpenTag = e.OpenTag;
  s.CloseTag = e.CloseTag;
  s.IsStackEntry = true;
  Push(cv, e);
  return s;
}

void FillUndefinedFont(TFontInfo& t, const TFontInfo& s) {
  auto fill = [](int& a, int b) {
    if (a == kUndefined) a = b;
  };
  fill(t.Bold, s.Bold);
  fill(t.Italic, s.Italic);
  fill(t.Underline, s.Underline);
  fill(t.UnderlineColor, s.UnderlineColor);
  fill(t.Size, s.Size);
  fill(t.Color, s.Color);
  fill(t.Superscript, s.Superscript);
  fill(t.StrikeThrough, s.StrikeThrough);
  fill(t.Spacing, s.Spacing);
  fill(t.SmallCaps, s.SmallCaps);
  fill(t.Position, s.Position);
  fill(t.Scaling, s.Scaling);
  fill(t.RightToLeft, s.RightToLeft);
  if (!t.BorderUnderline) t.BorderUnderline = s.BorderUnderline;
  if (t.Name.empty()) t.Name = s.Name;
  if (t.HyperlinkAddress.empty()) t.HyperlinkAddress = s.HyperlinkAddress;
  if (t.HyperlinkSubAddress.empty()) t.HyperlinkSubAddress = s.HyperlinkSubAddress;
  if (t.BookmarkName.empty()) t.BookmarkName = s.BookmarkName;
}

}  // namespace brv
