#pragma once
// The conversion-options dialog: one TOpt on seventeen pages, conversion templates chosen,
// saved and deleted, and the edited values written back into the caller's options only
// when the user confirms and something was changed.
//
// Life of one call of ShowOptionsDialog: the dialog is made for a mode (which of "Convert",
// "OK" and "OK to all" shows, whether the Batch page exists), LoadParams fills every
// control from the current options (OptionsToControls) and selects the template the
// options came from, the dialog runs modally through the services, and after OK TakeBack
// stores the output name and the page and, when anything changed, writes every control
// into the options (ControlsToOptions). Every change of a control while not Loading marks
// the dialog modified (" *" in the caption) and detaches it from its template. What each
// page holds and how a value travels between option and control is in options_transfer.cpp;
// the rules between controls are in options_handlers.cpp; the pages are built in
// options_pages*.cpp.
#include <QDialog>
#include <QPointer>
#include <array>
#include <memory>
#include <vector>

#include "ui/common/brv_dialog.h"
#include "ui/options/agg_state.h"
#include "ui/options/option_convert.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QsciScintilla;

namespace brv {

class ColorBox;
class RadioGroup;
class TPopupWindow;
class TfmSearchReplace;
class THTMLTemplateFragment;
class IBrowserList;

// Pages, in the order of the navigation pane.
enum OptionsPage : int {
  pgGeneral, pgImages, pgMetaTags, pgCSS, pgAdvanced, pgHTMLCode, pgFontAttr, pgParagraphAttr,
  pgListAttr, pgTableAttr, pgTextBoxes, pgBody, pgTemplate, pgXML, pgBrowsers, pgSearchReplace,
  pgBatch, kOptionsPageCount
};

// Help topics of the pages, in page order.
int PageHelpContext(int page);
// Page captions as the navigation pane shows them ("Body && Footer": "&&" is one "&").
const char* PageCaption(int page);

class TQuadel : public BrvDialog {
  Q_OBJECT
 public:
  TQuadel(TAggrState* params, int mode, QWidget* owner = nullptr);
  ~TQuadel() override;

  // ---- Life cycle (the entry calls these in order) ----
  void LoadParams(TAggrState* params);
  void TakeBack();

  // ---- Transfer (options_transfer.cpp) ----
  void OptionsToControls(TOpt& opt, TResultInfo* result_info, bool directory_mode, bool first_load);
  void ControlsToOptions(TOpt& opt);

  // ---- State ----
  TAggrState* Params = nullptr;
  int Mode = 0;
  bool SelectionMode = false;
  bool Loading = false;
  bool Modified = false;
  bool OutputNameEdited = false;
  int TemplateIndex = -1;
  bool TabsShown = true;
  bool HintSuppressed = false;
  bool EncodingReplaced = false;

  TSettings& Settings() const { return **Params->Settings; }
  TOpt& CurrentOpt() const { return Settings().CurrentOpt(); }
  TResultInfo* ResultInfo() const { return Params && Params->ResultInfo ? *Params->ResultInfo : nullptr; }
  bool HasResultInfoVariable() const { return Params && Params->ResultInfo; }
  int ActivePage() const;
  void SetActivePage(int page);
  bool PageVisible(int page) const;
  bool BatchPageShown() const { return batch_shown_; }
  int VisiblePageCount() const;
  QString Caption() const;
  // The size the largest page asks for.
  QSize LargestPageHint() const;
  // Sizes the page list and the page area to their captions (again once translated).
  void FitToPages();

  // ---- Form and handlers (options_dialog.cpp) ----
  void StateChanged(QObject* sender = nullptr);
  void cbxTemplateChange();
  void btnSaveCurrentSettingsAsClick();
  void btnDeleteThisTemplateClick();
  void SetTabsVisible(bool visible, bool initial);
  void btnHideShowTabsClick();
  void btnHelpClick();
  void ApplySelectionRestrictions();
  void MoveToPage(int delta);  // Ctrl+Tab, Ctrl+Shift+Tab

