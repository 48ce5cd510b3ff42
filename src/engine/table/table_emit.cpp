#include "engine/table/table_emit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/exceptions.h"
#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/engine_messages.h"
#include "engine/format/char_format.h"
#include "engine/format/formatting_reader.h"
#include "engine/format/formatting_word.h"
#include "engine/format/para_format.h"
#include "engine/output/code_layout.h"
#include "engine/output/html_strings.h"
#include "engine/output/html_writer.h"
#include "engine/style/style_sheet.h"
#include "engine/table/table_attrs.h"
#include "engine/table/table_grid.h"
#include "engine/word_format.h"
#include "services/debug_trace.h"

namespace brv {
namespace {

const char* const kElementNames[] = {"table", "tr", "td", "tbody", "thead"};

TParagraphInfo& Cur(Conversion& cv) {
  return cv.Formatting.ParaInfos[static_cast<std::size_t>(cv.Formatting.ParaInfoIndex)];
}
TParagraphInfo& Prev(Conversion& cv) {
  return cv.Formatting.ParaInfos[static_cast<std::size_t>(1 - cv.Formatting.ParaInfoIndex)];
}

bool IsRowEnd(const TParagraphInfo& p) { return p.TableNesting != 0 && p.CellColumn == 0; }

// Rows follow Word's end-of-row marks unless the grid knows where each row starts;
// a table whose grid failed has no such knowledge and falls back to the marks.
bool RowsByMarks(const TTableAggrInfo& t) { return t.Uniform || !t.Analysed; }

bool NextCellStartsRow(const TTableAggrInfo& t) {
  const std::size_t next = static_cast<std::size_t>(t.CellIndex + 1);
  return t.CellIndex + 1 >= 0 && next < t.Cells.size() && t.Cells[next].FirstInRow;
}

float ParentWidth(Conversion& cv, int level) {
  if (level <= 0) return static_cast<float>(cv.OuterAvailableWidth);
  if (static_cast<std::size_t>(level) >= cv.TableStack.size()) return 0;
  return cv.TableStack[static_cast<std::size_t>(level)].CellWidth;
}

bool IsUndefinedF(float v) { return v >= static_cast<float>(kUndefined) - 0.5f; }

std::string Attr(Conversion& cv, const char* name, const std::string& value) {
  return std::string(" ") + name + "=" + QuoteAttrValue(cv, value);
}

// Where col elements give the column count, a row that ends before the table's last
// column gets one empty cell over the rest: HTML5 allows no row narrower than them.
std::string ShortRowFiller(Conversion& cv) {
  TTableAggrInfo& t = cv.CurTable();
  if (!t.ColElements || t.RowIndex < 0 || static_cast<std::size_t>(t.RowIndex) >= t.RowShortfall.size()) return {};
  const int rest = t.RowShortfall[static_cast<std::size_t>(t.RowIndex)];
  if (rest <= 0) return {};
  std::string open = TrimTagEnd(MakeOpenTag(cv, "td"));
  if (rest > 1) open += Attr(cv, "colspan", std::to_string(rest));
  return BeginLineWhenIndenting(cv, open + ">" + MakeCloseTag(cv, "td"));
}

// An empty cell over the grid columns a row skips before its first cell (Word leaves
// them blank): without it the row's cells would move left into them.
std::string SkippedColumnsFiller(Conversion& cv, int columns) {
  if (columns <= 0) return {};
  std::string open = TrimTagEnd(MakeOpenTag(cv, "td"));
  if (columns > 1) open += Attr(cv, "colspan", std::to_string(columns));
  return BeginLine(cv, open + ">" + MakeCloseTag(cv, "td"));
}

void EndRow(Conversion& cv, int place, std::string& out) {
  DebugOut(u"Leave row " + from_utf8(std::to_string(place)));
  out += ShortRowFiller(cv);
  out += EmitTableElementTag(cv, tekRow, true, nullptr);
}

// The row start tag with its height.
std::string RowOpenTag(Conversion& cv, word::Paragraph* paragraph) {
  std::string css;
  std::string text = EmitTableElementTag(cv, tekRow, false, paragraph, nullptr, nullptr, &css);
  text += RowHeightAttr(cv, css);
  if (!css.empty()) text += Attr(cv, "style", css);
  text += ">";
  ++cv.CurTable().RowIndex;
  return text;
}

// The style common to the range's paragraphs, else the document's Normal style.
WordStyle ElementStyle(Conversion& cv, word::Range& range) {
  try {
    if (auto style = range.Paragraphs()->Style()) return StyleOf(style);
  } catch (const word::Error& e) {
    DebugOutError(u"Style of the table's paragraphs not read", e);
  }
  try {
    if (cv.Doc) return NormalStyleOf(*cv.Doc);
  } catch (const word::Error& e) {
    DebugOutError(u"Normal style not read", e);
  }
  return {};
}

std::shared_ptr<word::Cell> FirstCellOf(word::Range& range) { return range.first_cell(); }

}  // namespace

std::string FormatPercent(Conversion& cv, int kind, double v) {
  bool noDecimals = false;
  switch (kind) {
    case 0:
      noDecimals = cv.opt().BodyClear.NoDecimalsPercents;
      break;
    case 1:
      noDecimals = cv.opt().TableClear.NoDecimalsPercentsTable;
      break;
    case 2:
      noDecimals = cv.opt().TableClear.NoDecimalsPercentsCells;
      break;
    default: {
      char msg[64];
      std::snprintf(msg, sizeof msg, "Invalid argument for GetTableWidth (%d)", kind);
      throw EConvertException(from_utf8(msg));
    }
  }
  if (!std::isfinite(v)) v = 0;
  if (noDecimals) return std::to_string(static_cast<long long>(std::nearbyint(v))) + "%";
  const int d = std::max(0, 2 - (v < 1.01 ? 0 : static_cast<int>(std::floor(std::log10(v)))));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", d, v);
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s + "%";
}

std::string RowHeightAttr(Conversion& cv, std::string& css) {
  const TTableAggrInfo& t = cv.CurTable();
  if (!cv.opt().TableClear.ProcessRowsHeight) return {};
  const std::size_t i = static_cast<std::size_t>(t.RowIndex + 1);
  if (t.RowIndex + 1 < 0 || i >= t.RowHeights.size() || !t.RowHeights[i].HeightSet) return {};
  // No document type has a height attribute on rows: the height goes into the row's CSS.
  css += CssDeclaration(cv, "height", std::to_string(t.RowHeights[i].Height), "px");
  return {};
}

std::string EmitTableElementTag(Conversion& cv, int kind, bool end, word::Paragraph* paragraph, word::Range* range,
                                word::Cell* cell, std::string* styleText) {
  if (kind < tekTable || kind > tekHead) throw EConvertException(u"Invalid table element kind");
  const std::string name = kElementNames[kind];
  TTableAggrInfo& t = cv.CurTable();
  if (kind == tekBody || kind == tekHead) {
    if (!cv.opt().TableClear.ProcessTHeadTBody) return {};
    if (end) {
      DecIndent(cv, 1);
      return BeginLine(cv, MakeCloseTag(cv, name));
    }
    std::string text = BeginLine(cv, MakeOpenTag(cv, name));
    IncIndent(cv, 1);
    return text;
  }
  if (end) {
    if (!t.Elements.empty() && t.Elements.back().Kind == kind) {
      t.Elements.pop_back();
      t.ElementCount = static_cast<int>(t.Elements.size());
      PopFontLevel(cv);
      PopParaLevel(cv);
    }
    DecIndent(cv, 1);
    return kind == tekTable ? BeginLine(cv, MakeCloseTag(cv, name))
                            : BeginLineWhenIndenting(cv, MakeCloseTag(cv, name));
  }
  std::string head = BeginLine(cv, "!") + TrimTagEnd(MakeOpenTag(cv, name));
  IncIndent(cv, 1);
  // The element's Word range.
  std::shared_ptr<word::Range> own;
  // The paragraph's cell, whose range's first cell is that cell again.
  std::shared_ptr<word::Cell> ownCell;
  if (!range && paragraph) {
    try {
      auto pr = paragraph->Range();
      if (kind == tekTable) {
        auto tables = pr->Tables();
        if (tables->Count() > 0) own = tables->Item(1)->Range();
      } else if (kind == tekRow) {
        auto rows = pr->Rows();
        if (rows->Count() > 0) own = rows->Item(1)->Range();
      } else if (auto c = FirstCellOf(*pr)) {
        own = c->Range();
        ownCell = std::move(c);
      }
    } catch (const word::Error&) {
      own.reset();
      ownCell.reset();
    }
    range = own.get();
  }
  // Every open element keeps one cache level, so that its end tag can give it back.
  auto push = [&](const std::string& classText) {
    t.Elements.push_back({kind, classText});
    t.ElementCount = static_cast<int>(t.Elements.size());
    PushParaLevel(cv);
    PushFontLevel(cv);
  };
  if (!range) {
    push({});
    return head;
  }
  if (kind == tekCell) {
    t.CellWidth = 0;
    try {
      if (cell) t.CellWidth = cell->Width();
      else if (ownCell) t.CellWidth = ownCell->Width();
      else if (auto c = FirstCellOf(*range)) t.CellWidth = c->Width();
    } catch (const word::Error&) {
      AddReportItem(cv, ReportKind::ItemProblem, EngineMsg("sUnableDetermineCellWidth"));
    }
  }
  // Element text from the paragraphs' common style (the Normal style when they have none).
  const WordStyle style = ElementStyle(cv, *range);
  const TagAndClass tc = StyleToTagAndClass(cv, style, true, false);
  const std::string elementText = style.Name.empty() ? std::string("p") : tc.Class;
  const TOpt& opt = cv.opt();
  std::string attrs;
  bool styleNamed = false;  // the element carries the style (its class, or "p")
  if (elementText == "div") {
    push({});
  } else {
    push(elementText);
    if (elementText[0] == '.') {
      if (opt.ParaClear.ProcessClass) attrs += Attr(cv, "class", elementText.substr(1));
      styleNamed = opt.ParaClear.ProcessClass;
    } else if (elementText == "p" || IsHeadingTagOrClass(cv, elementText, elementText)) {
      // The style sheet writes this element's rule for cells too.
      TNeedStyleInfo& need = cv.Styles.NeedStyles[static_cast<std::size_t>(HeadingLevelOfTag(elementText))];
      need.UsedInCell = true;
      need.Name = elementText;
      if (elementText == "p") {
        styleNamed = true;
      } else if (opt.ParaClear.ProcessClass) {
        attrs += Attr(cv, "class", elementText);
        styleNamed = true;
      }
    }
  }
  const bool inlineAll = opt.InlineStylesEverwhere && opt.DontIncludeStyles;
  const bool useStyle = styleNamed && (elementText == "p" || !inlineAll);
  const bool headingText = IsHeadingTagOrClass(cv, elementText, elementText);
  const bool defaultsInline =
      inlineAll && ((elementText == "p" && opt.InlineDefaultStyle) || (headingText && opt.InlineHeadingsStyle));

  // The element's formatting against its style's (or the enclosing level's),
  // on the level its start pushed.
  std::string css = inlineAll && kind == tekTable ? cv.Styles.DefaultFontCss : std::string();
  const std::size_t level = static_cast<std::size_t>(t.ParaLevel);
  TParagraphInfo& mine = t.ParaInfos[level];
  const TParagraphInfo& outer = t.ParaInfos[level - 1];
  TParagraphInfo paraBase = outer;
  if (useStyle) ReadStyleParagraphFormat(cv, paraBase, style);
  mine = paraBase;
  bool cellsRead = false;
  try {
    ReadRangeParagraphFormat(cv, mine, *range, &cellsRead);
  } catch (const word::Error&) {
    mine = paraBase;
    cellsRead = false;
  }
  // The range read has read the cell format when its row asked for the table:
  // reading it again would give the same.
  if (!cellsRead) {
    try {
      ReadCellFormat(mine, range->cells_answers_or_refuse(false, true));
    } catch (const word::Error&) {
      mine.CellBackgroundColor = kUndefined;
      mine.CellVerticalAlignment = kUndefined;
    }
  }
  if (kind == tekTable) mine.CellVerticalAlignment = kUndefined;
  const TTableClearingParams& o = opt.TableClear;
  if (mine.CellBackgroundColor != outer.CellBackgroundColor && mine.CellBackgroundColor != kUndefined &&
      o.ProcessBgColor) {
    cv.Styles.CellBordersInherit = true;
    if (o.UseStyledBgColor)
      css +=
          CssDeclaration(cv, "background-color", ColorToHtml(static_cast<std::uint32_t>(mine.CellBackgroundColor)), "");
    else
      AppendBgColorAttr(cv, static_cast<std::uint32_t>(mine.CellBackgroundColor), attrs);
  }
  if (mine.CellVerticalAlignment != outer.CellVerticalAlignment && mine.CellVerticalAlignment != kUndefined &&
      o.ProcessValign && mine.CellVerticalAlignment >= 0 && mine.CellVerticalAlignment <= 3) {
    static const char* const kValign[] = {"top", "middle", "middle", "bottom"};
    const std::string word = kValign[mine.CellVerticalAlignment];
    if (o.CSSValign)
      css += CssDeclaration(cv, "vertical-align", word, "");
    else
      attrs += Attr(cv, "valign", word);
  }
  if (defaultsInline) ResetParagraphInfo(paraBase);
  css += ParagraphFormatToCss(cv, paraBase, mine);

  TFontInfo& font = t.FontInfos[static_cast<std::size_t>(t.FontLevel)];
  TFontInfo fontBase = t.FontInfos[static_cast<std::size_t>(t.FontLevel) - 1];
  if (useStyle) ReadFontFormat(cv, fontBase, style.Font, true, false);
  font = t.FontInfos[static_cast<std::size_t>(t.FontLevel) - 1];
  try {
    ReadFontFormat(cv, font, FontOf(*range), true, false);
  } catch (const word::Error&) {
    font = fontBase;
  }
  if (defaultsInline) ResetFontInfo(fontBase, false);
  TFontInfo fontCopy = font;
  css += FontFormatToCss(cv, fontBase, fontCopy, true);

  std::string result = head + attrs;
  if (styleText) *styleText = css;
  else if (!css.empty())
    result += Attr(cv, "style", css);
  return result;
}

void OpenTable(Conversion& cv, word::Table& table, bool openFirstRow, word::Paragraph* paragraph, std::string& out) {
  const int n = std::max(1, table.NestingLevel());
  if (static_cast<std::size_t>(n) >= cv.TableStack.size()) cv.TableStack.resize(static_cast<std::size_t>(n) + 1);
  cv.TableStack[static_cast<std::size_t>(n)] = cv.TableStack[0];
  cv.CurTableIndex = static_cast<std::size_t>(n);
  TTableAggrInfo& t = cv.CurTable();
  // The level starts from normal text's formatting but with its own grid and elements.
  static_cast<TTableEmission&>(t) = TTableEmission();
  static_cast<TTableInfo&>(t) = TTableInfo();
  AnalyseTable(cv, table, t);
  t.RowIndex = -1;
  t.CellIndex = -1;
  std::string css;
  auto tableRange = table.Range();
  t.TableStart = tableRange->Start();
  std::string text = EmitTableElementTag(cv, tekTable, false, paragraph, tableRange.get(), nullptr, &css);
  bool errClass = false;
  auto markError = [&] {
    if (!errClass) text += Attr(cv, "class", "errtable");
    errClass = true;
  };
  if (!t.Analysed && !t.Uniform) {
    ++cv.Stat->TablesErrorsCount;
    markError();
  }
  if (t.Analysed) {
    t.TableWidth = t.ColumnEdges.back();
  } else {
    try {
      auto cells = tableRange->Cells();
      if (cells->Count() > 0) {
        int w = kUndefined;
        try {
          w = GetRowWidth(cv, *table.Cell(1, 1));
        } catch (const word::Error&) {
          w = GetRowWidth(cv, *cells->Item(1));
        }
        t.TableWidth = static_cast<float>(w);
      } else {
        markError();
      }
    } catch (const word::Error&) {
      markError();
      t.TableWidth = static_cast<float>(kUndefined);
    }
  }
  const float parent = ParentWidth(cv, n - 1);
  const TTableClearingParams& o = cv.opt().TableClear;
  if (t.TableWidth < kUndefined && t.TableWidth > 0 && parent != 0 && !IsUndefinedF(parent) &&
      o.ProcessTableWidth) {
    double p = static_cast<double>(t.TableWidth) * 100.0 / parent;
    if (o.RestrictWidthTo100percents) p = std::min(p, 100.0);
    text += Attr(cv, "width", FormatPercent(cv, 1, p));
  }
  const TableAttributeText a = TableAttributes(cv, table);
  t.Look = a.Attributes + a.Css;
  t.RightToLeft = a.RightToLeft;
  text += a.Attributes;
  if (!css.empty() || !a.Css.empty()) text += Attr(cv, "style", css + a.Css);
  text += ">";
  t.HeadOpen = false;
  try {
    t.HeadOpen = table.Rows()->Item(1)->HeadingFormat() != 0;
  } catch (const word::Error&) {
    try {
      t.HeadOpen = table.Rows()->HeadingFormat() != 0;
    } catch (const word::Error&) {
      t.HeadOpen = false;
    }
  }
  if (t.HeadOpen && !o.ProcessTHeadTBody) t.HeadOpen = false;
  // A table made only of heading rows would leave its body element empty, which
  // no document type allows: its rows are written as plain rows.
  if (t.HeadOpen) {
    try {
      const int all = table.Rows()->HeadingFormat();
      if (all != 0 && all != kUndefined) t.HeadOpen = false;
    } catch (const word::Error& e) {
      DebugOutError(u"Heading rows of the table not read", e);
    }
  }
  t.PercentSum = 0;
  t.ColElements = false;
  if (o.UseColTagForCellsWidth) t.WidthRow = -1;
  // Column widths when no row has a cell in every column.
  if (t.Analysed && t.WidthRow == -1 && o.ProcessCellsWidth && t.ColumnCount >= 2 && t.TableWidth > 0 &&
      t.TableWidth < kUndefined) {
    // A hidden row may not stand before the heading rows' element: col elements say the same there.
    const bool cols = o.UseColTagForCellsWidth || t.HeadOpen;
    t.ColElements = cols;
    if (cols) {
      text += BeginLine(cv, MakeOpenTag(cv, "colgroup"));
    } else {
      text += BeginLine(cv, MakeOpenTag(cv, "tr", "style", CssDeclaration(cv, "display", "none", "")));
    }
    for (int i = 0; i < t.ColumnCount; ++i) {
      double q;
      if (i + 1 < t.ColumnCount) {
        q = (t.ColumnEdges[static_cast<std::size_t>(i) + 1] - t.ColumnEdges[static_cast<std::size_t>(i)]) * 100.0 /
            t.TableWidth;
        t.PercentSum += static_cast<float>(q);
      } else {
        q = 100.0 - t.PercentSum;
        if (q <= 0.1) break;
      }
      std::string open = TrimTagEnd(MakeOpenTag(cv, cols ? "col" : "td")) + Attr(cv, "width", FormatPercent(cv, 2, q));
      text += cols ? BeginLine(cv, open + cv.Tokens.EmptyTagEnd) : BeginLine(cv, open + ">" + MakeCloseTag(cv, "td"));
    }
    text += BeginLine(cv, MakeCloseTag(cv, cols ? "colgroup" : "tr"));
  }
  if (t.HeadOpen) text += EmitTableElementTag(cv, tekHead, false, paragraph);
  t.BodyOpen = false;
  out += text;
  if (openFirstRow) {
    OpenRow(cv, paragraph, out);
    std::shared_ptr<word::Cell> first;
    try {
      first = table.Cell(1, 1);
    } catch (const word::Error&) {
      try {
        first = FirstCellOf(*tableRange);
      } catch (const word::Error&) {
        first.reset();
      }
    }
    OpenCell(cv, first.get(), paragraph, out);
  }
}

namespace {

// Moves R (collapsed) from inside a table to the end of that table and past the tables
// that touch it on its level, which Word shows as one with it: R then stands in the
// enclosing table's cell, or outside tables.
void LeaveTable(word::Range& r) {
  auto tables = r.Tables();
  if (tables->Count() == 0) return;
  const int level = tables->Item(1)->NestingLevel();
  do {
    const int before = r.Start();
    r.Expand(word::wd::wdTable);
    r.Collapse(word::wd::wdCollapseEnd);
    if (r.Start() <= before) return;
    tables = r.Tables();
  } while (tables->Count() > 0 && tables->Item(1)->NestingLevel() >= level);
}

}  // namespace

void OpenEnclosingTables(Conversion& cv, int count, word::Paragraph& paragraph, std::string& out) {
  std::vector<std::shared_ptr<word::Table>> kept;
  auto r = paragraph.Range()->Duplicate();
  r->Collapse(word::wd::wdCollapseStart);
  for (int i = 0; i < count; ++i) {
    LeaveTable(*r);
    auto tables = r->Tables();
    if (tables->Count() == 0) break;
    kept.push_back(tables->Item(1));
  }
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) OpenTable(cv, **it, true, &paragraph, out);
}

