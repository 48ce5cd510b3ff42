#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <pugixml.hpp>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

#include "base/exceptions.h"
#include "conversion_fixture.h"
#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/convert.h"
#include "engine/driver.h"
#include "engine/images/images_folder.h"
#include "engine_test_util.h"
#include "full_disk.h"
#include "options/replace_item.h"
#include "options/statistics.h"
#include "platform/files.h"
#include "services/request_events.h"
#include "word/docx_fixture.h"
#include "word/word.h"

namespace brv {
namespace {

namespace fs = std::filesystem;
using test::DocxSpec;
using test::para;
using test::run;

using test::ReadAll;

using DocConversion = test::DocumentConversion;

DocxSpec Body(const std::string& body) {
  DocxSpec s;
  s.body = body;
  return s;
}

TEST(Conversion, ParagraphsWithEscapedText) {
  DocConversion c(Body(para(run("Tom &amp; Jerry &lt;3")) + para(run("caf\xC3\xA9 \xE2\x82\xAC"))));
  TOpt o;
  o.OutputEncoding = 1252;
  ASSERT_EQ(c.Run(o), 0);
  EXPECT_EQ(c.Body(), "\r\n<p>Tom &amp; Jerry &lt;3</p>\r\n<p>caf\xE9 \x80</p>\r\n");
  EXPECT_EQ(c.output().filename(), "input.html");
  EXPECT_NE(c.Html().find("<title>input</title>"), std::string::npos);
  EXPECT_EQ(c.stat().ErrorCode, 0);
  EXPECT_EQ(c.stat().ParagraphsCount, 2);
  ASSERT_EQ(c.stat().OutputFileNames2.Count(), 1u);
}

TEST(Conversion, UnrepresentableCharactersBecomeEntities) {
  DocConversion c(Body(para(run("\xD0\x96 \xF0\x9F\x98\x80"))));
  TOpt o;
  o.OutputEncoding = 1252;
  ASSERT_EQ(c.Run(o), 0);
  EXPECT_EQ(c.Body(), "\r\n<p>&#1046; &#128512;</p>\r\n");
}

TEST(Conversion, SpacesTabsAndBreaks) {
  DocConversion c(Body(para(run("a  b    c") + "<w:r><w:tab/><w:t>d</w:t><w:br/><w:t>e</w:t></w:r>")));
  TOpt o;
  o.OutputEncoding = 65001;
  ASSERT_EQ(c.Run(o), 0);
  // Tabs fill to the next default tab stop (half an inch in 10-point text: every 10 columns).
  EXPECT_EQ(c.Body(), "\r\n<p>a &nbsp;b &nbsp; &nbsp;c&nbsp;&nbsp;d<br>e</p>\r\n");
}

// A page break inside a paragraph is a line break in the page; text on either side
// stays apart. A break that ends a section ends its paragraph and follows it.
TEST(Conversion, PageBreaksInsideParagraphs) {
  const std::string page = "<w:r><w:br w:type=\"page\"/></w:r>";
  const std::string sectionEnd = "<w:p><w:pPr><w:sectPr/></w:pPr>" + run("s") + "</w:p>";
  const struct {
    std::string body;
    TOutputFormat format;
    const char* expected;
  } cases[] = {
      {para(run("a") + page + run("b")), TOutputFormat::ofHTML401, "\r\n<p>a<br>b</p>\r\n"},
      {para(run("a") + page + run("b")), TOutputFormat::ofXML10, "\r\n<p>a<br/>b</p>\r\n"},
      {para(run("a") + page + page + run("b")), TOutputFormat::ofHTML401, "\r\n<p>a<br><br>b</p>\r\n"},
      {para(run("c") + page) + para(run("d")), TOutputFormat::ofHTML401, "\r\n<p>c<br></p>\r\n<p>d</p>\r\n"},
      {sectionEnd + para(run("e")), TOutputFormat::ofHTML401, "\r\n<p>s</p><br>\r\n<p>e</p>\r\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.expected);
    DocConversion c(Body(k.body));
    TOpt o;
    o.OutputFormat = k.format;
    o.OutputEncoding = 65001;
    ASSERT_EQ(c.Run(o), 0);
    EXPECT_EQ(c.Body(), k.expected);
  }
}

TEST(Conversion, XhtmlOutputIsWellFormed) {
  DocConversion c(Body(para(run("one")) + para("") + para(run("x &amp; &lt;y&gt;"))));
  TOpt o;
  o.OutputFormat = TOutputFormat::ofXML10;
  o.OutputEncoding = 65001;
  o.UpperCaseTagNames = true;  // switched off for XHTML
  ASSERT_EQ(c.Run(o), 0);
  const std::string html = c.Html();
  EXPECT_EQ(html.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
  EXPECT_NE(html.find("<p>one</p>\r\n<br/>\r\n<p>x &amp; &lt;y&gt;</p>"), std::string::npos);
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(html.c_str(), pugi::parse_default | pugi::parse_doctype));
}

// Code pages 1200 and 1201 (UTF-16 itself) are written as UTF-16 with the byte-order mark
// of their byte order and a declaration of UTF-16 (1200 had given windows-1252 bytes under
// "utf-16", 1201 an empty page); UTF-32 (12000, 12001) is refused before any file is written.
TEST(Conversion, UnicodeCodePagesAsOutputEncoding) {
  DocConversion c(Body(para(run("caf\xC3\xA9 \xE2\x82\xAC"))));
  const auto decode = [](const std::string& bytes, bool bigEndian) {
    std::u16string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto first = static_cast<unsigned char>(bytes[i]), second = static_cast<unsigned char>(bytes[i + 1]);
      text += static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
    }
    return to_utf8(text);
  };
  for (const std::uint32_t encoding : {1200u, 1201u}) {
    for (const TOutputFormat format : {TOutputFormat::ofHTML401, TOutputFormat::ofXML10}) {
      SCOPED_TRACE(std::to_string(encoding) + (format == TOutputFormat::ofXML10 ? " XHTML" : " HTML"));
      TOpt o;
      o.OutputEncoding = encoding;
      o.OutputFormat = format;
      ASSERT_EQ(c.Run(o), 0);
      const bool bigEndian = encoding == 1201;
      const std::string bytes = c.Html();
      ASSERT_GE(bytes.size(), 2u);
      EXPECT_EQ(bytes.substr(0, 2), bigEndian ? "\xFE\xFF" : "\xFF\xFE");
      const std::string html = decode(bytes, bigEndian);
      EXPECT_NE(html.find("<p>caf\xC3\xA9 \xE2\x82\xAC</p>"), std::string::npos) << html;
      EXPECT_NE(html.find("<title>input</title>"), std::string::npos) << html;
      EXPECT_NE(html.find(format == TOutputFormat::ofXML10 ? "<?xml version=\"1.0\" encoding=\"UTF-16\"?>"
                                                            : "charset=UTF-16\">"),
                std::string::npos)
          << html;
      EXPECT_EQ(c.stat().OutputEncoding, bigEndian ? 0x4000FDE9u : 0x2000FDE9u);
      if (format == TOutputFormat::ofXML10) {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_doctype));
      }
    }
  }
  for (const std::uint32_t encoding : {12000u, 12001u}) {
    SCOPED_TRACE(encoding);
    fs::remove(c.dir / "input.html");
    TOpt o;
    o.OutputEncoding = encoding;
    const test::Converted r = test::ConvertDocument(c.doc, c.app, o);
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(r.stat->ErrorCode, 2);
    EXPECT_FALSE(fs::exists(c.dir / "input.html"));
  }
}

