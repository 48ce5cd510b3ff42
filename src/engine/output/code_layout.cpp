#include "engine/output/code_layout.h"

#include <cmath>
#include <cstdio>

#include "engine/alg_state.h"
#include "engine/conversion_context.h"
#include "engine/engine_messages.h"
#include "engine/output/html_strings.h"
#include "platform/strings.h"

namespace brv {
namespace {

// The blanks that indent so many levels.
std::size_t BlankCount(int levels) {
  const int per_level = Opt().IndentNumber;
  if (levels <= 0 || per_level <= 0) return 0;
  return static_cast<std::size_t>(levels) * static_cast<std::size_t>(per_level);
}

std::string Blanks(int levels) { return std::string(BlankCount(levels), ' '); }

long RoundHalfEven(double v) { return std::lrint(v); }  // default rounding mode: to nearest even

}  // namespace

void IncIndent(int n) { State.IndentLevel += n; }

void DecIndent(int n) {
  State.IndentLevel -= n;
  if (State.IndentLevel < 0) {
    AddReportItem(4, EngineMsgFmt("sInternalError10", {State.IndentLevel}));
    State.IndentLevel = 0;
  }
}

void ResetIndent() { State.IndentLevel = 0; }

std::string IndentSpaces(int n) {
  const TOpt& o = Opt();
  if (!o.IndentHTMLCode) return {};
  if (n != 1 && (o.SplittingLevel != 0 || o.ExternalCSS)) return {};
  return Blanks(n);
}

std::string LineIndent() { return Opt().IndentHTMLCode ? Blanks(State.IndentLevel + 1) : std::string(); }

std::string BeginLine(std::string_view text) { return BeginLineWithRoom(text, 0); }

std::string BeginLineWithRoom(std::string_view text, std::size_t more) {
  const std::string_view t = text == "!" ? std::string_view() : text;
  std::size_t blanks = 0;
  if (Opt().IndentHTMLCode) {
    if (text.empty()) return {};
    blanks = BlankCount(State.IndentLevel + 1);
  }
  std::string out;
  out.reserve(State.LineBreak.size() + blanks + t.size() + more);
  out += State.LineBreak;
  out.append(blanks, ' ');
  out += t;
  return out;
}

std::string BeginLineWhenIndenting(std::string_view text) {
  if (Opt().IndentHTMLCode) return BeginLine(text);
  return text == "!" ? std::string() : std::string(text);
}

std::string BeginContentLine(std::string_view text) {
  const TOpt& o = Opt();
  if (o.IndentHTMLCode && o.IndentContentOfPLI) return text.empty() ? std::string() : BeginLine(text);
  return text == "!" ? std::string() : std::string(text);
}

std::string DefinedIntToStr(int n) { return n == kUndefined ? "0" : std::to_string(n); }

std::string LineHeightToCss(int lineSpacing, int rule, int fontSize) {
  const bool spacingDefined = lineSpacing != kUndefined;
  const int spacing = spacingDefined ? lineSpacing : fontSize;
  const double x = spacing * 1.2;
  switch (rule) {
    case 1: return "180%";
    case 2: return "240%";
    case 3: return spacingDefined ? std::to_string(RoundHalfEven(x)) + "pt" : "normal";
    case 4: return spacingDefined ? std::to_string(lineSpacing) + "pt" : "normal";
    case 5:
      if (fontSize != kUndefined && fontSize > 0 && spacingDefined) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2fem", x / fontSize);
        return buf;
      }
      return spacingDefined ? std::to_string(RoundHalfEven(x)) + "pt" : "normal";
    default: return "normal";
  }
}

std::string UnderlineBorderStyle(int style) {
  switch (style) {
    case 0: return "none";
    case 3: case 43: return "double";
    case 4: case 10: case 20: case 26: return "dotted";
    case 7: case 9: case 23: case 25: case 39: case 55: return "dashed";
    default: return "solid";
  }
}

std::string UnderlineBorderWidth(int style) {
  switch (style) {
    case 0: return "0px";
    case 3: case 43: return "3px";
    case 20: case 26: case 23: case 25: case 55: case 6: case 27: return "2px";
    default: return "1px";
  }
}

std::string UnderlineBorderValue(int style, std::uint32_t colour, bool& bordered) {
  if (style == 0) {
    bordered = false;
    return "none";
  }
  bordered = true;
  return UnderlineBorderStyle(style) + " " + UnderlineBorderWidth(style) + " " + ColorToHtml(colour);
}

}  // namespace brv
