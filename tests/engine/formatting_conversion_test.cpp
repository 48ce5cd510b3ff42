#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "conversion_fixture.h"
#include "engine/format/field_codes.h"
#include "engine_test_util.h"
#include "platform/strings.h"
#include "recording_progress.h"
#include "word/docx_fixture.h"
#include "word/word.h"

namespace brv {
namespace {

namespace fs = std::filesystem;
using test::para;
using test::run;

const char* kStyles =
    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/><w:sz w:val=\"24\"/>"
    "</w:rPr></w:rPrDefault></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:pPr><w:outlineLvl w:val=\"1\"/></w:pPr><w:rPr><w:b/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Red\"><w:name w:val=\"Red\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:rPr><w:color w:val=\"FF0000\"/></w:rPr></w:style>"
    "<w:style w:type=\"character\" w:styleId=\"Hyperlink\"><w:name w:val=\"Hyperlink\"/>"
    "<w:rPr><w:color w:val=\"0000FF\"/><w:u w:val=\"single\"/></w:rPr></w:style>";

// Converts a document (with the styles above when it has none of its own) and returns
// what lies between the body tags.
std::string ConvertDocx(test::DocxSpec spec, TOpt o = TOpt(),
                        const std::shared_ptr<IConversionProgress3>& progress = nullptr) {
  if (spec.styles.empty()) spec.styles = kStyles;
  if (o.OutputEncoding == 0) o.OutputEncoding = 65001;
  test::ConversionSetup setup;
  if (progress) {
    setup.services.progress = progress;
    setup.services.progressTicks = test::UnthrottledTicks();
  }
  test::DocumentConversion d(spec, "f.docx");
  EXPECT_EQ(d.Run(o, std::move(setup)), 0);
  return d.Body();
}

// Converts a body with the styles above and returns what lies between the body tags.
std::string ConvertBody(const std::string& body, const TOpt& o = TOpt()) {
  return ConvertDocx(test::BodySpec(body), o);
}

TEST(FormattingConversion, CharacterDifferencesBecomeInlineElements) {
  struct Case {
    const char* rpr;
    const char* html;
  } cases[] = {
      {"<w:b/>", "<p>a <b>x</b> b</p>"},
      {"<w:i/>", "<p>a <i>x</i> b</p>"},
      {"<w:u w:val=\"single\"/>", "<p>a <u>x</u> b</p>"},
      {"<w:u w:val=\"dotted\"/>", "<p>a <span style=\"border-bottom:dotted 1px #000000;\">x</span> b</p>"},
      {"<w:strike/>", "<p>a <s>x</s> b</p>"},
      {"<w:color w:val=\"0000FF\"/>", "<p>a <font color=\"#0000ff\">x</font> b</p>"},
      {"<w:sz w:val=\"36\"/>", "<p>a <span style=\"font-size:18pt;\">x</span> b</p>"},
      {"<w:vertAlign w:val=\"superscript\"/>", "<p>a <sup>x</sup> b</p>"},
      {"<w:vertAlign w:val=\"subscript\"/>", "<p>a <sub>x</sub> b</p>"},
      {"<w:smallCaps/>", "<p>a <span style=\"font-variant:small-caps;\">x</span> b</p>"},
      {"<w:rFonts w:ascii=\"Courier New\" w:hAnsi=\"Courier New\"/>", "<p>a <font face=\"Courier New\">x</font> b</p>"},
      {"<w:vanish/>", "<p>a &nbsp;b</p>"},  // hidden text is not shown
  };
  for (const auto& c : cases) {
    const std::string body = ConvertBody(para(run("a ") + run("x", c.rpr) + run(" b")));
    EXPECT_EQ(body, std::string("\r\n") + c.html + "\r\n") << c.rpr;
  }
}

// HTML5 has no font element and no name attribute on anchors.
TEST(FormattingConversion, Html5WritesColoursAndFacesAsCssAndAnchorsById) {
  TOpt o;
  o.OutputFormat = TOutputFormat::ofHTML50;
  EXPECT_EQ(ConvertBody(para(run("a ") + run("x", "<w:color w:val=\"0000FF\"/>") +
                             run("y", "<w:rFonts w:ascii=\"O'Neil\" w:hAnsi=\"O'Neil\"/>")),
                        o),
            "\r\n<p>a <span style=\"color:#0000ff;\">x</span><span style=\"font-family:'O\\'Neil';\">y</span></p>\r\n");
  const std::string bookmark =
      "<w:bookmarkStart w:id=\"1\" w:name=\"here\"/>" + run("b") + "<w:bookmarkEnd w:id=\"1\"/>";
  EXPECT_EQ(ConvertBody(para(run("a") + bookmark), o), "\r\n<p>a<a id=\"here\">b</a></p>\r\n");
  o.OutputFormat = TOutputFormat::ofHTML401;
  EXPECT_EQ(ConvertBody(para(run("a") + bookmark), o), "\r\n<p>a<a name=\"here\">b</a></p>\r\n");
}

// A block cannot carry an underline or a character background: they become
// elements around the whole paragraph, inside the block.
TEST(FormattingConversion, ParagraphUnderlineAndBackgroundWrapItsText) {
  TOpt o;
  o.FontClear.ProcessUnderlineColorStyle = false;
  EXPECT_EQ(ConvertBody(para(run("all", "<w:u w:val=\"single\"/>")), o), "\r\n<p><u>all</u></p>\r\n");
  EXPECT_EQ(ConvertBody(para(run("all", "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFF00\"/>")), o),
            "\r\n<p><span style=\"background-color:#ffff00;\">all</span></p>\r\n");
  EXPECT_EQ(ConvertBody(para(run("a", "<w:u w:val=\"single\"/>") + run("b", "<w:u w:val=\"single\"/><w:b/>")), o),
            "\r\n<p><u>a<b>b</b></u></p>\r\n");
}

// A paragraph underlined throughout in several colours: each part is underlined once,
// by an element of its own, not inside an element around the whole paragraph.
TEST(FormattingConversion, UnderlineInSeveralColoursIsWrittenPerPart) {
  const std::string single = "<w:u w:val=\"single\"/>", red = "<w:u w:val=\"single\" w:color=\"FF0000\"/>",
                    blue = "<w:u w:val=\"single\" w:color=\"0000FF\"/>";
  const std::string redLine = "<span style=\"border-bottom:solid 1px #ff0000;\">";
  EXPECT_EQ(ConvertBody(para(run("auto ", single) + run("red", red))),
            "\r\n<p><u>auto </u>" + redLine + "red</span></p>\r\n");
  EXPECT_EQ(ConvertBody(para(run("red", red) + run(" blue", blue))),
            "\r\n<p>" + redLine + "red</span><span style=\"border-bottom:solid 1px #0000ff;\"> blue</span></p>\r\n");
  // One colour throughout stays one element around the text.
  EXPECT_EQ(ConvertBody(para(run("auto ", single) + run("too", single))), "\r\n<p><u>auto too</u></p>\r\n");
}

TEST(FormattingConversion, ColoursAgainstAColouredParagraph) {
  const std::string red = "<w:color w:val=\"FF0000\"/>";
  const std::string black = "<w:color w:val=\"000000\"/>";
  // Mixed colours in a plain paragraph: each coloured run carries its colour.
  EXPECT_EQ(ConvertBody(para(run("r", red) + run("k", black) + run("r", red))),
            "\r\n<p><font color=\"#ff0000\">r</font>k<font color=\"#ff0000\">r</font></p>\r\n");
  // Black text in a red paragraph style is written, automatic text too.
  EXPECT_EQ(ConvertBody(para(run("r") + run("k", black) + run("a", "<w:color w:val=\"auto\"/>"),
                             "<w:pStyle w:val=\"Red\"/>")),
            "\r\n<p class=\"Red\">r<font color=\"#000000\">ka</font></p>\r\n");
}

TEST(FormattingConversion, ParagraphWideFormattingGoesToItsStyleAttribute) {
  // What the other paragraph does not share is the paragraph's own.
  EXPECT_EQ(ConvertBody(para(run("all", "<w:b/><w:i/>"), "<w:jc w:val=\"center\"/><w:spacing w:after=\"240\"/>") +
                        para(run("plain"))),
            "\r\n<p style=\"text-align:center;margin-bottom:12pt;font-weight:bold;font-style:italic;\">all</p>\r\n"
            "<p>plain</p>\r\n");
  TOpt o;
  o.SpacesInInlineStyles = true;
  EXPECT_EQ(ConvertBody(para(run("n", "<w:b w:val=\"0\"/>"), "<w:pStyle w:val=\"Heading2\"/>") , o),
            "\r\n<h2 style=\"font-weight: normal; \">n</h2>\r\n");
}

TEST(FormattingConversion, BoldAgainstTheStyle) {
  // Mixed bold in a plain paragraph: elements around the bold runs.
  EXPECT_EQ(ConvertBody(para(run("b ", "<w:b/>") + run("n") + run(" b", "<w:b/>"))),
            "\r\n<p><b>b </b>n<b> b</b></p>\r\n");
  // Non-bold text in a bold style: a span that switches bold off.
  EXPECT_EQ(ConvertBody(para(run("b") + run("n", "<w:b w:val=\"0\"/>"), "<w:pStyle w:val=\"Heading2\"/>")),
            "\r\n<h2>b<span style=\"font-weight:normal;\">n</span></h2>\r\n");
}

TEST(FormattingConversion, HeadingsFromBuiltInStyles) {
  // An outline level alone makes no heading: the built-in heading styles do.
  EXPECT_EQ(ConvertBody(para(run("One"), "<w:pStyle w:val=\"Heading1\"/>") +
                        para(run("Two"), "<w:pStyle w:val=\"Heading2\"/>") +
                        para(run("Three"), "<w:outlineLvl w:val=\"2\"/>") + para(run("Body"))),
            "\r\n<h1>One</h1>\r\n<h2>Two</h2>\r\n<p>Three</p>\r\n<p>Body</p>\r\n");
}

// Without a style sheet, everything inline: paragraphs and headings carry the
// document's defaults and, when asked, every property of their own; another style is
// written as its difference from Normal.
TEST(FormattingConversion, EverythingInlineWithoutAStyleSheet) {
  const std::string body = para(run("n")) + para(run("h"), "<w:pStyle w:val=\"Heading1\"/>") +
                           para(run("r"), "<w:pStyle w:val=\"Red\"/>");
  // The document's defaults, which no rule carries.
  const std::string d = "margin-top:0pt;margin-bottom:0pt;line-height:normal;font-family:'Arial';";
  const struct {
    bool defaults, headings;
    std::string p, h1, red;
  } cases[] = {
      {false, false, d, d, d + "color:#ff0000;"},
      {true, false, d + "font-size:12pt;", d, d + "font-size:12pt;color:#ff0000;"},
      {false, true, d, d + "font-weight:bold;font-size:16pt;", d + "color:#ff0000;"},
  };
  for (const auto& c : cases) {
    TOpt o;
    o.DontIncludeStyles = true;
    o.InlineStylesEverwhere = true;
    o.InlineDefaultStyle = c.defaults;
    o.InlineHeadingsStyle = c.headings;
    EXPECT_EQ(ConvertBody(body, o), "\r\n<p style=\"" + c.p + "\">n</p>\r\n<h1 style=\"" + c.h1 +
                                        "\">h</h1>\r\n<p class=\"Red\" style=\"" + c.red + "\">r</p>\r\n")
        << c.defaults << c.headings;
  }
  // With a style sheet its rules carry all of it.
  EXPECT_EQ(ConvertBody(body), "\r\n<p>n</p>\r\n<h1>h</h1>\r\n<p class=\"Red\">r</p>\r\n");
}

TEST(FormattingConversion, StrongEmAndUpperCaseTags) {
  TOpt o;
  o.FontClear.UseStrongInsteadOfBold = true;
  o.UpperCaseTagNames = true;
  EXPECT_EQ(ConvertBody(para(run("a") + run("b", "<w:b/>")), o), "\r\n<P>a<STRONG>b</STRONG></P>\r\n");
}

TEST(StoryWalk, HyperlinksAndBookmarks) {
  test::DocxSpec spec;
  spec.rels.push_back({"rIdL", "hyperlink", "http://example.com/?a=1&b=2", true});
  spec.body = para(run("first")) + para(run("see ") + "<w:hyperlink r:id=\"rIdL\">" + run("site", "<w:rStyle w:val=\"Hyperlink\"/>") + "</w:hyperlink>" + run(" and ") +
                   "<w:bookmarkStart w:id=\"1\" w:name=\"here\"/>" + run("mark") + "<w:bookmarkEnd w:id=\"1\"/>");
  EXPECT_EQ(ConvertDocx(spec), "\r\n<p>first</p>\r\n<p>see <a href=\"http://example.com/?a=1&amp;b=2\">site</a> and "
                               "<a name=\"here\">mark</a></p>\r\n");
}

// Characters read alike are read once: a bookmark or a link inside a run of equal
// formatting still begins and ends at its own characters.
TEST(StoryWalk, BookmarksAndLinksInsideRunsOfEqualFormatting) {
  test::DocxSpec spec;
  spec.rels.push_back({"rIdL", "hyperlink", "http://example.com/", true});
  spec.body = para(run("ab", "<w:i/>") + run("cd") + "<w:bookmarkStart w:id=\"1\" w:name=\"m\"/>" + run("ef") +
                   "<w:bookmarkEnd w:id=\"1\"/>" + run("gh") + "<w:hyperlink r:id=\"rIdL\">" + run("ij") +
                   "</w:hyperlink>" + run("kl") + "<w:bookmarkStart w:id=\"2\" w:name=\"n\"/>" +
                   "<w:bookmarkEnd w:id=\"2\"/>" + run("mn"));
  // The link's text is not in the Hyperlink style (black, not underlined); the empty
  // bookmark lies on the character after it.
  EXPECT_EQ(ConvertDocx(spec), "\r\n<p><i>ab</i>cd<a name=\"m\">ef</a>gh<a href=\"http://example.com/\">"
                               "<font color=\"#000000\"><span style=\"text-decoration:none;\">ij</span></font></a>kl"
                               "<a name=\"n\">m</a>n</p>\r\n");
}

// A REF field's result links to the bookmark it names, all of its characters.
TEST(StoryWalk, RefFieldResultLinksToItsBookmark) {
  test::DocxSpec spec;
  spec.body = para("<w:bookmarkStart w:id=\"1\" w:name=\"Target\"/>" + run("T") + "<w:bookmarkEnd w:id=\"1\"/>") +
              para(run("see ") + "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                   "<w:r><w:instrText xml:space=\"preserve\"> REF Target \\h </w:instrText></w:r>"
                   "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run("ab") + run("cd", "<w:b/>") +
                   "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>" + run(" end"));
  // The result text is black and not underlined, unlike a link: that is written too.
  EXPECT_EQ(ConvertDocx(spec),
            "\r\n<p><a name=\"Target\">T</a></p>\r\n<p>see <a href=\"#Target\"><font color=\"#000000\">"
            "<span style=\"text-decoration:none;\">ab<b>cd</b></span></font></a> end</p>\r\n");
}

TEST(FieldCodes, RefFieldNamesItsBookmark) {
  struct Case {
    std::u16string code;
    const char16_t* name;  // null: not accepted
  } cases[] = {
      {u" REF Target \\h ", u"Target"},
      {u"\x13 REF _Ref123 \\h", u"_Ref123"},
      {u"REF \u00c4bc-d", u"\u00c4bc"},
      {u"  REF x", nullptr},  // only one blank is skipped
      {u" ref x", nullptr},   // the keyword is case-sensitive
      {u" REF \\h", nullptr},
      {u" PAGEREF x", nullptr},
  };
  for (const auto& c : cases) {
    std::u16string name;
    EXPECT_EQ(ParseRefField(c.code, name), c.name != nullptr) << to_utf8(c.code);
    if (c.name) {
      EXPECT_EQ(name, c.name) << to_utf8(c.code);
    }
  }
}

TEST(StoryWalk, HeaderFooterAndNotesInStoryOrder) {
  test::DocxSpec spec;
  spec.add_header("rIdH", "header1.xml", para(run("Head")));
  spec.add_header("rIdF", "footer1.xml", para(run("Foot")), true);
  spec.footnotes = "<w:footnote w:id=\"1\">" + para("<w:r><w:footnoteRef/></w:r>" + run(" Note text")) +
                   "</w:footnote>";
  spec.body = para(run("Body") + "<w:r><w:footnoteReference w:id=\"1\"/></w:r>") +
              "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/>"
              "<w:footerReference w:type=\"default\" r:id=\"rIdF\"/></w:sectPr>";
  EXPECT_EQ(ConvertDocx(spec),
            "\r\n<div id=\"HEADER\">\r\n<p>Head</p>\r\n</div>\r\n<p>Body<a name=\"_FN_1\" href=\"#_FNR_1\">1</a></p>"
            "\r\n<hr>\r\n<p><a name=\"_FNR_1\" href=\"#_FN_1\">1</a> Note text</p>"
            "\r\n<div id=\"FOOTER\">\r\n<p>Foot</p>\r\n</div>\r\n");
  TOpt o;
  o.FrameClear.ConvertHeaderFooter = false;
  o.ProcessFootnotes = false;
  EXPECT_EQ(ConvertDocx(spec, o), "\r\n<p>Body</p>\r\n");
}

// A header's or footer's paragraph keeps its own formatting as it would in the main
// text, also when no paragraph of the main text varies that property.
TEST(StoryWalk, HeaderAndFooterParagraphsKeepTheirFormatting) {
  const struct {
    const char* name;
    const char* ppr;
    const char* rpr;
  } cases[] = {
      {"alignment", "<w:jc w:val=\"right\"/>", ""},
      {"colour", "", "<w:color w:val=\"FF0000\"/>"},
      {"italic", "", "<w:i/>"},
      {"size", "", "<w:sz w:val=\"32\"/>"},
      {"all four", "<w:jc w:val=\"center\"/>", "<w:i/><w:color w:val=\"0000FF\"/><w:sz w:val=\"16\"/>"},
  };
  for (const auto& c : cases) {
    for (const bool footer : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (footer ? " in the footer" : " in the header"));
      const std::string formatted = para(run("Story line", c.rpr), c.ppr);
      // The same paragraph in the main text, beside a plain one.
      const std::string inBody = ConvertBody(para(run("Plain")) + formatted);
      const std::string expected = inBody.substr(inBody.find("\r\n", 2));
      test::DocxSpec spec;
      spec.add_header("rIdH", footer ? "footer1.xml" : "header1.xml", formatted, footer);
      spec.body = para(run("Plain")) + para(run("Plain too")) + "<w:sectPr><w:" + (footer ? "footer" : "header") +
                  "Reference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>";
      const std::string html = ConvertDocx(spec);
      const std::string div = footer ? "<div id=\"FOOTER\">" : "<div id=\"HEADER\">";
      const std::size_t at = html.find(div);
      ASSERT_NE(at, std::string::npos) << html;
      const std::size_t from = at + div.size();
      EXPECT_EQ(html.substr(from, html.find("</div>", from) - from), expected) << html;
    }
  }
}

// A note with the custom mark "*" links both ways like a numbered one: the mark that
// Word repeats at the note's start is the note's own mark.
TEST(StoryWalk, CustomNoteMarkLinksBack) {
  test::DocxSpec spec;
  spec.footnotes = "<w:footnote w:id=\"1\">" + para(run("*") + run(" Starred")) + "</w:footnote>" +
                   "<w:footnote w:id=\"2\">" + para("<w:r><w:footnoteRef/></w:r>" + run(" Numbered")) +
                   "</w:footnote>";
  spec.body = para(run("Body") + "<w:r><w:footnoteReference w:customMarkFollows=\"1\" w:id=\"1\"/><w:t>*</w:t></w:r>" +
                   run(" and") + "<w:r><w:footnoteReference w:id=\"2\"/></w:r>");
  TOpt o;
  o.FrameClear.ConvertHeaderFooter = false;
  EXPECT_EQ(ConvertDocx(spec, o),
            "\r\n<p>Body<a name=\"_FN_1\" href=\"#_FNR_1\">*</a> and<a name=\"_FN_2\" href=\"#_FNR_2\">2</a></p>"
            "\r\n<hr>\r\n<p><a name=\"_FNR_1\" href=\"#_FN_1\">*</a> Starred</p>"
            "\r\n<p><a name=\"_FNR_2\" href=\"#_FN_2\">2</a> Numbered</p>\r\n");
}

// A bookmark around a note reference never encloses the note's link: its anchor
// ends before the link, and what the bookmark holds after the link goes on outside it.
TEST(StoryWalk, BookmarkAroundANoteReferenceStandsBesideItsLink) {
  test::DocxSpec spec;
  spec.endnotes = "<w:endnote w:id=\"1\">" + para("<w:r><w:endnoteRef/></w:r>" + run(" Note")) + "</w:endnote>";
  const std::string note = "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:endnoteReference w:id=\"1\"/></w:r>";
  struct Case {
    const char* name;
    std::string inner;
    std::string expected;
  } cases[] = {
      {"only the reference", note, "<sup><a name=\"x_GoBack\"></a><a name=\"_EN_I\" href=\"#_ENR_I\">I</a></sup>"},
      {"text, reference, text", run("ab") + note + run("cd", "<w:b/>"),
       "<a name=\"x_GoBack\">ab</a><sup><a name=\"_EN_I\" href=\"#_ENR_I\">I</a></sup><b>cd</b>"},
  };
  TOpt o;
  o.FrameClear.ConvertHeaderFooter = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spec.body = para(run("Text ") + "<w:bookmarkStart w:id=\"0\" w:name=\"_GoBack\"/>" + c.inner +
                     "<w:bookmarkEnd w:id=\"0\"/>" + run(" more"));
    const std::string body = ConvertDocx(spec, o);
    EXPECT_EQ(body.substr(0, body.find("\r\n<hr>")), "\r\n<p>Text " + c.expected + " more</p>");
  }
}