// The rules run on each paragraph's HTML and on every piece the writer adds (the title
// here); every replacement counts once, and a faulty rule is reported, never run.
TEST(Conversion, ReplacementRulesCountOverParagraphsAndWrittenPieces) {
  DocConversion c(Body(para(run("Tom and Tom")) + para(run("no match"))));
  TOpt o;
  o.OutputEncoding = 65001;
  o.MetaTags.GetTag(0).SetOuterValue(u"Tom's page");
  o.MetaTags.GetTag(0).Replace = true;
  for (const auto& [method, find, replace, options] :
       {std::tuple{TSearchMethod::smSimpleSearch, u"Tom", u"Tim", 1u << 2}, {TSearchMethod::smPerlRegExp, u"(", u"", 0u}}) {
    auto rule = std::make_unique<TReplaceItem>();
    rule->SearchMethod = method;
    rule->SetFindText(find);
    rule->ReplaceText = replace;
    rule->SearchOptions = options;
    o.ReplacementRules.Add(std::move(rule));
  }
  ASSERT_EQ(c.Run(o), 0);
  EXPECT_EQ(c.Body(), "\r\n<p>Tim and Tim</p>\r\n<p>no match</p>\r\n");
  EXPECT_NE(c.Html().find("<title>Tim's page</title>"), std::string::npos) << c.Html();
  EXPECT_EQ(c.stat().GetTotalReplacementsMade(), 3);
  ASSERT_EQ(c.stat().ErrorMessages.Count(), 1u);
  EXPECT_NE(c.stat().ErrorMessages.At(0)->ShortDescription.find(u"Rule #2 cannot be compiled"), std::u16string::npos);
}

