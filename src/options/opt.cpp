#include "options/opt.h"

#include <algorithm>

#include "options/password_cipher.h"
#include "platform/strings.h"
#include "base/exceptions.h"

namespace brv {

const EnumType kTOutputFormat{"TOutputFormat", {"ofHTML401", "ofXML10", "ofHTML50", "ofXML20"}};
const EnumType kTTargetBrowser{"TTargetBrowser",
                               {"tbAny", "tbExplorer", "tbFirefox", "tbOpera", "tbChrome", "tbSafari"}};
const EnumType kTImagesScalingMethod{"TImagesScalingMethod", {"imsAsInWord", "imsCustom"}};
const EnumType kTAltText{"TAltText",
                         {"atEmpty", "atImageFilename", "atAlternativeText", "atImageCaption", "atDocTitle"}};
const EnumType kTTitleSource{"TTitleSource", {"tsDocTitle", "tsDocFilename"}};

bool IsXmlOutputFormat(TOutputFormat format) {
  return format == TOutputFormat::ofXML10 || format == TOutputFormat::ofXML20;
}

bool IsHtmlOutputFormat(TOutputFormat format) {
  return format == TOutputFormat::ofHTML401 || format == TOutputFormat::ofHTML50;
}

bool IsUtf32OutputEncoding(std::uint32_t encoding) {
  return (encoding & 0xFF000000u) == 0 && ((encoding & 0xFFFFu) == 12000 || (encoding & 0xFFFFu) == 12001);
}

namespace {

// UTF-32 pages are read by no browser: the options do not take them.
bool TakesOutputEncoding(int64_t value) { return !IsUtf32OutputEncoding(static_cast<std::uint32_t>(value)); }

}  // namespace

void FillFieldTypeList(WideStringList& list) {
  // The table and its captions never change, so the sorted rows are made once per process.
  static const std::vector<WideStringList::Item> sorted = [] {
    std::vector<WideStringList::Item> rows;
    for (const TFieldInfo& row : FieldInfoTable()) {
      if (row.FieldType == 0) continue;
      rows.push_back({row.Caption, PackFieldTypeItem(row.FieldType, row.Selectable, row.Checked)});
    }
    // The order is the selector's: by caption, without regard to case; stable for equal ones.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
      return wide_compare_ci(a.text, b.text) < 0;
    });
    return rows;
  }();
  list.items.insert(list.items.end(), sorted.begin(), sorted.end());
}

namespace {

std::unique_ptr<TParagraphTextMatchingCriteria> DefaultAltTextRule() {
  auto rule = std::make_unique<TParagraphTextMatchingCriteria>();
  rule->SetCriteria(u"Any text", u".*", true, static_cast<TAlignmentSet>(SetBit(TAlignment::taCenter)),
                    TBoldness::bdAnyBold, TItalicness::iAnyItalic, TUnderliness::uAnyUnderlined, 0);
  return rule;
}

// Copies the items of an owning list as new objects of their own classes; empty slots of
// the source are left out.
void CopyListItems(const ObjectList& source, ObjectList& dest) {
  dest.Clear();
  for (size_t i = 0; i < source.Count(); ++i) {
    const Persistent* item = source.Item(i);
    if (!item) continue;
    std::unique_ptr<Persistent> copy = item->GetClassInfo().create();
    if (!copy) continue;
    copy->Assign(*item);
    dest.Add(std::move(copy));
  }
}

}  // namespace

TOpt::TOpt(Bare)
    : TProgramOptions(StaticClassInfo()),
      FAdvancedFootnoteOptions(std::make_unique<TFootnoteOptions>()),
      FAdvancedEndnoteOptions(std::make_unique<TEndnoteOptions>()) {
  IncludedCSSFiles.delimiter = u';';
  IncludeLinkToCSSFiles.delimiter = u';';
  OutputExtension = u"html";
}

TOpt::TOpt() : TOpt(Bare{}) {
  EnsureCommandsToExecute(true);
  FillFieldTypeList(JavaScriptFields);
  AltSearchPatterns.Add(DefaultAltTextRule());
  AltSearchPatterns2.Add(DefaultAltTextRule());
  UpdateJavaScriptFieldSet();
}