  // ---- Page handlers (options_handlers.cpp) ----
  void cbBrowseClick();
  void cgbSaveImagesClick();
  void cbSaveAllImagesClick(bool by_user);
  void cbSplitDocClick();
  void cbxImageFormatChange();
  void cbxImageFormat1Change();
  void SyncImageFormats(QComboBox* from, QComboBox* to);  // the two format boxes show one format
  void cbSpecifyImagesFolderClick();
  void btnSetImagesFolderClick();
  void cbOptimizeForBrowserClick();
  void cbReplaceDocExtClick();
  void cbIncludeCSSClick();
  void cbIncludeCSSLinkClick();
  void btnIncludeCSSClick();
  void btnIncludeCSSLinkClick();
  void cbIncludeSubfoldersClick();
  void cbOverwriteWithoutPromptingClick();
  void BodyColorRules();
  void cbxOutputFormatChange();
  void cbxOutputFormat2Change();
  void cbMakeHTMLCompatibleClick();
  void cbMakeCodeHTMLCompatibleClick();
  void OnAltValueChange();
  void cbxAltValue2Change();
  void btnAltClick(bool second);
  void cbSetAllAttrClick(QCheckBox* all);
  void AttrStateChanged(QCheckBox* member);
  void UpdateAllAttrBoxes();
  void cbxOutputEncodingChange(bool from_general);
  void SelectOutputEncoding(uint32_t stored);
  void LoadBrowserPaths();
  void SetBrowserAvailability();
  void edBrowserChange(int slot);
  void btnBrowserClick(int slot);
  void btnReadBrowsersExeFromRegistryClick();
  void UpdateBrowseHints();
  void LoadCommands(const TOpt& opt);
  void cbxCommandTypeChange();
  void StoreCommandShown();
  void ShowTemplateFragments(const TOpt& opt);
  void cbxTemplateLocationChange();
  void OnHTMLTemplateChanged();
  void StoreTemplateFragment();
  void cbSkipHeadClick();
  void btnEditorSettingsClick();
  void btnFilenamesClick();
  void btnCustomImageFilenamesClick();
  void btnSelectFieldsClick();
  void btnNotesOptionsClick(bool endnotes);
  void RunFormShowHandlers();

  // ---- Hint popups ----
  void PopupCheckAt(const QPoint& global);
  void HidePopupHint(bool suppress);
  TPopupWindow* HintPopup() const { return hint_popup_.get(); }

  // ---- Controls (named as the options' texts and help refer to them) ----
  QListWidget* npNavigation = nullptr;
  QStackedWidget* pcOptions = nullptr;
  QPushButton* btnConvert = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnOKToAll = nullptr;
  QPushButton* btnAbout = nullptr;
  QPushButton* btnHideShowTabs = nullptr;
  QPushButton* btnHelp = nullptr;

  // General
  QLineEdit* edSaveResultTo = nullptr;
  QPushButton* cbBrowse = nullptr;
  QComboBox* cbxOutputFormat = nullptr;
  QComboBox* cbxOutputEncoding1 = nullptr;
  QCheckBox* cbMakeHTMLCompatible = nullptr;
  QCheckBox* cbSplitDoc = nullptr;
  QComboBox* cbSplittingLevel = nullptr;
  QCheckBox* cbRenameParts = nullptr;
  QPushButton* btnFilenames = nullptr;
  QCheckBox* cbOverwriteWithoutPrompting = nullptr;
  QCheckBox* cbSaveAllImages = nullptr;
  QComboBox* cbxImageFormat1 = nullptr;
  std::array<QCheckBox*, 6> cbBrowse_{};  // (Default), Explorer, Firefox, Opera, Chrome, Safari
  std::array<QLabel*, 6> imgBrowser{};    // slot 0 has none
  QComboBox* cbxTemplate = nullptr;
  QLabel* lbTemplateDescription = nullptr;
  QPushButton* btnSaveCurrentSettingsAs = nullptr;
  QPushButton* btnDeleteThisTemplate = nullptr;

