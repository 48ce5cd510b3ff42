/*
 * Tests TOpt: its defaults against the option tables, the count and order of its published
 * properties, Assign, the older keys that only have setters, the repair done by AfterLoad, the
 * JavaScript field flags, the field type list, format predicates and password encipherment. Values
 * are read as text through PropText, whose dotted paths reach list counts, item indexes and owned
 * parts. PublishedEqual and Perturb, from the shared test utilities, compare and alter whole
 * objects.
 */
#include "options/opt.h"

#include <gtest/gtest.h>

#include "option_test_util.h"
#include "base/exceptions.h"

namespace brv {
namespace {

using brv_test::PropText;

TEST(TOpt, DefaultsFollowTheOptionTables) {
  TOpt opt;
  // Each case pairs a property path with the text of its default. A path naming an owned object,
  // such as AdvancedFootnoteOptions, yields its class name.
  struct Case {
    const char* path;
    const char* value;
  } cases[] = {
      // The base class.
      {"FileMask", "*.doc;*.docx;*.rtf;*.txt;*.dot;*.xml"},
      {"ExcludeFiles", "~$*.*"},
      {"OutputExtension", "html"},
      {"MetaTags.Count", "9"},
      {"TemplateName", ""},
      // Conversion options that are not False/0/empty.
      {"JavaScriptFields.Count", "87"},
      {"SpecialCharsFont", "Symbol"},
      {"TargetBrowser", "tbAny"},
      {"JPEGQuality", "75"},
      {"AppendFolderToImgName", "True"},
      {"UseImgWidthHeight", "True"},
      {"ScalingValue", "100"},
      {"SetImgAlt", "True"},
      {"SetImgBorder", "True"},
      {"ConfirmationLevel", "clOverwriteWithoutPrompting"},
      {"OutputImageType", "itPNG"},
      {"CustomImageFilenamePattern", "img%IMAGE_NUMBER%%EXT%"},
      {"ConvertFloatingPictures", "True"},
      {"IndentNumber", "2"},
      {"SecondSpaceAsNBSP", "True"},
      {"DetectHyperlinks", "True"},
      {"UseHyperlinks", "True"},
      {"OutputFormat", "ofHTML401"},
      {"TitleTagSource", "tsDocTitle"},
      {"ObjectVersion", "3"},
      {"ProcessFootnotes", "True"},
      {"ProcessEndnotes", "True"},
      {"BrowseResultIn", ""},
      {"UseAltText", "atEmpty"},
      // Samples of False defaults that a wrong initialiser would flip.
      {"UpdateFields", "False"},
      {"SeparateImagesFolder", "False"},
      {"UseJavaScript", "False"},
      {"RejectTrackedChanges", "False"},
      {"OutputEncoding", "0"},
      // Owned parts.
      {"CommandsToExecute.Count", "5"},
      {"CommandsToExecute.3.CommandCode", "ccOutputCSS"},
      {"CommandsToExecute.4.Enabled", "False"},
      {"IncludedCSSFiles.Delimiter", ";"},
      {"IncludeLinkToCSSFiles.Delimiter", ";"},
      {"ReplacementRules.Count", "0"},
      {"AdvancedFootnoteOptions", "TFootnoteOptions"},
      {"AdvancedFootnoteOptions.ReferringLinkName", "_FN_%NUM%"},
      {"AdvancedEndnoteOptions", "TEndnoteOptions"},
      {"AdvancedEndnoteOptions.BackLinkName", "_ENR_%NUM%"},
      {"AltSearchPatterns.Count", "1"},
      {"AltSearchPatterns.0.TemplateCaption", "Any text"},
      {"AltSearchPatterns.0.MatchingPattern", ".*"},
      {"AltSearchPatterns.0.MatchingAlignments", "taCenter"},
      {"AltSearchPatterns.0.Boldness", "bdAnyBold"},
      {"AltSearchPatterns.0.Italicness", "iAnyItalic"},
      {"AltSearchPatterns.0.Underlined", "uAnyUnderlined"},
      {"AltSearchPatterns.0.Enabled", "True"},
      {"AltSearchPatterns2.0.Enabled", "True"},
      {"FontClear.ProcessBold", "True"},
      {"FontClear.UseEmInsteadOfItalic", "False"},
      {"ParaClear.EmptyParagraphOptions", "epoReplaceEachWithBr"},
      {"ParaClear.WrapThreshold", "80"},
      {"ParaClear.TableTextColumns", "False"},
      {"ParaClear.DontUseSinglePinLI", "True"},
      {"TableClear.CSSValign", "True"},
      {"TableClear.ProcessRowsHeight", "False"},
      {"BodyClear.BgColorRGB", "16777215"},
      {"BodyClear.SpecifyTextColor", "True"},
      {"BodyClear.ConvertPageMargins", "False"},
      {"FrameClear.OmitHeaderFooterStyle", "False"},
      {"FrameClear.UseBgColor", "True"},
      {"HTMLTemplate.Templates.Count", "4"},
      {"HTMLTemplate.Templates.3.ParagraphStep", "10"},
      {"HTMLTemplate.Templates.3.BetweenParagraphs", "True"},
      {"HTMLTemplate.Templates.2.ParagraphStep", "0"},
      {"XMLOpt.DontUseCDATA", "False"},
  };
  // EXPECT keeps going after a failure, and the printed path names each default that differs.
  for (const auto& c : cases) EXPECT_EQ(PropText(opt, c.path), c.value) << c.path;
}

TEST(TOpt, PublishesTheBaseKeysThenItsOwnInDeclarationOrder) {
  const auto& props = TOpt::StaticClassInfo().properties();
  const auto& base = TProgramOptions::StaticClassInfo().properties();
  // 22 base properties are followed by 108 of TOpt's own. The indexes below check where one part
  // ends and the other starts.
  ASSERT_EQ(base.size(), 22u);
  ASSERT_EQ(props.size(), 22u + 108u);
  EXPECT_EQ(props[0]->name, "MetaTags");
  EXPECT_EQ(props[21]->name, "BackupFile");
  EXPECT_EQ(props[22]->name, "UpdateFields");
  EXPECT_EQ(props.back()->name, "InputEncoding");
  // Older keys are readable only from text, never written.
  for (const char* legacy : {"UsePageMargins", "ImageType", "UseColTag", "ExecCmd", "CommandToExecute", "ExecuteMode"}) {
    // Each older key is found by name and is writable but not readable: a value can be set through
    // it, but none is read back.
    const PropInfo* p = TOpt::StaticClassInfo().find_property(legacy);
    ASSERT_NE(p, nullptr) << legacy;
    EXPECT_FALSE(p->readable()) << legacy;
    EXPECT_TRUE(p->writable()) << legacy;
  }
}

TEST(TOpt, AssignCopiesEveryPublishedValue) {
  TOpt source;
  // Extra list items and a fifth fragment, so that lists are copied item by item.
  auto rule = std::make_unique<TReplaceItem>();
  rule->SetFindText(u"a+");
  source.ReplacementRules.Add(std::move(rule));
  source.ReplacementRules.Add(std::make_unique<TReplaceItem>());
  source.HTMLTemplate.Templates.Add(std::make_unique<THTMLTemplateFragment>());
  source.AltSearchPatterns.Add(std::make_unique<TParagraphTextMatchingCriteria>());
  // Name is never persisted and Tag not copied by every item class.
  brv_test::Perturb(source, {"EncPassword", "EncUnprotectPassword", "Name", "Tag"});
  // The find text is set again after Perturb, so the copied pattern is known to match "baa" at the
  // end of the test.
  source.ReplacementRules.At(0)->SetFindText(u"a+");
  source.DocumentPassword = u"secret";

  TOpt fresh;
  std::string where;
  // The fresh object must differ from the perturbed source, otherwise equality after Assign would
  // prove nothing.
  ASSERT_FALSE(PublishedEqual(source, fresh, &where));

  TOpt copy;
  copy.Assign(source);
  std::string diff;
  // Enciphered passwords differ from text to text (random nonce): compare them in plain.
  EXPECT_EQ(copy.DocumentPassword, u"secret");
  copy.DocumentPassword = source.DocumentPassword = u"";
  EXPECT_TRUE(PublishedEqual(source, copy, &diff)) << diff;
  EXPECT_EQ(copy.HTMLTemplate.Templates.Count(), 5u);
  // Unpublished parts of the copied objects come along where they are part of the value.
  EXPECT_EQ(copy.HTMLTemplate.Templates.At(0)->Caption, "Before </HEAD> end tag");
  EXPECT_EQ(copy.MetaTags.At(1)->MetaName, "author");
  EXPECT_TRUE(copy.ReplacementRules.At(0)->RegExpr().exec(u"baa"));
}

TEST(TOpt, AssignRejectsOtherClassesAndSkipsEmptySlots) {
  TOpt opt;
  TReplaceItem other;
  // Assigning from an object of another class throws WideException.
  EXPECT_THROW(opt.Assign(other), WideException);

  TOpt source;
  source.ReplacementRules.Add(std::make_unique<TReplaceItem>());
  source.ReplacementRules.SetCount(3);  // two empty slots behind the rule
  opt.Assign(source);
  // Empty slots are skipped, so the copy holds only the one real rule.
  EXPECT_EQ(opt.ReplacementRules.Count(), 1u);
}

TEST(TOpt, LegacyKeysFillTheirNewPlaces) {
  TOpt opt;
  const ClassInfo& ci = opt.GetClassInfo();
  // Sets values through the property table by ordinal: 1 gives true, and 2 gives itJPEG and
  // emMaximized, the values checked below.
  ci.find_property("UsePageMargins")->set_ordinal(opt, 1);
  ci.find_property("ImageType")->set_ordinal(opt, 2);
  ci.find_property("UseColTag")->set_ordinal(opt, 1);
  ci.find_property("ExecCmd")->set_ordinal(opt, 1);
  ci.find_property("CommandToExecute")->set_wide(opt, u"viewer !.!");
  ci.find_property("ExecuteMode")->set_ordinal(opt, 2);
  EXPECT_TRUE(opt.BodyClear.ConvertPageMargins);
  EXPECT_EQ(opt.OutputImageType, TOutputImageType::itJPEG);
  EXPECT_TRUE(opt.TableClear.UseColTagForCellsWidth);
  // All three command keys fill the first of the five commands.
  const TCommandToExecute& first = *opt.CommandsToExecute.At(0);
  EXPECT_TRUE(first.Enabled);
  EXPECT_EQ(first.Command, u"viewer !.!");
  EXPECT_EQ(first.ExecuteMode, TExecuteMode::emMaximized);
}

TEST(TOpt, AfterLoadRestoresExactlyFiveCommands) {
  TOpt opt;
  // Two empty slots are added and then filled, giving seven commands for AfterLoad to cut back to
  // five.
  opt.CommandsToExecute.SetCount(7);
  for (size_t i = 5; i < 7; ++i) opt.CommandsToExecute.SetItem(i, std::make_unique<TCommandToExecute>());
  opt.AfterLoad();
  EXPECT_EQ(opt.CommandsToExecute.Count(), 5u);

  opt.CommandsToExecute.At(1)->Enabled = true;
  // Shrinking to two loses commands 2 to 4. AfterLoad recreates them disabled, each with a
  // CommandCode equal to its index, while command 1 keeps its change.
  opt.CommandsToExecute.SetCount(2);
  opt.AfterLoad();
  ASSERT_EQ(opt.CommandsToExecute.Count(), 5u);
  EXPECT_TRUE(opt.CommandsToExecute.At(1)->Enabled);  // kept
  for (size_t i = 2; i < 5; ++i) {
    EXPECT_EQ(static_cast<size_t>(opt.CommandsToExecute.At(i)->CommandCode), i);
    EXPECT_FALSE(opt.CommandsToExecute.At(i)->Enabled);
  }
}

TEST(TOpt, JavaScriptFieldFlags) {
  TOpt opt;
  EXPECT_FALSE(opt.IsJavaScriptField(31));  // UseJavaScript off
  opt.UseJavaScript = true;
  // Called after each change and before the flags are checked.
  opt.UpdateJavaScriptFieldSet();
  EXPECT_TRUE(opt.IsJavaScriptField(31));    // DATE
  EXPECT_FALSE(opt.IsJavaScriptField(3));    // REF: not selectable
  EXPECT_FALSE(opt.IsJavaScriptField(88));   // HYPERLINK: not selectable
  EXPECT_FALSE(opt.IsJavaScriptField(2));
  EXPECT_FALSE(opt.IsJavaScriptField(92));
  EXPECT_FALSE(opt.IsJavaScriptField(76));   // no such type

  // An item that is selectable but unchecked leaves its type off.
  for (auto& item : opt.JavaScriptFields.items) {
    int type = 0;
    bool selectable = false, checked = false;
    UnpackFieldTypeItem(item.object, type, selectable, checked);
    if (type == 31) item.object = PackFieldTypeItem(type, true, false);
  }
  opt.UpdateJavaScriptFieldSet();
  EXPECT_FALSE(opt.IsJavaScriptField(31));

  EXPECT_EQ(TOpt::GetFieldTypeKeyword(49), u"=");
  EXPECT_EQ(TOpt::GetFieldTypeKeyword(34), u"");
  EXPECT_EQ(TOpt::GetFieldTypeKeyword(92), u"");
  EXPECT_TRUE(FieldInfoTableIsConsistent());
}

TEST(TOpt, FieldTypeListIsSortedByCaptionWithoutCase) {
  WideStringList list;
  FillFieldTypeList(list);
  // The list has 87 items, as many as the default JavaScriptFields count. Neighbours are compared
  // without case, and "Add-In" comes first.
  ASSERT_EQ(list.Count(), 87u);
  for (size_t i = 1; i < list.Count(); ++i) EXPECT_LE(wide_compare_ci(list[i - 1], list[i]), 0) << i;
  EXPECT_EQ(list[0], u"Add-In");
}

TEST(TOpt, FormatPredicatesAndCaptions) {
  EXPECT_TRUE(IsXmlOutputFormat(TOutputFormat::ofXML10));
  EXPECT_TRUE(IsXmlOutputFormat(TOutputFormat::ofXML20));
  EXPECT_FALSE(IsXmlOutputFormat(TOutputFormat::ofHTML50));
  EXPECT_TRUE(IsHtmlOutputFormat(TOutputFormat::ofHTML50));
  EXPECT_EQ(GetConfirmationLevelCaption(TConfirmationLevel::clAskUser), u"Ask me what to do");
}

TEST(TOpt, PasswordsTravelOnlyEnciphered) {
  TOpt opt;
  // With no password set, the stored form is empty text.
  EXPECT_EQ(opt.GetEncPassword(), "");
  opt.DocumentPassword = u"p\u00e4ss";
  std::string stored = opt.GetEncPassword();
  EXPECT_NE(stored, "");
  // The UTF-8 bytes of the plain password must not appear anywhere in the stored form.
  EXPECT_EQ(stored.find("p\xc3\xa4ss"), std::string::npos);  // no plain text inside
  TOpt other;
  other.SetEncPassword(stored);
  EXPECT_EQ(other.DocumentPassword, u"p\u00e4ss");
  // Text that does not decipher clears the password instead of keeping the earlier one.
  other.SetEncPassword("not a stored password");
  EXPECT_EQ(other.DocumentPassword, u"");
}

}  // namespace
}  // namespace brv