const ClassInfo& TOpt::StaticClassInfo() {
  using O = TOpt;
  static const ClassInfo info =
      ClassBuilder<O>("TOpt", &TProgramOptions::StaticClassInfo())
          // Document, fields and file names.
          .boolean("UpdateFields", &O::UpdateFields)
          .wide_string_list("JavaScriptFields", &O::JavaScriptFields)
          .wide_string("DefaultFilenamePattern", &O::DefaultFilenamePattern)
          .boolean("IgnoreFilenameMarkers", &O::IgnoreFilenameMarkers)
          .boolean("RenameParts", &O::RenameParts)
          .boolean("NoSpecialCharactersInSymbolFont", &O::NoSpecialCharactersInSymbolFont)
          .boolean("DontPreserveClipboard", &O::DontPreserveClipboard)
          .wide_string("SpecialCharsFont", &O::SpecialCharsFont)
          .object_list("ReplacementRules", &O::ReplacementRules)
          .cardinal("OutputEncoding", &O::OutputEncoding)
          .values(TakesOutputEncoding,
                  "an output encoding this program writes (a code page or a UTF-16 value; UTF-32, 12000 and "
                  "12001, is read by no browser)")
          .enumeration("TargetBrowser", &O::TargetBrowser, kTTargetBrowser)
          // Pictures.
          .boolean("UsePageMargins", nullptr, &O::SetUsePageMargins)
          .integer("JPEGQuality", &O::JPEGQuality)
          .range(1, 100)
          .boolean("SeparateImagesFolder", &O::SeparateImagesFolder)
          .boolean("AppendFolderToImgName", &O::AppendFolderToImgName)
          .wide_string("ImagesFolder", &O::ImagesFolder)
          .boolean("UseImgWidthHeight", &O::UseImgWidthHeight)
          .boolean("GetImageSizeFromWord", &O::GetImageSizeFromWord)
          .boolean("ResizeImages", &O::ResizeImages)
          .enumeration("ImagesScalingMethod", &O::ImagesScalingMethod, kTImagesScalingMethod)
          .integer("ScalingValue", &O::ScalingValue)
          .boolean("SetImgAlt", &O::SetImgAlt)
          .enumeration("UseAltText", &O::UseAltText, kTAltText)
          .enumeration("UseAltText2", &O::UseAltText2, kTAltText)
          .boolean("SetImgBorder", &O::SetImgBorder)
          .boolean("ScaleImagesBefore", &O::ScaleImagesBefore)
          .integer("ScalingValueBefore", &O::ScalingValueBefore)
          .boolean("ScaleRelativeToWordSize", &O::ScaleRelativeToWordSize)
          .boolean("OverwriteWithoutPrompt", &O::OverwriteWithoutPrompt)
          .boolean("DontSaveImages", &O::DontSaveImages)
          .boolean("TranslitImagesFolder", &O::TranslitImagesFolder)
          .enumeration("ConfirmationLevel", &O::ConfirmationLevel, kTConfirmationLevel)
          .boolean("UseJavaScript", &O::UseJavaScript)
          .boolean("TranslitStyleNames", &O::TranslitStyleNames)
          .integer("ImageType", nullptr, &O::SetImageType)
          .range(0, 2)
          .enumeration("OutputImageType", &O::OutputImageType, kTOutputImageType)
          .boolean("AlternativeImageSavingMethod", &O::AlternativeImageSavingMethod)
          .boolean("CustomImageFilenames", &O::CustomImageFilenames)
          .wide_string("CustomImageFilenamePattern", &O::CustomImageFilenamePattern)
          .boolean("ConvertFloatingPictures", &O::ConvertFloatingPictures)
          .boolean("InsertBrAroundImgTag", &O::InsertBrAroundImgTag)
          // Style sheets and code form.
          .boolean("ExternalCSS", &O::ExternalCSS)
          .boolean("DontIncludeStyles", &O::DontIncludeStyles)
          .boolean("InlineStylesEverwhere", &O::InlineStylesEverwhere)
          .boolean("InlineDefaultStyle", &O::InlineDefaultStyle)
          .boolean("InlineHeadingsStyle", &O::InlineHeadingsStyle)
          .boolean("NoAttrQuotes", &O::NoAttrQuotes)
          .boolean("NoCrLf", &O::NoCrLf)
          .integer("ReplaceBrenvoltaInLinks", &O::ReplaceBrenvoltaInLinks)
          .boolean("IndentHTMLCode", &O::IndentHTMLCode)
          .boolean("IndentContentOfPLI", &O::IndentContentOfPLI)
          .integer("IndentNumber", &O::IndentNumber)
          .range(0, 8)
          .boolean("AllowQuotes", &O::AllowQuotes)
          .boolean("UseColTag", nullptr, &O::SetUseColTag)
          .boolean("UpperCaseTagNames", &O::UpperCaseTagNames)
          .boolean("SpacesInInlineStyles", &O::SpacesInInlineStyles)
          .boolean("OmitOptEndTags", &O::OmitOptEndTags)
          .boolean("UseNumericEntities", &O::UseNumericEntities)
          .boolean("SecondSpaceAsNBSP", &O::SecondSpaceAsNBSP)
          .boolean("TabAsSpace", &O::TabAsSpace)
          .boolean("PreserveTabHorizontalDistance", &O::PreserveTabHorizontalDistance)
          .boolean("CommentStyleScript", &O::CommentStyleScript)
          .boolean("IncludeCSSFiles", &O::IncludeCSSFiles)
          .boolean("IncludeLinksToCSSFiles", &O::IncludeLinksToCSSFiles)
          // Document preparation and head.
          .boolean("DeleteWastedBookmarks", &O::DeleteWastedBookmarks)
          .boolean("DeleteBrokenHyperlinks", &O::DeleteBrokenHyperlinks)
          .boolean("DetectHyperlinks", &O::DetectHyperlinks)
          .boolean("UseHyperlinks", &O::UseHyperlinks)
          .boolean("RejectTrackedChanges", &O::RejectTrackedChanges)
          .integer("SplittingLevel", &O::SplittingLevel)
          .boolean("InsertGenMeta", &O::InsertGenMeta)
          .boolean("DontUseFilenameAsTitle", &O::DontUseFilenameAsTitle)
          .enumeration("TitleTagSource", &O::TitleTagSource, kTTitleSource)
          .enumeration("OutputFormat", &O::OutputFormat, kTOutputFormat)
          .boolean("PreserveHTMLCompatibility", &O::PreserveHTMLCompatibility)
          .boolean("EscapeCharsCSS", &O::EscapeCharsCSS)
          // Post-conversion commands.
          .boolean("ExecCmd", nullptr, &O::SetExecCmd)
          .wide_string("CommandToExecute", nullptr, &O::SetCommandToExecute)
          .enumeration("ExecuteMode", nullptr, &O::SetExecuteMode, kTExecuteMode)
          .object_list("CommandsToExecute", &O::CommandsToExecute)
          .wide_string_list("IncludedCSSFiles", &O::IncludedCSSFiles)
          .wide_string_list("IncludeLinkToCSSFiles", &O::IncludeLinkToCSSFiles)
          // Passwords.
          .ansi_string("EncPassword", &O::GetEncPassword, &O::SetEncPassword)
          .ansi_string("EncUnprotectPassword", &O::GetEncUnprotectPassword, &O::SetEncUnprotectPassword)
          // Option parts.
          .object("FontClear", &O::FontClear)
          .object("RubyClear", &O::RubyClear)
          .object("ParaClear", &O::ParaClear)
          .object("TableClear", &O::TableClear)
          .object("BodyClear", &O::BodyClear)
          .object("FrameClear", &O::FrameClear)
          .object("HTMLTemplate", &O::HTMLTemplate)
          .object("XMLOpt", &O::XMLOpt)
          .integer("ObjectVersion", [](const O&) { return ObjectVersion; }, nullptr)
          // Notes, browsing, alt-text rules and input.
          .boolean("ProcessFootnotes", &O::ProcessFootnotes)
          .boolean("UseAdvancedFootnoteOptions", &O::UseAdvancedFootnoteOptions)
          .object("AdvancedFootnoteOptions", &O::FAdvancedFootnoteOptions)
          .boolean("ProcessEndnotes", &O::ProcessEndnotes)
          .boolean("UseAdvancedEndnoteOptions", &O::UseAdvancedEndnoteOptions)
          .object("AdvancedEndnoteOptions", &O::FAdvancedEndnoteOptions)
          .boolean("NoFootnoteFormatting", &O::NoFootnoteFormatting)
          .boolean("SaveFootnoteMarks", &O::SaveFootnoteMarks)
          .boolean("SaveEndnoteMarks", &O::SaveEndnoteMarks)
          .boolean("NoEndnoteFormatting", &O::NoEndnoteFormatting)
          .set("BrowseResultIn", &O::BrowseResultIn, kTTargetBrowser)
          .object_list("AltSearchPatterns", &O::AltSearchPatterns)
          .object_list("AltSearchPatterns2", &O::AltSearchPatterns2)
          .boolean("SpecifyInputEncoding", &O::SpecifyInputEncoding)
          .integer("InputEncoding", &O::InputEncoding)
          .build();
  return info;
}