// The stages of a conversion begin in the order of the work, each with its text (the
// shape passes first, also in a document without shapes); the style sheet, the main text and the notes move their stage's position on.
TEST(StoryWalk, ProgressStagesInStoryOrder) {
  test::DocxSpec spec;
  spec.add_header("rIdH", "header1.xml", para(run("Head")));
  spec.add_header("rIdF", "footer1.xml", para(run("Foot")), true);
  spec.footnotes = "<w:footnote w:id=\"1\">" + para(run("Note")) + "</w:footnote>";
  spec.body = para(run("one") + "<w:r><w:footnoteReference w:id=\"1\"/></w:r>") + para(run("two")) +
              para(run("three")) + para(run("four")) +
              "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/>"
              "<w:footerReference w:type=\"default\" r:id=\"rIdF\"/></w:sectPr>";
  auto progress = std::make_shared<test::RecordingProgress>();
  ConvertDocx(spec, TOpt(), progress);
  std::vector<std::string> events;
  for (const std::string& e : progress->events)
    if (e.rfind("stage", 0) == 0 || e.rfind("text", 0) == 0 || e.rfind("position", 0) == 0) events.push_back(e);
  EXPECT_EQ(events, (std::vector<std::string>{
                        "stages 3,4,7,8,9,11,12",
                        "stage 3", "text Pictures and Text Boxes", "position 0",
                        "stage 4", "text Deleting floating pics", "position 0",
                        "stage 12", "text Generating stylesheet", "position 0", "position 20", "position 40",
                        "position 60", "position 80", "position 100",
                        "stage 7", "text Header", "position 0", "text Processing Header...",
                        "stage 11", "text Processing main content", "position 0",
                        "position 25", "position 50", "position 75", "position 100",
                        "stage 9", "text Footnotes processing", "position 0", "text Processing footnote #1", "position 100",
                        "stage 8", "text Footer", "position 0", "text Processing Footer..."}))
      << ::testing::PrintToString(progress->events);
}

