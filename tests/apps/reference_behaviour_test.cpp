// The options reference says what the program does: for an entry a user would act on, the
// words of its row on the page and the client's conversion with that option, side by side,
// so that neither can change without the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "client_process.h"
#include "com_temp_config.h"
#include "word/docx_fixture.h"

namespace brv {
namespace {

namespace fs = std::filesystem;
using test::ClientRun;
using test::contains;
using test::read_file;

// The page's text of the row with this id (or of the section with this id), tags taken out.
std::string row_text(const std::string& id) {
  const std::string page = read_file(OPTIONS_REFERENCE_PAGE);
  std::size_t at = page.find("<tr id=\"" + id + "\">");
  std::size_t end = at == std::string::npos ? at : page.find("</tr>", at);
  if (at == std::string::npos) {
    at = page.find(" id=\"" + id + "\">");
    end = at == std::string::npos ? at : page.find("</table>", at);
  }
  if (at == std::string::npos) return {};
  std::string text = std::regex_replace(page.substr(at, end - at), std::regex("<[^>]*>"), "");
  for (const auto& [entity, c] : {std::pair<std::string, std::string>{"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"},
                                  {"&amp;", "&"}}) {
    for (std::size_t p; (p = text.find(entity)) != std::string::npos;) text.replace(p, entity.size(), c);
  }
  return text;
}

// An options value as the options file writes it: blanks, "%" and other characters outside
// printable ASCII as %XXXX.
std::string escaped(const std::string& utf8) {
  std::string out;
  for (char16_t c : from_utf8(utf8)) {
    if (c <= 32 || c == u'%' || c >= 128) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%%%04X", static_cast<unsigned>(c));
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

struct Setting {
  std::string section, key, value;  // the value as the user means it, escaped when written
};

class OptionsReferenceAgrees : public ::testing::Test {
 protected:
  void SetUp() override {
    work = home.folder() / "work";
    fs::create_directories(work);
  }

  // The default options with `settings` changed; each key must be in its section already.
  fs::path options(const std::string& name, const std::vector<Setting>& settings) {
    const fs::path file = work / name;
    EXPECT_EQ(client.run({"options", "-o", file.string()}).exit_code, 0);
    std::string text = test::read_utf16_file(file);
    for (const Setting& s : settings) {
      const std::size_t section = text.find("[" + s.section + "]\r\n");
      const std::size_t at = section == std::string::npos ? section : text.find("\r\n" + s.key + "=", section);
      EXPECT_NE(at, std::string::npos) << s.section << " " << s.key;
      if (at == std::string::npos) continue;
      const std::size_t begin = at + 3 + s.key.size();
      text.replace(begin, text.find('\r', begin) - begin, escaped(s.value));
    }
    test::write_utf16_file(file, text);
    return file;
  }

  // Converts `input` into a fresh folder `out` with the options; the run.
  ClientRun convert(const fs::path& input, const std::string& out, const std::vector<Setting>& settings) {
    const fs::path file = options(out + ".ini", settings);
    return client.run({"convert", input.string(), "--output-dir", (work / out).string(), "--options", file.string()});
  }

  // A document with a picture (a PNG of one pixel), its name `name`.
  fs::path picture_document(const std::string& name) {
    // A PNG of one transparent pixel.
    static const std::string kPng(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08"
        "\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0b\x49\x44\x41\x54\x78\x9c\x63\x60\x00\x02\x00\x00\x05"
        "\x00\x01\x7a\x5e\xab\x3f\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
        68);
    test::DocxSpec spec;
    spec.body = test::para(test::run("A picture:") +
                           "<w:r><w:drawing><wp:inline><wp:extent cx=\"127000\" cy=\"127000\"/><wp:docPr id=\"1\" "
                           "name=\"p\"/><a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rIdImg\"/>"
                           "</pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>");
    spec.rels.push_back({"rIdImg", "image", "media/image1.png", false});
    spec.parts.push_back({"word/media/image1.png", kPng});
    return test::write_docx(spec, (work / name).string());
  }

  com::testing::TempConfigHome home;
  fs::path work;
  test::Client client{home.folder()};
};

// Where pictures go: beside the output in a folder named like it (SeparateImagesFolder off),
// in ImagesFolder beside the output with the output's name before each picture's
// (AppendFolderToImgName), by a pattern of their own, or nowhere (DontSaveImages).
TEST_F(OptionsReferenceAgrees, WherePicturesGo) {
  EXPECT_TRUE(contains(row_text("OPTIONS.SeparateImagesFolder"), "False: into a folder beside the output file, named "
                                                                 "like it without its extension: report.html puts "
                                                                 "its pictures into report/"))
      << row_text("OPTIONS.SeparateImagesFolder");
  EXPECT_TRUE(contains(row_text("OPTIONS.ImagesFolder"), "a relative name lies beside the output file"));
  EXPECT_TRUE(contains(row_text("OPTIONS.AppendFolderToImgName"), "begin with the output file's name and \"_\""));
  EXPECT_TRUE(contains(row_text("OPTIONS.CustomImageFilenamePattern"), "template variables"));
  EXPECT_TRUE(contains(row_text("OPTIONS.DontSaveImages"), "No picture files are written, and the output has no "
                                                           "pictures"));
  const fs::path report = picture_document("report.docx");
  struct Case {
    std::string out;
    std::vector<Setting> settings;
    std::string picture;  // under the output folder; empty: none at all
  };
  const Case cases[] = {
      {"default", {}, "report/img1.png"},
      {"separate", {{"OPTIONS", "SeparateImagesFolder", "True"}, {"OPTIONS", "ImagesFolder", "pictures"}},
       "pictures/report_img1.png"},
      {"pattern",
       {{"OPTIONS", "CustomImageFilenames", "True"}, {"OPTIONS", "CustomImageFilenamePattern", "figure-%IMAGE_NUMBER%%EXT%"}},
       "report/figure-1.png"},
      {"none", {{"OPTIONS", "DontSaveImages", "True"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    const ClientRun r = convert(report, c.out, c.settings);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string html = read_file(work / c.out / "report.html");
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(work / c.out)) {
      if (e.is_regular_file()) files.push_back(fs::relative(e.path(), work / c.out).string());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> expected{"report.html"};
    if (!c.picture.empty()) expected.insert(expected.begin(), c.picture);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
    EXPECT_EQ(contains(html, "<img"), !c.picture.empty());
    if (!c.picture.empty()) {
      EXPECT_TRUE(contains(html, "src=\"" + c.picture + "\"")) << html;
    }
  }
}

// AutoWrap wraps the code of paragraphs only: their lines keep within WrapThreshold, while
// the head and the style sheet keep their long lines.
TEST_F(OptionsReferenceAgrees, AutoWrapWrapsParagraphsOnly) {
  EXPECT_TRUE(contains(row_text("OPTIONS.ParaClear.AutoWrap"), "Only the paragraphs' code is wrapped: the head, the "
                                                               "style sheet"))
      << row_text("OPTIONS.ParaClear.AutoWrap");
  std::string words;
  for (int i = 0; i < 30; ++i) words += "word" + std::to_string(i) + " ";
  const fs::path long_text = test::write_docx({.body = test::para(test::run(words))}, (work / "long.docx").string());
  const ClientRun r = convert(long_text, "wrapped",
                              {{"OPTIONS.ParaClear", "AutoWrap", "True"}, {"OPTIONS.ParaClear", "WrapThreshold", "40"}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string html = read_file(work / "wrapped" / "long.html");
  const std::size_t body = html.find("<body");
  ASSERT_NE(body, std::string::npos);
  std::size_t longest_head = 0, longest_paragraph = 0, paragraph_lines = 0;
  bool in_paragraph = false;
  std::size_t start = 0;
  for (std::size_t end; (end = html.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = html.substr(start, end - start);
    if (start < body) {
      longest_head = std::max(longest_head, line.size());
      continue;
    }
    in_paragraph = in_paragraph || contains(line, "<p");
    if (in_paragraph) {
      longest_paragraph = std::max(longest_paragraph, line.size());
      ++paragraph_lines;
    }
    if (contains(line, "</p>")) in_paragraph = false;
  }
  EXPECT_GT(paragraph_lines, 5u) << html;
  EXPECT_LE(longest_paragraph, 40u) << html;
  EXPECT_GT(longest_head, 40u) << html;
}

// A batch cannot ask: with clAskUser it answers No, the document is not converted and its
// result is 1; with clSkipExisting it is skipped (6).
TEST_F(OptionsReferenceAgrees, AnOutputThatExistsInABatch) {
  const std::string row = row_text("OPTIONS.ConfirmationLevel");
  EXPECT_TRUE(contains(row, "clAskUser: the user is asked in the desktop program; a batch (brenvolta convert) "
                            "cannot ask and answers No: the document is not converted (result 1)"))
      << row;
  EXPECT_TRUE(contains(row, "clSkipExisting: the document is not converted and the existing files stay "
                            "(brenvolta convert: skipped, 6)"))
      << row;
  const fs::path document = test::write_docx({.body = test::para(test::run("New text"))}, (work / "doc.docx").string());
  const fs::path out = work / "out" / "doc.html";
  fs::create_directories(out.parent_path());
  std::ofstream(out) << "earlier";
  for (const auto& [level, code] : {std::pair{"clAskUser", 1}, std::pair{"clSkipExisting", 6}}) {
    SCOPED_TRACE(level);
    const ClientRun r = convert(document, "out", {{"OPTIONS", "ConfirmationLevel", level}});
    EXPECT_EQ(r.exit_code, code) << r.err;
    EXPECT_EQ(read_file(out), "earlier");
  }
}

// Errors of a template's form are always reported; a variable that does not exist only
// with ReportAllParsingErrors (it becomes empty either way).
TEST_F(OptionsReferenceAgrees, WhichTemplateErrorsAreReported) {
  const std::string row = row_text("OPTIONS.HTMLTemplate.ReportAllParsingErrors");
  EXPECT_TRUE(contains(row, "Template variables that do not exist (a misspelt %PREV_PART_LINK%, which becomes empty) "
                            "are reported too"))
      << row;
  EXPECT_TRUE(contains(row, "Errors of the template's form")) << row;
  const fs::path document = test::write_docx({.body = test::para(test::run("Text"))}, (work / "doc.docx").string());
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all);
    const std::string out = all ? "all" : "first";
    const ClientRun r = convert(document, out,
                                {{"OPTIONS.HTMLTemplate", "ReportAllParsingErrors", all ? "True" : "False"},
                                 {"OPTIONS.HTMLTemplate.Templates.1", "Text", "<p>[%PREV_PART_LINK%] %ENDIF%</p>"},
                                 {"OPTIONS.HTMLTemplate.Templates.1", "Active", "True"},
                                 {"OPTIONS.HTMLTemplate.Templates.1", "Expressions", "True"}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "Unbalanced %ENDIF% expression")) << r.out;
    EXPECT_EQ(contains(r.out, "Variable PREV_PART_LINK does not exist"), all) << r.out;
    EXPECT_TRUE(contains(read_file(work / out / "doc.html"), "<p>[] </p>"));
  }
}

// Of the nine meta tags, Title gives the title element and Author, Subject and Keywords
// meta elements; Hyperlink base resolves the document's relative links (no base element);
// the other four are written nowhere.
TEST_F(OptionsReferenceAgrees, WhatTheMetaTagsWrite) {
  const std::string row = row_text("OPTIONS.MetaTags.N.OuterValue");
  EXPECT_TRUE(contains(row, "Hyperlink base is the address the document's relative links are resolved against")) << row;
  EXPECT_TRUE(contains(row, "Manager, Company, Category and Comments are kept with the options but written nowhere"))
      << row;
  test::DocxSpec spec;
  spec.body = test::para("<w:hyperlink r:id=\"rIdLink\">" + test::run("A relative link") + "</w:hyperlink>");
  spec.rels.push_back({"rIdLink", "hyperlink", "page.html", true});
  const fs::path document = test::write_docx(spec, (work / "doc.docx").string());
  std::vector<Setting> settings;
  for (int i = 0; i < 9; ++i) {
    const std::string section = "OPTIONS.MetaTags." + std::to_string(i);
    settings.push_back({section, "OuterValue", i == 4 ? "https://example.org/docs/" : "value" + std::to_string(i) + "x"});
    settings.push_back({section, "Replace", "True"});
  }
  const ClientRun r = convert(document, "meta", settings);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string html = read_file(work / "meta" / "doc.html");
  for (const char* element :
       {"<title>value0x</title>", "<meta name=\"author\" content=\"value1x\">",
        "<meta name=\"description\" content=\"value2x\">", "<meta name=\"keywords\" content=\"value3x\">",
        "href=\"https://example.org/docs/page.html\""})
    EXPECT_TRUE(contains(html, element)) << element << "\n" << html;
  EXPECT_FALSE(contains(html, "<base")) << html;
  for (int i = 5; i < 9; ++i) EXPECT_FALSE(contains(html, "value" + std::to_string(i) + "x")) << i;
}

// The template variables the page lists are the program's: in a split document the
// next-part link is a bare file name, empty on the last part, the IS_ flags choose with
// %IFDEF(X)%...%ELSE%...%ENDIF%, and part-file names take the program's version too.
TEST_F(OptionsReferenceAgrees, TemplateVariablesAsThePageListsThem) {
  const std::string section = row_text("template-variables");
  for (const char* text :
       {"%IFDEF(NAME)%", "%ELSE%", "%ENDIF%", "%IFNDEF(NAME)%", "%%", "%PREVIOUS_PART_LINK%", "%PART_COUNT%",
        "%IS_LAST_PART%", "%META_KEYWRODS%", "%PROGRAM_MAJOR_VERSION%", "%CHUNK_NUMBER%", "%IMAGE_NUMBER%"})
    EXPECT_TRUE(contains(section, text)) << text;
  EXPECT_TRUE(contains(row_text("variable-NEXT_PART_LINK"), "a bare file name")) << row_text("variable-NEXT_PART_LINK");
  EXPECT_TRUE(contains(row_text("variable-NEXT_PART_LINK"), "empty on the last part"));
  EXPECT_TRUE(contains(row_text("OPTIONS.HTMLTemplate.Templates.N.Expressions"), "Template variables"));

  const std::string styles =
      "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
      "<w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr></w:style>";
  const auto heading = [](const std::string& text) { return test::para(test::run(text), "<w:pStyle w:val=\"Heading1\"/>"); };
  const fs::path document = test::write_docx(
      {.body = test::para(test::run("Lead")) + heading("One") + test::para(test::run("First")) + heading("Two") +
               test::para(test::run("Second")),
       .styles = styles},
      (work / "book.docx").string());
  const ClientRun r = convert(
      document, "parts",
      {{"OPTIONS", "SplittingLevel", "1"},
       {"OPTIONS.HTMLTemplate.Templates.1", "Text",
        "<p>[%PART_NUMBER%/%PART_COUNT% next=%NEXT_PART_LINK% %IFDEF(IS_LAST_PART)%last%ELSE%more%ENDIF%]</p>"},
       {"OPTIONS.HTMLTemplate.Templates.1", "Active", "True"},
       {"OPTIONS.HTMLTemplate.Templates.1", "Expressions", "True"}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(read_file(work / "parts" / "book.html"), "<p>[1/3 next=book_2.html more]</p>"));
  EXPECT_TRUE(contains(read_file(work / "parts" / "book_2.html"), "<p>[2/3 next=book_3.html more]</p>"));
  EXPECT_TRUE(contains(read_file(work / "parts" / "book_3.html"), "<p>[3/3 next= last]</p>"));

  // Part-file names offer the program variables too.
  const ClientRun named = convert(document, "named",
                                  {{"OPTIONS", "SplittingLevel", "1"}, {"OPTIONS", "RenameParts", "True"},
                                   {"OPTIONS", "DefaultFilenamePattern", "v%PROGRAM_MAJOR_VERSION%-%PART_NUMBER%"}});
  ASSERT_EQ(named.exit_code, 0) << named.err;
  EXPECT_FALSE(contains(named.out, "does not exist")) << named.out;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(work / "named")) {
    if (e.path().extension() == ".html") names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "book.html");
  EXPECT_TRUE(std::regex_match(names[1], std::regex("v[0-9]+-2\\.html"))) << names[1];
}

// `brenvolta options --help` names the built-in templates, every one that --template takes.
TEST_F(OptionsReferenceAgrees, TheHelpNamesTheBuiltInTemplates) {
  const ClientRun help = client.run({"options", "--help"});
  ASSERT_EQ(help.exit_code, 0);
  // The program names its templates when it is given one it does not have.
  const ClientRun unknown = client.run({"options", "--template", "none such", "-o", (work / "x.ini").string()});
  ASSERT_EQ(unknown.exit_code, 2);
  std::size_t named = 0;
  for (std::size_t start = 0, end; (end = unknown.err.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = unknown.err.substr(start, end - start);
    if (line.rfind("  ", 0) != 0) continue;
    ++named;
    EXPECT_TRUE(contains(help.out, "\"" + line.substr(2) + "\"")) << line << "\n" << help.out;
  }
  EXPECT_EQ(named, 6u) << unknown.err;
}

// Five entries more, each as the page says: the style sheet's own file, the title from the
// file name, code without line breaks; where pictures go and what they are named (above).
TEST_F(OptionsReferenceAgrees, StyleSheetTitleAndLineBreaks) {
  EXPECT_TRUE(contains(row_text("OPTIONS.ExternalCSS"), "True: into a .css file of its own, which the output links to "
                                                        "in its head"));
  EXPECT_TRUE(contains(row_text("OPTIONS.TitleTagSource"), "tsDocFilename: the document's file name without its "
                                                           "extension"))
      << row_text("OPTIONS.TitleTagSource");
  EXPECT_TRUE(contains(row_text("OPTIONS.NoCrLf"), "The code is written without line breaks"));
  test::DocxSpec spec{.body = test::para(test::run("Text")) + test::para(test::run("More"))};
  spec.core_props = "<dc:title>The document's title</dc:title>";
  const fs::path document = test::write_docx(spec, (work / "letter.docx").string());
  ClientRun r = convert(document, "css", {{"OPTIONS", "ExternalCSS", "True"}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(read_file(work / "css" / "letter.html"), "href=\"letter.css\""));
  EXPECT_TRUE(contains(read_file(work / "css" / "letter.css"), "{"));
  EXPECT_TRUE(contains(read_file(work / "css" / "letter.html"), "<title>The document's title</title>"));
  r = convert(document, "title", {{"OPTIONS", "TitleTagSource", "tsDocFilename"}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(read_file(work / "title" / "letter.html"), "<title>letter</title>"));
  r = convert(document, "one-line", {{"OPTIONS", "NoCrLf", "True"}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string html = read_file(work / "one-line" / "letter.html");
  EXPECT_TRUE(contains(html, "More"));
  EXPECT_EQ(html.find_first_of("\r\n"), std::string::npos);
}

}  // namespace
}  // namespace brv
