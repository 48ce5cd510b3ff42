#pragma once
// The seventeen pages of the options dialog, one class each. A page builds its widgets,
// holds the table of the options its controls show as they are (option_binding.h), loads
// and stores what is not a plain binding in its own code, and keeps the rules between its
// own controls. Rules that join controls of two pages (the image format and output format
// shown twice, the encoding, the split that fixes the style-sheet location) belong to the
// dialog, which lists the pages (options_dialog.h).
//
// Controls are named as the options' texts and help refer to them; tests reach them
// through the page objects.
#include <QString>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ui/options/option_binding.h"
#include "ui/options/option_convert.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;
class QsciScintilla;

namespace brv {

class ColorBox;
class RadioGroup;
class TQuadel;
class TfmSearchReplace;
class THTMLTemplateFragment;

// What a load is for: the caller's output name (null when there is none), folder processing
// without one, and whether this is the dialog's first load (not a template chosen later).
struct PageLoad {
  TResultInfo* result_info = nullptr;
  bool directory_mode = false;
  bool first_load = false;
};

// Sets a flag for the length of a handler; a handler that finds it set returns at once, so
// handlers that call each other through their controls' signals stop after one round.
class ReentryGuard {
 public:
  explicit ReentryGuard(bool& flag) : flag_(flag), entered_(!flag) { flag_ = true; }
  ~ReentryGuard() {
    if (entered_) flag_ = false;
  }
  ReentryGuard(const ReentryGuard&) = delete;
  ReentryGuard& operator=(const ReentryGuard&) = delete;
  bool Entered() const { return entered_; }

 private:
  bool& flag_;
  bool entered_;
};

class OptionsPage {
 public:
  explicit OptionsPage(TQuadel& dialog) : dialog_(dialog) {}
  virtual ~OptionsPage() = default;
  OptionsPage(const OptionsPage&) = delete;
  OptionsPage& operator=(const OptionsPage&) = delete;

  // The page's widgets under one new widget, which the dialog places in its page stack.
  virtual QWidget* Build() = 0;
  // Connects the rules between the page's controls; every page is built by then.
  virtual void Wire() {}
  // The options into the controls and back: the table, then (in a page's override) the rest.
  virtual void Load(TOpt& opt, const PageLoad& load);
  virtual void Store(TOpt& opt);

  // Every control of the page that is an option marks the dialog modified when it changes.
  void WatchControls(QWidget* root);
  // Linked controls follow their owner's state (LinkMode); applied once at once.
  void WireLinkRules();
  // The "(ALL)" boxes of the page show their members' states.
  void UpdateAttrBoxes();

 protected:
  static QString tr(const char* text);
  static QCheckBox* NewBox(const QString& caption, QWidget* parent);
  // An "(ALL)" box: clicking it sets every member, a member's change shows in it.
  void AddAttrGroup(QCheckBox* all, std::vector<QCheckBox*> members);

  struct LinkRule {
    QAbstractButton* owner;
    QWidget* linked;
    LinkMode mode;
  };

  TQuadel& dialog_;
  BindingTable bindings_;
  std::vector<LinkRule> link_rules_;
  // Controls that are no option of their own, or that report changes their own way (with
  // everything inside them).
  std::set<QWidget*> unwatched_;

 private:
  struct AttrGroup {
    QCheckBox* all;
    std::vector<QCheckBox*> members;
  };
  void WireAttrGroups();
  void ApplyLinkRules(QObject* owner);
  void SetAllAttrClick(QCheckBox* all);
  void AttrStateChanged(QCheckBox* member);
  std::vector<AttrGroup> attr_groups_;
  bool in_attr_ = false;
};

class GeneralPage : public OptionsPage {
 public:
  using OptionsPage::OptionsPage;
  QWidget* Build() override;
  void Wire() override;
  void Load(TOpt& opt, const PageLoad& load) override;
  void Store(TOpt& opt) override;
  void cbBrowseClick();
  void btnFilenamesClick();
  // The browser boxes warn about many result pages when several documents are converted.
  void UpdateBrowseHints();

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

  // Working copies of what the file-name editor edits.
  std::u16string PartFilenamePattern;
  bool IgnoreFilenameMarkers = false;
};

class ImagesPage : public OptionsPage {
 public:
  using OptionsPage::OptionsPage;
  QWidget* Build() override;
  void Wire() override;
  void Load(TOpt& opt, const PageLoad& load) override;
  void Store(TOpt& opt) override;
  void cbSpecifyImagesFolderClick();
  void btnSetImagesFolderClick();
  void OnAltValueChange();
  void cbxAltValue2Change();
  void btnAltClick(bool second);
  void btnCustomImageFilenamesClick();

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

  std::u16string ImageFilenamePattern;
};

class MetaTagsPage : public OptionsPage {
 public:
  using OptionsPage::OptionsPage;
  QWidget* Build() override;
  void Load(TOpt& opt, const PageLoad& load) override;
  void Store(TOpt& opt) override;