void EnterTables(Conversion& cv, word::Paragraph* paragraph, std::string& out) {
  TParagraphInfo& cur = Cur(cv);
  const TParagraphInfo& prev = Prev(cv);
  if (cur.TableNesting == prev.TableNesting) {
    if (cur.TableNesting != 0 && cv.CurTable().ClosedAtTouching && paragraph) {
      auto tables = paragraph->Range()->Tables();
      if (tables->Count() > 0) OpenTable(cv, *tables->Item(1), false, paragraph, out);
    }
    return;
  }
  CurrentParaLevel(cv).TableNesting = cur.TableNesting;
  if (cur.TableNesting > prev.TableNesting) {
    int enclosing = cur.TableNesting - prev.TableNesting - 1;
    // The level's table was closed at a touching one, which encloses this paragraph.
    if (prev.TableNesting != 0 && cv.CurTable().ClosedAtTouching) ++enclosing;
    if (cv.TableStack.size() < static_cast<std::size_t>(cur.TableNesting) + 1)
      cv.TableStack.resize(static_cast<std::size_t>(cur.TableNesting) + 1);
    if (!paragraph) return;
    if (enclosing > 0) OpenEnclosingTables(cv, enclosing, *paragraph, out);
    auto tables = paragraph->Range()->Tables();
    if (tables->Count() > 0) OpenTable(cv, *tables->Item(1), false, paragraph, out);
  } else {
    cv.CurTableIndex = static_cast<std::size_t>(std::max(0, cur.TableNesting));
  }
}

