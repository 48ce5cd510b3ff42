#include "engine/options_bridge.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "options/meta_tags.h"
#include "platform/strings.h"

namespace brv {
namespace {

using Value = std::variant<int64_t, std::u16string>;

struct Row {
  std::string path;  // property path below TOpt; a number picks an object-list item
  std::function<Value(const EngineOptions&)> field;
};

template <class T>
Value value_of(const T& v) {
  if constexpr (std::is_same_v<T, std::u16string>) return v;
  else return static_cast<int64_t>(v);
}

#define BRIDGED(path, member) Row{path, [](const EngineOptions& e) { return value_of(e.member); }}
#define SAME(member) BRIDGED(#member, member)

// Every option the engine reads, with the TOpt property it comes from.
const std::vector<Row>& rows() {
  static const std::vector<Row> r = [] {
    std::vector<Row> v = {
        SAME(OutputFormat), SAME(OutputEncoding), SAME(TargetBrowser), SAME(PreserveHTMLCompatibility),
        SAME(NoCrLf), SAME(SpacesInInlineStyles), SAME(UpperCaseTagNames), SAME(NoAttrQuotes),
        SAME(OmitOptEndTags), SAME(UseNumericEntities), SAME(SecondSpaceAsNBSP), SAME(TabAsSpace),
        SAME(AllowQuotes), SAME(PreserveTabHorizontalDistance), SAME(IndentHTMLCode), SAME(IndentContentOfPLI),
        SAME(IndentNumber), SAME(ReplaceBrenvoltaInLinks), SAME(UseJavaScript),
        SAME(NoSpecialCharactersInSymbolFont), SAME(DontPreserveClipboard), SAME(SpecialCharsFont),
        SAME(InsertGenMeta), SAME(UseHyperlinks), SAME(DontIncludeStyles), SAME(InlineStylesEverwhere),
        SAME(InlineDefaultStyle), SAME(InlineHeadingsStyle), SAME(ExternalCSS), SAME(EscapeCharsCSS), SAME(DetectHyperlinks),
        SAME(UpdateFields), SAME(CommentStyleScript), SAME(IncludeLinksToCSSFiles), SAME(IncludeCSSFiles),
        SAME(SplittingLevel),
        SAME(DontSaveImages), SAME(SeparateImagesFolder), SAME(ImagesFolder), SAME(TranslitImagesFolder),
        SAME(OverwriteWithoutPrompt), SAME(ConfirmationLevel), SAME(ConvertFloatingPictures),
        SAME(DeleteWastedBookmarks), SAME(DeleteBrokenHyperlinks), SAME(RejectTrackedChanges),
        SAME(ProcessFootnotes), SAME(ProcessEndnotes), SAME(NoFootnoteFormatting), SAME(NoEndnoteFormatting),
        SAME(DontUseFilenameAsTitle), SAME(TitleTagSource),
        SAME(FontClear.ProcessBold), SAME(FontClear.ProcessItalic), SAME(FontClear.ProcessUnderline),
        SAME(FontClear.ProcessUnderlineColorStyle), SAME(FontClear.ProcessSize), SAME(FontClear.ProcessColor),
        SAME(FontClear.ProcessBackgroundColor), SAME(FontClear.ProcessSubscript),
        SAME(FontClear.ProcessSuperscript), SAME(FontClear.ProcessStrike), SAME(FontClear.ProcessSmallCaps),
        SAME(FontClear.ProcessName), SAME(FontClear.ProcessAddress), SAME(FontClear.ProcessBookmarks),
        SAME(FontClear.ProcessRise), SAME(FontClear.ProcessScaling), SAME(FontClear.ProcessSpacing),
        SAME(FontClear.ProcessLinkColor), SAME(FontClear.UseEmInsteadOfItalic),
        SAME(FontClear.UseStrongInsteadOfBold),
        SAME(ParaClear.ProcessAlignment), SAME(ParaClear.ProcessFirstLineIndent), SAME(ParaClear.ProcessRightIndent),
        SAME(ParaClear.ProcessLeftIndent), SAME(ParaClear.ProcessSpaceBefore), SAME(ParaClear.ProcessSpaceAfter),
        SAME(ParaClear.ProcessPageBreakBefore), SAME(ParaClear.ProcessLineSpacing),
        SAME(ParaClear.ProcessTextColumns), SAME(ParaClear.TableTextColumns), SAME(ParaClear.ProcessClass),
        SAME(ParaClear.EmptyParagraphOptions), SAME(ParaClear.DontEncloseHeadingsInto_OL_LI),
        SAME(ParaClear.DontUseSinglePinLI), SAME(ParaClear.DontMergeFontParamsWithP), SAME(ParaClear.AutoWrap),
        SAME(ParaClear.MergeAttributesWithLI), SAME(ParaClear.ZeroMarginsForEmptyPars),
        SAME(ParaClear.WrapThreshold), SAME(ParaClear.DowngradeHeadings),
        SAME(ParaClear.RecognizeStylesDerivedFromHeadings), SAME(ParaClear.DontIncludeListStylesToCSS),
        SAME(RubyClear.UseRpTag), SAME(RubyClear.UseRbTag), SAME(RubyClear.UseSpan), SAME(RubyClear.UseFontSize),
        SAME(TableClear.CalculateWidthRelativeToFullPageWidth),
        SAME(TableClear.ProcessCellpadding),
        SAME(TableClear.UseMiscPaggingValue),
        SAME(TableClear.CellPaddingValue),
        SAME(TableClear.ProcessCellspacing),
        SAME(TableClear.ProcessBorder),
        SAME(TableClear.ProcessBordercolor),
        SAME(TableClear.UseMiscBorders),
        SAME(TableClear.AlwaysUseMiscBorders),
        SAME(TableClear.BorderWidth),
        SAME(TableClear.BorderColor),
        SAME(TableClear.ProcessLeftMargin),
        SAME(TableClear.TableAlignment),
        SAME(TableClear.CSSTableAlignment),
        SAME(TableClear.ProcessTHeadTBody),
        SAME(TableClear.ProcessCellsWidth),
        SAME(TableClear.UseColTagForCellsWidth),
        SAME(TableClear.ProcessTableWidth),
        SAME(TableClear.ProcessValign),
        SAME(TableClear.CSSValign),
        SAME(TableClear.ProcessBgColor),
        SAME(TableClear.ProcessRowsHeight),
        SAME(TableClear.NoDecimalsPercentsTable),
        SAME(TableClear.NoDecimalsPercentsCells),
        SAME(TableClear.UseStyledBgColor),
        SAME(TableClear.RestrictWidthTo100percents),
        SAME(BodyClear.NoDecimalsPercents),
        SAME(BodyClear.ConvertPageMargins), SAME(BodyClear.UseColTagForOuterTable),
        SAME(BodyClear.SpecifyBackground), SAME(BodyClear.CustomBackground), SAME(BodyClear.BgColorRGB),
        SAME(BodyClear.SpecifyTextColor), SAME(BodyClear.CustomTextColor), SAME(BodyClear.TextColorRGB),
        SAME(FrameClear.OmitHeaderFooterStyle),
        SAME(FrameClear.ConvertTextBoxes), SAME(FrameClear.ConvertHeaderFooter), SAME(FrameClear.UseDivs),
        SAME(XMLOpt.DontInsertXMLDeclaration), SAME(XMLOpt.DontUseCDATA),
        SAME(HTMLTemplate.SkipHead),
    };
    for (int i = 0; i < 4; ++i) {
      const std::string f = "HTMLTemplate.Templates." + std::to_string(i) + ".";
      v.push_back({f + "Text", [i](const EngineOptions& e) { return value_of(e.HTMLTemplate.Templates[i].Text); }});
      v.push_back({f + "Active", [i](const EngineOptions& e) { return value_of(e.HTMLTemplate.Templates[i].Active); }});
      v.push_back({f + "Expressions",
                   [i](const EngineOptions& e) { return value_of(e.HTMLTemplate.Templates[i].Expressions); }});
      v.push_back({f + "ParagraphStep",
                   [i](const EngineOptions& e) { return value_of(e.HTMLTemplate.Templates[i].ParagraphStep); }});
    }
    for (int i = 0; i < kMetaTagCount; ++i) {
      const std::string m = "MetaTags." + std::to_string(i) + ".";
      v.push_back({m + "OuterValue", [i](const EngineOptions& e) { return value_of(e.MetaTags[i].OuterValue); }});
      v.push_back({m + "Replace", [i](const EngineOptions& e) { return value_of(e.MetaTags[i].Replace); }});
    }
    return v;
  }();
  return r;
}

// The object holding the last segment of path, and that segment's property.
std::pair<Persistent*, const PropInfo*> resolve(TOpt& opt, const std::string& path) {
  Persistent* obj = &opt;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = path.find('.', start);
    const std::string name = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    const PropInfo* p = obj->GetClassInfo().find_property(name);
    if (!p) return {nullptr, nullptr};
    if (dot == std::string::npos) return {obj, p};
    obj = p->get_object(*obj);
    start = dot + 1;
    if (p->kind == PropKind::ObjectList) {
      const std::size_t next = path.find('.', start);
      obj = static_cast<ObjectList*>(obj)->Item(std::stoul(path.substr(start, next - start)));
      start = next + 1;
    }
  }
}

Value read(const Persistent& obj, const PropInfo& p) {
  if (p.kind == PropKind::WideString) return p.get_wide(obj);
  return p.get_ordinal(obj);
}

// Moves the property away from its value and returns the new value.
Value change(Persistent& obj, const PropInfo& p) {
  switch (p.kind) {
    case PropKind::WideString:
      p.set_wide(obj, p.get_wide(obj) + u"changed");
      break;
    case PropKind::Boolean:
      p.set_ordinal(obj, p.get_ordinal(obj) ? 0 : 1);
      break;
    case PropKind::Enumeration:
      p.set_ordinal(obj, (p.get_ordinal(obj) + 1) % static_cast<int64_t>(p.enum_type->identifiers.size()));
      break;
    default:
      p.set_ordinal(obj, p.get_ordinal(obj) + 7);
  }
  return read(obj, p);
}

std::string show(const Value& v) {
  return std::holds_alternative<int64_t>(v) ? std::to_string(std::get<int64_t>(v)) : to_utf8(std::get<std::u16string>(v));
}

TEST(OptionsBridge, EachOptionReachesItsEngineFieldAndNoOther) {
  const EngineOptions base = EngineOptionsFrom(TOpt());
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.path);
    TOpt opt;
    auto [obj, prop] = resolve(opt, row.path);
    ASSERT_TRUE(obj && prop) << "no such option";
    const Value before = read(*obj, *prop);
    EXPECT_EQ(row.field(base), before) << "default not bridged";
    const Value after = change(*obj, *prop);
    ASSERT_NE(after, before);
    const EngineOptions bridged = EngineOptionsFrom(opt);
    EXPECT_EQ(row.field(bridged), after) << show(after);
    for (const Row& other : rows()) {
      if (&other == &row) continue;
      EXPECT_EQ(other.field(bridged), other.field(base)) << "also changed: " << other.path;
    }
  }
}

