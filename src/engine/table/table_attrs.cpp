/*
 * Reads a Word table's padding, inside border, row indent, alignment and direction into a
 * TTableFormat, then turns it into the table element's attributes and CSS. TableClear options can
 * replace the read values and decide which attributes are written. When a read throws, all read
 * values except Direction become kUndefined, and kUndefined suppresses the matching attribute. The
 * word::Table overload of TableAttributes performs both steps in order.
 */
#include "engine/table/table_attrs.h"

#include <algorithm>
#include <cmath>

#include "engine/conversion.h"
#include "engine/format/formatting_word.h"
#include "engine/output/html_strings.h"
#include "engine/output/skeleton.h"

namespace brv {
namespace {

// Points are rounded first so kUndefined passes through unchanged; otherwise the result is the
// nearest whole pixel for the given axis.
int Pixels(float points, bool vertical) {
  const int rounded = RoundPoints(points);
  if (rounded == kUndefined) return kUndefined;
  return static_cast<int>(std::nearbyint(WordPointsToPixels(rounded, vertical)));
}

}  // namespace

void ReadTableFormat(Conversion& cv, word::Table& table, TTableFormat& f) {
  const TTableClearingParams& o = cv.opt().TableClear;
  try {
    if (o.UseMiscPaggingValue) {
      f.RightPadding = f.LeftPadding = f.TopPadding = f.BottomPadding = o.CellPaddingValue;
    } else {
      f.RightPadding = Pixels(table.RightPadding(), false);
      f.LeftPadding = Pixels(table.LeftPadding(), false);
      f.TopPadding = Pixels(table.TopPadding(), true);
      f.BottomPadding = Pixels(table.BottomPadding(), true);
    }
    auto borders = table.Borders();
    if (o.UseMiscBorders && o.AlwaysUseMiscBorders) {
      // The option's width is multiplied by 4; TableAttributes divides by 4 again, so an option of
      // 1 gives border="1".
      f.BorderWidth = o.BorderWidth * 4;
      f.BorderColor = o.BorderColor;
    } else {
      f.BorderWidth = borders->InsideLineWidth();
      // Any width under 4 would become border 0 after the division, so when the option is on, such
      // widths and an undefined width take the option's value.
      if ((f.BorderWidth == kUndefined || f.BorderWidth < 4) && o.UseMiscBorders) f.BorderWidth = o.BorderWidth * 4;
      const int raw = borders->InsideColor();
      // Only the low 24 bits are kept; kUndefined stays as it is.
      f.BorderColor = raw == kUndefined ? kUndefined : (raw & 0xFFFFFF);
      // A raw value of -1 also masks to 0xFFFFFF, so that case takes the option's colour, while a
      // read white with another raw value stays white.
      if (o.UseMiscBorders && (f.BorderColor == kUndefined || (f.BorderColor == 0xFFFFFF && raw == -1)))
        f.BorderColor = o.BorderColor;
    }
    auto rows = table.Rows();
    f.LeftIndent = RoundPoints(rows->LeftIndent());
    f.Alignment = rows->Alignment();
    f.Direction = rows->TableDirection();
  } catch (const std::exception&) {
    f.RightPadding = f.LeftPadding = f.TopPadding = f.BottomPadding = kUndefined;
    f.BorderWidth = f.BorderColor = f.LeftIndent = f.Alignment = kUndefined;
  }
}

TableAttributeText TableAttributes(Conversion& cv, const TTableFormat& f) {
  const TTableClearingParams& o = cv.opt().TableClear;
  TableAttributeText t;
  auto attr = [&](const char* name, const std::string& value) {
    t.Attributes += std::string(" ") + name + "=" + QuoteAttrValue(cv, value);
  };
  // A stored 8 gives border="2"; zero and undefined widths write nothing.
  if (f.BorderWidth != kUndefined && f.BorderWidth != 0 && o.ProcessBorder) attr("border", std::to_string(f.BorderWidth / 4));
  // Only Explorer knew a border colour attribute, and no document type allows it:
  // the colour goes into the table's CSS, where every browser reads it.
  if (cv.opt().TargetBrowser == TTargetBrowser::tbExplorer && o.ProcessBordercolor && f.BorderColor != kUndefined &&
      f.BorderColor != 0)
    t.Css += "border-color: " + ColorToHtml(static_cast<std::uint32_t>(f.BorderColor)) + ";";
  // A table starts no further left than the window (the page, with its margins written).
  const int indent = f.LeftIndent == kUndefined ? kUndefined : std::max(f.LeftIndent, cv.LeastLeftIndent);
  // Centred (1) and right-aligned (2) tables take their margins from the alignment code below
  // instead.
  if (indent != 0 && indent != kUndefined && o.ProcessLeftMargin && f.Alignment != 1 && f.Alignment != 2)
    t.Css += "margin-left: " + std::to_string(indent) + "pt;";
  if (o.TableAlignment) {
    if (f.Alignment == 1) {
      if (o.CSSTableAlignment) t.Css += "margin-left: auto; margin-right: auto;";
      else attr("align", "center");
    } else if (f.Alignment == 2) {
      if (o.CSSTableAlignment) t.Css += "margin-left: auto; margin-right: 0;";
      else attr("align", "right");
    }
  }
  if (o.ProcessCellspacing) attr("cellspacing", "0");
  // cellpadding is written only when all four paddings are equal, defined and nonzero: 5,5,5,5
  // gives cellpadding="5", while 5,5,5,4 gives nothing.
  if (o.ProcessCellpadding && f.LeftPadding == f.RightPadding && f.LeftPadding == f.TopPadding &&
      f.LeftPadding == f.BottomPadding && f.LeftPadding != 0 && f.LeftPadding != kUndefined)
    attr("cellpadding", std::to_string(f.LeftPadding));
  // Its first column on the right.
  t.RightToLeft = f.Direction == word::wd::wdTableDirectionRtl;
  if (t.RightToLeft) attr("dir", "rtl");
  return t;
}

// Read failures leave kUndefined values, which produce no attributes.
TableAttributeText TableAttributes(Conversion& cv, word::Table& table) {
  TTableFormat f;
  ReadTableFormat(cv, table, f);
  return TableAttributes(cv, f);
}

}  // namespace brv