void TOpt::Assign(const Persistent& source) {
  auto* src = dynamic_cast<const TOpt*>(&source);
  if (!src) throw WideException(u"Could not assign to class other than TOpt");
  if (src == this) return;
  // Every simple value, the base class's included (the passwords through their stored form).
  CopyPublishedProps(*src, *this);
  // The plain passwords as well: a copy must not depend on the cipher's key being usable.
  DocumentPassword = src->DocumentPassword;
  UnprotectPassword = src->UnprotectPassword;
  JavaScriptFields.Assign(src->JavaScriptFields);
  MetaTags.Assign(src->MetaTags);
  CopyListItems(src->ReplacementRules, ReplacementRules);
  CopyListItems(src->CommandsToExecute, CommandsToExecute);
  FAdvancedFootnoteOptions->Assign(*src->FAdvancedFootnoteOptions);
  FAdvancedEndnoteOptions->Assign(*src->FAdvancedEndnoteOptions);
  CopyPublishedProps(src->FontClear, FontClear);
  CopyPublishedProps(src->RubyClear, RubyClear);
  CopyPublishedProps(src->ParaClear, ParaClear);
  CopyPublishedProps(src->TableClear, TableClear);
  CopyPublishedProps(src->BodyClear, BodyClear);
  CopyPublishedProps(src->FrameClear, FrameClear);
  CopyPublishedProps(src->HTMLTemplate, HTMLTemplate);
  // Every fragment, not only the four default places.
  CopyListItems(src->HTMLTemplate.Templates, HTMLTemplate.Templates);
  CopyPublishedProps(src->XMLOpt, XMLOpt);
  IncludedCSSFiles.Assign(src->IncludedCSSFiles);
  IncludeLinkToCSSFiles.Assign(src->IncludeLinkToCSSFiles);
  CopyListItems(src->AltSearchPatterns, AltSearchPatterns);
  CopyListItems(src->AltSearchPatterns2, AltSearchPatterns2);
  // The field-type flags are derived state: rebuild them from the copied list.
  UpdateJavaScriptFieldSet();
}

