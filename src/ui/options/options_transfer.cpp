// Option values to controls and back. Most options are one check box each (the table in
// BuildBoolBindings, "not" marking a box that shows the negation); the rest are converted
// page by page below, with the conversions of option_convert.h.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <Qsci/qsciscintilla.h>

#include "options/html_template.h"
#include "services/codepages.h"
#include "ui/common/codepage_combo.h"
#include "ui/common/qt_text.h"
#include "ui/options/editors/search_replace_frame.h"
#include "ui/options/mso_encodings.h"
#include "ui/options/option_widgets.h"
#include "ui/options/options_dialog.h"

namespace brv {

// Turns a member path into a captureless lambda that returns a reference to that member of a TOpt.
// The same accessor therefore serves both for reading when loading and for assigning when storing.
// Because the argument is pasted after "o.", nested paths such as ParaClear.AutoWrap work too.
#define BRV_FIELD(expr) [](TOpt& o) -> bool& { return o.expr; }

// Fills bool_bindings_ with one entry per check box or radio button: the control, the accessor for
// its option and a negate flag. OptionsToControls and ControlsToOptions both only loop over this
// list, so a box added here is loaded and stored with no other change. If the list has not been
// built, none of these boxes is touched either way. When negate is true the box shows the opposite
// of the field: for example, InsertGenMeta true leaves cbNoGenerator unchecked.
void TQuadel::BuildBoolBindings() {
  bool_bindings_ = {
      // General
      {cbRenameParts, BRV_FIELD(RenameParts), false},
      {cbOverwriteWithoutPrompting, BRV_FIELD(OverwriteWithoutPrompt), false},
      {cbMakeHTMLCompatible, BRV_FIELD(PreserveHTMLCompatibility), false},
      {cbBrowse_[0], BRV_FIELD(BrowseResult), false},
      // Images
      {cbSpecifyImagesFolder, BRV_FIELD(SeparateImagesFolder), false},
      {cbAppendFolderToImgName, BRV_FIELD(AppendFolderToImgName), false},
      {cbUseImgWidthHeight, BRV_FIELD(UseImgWidthHeight), false},
      {cbResizeImages, BRV_FIELD(ResizeImages), false},
      {cbSetImgAlt, BRV_FIELD(SetImgAlt), false},
      {cbSetImgBorder, BRV_FIELD(SetImgBorder), false},
      {cbInsertBrTagAroundImg, BRV_FIELD(InsertBrAroundImgTag), false},
      {cbProcessFloatingImages, BRV_FIELD(ConvertFloatingPictures), false},
      {cbCustomImageFilenames, BRV_FIELD(CustomImageFilenames), false},
      {cbAlternativeImgSavingMethod, BRV_FIELD(AlternativeImageSavingMethod), false},
      {cbScaleBefore, BRV_FIELD(ScaleImagesBefore), false},
      {cbTranslitFolderName, BRV_FIELD(TranslitImagesFolder), false},
      // Meta Tags
      {cbNoGenerator, BRV_FIELD(InsertGenMeta), true},
      {cbDontUseFilenameAsTitle, BRV_FIELD(DontUseFilenameAsTitle), false},
      // CSS
      {cbDontIncludeStylesInCSS, BRV_FIELD(DontIncludeStyles), false},
      {cbUseInlineStyles, BRV_FIELD(InlineStylesEverwhere), false},
      {cbDefineHeadingsInline, BRV_FIELD(InlineHeadingsStyle), false},
      {cbDefineDefaultInline, BRV_FIELD(InlineDefaultStyle), false},
      {cbIncludeCSS, BRV_FIELD(IncludeCSSFiles), false},
      {cbIncludeCSSLink, BRV_FIELD(IncludeLinksToCSSFiles), false},
      // Advanced
      {cbUseJavaScript, BRV_FIELD(UseJavaScript), false},
      {cbUpdateFields, BRV_FIELD(UpdateFields), false},
      {cbDeleteWastedBookmarks, BRV_FIELD(DeleteWastedBookmarks), false},
      {cbDeleteBrokenHyperlinks, BRV_FIELD(DeleteBrokenHyperlinks), false},
      {cbUseHyperlinks, BRV_FIELD(UseHyperlinks), false},
      {cbDetectHyperlinks, BRV_FIELD(DetectHyperlinks), false},
      {cbRejectTrackedChanges, BRV_FIELD(RejectTrackedChanges), false},
      {cbDontPreserveClipboard, BRV_FIELD(DontPreserveClipboard), false},
      // HTML Code
      {cbNoEndTags, BRV_FIELD(OmitOptEndTags), false},
      {cbIndentHTMLCode, BRV_FIELD(IndentHTMLCode), false},
      {cbIndentContentOf_P_LI, BRV_FIELD(IndentContentOfPLI), false},
      {cbAllowQuot, BRV_FIELD(AllowQuotes), false},
      {cbNoLF, BRV_FIELD(NoCrLf), false},
      {cbUppercaseTags, BRV_FIELD(UpperCaseTagNames), false},
      {cbNoAttrQuotes, BRV_FIELD(NoAttrQuotes), false},
      {cbNoSpacesCSS, BRV_FIELD(SpacesInInlineStyles), true},
      {cbEscapeCharsCSS, BRV_FIELD(EscapeCharsCSS), false},
      {cbUseNumericEntities, BRV_FIELD(UseNumericEntities), false},
      {cbMultAsOneSpace, BRV_FIELD(SecondSpaceAsNBSP), true},
      {cbTabAsSpace, BRV_FIELD(TabAsSpace), false},
      {cbPreserveTabsDistance, BRV_FIELD(PreserveTabHorizontalDistance), false},
      {cbCommentScriptStyle, BRV_FIELD(CommentStyleScript), false},
      {cbWrapCode, BRV_FIELD(ParaClear.AutoWrap), false},
      {cbSpecialCharsCheck, BRV_FIELD(NoSpecialCharactersInSymbolFont), true},
      // Font attr
      {cbBold, BRV_FIELD(FontClear.ProcessBold), false},
      {cbItalic, BRV_FIELD(FontClear.ProcessItalic), false},
      {cbUnderline, BRV_FIELD(FontClear.ProcessUnderline), false},
      {cbUnderlineColorStyle, BRV_FIELD(FontClear.ProcessUnderlineColorStyle), false},
      {cbSize, BRV_FIELD(FontClear.ProcessSize), false},
      {cbColor, BRV_FIELD(FontClear.ProcessColor), false},
      {cbBackgroundColor, BRV_FIELD(FontClear.ProcessBackgroundColor), false},
      {cbSubscript, BRV_FIELD(FontClear.ProcessSubscript), false},
      {cbSuperscript, BRV_FIELD(FontClear.ProcessSuperscript), false},
      {cbStrike, BRV_FIELD(FontClear.ProcessStrike), false},
      {cbSmallCaps, BRV_FIELD(FontClear.ProcessSmallCaps), false},
      {cbName, BRV_FIELD(FontClear.ProcessName), false},
      {cbRise, BRV_FIELD(FontClear.ProcessRise), false},
      {cbScaling, BRV_FIELD(FontClear.ProcessScaling), false},
      {cbSpacing, BRV_FIELD(FontClear.ProcessSpacing), false},
      {cbLinkColor, BRV_FIELD(FontClear.ProcessLinkColor), false},
      {cbUseStrongInsteadOfBold, BRV_FIELD(FontClear.UseStrongInsteadOfBold), false},
      {cbUseEmInsteadOfItalic, BRV_FIELD(FontClear.UseEmInsteadOfItalic), false},
      // Paragraph attr
      {cbAlignment, BRV_FIELD(ParaClear.ProcessAlignment), false},
      {cbIndent, BRV_FIELD(ParaClear.ProcessFirstLineIndent), false},
      {cbLeftIndent, BRV_FIELD(ParaClear.ProcessLeftIndent), false},
      {cbRightIndent, BRV_FIELD(ParaClear.ProcessRightIndent), false},
      {cbSpaceBefore, BRV_FIELD(ParaClear.ProcessSpaceBefore), false},
      {cbSpaceAfter, BRV_FIELD(ParaClear.ProcessSpaceAfter), false},
      {cbPageBreak, BRV_FIELD(ParaClear.ProcessPageBreakBefore), false},
      {cbLineSpacing, BRV_FIELD(ParaClear.ProcessLineSpacing), false},
      {cbColumns, BRV_FIELD(ParaClear.ProcessTextColumns), false},
      {cbTableColumns, BRV_FIELD(ParaClear.TableTextColumns), false},
      {cbClass, BRV_FIELD(ParaClear.ProcessClass), false},
      {cbZeroMarginsForEmptyPars, BRV_FIELD(ParaClear.ZeroMarginsForEmptyPars), false},
      {cbDowngradeHeadings, BRV_FIELD(ParaClear.DowngradeHeadings), false},
      {cbDontMergeFontParamsWithP, BRV_FIELD(ParaClear.DontMergeFontParamsWithP), false},
      {cbRecognizeDerivedHeadings, BRV_FIELD(ParaClear.RecognizeStylesDerivedFromHeadings), false},
      // List attr
      {cbOmitMiddleLI, BRV_FIELD(ParaClear.OmitMiddleLI), false},
      {cbDontUseSinglePinLI, BRV_FIELD(ParaClear.DontUseSinglePinLI), false},
      {cbOmitPaddingLeftMarginLeft, BRV_FIELD(ParaClear.OmitPaddingLeftMarginLeftForLI), false},
      {cbDontEncloseHeadingsInto_OL_LI, BRV_FIELD(ParaClear.DontEncloseHeadingsInto_OL_LI), false},
      {cbDontIncludeListStylesToCSS, BRV_FIELD(ParaClear.DontIncludeListStylesToCSS), false},
      {cbMergeAttributesWithLI, BRV_FIELD(ParaClear.MergeAttributesWithLI), false},
      {cbDontMergeSubsequentItemsForOL, BRV_FIELD(ParaClear.DontMergeSubsequentItemsForOL), false},
      // Table attr
      {cbCellpadding, BRV_FIELD(TableClear.ProcessCellpadding), false},
      {cbUseCellPaddingValue, BRV_FIELD(TableClear.UseMiscPaggingValue), false},
      {cbCellspacing, BRV_FIELD(TableClear.ProcessCellspacing), false},
      {cbBorder, BRV_FIELD(TableClear.ProcessBorder), false},
      {cbBorderColor, BRV_FIELD(TableClear.ProcessBordercolor), false},
      {cbUseBorderValues, BRV_FIELD(TableClear.UseMiscBorders), false},
      {cbAlwaysUseCustomBorders, BRV_FIELD(TableClear.AlwaysUseMiscBorders), false},
      {cbLeftMargin, BRV_FIELD(TableClear.ProcessLeftMargin), false},
      {cbTableAlignment, BRV_FIELD(TableClear.TableAlignment), false},
      {cbCSSTableAlignment, BRV_FIELD(TableClear.CSSTableAlignment), false},
      {cbTHeadTBody, BRV_FIELD(TableClear.ProcessTHeadTBody), false},
      {cbCellsWidth, BRV_FIELD(TableClear.ProcessCellsWidth), false},
      {cbColTagForCells, BRV_FIELD(TableClear.UseColTagForCellsWidth), false},
      {cbNoDecimalsPercentsForCells, BRV_FIELD(TableClear.NoDecimalsPercentsCells), false},
      {cbTableWidth, BRV_FIELD(TableClear.ProcessTableWidth), false},
      {cbRestrictTableWidthTo100Perents, BRV_FIELD(TableClear.RestrictWidthTo100percents), false},
      {cbCalcTableWidthRelativeToFullPage, BRV_FIELD(TableClear.CalculateWidthRelativeToFullPageWidth), false},
      {cbNoDecimalsPercentsForTable, BRV_FIELD(TableClear.NoDecimalsPercentsTable), false},
      {cbValign, BRV_FIELD(TableClear.ProcessValign), false},
      {cbCSSVAlign, BRV_FIELD(TableClear.CSSValign), false},
      {cbBgColor, BRV_FIELD(TableClear.ProcessBgColor), false},
      {cbCSSBgColor, BRV_FIELD(TableClear.UseStyledBgColor), false},
      {cbRowHeight, BRV_FIELD(TableClear.ProcessRowsHeight), false},
      // Text Boxes
      {cbDivHeight, BRV_FIELD(FrameClear.UseHeight), false},
      {cbDivAutoHeight, BRV_FIELD(FrameClear.UseAutoHeight), false},
      {cbDivWidth, BRV_FIELD(FrameClear.UseWidth), false},
      {cbDivAutoWidth, BRV_FIELD(FrameClear.UseAutoWidth), false},
      {cbDivPosition, BRV_FIELD(FrameClear.UsePosition), false},
      {cbDivBorders, BRV_FIELD(FrameClear.UseBorders), false},
      {cbDivMargins, BRV_FIELD(FrameClear.UseMargins), false},
      {cbDivPadding, BRV_FIELD(FrameClear.UsePadding), false},
      {cbDivBgColor, BRV_FIELD(FrameClear.UseBgColor), false},
      {cbConvertTextBoxes, BRV_FIELD(FrameClear.ConvertTextBoxes), false},
      {cbConvertHeaderFooter, BRV_FIELD(FrameClear.ConvertHeaderFooter), false},
      {cbOmitHeaderFooterStyles, BRV_FIELD(FrameClear.OmitHeaderFooterStyle), false},
      // Body && Footer
      {cbSkipFootnotes, BRV_FIELD(ProcessFootnotes), true},
      {cbSkipFootnoteMarks, BRV_FIELD(SaveFootnoteMarks), true},
      {cbNoFootnoteFormatting, BRV_FIELD(NoFootnoteFormatting), false},
      {cbFootnotesOptions, BRV_FIELD(UseAdvancedFootnoteOptions), false},
      {cbSkipEndnotes, BRV_FIELD(ProcessEndnotes), true},
      {cbSkipEndnoteMarks, BRV_FIELD(SaveEndnoteMarks), true},
      {cbNoEndnoteFormatting, BRV_FIELD(NoEndnoteFormatting), false},
      {cbEndnotesOptions, BRV_FIELD(UseAdvancedEndnoteOptions), false},
      {cbConvertPageMargins, BRV_FIELD(BodyClear.ConvertPageMargins), false},
      {cbColTagForOuterTable, BRV_FIELD(BodyClear.UseColTagForOuterTable), false},
      {cbNoDecimalsFracForOuterTable, BRV_FIELD(BodyClear.NoDecimalsPercents), false},
      {cbSkipFirstPage, BRV_FIELD(BodyClear.SkipFirstPage), false},
      {cbSkipFirstTOC, BRV_FIELD(BodyClear.SkipFirstTOC), false},
      {rbSpecifyColor, BRV_FIELD(BodyClear.CustomTextColor), false},
      {rbReadColorFromDocProp, BRV_FIELD(BodyClear.CustomTextColor), true},
      {rbSpecifyBgcolor, BRV_FIELD(BodyClear.CustomBackground), false},
      {rbReadBgcolorFromDocProp, BRV_FIELD(BodyClear.CustomBackground), true},
      // HTML Template
      {cbSkipHead, BRV_FIELD(HTMLTemplate.SkipHead), false},
      {cbReportAllErrors, BRV_FIELD(HTMLTemplate.ReportAllParsingErrors), false},
      // XML && Charset && PG
      {cbDontInsertXMLDeclaration, BRV_FIELD(XMLOpt.DontInsertXMLDeclaration), false},
      {cbDontUseCDATA, BRV_FIELD(XMLOpt.DontUseCDATA), false},
      {cbUseSpanInsteadOfRuby, BRV_FIELD(RubyClear.UseSpan), false},
      {cbRubyFontSize, BRV_FIELD(RubyClear.UseFontSize), false},
      {cbHiddenParenthesis, BRV_FIELD(RubyClear.UseRpTag), false},
      {cbAlwaysUseRb, BRV_FIELD(RubyClear.UseRbTag), false},
  };
}

#undef BRV_FIELD

// Asks LoadSpin for the value to show within the spin box's own minimum and maximum, and shows it.
// It also remembers the whole SpinValue per spin box so that StoreSpinValue can later combine it
// with the edited number.
void TQuadel::LoadSpinValue(QSpinBox* spin, int32_t value) {
  const SpinValue v = LoadSpin(value, spin->minimum(), spin->maximum());
  spin->setValue(v.shown);
  // Keyed by the spin box pointer, so loading the same box again replaces its entry; spins_ holds
  // at most one entry per box.
  for (SpinBinding& b : spins_)
    if (b.spin == spin) {
      b.value = v;
      return;
    }
  spins_.push_back({spin, v});
}

// Gives StoreSpin the SpinValue saved at load time together with the number now shown. A spin box
// that was never loaded through LoadSpinValue has no entry and yields its shown value unchanged.
int32_t TQuadel::StoreSpinValue(QSpinBox* spin) const {
  for (const SpinBinding& b : spins_)
    if (b.spin == spin) return StoreSpin(b.value, spin->value());
  return spin->value();
}

namespace {

// Puts a CheckedItem onto a check box and the combo box that goes with it; the Advanced and
// General pages use such pairs.
void SetCheckedItem(QCheckBox* box, QComboBox* list, CheckedItem c) {
  box->setChecked(c.checked);
  list->setCurrentIndex(c.index);
}

// Reads a check box and combo pair back. An empty selection (currentIndex of -1) is turned into
// item 0, so the conversion functions never receive a negative index.
CheckedItem GetCheckedItem(const QCheckBox* box, const QComboBox* list) {
  return {box->isChecked(), std::max(0, list->currentIndex())};
}

}  // namespace

// Shows opt in every page's controls. opt is taken by non-const reference because the bool
// accessors and MetaTags.GetTag hand out mutable references. result_info is null when several
// items are selected; directory_mode then decides whether folder options apply. first_load gates
// setup that must happen only once per dialog, such as captions, the save-result edit and the
// enabling of the directory group.
void TQuadel::OptionsToControls(TOpt& opt, TResultInfo* result_info, bool directory_mode, bool first_load) {
  frmSearchReplaceEditor->LoadRules(opt.ReplacementRules);

  // Batch page: folder processing is set up once, for the caller's kind of item.
  if (batch_shown_) {
    // Captions and the enabled state of the directory group are set only on the first load. Later
    // loads of another option set keep the enabling decided by that first call.
    if (first_load) {
      for (int i = 0; i < 3; ++i)
        rgConfirmationSettings->SetItemText(i, Q(GetConfirmationLevelCaption(static_cast<TConfirmationLevel>(i))));
      // A single item decides by itself: result_info with IsFolder true enables the group even
      // when directory_mode is false. Only when result_info is null does directory_mode apply.
      const bool folders = result_info ? result_info->IsFolder : directory_mode;
      gbDirectoryOptions->setEnabled(folders);
    }
    rgConfirmationSettings->SetItemIndex(static_cast<int>(opt.ConfirmationLevel));
    // Directory fields are loaded only while the group is enabled. ControlsToOptions applies the
    // same test, so with the group disabled, opt's folder values pass through unchanged in both
    // directions.
    if (gbDirectoryOptions->isEnabled()) {
      cbIncludeSubfolders->setChecked(opt.ProcessSubFolders);
      cbPreserveDirStructure->setChecked(opt.PreserveDirStructure);
      edFileMask->setText(Q(opt.FileMask));
      edExcludeFiles->setText(Q(opt.ExcludeFiles));
      edOutputExtension->setText(Q(opt.OutputExtension));
    }
    edPassword->setText(Q(opt.DocumentPassword));
    edUnprotectPassword->setText(Q(opt.UnprotectPassword));
    cbUseRelativePaths->setChecked(opt.UseRelativePaths);
    cbSkipFormatChecking->setChecked(opt.SkipFormatChecking);
    cbSpecifyEncodingForInputDocs->setChecked(opt.SpecifyInputEncoding);
    cbxInputEncoding->setCurrentIndex(IndexOfMsoEncoding(opt.InputEncoding, cbxInputEncoding));
  }
  // Runs before the browser check boxes are set below, and those only become checked if they are
  // enabled at that moment.
  if (first_load) UpdateBrowseHints();
  LoadBrowserPaths();

  // A single item shows its result file name in an editable field. Several items show a read-only,
  // disabled placeholder instead, and the browse button is only enabled for a single item.
  if (first_load) {
    if (result_info) {
      edSaveResultTo->setText(Q(result_info->GetResultFileName()));
      edSaveResultTo->setReadOnly(false);
      edSaveResultTo->setEnabled(true);
    } else {
      edSaveResultTo->setText(tr("(Multiple items selected)"));
      edSaveResultTo->setReadOnly(true);
      edSaveResultTo->setEnabled(false);
    }
    cbBrowse->setEnabled(result_info != nullptr);
  }

  // The check state is field XOR negate. For example, SpacesInInlineStyles true with negate true
  // leaves cbNoSpacesCSS unchecked. For the two radio pairs, one button of each pair is checked
  // and the other is not.
  for (const BoolBinding& b : bool_bindings_) b.box->setChecked(b.field(opt) != b.negate);

  // This box is only set here. ControlsToOptions reads RejectTrackedChanges back through the
  // cbRejectTrackedChanges entry in the bindings alone.
  cbAcceptTrackedChanges->setChecked(!opt.RejectTrackedChanges);

  // General
  cbxOutputFormat->setCurrentIndex(ClampIndex(static_cast<int>(opt.OutputFormat), cbxOutputFormat->count()));
  // The splitting level becomes a check state plus a combo index through SplittingLevelToControls;
  // the store side undoes this with SplittingLevelFromControls.
  SetCheckedItem(cbSplitDoc, cbSplittingLevel, SplittingLevelToControls(opt.SplittingLevel));
  // Bits 1 to 5 of BrowseResultIn map to cbBrowse_[1] to cbBrowse_[5]; index 0 is bound to
  // BrowseResult in the table instead. For example, BrowseResultIn 6 (bits 1 and 2) checks boxes 1
  // and 2, but only if they are enabled; a disabled box is always cleared.
  for (int b = 1; b < 6; ++b)
    cbBrowse_[static_cast<size_t>(b)]->setChecked(cbBrowse_[static_cast<size_t>(b)]->isEnabled() &&
                                                   (opt.BrowseResultIn & (1u << b)) != 0);

  // Images
  cgbSaveImages->setChecked(!opt.DontSaveImages);
  cbxImageFormat->setCurrentIndex(ClampIndex(static_cast<int>(opt.OutputImageType), cbxImageFormat->count()));
  cbxJPEGQual->setCurrentIndex(JpegQualityToItem(opt.JPEGQuality));
  edImagesFolder->setText(Q(opt.ImagesFolder));
  rbUseWidthFromWord->setChecked(opt.GetImageSizeFromWord);
  rbUseWidthFromImage->setChecked(!opt.GetImageSizeFromWord);
  // Each button is compared with one scaling method. On storing, anything other than a checked
  // rbCustomScaling becomes imsAsInWord.
  rbImagesWordSize->setChecked(opt.ImagesScalingMethod == TImagesScalingMethod::imsAsInWord);
  rbCustomScaling->setChecked(opt.ImagesScalingMethod == TImagesScalingMethod::imsCustom);
  LoadSpinValue(seScaling, opt.ScalingValue);
  rbSizeRelWord->setChecked(opt.ScaleRelativeToWordSize);
  rbSizeRelImage->setChecked(!opt.ScaleRelativeToWordSize);
  cbxAltValue->setCurrentIndex(ClampIndex(static_cast<int>(opt.UseAltText), cbxAltValue->count()));
  cbxAltValue2->setCurrentIndex(ClampIndex(static_cast<int>(opt.UseAltText2), cbxAltValue2->count()));
  ImageFilenamePattern = opt.CustomImageFilenamePattern;
  LoadSpinValue(seScaleBefore, opt.ScalingValueBefore);

  // Meta tags 0..4: the mark always, the text on a first load or when the template replaces it.
  for (int i = 0; i < 5; ++i) {
    TMetaTag& tag = opt.MetaTags.GetTag(i);
    cbMeta[static_cast<size_t>(i)]->setChecked(tag.Replace);
    // The check mark is always loaded. The text is replaced only on a first load or when the tag
    // replaces its value; otherwise the edit keeps what it showed before. On storing, the edit
    // text becomes the outer value and the document value is emptied.
    if (first_load || tag.Replace) leMeta[static_cast<size_t>(i)]->setText(Q(tag.GetEffectiveValue()));
  }
  // On storing, anything other than rbTitleFilename being checked is saved as tsDocTitle.
  rbTitleTitle->setChecked(opt.TitleTagSource == TTitleSource::tsDocTitle);
  rbTitleFilename->setChecked(opt.TitleTagSource == TTitleSource::tsDocFilename);

  // CSS
  rgStylesheetLocation->SetItemIndex(opt.ExternalCSS ? 1 : 0);
  edIncludeCSS->setText(Q(opt.IncludedCSSFiles.DelimitedText(u';', u'"')));
  edIncludeCSSLink->setText(Q(opt.IncludeLinkToCSSFiles.DelimitedText(u';', u'"')));

  // Advanced
  SetCheckedItem(cbOptimizeForBrowser, cbxTargetBrowser, TargetBrowserToControls(opt.TargetBrowser));
  // The same check box and combo scheme as the browser pair, converted through
  // ReplaceDocExtToControls and, on storing, ReplaceDocExtFromControls.
  SetCheckedItem(cbReplaceDocExt, cbxNewExt, ReplaceDocExtToControls(opt.ReplaceBrenvoltaInLinks));
  JavaScriptFields.Assign(opt.JavaScriptFields);
  PartFilenamePattern = opt.DefaultFilenamePattern;
  IgnoreFilenameMarkers = opt.IgnoreFilenameMarkers;
  // Fills the dialog's Commands list from opt; ControlsToOptions copies that list back item by
  // item.
  LoadCommands(opt);

  // HTML Code
  LoadSpinValue(seIndentNumber, opt.IndentNumber);
  // Goes through LoadSpinValue like every other spin box, so that StoreSpinValue can pair the
  // shown number with the loaded one.
  LoadSpinValue(seWrapAmount, opt.ParaClear.WrapThreshold);
  edSpecialCharsFont->setText(Q(opt.SpecialCharsFont));

  // Paragraph attr: the button whose tag is the value.
  const int empty = static_cast<int>(opt.ParaClear.EmptyParagraphOptions);
  // The index in this array is the TEmptyParagraphOptions value. For example, value 2 checks
  // rbReplaceWithOneBr.
  QRadioButton* empties[4] = {rbLeaveAsIs, rbReplacePWithBr, rbReplaceWithOneBr, rbOmitCompletely};
  // Qt does not let the checked button of an auto-exclusive group be unchecked by
  // setChecked(false). Exclusivity is therefore switched off so that every button can be set
  // explicitly, and an out-of-range value leaves none of them checked. It is switched back on
  // afterwards.
  for (int i = 0; i < 4; ++i) empties[i]->setAutoExclusive(false);
  for (int i = 0; i < 4; ++i) empties[i]->setChecked(i == empty);
  for (int i = 0; i < 4; ++i) empties[i]->setAutoExclusive(true);

  // Table attr
  LoadSpinValue(seCellPaddingValue, opt.TableClear.CellPaddingValue);
  LoadSpinValue(seBorderWidth, opt.TableClear.BorderWidth);
  ccbBorderColor->SetValue(opt.TableClear.BorderColor);
  // Called once every table value above is in place, so it works from the final check states and
  // values.
  UpdateAllAttrBoxes();

  // Text Boxes
  gbDivAttr->setChecked(opt.FrameClear.UseDivs);

  // Body && Footer
  cgbDefaultColorBody->setChecked(opt.BodyClear.SpecifyTextColor);
  cbxTextColor->SetValue(opt.BodyClear.TextColorRGB);
  cgbBackground->setChecked(opt.BodyClear.SpecifyBackground);
  cbxBackgroundColor->SetValue(opt.BodyClear.BgColorRGB);
  FootnoteOptions->Assign(opt.AdvancedFootnoteOptions());
  EndnoteOptions->Assign(opt.AdvancedEndnoteOptions());

  // HTML Template
  ShowTemplateFragments(opt);

  // XML && Charset && PG
  cbxOutputFormat2->setCurrentIndex(cbxOutputFormat->currentIndex());
  // The encoding is chosen through SelectOutputEncoding rather than set by index directly.
  SelectOutputEncoding(opt.OutputEncoding);

  // The change handlers run by hand once, after every control holds its loaded value, so that
  // whatever depends on those values starts from the complete state.
  cbSkipHeadClick();
  cbxOutputFormatChange();
  cbxOutputEncodingChange(false);
}

// Writes every control back into opt, largely mirroring OptionsToControls. The search-replace
// rules and the shown command are saved first. The bool bindings are written before the per-page
// fields, and the batch page is handled last.
void TQuadel::ControlsToOptions(TOpt& opt) {
  frmSearchReplaceEditor->SaveRules(opt.ReplacementRules);
  // Called before Commands is copied into opt further down.
  StoreCommandShown();

  // The inverse of the load: the field becomes checked XOR negate. Both buttons of a radio pair
  // write the same field in table order, so the later entry is the one that stays.
  for (const BoolBinding& b : bool_bindings_) b.field(opt) = b.box->isChecked() != b.negate;

  // General
  opt.OutputFormat = static_cast<TOutputFormat>(std::max(0, cbxOutputFormat->currentIndex()));
  // Goes through GetCheckedItem, so a combo with no selection counts as item 0.
  opt.SplittingLevel = SplittingLevelFromControls(GetCheckedItem(cbSplitDoc, cbSplittingLevel));
  // Bits 1 to 5 are set only for boxes that are both checked and enabled. For example, checked
  // boxes 1 and 3 give 2 + 8 = 10.
  TTargetBrowsers browsers = 0;
  for (int b = 1; b < 6; ++b) {
    const QCheckBox* box = cbBrowse_[static_cast<size_t>(b)];
    if (box->isChecked() && box->isEnabled()) browsers |= 1u << b;
  }
  opt.BrowseResultIn = browsers;

  // Images
  opt.DontSaveImages = !cgbSaveImages->isChecked();
  // std::max(0, …) turns "no selection" (-1) into the first enum value, here and in the combo
  // reads below.
  opt.OutputImageType = static_cast<TOutputImageType>(std::max(0, cbxImageFormat->currentIndex()));
  opt.JPEGQuality = JpegQualityFromItem(std::max(0, cbxJPEGQual->currentIndex()));
  opt.ImagesFolder = U(edImagesFolder->text());
  opt.GetImageSizeFromWord = rbUseWidthFromWord->isChecked();
  // Only rbCustomScaling is read; any other state stores imsAsInWord.
  opt.ImagesScalingMethod = rbCustomScaling->isChecked() ? TImagesScalingMethod::imsCustom : TImagesScalingMethod::imsAsInWord;
  opt.ScalingValue = StoreSpinValue(seScaling);
  opt.ScaleRelativeToWordSize = rbSizeRelWord->isChecked();
  opt.UseAltText = static_cast<TAltText>(std::max(0, cbxAltValue->currentIndex()));
  opt.UseAltText2 = static_cast<TAltText>(std::max(0, cbxAltValue2->currentIndex()));
  opt.CustomImageFilenamePattern = ImageFilenamePattern;
  opt.ScalingValueBefore = StoreSpinValue(seScaleBefore);

  // Meta tags
  for (int i = 0; i < 5; ++i) {
    TMetaTag& tag = opt.MetaTags.GetTag(i);
    tag.Replace = cbMeta[static_cast<size_t>(i)]->isChecked();
    // The edit text becomes the outer value, and the document value is emptied.
    tag.SetOuterValue(U(leMeta[static_cast<size_t>(i)]->text()));
    tag.SetDocumentValue(u"");
  }
  opt.TitleTagSource = rbTitleFilename->isChecked() ? TTitleSource::tsDocFilename : TTitleSource::tsDocTitle;

  // CSS
  opt.ExternalCSS = rgStylesheetLocation->ItemIndex() == 1;
  opt.IncludedCSSFiles.SetDelimitedText(U(edIncludeCSS->text()), u';', u'"');
  opt.IncludeLinkToCSSFiles.SetDelimitedText(U(edIncludeCSSLink->text()), u';', u'"');

  // Advanced
  opt.TargetBrowser = TargetBrowserFromControls(GetCheckedItem(cbOptimizeForBrowser, cbxTargetBrowser));
  // The combo index is clamped to 0 or more by GetCheckedItem before ReplaceDocExtFromControls
  // sees it.
  opt.ReplaceBrenvoltaInLinks = ReplaceDocExtFromControls(GetCheckedItem(cbReplaceDocExt, cbxNewExt));
  opt.JavaScriptFields.Assign(JavaScriptFields);
  // Called only after JavaScriptFields has been replaced with the dialog's copy.
  opt.UpdateJavaScriptFieldSet();
  opt.DefaultFilenamePattern = PartFilenamePattern;
  opt.IgnoreFilenameMarkers = IgnoreFilenameMarkers;
  // The old commands are dropped, and each dialog command is copied through Assign into a new
  // object owned by opt. Later edits in the dialog therefore do not reach the stored commands.
  opt.CommandsToExecute.Clear();
  for (size_t i = 0; i < Commands.Count(); ++i) {
    auto copy = std::make_unique<TCommandToExecute>();
    copy->Assign(*Commands.At(i));
    opt.CommandsToExecute.Add(std::move(copy));
  }

  // HTML Code
  opt.IndentNumber = StoreSpinValue(seIndentNumber);
  opt.ParaClear.WrapThreshold = StoreSpinValue(seWrapAmount);
  opt.SpecialCharsFont = U(edSpecialCharsFont->text());

  // Paragraph attr
  int empty = -1;
  // The same index-to-value mapping as on the load side.
  const QRadioButton* empties[4] = {rbLeaveAsIs, rbReplacePWithBr, rbReplaceWithOneBr, rbOmitCompletely};
  // The last checked button wins. If none is checked, empty stays -1, and that is the value cast
  // into the enum.
  for (int i = 0; i < 4; ++i)
    if (empties[i]->isChecked()) empty = i;
  opt.ParaClear.EmptyParagraphOptions = static_cast<TEmptyParagraphOptions>(empty);

  // Table attr
  opt.TableClear.CellPaddingValue = StoreSpinValue(seCellPaddingValue);
  opt.TableClear.BorderWidth = StoreSpinValue(seBorderWidth);
  opt.TableClear.BorderColor = ccbBorderColor->Value();

  // Text Boxes
  opt.FrameClear.UseDivs = gbDivAttr->isChecked();

  // Body && Footer
  opt.BodyClear.SpecifyTextColor = cgbDefaultColorBody->isChecked();
  opt.BodyClear.TextColorRGB = cbxTextColor->Value();
  opt.BodyClear.SpecifyBackground = cgbBackground->isChecked();
  opt.BodyClear.BgColorRGB = cbxBackgroundColor->Value();
  opt.AdvancedFootnoteOptions().Assign(*FootnoteOptions);
  opt.AdvancedEndnoteOptions().Assign(*EndnoteOptions);

  // HTML Template: the fragment being edited first, then every copy.
  StoreTemplateFragment();
  // Replaced wholesale: cleared, then filled with new fragments copied through Assign, each owned
  // by opt.
  auto& fragments = opt.HTMLTemplate.Templates;
  fragments.Clear();
  for (const auto& copy : Fragments) {
    auto fragment = std::make_unique<THTMLTemplateFragment>();
    fragment->Assign(*copy);
    fragments.Add(std::move(fragment));
  }

  // XML && Charset && PG
  const uint32_t encoding = CodePageOfItem(cbxOutputEncoding, cbxOutputEncoding->currentIndex());
  // If the loaded option held 0 and the combo still shows the system ANSI code page, 0 is stored
  // again. For example, with loaded 0 and system page 1252, choosing 1252 stores 0, while choosing
  // 65001 stores 65001.
  const bool still_system = loaded_encoding_ == 0 && encoding == static_cast<uint32_t>(SystemAnsiCodePage());
  opt.OutputEncoding = still_system ? 0 : encoding;

  // Batch, last: only what the page offers.
  if (batch_shown_) {
    // ItemIndex may be -1 when nothing is selected; the next line turns that into the first
    // confirmation level.
    const int level = rgConfirmationSettings->ItemIndex();
    opt.ConfirmationLevel = static_cast<TConfirmationLevel>(std::max(0, level));
    // Matches the load side: with the group disabled, opt's folder fields are left as they were.
    if (gbDirectoryOptions->isEnabled()) {
      opt.ProcessSubFolders = cbIncludeSubfolders->isChecked();
      opt.PreserveDirStructure = cbPreserveDirStructure->isChecked();
      opt.FileMask = U(edFileMask->text());
      opt.ExcludeFiles = U(edExcludeFiles->text());
      opt.OutputExtension = U(edOutputExtension->text());
    }
    opt.DocumentPassword = U(edPassword->text());
    opt.UnprotectPassword = U(edUnprotectPassword->text());
    opt.UseRelativePaths = cbUseRelativePaths->isChecked();
    opt.SkipFormatChecking = cbSkipFormatChecking->isChecked();
    opt.SpecifyInputEncoding = cbSpecifyEncodingForInputDocs->isChecked();
    // The combo index is turned back into an encoding by GetMsoEncodingAt, the counterpart of
    // IndexOfMsoEncoding used when loading.
    opt.InputEncoding = GetMsoEncodingAt(cbxInputEncoding->currentIndex(), cbxInputEncoding);
  } else {
    // Without the batch page, the confirmation level is always reset to clAskUser, whatever it was
    // when loaded; the other batch fields are left untouched.
    opt.ConfirmationLevel = TConfirmationLevel::clAskUser;
  }
}

}  // namespace brv
