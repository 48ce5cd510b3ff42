/*
 * Checks how a conversion splits one Word document into several HTML files at its headings. Small
 * builders make bodies from plain paragraphs, Heading1/Heading2 paragraphs and filename-marker
 * fields. SplitRun converts each body in a folder of its own and gathers the HTML files left
 * there, and BodyText flattens each file's body to its visible lines, so a whole part compares as
 * a short string such as "Intro|one". The cases cover safe part names, field stripping, which
 * headings begin a part, part naming, and links, notes, footers, templates and the overwrite
 * policy across parts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "conversion_fixture.h"
#include "engine/conversion_context.h"
#include "engine/driver.h"
#include "engine/naming/filename_marker.h"
#include "engine/naming/part_split.h"
#include "engine_test_util.h"
#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

namespace brv {
namespace {

namespace fs = std::filesystem;
using test::para;
using test::run;

// Each case pairs a raw name with what SafePartFileName must return: separators, drive colons and
// control characters become "_", leading dots and trailing dots or spaces go, so "../../evil.html"
// ends as "_.._evil.html" and ".." ends empty.
TEST(PartNames, HostileNamesBecomeBareFileNames) {
  struct Case {
    std::u16string name, safe;
  } cases[] = {
      {u"intro.html", u"intro.html"},
      {u"../../evil.html", u"_.._evil.html"},
      {u"/etc/passwd.html", u"_etc_passwd.html"},
      {u"C:\\temp\\x.htm", u"C__temp_x.htm"},
      {u"\\\\server\\share\\p.html", u"__server_share_p.html"},
      {u"a\x01" u"b\nc.html", u"a_b_c.html"},
      {u".hidden.html", u"hidden.html"},
      {u"..", u""},
      {u"name. ", u"name"},
  };
  for (const Case& c : cases) EXPECT_EQ(SafePartFileName(c.name), c.safe) << to_utf8(c.name);
  // A 405-character name must come back at most 160 characters long and still end in ".html",
  // which the last five characters check.
  const std::u16string longName = std::u16string(400, u'x') + u".html";
  const std::u16string safe = SafePartFileName(longName);
  EXPECT_LE(safe.size(), 160u);
  EXPECT_EQ(safe.substr(safe.size() - 5), u".html");
}

// \x13, \x14 and \x15 are the field begin, separator and end marks; a whole field goes, its result
// included, inner fields are matched by depth, and an unclosed field drops the rest of the text.
TEST(PartNames, StripNestedFields) {
  EXPECT_EQ(StripNestedFields(u"a\x13 REF x \x14res\x15 b"), u"a b");
  EXPECT_EQ(StripNestedFields(u"a\x13 IF \x13 REF \x15 x\x15z"), u"az");
  EXPECT_EQ(StripNestedFields(u"a\x13 unclosed"), u"a");
}

// Heading1 and Heading2 carry outline levels 0 and 1, so splitting level 1 cuts only at Heading1
// and level 2 at both.
const char* kStyles =
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:pPr><w:outlineLvl w:val=\"1\"/></w:pPr></w:style>";

std::string H1(const std::string& runs) { return para(runs, "<w:pStyle w:val=\"Heading1\"/>"); }
std::string H2(const std::string& runs) { return para(runs, "<w:pStyle w:val=\"Heading2\"/>"); }
std::string P(const std::string& text) { return para(run(text)); }
// A complex field whose instruction is "PRIVATE KZP Filename!" plus the value; the tests put it
// first in a heading to name that heading's part.
std::string Marker(const std::string& value) {
  return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> PRIVATE KZP "
         "Filename!" +
         value + " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

using test::ReadAll;

// The visible text of a file's body: element contents, one "|" between lines.
std::string BodyText(const std::string& html) {
  // The text starts after the first "<body>" (6 characters) and ends at the last "</body>"; if
  // either is missing the whole string is scanned.
  const std::size_t b = html.find("<body>"), e = html.rfind("</body>");
  const std::string body = (b == std::string::npos || e == std::string::npos) ? html : html.substr(b + 6, e - b - 6);
  std::string out, line;
  bool inTag = false;
  // Characters between '<' and '>' are dropped and each CR or LF ends a line; empty lines are
  // skipped, so CRLF gives no blank entry.
  for (char c : body) {
    if (c == '<') inTag = true;
    else if (c == '>') inTag = false;
    else if (c == '\n' || c == '\r') {
      if (!line.empty()) out += (out.empty() ? "" : "|") + line;
      line.clear();
    } else if (!inTag) {
      line += c;
    }
  }
  // The last line may lack a newline, so it is flushed here.
  if (!line.empty()) out += (out.empty() ? "" : "|") + line;
  return out;
}

// The document of Spec with the styles above when it has none of its own.
test::DocxSpec WithStyles(test::DocxSpec spec) {
  // Only a spec without styles gets kStyles, so a test that brings its own keeps them.
  if (spec.styles.empty()) spec.styles = kStyles;
  return spec;
}

// A split conversion in a folder of its own (where the Existing files are there before
// it): the HTML files it left, by name.
struct SplitRun : test::DocumentConversion {
  // Stays -1 only if nothing is assigned; RunOn's return otherwise, or 1 when existing output
  // files stop the run.
  int result = -1;
  std::map<std::string, std::string> files;
  // The record of the run, which the checks may look into.
  Conversion cv;
  explicit SplitRun(const test::DocxSpec& spec, TOpt o, const std::vector<std::string>& existing = {})
      : DocumentConversion(WithStyles(spec), "f.docx") {
    // Each listed file is made beforehand holding "old", so a test can tell whether the run kept
    // or replaced it.
    for (const std::string& name : existing) std::ofstream(dir / name) << "old";
    // An encoding of 0 is taken as unset and becomes 65001, the UTF-8 code page.
    if (o.OutputEncoding == 0) o.OutputEncoding = 65001;
    try {
      result = RunOn(cv, o);
    } catch (const EOutputFilesAlreadyExist&) {
      result = 1;
    }
    // Only .html and .htm files are kept, so the style sheet and any .docx in the folder are
    // absent from files.
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".html" || e.path().extension() == ".htm")
        files[e.path().filename().string()] = ReadAll(e.path());
  }
  std::map<std::string, std::string> Texts() const {
    std::map<std::string, std::string> t;
    for (const auto& [name, html] : files) t[name] = BodyText(html);
    return t;
  }
};

// Header and footer conversion is off so footers add no lines to part texts; tests that need a
// footer turn it back on.
TOpt Splitting(int level) {
  TOpt o;
  o.SplittingLevel = level;
  o.FrameClear.ConvertHeaderFooter = false;
  return o;
}

// At level 1 the Heading2 "Detail" stays in Intro's part; levels 2 and 9 give the same four parts
// because no deeper heading exists. Text before the first heading goes to f.html, later parts to
// f_2, f_3 and so on, and PartCount must equal the number of files.
TEST(PartSplitting, HeadingLevelsTable) {
  test::DocxSpec spec;
  spec.body = P("Lead") + H1(run("Intro")) + P("one") + H2(run("Detail")) + P("two") + H1(run("Next")) + P("three");
  using Files = std::map<std::string, std::string>;
  struct Case {
    int level;
    Files texts;
  } cases[] = {
      {1, {{"f.html", "Lead"}, {"f_2.html", "Intro|one|Detail|two"}, {"f_3.html", "Next|three"}}},
      {2, {{"f.html", "Lead"}, {"f_2.html", "Intro|one"}, {"f_3.html", "Detail|two"}, {"f_4.html", "Next|three"}}},
      {9, {{"f.html", "Lead"}, {"f_2.html", "Intro|one"}, {"f_3.html", "Detail|two"}, {"f_4.html", "Next|three"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const SplitRun r(spec, Splitting(c.level));
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.Texts(), c.texts);
    EXPECT_EQ(r.cv.Walk.PartCount, static_cast<int>(c.texts.size()));
  }
}

// A leading heading makes no empty first part, a heading right after another joins that heading's
// part, and headings inside a table or a frame begin no part.
TEST(PartSplitting, WhereNoPartBegins) {
  struct Case {
    const char* name;
    std::string body;
    std::map<std::string, std::string> texts;
  } cases[] = {
      {"a document that begins with a heading", H1(run("Intro")) + P("one") + H1(run("Next")) + P("two"),
       {{"f.html", "Intro|one"}, {"f_2.html", "Next|two"}}},
      {"two headings in a row", P("lead") + H1(run("A")) + H1(run("B")) + P("body"),
       {{"f.html", "lead"}, {"f_2.html", "A|B|body"}}},
      {"a heading in a table",
       P("lead") +
           "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"4000\"/></w:tblGrid><w:tr><w:tc>" + H1(run("Cell")) +
           "</w:tc></w:tr></w:tbl>" + P("after"),
       {{"f.html", "lead|Cell|after"}}},
      {"a heading in a frame",
       P("lead") + para(run("Framed"), "<w:pStyle w:val=\"Heading1\"/><w:framePr w:w=\"3000\" w:h=\"400\" "
                                       "w:hAnchor=\"text\" w:vAnchor=\"text\"/>") +
           P("after"),
       {{"f.html", "lead|Framed|after"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::DocxSpec spec;
    spec.body = c.body;
    const SplitRun r(spec, Splitting(1));
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.Texts(), c.texts);
  }
}

// Parts are numbered lead 1, A 2 through F 7; a default name uses the part's number, so E and F
// become f_6 and f_7 though B and C took marker names, and the second "intro" becomes intro_2.
TEST(PartSplitting, MarkerAndPatternNamesStayInTheOutputFolder) {
  test::DocxSpec spec;
  spec.body = P("lead") + H1(Marker("../../evil") + run("A")) + P("a") + H1(Marker("intro") + run("B")) + P("b") +
              H1(Marker("intro") + run("C")) + P("c") + H1(Marker("f.docx") + run("D")) + P("d") +
              H1(Marker("/tmp/abs.htm") + run("E")) + P("e") + H1(run("F")) + P("f");
  TOpt o = Splitting(1);
  o.RenameParts = true;
  {
    const SplitRun r(spec, o);
    ASSERT_EQ(r.result, 0);
    // A marker that names more than a file (a path) is reported and ignored.
    const std::map<std::string, std::string> want = {
        {"f.html", "lead"},   {"f_2.html", "A|a"}, {"intro.html", "B|b"}, {"intro_2.html", "C|c"},
        {"f_6.html", "E|e"}, {"f_7.html", "F|f"}};
    EXPECT_EQ(r.Texts(), want);
    // Exactly two errors, in document order: the "../../evil" marker first, then "/tmp/abs.htm".
    ASSERT_EQ(r.stat().ErrorMessages.Count(), 2u);
    EXPECT_NE(r.stat().ErrorMessages.At(0)->ShortDescription.find(u"../../evil"), std::u16string::npos);
    EXPECT_NE(r.stat().ErrorMessages.At(1)->ShortDescription.find(u"/tmp/abs.htm"), std::u16string::npos);
    // The marker that names the input gets a name of its own beside it; the input stays.
    EXPECT_EQ(BodyText(ReadAll(r.dir / "f_2.docx")), "D|d");
    EXPECT_EQ(ReadAll(r.dir / "f.docx").substr(0, 2), "PK");
  }
  // A name pattern from the heading text, markers ignored.
  o.IgnoreFilenameMarkers = true;
  o.DefaultFilenamePattern = u"%PART_NUMBER%-%HEADING%";
  test::DocxSpec headings;
  headings.body = P("lead") + H1(Marker("m") + run("Intro/Part: 1")) + P("a") + H1(run("Next")) + P("b");
  const SplitRun r(headings, o);
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.Texts(), (std::map<std::string, std::string>{
                           {"f.html", "lead"}, {"2-Intro_Part_ 1.html", "Intro/Part: 1|a"}, {"3-Next.html", "Next|b"}}));
  // A broken pattern is reported under its template's name; the part keeps its number.
  o.DefaultFilenamePattern = u"%IFDEF(HEADING)%x";
  const SplitRun broken(headings, o);
  ASSERT_EQ(broken.result, 0);
  EXPECT_EQ(broken.files.count("x.html"), 1u);
  EXPECT_EQ(broken.files.count("x_2.html"), 1u);
  ASSERT_GT(broken.stat().ErrorMessages.Count(), 0u);
  EXPECT_EQ(broken.stat().ErrorMessages.At(0)->ShortDescription.rfind(u"Error parsing Custom Filename Field for file ", 0), 0u);
}

// The link to bookmark "far" must point into f_2.html, each footnote must sit in the part of its
// reference with _FN_ and _FNR_ anchors linking both ways, the footer repeats in every part, and
// template fragment 2 shows "1/2 next" in the first part and "2/2 back" in the last.
TEST(PartSplitting, LinksNotesFooterAndTemplatesFollowTheirPart) {
  test::DocxSpec spec;
  spec.add_header("rIdF", "footer1.xml", para(run("Foot")), true);
  spec.footnotes = "<w:footnote w:id=\"1\">" + para("<w:r><w:footnoteRef/></w:r>" + run(" First note")) +
                   "</w:footnote><w:footnote w:id=\"2\">" + para("<w:r><w:footnoteRef/></w:r>" + run(" Second note")) +
                   "</w:footnote>";
  spec.body = para("<w:hyperlink w:anchor=\"far\"><w:r><w:t>to far</w:t></w:r></w:hyperlink>" +
                   run("x") + "<w:r><w:footnoteReference w:id=\"1\"/></w:r>") +
              H1(run("Second")) +
              para("<w:bookmarkStart w:id=\"0\" w:name=\"far\"/>" + run("target") + "<w:bookmarkEnd w:id=\"0\"/>" +
                   "<w:r><w:footnoteReference w:id=\"2\"/></w:r>") +
              "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdF\"/></w:sectPr>";
  TOpt o = Splitting(1);
  o.FrameClear.ConvertHeaderFooter = true;
  o.HTMLTemplate.Templates.GetFragment(2).Active = true;
  o.HTMLTemplate.Templates.GetFragment(2).Expressions = true;
  o.HTMLTemplate.Templates.GetFragment(2).Text =
      u"<p>%PART_NUMBER%/%PART_COUNT%%IFDEF(NEXT_PART_LINK)% <a href=\"%NEXT_PART_LINK%\">next</a>%ENDIF%"
      u"%IFDEF(PREVIOUS_PART_LINK)% <a href=\"%PREVIOUS_PART_LINK%\">back</a>%ENDIF%</p>";
  const SplitRun r(spec, o);
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.files.size(), 2u);
  const std::string& one = r.files.at("f.html");
  const std::string& two = r.files.at("f_2.html");
  EXPECT_NE(one.find("href=\"f_2.html#far\""), std::string::npos);
  EXPECT_NE(two.find("name=\"far\""), std::string::npos);
  EXPECT_EQ(BodyText(one), "to farx1|1 First note|Foot|1/2 next");
  EXPECT_EQ(BodyText(two), "Second|target2|2 Second note|Foot|2/2 back");
  EXPECT_NE(one.find("<a name=\"_FN_1\" href=\"#_FNR_1\">1</a>"), std::string::npos);
  EXPECT_NE(one.find("<a name=\"_FNR_1\" href=\"#_FN_1\">1</a>"), std::string::npos);
  EXPECT_NE(two.find("<a name=\"_FN_2\" href=\"#_FNR_2\">2</a>"), std::string::npos);
  // Each later part is titled by its heading; one style sheet serves every part.
  EXPECT_NE(two.find("<title>Second</title>"), std::string::npos);
  EXPECT_NE(one.find("href=\"f.css\""), std::string::npos);
  EXPECT_NE(two.find("href=\"f.css\""), std::string::npos);
  EXPECT_TRUE(fs::exists(r.dir / "f.css"));
  // Every output file name is counted; exactly one ".css" entry proves the parts share one style
  // sheet.
  int css = 0;
  for (std::size_t i = 0; i < r.stat().OutputFileNames2.Count(); ++i)
    css += r.stat().OutputFileNames2.At(i)->Filename.ends_with(u".css") ? 1 : 0;
  EXPECT_EQ(css, 1);
}

// Headings in a footer or a note begin no part, and the walk keeps what it changes to
// itself: after the run its options still split and its title tag holds the document's
// value, not a part's heading.
TEST(PartSplitting, FooterAndNoteHeadingsBeginNoPartAndTheOptionsStay) {
  // The footer and the footnote both hold Heading1 paragraphs, yet only the body's "Second" may
  // begin a second part.
  test::DocxSpec spec;
  spec.add_header("rIdF", "footer1.xml", H1(run("Foot heading")), true);
  spec.footnotes = "<w:footnote w:id=\"1\">" + H1("<w:r><w:footnoteRef/></w:r>" + run(" Note heading")) +
                   "</w:footnote>";
  spec.body = para(run("x") + "<w:r><w:footnoteReference w:id=\"1\"/></w:r>") + H1(run("Second")) + P("y") +
              "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdF\"/></w:sectPr>";
  TOpt o = Splitting(1);
  o.FrameClear.ConvertHeaderFooter = true;
  const SplitRun r(spec, o);
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.files.size(), 2u);
  EXPECT_EQ(BodyText(r.files.at("f.html")), "x1|1 Note heading|Foot heading");
  EXPECT_EQ(BodyText(r.files.at("f_2.html")), "Second|y|Foot heading");
  EXPECT_NE(r.files.at("f_2.html").find("<title>Second</title>"), std::string::npos);
  // The options read after the run must show SplittingLevel 1 again and a first meta tag value
  // other than "Second".
  EXPECT_EQ(r.cv.opt().SplittingLevel, 1);
  ASSERT_GT(r.cv.opt().MetaTags.Count(), 0u);
  EXPECT_NE(r.cv.opt().MetaTags.At(0)->DocumentValue(), u"Second");
}

// With clSkipExisting and f_2.html already present the run returns 1 and writes not even f.html,
// so every part's name is checked before any file is written; clOverwriteWithoutPrompting then
// replaces f_2.html.
TEST(PartSplitting, OverwritePolicyCoversEveryPart) {
  test::DocxSpec spec;
  spec.body = P("lead") + H1(run("Intro")) + P("one");
  TOpt o = Splitting(1);
  o.ConfirmationLevel = TConfirmationLevel::clSkipExisting;
  {
    const SplitRun r(spec, o, {"f_2.html"});
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.files.count("f.html"), 0u);
    EXPECT_EQ(r.files.at("f_2.html"), "old");
  }
  o.ConfirmationLevel = TConfirmationLevel::clOverwriteWithoutPrompting;
  const SplitRun r(spec, o, {"f_2.html"});
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(BodyText(r.files.at("f_2.html")), "Intro|one");
}

}  // namespace
}  // namespace brv
