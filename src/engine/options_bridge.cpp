#include "engine/options_bridge.h"

#include "options/meta_tags.h"
#include "platform/strings.h"

namespace brv {

namespace {

EngineFontClear font_clear(const TFontClearingParams& f) {
  EngineFontClear o;
  o.ProcessBold = f.ProcessBold;
  o.ProcessItalic = f.ProcessItalic;
  o.ProcessUnderline = f.ProcessUnderline;
  o.ProcessUnderlineColorStyle = f.ProcessUnderlineColorStyle;
  o.ProcessSize = f.ProcessSize;
  o.ProcessColor = f.ProcessColor;
  o.ProcessBackgroundColor = f.ProcessBackgroundColor;
  o.ProcessSubscript = f.ProcessSubscript;
  o.ProcessSuperscript = f.ProcessSuperscript;
  o.ProcessStrike = f.ProcessStrike;
  o.ProcessSmallCaps = f.ProcessSmallCaps;
  o.ProcessName = f.ProcessName;
  o.ProcessAddress = f.ProcessAddress;
  o.ProcessBookmarks = f.ProcessBookmarks;
  o.ProcessRise = f.ProcessRise;
  o.ProcessScaling = f.ProcessScaling;
  o.ProcessSpacing = f.ProcessSpacing;
  o.ProcessLinkColor = f.ProcessLinkColor;
  o.UseEmInsteadOfItalic = f.UseEmInsteadOfItalic;
  o.UseStrongInsteadOfBold = f.UseStrongInsteadOfBold;
  return o;
}

EngineParaClear para_clear(const TParagraphClearingParams& p) {
  EngineParaClear o;
  o.ProcessAlignment = p.ProcessAlignment;
  o.ProcessFirstLineIndent = p.ProcessFirstLineIndent;
  o.ProcessRightIndent = p.ProcessRightIndent;
  o.ProcessLeftIndent = p.ProcessLeftIndent;
  o.ProcessSpaceBefore = p.ProcessSpaceBefore;
  o.ProcessSpaceAfter = p.ProcessSpaceAfter;
  o.ProcessPageBreakBefore = p.ProcessPageBreakBefore;
  o.ProcessLineSpacing = p.ProcessLineSpacing;
  o.ProcessTextColumns = p.ProcessTextColumns;
  o.TableTextColumns = p.TableTextColumns;
  o.ProcessClass = p.ProcessClass;
  o.EmptyParagraphOptions = p.EmptyParagraphOptions;
  o.DontEncloseHeadingsInto_OL_LI = p.DontEncloseHeadingsInto_OL_LI;
  o.DontUseSinglePinLI = p.DontUseSinglePinLI;
  o.DontMergeFontParamsWithP = p.DontMergeFontParamsWithP;
  o.AutoWrap = p.AutoWrap;
  o.MergeAttributesWithLI = p.MergeAttributesWithLI;
  o.ZeroMarginsForEmptyPars = p.ZeroMarginsForEmptyPars;
  o.DowngradeHeadings = p.DowngradeHeadings;
  o.RecognizeStylesDerivedFromHeadings = p.RecognizeStylesDerivedFromHeadings;
  o.DontIncludeListStylesToCSS = p.DontIncludeListStylesToCSS;
  o.WrapThreshold = p.WrapThreshold;
  return o;
}

EngineHTMLTemplate html_template(const THTMLTemplate& t) {
  EngineHTMLTemplate o;  // the four default places
  o.SkipHead = t.SkipHead;
  o.ReportAllParsingErrors = t.ReportAllParsingErrors;
  const std::size_t count = t.Templates.Count();
  if (count > o.Templates.size()) o.Templates.resize(count);
  // Positions matter (the fourth place is between paragraphs): an empty slot keeps
  // the default fragment of its position.
  for (std::size_t i = 0; i < count; ++i) {
    const THTMLTemplateFragment* f = t.Templates.At(i);
    if (!f) continue;
    EngineTemplateFragment& e = o.Templates[i];
    e.Text = f->Text;
    e.Active = f->Active;
    e.Expressions = f->Expressions;
    e.ParagraphStep = f->ParagraphStep;
    if (!f->Caption.empty()) e.Caption = f->Caption;
  }
  return o;
}

}  // namespace

EngineOptions EngineOptionsFrom(const TOpt& t) {
  EngineOptions o;
  o.OutputFormat = t.OutputFormat;
  o.OutputEncoding = t.OutputEncoding;
  o.TargetBrowser = t.TargetBrowser;
  o.PreserveHTMLCompatibility = t.PreserveHTMLCompatibility;
  o.NoCrLf = t.NoCrLf;
  o.SpacesInInlineStyles = t.SpacesInInlineStyles;
  o.UpperCaseTagNames = t.UpperCaseTagNames;
  o.NoAttrQuotes = t.NoAttrQuotes;
  o.OmitOptEndTags = t.OmitOptEndTags;
  o.UseNumericEntities = t.UseNumericEntities;
  o.SecondSpaceAsNBSP = t.SecondSpaceAsNBSP;
  o.TabAsSpace = t.TabAsSpace;
  o.AllowQuotes = t.AllowQuotes;
  o.PreserveTabHorizontalDistance = t.PreserveTabHorizontalDistance;
  o.IndentHTMLCode = t.IndentHTMLCode;
  o.IndentContentOfPLI = t.IndentContentOfPLI;
  o.IndentNumber = t.IndentNumber;
  o.ReplaceBrenvoltaInLinks = t.ReplaceBrenvoltaInLinks;
  o.UseJavaScript = t.UseJavaScript;
  o.NoSpecialCharactersInSymbolFont = t.NoSpecialCharactersInSymbolFont;
  o.DontPreserveClipboard = t.DontPreserveClipboard;
  o.SpecialCharsFont = t.SpecialCharsFont;
  o.InsertGenMeta = t.InsertGenMeta;
  o.UseHyperlinks = t.UseHyperlinks;
  o.UpdateFields = t.UpdateFields;
  for (int type = kFirstFieldType; type <= kLastFieldType; ++type)
    o.JavaScriptFieldSet[static_cast<std::size_t>(type)] = t.IsJavaScriptField(type);
  o.DontIncludeStyles = t.DontIncludeStyles;
  o.InlineStylesEverwhere = t.InlineStylesEverwhere;
  o.InlineDefaultStyle = t.InlineDefaultStyle;
  o.InlineHeadingsStyle = t.InlineHeadingsStyle;
  o.ExternalCSS = t.ExternalCSS;
  o.EscapeCharsCSS = t.EscapeCharsCSS;
  o.DetectHyperlinks = t.DetectHyperlinks;
  o.CommentStyleScript = t.CommentStyleScript;
  o.IncludeLinksToCSSFiles = t.IncludeLinksToCSSFiles;
  o.IncludeLinkToCSSFiles = t.IncludeLinkToCSSFiles.Texts();
  o.IncludeCSSFiles = t.IncludeCSSFiles;
  o.IncludedCSSFiles = t.IncludedCSSFiles.Texts();
  o.SplittingLevel = t.SplittingLevel;
  o.RenameParts = t.RenameParts;
  o.IgnoreFilenameMarkers = t.IgnoreFilenameMarkers;
  o.DefaultFilenamePattern = t.DefaultFilenamePattern;
  o.OutputImageType = t.OutputImageType;
  o.DontSaveImages = t.DontSaveImages;
  o.SeparateImagesFolder = t.SeparateImagesFolder;
  o.ImagesFolder = t.ImagesFolder;
  o.TranslitImagesFolder = t.TranslitImagesFolder;
  o.OverwriteWithoutPrompt = t.OverwriteWithoutPrompt;
  o.ConfirmationLevel = t.ConfirmationLevel;
  o.ConvertFloatingPictures = t.ConvertFloatingPictures;
  o.DeleteWastedBookmarks = t.DeleteWastedBookmarks;
  o.DeleteBrokenHyperlinks = t.DeleteBrokenHyperlinks;
  o.RejectTrackedChanges = t.RejectTrackedChanges;
  o.ProcessFootnotes = t.ProcessFootnotes;
  o.ProcessEndnotes = t.ProcessEndnotes;
  o.SaveFootnoteMarks = t.SaveFootnoteMarks;
  o.SaveEndnoteMarks = t.SaveEndnoteMarks;
  o.UseAdvancedFootnoteOptions = t.UseAdvancedFootnoteOptions;
  o.UseAdvancedEndnoteOptions = t.UseAdvancedEndnoteOptions;
  auto footnotes = std::make_shared<TFootnoteOptions>();
  footnotes->Assign(t.AdvancedFootnoteOptions());
  o.AdvancedFootnoteOptions = footnotes;
  auto endnotes = std::make_shared<TEndnoteOptions>();
  endnotes->Assign(t.AdvancedEndnoteOptions());
  o.AdvancedEndnoteOptions = endnotes;
  o.NoFootnoteFormatting = t.NoFootnoteFormatting;
  o.NoEndnoteFormatting = t.NoEndnoteFormatting;
  o.DontUseFilenameAsTitle = t.DontUseFilenameAsTitle;
  o.TitleTagSource = t.TitleTagSource;
  o.UnprotectPassword = t.UnprotectPassword;
  o.FontClear = font_clear(t.FontClear);
  o.ParaClear = para_clear(t.ParaClear);
  o.RubyClear = {t.RubyClear.UseRpTag, t.RubyClear.UseRbTag, t.RubyClear.UseSpan, t.RubyClear.UseFontSize};
  o.TableClear.CalculateWidthRelativeToFullPageWidth = t.TableClear.CalculateWidthRelativeToFullPageWidth;
  o.TableClear.ProcessCellpadding = t.TableClear.ProcessCellpadding;
  o.TableClear.UseMiscPaggingValue = t.TableClear.UseMiscPaggingValue;
  o.TableClear.ProcessCellspacing = t.TableClear.ProcessCellspacing;
  o.TableClear.ProcessBorder = t.TableClear.ProcessBorder;
  o.TableClear.ProcessBordercolor = t.TableClear.ProcessBordercolor;
  o.TableClear.UseMiscBorders = t.TableClear.UseMiscBorders;
  o.TableClear.AlwaysUseMiscBorders = t.TableClear.AlwaysUseMiscBorders;
  o.TableClear.ProcessLeftMargin = t.TableClear.ProcessLeftMargin;
  o.TableClear.TableAlignment = t.TableClear.TableAlignment;
  o.TableClear.CSSTableAlignment = t.TableClear.CSSTableAlignment;
  o.TableClear.ProcessTHeadTBody = t.TableClear.ProcessTHeadTBody;
  o.TableClear.ProcessCellsWidth = t.TableClear.ProcessCellsWidth;
  o.TableClear.UseColTagForCellsWidth = t.TableClear.UseColTagForCellsWidth;
  o.TableClear.ProcessTableWidth = t.TableClear.ProcessTableWidth;
  o.TableClear.ProcessValign = t.TableClear.ProcessValign;
  o.TableClear.CSSValign = t.TableClear.CSSValign;
  o.TableClear.ProcessBgColor = t.TableClear.ProcessBgColor;
  o.TableClear.ProcessRowsHeight = t.TableClear.ProcessRowsHeight;
  o.TableClear.NoDecimalsPercentsTable = t.TableClear.NoDecimalsPercentsTable;
  o.TableClear.NoDecimalsPercentsCells = t.TableClear.NoDecimalsPercentsCells;
  o.TableClear.UseStyledBgColor = t.TableClear.UseStyledBgColor;
  o.TableClear.RestrictWidthTo100percents = t.TableClear.RestrictWidthTo100percents;
  o.TableClear.CellPaddingValue = t.TableClear.CellPaddingValue;
  o.TableClear.BorderWidth = t.TableClear.BorderWidth;
  o.TableClear.BorderColor = t.TableClear.BorderColor;
  o.BodyClear.NoDecimalsPercents = t.BodyClear.NoDecimalsPercents;
  o.BodyClear.ConvertPageMargins = t.BodyClear.ConvertPageMargins;
  o.BodyClear.UseColTagForOuterTable = t.BodyClear.UseColTagForOuterTable;
  o.BodyClear.SpecifyBackground = t.BodyClear.SpecifyBackground;
  o.BodyClear.CustomBackground = t.BodyClear.CustomBackground;
  o.BodyClear.BgColorRGB = t.BodyClear.BgColorRGB;
  o.BodyClear.SpecifyTextColor = t.BodyClear.SpecifyTextColor;
  o.BodyClear.CustomTextColor = t.BodyClear.CustomTextColor;
  o.BodyClear.TextColorRGB = t.BodyClear.TextColorRGB;
  o.FrameClear.ConvertTextBoxes = t.FrameClear.ConvertTextBoxes;
  o.FrameClear.ConvertHeaderFooter = t.FrameClear.ConvertHeaderFooter;
  o.FrameClear.UseDivs = t.FrameClear.UseDivs;
  o.FrameClear.OmitHeaderFooterStyle = t.FrameClear.OmitHeaderFooterStyle;
  o.XMLOpt.DontInsertXMLDeclaration = t.XMLOpt.DontInsertXMLDeclaration;
  o.XMLOpt.DontUseCDATA = t.XMLOpt.DontUseCDATA;
  o.HTMLTemplate = html_template(t.HTMLTemplate);
  for (std::size_t i = 0; i < t.ReplacementRules.Count(); ++i) {
    const TReplaceItem* r = t.ReplacementRules.At(i);
    if (!r) continue;
    o.ReplacementRules.push_back({r->SearchMethod, r->FindText(), r->ReplaceText, r->SearchOptions, r->Checked});
  }
  // The nine tags keep their positions (0 the title, 4 the hyperlink base); an empty
  // slot keeps the default tag of its position.
  const std::size_t tags = t.MetaTags.Count();
  if (tags > o.MetaTags.size()) o.MetaTags.resize(tags);
  for (std::size_t i = 0; i < tags; ++i) {
    const TMetaTag* m = t.MetaTags.At(i);
    if (!m) continue;
    EngineMetaTag& e = o.MetaTags[i];
    if (!m->MetaName.empty()) e.MetaName = from_utf8(m->MetaName);
    e.OuterValue = m->OuterValue();
    e.Replace = m->Replace;
    e.DocumentValue = m->DocumentValue();
  }
  return o;
}

}  // namespace brv