  // Images
  QGroupBox* cgbSaveImages = nullptr;
  QLabel* lbImageFormat = nullptr;
  QComboBox* cbxImageFormat = nullptr;
  QLabel* lbJPEGQual = nullptr;
  QComboBox* cbxJPEGQual = nullptr;
  QCheckBox* cbSpecifyImagesFolder = nullptr;
  QLineEdit* edImagesFolder = nullptr;
  QPushButton* btnSetImagesFolder = nullptr;
  QCheckBox* cbAppendFolderToImgName = nullptr;
  QCheckBox* cbTranslitFolderName = nullptr;
  QCheckBox* cbUseImgWidthHeight = nullptr;
  QRadioButton* rbUseWidthFromWord = nullptr;
  QRadioButton* rbUseWidthFromImage = nullptr;
  QCheckBox* cbResizeImages = nullptr;
  QRadioButton* rbImagesWordSize = nullptr;
  QRadioButton* rbCustomScaling = nullptr;
  QSpinBox* seScaling = nullptr;
  QRadioButton* rbSizeRelWord = nullptr;
  QRadioButton* rbSizeRelImage = nullptr;
  QCheckBox* cbSetImgAlt = nullptr;
  QComboBox* cbxAltValue = nullptr;
  QComboBox* cbxAltValue2 = nullptr;
  QPushButton* btnAlt = nullptr;
  QPushButton* btnAlt2 = nullptr;
  QCheckBox* cbSetImgBorder = nullptr;
  QCheckBox* cbInsertBrTagAroundImg = nullptr;
  QCheckBox* cbProcessFloatingImages = nullptr;
  QCheckBox* cbCustomImageFilenames = nullptr;
  QPushButton* btnCustomImageFilenames = nullptr;
  QCheckBox* cbAlternativeImgSavingMethod = nullptr;
  QCheckBox* cbScaleBefore = nullptr;
  QSpinBox* seScaleBefore = nullptr;

  // Meta Tags: Title, Author, Description, Keywords, BaseHref
  QLabel* lbMetaTagMarks = nullptr;
  std::array<QLineEdit*, 5> leMeta{};
  std::array<QCheckBox*, 5> cbMeta{};
  QCheckBox* cbNoGenerator = nullptr;
  QRadioButton* rbTitleTitle = nullptr;
  QRadioButton* rbTitleFilename = nullptr;
  QCheckBox* cbDontUseFilenameAsTitle = nullptr;

  // CSS
  RadioGroup* rgStylesheetLocation = nullptr;
  QCheckBox* cbDontIncludeStylesInCSS = nullptr;
  QCheckBox* cbUseInlineStyles = nullptr;
  QCheckBox* cbDefineHeadingsInline = nullptr;
  QCheckBox* cbDefineDefaultInline = nullptr;
  QCheckBox* cbIncludeCSS = nullptr;
  QLineEdit* edIncludeCSS = nullptr;
  QPushButton* btnIncludeCSS = nullptr;
  QCheckBox* cbIncludeCSSLink = nullptr;
  QLineEdit* edIncludeCSSLink = nullptr;
  QPushButton* btnIncludeCSSLink = nullptr;

  // Advanced
  QCheckBox* cbOptimizeForBrowser = nullptr;
  QComboBox* cbxTargetBrowser = nullptr;
  QCheckBox* cbReplaceDocExt = nullptr;
  QComboBox* cbxNewExt = nullptr;
  QCheckBox* cbUseJavaScript = nullptr;
  QPushButton* btnSelectFields = nullptr;
  QCheckBox* cbUpdateFields = nullptr;
  QCheckBox* cbDeleteWastedBookmarks = nullptr;
  QCheckBox* cbDeleteBrokenHyperlinks = nullptr;
  QCheckBox* cbUseHyperlinks = nullptr;
  QCheckBox* cbDetectHyperlinks = nullptr;
  QCheckBox* cbRejectTrackedChanges = nullptr;
  QCheckBox* cbAcceptTrackedChanges = nullptr;
  QCheckBox* cbDontPreserveClipboard = nullptr;
  QComboBox* cbxCommandType = nullptr;
  QCheckBox* cbExecCommand = nullptr;
  QLabel* lbCommand = nullptr;
  QLineEdit* edCommand = nullptr;
  QLabel* lbRunMode = nullptr;
  QComboBox* cbxRunMode = nullptr;

