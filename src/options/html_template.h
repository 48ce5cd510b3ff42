#pragma once
// The user's HTML template fragments, the clearing parameters that decide which Word
// formatting reaches the output, and the XHTML switches.
#include <cstdint>
#include <string>

#include "options/property.h"

namespace brv {

class THTMLTemplateFragment : public Component {
 public:
  THTMLTemplateFragment() = default;
  // A fragment of one place: the between-paragraphs one is inserted every 10 paragraphs.
  THTMLTemplateFragment(std::string caption, bool inHead, bool betweenParagraphs);
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  // Published values plus the caption and InHead. Source must be a fragment.
  void Assign(const Persistent& source) override;

  std::u16string Text;
  bool Active = false;
  bool Expressions = false;
  int32_t ParagraphStep = 0;
  bool BetweenParagraphs = false;

  // Not published.
  std::string Caption;  // the place of insertion
  bool InHead = false;  // left out when the head is not written
};

constexpr int kDefaultFragmentCount = 4;

class THTMLTemplateFragmentList : public ObjectListOf<THTMLTemplateFragment> {
 public:
  THTMLTemplateFragmentList();
  // Fragment Index; for 0..3 missing default fragments are appended first. An index above
  // 3 that is not below the count raises WideException.
  THTMLTemplateFragment& GetFragment(int index);
};

class THTMLTemplate : public Persistent {
 public:
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  bool ReportAllParsingErrors = false;
  bool SkipHead = false;
  THTMLTemplateFragmentList Templates;