TEST(StoryWalk, EmptyParagraphOptions) {
  test::DocxSpec spec;
  spec.body = para(run("a")) + para("") + para("") + para(run("b"));
  EXPECT_EQ(ConvertDocx(spec), "\r\n<p>a</p>\r\n<br>\r\n<br>\r\n<p>b</p>\r\n");
  TOpt o;
  o.ParaClear.EmptyParagraphOptions = TEmptyParagraphOptions::epoReplaceSequenceWithOneBr;
  EXPECT_EQ(ConvertDocx(spec, o), "\r\n<p>a</p>\r\n<br>\r\n<p>b</p>\r\n");
  o.ParaClear.EmptyParagraphOptions = TEmptyParagraphOptions::epoOmitCompletely;
  EXPECT_EQ(ConvertDocx(spec, o), "\r\n<p>a</p>\r\n<p>b</p>\r\n");
  o.ParaClear.EmptyParagraphOptions = TEmptyParagraphOptions::epoLeaveAsIs;
  o.ParaClear.ZeroMarginsForEmptyPars = true;
  EXPECT_EQ(ConvertDocx(spec, o),
            "\r\n<p>a</p>\r\n<p style=\"margin: 0;\">&nbsp;</p>\r\n<p style=\"margin: 0;\">&nbsp;</p>\r\n<p>b</p>\r\n");
}