void OpenRow(Conversion& cv, word::Paragraph* paragraph, std::string& out) {
  const TParagraphInfo& cur = Cur(cv);
  const TParagraphInfo& prev = Prev(cv);
  if (cur.TableNesting == 0 || cur.TableNesting < prev.TableNesting) return;
  const bool deeper = cur.TableNesting > prev.TableNesting;
  if (!(deeper || IsRowEnd(cur) || cur.CellColumn != prev.CellColumn)) return;
  TTableAggrInfo& t = cv.CurTable();
  if (t.HeadOpen && paragraph) {
    try {
      auto rows = paragraph->Range()->Rows();
      if (rows->Count() > 0 && rows->HeadingFormat() == 0) {
        out += EmitTableElementTag(cv, tekHead, true, nullptr);
        out += EmitTableElementTag(cv, tekBody, false, nullptr);
        t.HeadOpen = false;
        t.BodyOpen = true;
      }
    } catch (const word::Error& e) {
      DebugOutError(u"Heading format of the row not read", e);
    }
  }
  if (RowsByMarks(t)) {
    if (IsRowEnd(prev) || prev.TableNesting < cur.TableNesting) out += RowOpenTag(cv, paragraph);
  } else if (!IsRowEnd(cur) && NextCellStartsRow(t)) {
    out += RowOpenTag(cv, paragraph);
  }
}