  // HTML Code
  QCheckBox* cbNoEndTags = nullptr;
  QCheckBox* cbIndentHTMLCode = nullptr;
  QSpinBox* seIndentNumber = nullptr;
  QCheckBox* cbIndentContentOf_P_LI = nullptr;
  QCheckBox* cbAllowQuot = nullptr;
  QCheckBox* cbNoLF = nullptr;
  QCheckBox* cbUppercaseTags = nullptr;
  QCheckBox* cbNoAttrQuotes = nullptr;
  QCheckBox* cbNoSpacesCSS = nullptr;
  QCheckBox* cbEscapeCharsCSS = nullptr;
  QCheckBox* cbUseNumericEntities = nullptr;
  QCheckBox* cbMultAsOneSpace = nullptr;
  QCheckBox* cbTabAsSpace = nullptr;
  QCheckBox* cbPreserveTabsDistance = nullptr;
  QCheckBox* cbCommentScriptStyle = nullptr;
  QCheckBox* cbWrapCode = nullptr;
  QSpinBox* seWrapAmount = nullptr;
  QCheckBox* cbSpecialCharsCheck = nullptr;
  QLabel* lbSpecialCharsFont = nullptr;
  QLineEdit* edSpecialCharsFont = nullptr;

  // Font attr
  QCheckBox* cbSetAllAttrForFont = nullptr;
  QCheckBox *cbBold = nullptr, *cbItalic = nullptr, *cbUnderline = nullptr, *cbUnderlineColorStyle = nullptr,
            *cbSize = nullptr, *cbColor = nullptr, *cbBackgroundColor = nullptr, *cbSubscript = nullptr,
            *cbSuperscript = nullptr, *cbStrike = nullptr, *cbSmallCaps = nullptr, *cbName = nullptr,
            *cbRise = nullptr, *cbScaling = nullptr, *cbSpacing = nullptr, *cbLinkColor = nullptr,
            *cbUseStrongInsteadOfBold = nullptr, *cbUseEmInsteadOfItalic = nullptr;

  // Paragraph attr
  QCheckBox* cbSetAllParagraphAttributes = nullptr;
  QCheckBox *cbAlignment = nullptr, *cbIndent = nullptr, *cbLeftIndent = nullptr, *cbRightIndent = nullptr,
            *cbSpaceBefore = nullptr, *cbSpaceAfter = nullptr, *cbPageBreak = nullptr, *cbLineSpacing = nullptr,
            *cbColumns = nullptr, *cbTableColumns = nullptr, *cbClass = nullptr, *cbZeroMarginsForEmptyPars = nullptr,
            *cbDowngradeHeadings = nullptr, *cbDontMergeFontParamsWithP = nullptr,
            *cbRecognizeDerivedHeadings = nullptr;
  QGroupBox* gbEmptyParagraphsOptions = nullptr;
  QRadioButton *rbLeaveAsIs = nullptr, *rbReplacePWithBr = nullptr, *rbReplaceWithOneBr = nullptr,
               *rbOmitCompletely = nullptr;

  // List attr
  QCheckBox *cbOmitMiddleLI = nullptr, *cbDontUseSinglePinLI = nullptr, *cbOmitPaddingLeftMarginLeft = nullptr,
            *cbDontEncloseHeadingsInto_OL_LI = nullptr, *cbDontIncludeListStylesToCSS = nullptr,
            *cbMergeAttributesWithLI = nullptr, *cbDontMergeSubsequentItemsForOL = nullptr;

  // Table attr
  QCheckBox *cbAllTableAttr = nullptr, *cbCSSForAllTableAttr = nullptr;
  QCheckBox *cbCellpadding = nullptr, *cbUseCellPaddingValue = nullptr, *cbCellspacing = nullptr,
            *cbBorder = nullptr, *cbBorderColor = nullptr, *cbUseBorderValues = nullptr,
            *cbAlwaysUseCustomBorders = nullptr, *cbLeftMargin = nullptr, *cbTableAlignment = nullptr,
            *cbCSSTableAlignment = nullptr, *cbTHeadTBody = nullptr, *cbCellsWidth = nullptr,
            *cbColTagForCells = nullptr, *cbNoDecimalsPercentsForCells = nullptr, *cbTableWidth = nullptr,
            *cbRestrictTableWidthTo100Perents = nullptr, *cbCalcTableWidthRelativeToFullPage = nullptr,
            *cbNoDecimalsPercentsForTable = nullptr, *cbValign = nullptr, *cbCSSVAlign = nullptr,
            *cbBgColor = nullptr, *cbCSSBgColor = nullptr, *cbRowHeight = nullptr;
  QSpinBox* seCellPaddingValue = nullptr;
  QSpinBox* seBorderWidth = nullptr;
  QLabel* lbBorderWidth = nullptr;
  QLabel* lbBorderColor = nullptr;
  ColorBox* ccbBorderColor = nullptr;

