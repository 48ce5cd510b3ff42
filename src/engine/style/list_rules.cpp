#include "engine/style/list_rules.h"

#include <algorithm>

#include "base/rounding.h"
#include "engine/conversion.h"
#include "engine/output/code_layout.h"
#include "engine/output/html_strings.h"
#include "engine/style/css_names.h"
#include "services/debug_trace.h"

namespace brv {

bool IsOrderedNumberStyle(int numberStyle) {
  return numberStyle != kNumberStyleBullet && numberStyle != kNumberStylePictureBullet && numberStyle != kNumberStyleNone;
}

std::string ListNumberStyleToCss(Conversion& cv, int numberStyle) {
  const char* name = nullptr;
  switch (numberStyle) {
    case 1: name = "upper-roman"; break;
    case 2: name = "lower-roman"; break;
    case 3: name = "upper-latin"; break;
    case 4: name = "lower-latin"; break;
    case 45: name = "hebrew"; break;
    default: return {};
  }
  return CssDeclaration(cv, "list-style-type", name, "");
}

std::string ListStyleRules(Conversion& cv) {
  const auto& o = cv.opt();
  if (!cv.Lists.Used || o.ParaClear.DontIncludeListStylesToCSS || o.DontIncludeStyles) return {};
  const std::string indent = IndentSpaces(cv, 2);
  const std::string& br = cv.Tokens.LineBreak;
  std::string rules;
  rules += indent + "ol, ul {margin:0 0 0 20pt;padding:0;list-style-position:outside;}" + br;
  rules += indent + "li p {margin:0;padding:0;text-indent:0;}" + br;
  rules += indent + "li, li div {margin:0;padding:0;}" + br;
  // The list's own margin is the item's indent: a paragraph class's indent (Word's
  // "List Paragraph" has one) would add it a second time, and a class outranks the two
  // rules above.
  rules += indent + "li[class], li p[class], li div[class] {margin-left:0;text-indent:0;}" + br;
  for (const TUsedListTemplateInfo& used : cv.Lists.UsedTemplates) {
    if (used.Name.empty() || used.MaxLevel < 1 || !used.Template) continue;
    float previous = 0;
    bool previousDefined = true;
    for (int l = 1; l <= used.MaxLevel; ++l) {
      int style = kNumberStyleNone;
      try {
        style = used.Template->ListLevels()->Item(l)->NumberStyle();
      } catch (const word::Error& e) {
        DebugOutError(u"List level not read", e);
      }
      const std::optional<ListLevelPlace> place = PlaceListLevel(*used.Template, l, cv.LeastLeftIndent);
      const bool defined = place.has_value();
      const float position = defined ? place->Start : 0;
      const int margin = defined && previousDefined ? RoundHalfEven(position - previous) : 20;
      const std::string cls = StyleNameToClass(cv, used.Name, true) + "_" + std::to_string(l);
      const std::string selector = (IsOrderedNumberStyle(style) ? "ol." : "ul.") + cls;
      rules += indent + selector + "{" + CssDeclaration(cv, "margin-left", std::to_string(margin), "pt") +
               (IsOrderedNumberStyle(style) ? ListNumberStyleToCss(cv, style) : std::string()) + "}" + br;
      // A right-to-left list has its margin on the right.
      if (used.RightToLeft)
        rules += indent + selector + "[dir=rtl]{" + CssDeclaration(cv, "margin-left", "0", "pt") +
                 CssDeclaration(cv, "margin-right", std::to_string(margin), "pt") + "}" + br;
      previous = position;
      previousDefined = defined;
    }
  }
  return rules;
}

std::optional<ListLevelPlace> PlaceListLevel(const word::ListTemplate& list, int level, int least) {
  float text = 0, number = 0;
  try {
    auto l = list.ListLevels()->Item(level);
    text = l->TextPosition();
    number = l->NumberPosition();
  } catch (const word::Error& e) {
    DebugOutError(u"List level not read", e);
    return std::nullopt;
  }
  const auto undefined = static_cast<float>(kUndefined);
  if (text == undefined) return std::nullopt;
  ListLevelPlace place;
  // A number right of the text hangs nothing.
  place.Hanging = number == undefined ? 0 : std::max(0.0f, text - number);
  place.Start = std::max(text, static_cast<float>(least) + place.Hanging);
  return place;
}

}  // namespace brv