TEST(OptionsBridge, DefaultsOfTheOptionsWin) {
  // Where the engine's own snapshot default differs, the options model's default holds.
  const std::set<std::string> differing = {"ParaClear.TableTextColumns"};
  const EngineOptions bridged = EngineOptionsFrom(TOpt());
  const EngineOptions engine;
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.path);
    if (differing.count(row.path)) {
      EXPECT_NE(row.field(bridged), row.field(engine));
    } else {
      EXPECT_EQ(row.field(bridged), row.field(engine));
    }
  }
  EXPECT_FALSE(bridged.ParaClear.TableTextColumns);
  ASSERT_EQ(bridged.MetaTags.size(), engine.MetaTags.size());
  for (std::size_t i = 0; i < engine.MetaTags.size(); ++i) EXPECT_EQ(bridged.MetaTags[i].MetaName, engine.MetaTags[i].MetaName);
  ASSERT_EQ(bridged.HTMLTemplate.Templates.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(bridged.HTMLTemplate.Templates[i].Caption, engine.HTMLTemplate.Templates[i].Caption);
}

TEST(OptionsBridge, UnpublishedValuesFollow) {
  TOpt opt;
  opt.UnprotectPassword = u"s3cret";
  opt.MetaTags.GetTag(2).SetDocumentValue(u"Report");
  opt.MetaTags.GetTag(2).SetOuterValue(u"Summer");
  const EngineOptions e = EngineOptionsFrom(opt);
  EXPECT_EQ(e.UnprotectPassword, u"s3cret");
  EXPECT_EQ(e.MetaTags[2].MetaName, u"description");
  EXPECT_EQ(e.MetaTags[2].EffectiveValue(), u"Report, Summer");
  opt.IncludedCSSFiles.Add(u"/srv/a.css");
  opt.IncludeLinkToCSSFiles.Add(u"b.css");
  opt.IncludeLinkToCSSFiles.Add(u"c d.css");
  const EngineOptions lists = EngineOptionsFrom(opt);
  EXPECT_EQ(lists.IncludedCSSFiles, std::vector<std::u16string>{u"/srv/a.css"});
  EXPECT_EQ(lists.IncludeLinkToCSSFiles, (std::vector<std::u16string>{u"b.css", u"c d.css"}));
}

