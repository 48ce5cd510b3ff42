#include "engine/paragraph/lists.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/rounding.h"
#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/output/code_layout.h"
#include "engine/output/html_strings.h"
#include "engine/output/html_writer.h"
#include "engine/style/css_names.h"
#include "engine/style/list_rules.h"
#include "platform/strings.h"
#include "services/debug_trace.h"

namespace brv {
namespace {

bool IsNumberedListType(int type) { return type == 1 || type == 3 || type == 4 || type == 5; }

TListLevelInfo& Level(ListState& lists, int level) {
  return lists.Levels[static_cast<std::size_t>(std::clamp(level, 1, 9) - 1)];
}

std::string ListTag(bool ordered) { return ordered ? "ol" : "ul"; }

// Value of a roman numeral, or 0 when the text is none.
int RomanValue(std::u16string_view text) {
  auto digit = [](char16_t c) {
    switch (c | 0x20) {
      case 'i': return 1;
      case 'v': return 5;
      case 'x': return 10;
      case 'l': return 50;
      case 'c': return 100;
      case 'd': return 500;
      case 'm': return 1000;
      default: return 0;
    }
  };
  int total = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int d = digit(text[i]);
    if (d == 0) return 0;
    const int next = i + 1 < text.size() ? digit(text[i + 1]) : 0;
    total += next > d ? -d : d;
  }
  return total > 0 ? total : 0;
}

// The number of a middle level as the list text states it, or 0 when it does
// not: the text must show every level ("2.3.1"), and the part is read in the
// level's own number style, so "iv" is 4 in roman numbering and "c" is 3.
int MiddleLevelValue(std::u16string_view listText, int level, int currentLevel, int numberStyle) {
  int parts = 0;
  for (std::size_t start = 0; start < listText.size();) {
    std::size_t dot = listText.find(u'.', start);
    if (dot == std::u16string_view::npos) dot = listText.size();
    if (dot > start) ++parts;
    start = dot + 1;
  }
  if (parts < currentLevel) return 0;
  const std::u16string part = ListNumberPart(listText, level);
  if (part.empty() || part.size() > 9) return 0;
  if (numberStyle == 1 || numberStyle == 2) return RomanValue(part);
  if (std::all_of(part.begin(), part.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
    return std::stoi(to_utf8(part));
  return 0;
}

// The least margin of an item at Level: where the list rules or the inline list style
// put the level, the item's number stays right of the edge nothing may start left of.
std::optional<int> LeastItemMargin(Conversion& cv, const word::ListTemplate& list, int level) {
  const auto& o = cv.opt();
  if (o.DontIncludeStyles && o.InlineStylesEverwhere) return cv.LeastLeftIndent - 20 * level;
  if (o.DontIncludeStyles || o.ParaClear.DontIncludeListStylesToCSS) return std::nullopt;
  const std::optional<ListLevelPlace> place = PlaceListLevel(list, level, cv.LeastLeftIndent);
  if (!place) return std::nullopt;
  return static_cast<int>(std::ceil(static_cast<float>(cv.LeastLeftIndent) + place->Hanging - place->Start));
}

// The item's own indent: on the left, or on the right of a right-to-left item.
std::string LeftMarginAttr(Conversion& cv, const TParagraphInfo& cur, const word::ListTemplate& list, int level) {
  if (cv.opt().ParaClear.OmitPaddingLeftMarginLeftForLI) return {};
  if (cur.LeftIndent == kUndefined || cv.Lists.TabPosition == static_cast<float>(kUndefined)) return {};
  int d = RoundHalfEven(cur.LeftIndent - static_cast<double>(cv.Lists.TabPosition));
  const bool rtl = IsRightToLeft(cur);
  // The right side is not the window's left edge.
  if (const std::optional<int> least = LeastItemMargin(cv, list, level); least && !rtl) d = std::max(d, *least);
  if (std::abs(d) <= 1) return {};
  const char* side = rtl ? "margin-right" : "margin-left";
  return " style=" + QuoteAttrValue(cv, CssDeclaration(cv, side, std::to_string(d), "pt"));
}

// ListTemplatesDiffer, answered once per pair of templates of the document: a list's
// paragraphs ask about the same two again and again.
bool TemplatesDiffer(ListState& lists, const std::shared_ptr<word::ListTemplate>& a,
                     const std::shared_ptr<word::ListTemplate>& b) {
  if (!a || !b || a == b) return ListTemplatesDiffer(a.get(), b.get());
  for (const auto& pair : lists.ComparedTemplates)
    if ((pair.A == a && pair.B == b) || (pair.A == b && pair.B == a)) return pair.Differ;
  const bool differ = ListTemplatesDiffer(a.get(), b.get());
  lists.ComparedTemplates.push_back({a, b, differ});
  return differ;
}

// Registers the template and returns the name its classes use.
std::u16string UsedTemplateName(ListState& lists, const std::shared_ptr<word::ListTemplate>& tmpl,
                                const std::u16string& name, int level) {
  auto& used = lists.UsedTemplates;
  if (!name.empty()) {
    auto it = lists.StyleNames.find(name);
    if (it == lists.StyleNames.end()) {
      lists.StyleNames.emplace(name, used.size());
      used.push_back({tmpl, name, level});
    } else {
      used[it->second].MaxLevel = std::max(used[it->second].MaxLevel, level);
    }
    return name;
  }
  if (!used.empty() && !TemplatesDiffer(lists, used.back().Template, tmpl)) {
    used.back().MaxLevel = std::max(used.back().MaxLevel, level);
    return used.back().Name;
  }
  std::u16string generated = u"A" + from_utf8(std::to_string(used.size() + 1));
  lists.StyleNames.emplace(generated, used.size());
  used.push_back({tmpl, generated, level});
  return generated;
}

}  // namespace

int CloseLists(Conversion& cv, const TParagraphInfo& prev, const TParagraphInfo& cur, std::string& out) {
  ListState& lists = cv.Lists;
  // What is open is what was written, not what the previous paragraph asked for.
  const int open = lists.Depth;
  int keep = std::clamp(cur.ListLevel, 0, 9);
  if (open > 0) {
    lists.Used = true;
    if (keep == open && prev.ListType != cur.ListType && keep > 0) --keep;
    if (prev.ListType == cur.ListType && keep > 0 && cv.opt().ParaClear.DontMergeSubsequentItemsForOL &&
        keep == open + 1 && IsNumberedListType(cur.ListType))
      keep = 0;
    if (prev.CellColumn != cur.CellColumn || prev.TableNesting != cur.TableNesting) keep = 0;
    const bool otherList =
        prev.ListTemplateName != cur.ListTemplateName ||
        (prev.ListTemplateName.empty() && TemplatesDiffer(lists, prev.ListTemplate, cur.ListTemplate));
    // Another list ends the open one, unless it begins deeper: then it goes inside
    // the open item, as Word shows it, rather than into an outer item of its own
    // with a marker Word does not show.
    if (otherList) keep = keep > open ? open : 0;
    for (int l = open; l > keep; --l) {
      if (!Level(lists, l).ItemOmitted) {
        DecIndent(cv, 1);
        out += BeginContentLine(cv, MakeCloseTag(cv, "li"));
      }
      DecIndent(cv, 1);
      out += BeginLineWhenIndenting(cv, MakeCloseTag(cv, ListTag(Level(lists, l).Ordered)));
    }
    // The item at the kept level ends only when the next item is at that level;
    // a deeper list goes inside it.
    if (open >= keep && keep > 0 && keep == cur.ListLevel && !Level(lists, keep).ItemOmitted) {
      DecIndent(cv, 1);
      out += BeginContentLine(cv, MakeCloseTag(cv, "li"));
      // The level stays open without an item until the next one begins.
      Level(lists, keep).ItemOmitted = true;
    }
    lists.Depth = keep;
  } else {
    keep = 0;
  }
  return std::min(keep, open);
}

void EmitListStructure(Conversion& cv, const TParagraphInfo& cur, int keep, word::Paragraph* paragraph,
                       std::string& out) {
  ListState& lists = cv.Lists;
  const int level = std::clamp(cur.ListLevel, 0, 9);
  if (level == 0 || !paragraph) {
    lists.TabPosition = 0;
    lists.Depth = std::min(lists.Depth, keep);
    return;
  }
  auto range = paragraph->Range();
  auto format = range->ListFormat();
  std::shared_ptr<word::ListTemplate> tmpl;
  try {
    tmpl = format ? format->ListTemplate() : nullptr;
  } catch (const word::Error& e) {
    DebugOutError(u"Paragraph's list template not read", e);
  }
  if (!tmpl) {
    AddReportItem(cv, ReportKind::Processing, u"Can't access list template property");
    try {
      if (cv.Doc) tmpl = cv.Doc->ListTemplates()->Item(1);
    } catch (const word::Error& e) {
      DebugOutError(u"Document's first list template not read", e);
    }
    if (!tmpl) {
      AddReportItem(cv, ReportKind::Processing, u"Can't access list template property #2");
      return;
    }
  }
  const int listValue = format ? format->ListValue() : 1;
  const std::u16string listText = format ? format->ListString() : std::u16string();
  const std::u16string name = UsedTemplateName(lists, tmpl, cur.ListTemplateName, level);
  const auto& o = cv.opt();
  // A right-to-left item's list numbers it on the right, and the item says so too.
  const bool rtl = IsRightToLeft(cur);
  const std::string dir = rtl ? " dir=" + QuoteAttrValue(cv, "rtl") : std::string();
  if (rtl)
    if (const auto it = lists.StyleNames.find(name); it != lists.StyleNames.end())
      lists.UsedTemplates[it->second].RightToLeft = true;
  const bool listCss = !o.ParaClear.DontIncludeListStylesToCSS;
  if (!o.ParaClear.OmitPaddingLeftMarginLeftForLI) {
    try {
      lists.TabPosition = tmpl->ListLevels()->Item(level)->TabPosition();
    } catch (const word::Error& e) {
      DebugOutError(u"List level's tab position not read", e);
    }
  }
  for (int l = keep + 1; l <= level; ++l) {
    TListLevelInfo& info = Level(lists, l);
    try {
      info.NumberStyle = tmpl->ListLevels()->Item(l)->NumberStyle();
    } catch (const word::Error&) {
      info.NumberStyle = kNumberStyleNone;
    }
    info.Ordered = IsOrderedNumberStyle(info.NumberStyle);
    info.NextValue = 1;
    std::string style;
    if (o.DontIncludeStyles && o.InlineStylesEverwhere)
      style = rtl ? "margin:0 20pt 0 0;padding:0;list-style-position:outside;"
                  : "margin:0 0 0 20pt;padding:0;list-style-position:outside;";
    if (info.Ordered && (!listCss || o.DontIncludeStyles)) style += ListNumberStyleToCss(cv, info.NumberStyle);
    std::string tag = BeginLine(cv, "!") + "<" + FormatTagName(cv, ListTag(info.Ordered)) + dir;
    if (!style.empty()) tag += " style=" + QuoteAttrValue(cv, style);
    if (listCss) tag += " class=" + QuoteAttrValue(cv, StyleNameToClass(cv, name, false) + "_" + std::to_string(l));
    if (info.Ordered && l == level && listValue != info.NextValue) {
      tag += " start=" + QuoteAttrValue(cv, std::to_string(listValue));
      info.NextValue = listValue;
    }
    out += tag + ">";
    IncIndent(cv, 1);
    // A middle level always gets its item (its marker hidden when bulleted):
    // a list directly inside a list is not valid in any of the output formats.
    std::string item = "<" + FormatTagName(cv, "li") + dir;
    if (l == level) {
      item += LeftMarginAttr(cv, cur, *tmpl, level);
      lists.ItemTag = item + ">";
    } else if (!info.Ordered) {
      item += " style=" + QuoteAttrValue(cv, CssDeclaration(cv, "list-style-type", "none", ""));
    } else {
      const int value = MiddleLevelValue(listText, l, level, info.NumberStyle);
      if (value > 0 && value != info.NextValue) {
        item += " value=" + QuoteAttrValue(cv, std::to_string(value));
        info.NextValue = value;
      }
    }
    out += BeginLine(cv, item + ">");
    IncIndent(cv, 1);
    ++info.NextValue;
    info.ItemOmitted = false;
  }
  if (keep == level) {
    TListLevelInfo& info = Level(lists, level);
    std::string item = "<" + FormatTagName(cv, "li") + dir;
    if (info.Ordered && listValue != info.NextValue) {
      item += " value=" + QuoteAttrValue(cv, std::to_string(listValue));
      info.NextValue = listValue;
    }
    if (info.Ordered) ++info.NextValue;
    item += LeftMarginAttr(cv, cur, *tmpl, level);
    out += BeginLine(cv, item + ">");
    lists.ItemTag = item + ">";
    IncIndent(cv, 1);
    info.ItemOmitted = false;
  }
  lists.Depth = level;
  lists.Used = true;
}

bool ListTemplatesDiffer(const word::ListTemplate* a, const word::ListTemplate* b) {
  if (!a || !b) return true;
  // One template object (Word keeps one per definition) reads the same as itself.
  if (a == b) return false;
  try {
    auto la = a->ListLevels(), lb = b->ListLevels();
    if (la->Count() != lb->Count() || a->OutlineNumbered() != b->OutlineNumbered()) return true;
    for (int i = 1; i <= la->Count(); ++i) {
      auto x = la->Item(i), y = lb->Item(i);
      if (x->TabPosition() != y->TabPosition() || x->TextPosition() != y->TextPosition() ||
          x->Alignment() != y->Alignment() || x->NumberFormat() != y->NumberFormat() ||
          x->TrailingCharacter() != y->TrailingCharacter() || x->NumberStyle() != y->NumberStyle() ||
          x->NumberPosition() != y->NumberPosition() || x->ResetOnHigherOld() != y->ResetOnHigherOld() ||
          x->ResetOnHigher() != y->ResetOnHigher() || x->LinkedStyle() != y->LinkedStyle())
        return true;
    }
  } catch (const word::Error&) {
    return true;
  }
  return false;
}

std::u16string ListNumberPart(std::u16string_view listText, int level) {
  std::size_t start = 0;
  for (int i = 1; i < level; ++i) {
    const std::size_t dot = listText.find(u'.', start);
    if (dot == std::u16string_view::npos) return {};
    start = dot + 1;
  }
  std::size_t end = listText.find(u'.', start);
  if (end == std::u16string_view::npos) end = listText.size();
  std::u16string_view part = listText.substr(start, end - start);
  while (!part.empty() && (part.front() == u' ' || part.front() == u'\t')) part.remove_prefix(1);
  while (!part.empty() && (part.back() == u' ' || part.back() == u'\t')) part.remove_suffix(1);
  if (part.size() == 1) {
    const char16_t c = part[0];
    if (c >= u'A' && c <= u'Z') return from_utf8(std::to_string(c - u'A' + 1));
    if (c >= u'a' && c <= u'z') return from_utf8(std::to_string(c - u'a' + 1));
  }
  return std::u16string(part);
}

}  // namespace brv
