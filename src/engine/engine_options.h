#pragma once
// The options one conversion reads, as plain values. The options model keeps its
// settings as published properties; the engine takes this snapshot of the ones it
// reads once the options are final (and tests fill it directly).
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "options/note_options.h"
#include "options/opt.h"
#include "options/replace_item.h"

namespace brv {

// The enumerations are the options model's.
using brv::TOutputFormat;

struct EngineFontClear {
  bool ProcessBold = true, ProcessItalic = true, ProcessUnderline = true,
       ProcessUnderlineColorStyle = true, ProcessSize = true, ProcessColor = true,
       ProcessBackgroundColor = true, ProcessSubscript = true, ProcessSuperscript = true,
       ProcessStrike = true, ProcessSmallCaps = true, ProcessName = true, ProcessAddress = true,
       ProcessBookmarks = true, ProcessRise = true, ProcessScaling = true, ProcessSpacing = true,
       ProcessLinkColor = true, UseEmInsteadOfItalic = false, UseStrongInsteadOfBold = false;
};

struct EngineParaClear {
  bool ProcessAlignment = true, ProcessFirstLineIndent = true, ProcessRightIndent = true,
       ProcessLeftIndent = true, ProcessSpaceBefore = true, ProcessSpaceAfter = true,
       ProcessPageBreakBefore = true, ProcessLineSpacing = true, ProcessTextColumns = true,
       TableTextColumns = true, ProcessClass = true;
  TEmptyParagraphOptions EmptyParagraphOptions = TEmptyParagraphOptions::epoReplaceEachWithBr;
  bool DontEncloseHeadingsInto_OL_LI = false, DontUseSinglePinLI = true,
       DontMergeFontParamsWithP = false, AutoWrap = false, MergeAttributesWithLI = false,
       ZeroMarginsForEmptyPars = false;
  bool DowngradeHeadings = false, RecognizeStylesDerivedFromHeadings = true;
  bool DontIncludeListStylesToCSS = false, OmitPaddingLeftMarginLeftForLI = false, OmitMiddleLI = true,
       DontMergeSubsequentItemsForOL = false;
  int WrapThreshold = 80;
};

struct EngineRubyClear {
  bool UseRpTag = false, UseRbTag = false, UseSpan = false, UseFontSize = false;
};

struct EngineTableClear {
  bool CalculateWidthRelativeToFullPageWidth = false;
  bool ProcessCellpadding = true, UseMiscPaggingValue = false;
  int CellPaddingValue = 0;
  bool ProcessCellspacing = true, ProcessBorder = true, ProcessBordercolor = true, UseMiscBorders = false,
       AlwaysUseMiscBorders = false;
  int BorderWidth = 0;
  int BorderColor = 0;
  bool ProcessLeftMargin = true, TableAlignment = true, CSSTableAlignment = true, ProcessTHeadTBody = true,
       ProcessCellsWidth = true, UseColTagForCellsWidth = false, ProcessTableWidth = true, ProcessValign = true,
       CSSValign = true, ProcessBgColor = true, ProcessRowsHeight = false, NoDecimalsPercentsTable = false,
       NoDecimalsPercentsCells = false, UseStyledBgColor = true, RestrictWidthTo100percents = false;
};

struct EngineBodyClear {
  bool ConvertPageMargins = false, UseColTagForOuterTable = false, NoDecimalsPercents = false;
  bool SpecifyBackground = true, CustomBackground = false;
  int BgColorRGB = 0xFFFFFF;
  bool SpecifyTextColor = true, CustomTextColor = false;
  int TextColorRGB = 0;
};

struct EngineFrameClear {
  bool ConvertTextBoxes = true, ConvertHeaderFooter = true, UseDivs = true, OmitHeaderFooterStyle = false;
};

struct EngineXMLOpt {
  bool DontInsertXMLDeclaration = false, DontUseCDATA = false;
};

struct EngineTemplateFragment {
  std::u16string Text;
  bool Active = false;
  bool Expressions = false;
  int ParagraphStep = 0;
  std::string Caption;
  // A fragment counts only when it is active and has text.
  bool Counts() const { return Active && !Text.empty(); }
};

struct EngineHTMLTemplate {
  bool SkipHead = false;
  bool ReportAllParsingErrors = false;
  std::vector<EngineTemplateFragment> Templates;
  EngineHTMLTemplate();
};

// One search-and-replace rule as the user wrote it.
struct EngineReplaceRule {
  TSearchMethod SearchMethod = TSearchMethod::smSimpleSearch;
  std::u16string FindText;
  std::u16string ReplaceText;
  TReplaceSearchOptions SearchOptions = 0;
  bool Checked = true;
};

// One meta tag: its meta name, the user's value and the document's value.
struct EngineMetaTag {
  std::u16string MetaName;
  std::u16string OuterValue;
  bool Replace = false;
  std::u16string DocumentValue;
  // The user's value when it replaces the document's, else both joined by ", ".
  std::u16string EffectiveValue() const;
};

struct EngineOptions {
  TOutputFormat OutputFormat = TOutputFormat::ofHTML401;
  std::uint32_t OutputEncoding = 0;
  TTargetBrowser TargetBrowser = TTargetBrowser::tbAny;
  bool PreserveHTMLCompatibility = false;
  bool NoCrLf = false;
  bool SpacesInInlineStyles = false;
  bool UpperCaseTagNames = false;
  bool NoAttrQuotes = false;
  bool OmitOptEndTags = false;
  bool UseNumericEntities = false;
  bool SecondSpaceAsNBSP = true;
  bool TabAsSpace = false;
  bool AllowQuotes = false;
  bool PreserveTabHorizontalDistance = false;
  bool IndentHTMLCode = false;
  bool IndentContentOfPLI = false;
  int IndentNumber = 2;
  int ReplaceBrenvoltaInLinks = 0;
  bool UseJavaScript = false;
  bool NoSpecialCharactersInSymbolFont = false;
  bool DontPreserveClipboard = false;
  std::u16string SpecialCharsFont = u"Symbol";
  bool InsertGenMeta = false;
  bool UseHyperlinks = true;
  bool DetectHyperlinks = true;
  bool UpdateFields = false;
  // Field types written as script placeholders (only with UseJavaScript).
  std::bitset<kLastFieldType + 1> JavaScriptFieldSet;
  bool IsJavaScriptField(int fieldType) const {
    return fieldType >= kFirstFieldType && fieldType <= kLastFieldType &&
           JavaScriptFieldSet[static_cast<std::size_t>(fieldType)];
  }
  std::vector<EngineReplaceRule> ReplacementRules;
  bool DontIncludeStyles = false;
  bool InlineStylesEverwhere = false;
  bool InlineDefaultStyle = false;
  bool InlineHeadingsStyle = false;
  bool ExternalCSS = false;
  bool EscapeCharsCSS = false;
  bool CommentStyleScript = false;
  // CSS files imported by the style sheet, and files whose text it includes.
  bool IncludeLinksToCSSFiles = false;
  std::vector<std::u16string> IncludeLinkToCSSFiles;
  bool IncludeCSSFiles = false;
  std::vector<std::u16string> IncludedCSSFiles;
  int SplittingLevel = 0;
  // Part files named by filename markers or by the default pattern.
  bool RenameParts = false;
  bool IgnoreFilenameMarkers = false;
  std::u16string DefaultFilenamePattern;
  TOutputImageType OutputImageType = TOutputImageType::itPNG;
  bool DontSaveImages = false;
  bool SeparateImagesFolder = false;
  std::u16string ImagesFolder;
  bool TranslitImagesFolder = false;
  bool OverwriteWithoutPrompt = false;
  TConfirmationLevel ConfirmationLevel = TConfirmationLevel::clOverwriteWithoutPrompting;
  bool ConvertFloatingPictures = true;
  bool DeleteWastedBookmarks = false;
  bool DeleteBrokenHyperlinks = false;
  bool RejectTrackedChanges = false;
  bool ProcessFootnotes = true;
  bool ProcessEndnotes = true;
  // Note links: the plain number without links, or the user's link templates.
  bool SaveFootnoteMarks = false, SaveEndnoteMarks = false;
  bool UseAdvancedFootnoteOptions = false, UseAdvancedEndnoteOptions = false;
  std::shared_ptr<const TFootnotesEndnotesOptions> AdvancedFootnoteOptions, AdvancedEndnoteOptions;
  bool NoFootnoteFormatting = false;
  bool NoEndnoteFormatting = false;
  bool DontUseFilenameAsTitle = false;
  TTitleSource TitleTagSource = TTitleSource::tsDocTitle;
  std::u16string UnprotectPassword;  // plain; never logged
  EngineFontClear FontClear;
  EngineParaClear ParaClear;
  EngineRubyClear RubyClear;
  EngineTableClear TableClear;
  EngineBodyClear BodyClear;
  EngineFrameClear FrameClear;
  EngineXMLOpt XMLOpt;
  EngineHTMLTemplate HTMLTemplate;
  // Effective values of the meta tags, in the options' order; index 0 is the title,
  // index 4 the hyperlink base.
  std::vector<EngineMetaTag> MetaTags;
  EngineOptions();
};

}  // namespace brv
