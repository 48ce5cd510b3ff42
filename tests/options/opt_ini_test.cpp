// The option classes through the INI serializer: what is written and what reads back.
#include <gtest/gtest.h>

#include <algorithm>

#include "option_test_util.h"
#include "options/ini_serializer.h"
#include "options/settings.h"
#include "platform/strings.h"

namespace brv {
namespace {

// Writes under the section OPTIONS and splits the decoded bytes back into lines. LoadFromStrings
// reads that form, and the tests search it line by line.
std::vector<std::u16string> Lines(const Persistent& obj) {
  return IniBytesToLines(ObjectToIniBytes(obj, u"OPTIONS", nullptr));
}

// Needs an exact whole-line match, so a key with a different value does not count.
bool HasLine(const std::vector<std::u16string>& lines, const std::u16string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(OptIni, WritesKeysAndSectionsInTheirForms) {
  TOpt opt;
  auto lines = Lines(opt);
  ASSERT_FALSE(lines.empty());
  // Gives the position of the first equal line, or the line count when there is none.
  auto at = [&](const char16_t* l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
  // The template keeps only the fragments' own sections; its older keys are not written.
  EXPECT_EQ(at(u"[OPTIONS.HTMLTemplate]") + 1, at(u"ReportAllParsingErrors=False"));
  EXPECT_EQ(lines[0], u"[OPTIONS]");
  EXPECT_EQ(lines[1], u"ProcessSubFolders=False");  // MetaTags gets a section, not a line
  // CustomImageFilenamePattern shows each percent sign of its default escaped as %0025. Empty
  // strings such as BrowseResultIn and EncPassword still get a key line.
  for (const char16_t* line : {u"JPEGQuality=75", u"OutputImageType=itPNG", u"ObjectVersion=3",
                               u"CustomImageFilenamePattern=img%0025IMAGE_NUMBER%0025%0025EXT%0025",
                               u"FileMask=*.doc;*.docx;*.rtf;*.txt;*.dot;*.xml", u"BrowseResultIn=",
                               u"EncPassword=", u"[OPTIONS.MetaTags]", u"[OPTIONS.CommandsToExecute.4]",
                               u"__Type=TCommandToExecute", u"CommandCode=ccOutputJavaScript",
                               u"[OPTIONS.HTMLTemplate.Templates.3]", u"ParagraphStep=10",
                               u"[OPTIONS.AltSearchPatterns.0]", u"MatchingPattern=.*",
                               u"[OPTIONS.AdvancedFootnoteOptions]", u"[OPTIONS.XMLOpt]"})
    EXPECT_TRUE(HasLine(lines, line)) << to_utf8(line);
  // Older keys are read, never written (commands have an ExecuteMode of their own).
  for (size_t i = 1; i < lines.size() && lines[i].rfind(u"[", 0) != 0; ++i)
    for (const char16_t* legacy : {u"UsePageMargins=", u"ImageType=", u"UseColTag=", u"ExecCmd=",
                                   u"CommandToExecute=", u"ExecuteMode="})
      EXPECT_NE(lines[i].rfind(legacy, 0), 0u) << to_utf8(lines[i]);
}

TEST(OptIni, EveryValueSurvivesAWriteAndARead) {
  TOpt source;
  // An extra rule and a fifth fragment give the lists items beyond their defaults.
  source.ReplacementRules.Add(std::make_unique<TReplaceItem>());
  source.HTMLTemplate.Templates.Add(std::make_unique<THTMLTemplateFragment>());
  // Perturb is told to leave the enciphered passwords and Name alone; the passwords are set in
  // plain text below.
  brv_test::Perturb(source, {"EncPassword", "EncUnprotectPassword", "Name"});
  // A find text with a group, a percent sign, é and CR LF must survive escaping and still compile
  // into a working pattern at the end of the test.
  source.ReplacementRules.At(0)->SetFindText(u"(\\w+)%\u00e9 \r\n");
  source.DocumentPassword = u"open sesame";
  source.UnprotectPassword = u"\u00fcnprotect";

  TOpt loaded;
  TIniSerializer().LoadFromStrings(loaded, Lines(source), u"OPTIONS", nullptr);
  // AfterLoad runs after each read here, before any values are compared.
  loaded.AfterLoad();
  EXPECT_EQ(loaded.DocumentPassword, u"open sesame");
  EXPECT_EQ(loaded.UnprotectPassword, u"\u00fcnprotect");
  // With empty passwords GetEncPassword returns empty text, so after the plain passwords are
  // checked, clearing all four lets PublishedEqual compare the rest.
  source.DocumentPassword = source.UnprotectPassword = loaded.DocumentPassword = loaded.UnprotectPassword = u"";
  std::string diff;
  EXPECT_TRUE(PublishedEqual(source, loaded, &diff)) << diff;
  // Checks the compiled pattern and not just its text: (\w+) takes 'x' and the rest of the subject
  // matches literally.
  EXPECT_TRUE(loaded.ReplacementRules.At(0)->RegExpr().exec(u"x%\u00e9 \r\n"));
  EXPECT_EQ(loaded.MetaTags.GetTag(3).MetaName, "keywords");
  EXPECT_EQ(loaded.HTMLTemplate.Templates.GetFragment(1).Caption, "After <BODY> start tag");
}

TEST(OptIni, OlderKeysAndDamagedValuesInText) {
  // Older keys sit next to damaged and valid values. Reading must map each older key to its new
  // place and skip the bad values without stopping.
  std::vector<std::u16string> lines = {
      u"[OPTIONS]",
      u"UsePageMargins=True",
      u"ImageType=0",
      u"UseColTag=True",
      u"ExecCmd=True",
      u"CommandToExecute=run%0020it",
      u"ExecuteMode=emMinimized",
      u"JPEGQuality=banana",
      u"OutputFormat=ofNothing",
      u"IndentNumber=4",
      u"[OPTIONS.HTMLTemplate]",
      u"BetweenParagraphs=%003Chr%003E",
      u"[OPTIONS.AltSearchPatterns]",
      u"Count=2",
      u"OwnsObjects=1",
      u"[OPTIONS.AltSearchPatterns.0]",
      u"__Type=TParagraphTextMatchingCriteria",
      u"MatchingPattern=(broken",
      u"TemplateCaption=kept",
      u"[OPTIONS.AltSearchPatterns.1]",
      u"__Type=TOpt",
  };
  TOpt opt;
  TIniSerializer().LoadFromStrings(opt, lines, u"OPTIONS", nullptr);
  opt.AfterLoad();
  EXPECT_TRUE(opt.BodyClear.ConvertPageMargins);
  // The older ImageType=0 lands in OutputImageType as itGIF.
  EXPECT_EQ(opt.OutputImageType, TOutputImageType::itGIF);
  EXPECT_TRUE(opt.TableClear.UseColTagForCellsWidth);
  EXPECT_TRUE(opt.CommandsToExecute.At(0)->Enabled);
  // CommandToExecute fills the first command, with %0020 unescaped to a blank.
  EXPECT_EQ(opt.CommandsToExecute.At(0)->Command, u"run it");
  EXPECT_EQ(opt.CommandsToExecute.At(0)->ExecuteMode, TExecuteMode::emMinimized);
  EXPECT_EQ(opt.JPEGQuality, 75);  // bad values are skipped...
  EXPECT_EQ(opt.OutputFormat, TOutputFormat::ofHTML401);
  EXPECT_EQ(opt.IndentNumber, 4);  // ...and reading goes on
  // BetweenParagraphs from the template section becomes fragment 3's text, with %003C and %003E
  // unescaped to < and >.
  EXPECT_EQ(opt.HTMLTemplate.Templates.GetFragment(3).Text, u"<hr>");
  // A rule whose pattern does not compile keeps its other values and a usable pattern;
  // a foreign class named in text is not created (and its empty slot goes).
  ASSERT_EQ(opt.AltSearchPatterns.Count(), 1u);
  EXPECT_EQ(opt.AltSearchPatterns.At(0)->TemplateCaption, u"kept");
  EXPECT_NO_THROW(opt.AltSearchPatterns.At(0)->MatchesWholeText(u"x"));
  // The older command keys changed the first command but added none, so the count stays at five.
  EXPECT_EQ(opt.CommandsToExecute.Count(), 5u);
}

TEST(OptIni, HostileListsAreRepairedAfterLoading) {
  // The counts disagree with what the lists hold: three meta tags with only slot 1 filled, four
  // rules with only slot 2, 9000 fragments with only slot 5, and OwnsObjects=0 on the patterns.
  std::vector<std::u16string> lines = {
      u"[OPTIONS.MetaTags]", u"Count=3", u"OwnsObjects=1",
      u"[OPTIONS.MetaTags.1]", u"__Type=TMetaTag", u"OuterValue=Me",
      u"[OPTIONS.ReplacementRules]", u"Count=4", u"OwnsObjects=1",
      u"[OPTIONS.ReplacementRules.2]", u"__Type=TReplaceItem", u"FindText=x",
      u"[OPTIONS.HTMLTemplate.Templates]", u"Count=9000", u"OwnsObjects=1",
      u"[OPTIONS.HTMLTemplate.Templates.5]", u"__Type=THTMLTemplateFragment", u"Text=late",
      u"[OPTIONS.AltSearchPatterns]", u"OwnsObjects=0",
  };
  TOpt opt;
  TIniSerializer().LoadFromStrings(opt, lines, u"OPTIONS", nullptr);
  opt.AfterLoad();
  // MetaTags is restored to nine tags. Tag 1 keeps the OuterValue it was given and gets its fixed
  // MetaName back.
  ASSERT_EQ(opt.MetaTags.Count(), 9u);
  EXPECT_EQ(opt.MetaTags.GetTag(1).OuterValue(), u"Me");
  EXPECT_EQ(opt.MetaTags.GetTag(1).MetaName, "author");
  EXPECT_EQ(opt.MetaTags.GetTag(3).MetaName, "keywords");
  // Empty rule slots are dropped, leaving only the rule read into slot 2.
  ASSERT_EQ(opt.ReplacementRules.Count(), 1u);
  EXPECT_EQ(opt.ReplacementRules.At(0)->FindText(), u"x");
  // The fragment list ends up as four default fragments followed by the fragment read from slot 5,
  // now at index 4.
  ASSERT_EQ(opt.HTMLTemplate.Templates.Count(), 5u);
  EXPECT_EQ(opt.HTMLTemplate.Templates.At(0)->Caption, "Before </HEAD> end tag");
  EXPECT_TRUE(opt.HTMLTemplate.Templates.At(0)->InHead);
  EXPECT_EQ(opt.HTMLTemplate.Templates.At(4)->Text, u"late");
  // OwnsObjects=0 does not take ownership away, and the default pattern stays.
  EXPECT_TRUE(opt.AltSearchPatterns.OwnsObjects());
  EXPECT_EQ(opt.AltSearchPatterns.Count(), 1u);
}

TEST(OptIni, TemplateOptionsRoundTripKeepTheirLook) {
  TSettings settings;
  // Every template's options must round-trip through INI with no published difference.
  for (size_t i = 0; i < settings.Templates().Count(); ++i) {
    const auto& src = dynamic_cast<const TOpt&>(settings.Template(i).Opt());
    TOpt loaded;
    TIniSerializer().LoadFromStrings(loaded, Lines(src), u"OPTIONS", nullptr);
    loaded.AfterLoad();
    std::string diff;
    EXPECT_TRUE(PublishedEqual(src, loaded, &diff)) << "template " << i << ": " << diff;
  }
}

// Blanks per indentation level stay what the options dialog offers: a value beyond it
// (once a 2 GiB head buffer and a crash) is ignored like any bad value.
TEST(OptIni, IndentNumberOutsideItsRangeIsIgnored) {
  // 2147483647, −1 and 9 are rejected and leave the default 2, while 8 and 0 are taken.
  for (const auto& [line, want] : {std::pair<std::u16string, int>{u"IndentNumber=2147483647", 2},
                                  {u"IndentNumber=-1", 2}, {u"IndentNumber=9", 2}, {u"IndentNumber=8", 8},
                                  {u"IndentNumber=0", 0}}) {
    TOpt opt;
    TIniSerializer().LoadFromStrings(opt, {u"[OPTIONS]", line}, u"OPTIONS", nullptr);
    EXPECT_EQ(opt.IndentNumber, want) << to_utf8(line);
  }
}

// UTF-32 is no encoding the output is written in (no browser reads it): such a value is
// ignored like any bad value; UTF-16 in either of its forms is taken.
TEST(OptIni, Utf32OutputEncodingIsIgnored) {
  // 12000 and 12001 leave the default 0. 1200, 1201 and 65001 are kept. 536935913 is 0x2000FDE9
  // and is also kept as is.
  for (const auto& [line, want] : {std::pair<std::u16string, std::uint32_t>{u"OutputEncoding=12000", 0},
                                  {u"OutputEncoding=12001", 0}, {u"OutputEncoding=1200", 1200},
                                  {u"OutputEncoding=1201", 1201}, {u"OutputEncoding=536935913", 0x2000FDE9},
                                  {u"OutputEncoding=65001", 65001}}) {
    TOpt opt;
    TIniSerializer().LoadFromStrings(opt, {u"[OPTIONS]", line}, u"OPTIONS", nullptr);
    EXPECT_EQ(opt.OutputEncoding, want) << to_utf8(line);
    // The text after "OutputEncoding=" (15 characters) is passed to IniValueReadable, which must
    // report readable exactly when the load above kept the value.
    EXPECT_EQ(IniValueReadable(*opt.GetClassInfo().find_property("OutputEncoding"), line.substr(15)), want != 0)
        << to_utf8(line);
  }
}

}  // namespace
}  // namespace brv