TEST(Conversion, SameInputAndOutputIsRefused) {
  DocConversion c(Body(para(run("x"))));
  fs::create_symlink(c.dir / "input.docx", c.dir / "link.docx");
  auto refused = [&](const fs::path& input, const fs::path& output) {
    SCOPED_TRACE(input.string() + " -> " + output.string());
    test::ConversionSetup setup;
    setup.inputFileName = input.u16string();
    setup.resultFileName = output.u16string();
    EXPECT_EQ(c.Run(TOpt(), std::move(setup)), 1);
    EXPECT_EQ(c.stat().ErrorCode, 1);
    EXPECT_EQ(c.stat().ErrorMessages.Count(), 1u);
  };
  // The input named as it was opened and through a link; as the output: the input
  // itself, a link to it, and a path through a folder not made yet.
  for (const fs::path& input : {c.dir / "input.docx", c.dir / "link.docx"})
    for (const fs::path& output : {c.dir / "input.docx", c.dir / "link.docx", c.dir / "new" / ".." / "input.docx"})
      refused(input, output);
  // Saved in place, the input is a new file at the same name: still the output's.
  c.doc->Save();
  refused(c.dir / "input.docx", c.dir / "input.docx");
}

TEST(Conversion, ExistingOutputWithSkipPolicy) {
  DocConversion c(Body(para(run("x"))));
  std::ofstream(c.dir / "input.html") << "old";
  TOpt o;
  o.ConfirmationLevel = TConfirmationLevel::clSkipExisting;
  EXPECT_THROW(c.Run(o), EOutputFilesAlreadyExist);
  EXPECT_EQ(c.stat().ErrorCode, 1);
  EXPECT_EQ(ReadAll(c.dir / "input.html"), "old");
}

TEST(Conversion, CancelInTheWalkCleansUp) {
  Conversion cv;
  std::string body;
  for (int i = 0; i < 30; ++i) body += para(run("p" + std::to_string(i)));
  DocConversion c(Body(body));
  RequestEvents::interactive()->create();
  int calls = 0;
  set_message_pump([&] {
    if (++calls == 10) RequestEvents::interactive()->set_abort_request();
  });
  ConversionRequest request;
  request.document = c.doc;
  request.app = &c.app;
  request.documentSaved = true;
  const TOpt o;
  ConversionRun run(cv, std::move(request), &o);
  EXPECT_THROW(run.Run(), EUserCancelException);
  set_message_pump({});
  RequestEvents::interactive()->close();
  EXPECT_EQ(cv.Stat->ErrorCode, 3);
  EXPECT_FALSE(cv.BufferStream);
  EXPECT_FALSE(fs::exists(to_path(cv.RI.ResultFileName)));
}

TEST(Conversion, SecondConversionCannotStartWhileOneRuns) {
  ConversionGuard first;
  EXPECT_TRUE(ConversionGuard::Running());
  EXPECT_THROW(ConversionGuard second, EConvertException);
}

// The run fills the shared statistics record that the batch entry returns.
TEST(Conversion, StatisticsForTheSharedRecord) {
  DocConversion c(Body(para(run("a")) + para(run("b"))));
  ConversionRequest request;
  request.document = c.doc;
  request.app = &c.app;
  const TOpt options;
  Conversion cv;
  ConversionRun conversion(cv, std::move(request), &options);
  ASSERT_EQ(conversion.Run(), 0);
  conversion.Report(ReportKind::ItemProblem, u"one problem");
  const TStatistics& stat = conversion.Statistics();
  EXPECT_EQ(stat.ErrorCode, 0);
  EXPECT_EQ(stat.ParagraphsCount, 2);
  ASSERT_EQ(stat.ErrorMessages.Count(), 1u);
  EXPECT_EQ(stat.ErrorMessages.At(0)->ShortDescription, u"one problem");
  EXPECT_EQ(stat.ErrorMessages.At(0)->Kind, ReportKind::ItemProblem);
  ASSERT_EQ(stat.OutputFileNames2.Count(), 1u);
  EXPECT_EQ(stat.OutputFileNames2.At(0)->FileType, TOutputFileType::oftHTML);
  EXPECT_EQ(stat.OutputFileNames2.At(0)->Filesize,
            static_cast<int32_t>(fs::file_size(to_path(conversion.ResultFileName()))));
}