TEST(OptionsBridge, ScriptFieldsAndReplacementRules) {
  TOpt opt;
  EXPECT_FALSE(EngineOptionsFrom(opt).IsJavaScriptField(31));  // DATE: only with scripts on
  opt.UseJavaScript = true;
  EngineOptions e = EngineOptionsFrom(opt);
  for (int type : {-1, 0, 2, 3, 31, 88, 91, 92, 1000}) EXPECT_EQ(e.IsJavaScriptField(type), opt.IsJavaScriptField(type)) << type;
  EXPECT_TRUE(e.IsJavaScriptField(31));

  EXPECT_TRUE(e.ReplacementRules.empty());
  auto rule = std::make_unique<TReplaceItem>();
  rule->SetFindText(u"cat");
  rule->ReplaceText = u"dog";
  rule->SearchMethod = TSearchMethod::smPerlRegExp;
  rule->SearchOptions = 5;
  rule->Checked = false;
  opt.ReplacementRules.Add(std::move(rule));
  opt.ReplacementRules.SetCount(2);  // an empty slot, as INI text may leave one
  e = EngineOptionsFrom(opt);
  ASSERT_EQ(e.ReplacementRules.size(), 1u);
  EXPECT_EQ(e.ReplacementRules[0].FindText, u"cat");
  EXPECT_EQ(e.ReplacementRules[0].ReplaceText, u"dog");
  EXPECT_EQ(e.ReplacementRules[0].SearchMethod, TSearchMethod::smPerlRegExp);
  EXPECT_EQ(e.ReplacementRules[0].SearchOptions, 5u);
  EXPECT_FALSE(e.ReplacementRules[0].Checked);
}