  QLabel* lbMetaTagMarks = nullptr;
  std::array<QLineEdit*, 5> leMeta{};  // Title, Author, Description, Keywords, BaseHref
  std::array<QCheckBox*, 5> cbMeta{};
  QCheckBox* cbNoGenerator = nullptr;
  QRadioButton* rbTitleTitle = nullptr;
  QRadioButton* rbTitleFilename = nullptr;
  QCheckBox* cbDontUseFilenameAsTitle = nullptr;
};

class CssPage : public OptionsPage {
 public:
  using OptionsPage::OptionsPage;
  QWidget* Build() override;
  void Wire() override;
  void Load(TOpt& opt, const PageLoad& load) override;
  void Store(TOpt& opt) override;
  void cbIncludeCSSClick();
  void cbIncludeCSSLinkClick();
  void btnIncludeCSSClick();
  void btnIncludeCSSLinkClick();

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
};

class AdvancedPage : public OptionsPage {
 public:
  using OptionsPage::OptionsPage;
  QWidget* Build() override;
  void Wire() override;
  void Load(TOpt& opt, const PageLoad& load) override;
  void Store(TOpt& opt) override;
  void cbOptimizeForBrowserClick();
  void cbReplaceDocExtClick();
  void btnSelectFieldsClick();
  void LoadCommands(const TOpt& opt);
  void cbxCommandTypeChange();
  void StoreCommandShown();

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

  // Working copies of what the field chooser and the command list edit.
  WideStringList JavaScriptFields;
  ObjectListOf<TCommandToExecute> Commands;

 private:
  int command_shown_ = -1;
  bool in_command_type_ = false;
};

class HtmlCodePage : public OptionsPage {
 public:
  using OptionsPage::OptionsPage;
  QWidget* Build() override;
  void Wire() override;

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
};

class FontAttrPage : public OptionsPage {
 public:
  using OptionsPage::OptionsPage;
  QWidget* Build() override;

  QCheckBox* cbSetAllAttrForFont = nullptr;
  QCheckBox *cbBold = nullptr, *cbItalic = nullptr, *cbUnderline = nullptr, *cbUnderlineColorStyle = nullptr,
            *cbSize = nullptr, *cbColor = nullptr, *cbBackgroundColor = nullptr, *cbSubscript = nullptr,
            *cbSuperscript = nullptr, *cbStrike = nullptr, *cbSmallCaps = nullptr, *cbName = nullptr,
            *cbRise = nullptr, *cbScaling = nullptr, *cbSpacing = nullptr, *cbLinkColor = nullptr,
            *cbUseStrongInsteadOfBold = nullptr, *cbUseEmInsteadOfItalic = nullptr;
};

class ParagraphAttrPage : public OptionsPage {
 public:
  using OptionsPage::OptionsPage;
  QWidget* Build() override;
  void Load(TOpt& opt, const PageLoad& load) override;
  void Store(TOpt& opt) override;

  QCheckBox* cbSetAllParagraphAttributes = nullptr;
  QCheckBox *cbAlignment = nullptr, *cbIndent = nullptr, *cbLeftIndent = nullptr, *cbRightIndent = nullptr,
            *cbSpaceBefore = nullptr, *cbSpaceAfter = nullptr, *cbPageBreak = nullptr, *cbLineSpacing = nullptr,
            *cbColumns = nullptr, *cbTableColumns = nullptr, *cbClass = nullptr, *cbZeroMarginsForEmptyPars = nullptr,
            *cbDowngradeHeadings = nullptr, *cbDontMergeFontParamsWithP = nullptr,
            *cbRecognizeDerivedHeadings = nullptr;
  QGroupBox* gbEmptyParagraphsOptions = nullptr;
  QRadioButton *rbLeaveAsIs = nullptr, *rbReplacePWithBr = nullptr, *rbReplaceWithOneBr = nullptr,
               *rbOmitCompletely = nullptr;
};

class ListAttrPage : public OptionsPage {
 public:
  using OptionsPage::OptionsPage;
  QWidget* Build() override;

  QCheckBox *cbOmitMiddleLI = nullptr, *cbDontUseSinglePinLI = nullptr, *cbOmitPaddingLeftMarginLeft = nullptr,
            *cbDontEncloseHeadingsInto_OL_LI = nullptr, *cbDontIncludeListStylesToCSS = nullptr,
            *cbMergeAttributesWithLI = nullptr, *cbDontMergeSubsequentItemsForOL = nullptr;
};

class TableAttrPage : public OptionsPage {
 public:
  using OptionsPage::OptionsPage;
  QWidget* Build() override;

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
};

class TextBoxesPage : public OptionsPage {
 public:
  using OptionsPage::OptionsPage;
  QWidget* Build() override;