void OpenCell(Conversion& cv, word::Cell* cell, word::Paragraph* paragraph, std::string& out) {
  const TParagraphInfo& cur = Cur(cv);
  const TParagraphInfo& prev = Prev(cv);
  if (cur.CellColumn == 0) return;
  const bool deeper = cur.TableNesting > prev.TableNesting;
  if (!(deeper || (cur.TableNesting >= prev.TableNesting && cur.CellColumn != prev.CellColumn))) return;
  std::shared_ptr<word::Range> cellRange = cell ? cell->Range() : nullptr;
  {
    const TTableAggrInfo& t = cv.CurTable();
    const std::size_t next = static_cast<std::size_t>(t.CellIndex + 1);
    if (t.Analysed && t.CellIndex + 1 >= 0 && next < t.Cells.size()) out += SkippedColumnsFiller(cv, t.Cells[next].Before);
  }
  std::string text = EmitTableElementTag(cv, tekCell, false, paragraph, cellRange.get(), cell);
  TTableAggrInfo& t = cv.CurTable();
  // A cell would take the table's direction for its content: a paragraph without a
  // direction of its own is left to right, and a nested table's columns run from the left.
  if (t.RightToLeft) text += Attr(cv, "dir", "ltr");
  ++t.CellIndex;
  if (t.Analysed) {
    if (t.CellIndex >= 0 && static_cast<std::size_t>(t.CellIndex) < t.Cells.size()) {
      t.CurCell = t.Cells[static_cast<std::size_t>(t.CellIndex)];
      if (t.CurCell.RowSpan != 1) text += Attr(cv, "rowspan", std::to_string(t.CurCell.RowSpan));
      if (t.CurCell.ColSpan != 1) text += Attr(cv, "colspan", std::to_string(t.CurCell.ColSpan));
    } else {
      ++cv.Stat->TablesErrorsCount;
    }
  }
  if (t.RowIndex == t.WidthRow && t.ColumnCount != 1) {
    t.WidthRowCellWidth = 0;
    try {
      if (cell) t.WidthRowCellWidth = cell->Width();
      else if (paragraph) {
        if (auto c = FirstCellOf(*paragraph->Range())) t.WidthRowCellWidth = c->Width();
      }
    } catch (const word::Error&) {
      t.WidthRowCellWidth = 0;
      AddReportItem(cv, ReportKind::ItemProblem, EngineMsg("sUnableDetermineCellWidth"));
    }
    if (t.TableWidth > 0 && !IsUndefinedF(t.TableWidth)) {
      t.LastPercent = t.WidthRowCellWidth * 100.0f / t.TableWidth;
      if (!IsUndefinedF(t.WidthRowCellWidth) && cv.opt().TableClear.ProcessCellsWidth)
        text += Attr(cv, "width", FormatPercent(cv, 2, t.LastPercent));
    }
  }
  out += text + ">";
}