  // Text Boxes
  QGroupBox* gbDivAttr = nullptr;
  QCheckBox* cbSetAllDivAttr = nullptr;
  QCheckBox *cbDivHeight = nullptr, *cbDivAutoHeight = nullptr, *cbDivWidth = nullptr, *cbDivAutoWidth = nullptr,
            *cbDivPosition = nullptr, *cbDivBorders = nullptr, *cbDivMargins = nullptr, *cbDivPadding = nullptr,
            *cbDivBgColor = nullptr, *cbConvertTextBoxes = nullptr, *cbConvertHeaderFooter = nullptr,
            *cbOmitHeaderFooterStyles = nullptr;

  // Body && Footer
  QGroupBox* cgbDefaultColorBody = nullptr;
  QRadioButton* rbSpecifyColor = nullptr;
  QRadioButton* rbReadColorFromDocProp = nullptr;
  ColorBox* cbxTextColor = nullptr;
  QGroupBox* cgbBackground = nullptr;
  QRadioButton* rbSpecifyBgcolor = nullptr;
  QRadioButton* rbReadBgcolorFromDocProp = nullptr;
  ColorBox* cbxBackgroundColor = nullptr;
  QCheckBox *cbSkipFootnotes = nullptr, *cbSkipFootnoteMarks = nullptr, *cbNoFootnoteFormatting = nullptr,
            *cbFootnotesOptions = nullptr;
  QPushButton* btnFootnotesOptions = nullptr;
  QCheckBox *cbSkipEndnotes = nullptr, *cbSkipEndnoteMarks = nullptr, *cbNoEndnoteFormatting = nullptr,
            *cbEndnotesOptions = nullptr;
  QPushButton* btnEndnotesOptions = nullptr;
  QCheckBox *cbConvertPageMargins = nullptr, *cbColTagForOuterTable = nullptr,
            *cbNoDecimalsFracForOuterTable = nullptr, *cbSkipFirstPage = nullptr, *cbSkipFirstTOC = nullptr;

  // HTML Template
  QCheckBox* cbSkipHead = nullptr;
  QCheckBox* cbReportAllErrors = nullptr;
  QComboBox* cbxTemplateLocation = nullptr;
  QCheckBox* cbActiveTemplate = nullptr;
  QCheckBox* cbExpressions = nullptr;
  QLabel* lbParagraphInterval = nullptr;
  QSpinBox* seParagraphInterval = nullptr;
  QsciScintilla* edTemplate = nullptr;
  QPushButton* btnEditorSettings = nullptr;

  // XML && Charset && PG
  QComboBox* cbxOutputFormat2 = nullptr;
  QComboBox* cbxOutputEncoding = nullptr;
  QLabel* stOutputEncoding = nullptr;
  QCheckBox *cbDontInsertXMLDeclaration = nullptr, *cbDontUseCDATA = nullptr, *cbMakeCodeHTMLCompatible = nullptr;
  QCheckBox *cbUseSpanInsteadOfRuby = nullptr, *cbRubyFontSize = nullptr, *cbHiddenParenthesis = nullptr,
            *cbAlwaysUseRb = nullptr;

  // Browsers (slots 1..5)
  std::array<QLineEdit*, 6> edBrowser{};
  std::array<QPushButton*, 6> btnBrowser{};
  QPushButton* btnReadBrowsersExeFromRegistry = nullptr;

  // Search && Replace
  TfmSearchReplace* frmSearchReplaceEditor = nullptr;

  // Batch
  RadioGroup* rgConfirmationSettings = nullptr;
  QGroupBox* gbDirectoryOptions = nullptr;
  QCheckBox* cbIncludeSubfolders = nullptr;
  QCheckBox* cbPreserveDirStructure = nullptr;
  QLineEdit* edFileMask = nullptr;
  QLineEdit* edExcludeFiles = nullptr;
  QLineEdit* edOutputExtension = nullptr;
  QLineEdit* edPassword = nullptr;
  QLineEdit* edUnprotectPassword = nullptr;
  QCheckBox* cbUseRelativePaths = nullptr;
  QCheckBox* cbSkipFormatChecking = nullptr;
  QCheckBox* cbSpecifyEncodingForInputDocs = nullptr;
  QComboBox* cbxInputEncoding = nullptr;