TEST(StoryWalk, TableIsWrittenWithItsRowsAndCells) {
  test::DocxSpec spec;
  spec.body = "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr>"
              "<w:tc>" + para(run("A")) + "</w:tc><w:tc>" + para(run("B")) + "</w:tc></w:tr></w:tbl>" +
              para(run("after"));
  EXPECT_EQ(ConvertDocx(spec),
            "\r\n<table width=\"42.7%\" cellspacing=\"0\">\r\n<tr style=\"vertical-align:top;\">\r\n"
            "<td width=\"50%\">\r\n<p>A</p></td>\r\n<td width=\"50%\">\r\n<p>B</p></td></tr>\r\n</table>\r\n"
            "<p>after</p>\r\n");
}

TEST(StoryWalk, UndoListClearedEveryHundredParagraphs) {
  std::string body;
  for (int i = 0; i < 250; ++i) body += para(run("p"));
  test::DocumentConversion d(test::BodySpec(body), "u.docx");
  EXPECT_EQ(d.Run(), 0);
  EXPECT_EQ(d.doc->undo_clear_count(), 2);
}

TEST(StoryWalk, TabsKeepTheirDistance) {
  test::DocxSpec spec;
  // A first tab stop at 1 inch in 12-point text: 72 * 5 / 24 + 1 = 16 columns.
  spec.body = para(run("ab") + "<w:r><w:tab/></w:r>" + run("c"), "<w:tabs><w:tab w:val=\"left\" w:pos=\"1440\"/></w:tabs>");
  TOpt o;
  o.PreserveTabHorizontalDistance = true;
  const std::string nbsp14x16 = [] {
    std::string s;
    for (int i = 0; i < 22; ++i) s += "&nbsp;";  // (16 - 2) * 1.6 = 22.4
    return s;
  }();
  EXPECT_EQ(ConvertDocx(spec, o), "\r\n<p>ab" + nbsp14x16 + "c</p>\r\n");
  o.TabAsSpace = true;
  EXPECT_EQ(ConvertDocx(spec, o), "\r\n<p>ab c</p>\r\n");
}