int EnclosingCellColumn(Conversion& cv, word::Paragraph& paragraph, int level, int defaultColumn,
                        std::shared_ptr<word::Cell>& cell) {
  cell.reset();
  auto r = paragraph.Range()->Duplicate();
  r->Collapse(word::wd::wdCollapseStart);
  const int own = Cur(cv).TableNesting;
  for (int i = level; i < own; ++i) LeaveTable(*r);
  try {
    auto cells = r->Cells();
    if (cells->Count() == 0) return defaultColumn;
    const int found = FirstTableNesting(*r);
    if (found != level) {
      // Word's answers disagree; the table is written as well as it can be.
      AddReportItem(cv, ReportKind::Processing, EngineMsgFmt("sErrorProcessingTables", {found, level}));
      ++cv.Stat->TablesErrorsCount;
      return defaultColumn;
    }
    cell = cells->Item(1);
    return cell->ColumnIndex();
  } catch (const word::Error&) {
    return defaultColumn;
  }
}

void CloseCellsAndRows(Conversion& cv, word::Paragraph* paragraph, std::string& out) {
  TParagraphInfo& cur = Cur(cv);
  const TParagraphInfo& prev = Prev(cv);
  TTableAggrInfo& t = cv.CurTable();
  if (cur.TableNesting != 0 && cur.TableNesting <= prev.TableNesting) {
    if (prev.CellColumn != cur.CellColumn && prev.CellColumn != 0)
      out += EmitTableElementTag(cv, tekCell, true, nullptr);
    if (cur.TableNesting == prev.TableNesting) {
      if (IsRowEnd(cur) || cur.CellColumn != prev.CellColumn) {
        if (RowsByMarks(t)) {
          if (IsRowEnd(prev)) EndRow(cv, 1, out);
        } else if (!IsRowEnd(cur) && NextCellStartsRow(t)) {
          EndRow(cv, 2, out);
        }
      }
    } else {
      EndRow(cv, 3, out);
    }
    return;
  }
  if (cur.TableNesting == 0) {
    if (prev.TableNesting != 0) EndRow(cv, 4, out);
    return;
  }
  // Deeper than the previous paragraph.
  if (prev.TableNesting == 0 || !paragraph) return;
  std::shared_ptr<word::Cell> cell;
  const int c = EnclosingCellColumn(cv, *paragraph, prev.TableNesting, prev.CellColumn, cell);
  if (c == prev.CellColumn) return;
  if (prev.CellColumn != 0) {
    out += EmitTableElementTag(cv, tekCell, true, nullptr);
    const TParagraphInfo saved = cur;
    cur.TableNesting = prev.TableNesting;
    cur.CellColumn = c;
    OpenCell(cv, cell.get(), paragraph, out);
    cur.TableNesting = saved.TableNesting;
    cur.CellColumn = saved.CellColumn;
  } else {
    EndRow(cv, 5, out);
    out += RowOpenTag(cv, paragraph);
    const TParagraphInfo saved = cur;
    cur.TableNesting = prev.TableNesting;
    cur.CellColumn = c;
    TParagraphInfo& p = Prev(cv);
    const int prevColumn = p.CellColumn;
    p.CellColumn = -1;  // the enclosing cell is new
    OpenCell(cv, cell.get(), paragraph, out);
    p.CellColumn = prevColumn;
    cur.TableNesting = saved.TableNesting;
    cur.CellColumn = saved.CellColumn;
  }
}

