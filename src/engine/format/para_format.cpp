#include "engine/format/para_format.h"

#include <algorithm>
#include <utility>

#include "engine/conversion.h"
#include "engine/format/char_format.h"
#include "engine/format/formatting_reader.h"
#include "engine/format/formatting_word.h"
#include "engine/output/code_layout.h"
#include "engine/output/html_strings.h"

namespace brv {
namespace {

bool Defined(int v) { return v != kUndefined; }
bool Differs(int a, int b) { return Defined(a) && a != b; }

std::string SpaceToCss(int space, int spaceAuto) {
  if ((Defined(spaceAuto) && spaceAuto != 0) || !Defined(space)) return "auto";
  return std::to_string(space) + "pt";
}

bool SpaceDiffers(int space, int spaceAuto, int baseSpace, int baseAuto, bool option) {
  const bool spaceSame = space == baseSpace || !Defined(space);
  const bool autoSame = spaceAuto == baseAuto || !Defined(spaceAuto) || (spaceAuto == 0 && !Defined(baseAuto));
  if (spaceSame && autoSame) return false;
  return option;
}

// Word's indents and alignment name the start and the end of a line; CSS's margins and
// alignment name sides of the page, and a right-to-left paragraph starts on the right.
// No line starts left of the window (of the page, when its margins are written; Least is
// that edge): a negative indent stops at the edge, and so does a first line hanging out
// of a left-to-right paragraph.
struct PageSides {
  int Alignment = 0;  // WdParagraphAlignment, its left and right those of the page
  int Left = 0, Right = 0, FirstLine = 0;
};

int MirroredAlignment(int alignment) { return alignment == 0 ? 2 : alignment == 2 ? 0 : alignment; }

PageSides SidesOf(const TParagraphInfo& i, int least) {
  const bool rtl = IsRightToLeft(i);
  PageSides s{rtl ? MirroredAlignment(i.Alignment) : i.Alignment, rtl ? i.RightIndent : i.LeftIndent,
              rtl ? i.LeftIndent : i.RightIndent, i.FirstLineIndent};
  if (!Defined(s.Left)) return s;
  s.Left = std::max(s.Left, least);
  if (!rtl && Defined(s.FirstLine)) s.FirstLine = std::max(s.FirstLine, least - s.Left);
  return s;
}

}  // namespace

std::string SpaceBeforeToCss(const TParagraphInfo& i) { return SpaceToCss(i.SpaceBefore, i.SpaceBeforeAuto); }
std::string SpaceAfterToCss(const TParagraphInfo& i) { return SpaceToCss(i.SpaceAfter, i.SpaceAfterAuto); }

bool SpaceBeforeDiffers(Conversion& cv, const TParagraphInfo& i, const TParagraphInfo& b) {
  return SpaceDiffers(i.SpaceBefore, i.SpaceBeforeAuto, b.SpaceBefore, b.SpaceBeforeAuto,
                      cv.opt().ParaClear.ProcessSpaceBefore);
}

bool SpaceAfterDiffers(Conversion& cv, const TParagraphInfo& i, const TParagraphInfo& b) {
  return SpaceDiffers(i.SpaceAfter, i.SpaceAfterAuto, b.SpaceAfter, b.SpaceAfterAuto,
                      cv.opt().ParaClear.ProcessSpaceAfter);
}

std::string ParagraphFormatToCss(Conversion& cv, const TParagraphInfo& base, const TParagraphInfo& info) {
  const TParagraphClearingParams& p = cv.opt().ParaClear;
  const TParaReadRow& row = CurrentParaRow(cv);
  const bool inList = info.ListType != 0;
  const bool rtl = IsRightToLeft(info);
  const PageSides sides = SidesOf(info, cv.LeastLeftIndent);
  const PageSides baseSides = SidesOf(base, cv.LeastLeftIndent);
  std::string decls;
  // Each declaration once, whichever of the properties behind it comes first.
  bool alignmentDone = false, startDone = false, endDone = false, firstLineDone = false;
  // The other way round than its base: the base's alignment may be no declaration at all
  // (a browser aligns to the start), so the paragraph's is written whatever it is.
  const bool turned = rtl != IsRightToLeft(base);
  const auto alignment = [&] {
    if (std::exchange(alignmentDone, true)) return;
    if (p.ProcessAlignment && Defined(sides.Alignment) &&
        (turned || Differs(sides.Alignment, baseSides.Alignment))) {
      const std::string name = AlignmentName(sides.Alignment);
      if (!name.empty()) AppendCssDeclaration(cv, decls, "text-align", name, "");
    }
  };
  const auto firstLine = [&] {
    if (std::exchange(firstLineDone, true)) return;
    if (p.ProcessFirstLineIndent && !inList && Differs(sides.FirstLine, baseSides.FirstLine))
      AppendCssDeclaration(cv, decls, "text-indent", std::to_string(sides.FirstLine), "pt");
  };
  // The margin on the side where lines end (Word's right indent) and where they start
  // (its left indent; a list item's is the list's).
  const auto margin = [&](bool start) {
    if (std::exchange(start ? startDone : endDone, true)) return;
    if (start ? !(p.ProcessLeftIndent && !inList) : !p.ProcessRightIndent) return;
    const bool right = start == rtl;
    const int value = right ? sides.Right : sides.Left, baseValue = right ? baseSides.Right : baseSides.Left;
    if (Differs(value, baseValue))
      AppendCssDeclaration(cv, decls, right ? "margin-right" : "margin-left", std::to_string(value), "pt");
  };
  for (int k = 1; k <= row[0] && k < kParaRowSize; ++k) {
    switch (row[static_cast<std::size_t>(k)]) {
      case 4:
        alignment();
        break;
      case 5:
        firstLine();
        break;
      case 6:
        margin(false);
        break;
      case 7:
        margin(true);
        // Where the first line may start depends on the left indent, also when the first
        // line's own indent is the same everywhere (not read per paragraph).
        firstLine();
        break;
      case 15:
        // A paragraph the other way round than its base shows each of these on the other side.
        if (turned) {
          alignment();
          firstLine();
          margin(false);
          margin(true);
        }
        break;
      case 8:
        if (SpaceBeforeDiffers(cv, info, base))
          AppendCssDeclaration(cv, decls, "margin-top", SpaceBeforeToCss(info), "");
        break;
      case 9:
        if (SpaceAfterDiffers(cv, info, base))
          AppendCssDeclaration(cv, decls, "margin-bottom", SpaceAfterToCss(info), "");
        break;
      case 10:
        if (p.ProcessPageBreakBefore && Differs(info.PageBreakBefore, base.PageBreakBefore))
          AppendCssDeclaration(cv, decls, "page-break-before", info.PageBreakBefore ? "always" : "auto", "");
        break;
      case 11:
        if (p.ProcessLineSpacing && Defined(info.LineSpacingRule) &&
            (info.LineSpacing != base.LineSpacing || info.LineSpacingRule != base.LineSpacingRule ||
             (info.LineSpacingRule == 5 && info.LineSpacingLines != base.LineSpacingLines)) &&
            !(!Defined(info.LineSpacing) && info.LineSpacingRule > 2))
          AppendCssDeclaration(cv, decls, "line-height",
                               LineHeightToCss(info.LineSpacing, info.LineSpacingRule, info.LineSpacingLines), "");
        break;
      default:
        break;
    }
  }
  return decls;
}

std::string NormalStyleToCss(Conversion& cv, const WordStyle& normal) {
  TParagraphInfo para = CurrentParaLevel(cv);
  ReadStyleParagraphFormat(cv, para, normal);
  std::string decls = ParagraphFormatToCss(cv, CurrentParaLevel(cv), para);
  TFontInfo& level = CurrentFontLevel(cv);
  if (UnderlineAsBorder(cv, level)) level.BorderUnderline = true;
  TFontInfo font = level;
  ReadFontFormat(cv, font, normal.Font, true, false);
  decls += FontFormatToCss(cv, level, font, false);
  return decls;
}

bool IsOnlyTags(std::string_view text) {
  bool inTag = false, inQuote = false;
  for (char c : text) {
    if (inTag) {
      if (c == '"')
        inQuote = !inQuote;
      else if (c == '>' && !inQuote)
        inTag = false;
      continue;
    }
    if (c == '<') {
      inTag = true;
      inQuote = false;
    } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      return false;
    }
  }
  return true;
}

}  // namespace brv