TEST(StoryWalk, SymbolsThroughTheClipboard) {
  test::DocxSpec spec;
  spec.body = para(run("a") + "<w:r><w:sym w:font=\"Wingdings\" w:char=\"F04A\"/></w:r>" + run("(b)"));
  // The symbol's own character (a private-use code of its font) in a font element;
  // real parentheses stay as they are.
  EXPECT_EQ(ConvertDocx(spec), "\r\n<p>a<font face=\"Symbol\">\xEF\x81\x8A</font>(b)</p>\r\n");
  TOpt o;
  o.NoSpecialCharactersInSymbolFont = true;
  EXPECT_EQ(ConvertDocx(spec, o), "\r\n<p>a((b)</p>\r\n");
}

// Negative indents of a style, a paragraph, a list and a table: nothing starts left of
// the window, nor, where the body has the page's margin in pixels, left of the page.
TEST(StoryWalk, NothingStartsLeftOfTheEdge) {
  test::DocxSpec spec;
  spec.styles = "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
                "<w:style w:type=\"paragraph\" w:styleId=\"Wide\"><w:name w:val=\"Wide\"/><w:basedOn w:val=\"Normal\"/>"
                "<w:pPr><w:ind w:left=\"-2340\"/></w:pPr></w:style>";
  spec.numbering = "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                   "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/><w:pPr><w:ind w:left=\"-720\" "
                   "w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
  spec.body = para(run("at the margin")) + para(run("wide"), "<w:pStyle w:val=\"Wide\"/>") +
              para(run("hanging"), "<w:ind w:left=\"-720\" w:hanging=\"360\"/>") +
              para(run("first line out"), "<w:ind w:left=\"0\" w:hanging=\"720\"/>") +
              para(run("item"), "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>") +
              "<w:tbl><w:tblPr><w:tblW w:w=\"3000\" w:type=\"dxa\"/><w:tblInd w:w=\"-1440\" w:type=\"dxa\"/></w:tblPr>"
              "<w:tblGrid><w:gridCol w:w=\"3000\"/></w:tblGrid><w:tr><w:tc>" + para(run("cell")) + "</w:tc></w:tr></w:tbl>" +
              para(run("after"));
  test::DocumentConversion conv(spec);
  TOpt o;
  o.NoCrLf = true;
  ASSERT_EQ(conv.Run(o), 0);
  std::string html = conv.Html();
  for (const char* negative : {":-", ": -"}) EXPECT_EQ(html.find(negative), std::string::npos) << html;
  EXPECT_NE(html.find("<ol class=\"A1_1\">"), std::string::npos) << html;
  // The list's number needs its room right of the edge.
  EXPECT_NE(html.find("ol.A1_1{margin-left:18pt;}"), std::string::npos) << html;

  // The page margin written as a share of the window (the layout table) is narrower than
  // 72 pt in a narrow window: nothing hangs into it.
  o.BodyClear.ConvertPageMargins = true;
  ASSERT_EQ(conv.Run(o), 0);
  html = conv.Html();
  ASSERT_NE(html.find("<td width=\"11%\">"), std::string::npos) << html;
  for (const char* negative : {":-", ": -"}) EXPECT_EQ(html.find(negative), std::string::npos) << html;

  // The body's own margin in pixels (the document's default of 72 pt) takes what hangs
  // out, as far as it reaches.
  o.TargetBrowser = TTargetBrowser::tbExplorer;
  ASSERT_EQ(conv.Run(o), 0);
  html = conv.Html();
  ASSERT_NE(html.find("<body leftmargin=\"96\""), std::string::npos) << html;
  for (const char* expected : {".Wide {margin-left:-72pt;}", "style=\"text-indent:-18pt;margin-left:-36pt;\"",
                               "style=\"text-indent:-36pt;\"", "ol.A1_1{margin-left:-36pt;}", "margin-left: -72pt;"})
    EXPECT_NE(html.find(expected), std::string::npos) << expected << "\n" << html;
}