  // ---- Working copies of the option parts that sub-editors edit ----
  std::u16string PartFilenamePattern;
  std::u16string ImageFilenamePattern;
  bool IgnoreFilenameMarkers = false;
  WideStringList JavaScriptFields;
  std::unique_ptr<TFootnotesEndnotesOptions> FootnoteOptions;
  std::unique_ptr<TFootnotesEndnotesOptions> EndnoteOptions;
  ObjectListOf<TCommandToExecute> Commands;
  std::vector<std::unique_ptr<THTMLTemplateFragment>> Fragments;

 protected:
  bool CanClose(int result) override;
  void HelpRequested() override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Building (options_pages*.cpp).
  void BuildForm();
  QWidget* BuildGeneralPage();
  QWidget* BuildImagesPage();
  QWidget* BuildMetaTagsPage();
  QWidget* BuildCSSPage();
  QWidget* BuildAdvancedPage();
  QWidget* BuildHTMLCodePage();
  QWidget* BuildFontAttrPage();
  QWidget* BuildParagraphAttrPage();
  QWidget* BuildListAttrPage();
  QWidget* BuildTableAttrPage();
  QWidget* BuildTextBoxesPage();
  QWidget* BuildBodyPage();
  QWidget* BuildTemplatePage();
  QWidget* BuildXMLPage();
  QWidget* BuildBrowsersPage();
  QWidget* BuildSearchReplacePage();
  QWidget* BuildBatchPage();
  void WireHandlers();
  void BuildLinkRules();

  // Helpers.
  void Watch(QWidget* control);  // change -> StateChanged
  void WatchAll(QWidget* root);
  QCheckBox* NewBox(const QString& caption, QWidget* parent = nullptr);
  void FillTemplateBox(const std::u16string& select_name, bool fire_change);
  void SaveSettingsNow();
  bool ValidateReplaceRules();
  void UpdateCaption();
  void pcOptionsChange();
  void AddAttrGroup(QCheckBox* all, int tag, std::vector<QCheckBox*> members);
  void ApplyLinkRules(QObject* owner);

  struct LinkRule {
    QAbstractButton* owner;
    QWidget* linked;
    LinkMode mode;
  };
  struct AttrGroup {
    QCheckBox* all;
    int tag;  // 1: attribute boxes, 2: their CSS forms
    std::vector<QCheckBox*> members;
  };
  struct BoolBinding {
    QAbstractButton* box;
    bool& (*field)(TOpt&);
    bool negate;
  };
  std::vector<LinkRule> link_rules_;
  std::vector<AttrGroup> attr_groups_;
  std::vector<BoolBinding> bool_bindings_;
  void BuildBoolBindings();

  // Loaded raw values of the spin edits (so an untouched one gives back what it got).
  struct SpinBinding {
    QSpinBox* spin;
    SpinValue value;
  };
  std::vector<SpinBinding> spins_;
  void LoadSpinValue(QSpinBox* spin, int32_t value);
  int32_t StoreSpinValue(QSpinBox* spin) const;

  std::unique_ptr<TPopupWindow> hint_popup_;
  QTimer* popup_timer_ = nullptr;
  std::vector<QWidget*> popup_hint_controls_;
  bool saved_hints_ = true;
  bool batch_shown_ = false;
  bool hint_filter_installed_ = false;
  std::array<bool, 6> browser_available_{};
  bool browse_hints_ = false;
  uint32_t loaded_encoding_ = 0;  // the stored value, to keep 0 (system code page) when untouched
  int command_shown_ = -1;
  int fragment_shown_ = -1;
  bool fragment_edited_ = false;
  // Re-entry guards of the handlers that call each other.
  bool in_save_images_ = false;
  bool in_save_all_images_ = false;
  bool in_image_format_ = false;
  bool in_output_format_ = false;
  bool in_html_compatible_ = false;
  bool in_attr_ = false;
  bool in_encoding_ = false;
  bool in_command_type_ = false;
};

}  // namespace brv
