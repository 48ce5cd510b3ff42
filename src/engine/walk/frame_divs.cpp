/*
 * Wraps paragraphs that sit in a Word frame in a div whose inline style comes from the frame's
 * properties. OpenFrameDiv and CloseFrameDiv compare the FrameStart of the previous and the
 * current paragraph record, where a positive value marks a frame. When the value changes, a div is
 * closed if the old value was positive and opened if the new one is. FrameStyle reads the
 * paragraph range's first frame into one TFrameFormat and turns each piece that the FrameClear
 * options enable into CSS. The autoMargins bits pass from the position piece to the margin piece,
 * which runs after it.
 */
#include "engine/walk/frame_divs.h"

#include <cmath>
#include <cstdio>

#include "base/messages.h"
#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/format/formatting_word.h"
#include "engine/output/code_layout.h"
#include "engine/output/html_strings.h"
#include "platform/strings.h"
#include "services/debug_trace.h"

namespace brv {
namespace {

// The other of the two alternating records (1 - ParaInfoIndex) is the previous paragraph's.
const TParagraphInfo& PrevInfo(Conversion& cv) {
  return cv.Formatting.ParaInfos[static_cast<std::size_t>(1 - cv.Formatting.ParaInfoIndex)];
}
const TParagraphInfo& CurInfo(Conversion& cv) {
  return cv.Formatting.ParaInfos[static_cast<std::size_t>(cv.Formatting.ParaInfoIndex)];
}

// Word's special horizontal positions of a frame.
constexpr int kPosLeft = -999998, kPosCenter = -999995, kPosRight = -999996, kPosInside = -999994,
              kPosOutside = -999993;

std::string Points(int value) { return std::to_string(value) + "pt"; }

// Only colour, line style and line width are compared.
bool SameBorder(const TFrameBorder& a, const TFrameBorder& b) {
  return a.Color == b.Color && a.LineStyle == b.LineStyle && a.LineWidth == b.LineWidth;
}

}  // namespace

// Maps a frame border's line style number to a CSS border style; every number not listed becomes
// solid.
std::string BorderStyleName(int lineStyle) {
  switch (lineStyle) {
    case 0: return "none";
    case 2:
    case 6: return "dotted";
    case 3:
    case 4:
    case 5:
    case 20: return "dashed";
    case 7:
    case 8:
    case 19: return "double";
    case 21: return "ridge";
    case 22: return "groove";
    case 23: return "outset";
    case 24: return "inset";
    default: return "solid";
  }
}

// An undefined colour, style or width, or a width of zero or less, gives no border. Otherwise the
// width is in eighths of a point: 12 gives "1.5pt", followed by the style name and the colour.
std::string BorderCss(const TFrameBorder& b) {
  if (b.Color == kUndefined || b.LineStyle == kUndefined || b.LineWidth == kUndefined || b.LineWidth <= 0)
    return "none";
  char width[32];
  std::snprintf(width, sizeof width, "%.1f", b.LineWidth / 8.0);
  return std::string(width) + "pt " + BorderStyleName(b.LineStyle) + " " +
         ColorToHtml(static_cast<std::uint32_t>(b.Color));
}

// The rule picks the declaration: rule 0 needs the auto option and gives min-width or min-height.
// Rule 1 gives the same minimum and rule 2 the exact size, both only with the fixed-size option.
// Any other pairing writes nothing. Undefined or non-finite sizes are skipped, and values are
// written as rounded points.
std::string FrameSizeCss(Conversion& cv, const TFrameFormat& f) {
  const auto& c = cv.opt().FrameClear;
  std::string css;
  auto piece = [&](float value, int rule, bool useAuto, bool useSet, const char* minName, const char* name) {
    if (value == static_cast<float>(kUndefined) || !std::isfinite(value)) return;
    const char* chosen = nullptr;
    if (rule == 0 && useAuto) chosen = minName;
    else if (rule == 1 && useSet) chosen = minName;
    else if (rule == 2 && useSet) chosen = name;
    if (chosen) AppendCssDeclaration(cv, css, chosen, std::to_string(RoundPoints(value)), "pt");
  };
  piece(f.Width, f.WidthRule, c.UseAutoWidth, c.UseWidth, "min-width", "width");
  piece(f.Height, f.HeightRule, c.UseAutoHeight, c.UseHeight, "min-height", "height");
  return css;
}

// Left and inside positions float left when text wraps; otherwise they set an auto right margin,
// which pushes the frame left. Right and outside positions mirror this. Centre sets both side
// margins to auto. A numeric position with relative kind 2 becomes a relative left offset in
// points. autoMargins is only added to, never cleared.
std::string FramePositionCss(Conversion& cv, const TFrameFormat& f, unsigned& autoMargins) {
  std::string css;
  switch (f.HorizontalPosition) {
    case kPosLeft:
    case kPosInside:
      if (f.TextWrap)
        AppendCssDeclaration(cv, css, "float", "left", "");
      else autoMargins |= famRight;
      break;
    case kPosRight:
    case kPosOutside:
      if (f.TextWrap)
        AppendCssDeclaration(cv, css, "float", "right", "");
      else autoMargins |= famLeft;
      break;
    case kPosCenter:
      autoMargins |= famLeft | famRight;
      break;
    default:
      if (autoMargins == 0 && f.RelativeHorizontalPosition == 2 && f.HorizontalPosition != kUndefined) {
        AppendCssDeclaration(cv, css, "position", "relative", "");
        AppendCssDeclaration(cv, css, "left", std::to_string(f.HorizontalPosition), "pt");
      }
      break;
  }
  return css;
}

// When all four borders match, one shorthand declaration replaces the four sides.
std::string FrameBordersCss(Conversion& cv, const TFrameFormat& f) {
  std::string css;
  if (SameBorder(f.BorderTop, f.BorderRight) && SameBorder(f.BorderTop, f.BorderBottom) &&
      SameBorder(f.BorderTop, f.BorderLeft)) {
    AppendCssDeclaration(cv, css, "border", BorderCss(f.BorderTop), "");
  } else {
    AppendCssDeclaration(cv, css, "border-top", BorderCss(f.BorderTop), "");
    AppendCssDeclaration(cv, css, "border-right", BorderCss(f.BorderRight), "");
    AppendCssDeclaration(cv, css, "border-bottom", BorderCss(f.BorderBottom), "");
    AppendCssDeclaration(cv, css, "border-left", BorderCss(f.BorderLeft), "");
  }
  return css;
}

// Undefined margins count as 0. A single value is written only when all four margins are equal and
// no side is auto. Margins all 6 with a centred frame give "6pt auto 6pt auto".
std::string FrameMarginCss(Conversion& cv, const TFrameFormat& f, unsigned autoMargins) {
  auto number = [](int v) { return v == kUndefined ? 0 : v; };
  const int top = number(f.MarginTop), right = number(f.MarginRight), bottom = number(f.MarginBottom),
            left = number(f.MarginLeft);
  std::string css;
  if (top == right && top == bottom && top == left && autoMargins == 0) {
    AppendCssDeclaration(cv, css, "margin", std::to_string(top), "pt");
    return css;
  }
  auto part = [&](int value, unsigned bit) { return (autoMargins & bit) ? std::string("auto") : Points(value); };
  AppendCssDeclaration(
      cv, css, "margin",
      part(top, famTop) + " " + part(right, famRight) + " " + part(bottom, famBottom) + " " + part(left, famLeft), "");
  return css;
}

// Equal paddings give one value, such as "padding: 3pt"; otherwise all four sides are written in
// top, right, bottom, left order.
std::string FramePaddingCss(Conversion& cv, const TFrameFormat& f) {
  std::string css;
  if (f.PaddingTop == f.PaddingRight && f.PaddingTop == f.PaddingBottom && f.PaddingTop == f.PaddingLeft) {
    AppendCssDeclaration(cv, css, "padding", std::to_string(f.PaddingTop), "pt");
  } else {
    AppendCssDeclaration(cv, css, "padding",
                         Points(f.PaddingTop) + " " + Points(f.PaddingRight) + " " + Points(f.PaddingBottom) + " " +
                             Points(f.PaddingLeft),
                         "");
  }
  return css;
}

// A background is written only for shading texture 1000 with a real colour; automatic, undefined
// and white (0xFFFFFF) colours are skipped.
std::string FrameBackgroundCss(Conversion& cv, const TFrameFormat& f) {
  std::string css;
  if (f.ShadingTexture == 1000 && f.ShadingColor != kUndefined && f.ShadingColor != kAutoColor &&
      f.ShadingColor != 0xFFFFFF)
    AppendCssDeclaration(cv, css, "background-color", ColorToHtml(static_cast<std::uint32_t>(f.ShadingColor)), "");
  return css;
}

std::string FrameStyle(Conversion& cv, word::Paragraph& paragraph) {
  std::string css;
  try {
    auto frames = paragraph.Range()->Frames();
    // A paragraph outside any frame gets no style.
    if (frames->Count() == 0) return css;
    auto frame = frames->Item(1);
    const auto& c = cv.opt().FrameClear;
    TFrameFormat f;
    unsigned autoMargins = 0;
    // Each piece in its own guard: a frame property Word cannot give leaves its piece out.
    auto guarded = [&](auto&& piece) {
      try {
        css += piece();
      } catch (const word::Error& e) {
        DebugOutError(u"Frame property not read", e);
      }
    };
    // Any one of the four size options is enough to read the size; FrameSizeCss then decides per
    // dimension.
    if (c.UseHeight || c.UseAutoHeight || c.UseWidth || c.UseAutoWidth)
      guarded([&] {
        ReadFrameSize(f, *frame);
        return FrameSizeCss(cv, f);
      });
    if (c.UsePosition)
      guarded([&] {
        ReadFrameSize(f, *frame);  // the wrap flag decides between float and auto margins
        ReadFramePosition(f, *frame);
        return FramePositionCss(cv, f, autoMargins);
      });
    if (c.UseBorders)
      guarded([&] {
        ReadFrameBorders(f, *frame);
        return FrameBordersCss(cv, f);
      });
    if (c.UseMargins)
      guarded([&] {
        ReadFrameMargins(f, *frame);
        // autoMargins was filled by the position piece above; with UsePosition off it stays 0 and
        // the margins are all numeric.
        return FrameMarginCss(cv, f, autoMargins);
      });
    if (c.UsePadding)
      guarded([&] {
        ReadFramePadding(f, *frame);
        return FramePaddingCss(cv, f);
      });
    if (c.UseBgColor)
      guarded([&] {
        ReadFrameShading(f, *frame);
        return FrameBackgroundCss(cv, f);
      });
  } catch (const std::exception& e) {
    AddReportItem(cv, ReportKind::Processing,
                  msg("sInternalError3") + u"\r\n" + from_utf8(e.what()) +
                      u"\r\nPlease send the converted document to the support address.");
  }
  return css;
}

// A div is closed when the previous paragraph was in a frame (FrameStart > 0) and the current one
// starts elsewhere; FrameStart 5 followed by 9 closes one div here and opens the next in
// OpenFrameDiv.
void CloseFrameDiv(Conversion& cv, std::string& out) {
  if (!cv.opt().FrameClear.UseDivs) return;
  const int prev = PrevInfo(cv).FrameStart, cur = CurInfo(cv).FrameStart;
  if (prev == cur || prev <= 0) return;
  DecIndent(cv, 1);
  out += BeginLine(cv, MakeCloseTag(cv, "div"));
}

// A div is opened when the current paragraph is in a frame that the previous one was not in.
void OpenFrameDiv(Conversion& cv, word::Paragraph* paragraph, std::string& out) {
  if (!cv.opt().FrameClear.UseDivs) return;
  const int prev = PrevInfo(cv).FrameStart, cur = CurInfo(cv).FrameStart;
  if (prev == cur || cur <= 0) return;
  std::string css;
  if (paragraph) {
    try {
      css = FrameStyle(cv, *paragraph);
    } catch (...) {
      // ErrorCode 2 is recorded in the statistics before the exception continues to the caller.
      cv.Stat->ErrorCode = 2;
      throw;
    }
  }
  // An empty style gives a bare div rather than an empty style attribute.
  out += BeginLine(cv, css.empty() ? MakeOpenTag(cv, "div") : MakeOpenTag(cv, "div", "style", css));
  IncIndent(cv, 1);
}

}  // namespace brv