// Right-to-left text keeps its direction in every format: a paragraph, a list item and a
// table say so, and so does a run that is right-to-left in a left-to-right paragraph (a
// run that is not follows its paragraph, in Word as in a browser). The cells of a
// right-to-left table do not pass its direction on: a paragraph without one stays left
// to right.
TEST(StoryWalk, RightToLeftTextSaysSo) {
  test::DocxSpec spec;
  spec.numbering = "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                   "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/><w:pPr><w:ind w:left=\"720\" "
                   "w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
                   "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
  const std::string rtl = "<w:rtl/>";
  spec.body = para(run("left")) + para(run("alef.", rtl), "<w:bidi/>") +
              para(run("mixed ") + run("(beth) 1!", rtl) + run(" end")) +
              para(run("gimel ", rtl) + run("Latin!") + run(" daleth", rtl), "<w:bidi/>") +
              para(run("he", rtl)) +
              para(run("item", rtl), "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr><w:bidi/>") +
              "<w:tbl><w:tblPr><w:bidiVisual/></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/>"
              "</w:tblGrid><w:tr><w:tc>" + para(run("first", rtl), "<w:bidi/>") + "</w:tc><w:tc>" +
              para(run("second", rtl), "<w:bidi/>") + "</w:tc></w:tr><w:tr><w:tc>" + para(run("latin")) +
              "</w:tc><w:tc>" + para(run("x")) + "</w:tc></w:tr></w:tbl>" + para(run("after"));
  test::DocumentConversion conv(spec);
  for (const TOutputFormat format :
       {TOutputFormat::ofHTML401, TOutputFormat::ofXML10, TOutputFormat::ofHTML50, TOutputFormat::ofXML20}) {
    TOpt o;
    o.OutputFormat = format;
    o.NoCrLf = true;
    ASSERT_EQ(conv.Run(o), 0);
    const std::string body = conv.Body();
    for (const char* expected :
         {"<p>left</p>", "<p dir=\"rtl\" style=\"text-align:right;\">alef.</p>",
          "<p>mixed <span dir=\"rtl\">(beth) 1!</span> end</p>",
          "<p dir=\"rtl\" style=\"text-align:right;\">gimel Latin! daleth</p>", "<p><span dir=\"rtl\">he</span></p>",
          "<ol dir=\"rtl\" class=\"A1_1\"><li dir=\"rtl\">", " dir=\"rtl\"><tr",
          "<p dir=\"rtl\" style=\"text-align:right;\">first</p>", "<td dir=\"ltr\"><p>latin</p>"})
      EXPECT_NE(body.find(expected), std::string::npos) << expected << "\n" << body;
    // A right-to-left list has its margin on its right.
    EXPECT_NE(conv.Html().find("ol.A1_1[dir=rtl]{margin-left:0;margin-right:36pt;}"), std::string::npos);
  }
}

}  // namespace
}  // namespace brv