TEST(OptionsBridge, TemplateAndTagListsKeepTheirPositions) {
  TOpt opt;
  // Lists as INI text may leave them: too short, or with an empty slot.
  opt.HTMLTemplate.Templates.SetCount(2);
  opt.HTMLTemplate.Templates.SetItem(1, nullptr);
  opt.HTMLTemplate.Templates.At(0)->Text = u"<meta/>";
  opt.MetaTags.SetItem(1, nullptr);
  opt.MetaTags.At(4)->SetOuterValue(u"http://example.org/");
  const EngineOptions e = EngineOptionsFrom(opt);
  ASSERT_EQ(e.HTMLTemplate.Templates.size(), 4u);
  EXPECT_EQ(e.HTMLTemplate.Templates[0].Text, u"<meta/>");
  EXPECT_EQ(e.HTMLTemplate.Templates[3].ParagraphStep, 10);
  EXPECT_EQ(e.HTMLTemplate.Templates[3].Caption, "Between </P> and <P> tags");
  ASSERT_EQ(e.MetaTags.size(), 9u);
  EXPECT_EQ(e.MetaTags[1].MetaName, u"author");
  EXPECT_EQ(e.MetaTags[4].OuterValue, u"http://example.org/");
}

}  // namespace
}  // namespace brv
