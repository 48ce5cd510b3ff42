#pragma once
// The options of one conversion.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "options/alt_text_rules.h"
#include "options/commands.h"
#include "options/field_types.h"
#include "options/html_template.h"
#include "options/note_options.h"
#include "options/report_items.h"
#include "options/program_options.h"
#include "options/replace_item.h"

namespace brv {

enum class TOutputFormat { ofHTML401, ofXML10, ofHTML50, ofXML20 };
extern const EnumType kTOutputFormat;
// TOutputImageType (itGIF, itPNG, itJPEG) is shared with the image-file records.
enum class TTargetBrowser { tbAny, tbExplorer, tbFirefox, tbOpera, tbChrome, tbSafari };
using TTargetBrowsers = uint32_t;  // set of TTargetBrowser
extern const EnumType kTTargetBrowser;
enum class TImagesScalingMethod { imsAsInWord, imsCustom };
extern const EnumType kTImagesScalingMethod;
enum class TAltText { atEmpty, atImageFilename, atAlternativeText, atImageCaption, atDocTitle };
extern const EnumType kTAltText;
enum class TTitleSource { tsDocTitle, tsDocFilename };
extern const EnumType kTTitleSource;

bool IsXmlOutputFormat(TOutputFormat format);   // XHTML 1.0 and 2.0
bool IsHtmlOutputFormat(TOutputFormat format);  // HTML 4.01 and HTML5
// Code pages 12000 and 12001 (UTF-32) as an output encoding, which is not written.
bool IsUtf32OutputEncoding(std::uint32_t encoding);

// Adds every field type of the table (caption, packed type/Selectable/Checked) and sorts
// the list by caption without regard to case (the order the selector shows).
void FillFieldTypeList(WideStringList& list);

class TOpt : public TProgramOptions {
 public:
  TOpt();
  // A fresh object with Source's options (Assign); the meta tags' document values,
  // which belong to a conversion, are not copied.
  TOpt(const TOpt& source) : TOpt(Bare{}) { Assign(source); }
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  // Copies every option of Source, which must be a TOpt (WideException otherwise).
  void Assign(const Persistent& source) override;
  // Restores the five commands after reading.
  void AfterLoad() override;

  // Makes CommandsToExecute hold exactly five commands (one per command code for the slots
  // it fills); with Clear the old commands go first.
  void EnsureCommandsToExecute(bool clear);
  // Keyword of field type 3..91 ("REF", "XE"...), empty otherwise.
  static std::u16string GetFieldTypeKeyword(int fieldType);
  // True when fieldType lies in 3..91, UseJavaScript is on and the type's flag is set.
  bool IsJavaScriptField(int fieldType) const;
  // Rebuilds the field-type flags from JavaScriptFields (Selectable and Checked).
  void UpdateJavaScriptFieldSet();

