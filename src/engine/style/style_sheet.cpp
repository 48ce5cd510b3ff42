#include "engine/style/style_sheet.h"

#include <algorithm>

#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/format/char_format.h"
#include "engine/format/formatting_reader.h"
#include "engine/format/formatting_word.h"
#include "engine/format/para_format.h"
#include "engine/output/code_layout.h"
#include "engine/output/escape_table.h"
#include "engine/output/html_strings.h"
#include "engine/output/html_writer.h"
#include "engine/style/css_names.h"
#include "engine/word_walk.h"
#include "word/om/app_objects.h"
#include "word/om/format_objects.h"

namespace brv {
namespace {

// Element of Normal and Heading 1 to 6, without and with DowngradeHeadings.
const char* const kBuiltInTags[7][2] = {{"p", "p"},   {"h1", "h2"}, {"h2", "h3"}, {"h3", "h4"},
                                        {"h4", "h5"}, {"h5", "h6"}, {"h6", "h6"}};

template <class Row>
void RemoveIds(Row& row, const Row& ids) {
  int n = 0;
  for (int k = 1; k <= row[0] && k < static_cast<int>(row.size()); ++k) {
    const int id = row[static_cast<std::size_t>(k)];
    bool listed = false;
    for (int j = 1; j <= ids[0] && j < static_cast<int>(ids.size()); ++j)
      if (ids[static_cast<std::size_t>(j)] == id) listed = true;
    if (!listed) row[static_cast<std::size_t>(++n)] = id;
  }
  row[0] = n;
}

void SetLevels(TTableState& t, int paraLevel, int fontLevel) {
  t.ParaLevel = paraLevel;
  t.ParaReadCount = t.ParaReadOrder[static_cast<std::size_t>(paraLevel)][0];
  t.FontLevel = fontLevel;
  t.FontReadCount = t.FontReadOrder[static_cast<std::size_t>(fontLevel)][0];
}

// A level's record with the values the document has in common for every
// property that is not read (not in its row): those are never compared, but a
// copy of the level must not count them as varying.
void TakeCommonFont(TFontInfo& level, const TFontInfo& common, const TFontReadRow& row) {
  auto take = [&](int id, int& field, int value) {
    if (!RowHas(row, id) && value != kUndefined) field = value;
  };
  take(1, level.Bold, common.Bold);
  take(2, level.Italic, common.Italic);
  take(3, level.Underline, common.Underline);
  take(3, level.UnderlineColor, common.UnderlineColor);
  take(4, level.Size, common.Size);
  take(5, level.Color, common.Color);
  take(6, level.BackgroundColor, common.BackgroundColor);
  take(9, level.Subscript, common.Subscript);
  take(10, level.Superscript, common.Superscript);
  take(11, level.StrikeThrough, common.StrikeThrough);
  take(12, level.Spacing, common.Spacing);
  take(13, level.SmallCaps, common.SmallCaps);
  take(16, level.Position, common.Position);
  take(17, level.Scaling, common.Scaling);
  if (!RowHas(row, 7) && !common.Name.empty()) level.Name = common.Name;
}

std::shared_ptr<word::Range> ExaminedRange(Conversion& cv) {
  if (cv.Mode == ConversionMode::Selection) return cv.Doc->ActiveWindow()->Selection()->Range();
  return cv.Doc->Content();
}

void ReadBuiltInStyleNames(Conversion& cv) {
  if (cv.Styles.BuiltInStyleNamesRead) return;
  if (cv.Doc) {
    auto styles = cv.Doc->Styles();
    for (int k = 0; k < 7; ++k)
      cv.Styles.BuiltInStyleNames[static_cast<std::size_t>(k)] = styles->Item(-1 - k)->NameLocal();
  }
  cv.Styles.BuiltInStyleNamesRead = true;
}

// Text without an entity reference needs no escapes: it goes to the buffer as it is.
void AppendStyleText(Conversion& cv, std::string_view text) {
  if (text.find('&') == std::string_view::npos)
    AppendToBuffer(cv.Assembly.StyleBuffer, text, cv.Assembly.StyleUsed);
  else
    AppendToBuffer(cv.Assembly.StyleBuffer, EntitiesToCssEscapes(text), cv.Assembly.StyleUsed);
}

}  // namespace

void AppendStyleLine(Conversion& cv, std::string_view text) {
  AppendToBuffer(cv.Assembly.StyleBuffer, IndentSpaces(cv, 2), cv.Assembly.StyleUsed);
  AppendStyleText(cv, text);
  AppendToBuffer(cv.Assembly.StyleBuffer, cv.Tokens.LineBreak, cv.Assembly.StyleUsed);
}

void AppendStyleRule(Conversion& cv, std::string_view selector, std::string_view declarations) {
  if (selector.find('&') != std::string_view::npos || declarations.find('&') != std::string_view::npos) {
    // An entity may reach over the selector's end: the rule is escaped as one text.
    std::string rule;
    rule.reserve(selector.size() + declarations.size() + 3);
    rule.append(selector).append(" {").append(declarations).append("}");
    AppendStyleLine(cv, rule);
    return;
  }
  AppendToBuffer(cv.Assembly.StyleBuffer, IndentSpaces(cv, 2), cv.Assembly.StyleUsed);
  AppendToBuffer(cv.Assembly.StyleBuffer, selector, cv.Assembly.StyleUsed);
  AppendToBuffer(cv.Assembly.StyleBuffer, " {", cv.Assembly.StyleUsed);
  AppendToBuffer(cv.Assembly.StyleBuffer, declarations, cv.Assembly.StyleUsed);
  AppendToBuffer(cv.Assembly.StyleBuffer, "}", cv.Assembly.StyleUsed);
  AppendToBuffer(cv.Assembly.StyleBuffer, cv.Tokens.LineBreak, cv.Assembly.StyleUsed);
}

int HeadingLevelOfTag(std::string_view tag) {
  if (tag.size() < 2 || tag[0] == 'p' || tag[0] == 'P') return 0;
  const int level = tag[1] - '0';
  return level >= 1 && level <= 6 ? level : 0;
}

bool IsHeadingTagOrClass(Conversion& cv, std::string_view classText, std::string_view tagText) {
  auto heading = [](std::string_view t) {
    return t.size() == 2 && (t[0] == 'h' || t[0] == 'H') && t[1] >= '1' && t[1] <= '6';
  };
  if (heading(classText) || heading(tagText)) return true;
  // Word's Russian built-in heading styles ("Заголовок 1" to "Заголовок 9").
  if (classText.empty() || classText[0] != '.') return false;
  const char last = classText.back();
  if (last < '1' || last > '9') return false;
  const std::string_view stem = classText.substr(1, classText.size() - 2);
  for (const char16_t* word : {u"\u0417\u0410\u0413\u041E\u041B\u041E\u0412\u041E\u041A",
                               u"\u0417\u0430\u0433\u043E\u043B\u043E\u0432\u043E\u043A",
                               u"\u0437\u0430\u0433\u043E\u043B\u043E\u0432\u043E\u043A"}) {
    if (stem == EscapeText(cv, word) + "_") return true;
  }
  return false;
}

namespace {

// BuiltInStyleTag of a style by its name.
bool BuiltInStyleTagOfName(Conversion& cv, std::u16string_view styleName, std::string& tag) {
  ReadBuiltInStyleNames(cv);
  const int downgrade = cv.opt().ParaClear.DowngradeHeadings ? 1 : 0;
  // Seven name comparisons are too short a loop to look at the requests between each:
  // one look once the first name did not match is enough.
  for (int k = 0; k < 7; ++k) {
    if (k == 1) RequestCheck(*cv.Requests);
    const std::u16string& name = cv.Styles.BuiltInStyleNames[static_cast<std::size_t>(k)];
    if (name.empty() || name != styleName) continue;
    tag = kBuiltInTags[k][downgrade];
    const std::string& r = cv.Styles.ReplacementClass;
    if (!r.empty() && (r == tag || r[0] == '.')) tag = "div";
    return true;
  }
  return false;
}

}  // namespace

bool BuiltInStyleTag(Conversion& cv, const WordStyle& style, std::string& tag) {
  return BuiltInStyleTagOfName(cv, style.Name, tag);
}

namespace {

// StyleToTagAndClass without a replacement. Without ClassName a style's own class is
// "." alone, unless its name could turn it into the replacement class (one that is a
// class itself): the caller appends the name when it needs it.
TagAndClass TagAndClassOf(Conversion& cv, const WordStyle& style, bool defaultTag, bool escape, bool className) {
  TagAndClass r;
  r.Tag = "p";
  std::string builtIn;
  if (BuiltInStyleTag(cv, style, builtIn)) {
    r.Tag = r.Class = builtIn;
    return r;
  }
  if (cv.opt().ParaClear.RecognizeStylesDerivedFromHeadings) {
    std::shared_ptr<word::Style> base = style.Object ? style.Object->BaseStyle() : nullptr;
    if (base && BuiltInStyleTagOfName(cv, base->name_local(), builtIn)) r.Tag = builtIn;
  } else if (!defaultTag) {
    r.Tag.clear();
  }
  r.Class.assign(1, '.');
  const std::string& replacementClass = cv.Styles.ReplacementClass;
  if (className || (!replacementClass.empty() && replacementClass[0] == '.')) {
    AppendStyleNameClass(cv, r.Class, style.Name, escape);
    if (r.Class == replacementClass) r.Tag = r.Class = "div";
  }
  return r;
}

}  // namespace

TagAndClass StyleToTagAndClass(Conversion& cv, const WordStyle& style, bool defaultTag, bool escape,
                               const std::string* replacement) {
  if (!replacement) return TagAndClassOf(cv, style, defaultTag, escape, true);
  TagAndClass r;
  r.Tag = "p";
  r.Class = cv.Styles.ReplacementClass;
  cv.Styles.ReplacementClass = *replacement;
  return r;
}

ParagraphElement ParagraphElementOf(Conversion& cv, const WordStyle& style) {
  const TagAndClass tc = StyleToTagAndClass(cv, style, true, false);
  if (!tc.Class.empty() && tc.Class[0] == '.') return {tc.Tag, tc.Class};
  return {tc.Class, {}};
}

DefaultStyleDecls BuildDefaultStyleRules(Conversion& cv) {
  DefaultStyleDecls d;
  const TOpt& o = cv.opt();
  TTableState& t = cv.CurTable();
  if (t.ParaInfos.size() < 3) t.ParaInfos.resize(3);
  if (t.ParaReadOrder.size() < 3) t.ParaReadOrder.resize(3, TParaReadRow{});
  if (t.FontInfos.size() < 3) t.FontInfos.resize(3);
  if (t.FontReadOrder.size() < 3) t.FontReadOrder.resize(3, TFontReadRow{});

  // Level 0: defaults; its rows list every property.
  TParaReadRow& paraRow0 = t.ParaReadOrder[0];
  paraRow0[0] = kParaRowSize - 1;
  for (int id = 1; id < kParaRowSize; ++id) paraRow0[static_cast<std::size_t>(id)] = id;
  TFontReadRow& fontRow0 = t.FontReadOrder[0];
  fontRow0[0] = kFontRowSize - 1;
  for (int id = 1; id < kFontRowSize; ++id) fontRow0[static_cast<std::size_t>(id)] = id;
  SetLevels(t, 0, 0);
  ResetParagraphInfo(t.ParaInfos[0]);
  ResetFontInfo(t.FontInfos[0], true);

  cv.Styles.PageColor = 0xFFFFFF;
  cv.Styles.HyperlinkColor = 0xFF0000;
  cv.Styles.HyperlinkUnderline = 1;
  if (cv.Doc) {
    try {
      auto fill = cv.Doc->Background()->Fill();
      if (fill->Visible()) cv.Styles.PageColor = fill->ForeColor()->RGB();
    } catch (const word::Error&) {
      cv.Styles.PageColor = 0xFFFFFF;
    }
    try {
      auto font = cv.Doc->Styles()->Item(-86)->Font();
      int underline = font->Underline();
      if (!o.FontClear.ProcessUnderlineColorStyle) SimplifyUnderline(underline);
      cv.Styles.HyperlinkColor = font->Color();
      cv.Styles.HyperlinkUnderline = underline;
    } catch (const word::Error&) {
      cv.Styles.HyperlinkColor = 0xFF0000;
      cv.Styles.HyperlinkUnderline = 1;
    }
  }
  if (o.BodyClear.SpecifyBackground) {
    if (o.BodyClear.CustomBackground) cv.Styles.PageColor = o.BodyClear.BgColorRGB;
    d.Body += CssDeclaration(cv, "background-color", ColorToHtml(static_cast<std::uint32_t>(cv.Styles.PageColor)), "");
  }
  t.ParaInfos[0].CellBackgroundColor = 0xFFFFFF;

  TParagraphInfo& para1 = t.ParaInfos[1];
  TFontInfo& font1 = t.FontInfos[1];
  para1 = t.ParaInfos[0];
  font1 = t.FontInfos[0];
  int contentColor = kUndefined;
  if (cv.Doc) {
    std::shared_ptr<word::Range> range = ExaminedRange(cv);
    // Reading links may select a REF field: the user's selection and the
    // walk's pending REF link are left as they were.
    std::shared_ptr<word::Selection> selection;
    int selStart = 0, selEnd = 0;
    if (cv.Mode == ConversionMode::Selection) {
      selection = cv.Doc->ActiveWindow()->Selection();
      selStart = selection->Start();
      selEnd = selection->End();
    }
    const int refRemaining = cv.Formatting.RefFieldRemaining;
    const std::u16string refBookmark = cv.Formatting.RefFieldBookmark;

    // Paragraphs: what varies in the text and the other stories, then the common values.
    ReadRangeParagraphFormat(cv, para1, *range);
    // The common values are what this read gave: the range is not read again.
    const TParagraphInfo read = para1;
    MergeStoriesParagraphFormat(cv, para1);
    SetLevels(t, 1, 0);
    BuildParagraphReadOrder(cv, false);
    para1 = t.ParaInfos[0];
    RemoveIds(paraRow0, t.ParaReadOrder[1]);
    SetLevels(t, 0, 0);
    CopyParagraphIds(para1, read, paraRow0);
    d.Paragraph = ParagraphFormatToCss(cv, t.ParaInfos[0], para1);

    // Characters likewise; the second pass keeps only the varying properties
    // that the options carry to the output.
    const bool links = o.UseHyperlinks && o.DetectHyperlinks;
    const word::FontValues values = FontOf(*range);
    ReadFontFormat(cv, font1, values, true, true, nullptr, range.get());
    contentColor = font1.Color;
    MergeStoriesFontFormat(cv, font1);
    SetLevels(t, 0, 1);
    BuildFontReadOrder(cv, true, links);
    font1 = t.FontInfos[0];
    RemoveIds(fontRow0, t.FontReadOrder[1]);
    SetLevels(t, 0, 0);
    ReadFontFormat(cv, font1, values, true, false, nullptr, range.get());
    SetLevels(t, 0, 1);
    ReadFontFormat(cv, font1, values, true, false, nullptr, range.get());
    // What differs only between the text and the other stories varies too.
    MergeStoriesFontFormat(cv, font1);
    BuildFontReadOrder(cv, false, links);
    RemoveIds(fontRow0, t.FontReadOrder[1]);
    SetLevels(t, 0, 0);

    cv.Formatting.RefFieldRemaining = refRemaining;
    cv.Formatting.RefFieldBookmark = refBookmark;
    if (selection) {
      selection->SetStart(selStart);
      selection->SetEnd(selEnd);
    }
  }

  if (o.BodyClear.SpecifyTextColor) {
    int colour = o.BodyClear.CustomTextColor ? o.BodyClear.TextColorRGB : contentColor;
    if (colour == kUndefined) colour = 0;
    d.Body += CssDeclaration(cv, "color", ColorToHtml(static_cast<std::uint32_t>(colour)), "");
  }
  TFontInfo common = font1;
  std::string border;
  d.Paragraph += FontFormatToCss(cv, t.FontInfos[0], common, true, &border, true);
  d.Span = border;
  d.CommonFont = font1;
  ClearFontLinkTexts(d.CommonFont);

  // From here on only the varying properties are read.
  t.ParaInfos[0] = para1;
  t.ParaInfos[2] = para1;
  const TFontInfo reset = t.FontInfos[0];
  t.FontInfos[1] = reset;
  t.FontInfos[2] = reset;
  t.ParaReadOrder[0] = t.ParaReadOrder[2] = t.ParaReadOrder[1];
  t.FontReadOrder[0] = t.FontReadOrder[2] = t.FontReadOrder[1];
  SetLevels(t, 0, 0);
  return d;
}

void BuildStyleRules(Conversion& cv) {
  const TOpt& o = cv.opt();
  const std::size_t start = cv.Assembly.StyleUsed;
  WordStyle normal;
  if (cv.Doc) normal = NormalStyleOf(*cv.Doc);
  const std::string replacement = "div";
  StyleToTagAndClass(cv, normal, true, false, &replacement);
  cv.Formatting.ParaInfoIndex = 0;
  cv.Formatting.FontInfoIndex = 0;

  DefaultStyleDecls d = BuildDefaultStyleRules(cv);
  cv.Styles.DefaultFontCss = d.Paragraph;
  if (!d.Body.empty()) AppendStyleRule(cv, FormatTagName(cv, "body"), d.Body);
  // The selector list is the one the document format has always used.
  if (!d.Paragraph.empty()) AppendStyleRule(cv, "p,li,h1,h2,h3,h4,h5,table", d.Paragraph);
  if (!d.Span.empty()) {
    cv.Styles.DefaultFontCssSet = true;
    cv.Styles.DefaultUnderlineCss = d.Span;
    AppendStyleRule(cv, FormatTagName(cv, "span"), d.Span);
  }
  TTableState& t = cv.CurTable();
  const TFontReadRow& linkRow = t.FontReadOrder[1];
  if (linkRow[0] > 0 && linkRow[1] == 8 && o.FontClear.ProcessLinkColor && cv.Styles.HyperlinkColor != kUndefined)
    AppendStyleLine(
        cv, FormatTagName(cv, "a") + ":link{" +
                CssDeclaration(cv, "color", ColorToHtml(static_cast<std::uint32_t>(cv.Styles.HyperlinkColor)), "") +
                "}");

  cv.Styles.NeedStyles[0].Name = "p";
  if (cv.Doc) cv.Styles.NeedStyles[0].Css = NormalStyleToCss(cv, normal);

  if (cv.Doc) {
    BeginStage(cv, 12);
    auto styles = cv.Doc->Styles()->Enumerate();
    const double count = static_cast<double>(std::max<std::size_t>(1, styles.items.size()));
    WalkItems<word::Style>(*cv.Requests, std::move(styles), [&](const std::shared_ptr<word::Style>& style, int index) {
      SetStagePosition(cv, index * 100.0 / count);
      if (style->InUse() == 0 || style->Type() != 1) return true;
      // The style's values are resolved below, only when the rows read them.
      WordStyle s;
      s.Object = style;
      s.Name = style->NameLocal();
      if (s.Name == normal.Name) return true;
      // A class's name is made only for a rule that is written.
      TagAndClass tc = TagAndClassOf(cv, s, true, true, false);
      const bool isClass = !tc.Class.empty() && tc.Class[0] == '.';
      auto className = [&]() -> const std::string& {
        if (tc.Class.size() == 1) AppendStyleNameClass(cv, tc.Class, s.Name, true);
        return tc.Class;
      };
      const int level = isClass ? 1 : 0;
      SetLevels(t, level, level);
      const StyleValuesRead read = StyleValuesReadBy(t.ParaReadOrder[static_cast<std::size_t>(level)],
                                                     t.FontReadOrder[static_cast<std::size_t>(level)]);
      if (read.Para) s.Para = style->paragraph_values();
      if (read.Font) s.Font = style->run_values();
      TParagraphInfo para = t.ParaInfos[static_cast<std::size_t>(level)];
      ReadStyleParagraphFormat(cv, para, s);
      std::string decls = ParagraphFormatToCss(cv, t.ParaInfos[static_cast<std::size_t>(level)], para);
      TFontInfo font = t.FontInfos[static_cast<std::size_t>(level)];
      ReadFontFormat(cv, font, s.Font, true, false);
      std::string border;
      decls += FontFormatToCss(cv, t.FontInfos[static_cast<std::size_t>(level)], font, true, &border, true);
      if (isClass) {
        if (!decls.empty()) AppendStyleRule(cv, className(), decls);
      } else if (tc.Class == "p" || IsHeadingTagOrClass(cv, tc.Class, tc.Class)) {
        TNeedStyleInfo& need = cv.Styles.NeedStyles[static_cast<std::size_t>(HeadingLevelOfTag(tc.Class))];
        need.Name = tc.Class;
        need.Css = decls;
      }
      if (!border.empty()) {
        AppendStyleRule(cv, "span." + (isClass ? className().substr(1) : tc.Class), border);
        // The class attribute's form of the name: what the paragraph span looks up.
        cv.Styles.StyleMap[isClass ? StyleNameToClass(cv, s.Name, false) : tc.Class] = border;
      }
      return true;
    });
  }

  // The walk reads against level 1; what does not vary keeps the document's value.
  for (std::size_t level = 0; level < 3; ++level)
    TakeCommonFont(t.FontInfos[level], d.CommonFont, t.FontReadOrder[1]);
  SetLevels(t, 1, 1);
  if (o.DontIncludeStyles) cv.Assembly.StyleUsed = start;
}

bool IsHeadingParagraph(Conversion& cv, word::Paragraph& paragraph) {
  WordStyle style;
  try {
    style = ParagraphStyleOf(paragraph);
  } catch (const word::Error&) {
    if (cv.Doc) style = NormalStyleOf(*cv.Doc);
  }
  const TagAndClass tc = StyleToTagAndClass(cv, style, true, false);
  return IsHeadingTagOrClass(cv, tc.Class, tc.Tag);
}

}  // namespace brv
