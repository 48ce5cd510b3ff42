#include "engine/engine_options.h"

#include "platform/strings.h"

namespace brv {


EngineHTMLTemplate::EngineHTMLTemplate() {
  Templates.resize(4);
  Templates[0].Caption = "Before </HEAD> end tag";
  Templates[1].Caption = "After <BODY> start tag";
  Templates[2].Caption = "Before </BODY> end tag";
  Templates[3].Caption = "Between </P> and <P> tags";
  Templates[3].ParagraphStep = 10;
}

EngineOptions::EngineOptions() {
  // The nine meta tags of the options model: title, author, subject, keywords,
  // hyperlink base, then four more; the name of the title tag is never written.
  for (const char16_t* name : {u"", u"author", u"description", u"keywords", u"", u"", u"", u"", u""}) {
    EngineMetaTag tag;
    tag.MetaName = name;
    MetaTags.push_back(tag);
  }
}

std::u16string EngineMetaTag::EffectiveValue() const {
  if (Replace) return OuterValue;
  if (!DocumentValue.empty() && !OuterValue.empty()) return DocumentValue + u", " + OuterValue;
  return DocumentValue.empty() ? OuterValue : DocumentValue;
}

EngineOptions SnapshotOptions(const TOpt& t) {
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
  o.DetectHyperlinks = t.DetectHyperlinks;
  o.DontIncludeStyles = t.DontIncludeStyles;
  o.InlineStylesEverwhere = t.InlineStylesEverwhere;
  o.InlineDefaultStyle = t.InlineDefaultStyle;
  o.InlineHeadingsStyle = t.InlineHeadingsStyle;
  o.ExternalCSS = t.ExternalCSS;
  o.EscapeCharsCSS = t.EscapeCharsCSS;
  o.SplittingLevel = t.SplittingLevel;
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
  o.NoFootnoteFormatting = t.NoFootnoteFormatting;
  o.NoEndnoteFormatting = t.NoEndnoteFormatting;
  o.DontUseFilenameAsTitle = t.DontUseFilenameAsTitle;
  o.TitleTagSource = t.TitleTagSource;
  o.UnprotectPassword = t.UnprotectPassword;
  const TFontClearingParams& f = t.FontClear;
  o.FontClear = {f.ProcessBold,      f.ProcessItalic,       f.ProcessUnderline,     f.ProcessUnderlineColorStyle,
                 f.ProcessSize,      f.ProcessColor,        f.ProcessBackgroundColor, f.ProcessSubscript,
                 f.ProcessSuperscript, f.ProcessStrike,     f.ProcessSmallCaps,     f.ProcessName,
                 f.ProcessAddress,   f.ProcessBookmarks,    f.ProcessRise,          f.ProcessScaling,
                 f.ProcessSpacing,   f.ProcessLinkColor,    f.UseEmInsteadOfItalic, f.UseStrongInsteadOfBold};
  const TParagraphClearingParams& p = t.ParaClear;
  o.ParaClear.ProcessAlignment = p.ProcessAlignment;
  o.ParaClear.ProcessFirstLineIndent = p.ProcessFirstLineIndent;
  o.ParaClear.ProcessRightIndent = p.ProcessRightIndent;
  o.ParaClear.ProcessLeftIndent = p.ProcessLeftIndent;
  o.ParaClear.ProcessSpaceBefore = p.ProcessSpaceBefore;
  o.ParaClear.ProcessSpaceAfter = p.ProcessSpaceAfter;
  o.ParaClear.ProcessPageBreakBefore = p.ProcessPageBreakBefore;
  o.ParaClear.ProcessLineSpacing = p.ProcessLineSpacing;
  o.ParaClear.ProcessTextColumns = p.ProcessTextColumns;
  o.ParaClear.TableTextColumns = p.TableTextColumns;
  o.ParaClear.ProcessClass = p.ProcessClass;
  o.ParaClear.EmptyParagraphOptions = p.EmptyParagraphOptions;
  o.ParaClear.DontEncloseHeadingsInto_OL_LI = p.DontEncloseHeadingsInto_OL_LI;
  o.ParaClear.DontUseSinglePinLI = p.DontUseSinglePinLI;
  o.ParaClear.DontMergeFontParamsWithP = p.DontMergeFontParamsWithP;
  o.ParaClear.AutoWrap = p.AutoWrap;
  o.ParaClear.MergeAttributesWithLI = p.MergeAttributesWithLI;
  o.ParaClear.ZeroMarginsForEmptyPars = p.ZeroMarginsForEmptyPars;
  o.ParaClear.WrapThreshold = p.WrapThreshold;
  o.ParaClear.DontIncludeListStylesToCSS = p.DontIncludeListStylesToCSS;
  o.ParaClear.OmitPaddingLeftMarginLeftForLI = p.OmitPaddingLeftMarginLeftForLI;
  o.ParaClear.OmitMiddleLI = p.OmitMiddleLI;
  o.ParaClear.DontMergeSubsequentItemsForOL = p.DontMergeSubsequentItemsForOL;
  o.TableClear.CalculateWidthRelativeToFullPageWidth = t.TableClear.CalculateWidthRelativeToFullPageWidth;
  o.BodyClear.ConvertPageMargins = t.BodyClear.ConvertPageMargins;
  o.BodyClear.UseColTagForOuterTable = t.BodyClear.UseColTagForOuterTable;
  o.FrameClear.ConvertTextBoxes = t.FrameClear.ConvertTextBoxes;
  o.FrameClear.ConvertHeaderFooter = t.FrameClear.ConvertHeaderFooter;
  o.FrameClear.UseDivs = t.FrameClear.UseDivs;
  o.XMLOpt.DontInsertXMLDeclaration = t.XMLOpt.DontInsertXMLDeclaration;
  o.XMLOpt.DontUseCDATA = t.XMLOpt.DontUseCDATA;
  o.HTMLTemplate.SkipHead = t.HTMLTemplate.SkipHead;
  o.HTMLTemplate.Templates.clear();
  for (std::size_t i = 0; i < t.HTMLTemplate.Templates.Count(); ++i) {
    const THTMLTemplateFragment* f2 = t.HTMLTemplate.Templates.At(i);
    if (!f2) continue;
    o.HTMLTemplate.Templates.push_back({f2->Text, f2->Active, f2->Expressions, f2->ParagraphStep, f2->Caption});
  }
  while (o.HTMLTemplate.Templates.size() < 4) o.HTMLTemplate.Templates.push_back(EngineHTMLTemplate().Templates[o.HTMLTemplate.Templates.size()]);
  o.MetaTags.clear();
  for (std::size_t i = 0; i < t.MetaTags.Count(); ++i) {
    const TMetaTag* m = t.MetaTags.At(i);
    if (!m) continue;
    EngineMetaTag tag;
    tag.MetaName = from_utf8(m->MetaName);
    tag.OuterValue = m->OuterValue();
    tag.Replace = m->Replace;
    tag.DocumentValue = m->DocumentValue();
    o.MetaTags.push_back(tag);
  }
  return o;
}

}  // namespace brv