  // ---- Published, in declaration order ----
  // Document, fields and file names.
  bool UpdateFields = false;
  WideStringList JavaScriptFields;
  std::u16string DefaultFilenamePattern;
  bool IgnoreFilenameMarkers = false;
  bool RenameParts = false;
  bool NoSpecialCharactersInSymbolFont = false;
  bool DontPreserveClipboard = false;
  std::u16string SpecialCharsFont = u"Symbol";
  ObjectListOf<TReplaceItem> ReplacementRules;
  uint32_t OutputEncoding = 0;
  TTargetBrowser TargetBrowser = TTargetBrowser::tbAny;
  // Pictures.
  void SetUsePageMargins(bool v) { BodyClear.ConvertPageMargins = v; }
  int32_t JPEGQuality = 75;  // 1..100
  bool SeparateImagesFolder = false;
  bool AppendFolderToImgName = true;
  std::u16string ImagesFolder;
  bool UseImgWidthHeight = true;
  bool GetImageSizeFromWord = false;
  bool ResizeImages = false;
  TImagesScalingMethod ImagesScalingMethod = TImagesScalingMethod::imsAsInWord;
  int32_t ScalingValue = 100;
  bool SetImgAlt = true;
  TAltText UseAltText = TAltText::atEmpty;
  TAltText UseAltText2 = TAltText::atEmpty;
  bool SetImgBorder = true;
  bool ScaleImagesBefore = false;
  int32_t ScalingValueBefore = 0;
  bool ScaleRelativeToWordSize = false;
  bool OverwriteWithoutPrompt = false;
  bool DontSaveImages = false;
  bool TranslitImagesFolder = false;
  TConfirmationLevel ConfirmationLevel = TConfirmationLevel::clOverwriteWithoutPrompting;
  bool UseJavaScript = false;
  bool TranslitStyleNames = false;  // kept with the options; nothing reads it
  void SetImageType(int32_t v) { OutputImageType = static_cast<TOutputImageType>(v); }
  TOutputImageType OutputImageType = TOutputImageType::itPNG;
  bool AlternativeImageSavingMethod = false;
  bool CustomImageFilenames = false;
  std::u16string CustomImageFilenamePattern = u"img%IMAGE_NUMBER%%EXT%";
  bool ConvertFloatingPictures = true;
  bool InsertBrAroundImgTag = false;
  // Style sheets and code form.
  bool ExternalCSS = false;
  bool DontIncludeStyles = false;
  bool InlineStylesEverwhere = false;
  bool InlineDefaultStyle = false;
  bool InlineHeadingsStyle = false;
  bool NoAttrQuotes = false;
  bool NoCrLf = false;
  int32_t ReplaceBrenvoltaInLinks = 0;
  bool IndentHTMLCode = false;
  bool IndentContentOfPLI = false;
  int32_t IndentNumber = 2;
  bool AllowQuotes = false;
  void SetUseColTag(bool v) { TableClear.UseColTagForCellsWidth = v; }
  bool UpperCaseTagNames = false;
  bool SpacesInInlineStyles = false;
  bool OmitOptEndTags = false;
  bool UseNumericEntities = false;
  bool SecondSpaceAsNBSP = true;
  bool TabAsSpace = false;
  bool PreserveTabHorizontalDistance = false;
  bool CommentStyleScript = false;
  bool IncludeCSSFiles = false;
  bool IncludeLinksToCSSFiles = false;
  // Document preparation and head.
  bool DeleteWastedBookmarks = false;
  bool DeleteBrokenHyperlinks = false;
  bool DetectHyperlinks = true;
  bool UseHyperlinks = true;
  bool RejectTrackedChanges = false;
  int32_t SplittingLevel = 0;
  bool InsertGenMeta = false;
  bool DontUseFilenameAsTitle = false;
  TTitleSource TitleTagSource = TTitleSource::tsDocTitle;
  TOutputFormat OutputFormat = TOutputFormat::ofHTML401;
  bool PreserveHTMLCompatibility = false;
  bool EscapeCharsCSS = false;
  // Post-conversion commands (the first three are older keys for command 0).
  void SetExecCmd(bool v);
  void SetCommandToExecute(const std::u16string& v);
  void SetExecuteMode(TExecuteMode v);
  ObjectListOf<TCommandToExecute> CommandsToExecute;
  WideStringList IncludedCSSFiles;
  WideStringList IncludeLinkToCSSFiles;
  // Passwords, persisted only in enciphered form.
  std::string GetEncPassword() const;
  void SetEncPassword(const std::string& v);
  std::string GetEncUnprotectPassword() const;
  void SetEncUnprotectPassword(const std::string& v);
  // Option parts.
  TFontClearingParams FontClear;
  TRubyClearingParams RubyClear;
  TParagraphClearingParams ParaClear;
  TTableClearingParams TableClear;
  TBodyClearingParams BodyClear;
  TFrameClearingParams FrameClear;
  THTMLTemplate HTMLTemplate;
  TXMLOpt XMLOpt;
  static constexpr int32_t ObjectVersion = 3;
  // Notes, browsing, alt-text rules and input.
  bool ProcessFootnotes = true;
  bool UseAdvancedFootnoteOptions = false;
  TFootnotesEndnotesOptions& AdvancedFootnoteOptions() const { return *FAdvancedFootnoteOptions; }
  bool ProcessEndnotes = true;
  bool UseAdvancedEndnoteOptions = false;
  TFootnotesEndnotesOptions& AdvancedEndnoteOptions() const { return *FAdvancedEndnoteOptions; }
  bool NoFootnoteFormatting = false;
  bool SaveFootnoteMarks = false;
  bool SaveEndnoteMarks = false;
  bool NoEndnoteFormatting = false;
  TTargetBrowsers BrowseResultIn = 0;
  ObjectListOf<TParagraphTextMatchingCriteria> AltSearchPatterns;
  ObjectListOf<TParagraphTextMatchingCriteria> AltSearchPatterns2;
  bool SpecifyInputEncoding = false;
  int32_t InputEncoding = 0;

 private:
  // The parts and fixed settings alone, without the default lists (field types, commands,
  // alt-text rules) that a copy replaces at once.
  struct Bare {};
  explicit TOpt(Bare);

  std::unique_ptr<TFootnotesEndnotesOptions> FAdvancedFootnoteOptions;
  std::unique_ptr<TFootnotesEndnotesOptions> FAdvancedEndnoteOptions;
  std::array<bool, kLastFieldType + 1> FJavaScriptFieldSet{};
};

}  // namespace brv