namespace {

// The end of the level's table element and of its heading rows' and body's.
void EndTableElement(Conversion& cv, std::string& out) {
  TTableAggrInfo& t = cv.CurTable();
  if (t.HeadOpen) {
    // Each call moves the indentation: they run in this order.
    out += EmitTableElementTag(cv, tekHead, true, nullptr);
    out += EmitTableElementTag(cv, tekBody, false, nullptr);
    out += EmitTableElementTag(cv, tekBody, true, nullptr);
  }
  if (t.BodyOpen) out += EmitTableElementTag(cv, tekBody, true, nullptr);
  out += EmitTableElementTag(cv, tekTable, true, nullptr);
  t.HeadOpen = false;
  t.BodyOpen = false;
}

// The Word table of the paragraph, the first of a row of the current level (or the first
// of a table nested in that row's first cell), when it is another than the level's: a
// table that touches the one before it.
std::shared_ptr<word::Table> TouchingTable(Conversion& cv, word::Paragraph* paragraph) {
  const TParagraphInfo& cur = Cur(cv);
  const TParagraphInfo& prev = Prev(cv);
  if (!paragraph || prev.TableNesting == 0 || cur.TableNesting < prev.TableNesting || !IsRowEnd(prev) ||
      IsRowEnd(cur))
    return nullptr;
  const TTableAggrInfo& t = cv.CurTable();
  if (t.TableStart < 0 || t.Elements.empty()) return nullptr;
  try {
    auto r = paragraph->Range()->Duplicate();
    r->Collapse(word::wd::wdCollapseStart);
    for (int i = prev.TableNesting; i < cur.TableNesting; ++i) LeaveTable(*r);
    auto tables = r->Tables();
    if (tables->Count() == 0) return nullptr;
    auto table = tables->Item(1);
    if (table->NestingLevel() != prev.TableNesting || table->Range()->Start() == t.TableStart) return nullptr;
    return table;
  } catch (const word::Error& e) {
    DebugOutError(u"Table of the row not read", e);
    return nullptr;
  }
}

// Ends the level's open cells and rows: what a touching table follows.
void EndRowsAndCells(Conversion& cv, std::string& out) {
  TTableAggrInfo& t = cv.CurTable();
  while (!t.Elements.empty() && t.Elements.back().Kind != tekTable) {
    if (t.Elements.back().Kind == tekRow) EndRow(cv, 6, out);
    else out += EmitTableElementTag(cv, t.Elements.back().Kind, true, nullptr);
  }
}

bool SameEdges(const std::vector<float>& a, const std::vector<float>& b) {
  const auto twips = [](float points) { return std::llround(static_cast<double>(points) * 20.0); };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](float x, float y) { return twips(x) == twips(y); });
}