// The output is put in place only when it is whole: a write that fails (a full disk)
// leaves the previous output as it was and nothing beside it; a link planted under the
// output's name is neither written through nor followed.
TEST(Conversion, OutputReplacesTheOldOneOnlyWhenWholeAndNeverThroughALink) {
  std::string body;
  for (int i = 0; i < 200; ++i) body += para(run("paragraph number " + std::to_string(i)));
  DocConversion c(Body(body));
  TOpt o;
  ASSERT_EQ(c.Run(o), 0);
  const std::string whole = c.Html();
  const auto entries = [&] { return std::distance(fs::directory_iterator(c.dir), fs::directory_iterator()); };
  ASSERT_EQ(entries(), 2);  // the input and its output

  std::ofstream(c.output(), std::ios::binary | std::ios::trunc) << "previous output";
  {
    // Every file may grow to just short of the output: the body fits, the output does not.
    const test::FullDisk full(whole.size() - 10);
    EXPECT_THROW(c.Run(o), std::exception);
  }
  EXPECT_EQ(ReadAll(c.output()), "previous output");
  EXPECT_EQ(entries(), 2);

  const fs::path victim = c.dir / "victim.txt";
  std::ofstream(victim) << "not ours";
  fs::remove(c.output());
  fs::create_symlink(victim, c.output());
  EXPECT_THROW(c.Run(o), EConvertException);
  EXPECT_EQ(c.stat().ErrorCode, 2);
  EXPECT_TRUE(fs::is_symlink(c.output()));
  EXPECT_EQ(ReadAll(victim), "not ours");
  EXPECT_EQ(entries(), 3);

  fs::remove(c.output());
  ASSERT_EQ(c.Run(o), 0);
  EXPECT_EQ(c.Html(), whole);
}

std::string Link(const std::string& anchor, const std::string& text) {
  return "<w:hyperlink w:anchor=\"" + anchor + "\"><w:r><w:t>" + text + "</w:t></w:r></w:hyperlink>";
}
std::string Mark(const std::string& name, int id, bool start) {
  return start ? "<w:bookmarkStart w:id=\"" + std::to_string(id) + "\" w:name=\"" + name + "\"/>"
               : "<w:bookmarkEnd w:id=\"" + std::to_string(id) + "\"/>";
}

// Bookmarks that begin inside another bookmark's stretch or inside a link, and names
// that begin with a digit: no a element holds another, every identifier is an XML name,
// and every link finds its target.
TEST(Conversion, AnchorsNeverNestAndEveryLinkFindsItsTarget) {
  const std::string body =
      para(Link("outer", "a") + Link("inner", "b") + Link("1", "c") + Link("2", "d") + Link("inlink", "e")) +
      para(Mark("outer", 1, true) + run("outer text") + Mark("inner", 2, true) + Mark("inner", 2, false) +
           Mark("outer", 1, false)) +
      para(Mark("1", 3, true) + run("digit") + Mark("2", 4, true) + run(" more") + Mark("2", 4, false) +
           Mark("1", 3, false)) +
      para("<w:hyperlink w:anchor=\"1\"><w:r><w:t>li</w:t></w:r>" + Mark("inlink", 5, true) +
           "<w:r><w:t>nk</w:t></w:r>" + Mark("inlink", 5, false) + "</w:hyperlink>") +
      // Empty bookmarks side by side, as Word leaves them before a heading, in the
      // middle of a paragraph and at its end.
      para(Link("_Toc1", "f") + Link("_Ref2", "g") + Link("mid1", "h") + Link("mid2", "i") + Link("end1", "j") +
           Link("end2", "k") + Link("toc3", "l") + Link("goback", "m")) +
      para(Mark("toc3", 12, true) + Mark("goback", 13, true) + Mark("goback", 13, false) + run("Section") +
           Mark("toc3", 12, false)) +
      para(Mark("_Toc1", 6, true) + Mark("_Toc1", 6, false) + Mark("_Ref2", 7, true) + Mark("_Ref2", 7, false) +
           run("Heading")) +
      para(run("one") + Mark("mid1", 8, true) + Mark("mid1", 8, false) + Mark("mid2", 9, true) +
           Mark("mid2", 9, false) + run("two") + Mark("end1", 10, true) + Mark("end1", 10, false) +
           Mark("end2", 11, true) + Mark("end2", 11, false));
  DocConversion c(Body(body));
  TOpt o;
  o.OutputFormat = TOutputFormat::ofXML10;
  o.OutputEncoding = 65001;
  ASSERT_EQ(c.Run(o), 0);
  const std::string html = c.Html();
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(html.c_str(), pugi::parse_default | pugi::parse_doctype)) << html;
  std::set<std::string> ids, targets;
  for (const pugi::xpath_node& a : doc.select_nodes("//a")) {
    EXPECT_FALSE(a.node().select_node(".//a")) << html;
    if (const char* id = a.node().attribute("id").value(); *id) {
      EXPECT_TRUE(ids.insert(id).second) << id;
      EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(id[0]))) << id;
    }
    if (const std::string href = a.node().attribute("href").value(); !href.empty()) targets.insert(href.substr(1));
  }
  EXPECT_EQ(targets.size(), 13u);
  // An empty bookmark where a paragraph begins is anchored there.
  const std::size_t goback = html.find("goback\"></a>"), section = html.find(">Section<");
  ASSERT_LT(goback, section) << html;
  EXPECT_EQ(html.substr(goback, section - goback).find("</p>"), std::string::npos) << html;
  for (const std::string& t : targets) EXPECT_TRUE(ids.count(t)) << "no anchor for #" << t << "\n" << html;
}

