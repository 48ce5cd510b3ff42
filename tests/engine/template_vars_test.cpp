/*
 * Tests how TemplateVariables builds "NAME=value" lines for the Document, Image and PartName sets
 * from a TemplateFacts (plus a file name and optional part info), how ExpandWithVariables
 * substitutes them and reports errors, and the path helpers. AsMap turns each returned list into a
 * map so single variables can be looked up, and Facts supplies a baseline that each test copies
 * and adjusts before calling.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/naming/template_vars.h"
#include "engine/walk/structure.h"
#include "platform/strings.h"

namespace brv {
namespace {

using Vars = std::map<std::u16string, std::u16string>;

// Splits each line at its first '=', so a value may itself contain '='. A repeated name fails the
// test and prints the line. A line without '=' would give the whole line as both name and value,
// since npos + 1 wraps to 0.
Vars AsMap(const TTextParser::VariableList& list) {
  Vars m;
  for (const auto& line : list) {
    const std::size_t eq = line.find(u'=');
    EXPECT_TRUE(m.emplace(line.substr(0, eq), line.substr(eq + 1)).second) << to_utf8(line);
  }
  return m;
}

// Baseline facts. PartFileName maps part 1 to /out/a.html and part k > 1 to /out/a_k.html, so 3
// gives /out/a_3.html; the link variables expect only the file name part, such as a_3.html.
TemplateFacts Facts() {
  TemplateFacts f;
  f.PagesCount = 7;
  f.ImageNumber = 4;
  f.PartImageNumber = 2;
  f.HeadingOutline = u"2.";
  f.PrevHeadingOutline = u"1.";
  f.InputFileName = u"/in/report.docx";
  f.ResultFileName = u"/out/a_2.html";
  f.MainResultFileName = u"/out/a.html";
  f.ImageExtension = u".png";
  f.PartFileName = [](int k) { return k == 1 ? std::u16string(u"/out/a.html") : u"/out/a_" + from_utf8(std::to_string(k)) + u".html"; };
  f.Meta = {u"Title", u"http://base/", u"Ann", u"About", u"k1, k2"};
  f.MajorVersion = 3;
  f.MinorVersion = 5;
  f.Release = 1;
  f.Build = 42;
  f.IsBeta = true;
  f.BuildDate = u"01/02/24";
  return f;
}

// The navigation variables of the document set, for a document of one part without
// splitting, and for each part of a split document.
TEST(TemplateVariables, PartNavigationTable) {
  // Every name is checked in every case: it must be present with the expected value, or absent if
  // the case does not list it, so a stray "0" flag also fails.
  const std::vector<std::u16string> names = {
      u"PART_NUMBER",       u"PART_COUNT",        u"IS_SINGLE_PART",     u"IS_MULTIPLE_PARTS",
      u"FIRST_PART_LINK",   u"LAST_PART_LINK",    u"NEXT_PART_LINK",     u"PREVIOUS_PART_LINK",
      u"IS_ONLY_ONE_PART",  u"IS_FIRST_PART",     u"IS_SECOND_PART",     u"IS_PENULTIMATE_PART",
      u"IS_LAST_PART",      u"IS_MIDDLE_PART"};
  // The part is n of count. For example, 2 of 3 is both second and penultimate. Without splitting,
  // PART_NUMBER and all links are absent, though PART_COUNT is still "1".
  struct Case {
    const char* name;
    bool splitting;
    int n, count;
    Vars expected;
  } cases[] = {
      {"single part", false, 1, 1, {{u"PART_COUNT", u"1"}, {u"IS_SINGLE_PART", u"1"}}},
      {"split, only one part", true, 1, 1,
       {{u"PART_NUMBER", u"1"}, {u"PART_COUNT", u"1"}, {u"IS_MULTIPLE_PARTS", u"1"}, {u"FIRST_PART_LINK", u"a.html"},
        {u"LAST_PART_LINK", u"a.html"}, {u"IS_ONLY_ONE_PART", u"1"}, {u"IS_FIRST_PART", u"1"},
        {u"IS_LAST_PART", u"1"}}},
      {"first of three", true, 1, 3,
       {{u"PART_NUMBER", u"1"}, {u"PART_COUNT", u"3"}, {u"IS_MULTIPLE_PARTS", u"1"}, {u"FIRST_PART_LINK", u"a.html"},
        {u"LAST_PART_LINK", u"a_3.html"}, {u"NEXT_PART_LINK", u"a_2.html"}, {u"IS_FIRST_PART", u"1"}}},
      {"middle of three", true, 2, 3,
       {{u"PART_NUMBER", u"2"}, {u"PART_COUNT", u"3"}, {u"IS_MULTIPLE_PARTS", u"1"}, {u"FIRST_PART_LINK", u"a.html"},
        {u"LAST_PART_LINK", u"a_3.html"}, {u"NEXT_PART_LINK", u"a_3.html"}, {u"PREVIOUS_PART_LINK", u"a.html"},
        {u"IS_SECOND_PART", u"1"}, {u"IS_PENULTIMATE_PART", u"1"}, {u"IS_MIDDLE_PART", u"1"}}},
      {"last of three", true, 3, 3,
       {{u"PART_NUMBER", u"3"}, {u"PART_COUNT", u"3"}, {u"IS_MULTIPLE_PARTS", u"1"}, {u"FIRST_PART_LINK", u"a.html"},
        {u"LAST_PART_LINK", u"a_3.html"}, {u"PREVIOUS_PART_LINK", u"a_2.html"}, {u"IS_LAST_PART", u"1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so one case's part settings cannot leak into the next.
    TemplateFacts f = Facts();
    f.Splitting = c.splitting;
    f.PartNumber = c.n;
    f.PartCount = c.count;
    // The Document set takes no file name and no part info here.
    const Vars vars = AsMap(TemplateVariables(TemplateVariableSet::Document, f, u"", nullptr));
    for (const std::u16string& name : names) {
      const auto want = c.expected.find(name);
      const auto got = vars.find(name);
      // There are three outcomes: unexpected presence, a missing variable, or a wrong value.
      if (want == c.expected.end())
        EXPECT_EQ(got, vars.end()) << to_utf8(name) << " should be absent";
      else if (got == vars.end())
        ADD_FAILURE() << to_utf8(name) << " missing";
      else
        EXPECT_EQ(got->second, want->second) << to_utf8(name);
    }
  }
}

TEST(TemplateVariables, EachSetHasItsOwnValues) {
  const TemplateFacts f = Facts();
  // FILENAME comes from ResultFileName with folder and extension removed (a_2), not from the
  // "ignored" argument. OUTLINE uses PrevHeadingOutline ("1."), while the PartName set below uses
  // HeadingOutline ("2.").
  const Vars doc = AsMap(TemplateVariables(TemplateVariableSet::Document, f, u"ignored", nullptr));
  EXPECT_EQ(doc.at(u"TOTAL_PAGES"), u"7");
  EXPECT_EQ(doc.at(u"OUTLINE"), u"1.");
  EXPECT_EQ(doc.at(u"FILENAME"), u"a_2");
  EXPECT_EQ(doc.at(u"INPUT_FILENAME"), u"report.docx");
  EXPECT_EQ(doc.at(u"META_TITLE"), u"Title");
  EXPECT_EQ(doc.at(u"META_BASEHREF"), u"http://base/");
  EXPECT_EQ(doc.at(u"META_AUTHOR"), u"Ann");
  EXPECT_EQ(doc.at(u"META_DESCRIPTION"), u"About");
  EXPECT_EQ(doc.at(u"META_KEYWRODS"), u"k1, k2");
  EXPECT_EQ(doc.at(u"PROGRAM_MAJOR_VERSION"), u"3");
  EXPECT_EQ(doc.at(u"PROGRAM_IS_BETA"), u"1");
  EXPECT_EQ(doc.at(u"PROGRAM_BUILD_DATE"), u"01/02/24");
  EXPECT_EQ(doc.count(u"IMAGE_NUMBER"), 0u);
  EXPECT_EQ(doc.count(u"HEADING"), 0u);

  // In the Image set, FILENAME is the argument. The folders come from InputFileName and
  // ResultFileName, ORIGINAL_EXT from the input, EXT from ImageExtension, and ORIGINAL_FILENAME is
  // MainResultFileName without its extension.
  const Vars image = AsMap(TemplateVariables(TemplateVariableSet::Image, f, u"pic.png", nullptr));
  EXPECT_EQ(image.at(u"IMAGE_NUMBER"), u"4");
  EXPECT_EQ(image.at(u"IMAGE_PART_NUMBER"), u"2");
  EXPECT_EQ(image.at(u"FILENAME"), u"pic.png");
  EXPECT_EQ(image.at(u"INPUT_FOLDER"), u"/in/");
  EXPECT_EQ(image.at(u"OUTPUT_FOLDER"), u"/out/");
  EXPECT_EQ(image.at(u"ORIGINAL_EXT"), u".docx");
  EXPECT_EQ(image.at(u"EXT"), u".png");
  EXPECT_EQ(image.at(u"ORIGINAL_FILENAME"), u"/out/a");
  EXPECT_EQ(image.count(u"META_TITLE"), 0u);

  TParagraphInfo2 part;
  part.PartNumber = 3;
  part.ChunkNumber = 2;
  part.PartFileName = u"a_3.html";
  part.BaseName = u"a";
  part.Extension = u".html";
  part.HeadingText = u"Next steps";
  // With part info, FILENAME is the part's file name without extension (a_3), and
  // ORIGINAL_FILENAME is BaseName.
  const Vars names = AsMap(TemplateVariables(TemplateVariableSet::PartName, f, u"", &part));
  EXPECT_EQ(names.at(u"PART_NUMBER"), u"3");
  EXPECT_EQ(names.at(u"CHUNK_NUMBER"), u"2");
  EXPECT_EQ(names.at(u"FILENAME"), u"a_3");
  EXPECT_EQ(names.at(u"ORIGINAL_FILENAME"), u"a");
  EXPECT_EQ(names.at(u"EXT"), u".html");
  EXPECT_EQ(names.at(u"HEADING"), u"Next steps");
  EXPECT_EQ(names.at(u"OUTLINE"), u"2.");
  // The program's variables are in all three sets.
  EXPECT_EQ(names.at(u"PROGRAM_MAJOR_VERSION"), u"3");
  // Only presence is checked, not the value.
  EXPECT_EQ(names.count(u"PROGRAM_BUILD_VERSION"), 1u);

  TemplateFacts noPages = f;
  noPages.PagesCount = 0;
  // A page count of zero drops TOTAL_PAGES entirely rather than giving "0".
  EXPECT_EQ(AsMap(TemplateVariables(TemplateVariableSet::Document, noPages, u"", nullptr)).count(u"TOTAL_PAGES"), 0u);
}

TEST(TemplateVariables, ExpansionReportsErrorsWithTemplateAndFile) {
  TemplateFacts f = Facts();
  f.Splitting = true;
  f.PartNumber = 2;
  f.PartCount = 3;
  // Part 2 of 3, so PREVIOUS_PART_LINK exists (a.html) and the IFDEF block is kept.
  const auto vars = TemplateVariables(TemplateVariableSet::Document, f, u"", nullptr);
  std::vector<std::u16string> reports;
  const auto report = [&](const std::u16string& m) { reports.push_back(m); };
  EXPECT_EQ(ExpandWithVariables(u"%IFDEF(PREVIOUS_PART_LINK)%<a href=\"%PREVIOUS_PART_LINK%\">back</a>%ENDIF% "
                                u"%PART_NUMBER%/%PART_COUNT%",
                                vars, u"T", u"F", false, report),
            u"<a href=\"a.html\">back</a> 2/3");
  EXPECT_TRUE(reports.empty());
  // An unknown variable is reported only when all errors are.
  EXPECT_EQ(ExpandWithVariables(u"x%NOPE%y", vars, u"T", u"F", false, report), u"xy");
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(ExpandWithVariables(u"%NOPE%%ENDIF%z", vars, u"Custom Filename Field", u"a_2.html", true, report), u"z");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], u"Error parsing Custom Filename Field for file a_2.html:\r\nVariable NOPE does not exist (pos: 1:1)");
  EXPECT_NE(reports[1].find(u"Unbalanced %ENDIF%"), std::u16string::npos);
}

TEST(TemplateVariables, FileNamePieces) {
  EXPECT_EQ(FileNameOnly(u"/a/b.c/d.html"), u"d.html");
  // The folder keeps its trailing slash. A name with no slash has an empty folder.
  EXPECT_EQ(FolderOf(u"/a/b.c/d.html"), u"/a/b.c/");
  EXPECT_EQ(FolderOf(u"d.html"), u"");
  EXPECT_EQ(ExtensionOf(u"/a/b.c/d"), u"");
  // Dots in folder names are not extensions, and only the last extension is taken.
  EXPECT_EQ(ExtensionOf(u"/a/b.c/d.tar.gz"), u".gz");
  EXPECT_EQ(WithoutExtension(u"/a/b.c/d.html"), u"/a/b.c/d");
}

}  // namespace
}  // namespace brv