// Word shows touching tables as one table, each row with its own cells. One of the same
// columns and look goes on in the level's table element, its rows on its own grid; the
// columns' widths are those the element already has. Any other is written as a table of
// its own, so that no row takes the grid of the other.
bool JoinTouchingTable(Conversion& cv, word::Table& table, std::string& out) {
  TTableAggrInfo& t = cv.CurTable();
  if (!t.Analysed) return false;
  try {
    const TableAttributeText a = TableAttributes(cv, table);
    if (a.Attributes + a.Css != t.Look) return false;
  } catch (const word::Error& e) {
    DebugOutError(u"Touching table not read", e);
    return false;
  }
  TTableInfo grid;
  // A grid that cannot be read is reported here; its rows then go by their row marks
  // in the joined element rather than being analysed and reported again in one of their own.
  if (AnalyseTable(cv, table, grid) && !SameEdges(grid.ColumnEdges, t.ColumnEdges)) return false;
  EndRowsAndCells(cv, out);
  static_cast<TTableInfo&>(t) = std::move(grid);
  t.RowIndex = -1;
  t.CellIndex = -1;
  t.WidthRow = -1;
  try {
    t.TableStart = table.Range()->Start();
  } catch (const word::Error& e) {
    DebugOutError(u"Start of the touching table not read", e);
    t.TableStart = -1;
  }
  return true;
}