// The images folder comes with the first picture written, and a file in its way is
// reported once: the picture is marked and the conversion goes on.
TEST(Conversion, ImagesFolderIsMadeWithTheFirstPicture) {
  Conversion cv;
  DocxSpec spec;
  spec.rels.push_back({"rIdImg", "image", "media/image1.png", false});
  spec.parts.push_back({"word/media/image1.png", std::string("\x89PNG\r\n\x1a\n", 8)});
  spec.body = para(
      "<w:r><w:drawing><wp:inline><wp:extent cx=\"12700\" cy=\"12700\"/><wp:docPr id=\"1\" name=\"p\"/>"
      "<a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rIdImg\"/></pic:blipFill></pic:pic>"
      "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>");
  DocConversion c(spec);
  ASSERT_EQ(c.RunOn(cv, TOpt()), 0);
  ASSERT_GT(c.stat().ImagesCount, 0);
  const fs::path folder = to_path(cv.Images.Folder);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(EnsureImagesFolder(cv));

  fs::remove_all(folder);
  std::ofstream(folder) << "in the way";
  ASSERT_EQ(c.RunOn(cv, TOpt()), 0);
  int folderReports = 0;
  for (const std::u16string& text : c.last.Reports())
    folderReports += text.find(u"Could not create images directory") == 0;
  EXPECT_EQ(folderReports, 1);
  EXPECT_EQ(c.stat().ImagesErrorsCount, 1);
  // Asked again after the run, the folder that could not be made is not reported again.
  EXPECT_FALSE(EnsureImagesFolder(cv));
  EXPECT_EQ(cv.Stat->ErrorMessages.Count(), 0u);
  EXPECT_TRUE(fs::is_regular_file(folder));
}

// The process's address space now, in bytes.
std::size_t AddressSpace() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  return 0;
}