  // Older keys, readable only: they fill the fragment of their position.
  void SetInsertBeforeHead(bool v) { Templates.GetFragment(0).Active = v; }
  void SetInsertAfterBody(bool v) { Templates.GetFragment(1).Active = v; }
  void SetInsertBeforeBody(bool v) { Templates.GetFragment(2).Active = v; }
  void SetBeforeHead(const std::u16string& v) { Templates.GetFragment(0).Text = v; }
  void SetAfterBody(const std::u16string& v) { Templates.GetFragment(1).Text = v; }
  void SetBeforeBody(const std::u16string& v) { Templates.GetFragment(2).Text = v; }
  void SetBetweenParagraphs(const std::u16string& v) { Templates.GetFragment(3).Text = v; }
  void SetUseExpressionsBeforeHead(bool v) { Templates.GetFragment(0).Expressions = v; }
  void SetUseExpressionsAfterBodyStartTag(bool v) { Templates.GetFragment(1).Expressions = v; }
  void SetUseExpressionsBeforeBodyEndTag(bool v) { Templates.GetFragment(2).Expressions = v; }
  void SetUseExpressionsBetweenParagraphs(bool v) { Templates.GetFragment(3).Expressions = v; }
};

// ---- Clearing parameters: a Process... flag takes that attribute from Word into the output.

class TFontClearingParams : public Persistent {
 public:
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  bool ProcessBold = true;
  bool ProcessItalic = true;
  bool ProcessUnderline = true;
  bool ProcessUnderlineColorStyle = true;
  bool ProcessSize = true;
  bool ProcessColor = true;
  bool ProcessBackgroundColor = true;
  bool ProcessSubscript = true;
  bool ProcessSuperscript = true;
  bool ProcessStrike = true;
  bool ProcessSmallCaps = true;
  bool ProcessName = true;
  bool ProcessAddress = true;
  bool ProcessBookmarks = true;
  bool ProcessRise = true;
  bool ProcessScaling = true;
  bool ProcessSpacing = true;
  bool ProcessLinkColor = true;
  bool UseEmInsteadOfItalic = false;
  bool UseStrongInsteadOfBold = false;
  // All twenty flags, the two element choices included.
  void SetAll(bool v);
  TFontClearingParams& EnableAll() { SetAll(true); return *this; }
  TFontClearingParams& DisableAll() { SetAll(false); return *this; }
};

class TRubyClearingParams : public Persistent {
 public:
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  bool UseRpTag = false;
  bool UseRbTag = false;
  bool UseSpan = false;
  bool UseFontSize = false;
};

enum class TEmptyParagraphOptions {
  epoLeaveAsIs,
  epoReplaceEachWithBr,
  epoReplaceSequenceWithOneBr,
  epoOmitCompletely
};
extern const EnumType kTEmptyParagraphOptions;

class TParagraphClearingParams : public Persistent {
 public:
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  bool ProcessAlignment = true;
  bool ProcessFirstLineIndent = true;
  bool ProcessRightIndent = true;
  bool ProcessLeftIndent = true;
  bool ProcessSpaceBefore = true;
  bool ProcessSpaceAfter = true;
  bool ProcessPageBreakBefore = true;
  bool ProcessLineSpacing = true;
  bool ProcessTextColumns = true;
  bool TableTextColumns = false;
  bool ProcessClass = true;
  TEmptyParagraphOptions EmptyParagraphOptions = TEmptyParagraphOptions::epoReplaceEachWithBr;
  bool DontEncloseHeadingsInto_OL_LI = false;
  bool DontIncludeListStylesToCSS = false;
  bool DowngradeHeadings = false;
  bool DontUseSinglePinLI = true;
  bool OmitPaddingLeftMarginLeftForLI = false;
  bool OmitMiddleLI = true;
  bool DontMergeFontParamsWithP = false;
  bool AutoWrap = false;
  int32_t WrapThreshold = 80;
  bool RecognizeStylesDerivedFromHeadings = true;
  bool MergeAttributesWithLI = false;
  bool ZeroMarginsForEmptyPars = false;
  bool DontMergeSubsequentItemsForOL = false;
  // The nine Process flags from alignment to text columns and ProcessClass := V; the two
  // list-style omissions := not V.
  void SetAll(bool v);
  TParagraphClearingParams& EnableAll() { SetAll(true); return *this; }
  TParagraphClearingParams& DisableAll() { SetAll(false); return *this; }
};

class TTableClearingParams : public Persistent {
 public:
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  bool ProcessCellpadding = true;
  bool UseMiscPaggingValue = false;
  int32_t CellPaddingValue = 0;
  bool ProcessCellspacing = true;
  bool ProcessBorder = true;
  bool ProcessBordercolor = true;
  bool UseMiscBorders = false;
  bool AlwaysUseMiscBorders = false;
  int32_t BorderWidth = 0;
  int32_t BorderColor = 0;  // TColor
  bool ProcessLeftMargin = true;
  bool TableAlignment = true;
  bool CSSTableAlignment = true;
  bool ProcessTHeadTBody = true;
  bool ProcessCellsWidth = true;
  bool UseColTagForCellsWidth = false;
  bool ProcessTableWidth = true;
  bool ProcessValign = true;
  bool CSSValign = true;
  bool ProcessBgColor = true;
  bool ProcessRowsHeight = false;
  bool NoDecimalsPercentsTable = false;
  bool NoDecimalsPercentsCells = false;
  bool UseStyledBgColor = true;
  bool RestrictWidthTo100percents = false;
  bool CalculateWidthRelativeToFullPageWidth = false;
  // Older key, readable only: sets both percentage flags.
  void SetDontUseDecimalsPercents(bool v) { NoDecimalsPercentsTable = NoDecimalsPercentsCells = v; }
  // Eleven Process flags and TableAlignment := V; the rest keep their values.
  void SetAll(bool v);
  TTableClearingParams& EnableAll() { SetAll(true); return *this; }
  TTableClearingParams& DisableAll() { SetAll(false); return *this; }
};

class TBodyClearingParams : public Persistent {
 public:
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  bool ConvertPageMargins = false;
  bool UseColTagForOuterTable = false;
  bool NoDecimalsPercents = false;
  bool SpecifyBackground = true;
  bool CustomBackground = false;
  int32_t BgColorRGB = 0xFFFFFF;  // TColor, white
  bool SpecifyTextColor = true;
  bool CustomTextColor = false;
  int32_t TextColorRGB = 0;  // TColor, black
  bool SkipFirstPage = false;
  bool SkipFirstTOC = false;
  // SpecifyBackground and SpecifyTextColor := V.
  void SetAll(bool v);
  TBodyClearingParams& EnableAll() { SetAll(true); return *this; }
  TBodyClearingParams& DisableAll() { SetAll(false); return *this; }
};

class TFrameClearingParams : public Persistent {
 public:
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  bool ConvertTextBoxes = true;
  bool ConvertHeaderFooter = true;
  bool OmitHeaderFooterStyle = false;
  bool UseDivs = true;
  bool UseHeight = true;
  bool UseAutoHeight = true;
  bool UseWidth = true;
  bool UseAutoWidth = true;
  bool UsePosition = true;
  bool UseBorders = true;
  bool UseMargins = true;
  bool UsePadding = true;
  bool UseBgColor = true;
  // The ten flags from UseDivs to UseBgColor := V.
  void SetAll(bool v);
  TFrameClearingParams& EnableAll() { SetAll(true); return *this; }
  TFrameClearingParams& DisableAll() { SetAll(false); return *this; }
};

class TXMLOpt : public Persistent {
 public:
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  bool DontInsertXMLDeclaration = false;
  bool DontUseCDATA = false;
};

}  // namespace brv
