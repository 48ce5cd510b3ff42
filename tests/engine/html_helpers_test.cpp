/*
 * Unit tests for the engine's HTML string and writer helpers, each checking the exact text a
 * helper returns. A test builds a Conversion and resets it with FreshState, passing a TOpt when an
 * option matters, or changes an option in place through mutable_opt. Options set on a TOpt take
 * effect only when FreshState is called with it again. The checks cover colours, attribute
 * quoting, CSS declarations, tag forms per output format, escaping, buffer growth, field
 * stripping, Roman numerals, transliteration, link and anchor naming, and loading a text file by
 * its byte order mark.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/output/escape_table.h"
#include "engine/output/html_strings.h"
#include "engine/output/html_writer.h"
#include "engine_test_util.h"
#include "platform/strings.h"

namespace brv {
namespace {

using test::Bytes;
using test::FreshState;

TEST(HtmlStrings, ColorToHtmlUsesRedInLowByte) {
  Conversion cv;
  FreshState(cv);
  // The low byte is red and the third byte blue, so 0x00AB12CD prints as #cd12ab. A set top byte
  // with zero colour bytes still gives black.
  EXPECT_EQ(ColorToHtml(255), "#ff0000");
  EXPECT_EQ(ColorToHtml(0xFF0000), "#0000ff");
  EXPECT_EQ(ColorToHtml(0xFF000000u), "#000000");  // Word's automatic colour
  EXPECT_EQ(ColorToHtml(0x00AB12CD), "#cd12ab");
}

TEST(HtmlStrings, QuoteAttrValueWithAndWithoutQuotes) {
  Conversion cv;
  TOpt o;
  o.NoAttrQuotes = true;
  FreshState(cv, o);
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"left", "left"},         {"10pt", "10pt"},           {"", "\"\""},
               {"a b", "\"a b\""},       {"x-y", "\"x-y\""},         {"a;b", "\"a;b\""},
               {"say \"hi\"", "\"say &quot;hi&quot;\""}};
  // With NoAttrQuotes, bare words such as left and 10pt stay unquoted. An empty value, a space, a
  // hyphen or a semicolon forces quotes, and inner double quotes become &quot;.
  for (const auto& c : cases) EXPECT_EQ(QuoteAttrValue(cv, c.in), c.out) << c.in;
  // Without the option, every value is quoted, even a plain word and the empty string.
  FreshState(cv);
  EXPECT_EQ(QuoteAttrValue(cv, "left"), "\"left\"");
  EXPECT_EQ(QuoteAttrValue(cv, ""), "\"\"");
}

TEST(HtmlStrings, CssDeclarationDropsUnitForZeroAndHonoursSpaces) {
  Conversion cv;
  FreshState(cv);
  // The value is trimmed, and a bare 0 loses its unit, so " 12 " gives 12pt but "0" gives 0. With
  // the option, a space follows both the colon and the semicolon.
  EXPECT_EQ(CssDeclaration(cv, "margin-left", "0", "pt"), "margin-left:0;");
  EXPECT_EQ(CssDeclaration(cv, "margin-left", " 12 ", "pt"), "margin-left:12pt;");
  TOpt o;
  o.SpacesInInlineStyles = true;
  FreshState(cv, o);
  EXPECT_EQ(CssDeclaration(cv, "margin-left", "0", "pt"), "margin-left: 0; ");
}

TEST(HtmlStrings, AlignmentNamesAndUnknownAlignments) {
  Conversion cv;
  FreshState(cv);
  EXPECT_EQ(AlignmentName(0), "left");
  EXPECT_EQ(AlignmentName(3), "justify");
  // Only 0 to 3 are checked with names here; 4, negatives and very large values all give an empty
  // string.
  EXPECT_EQ(AlignmentName(4), "");
  EXPECT_EQ(AlignmentName(-1), "");
  EXPECT_EQ(AlignmentName(9999999), "");
}

TEST(HtmlStrings, EmptyElementsAndTagEnds) {
  Conversion cv;
  FreshState(cv);
  // The match ignores case, as BR and Img show.
  for (const char* n : {"br", "BR", "Img", "meta", "col", "link", "base", "hr"})
    EXPECT_TRUE(IsEmptyElement(n)) << n;
  EXPECT_FALSE(IsEmptyElement("p"));
  // Both "/>" with its leading space and a plain ">" are cut.
  EXPECT_EQ(TrimTagEnd("<br />"), "<br");
  EXPECT_EQ(TrimTagEnd("<p>"), "<p");
}

TEST(HtmlStrings, EmptyTagPerFormat) {
  Conversion cv;
  FreshState(cv);
  EXPECT_EQ(MakeEmptyTag(cv, "br"), "<br>");
  TOpt o;
  o.OutputFormat = TOutputFormat::ofXML10;
  FreshState(cv, o);
  EXPECT_EQ(MakeEmptyTag(cv, "br"), "<br/>");
  // o still holds ofXML10, so this is the compatible XML form: a space before the slash, and the
  // upper-case name written in lower case.
  o.PreserveHTMLCompatibility = true;
  FreshState(cv, o);
  EXPECT_EQ(MakeEmptyTag(cv, "BR"), "<br />");
}

TEST(HtmlStrings, MakeElementEscapesContentAndAttributes) {
  Conversion cv;
  FreshState(cv);
  EXPECT_EQ(MakeElementW(cv, "title", u"Tom & Jerry <1>"), "<title>Tom &amp; Jerry &lt;1&gt;</title>");
  // An element with empty content in the empty-element list, such as meta, gets no end tag. Quotes
  // and ampersands in attribute values are escaped.
  EXPECT_EQ(MakeElementW(cv, "meta", u"", "name", u"author", "content", u"A \"B\" & C"),
            "<meta name=\"author\" content=\"A &quot;B&quot; &amp; C\">");
  EXPECT_EQ(MakeElement(cv, "a", "x<y", "href", "p.html"), "<a href=\"p.html\">x&lt;y</a>");
  TOpt o;
  o.OutputFormat = TOutputFormat::ofXML10;
  FreshState(cv, o);
  EXPECT_EQ(MakeElementW(cv, "meta", u"", "name", u"k", "content", u"v"), "<meta name=\"k\" content=\"v\"/>");
}

TEST(HtmlWriter, MakeTagStyles) {
  Conversion cv;
  TOpt o;
  o.OutputFormat = TOutputFormat::ofXML10;
  FreshState(cv, o);
  std::string open, end;
  MakeTag(cv, open, end, "br");
  EXPECT_EQ(open, "<br/>");

  // Assign(TOpt()) puts every option back to its default, so the XML format set above does not
  // carry into the next case.
  o.Assign(TOpt());
  o.OmitOptEndTags = true;
  FreshState(cv, o);
  MakeTag(cv, open, end, "p", "class", "x");
  EXPECT_EQ(open, "<p class=\"x\">");
  // With OmitOptEndTags, p gets an empty end tag while div still gets one.
  EXPECT_EQ(end, "");
  MakeTag(cv, open, end, "div");
  EXPECT_EQ(end, "</div>");

  o.Assign(TOpt());
  o.UpperCaseTagNames = true;
  FreshState(cv, o);
  MakeTag(cv, open, end, "td", "colSpan", "2", "nowrap", "");
  // Only the tag name is raised to upper case; attribute names keep their case. An attribute with
  // an empty value is written bare.
  EXPECT_EQ(open, "<TD colSpan=\"2\" nowrap>");
  EXPECT_EQ(end, "</TD>");
}

TEST(HtmlWriter, MakeTagWEscapesValues) {
  Conversion cv;
  FreshState(cv);
  std::string open, end;
  MakeTagW(cv, open, end, "a", "href", u"a&b\"c");
  EXPECT_EQ(open, "<a href=\"a&amp;b&quot;c\">");
  TOpt o;
  o.AllowQuotes = true;
  FreshState(cv, o);
  // AllowQuotes still leaves the quotes escaped inside a double-quoted value.
  MakeTagW(cv, open, end, "a", "title", u"say \"x\"");
  EXPECT_EQ(open, "<a title=\"say &quot;x&quot;\">");
}

TEST(HtmlWriter, AppendToBufferGrows) {
  std::string buffer;
  std::size_t used = 0;
  // The string's size serves as capacity and used as the written length. Ten bytes give a 255-byte
  // buffer; reaching 310 takes it to 510, twice that. Bytes past used are never compared, and an
  // empty append leaves used alone.
  AppendToBuffer(buffer, "0123456789", used);
  EXPECT_EQ(buffer.size(), 255u);
  EXPECT_EQ(used, 10u);
  AppendToBuffer(buffer, std::string(300, 'x'), used);
  EXPECT_EQ(buffer.size(), 510u);
  EXPECT_EQ(used, 310u);
  EXPECT_EQ(buffer.substr(0, 11), "0123456789x");
  AppendToBuffer(buffer, "", used);
  EXPECT_EQ(used, 310u);
}

TEST(HtmlWriter, BlankTextAndAlnum) {
  EXPECT_TRUE(IsBlankText(u""));
  // Control characters, tab, carriage return, space and the no-break space all count as blank.
  EXPECT_TRUE(IsBlankText(u"\a\t\r \u00a0"));
  EXPECT_FALSE(IsBlankText(u" x "));
  EXPECT_TRUE(IsAsciiAlnum('z'));
  EXPECT_FALSE(IsAsciiAlnum('-'));
  EXPECT_FALSE(IsAsciiAlnum(0xE9));
}

TEST(HtmlWriter, StripFieldsDropsNestedAndUnclosedFields) {
  // Everything from a 0x13 to its matching 0x15 goes, result included, and a nested pair counts
  // toward the match. An opening with no end drops the rest of the text, while a lone 0x15 stays.
  EXPECT_EQ(StripFields(u"a\x13 REF \x13 X \x15\x14res\x15" u"b"), u"ab");
  EXPECT_EQ(StripFields(u"Figure \x13 SEQ\x14 1\x15: Sales"), u"Figure : Sales");
  EXPECT_EQ(StripFields(u"keep\x13 open"), u"keep");
  EXPECT_EQ(StripFields(u"stray\x15" u"end"), u"stray\x15" u"end");
}

TEST(HtmlWriter, RomanNumerals) {
  struct {
    int n;
    const char* roman;
  } cases[] = {{0, ""},   {1, "I"},     {4, "IV"},         {9, "IX"},       {14, "XIV"},
               {40, "XL"}, {90, "XC"},  {400, "CD"},       {900, "CM"},     {1994, "MCMXCIV"},
               {3999, "MMMCMXCIX"}, {4000, "MMMM"}, {-3, ""}};
  // There is no upper limit: 4000 repeats M four times. Zero and negatives give an empty string.
  for (const auto& c : cases) EXPECT_EQ(ToRomanNumeral(c.n), c.roman) << c.n;
}

TEST(HtmlWriter, Transliteration) {
  EXPECT_EQ(TransliterateCyrillic(u"Report-2024_a.b"), u"Report-2024_a.b");
  // ASCII passes through unchanged. A capital letter's digraph is all upper case (Ж gives ZH), ё
  // gives jo, ъ is dropped and щ gives shh.
  EXPECT_EQ(TransliterateCyrillic(u"\u0416\u0443\u0440\u043d\u0430\u043b"), u"ZHurnal");
  EXPECT_EQ(TransliterateCyrillic(u"\u0451\u0401\u044a\u0449"), u"joJOshh");
}

TEST(HtmlWriter, LinkUrlsAndDocumentNames) {
  Conversion cv;
  FreshState(cv);
  cv.RI.ResultFileName = u"/out/site/index.html";
  // A path in the result file's folder becomes relative and is percent-encoded. In a URL, &
  // becomes &amp;, é becomes its UTF-8 bytes in lower-case hex, and % becomes %25.
  EXPECT_EQ(MakeLinkUrl(cv, u"/out/site/a b.doc"), "a%20b.doc");
  EXPECT_EQ(MakeLinkUrl(cv, u"http://x/?a=1&b=\u00e9%"), "http://x/?a=1&amp;b=%c3%a9%25");
  EXPECT_EQ(MakeLinkUrl(cv, u"x\"><script>"), "x%22%3e%3cscript%3e");
  // With 1, a .DOC link in any folder keeps its path and gets .html. With 2, one in the output
  // folder becomes relative with .htm, while .docx is left as it is.
  cv.mutable_opt().ReplaceBrenvoltaInLinks = 1;
  EXPECT_EQ(MapLinkedDocumentName(cv, u"/other/Report.DOC"), u"/other/Report.html");
  cv.mutable_opt().ReplaceBrenvoltaInLinks = 2;
  EXPECT_EQ(MapLinkedDocumentName(cv, u"/out/site/r.doc"), u"r.htm");
  EXPECT_EQ(MapLinkedDocumentName(cv, u"/out/site/r.docx"), u"r.docx");
}

TEST(HtmlWriter, HyperlinkHrefAcrossParts) {
  Conversion cv;
  FreshState(cv);
  cv.RI.ResultFileName = u"/out/book2.html";
  cv.Assembly.BookmarkFiles[u"intro"] = u"book1.html";
  cv.Assembly.BookmarkFiles[u"here"] = u"book2.html";
  // A bookmark recorded in another part's file links to that file; one in the current result file
  // gets only the fragment.
  EXPECT_EQ(MakeHyperlinkHref(cv, u"", u"intro"), "book1.html#intro");
  EXPECT_EQ(MakeHyperlinkHref(cv, u"", u"here"), "#here");
  // A place in this document has the identifier its anchor gets; another document's
  // keeps its name.
  EXPECT_EQ(MakeHyperlinkHref(cv, u"", u"other&"), "#other_");
  // An external address keeps the bookmark name as written, with & escaped as an entity.
  EXPECT_EQ(MakeHyperlinkHref(cv, u"http://a/b", u"s&"), "http://a/b#s&amp;");
  EXPECT_EQ(MakeHyperlinkHref(cv, u"http://a/b", u""), "http://a/b");
  cv.mutable_opt().OutputFormat = TOutputFormat::ofHTML50;
  EXPECT_EQ(MakeHyperlinkHref(cv, u"", u"more&"), "#more&amp;");
}

// Bookmark names become identifiers the format takes; a changed one that is some other
// bookmark's name, or another changed one's, takes a number.
TEST(HtmlWriter, AnchorIdsAreValidForTheFormat) {
  Conversion cv;
  struct Case {
    TOutputFormat format;
    std::u16string name, id;
  };
  const Case cases[] = {
      {TOutputFormat::ofHTML401, u"Intro", u"Intro"},
      {TOutputFormat::ofHTML401, u"1", u"x1-2"},  // "x1" is another bookmark's name
      {TOutputFormat::ofHTML401, u"_Toc123", u"x_Toc123"},
      {TOutputFormat::ofHTML401, u"a b", u"a_b"},
      {TOutputFormat::ofHTML401, u"a+b", u"a_b-2"},
      {TOutputFormat::ofXML10, u"1", u"x1-2"},
      {TOutputFormat::ofXML10, u"_Toc1", u"_Toc1"},
      {TOutputFormat::ofXML10, u"\u00e9t\u00e9", u"\u00e9t\u00e9"},
      {TOutputFormat::ofXML10, u"a:b", u"a_b"},
      {TOutputFormat::ofXML20, u"-x", u"x-x"},
      {TOutputFormat::ofHTML50, u"1", u"1"},
      {TOutputFormat::ofHTML50, u"a b", u"a_b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(to_utf8(c.name));
    TOpt o;
    o.OutputFormat = c.format;
    FreshState(cv, o);
    // Linked is set after each FreshState, so "x1" is taken in every case and a changed "1" must
    // move on to "x1-2".
    cv.Anchors.Linked = {u"x1", u"Intro"};
    if (c.name == u"a+b") AnchorId(cv, u"a b");  // takes "a_b" first
    EXPECT_EQ(AnchorId(cv, c.name), c.id);
    EXPECT_EQ(AnchorId(cv, c.name), c.id);  // the same for every link and the anchor
  }
}

TEST(HtmlStrings, LoadTextFileForOutputConvertsByByteOrderMark) {
  Conversion cv;
  // The process id keeps concurrent test runs from sharing the folder.
  const auto dir = std::filesystem::temp_directory_path() / ("brv_engine_load_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  };
  // The trailing odd byte 'x' after the UTF-16 pairs is not in the output, and é comes out as one
  // byte in the default code page.
  const std::string le = write("le.css", Bytes({0xFF, 0xFE, 'p', 0, '{', 0, 0xE9, 0, '}', 0, 'x'}));
  const std::string be = write("be.css", Bytes({0xFE, 0xFF, 0, 'p', 0, 0xE9}));
  const std::string u8 = write("u8.css", Bytes({0xEF, 0xBB, 0xBF, 'a', 0xC3, 0xA9}));
  const std::string ansi = write("ansi.css", Bytes({'a', 0xE9}));

  FreshState(cv);  // 1252
  std::string text;
  EXPECT_EQ(LoadTextFileForOutput(cv, le, text), 0);
  EXPECT_EQ(text, Bytes({'p', '{', 0xE9, '}'}));
  EXPECT_EQ(LoadTextFileForOutput(cv, be, text), 0);
  EXPECT_EQ(text, Bytes({'p', 0xE9}));
  EXPECT_EQ(LoadTextFileForOutput(cv, u8, text), 0);
  EXPECT_EQ(text, Bytes({'a', 0xE9}));
  EXPECT_EQ(LoadTextFileForOutput(cv, ansi, text), 0);
  EXPECT_EQ(text, Bytes({'a', 0xE9}));

  TOpt o;
  o.OutputEncoding = 0x0800FDE9;  // UTF-16LE: the 8-bit text is UTF-8
  FreshState(cv, o);
  // With this encoding, text with no mark and UTF-8 text both come out as UTF-8 bytes.
  EXPECT_EQ(LoadTextFileForOutput(cv, ansi, text), 0);
  EXPECT_EQ(text, "a\xC3\xA9");
  EXPECT_EQ(LoadTextFileForOutput(cv, u8, text), 0);
  EXPECT_EQ(text, "a\xC3\xA9");

  text = "unchanged";
  // A missing file returns non-zero and leaves the output string as it was.
  EXPECT_NE(LoadTextFileForOutput(cv, (dir / "missing.css").string(), text), 0);
  EXPECT_EQ(text, "unchanged");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace brv