// Runs `body` in a child process whose address space may grow by `room` bytes at most;
// the child's exit code.
int UnderMemoryLimit(std::size_t room, const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = AddressSpace() + room;
    ::setrlimit(RLIMIT_AS, &limit);
    int code = 99;
    try {
      code = body();
    } catch (...) {
      code = 98;
    }
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string LongRunDocument(std::size_t characters) {
  DocxSpec spec;
  spec.body = para(run(std::string(characters, 'a')));
  return test::write_docx(spec, test::temp_dir() + "/long.docx");
}

// A tiny file can hold a paragraph of millions of characters: converting one costs memory
// in proportion to what it writes, one past any real document's is refused with a clear
// error, and a document the memory cannot hold fails to open with one.
TEST(Conversion, LongParagraphsStayWithinMemoryAndEndInAClearError) {
  const std::string huge = LongRunDocument(20'000'000);
  const std::string large = LongRunDocument(2'000'000);
  const auto convert = [](const std::string& path) {
    word::Application app;
    std::shared_ptr<word::Document> doc;
    try {
      doc = app.Documents()->Open(from_utf8(path));
    } catch (const word::Error& e) {
      return std::string(e.what()).find("not enough memory") != std::string::npos ? 3 : 4;
    }
    const test::Converted converted = test::ConvertDocument(doc, app, TOpt());
    try {
      return converted.CodeOrThrow() == 0 ? 0 : 5;
    } catch (const EConvertException& e) {
      return e.message().find(u"longer than a conversion takes") != std::u16string::npos ? 1 : 2;
    }
  };
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  EXPECT_EQ(UnderMemoryLimit(768 * kMiB, [&] { return convert(large); }), 0);
  EXPECT_EQ(UnderMemoryLimit(768 * kMiB, [&] { return convert(huge); }), 1);
  EXPECT_EQ(UnderMemoryLimit(40 * kMiB, [&] { return convert(huge); }), 3);
  fs::remove_all(fs::path(huge).parent_path());
  fs::remove_all(fs::path(large).parent_path());
}

// A cancel asked for inside one long paragraph ends the walk at its next check, long
// before the paragraph's end (which would take ten thousand checks more).
TEST(Conversion, CancelInsideOneLongParagraph) {
  Conversion cv;
  test::PrivateTemp temp;
  DocConversion c(Body(para(run(std::string(1'000'000, 'a')))));
  RequestEvents::interactive()->create();
  int checks = 0, checksAtRequest = 0;
  set_message_pump([&] {
    ++checks;
    // The paragraph's walk has begun once it is marked done as the first one.
    if (checksAtRequest == 0 && cv.Formatting.FirstParagraphDone) {
      checksAtRequest = checks;
      RequestEvents::interactive()->set_abort_request();
    }
  });
  EXPECT_THROW(c.RunOn(cv, TOpt()), EUserCancelException);
  set_message_pump({});
  RequestEvents::interactive()->close();
  EXPECT_GT(checksAtRequest, 0);
  EXPECT_EQ(checks, checksAtRequest);
}

// Text nested deeper than the model reads (content controls in content controls, 250
// deep; tables in tables, 35 deep) is left out, and the conversion says so on the file's
// line and nothing else; text beside the deep nesting stays, and what is written of the
// tables is whole.
TEST(Conversion, TextNestedTooDeepIsNamedAsLost) {
  std::string deep = test::run("deep");
  for (int i = 0; i < 250; ++i) deep = "<w:sdt><w:sdtContent>" + deep + "</w:sdtContent></w:sdt>";
  const std::string shallow = "<w:sdt><w:sdtContent>" + test::run("shallow") + "</w:sdtContent></w:sdt>";
  const auto table = [](const std::string& rows) {
    return "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid>" + rows + "</w:tbl>";
  };
  const auto row = [](const std::string& cell) {
    return "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr>" + cell + "</w:tc></w:tr>";
  };
  std::string tables = test::para(test::run("deep"));
  for (int i = 0; i < 35; ++i) tables = table(row(tables + test::para("")));
  struct Case {
    const char* name;
    std::string body;
    bool lost;
  } cases[] = {
      {"deep", test::para(test::run("before ") + deep + test::run(" after")), true},
      {"shallow", test::para(test::run("before ") + shallow + test::run(" after")), false},
      {"tables 35 deep", test::para(test::run("before ")) + tables + test::para(test::run("after")), true},
      // A row without cells, as the cut leaves one, is no row.
      {"a table's row without cells",
       test::para(test::run("before ")) + table(row(table("<w:tr/>") + test::para(test::run("in")))) +
           test::para(test::run("after")),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::DocxSpec spec;
    spec.body = c.body;
    test::DocumentConversion conversion(spec);
    TOpt o;
    o.OutputEncoding = 65001;
    ASSERT_EQ(conversion.Run(o), 0);
    const std::string body = conversion.Body();
    EXPECT_NE(body.find("before "), std::string::npos) << body;
    EXPECT_NE(body.find("after</p>"), std::string::npos) << body;
    const auto reports = conversion.last.Reports();
    EXPECT_EQ(reports, c.lost ? std::vector<std::u16string>{u"Text nested deeper than 200 elements was left out"}
                              : std::vector<std::u16string>{});
    for (const char* tag : {"table", "tr", "td"}) {
      const auto count = [&body](const std::string& s) {
        std::size_t n = 0;
        for (std::size_t at = body.find(s); at != std::string::npos; at = body.find(s, at + 1)) ++n;
        return n;
      };
      EXPECT_EQ(count("<" + std::string(tag) + ">") + count("<" + std::string(tag) + " "),
                count("</" + std::string(tag) + ">"))
          << tag;
    }
  }
}

}  // namespace
}  // namespace brv
