/*
 * Defines the HTML template and several groups of conversion flags as published classes for INI
 * storage. THTMLTemplateFragmentList starts with four fragments, one per fixed insertion place.
 * Because a fragment's caption and head flag are not published, GetFragment rebuilds any of those
 * four that INI text left empty and restores their captions. Each class publishes its fields
 * through a ClassInfo built once and chained to its parent's. Most flag groups have a SetAll that
 * turns a chosen set of their flags on or off together.
 */
#include "options/html_template.h"

#include "base/exceptions.h"
#include "base/format.h"

namespace brv {

namespace {

// One default insertion place: its caption, whether it lies in the head, and whether it repeats
// between paragraphs.
struct FragmentDef {
  const char* caption;
  bool in_head;
  bool between_paragraphs;
};
// A fragment's position in this table is its index in the list: 0 is before the head end tag and 3
// is between paragraphs. Only index 3 is built with a ParagraphStep of 10; the others get 0.
constexpr FragmentDef kDefaultFragments[kDefaultFragmentCount] = {
    {"Before </HEAD> end tag", true, false},
    {"After <BODY> start tag", false, false},
    {"Before </BODY> end tag", false, false},
    {"Between </P> and <P> tags", false, true},
};

// index must be below kDefaultFragmentCount; every caller in this file keeps to that.
std::unique_ptr<THTMLTemplateFragment> DefaultFragment(int index) {
  const FragmentDef& d = kDefaultFragments[index];
  return std::make_unique<THTMLTemplateFragment>(d.caption, d.in_head, d.between_paragraphs);
}

}  // namespace

// Names follow the order of the enum values, so a stored name maps back to its value by position.
const EnumType kTEmptyParagraphOptions{
    "TEmptyParagraphOptions",
    {"epoLeaveAsIs", "epoReplaceEachWithBr", "epoReplaceSequenceWithOneBr", "epoOmitCompletely"}};

// ---- Fragments ----

THTMLTemplateFragment::THTMLTemplateFragment(std::string caption, bool inHead, bool betweenParagraphs)
    : ParagraphStep(betweenParagraphs ? 10 : 0),
      BetweenParagraphs(betweenParagraphs),
      Caption(std::move(caption)),
      InHead(inHead) {}

// Caption and InHead are not among the published properties, so they are not written with the
// fragment; GetFragment supplies them again for the four default places.
const ClassInfo& THTMLTemplateFragment::StaticClassInfo() {
  using F = THTMLTemplateFragment;
  static const ClassInfo info = ClassBuilder<F>("THTMLTemplateFragment", &Component::StaticClassInfo())
                                    .wide_string("Text", &F::Text)
                                    .boolean("Active", &F::Active)
                                    .boolean("Expressions", &F::Expressions)
                                    .integer("ParagraphStep", &F::ParagraphStep)
                                    .boolean("BetweenParagraphs", &F::BetweenParagraphs)
                                    .build();
  return info;
}

// A source that is not a fragment throws, and assigning a fragment to itself returns at once.
// CopyPublishedProps copies the published properties, and Caption and InHead, which are not
// published, are copied by hand.
void THTMLTemplateFragment::Assign(const Persistent& source) {
  auto* src = dynamic_cast<const THTMLTemplateFragment*>(&source);
  if (!src)
    throw WideException(u"Can't assign THTMLTemplateFragment to something else than THTMLTemplateFragment");
  if (src == this) return;
  CopyPublishedProps(*src, *this);
  Caption = src->Caption;
  InHead = src->InHead;
}

// A new list holds the four default fragments in table order, at positions 0 to 3.
THTMLTemplateFragmentList::THTMLTemplateFragmentList() : ObjectListOf<THTMLTemplateFragment>(true) {
  for (int i = 0; i < kDefaultFragmentCount; ++i) Add(DefaultFragment(i));
}

// Returns the fragment at index after making it usable: it throws for an index it cannot serve,
// adds or rebuilds default fragments, and restores the caption and head flag that INI text does
// not carry.
THTMLTemplateFragment& THTMLTemplateFragmentList::GetFragment(int index) {
  // Indices 0 to 3 are always accepted because missing defaults can be rebuilt; a higher index
  // must already exist. Example: with 6 fragments, index 5 passes and 6 throws; with 2 fragments,
  // index 3 passes and -1 throws.
  if (index < 0 || (index >= kDefaultFragmentCount && static_cast<size_t>(index) >= Count()))
    throw WideException(format_or(u"Attempt to retrieve non-defined HTML template #%d",
                                  u"Attempt to retrieve non-defined HTML template", {index}));
  // For a default index the list is topped up with the defaults of every missing position up to
  // it: with 2 fragments and index 3, the defaults for positions 2 and 3 are added.
  if (index < kDefaultFragmentCount) {
    while (Count() <= static_cast<size_t>(index)) Add(DefaultFragment(static_cast<int>(Count())));
  }
  auto slot = static_cast<size_t>(index);
  // An empty slot (left by INI text naming no class) gets its default fragment back.
  if (!Item(slot)) {
    // A default position gets its own default fragment; any other empty slot gets one made by the
    // default constructor.
    if (index < kDefaultFragmentCount)
      SetItem(slot, DefaultFragment(index));
    else
      SetItem(slot, std::make_unique<THTMLTemplateFragment>());
  }
  THTMLTemplateFragment* f = At(slot);
  // Fragments read back from INI text carry no caption: give the default places theirs.
  if (f->Caption.empty() && index < kDefaultFragmentCount) {
    f->Caption = kDefaultFragments[index].caption;
    f->InHead = kDefaultFragments[index].in_head;
  }
  return *f;
}

// ---- Template ----

const ClassInfo& THTMLTemplate::StaticClassInfo() {
  using T = THTMLTemplate;
  // The ten properties with a null getter have only a setter, so INI text can set them;
  // ReportAllParsingErrors, SkipHead and the Templates list are published with both accessors.
  static const ClassInfo info =
      ClassBuilder<T>("THTMLTemplate", &Persistent::StaticClassInfo())
          .boolean("InsertBeforeHead", nullptr, &T::SetInsertBeforeHead)
          .boolean("InsertAfterBody", nullptr, &T::SetInsertAfterBody)
          .boolean("InsertBeforeBody", nullptr, &T::SetInsertBeforeBody)
          .wide_string("BeforeHead", nullptr, &T::SetBeforeHead)
          .wide_string("AfterBody", nullptr, &T::SetAfterBody)
          .wide_string("BeforeBody", nullptr, &T::SetBeforeBody)
          .wide_string("BetweenParagraphs", nullptr, &T::SetBetweenParagraphs)
          .boolean("UseExpressionsBeforeHead", nullptr, &T::SetUseExpressionsBeforeHead)
          .boolean("UseExpressionsAfterBodyStartTag", nullptr, &T::SetUseExpressionsAfterBodyStartTag)
          .boolean("UseExpressionsBeforeBodyEndTag", nullptr, &T::SetUseExpressionsBeforeBodyEndTag)
          .boolean("UseExpressionsBetweenParagraphs", nullptr, &T::SetUseExpressionsBetweenParagraphs)
          .boolean("ReportAllParsingErrors", &T::ReportAllParsingErrors)
          .boolean("SkipHead", &T::SkipHead)
          .object_list("Templates", &T::Templates)
          .build();
  return info;
}

// ---- Clearing parameters ----

const ClassInfo& TFontClearingParams::StaticClassInfo() {
  using C = TFontClearingParams;
  // Each flag is a plain field published under its own name; SetAll below covers all twenty of
  // them.
  static const ClassInfo info = ClassBuilder<C>("TFontClearingParams", &Persistent::StaticClassInfo())
                                    .boolean("ProcessBold", &C::ProcessBold)
                                    .boolean("ProcessItalic", &C::ProcessItalic)
                                    .boolean("ProcessUnderline", &C::ProcessUnderline)
                                    .boolean("ProcessUnderlineColorStyle", &C::ProcessUnderlineColorStyle)
                                    .boolean("ProcessSize", &C::ProcessSize)
                                    .boolean("ProcessColor", &C::ProcessColor)
                                    .boolean("ProcessBackgroundColor", &C::ProcessBackgroundColor)
                                    .boolean("ProcessSubscript", &C::ProcessSubscript)
                                    .boolean("ProcessSuperscript", &C::ProcessSuperscript)
                                    .boolean("ProcessStrike", &C::ProcessStrike)
                                    .boolean("ProcessSmallCaps", &C::ProcessSmallCaps)
                                    .boolean("ProcessName", &C::ProcessName)
                                    .boolean("ProcessAddress", &C::ProcessAddress)
                                    .boolean("ProcessBookmarks", &C::ProcessBookmarks)
                                    .boolean("ProcessRise", &C::ProcessRise)
                                    .boolean("ProcessScaling", &C::ProcessScaling)
                                    .boolean("ProcessSpacing", &C::ProcessSpacing)
                                    .boolean("ProcessLinkColor", &C::ProcessLinkColor)
                                    .boolean("UseEmInsteadOfItalic", &C::UseEmInsteadOfItalic)
                                    .boolean("UseStrongInsteadOfBold", &C::UseStrongInsteadOfBold)
                                    .build();
  return info;
}

// Sets every one of the twenty published flags to v, including the two that choose em and strong
// tags.
void TFontClearingParams::SetAll(bool v) {
  ProcessBold = ProcessItalic = ProcessUnderline = ProcessUnderlineColorStyle = v;
  ProcessSize = ProcessColor = ProcessBackgroundColor = ProcessSubscript = v;
  ProcessSuperscript = ProcessStrike = ProcessSmallCaps = ProcessName = v;
  ProcessAddress = ProcessBookmarks = ProcessRise = ProcessScaling = v;
  ProcessSpacing = ProcessLinkColor = UseEmInsteadOfItalic = UseStrongInsteadOfBold = v;
}

const ClassInfo& TRubyClearingParams::StaticClassInfo() {
  using C = TRubyClearingParams;
  static const ClassInfo info = ClassBuilder<C>("TRubyClearingParams", &Persistent::StaticClassInfo())
                                    .boolean("UseRpTag", &C::UseRpTag)
                                    .boolean("UseRbTag", &C::UseRbTag)
                                    .boolean("UseSpan", &C::UseSpan)
                                    .boolean("UseFontSize", &C::UseFontSize)
                                    .build();
  return info;
}

const ClassInfo& TParagraphClearingParams::StaticClassInfo() {
  using C = TParagraphClearingParams;
  // EmptyParagraphOptions is stored by its enumerator name from kTEmptyParagraphOptions, and
  // WrapThreshold is stored as an integer.
  static const ClassInfo info =
      ClassBuilder<C>("TParagraphClearingParams", &Persistent::StaticClassInfo())
          .boolean("ProcessAlignment", &C::ProcessAlignment)
          .boolean("ProcessFirstLineIndent", &C::ProcessFirstLineIndent)
          .boolean("ProcessRightIndent", &C::ProcessRightIndent)
          .boolean("ProcessLeftIndent", &C::ProcessLeftIndent)
          .boolean("ProcessSpaceBefore", &C::ProcessSpaceBefore)
          .boolean("ProcessSpaceAfter", &C::ProcessSpaceAfter)
          .boolean("ProcessPageBreakBefore", &C::ProcessPageBreakBefore)
          .boolean("ProcessLineSpacing", &C::ProcessLineSpacing)
          .boolean("ProcessTextColumns", &C::ProcessTextColumns)
          .boolean("TableTextColumns", &C::TableTextColumns)
          .boolean("ProcessClass", &C::ProcessClass)
          .enumeration("EmptyParagraphOptions", &C::EmptyParagraphOptions, kTEmptyParagraphOptions)
          .boolean("DontEncloseHeadingsInto_OL_LI", &C::DontEncloseHeadingsInto_OL_LI)
          .boolean("DontIncludeListStylesToCSS", &C::DontIncludeListStylesToCSS)
          .boolean("DowngradeHeadings", &C::DowngradeHeadings)
          .boolean("DontUseSinglePinLI", &C::DontUseSinglePinLI)
          .boolean("OmitPaddingLeftMarginLeftForLI", &C::OmitPaddingLeftMarginLeftForLI)
          .boolean("OmitMiddleLI", &C::OmitMiddleLI)
          .boolean("DontMergeFontParamsWithP", &C::DontMergeFontParamsWithP)
          .boolean("AutoWrap", &C::AutoWrap)
          .integer("WrapThreshold", &C::WrapThreshold)
          .boolean("RecognizeStylesDerivedFromHeadings", &C::RecognizeStylesDerivedFromHeadings)
          .boolean("MergeAttributesWithLI", &C::MergeAttributesWithLI)
          .boolean("ZeroMarginsForEmptyPars", &C::ZeroMarginsForEmptyPars)
          .boolean("DontMergeSubsequentItemsForOL", &C::DontMergeSubsequentItemsForOL)
          .build();
  return info;
}

// Sets the ten Process flags to v and the two flags that leave out list styles and list item
// margins to the opposite, so SetAll(true) ends with both of those off. The other list, heading,
// wrapping and empty-paragraph settings, and TableTextColumns, are not changed.
void TParagraphClearingParams::SetAll(bool v) {
  ProcessAlignment = ProcessFirstLineIndent = ProcessRightIndent = ProcessLeftIndent = v;
  ProcessSpaceBefore = ProcessSpaceAfter = ProcessPageBreakBefore = ProcessLineSpacing = v;
  ProcessTextColumns = ProcessClass = v;
  DontIncludeListStylesToCSS = !v;
  OmitPaddingLeftMarginLeftForLI = !v;
}

const ClassInfo& TTableClearingParams::StaticClassInfo() {
  using C = TTableClearingParams;
  // DontUseDecimalsPercents has only a setter; the separate table and cell percent flags beside it
  // are published with both accessors.
  static const ClassInfo info =
      ClassBuilder<C>("TTableClearingParams", &Persistent::StaticClassInfo())
          .boolean("ProcessCellpadding", &C::ProcessCellpadding)
          .boolean("UseMiscPaggingValue", &C::UseMiscPaggingValue)
          .integer("CellPaddingValue", &C::CellPaddingValue)
          .boolean("ProcessCellspacing", &C::ProcessCellspacing)
          .boolean("ProcessBorder", &C::ProcessBorder)
          .boolean("ProcessBordercolor", &C::ProcessBordercolor)
          .boolean("UseMiscBorders", &C::UseMiscBorders)
          .boolean("AlwaysUseMiscBorders", &C::AlwaysUseMiscBorders)
          .integer("BorderWidth", &C::BorderWidth)
          .integer("BorderColor", &C::BorderColor)
          .boolean("ProcessLeftMargin", &C::ProcessLeftMargin)
          .boolean("TableAlignment", &C::TableAlignment)
          .boolean("CSSTableAlignment", &C::CSSTableAlignment)
          .boolean("ProcessTHeadTBody", &C::ProcessTHeadTBody)
          .boolean("ProcessCellsWidth", &C::ProcessCellsWidth)
          .boolean("UseColTagForCellsWidth", &C::UseColTagForCellsWidth)
          .boolean("ProcessTableWidth", &C::ProcessTableWidth)
          .boolean("ProcessValign", &C::ProcessValign)
          .boolean("CSSValign", &C::CSSValign)
          .boolean("ProcessBgColor", &C::ProcessBgColor)
          .boolean("ProcessRowsHeight", &C::ProcessRowsHeight)
          .boolean("DontUseDecimalsPercents", nullptr, &C::SetDontUseDecimalsPercents)
          .boolean("NoDecimalsPercentsTable", &C::NoDecimalsPercentsTable)
          .boolean("NoDecimalsPercentsCells", &C::NoDecimalsPercentsCells)
          .boolean("UseStyledBgColor", &C::UseStyledBgColor)
          .boolean("RestrictWidthTo100percents", &C::RestrictWidthTo100percents)
          .boolean("CalculateWidthRelativeToFullPageWidth", &C::CalculateWidthRelativeToFullPageWidth)
          .build();
  return info;
}

// Sets twelve flags to v: the processing of cells, borders, margin, alignment, head and body,
// widths, vertical alignment, background and row heights. The CSS and custom border choices, the
// numeric values and the percent flags are left as they are.
void TTableClearingParams::SetAll(bool v) {
  ProcessCellpadding = ProcessCellspacing = ProcessBorder = ProcessBordercolor = v;
  ProcessLeftMargin = TableAlignment = ProcessTHeadTBody = ProcessCellsWidth = v;
  ProcessTableWidth = ProcessValign = ProcessBgColor = ProcessRowsHeight = v;
}

const ClassInfo& TBodyClearingParams::StaticClassInfo() {
  using C = TBodyClearingParams;
  static const ClassInfo info = ClassBuilder<C>("TBodyClearingParams", &Persistent::StaticClassInfo())
                                    .boolean("ConvertPageMargins", &C::ConvertPageMargins)
                                    .boolean("UseColTagForOuterTable", &C::UseColTagForOuterTable)
                                    .boolean("NoDecimalsPercents", &C::NoDecimalsPercents)
                                    .boolean("SpecifyBackground", &C::SpecifyBackground)
                                    .boolean("CustomBackground", &C::CustomBackground)
                                    .integer("BgColorRGB", &C::BgColorRGB)
                                    .boolean("SpecifyTextColor", &C::SpecifyTextColor)
                                    .boolean("CustomTextColor", &C::CustomTextColor)
                                    .integer("TextColorRGB", &C::TextColorRGB)
                                    .boolean("SkipFirstPage", &C::SkipFirstPage)
                                    .boolean("SkipFirstTOC", &C::SkipFirstTOC)
                                    .build();
  return info;
}

// Only the two Specify flags follow v; the custom colour choices, their values and the margin,
// column, percent and skip flags are left alone.
void TBodyClearingParams::SetAll(bool v) { SpecifyBackground = SpecifyTextColor = v; }

const ClassInfo& TFrameClearingParams::StaticClassInfo() {
  using C = TFrameClearingParams;
  static const ClassInfo info = ClassBuilder<C>("TFrameClearingParams", &Persistent::StaticClassInfo())
                                    .boolean("ConvertTextBoxes", &C::ConvertTextBoxes)
                                    .boolean("ConvertHeaderFooter", &C::ConvertHeaderFooter)
                                    .boolean("OmitHeaderFooterStyle", &C::OmitHeaderFooterStyle)
                                    .boolean("UseDivs", &C::UseDivs)
                                    .boolean("UseHeight", &C::UseHeight)
                                    .boolean("UseAutoHeight", &C::UseAutoHeight)
                                    .boolean("UseWidth", &C::UseWidth)
                                    .boolean("UseAutoWidth", &C::UseAutoWidth)
                                    .boolean("UsePosition", &C::UsePosition)
                                    .boolean("UseBorders", &C::UseBorders)
                                    .boolean("UseMargins", &C::UseMargins)
                                    .boolean("UsePadding", &C::UsePadding)
                                    .boolean("UseBgColor", &C::UseBgColor)
                                    .build();
  return info;
}

// Sets the ten Use flags to v; ConvertTextBoxes, ConvertHeaderFooter and OmitHeaderFooterStyle are
// left as they are.
void TFrameClearingParams::SetAll(bool v) {
  UseDivs = UseHeight = UseAutoHeight = UseWidth = UseAutoWidth = v;
  UsePosition = UseBorders = UseMargins = UsePadding = UseBgColor = v;
}

const ClassInfo& TXMLOpt::StaticClassInfo() {
  using C = TXMLOpt;
  static const ClassInfo info = ClassBuilder<C>("TXMLOpt", &Persistent::StaticClassInfo())
                                    .boolean("DontInsertXMLDeclaration", &C::DontInsertXMLDeclaration)
                                    .boolean("DontUseCDATA", &C::DontUseCDATA)
                                    .build();
  return info;
}

}  // namespace brv