void CloseAtTouchingTable(Conversion& cv, std::string& out) {
  EndRowsAndCells(cv, out);
  EndTableElement(cv, out);
  cv.CurTable().ClosedAtTouching = true;
}

}  // namespace

void CloseTable(Conversion& cv, word::Paragraph* /*paragraph*/, std::string& out) {
  if (Prev(cv).TableNesting <= Cur(cv).TableNesting) return;
  EndTableElement(cv, out);
}

namespace {

// Closes whatever is still open on the levels deeper than Depth: the end tags
// follow what was opened, so the markup stays balanced whatever Word reported.
void CloseLevelsDeeperThan(Conversion& cv, int depth, std::string& out) {
  bool reported = false;
  for (std::size_t level = cv.TableStack.size(); level-- > static_cast<std::size_t>(std::max(0, depth)) + 0;) {
    if (level == 0 || static_cast<int>(level) <= depth) break;
    cv.CurTableIndex = level;
    TTableAggrInfo& t = cv.CurTable();
    if (t.Elements.empty()) continue;
    if (!reported) {
      AddReportItem(cv, ReportKind::Processing,
                    EngineMsgFmt("sErrorProcessingTables", {static_cast<int>(level), depth}));
      ++cv.Stat->TablesErrorsCount;
      reported = true;
    }
    while (!t.Elements.empty()) {
      const int kind = t.Elements.back().Kind;
      if (kind == tekTable) {
        if (t.HeadOpen) out += EmitTableElementTag(cv, tekHead, true, nullptr);
        if (t.BodyOpen) out += EmitTableElementTag(cv, tekBody, true, nullptr);
        t.HeadOpen = t.BodyOpen = false;
      }
      out += EmitTableElementTag(cv, kind, true, nullptr);
    }
  }
  cv.CurTableIndex = static_cast<std::size_t>(std::clamp<int>(depth, 0, static_cast<int>(cv.TableStack.size()) - 1));
}

}  // namespace

void EmitTableClosing(Conversion& cv, word::Paragraph* paragraph, std::string& out) {
  if (auto touching = TouchingTable(cv, paragraph)) {
    // A touching table whose first cell starts with a nested one is written as a table of
    // its own: the nested table's opening opens it around that cell.
    if (Cur(cv).TableNesting != Prev(cv).TableNesting || !JoinTouchingTable(cv, *touching, out))
      CloseAtTouchingTable(cv, out);
    return;
  }
  if (!paragraph) {
    Cur(cv).TableNesting = 0;
    Cur(cv).CellColumn = 0;
  }
  CloseCellsAndRows(cv, paragraph, out);
  CloseTable(cv, paragraph, out);
  // A table left open below the current level (Word reported a jump of more
  // than one level) is closed here rather than left unbalanced.
  const int target = Cur(cv).TableNesting < Prev(cv).TableNesting ? Cur(cv).TableNesting : Prev(cv).TableNesting;
  if (Cur(cv).TableNesting < Prev(cv).TableNesting) {
    for (std::size_t level = static_cast<std::size_t>(target) + 1; level < cv.TableStack.size(); ++level)
      if (level != cv.CurTableIndex && !cv.TableStack[level].Elements.empty()) {
        CloseLevelsDeeperThan(cv, target, out);
        break;
      }
  }
  if (!paragraph) CloseLevelsDeeperThan(cv, 0, out);
}

void EmitTableOpening(Conversion& cv, word::Paragraph* paragraph, std::string& out) {
  if (!paragraph) return;
  EnterTables(cv, paragraph, out);
  OpenRow(cv, paragraph, out);
  OpenCell(cv, nullptr, paragraph, out);
}

}  // namespace brv