  QGroupBox* gbDivAttr = nullptr;
  QCheckBox* cbSetAllDivAttr = nullptr;
  QCheckBox *cbDivHeight = nullptr, *cbDivAutoHeight = nullptr, *cbDivWidth = nullptr, *cbDivAutoWidth = nullptr,
            *cbDivPosition = nullptr, *cbDivBorders = nullptr, *cbDivMargins = nullptr, *cbDivPadding = nullptr,
            *cbDivBgColor = nullptr, *cbConvertTextBoxes = nullptr, *cbConvertHeaderFooter = nullptr,
            *cbOmitHeaderFooterStyles = nullptr;
};

class BodyPage : public OptionsPage {
 public:
  explicit BodyPage(TQuadel& dialog);
  ~BodyPage() override;
  QWidget* Build() override;
  void Wire() override;
  void Load(TOpt& opt, const PageLoad& load) override;
  void Store(TOpt& opt) override;
  void BodyColorRules();
  void btnNotesOptionsClick(bool endnotes);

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

  // Working copies of what the note-options editors edit.
  std::unique_ptr<TFootnotesEndnotesOptions> FootnoteOptions;
  std::unique_ptr<TFootnotesEndnotesOptions> EndnoteOptions;
};

class TemplatePage : public OptionsPage {
 public:
  explicit TemplatePage(TQuadel& dialog);
  ~TemplatePage() override;
  QWidget* Build() override;
  void Wire() override;
  void Load(TOpt& opt, const PageLoad& load) override;
  void Store(TOpt& opt) override;
  void ShowTemplateFragments(const TOpt& opt);
  void cbxTemplateLocationChange();
  void OnHTMLTemplateChanged();
  // The fragment shown, as edited, into its working copy.
  void StoreTemplateFragment();
  void cbSkipHeadClick();
  void btnEditorSettingsClick();

  QCheckBox* cbSkipHead = nullptr;
  QCheckBox* cbReportAllErrors = nullptr;
  QComboBox* cbxTemplateLocation = nullptr;
  QCheckBox* cbActiveTemplate = nullptr;
  QCheckBox* cbExpressions = nullptr;
  QLabel* lbParagraphInterval = nullptr;
  QSpinBox* seParagraphInterval = nullptr;
  QsciScintilla* edTemplate = nullptr;
  QPushButton* btnEditorSettings = nullptr;

  // Working copies of the fragments.
  std::vector<std::unique_ptr<THTMLTemplateFragment>> Fragments;

 private:
  int fragment_shown_ = -1;
  bool fragment_edited_ = false;
  std::optional<SpinValue> step_loaded_;  // the shown fragment's interval as loaded
};

class XmlPage : public OptionsPage {
 public:
  using OptionsPage::OptionsPage;
  QWidget* Build() override;

  QComboBox* cbxOutputFormat2 = nullptr;
  QComboBox* cbxOutputEncoding = nullptr;
  QLabel* stOutputEncoding = nullptr;
  QCheckBox *cbDontInsertXMLDeclaration = nullptr, *cbDontUseCDATA = nullptr, *cbMakeCodeHTMLCompatible = nullptr;
  QCheckBox *cbUseSpanInsteadOfRuby = nullptr, *cbRubyFontSize = nullptr, *cbHiddenParenthesis = nullptr,
            *cbAlwaysUseRb = nullptr;
};

class BrowsersPage : public OptionsPage {
 public:
  using OptionsPage::OptionsPage;
  QWidget* Build() override;
  void Wire() override;
  // The browser paths from the shared list; the General page offers the browsers found.
  void LoadBrowserPaths();
  void SetBrowserAvailability();
  void edBrowserChange(int slot);
  void btnBrowserClick(int slot);
  void btnReadBrowsersExeFromRegistryClick();

  std::array<QLineEdit*, 6> edBrowser{};  // slots 1..5
  std::array<QPushButton*, 6> btnBrowser{};
  QPushButton* btnReadBrowsersExeFromRegistry = nullptr;

 private:
  std::array<bool, 6> browser_available_{};
};

class SearchReplacePage : public OptionsPage {
 public:
  using OptionsPage::OptionsPage;
  QWidget* Build() override;
  void Load(TOpt& opt, const PageLoad& load) override;
  void Store(TOpt& opt) override;

  TfmSearchReplace* frmSearchReplaceEditor = nullptr;
};

class BatchPage : public OptionsPage {
 public:
  using OptionsPage::OptionsPage;
  QWidget* Build() override;
  void Wire() override;
  void Load(TOpt& opt, const PageLoad& load) override;
  void Store(TOpt& opt) override;
  void cbIncludeSubfoldersClick();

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

 private:
  // The folder options, read and written only while folders are processed.
  BindingTable folder_bindings_;
};

}  // namespace brv
