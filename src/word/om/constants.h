/*
 * Defines Word object-model enumeration values as plain int32_t constants in namespace word::wd.
 * They are grouped under the enumeration each comes from, and the engine can take and compare the
 * exact numbers callers pass. Values within a group need not be contiguous: in WdUnits, wdTable is
 * 15 while wdCell is 12. WdFieldType is marked as holding only a selection of that enumeration, so
 * a field number outside it has no name here.
 */
#pragma once
// Word's enumeration values, by Word's numbers (the engine compares numbers).
#include <cstdint>

namespace word::wd {

// Larger than any other constant in this file. Compare it by equality, not by range.
inline constexpr int32_t wdUndefined = 9999999;
// Booleans in this model are -1 for true and 0 for false. A C++ true converted to int is 1, so it
// does not equal wdTrue. Test against wdFalse, or for non-zero, when a value may come from a C++
// bool.
inline constexpr int32_t wdTrue = -1;
inline constexpr int32_t wdFalse = 0;
// Kept as the model's signed number. Compare it by equality only.
inline constexpr int32_t wdColorAutomatic = -16777216;

// WdStoryType
inline constexpr int32_t wdMainTextStory = 1, wdFootnotesStory = 2, wdEndnotesStory = 3,
                         wdCommentsStory = 4, wdTextFrameStory = 5, wdEvenPagesHeaderStory = 6,
                         wdPrimaryHeaderStory = 7, wdEvenPagesFooterStory = 8,
                         wdPrimaryFooterStory = 9, wdFirstPageHeaderStory = 10,
                         wdFirstPageFooterStory = 11;
// WdUnits
inline constexpr int32_t wdCharacter = 1, wdWord = 2, wdSentence = 3, wdParagraph = 4, wdLine = 5,
                         wdStory = 6, wdRow = 10, wdCell = 12, wdTable = 15;
// WdCollapseDirection
inline constexpr int32_t wdCollapseEnd = 0, wdCollapseStart = 1;
// WdInformation
inline constexpr int32_t wdActiveEndAdjustedPageNumber = 1, wdActiveEndPageNumber = 3,
                         wdNumberOfPagesInDocument = 4, wdVerticalPositionRelativeToPage = 6,
                         wdWithInTable = 12, wdAtEndOfRowMarker = 31;
// WdHeaderFooterIndex
inline constexpr int32_t wdHeaderFooterPrimary = 1, wdHeaderFooterFirstPage = 2,
                         wdHeaderFooterEvenPages = 3;
// WdSaveOptions
inline constexpr int32_t wdSaveChanges = -1, wdDoNotSaveChanges = 0, wdPromptToSaveChanges = -2;
// WdSaveFormat
inline constexpr int32_t wdFormatDocument = 0, wdFormatTemplate = 1, wdFormatRTF = 6,
                         wdFormatHTML = 8, wdFormatFilteredHTML = 10, wdFormatXMLDocument = 12,
                         wdFormatXMLDocumentMacroEnabled = 13, wdFormatXMLTemplate = 14,
                         wdFormatXMLTemplateMacroEnabled = 15, wdFormatDocumentDefault = 16,
                         wdFormatOpenDocumentText = 23;
// WdDocumentType
inline constexpr int32_t wdTypeDocument = 0, wdTypeTemplate = 1;
// WdProtectionType
inline constexpr int32_t wdNoProtection = -1, wdAllowOnlyRevisions = 0, wdAllowOnlyComments = 1,
                         wdAllowOnlyFormFields = 2, wdAllowOnlyReading = 3;
// WdAlertLevel
inline constexpr int32_t wdAlertsAll = -1, wdAlertsMessageBox = -2, wdAlertsNone = 0;
// WdStatistic
inline constexpr int32_t wdStatisticWords = 0, wdStatisticLines = 1, wdStatisticPages = 2,
                         wdStatisticCharacters = 3, wdStatisticParagraphs = 4,
                         wdStatisticCharactersWithSpaces = 5;
// WdFieldType (selection)
inline constexpr int32_t wdFieldEmpty = -1, wdFieldRef = 3, wdFieldIndexEntry = 4,
                         wdFieldTOCEntry = 9, wdFieldRefDoc = 11, wdFieldSequence = 12,
                         wdFieldTOC = 13, wdFieldPage = 33, wdFieldFormula = 34,
                         wdFieldPageRef = 37, wdFieldExpression = 49, wdFieldLink = 56,
                         wdFieldEmbed = 58, wdFieldIncludePicture = 67, wdFieldIncludeText = 68,
                         wdFieldFormTextInput = 70, wdFieldFormCheckBox = 71, wdFieldFormDropDown = 83,
                         wdFieldNoteRef = 72, wdFieldTOAEntry = 74, wdFieldPrivate = 77,
                         wdFieldHyperlink = 88, wdFieldListNum = 90;
// WdLinkType
inline constexpr int32_t wdLinkTypeOLE = 0, wdLinkTypePicture = 1, wdLinkTypeText = 2,
                         wdLinkTypeReference = 3, wdLinkTypeInclude = 4, wdLinkTypeImport = 5,
                         wdLinkTypeDDE = 6, wdLinkTypeDDEAuto = 7;
// WdInlineShapeType
inline constexpr int32_t wdInlineShapeEmbeddedOLEObject = 1, wdInlineShapeLinkedOLEObject = 2,
                         wdInlineShapePicture = 3, wdInlineShapeLinkedPicture = 4,
                         wdInlineShapeHorizontalLine = 6, wdInlineShapeChart = 12,
                         wdInlineShapeSmartArt = 15;
// MsoShapeType
inline constexpr int32_t msoAutoShape = 1, msoChart = 3, msoGroup = 6, msoEmbeddedOLEObject = 7,
                         msoLine = 9, msoLinkedOLEObject = 10, msoLinkedPicture = 11,
                         msoPicture = 13, msoTextEffect = 15, msoTextBox = 17, msoCanvas = 20,
                         msoSmartArt = 24;
// The same -1/0 convention as wdTrue and wdFalse, so the same comparisons apply to values given in
// these terms.
inline constexpr int32_t msoTrue = -1, msoFalse = 0;
// WdRowHeightRule
inline constexpr int32_t wdRowHeightAuto = 0, wdRowHeightAtLeast = 1, wdRowHeightExactly = 2;
// WdCellVerticalAlignment
inline constexpr int32_t wdCellAlignVerticalTop = 0, wdCellAlignVerticalCenter = 1,
                         wdCellAlignVerticalBottom = 3;
// WdRowAlignment
inline constexpr int32_t wdAlignRowLeft = 0, wdAlignRowCenter = 1, wdAlignRowRight = 2;
// WdReadingOrder, WdTableDirection
inline constexpr int32_t wdReadingOrderRtl = 0, wdReadingOrderLtr = 1;
// WdReadingOrder and WdTableDirection share the numbers 0 for right-to-left and 1 for
// left-to-right, so a value from one can be passed to the other unchanged.
inline constexpr int32_t wdTableDirectionRtl = 0, wdTableDirectionLtr = 1;

}  // namespace word::wd