namespace {

// Text may leave slots empty (an unknown or foreign "__Type") or claim a list does not own
// its items: the option lists always own theirs and hold no holes from position From on.
void RepairList(ObjectList& list, size_t from = 0) {
  list.SetOwnsObjects(true);
  for (size_t i = list.Count(); i-- > from;)
    if (!list.Item(i)) list.Delete(i);
}

}  // namespace

void TOpt::AfterLoad() {
  TProgramOptions::AfterLoad();
  RepairList(ReplacementRules);
  RepairList(CommandsToExecute, CommandsToExecute.Count());
  EnsureCommandsToExecute(false);
  RepairList(AltSearchPatterns);
  RepairList(AltSearchPatterns2);
  // The four places of insertion keep their fragments (with their captions); later empty
  // slots go.
  RepairList(HTMLTemplate.Templates, kDefaultFragmentCount);
  for (int i = 0; i < kDefaultFragmentCount; ++i) HTMLTemplate.Templates.GetFragment(i);
  UpdateJavaScriptFieldSet();
}

void TOpt::EnsureCommandsToExecute(bool clear) {
  if (clear) CommandsToExecute.Clear();
  CommandsToExecute.SetCount(kCommandCodeCount);
  for (size_t i = 0; i < static_cast<size_t>(kCommandCodeCount); ++i) {
    if (!CommandsToExecute.Item(i))
      CommandsToExecute.SetItem(
          i, std::make_unique<TCommandToExecute>(static_cast<TCommandCode>(i), false, u"", TExecuteMode::emNormal));
  }
}

void TOpt::SetExecCmd(bool v) {
  EnsureCommandsToExecute(false);
  CommandsToExecute.At(0)->Enabled = v;
}

void TOpt::SetCommandToExecute(const std::u16string& v) {
  EnsureCommandsToExecute(false);
  CommandsToExecute.At(0)->Command = v;
}

void TOpt::SetExecuteMode(TExecuteMode v) {
  EnsureCommandsToExecute(false);
  CommandsToExecute.At(0)->ExecuteMode = v;
}

std::u16string TOpt::GetFieldTypeKeyword(int fieldType) {
  if (fieldType < kFirstFieldType || fieldType > kLastFieldType) return {};
  return FieldInfoTable()[static_cast<size_t>(fieldType - kFirstFieldType)].Keyword;
}

bool TOpt::IsJavaScriptField(int fieldType) const {
  return fieldType >= kFirstFieldType && fieldType <= kLastFieldType && UseJavaScript &&
         FJavaScriptFieldSet[static_cast<size_t>(fieldType)];
}

void TOpt::UpdateJavaScriptFieldSet() {
  FJavaScriptFieldSet.fill(false);
  for (const auto& item : JavaScriptFields.items) {
    int type = 0;
    bool selectable = false, checked = false;
    UnpackFieldTypeItem(item.object, type, selectable, checked);
    if (type >= kFirstFieldType && type <= kLastFieldType)
      FJavaScriptFieldSet[static_cast<size_t>(type)] = selectable && checked;
  }
}

std::string TOpt::GetEncPassword() const { return to_utf8(encipher_password(DocumentPassword)); }

void TOpt::SetEncPassword(const std::string& v) { DocumentPassword = decipher_password(from_utf8(v)); }

std::string TOpt::GetEncUnprotectPassword() const { return to_utf8(encipher_password(UnprotectPassword)); }

void TOpt::SetEncUnprotectPassword(const std::string& v) { UnprotectPassword = decipher_password(from_utf8(v)); }

}  // namespace brv
