#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <regex>
#include <set>
#include <unistd.h>

#include "base/exceptions.h"
#include "conversion_fixture.h"
#include "corpus.h"
#include "engine/conversion_context.h"
#include "engine/entry.h"
#include "engine_test_util.h"
#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

namespace brv {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> CorpusDocuments() {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(BRV_CORPUS_DIR) / "docx", ec))
    if (e.is_regular_file() && e.path().extension() == ".docx") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::size_t TempEntries() {
  std::size_t n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::temp_directory_path(), ec))
    if (e.path().filename().string().rfind("brv", 0) == 0) ++n;
  return n;
}

// Every corpus document converts to well-formed XHTML with a result code and
// leaves no temporary file behind.
TEST(CorpusConversion, EveryDocumentConverts) {
  Conversion cv;
  BRV_SKIP_WITHOUT_CORPUS();
  test::PrivateTemp temp;
  const auto files = CorpusDocuments();
  ASSERT_FALSE(files.empty());
  const fs::path out = test::temp_dir();
  const std::size_t tempBefore = TempEntries();
  int converted = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    word::Application app;
    std::shared_ptr<word::Document> doc;
    try {
      doc = app.Documents()->Open(from_utf8(file.string()), word::OpenOptions{false, true});
    } catch (const word::Error&) {
      continue;  // a document the model refuses is reported by the entry, not converted
    }
    TOpt o;
    o.OutputFormat = TOutputFormat::ofXML10;
    o.OutputEncoding = 65001;
    test::ConversionSetup setup;
    setup.resultFileName = (out / (file.stem().string() + ".html")).u16string();
    const test::Converted c = test::ConvertDocument(doc, app, o, std::move(setup));
    int result = -1;
    try {
      result = c.CodeOrThrow();
    } catch (const WideException& e) {
      result = c.code;
      ADD_FAILURE() << "conversion error: " << e.what();
    } catch (const std::exception& e) {
      result = c.code;
      ADD_FAILURE() << "unexpected exception: " << e.what();
    }
    EXPECT_EQ(result, 0);
    if (result != 0) continue;
    ++converted;
    const std::string html = c.Html();
    pugi::xml_document x;
    const auto parsed = x.load_string(html.c_str(), pugi::parse_default | pugi::parse_doctype);
    EXPECT_TRUE(parsed) << parsed.description() << " at " << parsed.offset;
  }
  ResetConversionContext(cv, nullptr, false);
  EXPECT_GT(converted, 100);
  EXPECT_EQ(TempEntries(), tempBefore);
  fs::remove_all(out);
}

// Every corpus document, copied to a private folder, goes through the document
// entry in each output format: a result code, the format's DOCTYPE, well-formed
// XHTML, Word restored and nothing left in the temporary folder.
TEST(CorpusConversion, DocumentEntryInEveryFormat) {
  BRV_SKIP_WITHOUT_CORPUS();
  test::PrivateTemp temp;
  const auto files = CorpusDocuments();
  ASSERT_FALSE(files.empty());
  const fs::path work = test::temp_dir();
  const std::size_t tempBefore = TempEntries();
  const TOutputFormat formats[] = {TOutputFormat::ofHTML401, TOutputFormat::ofXML10, TOutputFormat::ofHTML50,
                                   TOutputFormat::ofXML20};
  const char* doctypes[] = {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01", "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0",
                            "<!DOCTYPE HTML>", "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 2.0"};
  int converted = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const fs::path& file = files[i];
    SCOPED_TRACE(file.string());
    const std::size_t f = i % 4;
    const fs::path input = work / (std::to_string(i) + file.extension().string());
    fs::copy_file(file, input);
    word::Application app;
    std::shared_ptr<word::Document> doc;
    try {
      doc = app.Documents()->Open(input.u16string());
    } catch (const word::Error&) {
      continue;
    }
    TOpt o;
    o.OutputFormat = formats[f];
    o.OutputEncoding = 65001;
    NonInteractiveDialogs dialogs(o);
    int result = -2;
    EXPECT_NO_THROW(
        result = ConvertDocumentInteractive(doc, true, app, nullptr, ConversionMode::Document, nullptr, dialogs));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(app.Visible());
    EXPECT_EQ(app.Documents()->Count(), 1);
    if (result != 0) continue;
    ++converted;
    std::ifstream in(work / (std::to_string(i) + ".html"), std::ios::binary);
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find(doctypes[f]), std::string::npos);
    if (IsXmlOutputFormat(formats[f])) {
      pugi::xml_document x;
      EXPECT_TRUE(x.load_string(html.c_str(), pugi::parse_default | pugi::parse_doctype));
    }
  }
  EXPECT_GT(converted, 100);
  EXPECT_EQ(TempEntries(), tempBefore);
  fs::remove_all(work);
}

// Lower-case runs of ASCII letters and digits.
std::vector<std::string> AsciiWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + " ") {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  return words;
}

// The text between tags; block elements and line breaks separate words, inline ones do
// not (entities are left as they are: the words checked are ASCII).
std::string VisibleText(const std::string& html) {
  static const std::set<std::string> blocks = {"p", "div", "td", "th", "tr", "li", "br", "table", "h1", "h2", "h3",
                                               "h4", "h5", "h6", "multicol", "ul", "ol", "img", "hr"};
  std::string out;
  for (std::size_t i = 0; i < html.size();) {
    if (html[i] != '<') {
      out += html[i++];
      continue;
    }
    std::size_t j = i + 1;
    if (j < html.size() && html[j] == '/') ++j;
    std::string name;
    while (j < html.size() && std::isalnum(static_cast<unsigned char>(html[j])))
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[j++])));
    if (blocks.contains(name)) out += ' ';
    const std::size_t end = html.find('>', i);
    i = end == std::string::npos ? html.size() : end + 1;
  }
  return out;
}

// Every corpus document, converted with text boxes made frames and only referenced
// bookmarks kept: each word of a text box is in the output, and each internal link
// finds its target.
TEST(CorpusConversion, TextBoxTextAndLinkTargetsKept) {
  Conversion cv;
  BRV_SKIP_WITHOUT_CORPUS();
  test::PrivateTemp temp;
  const fs::path out = test::temp_dir();
  const std::regex href("href=\"#([^\"]*)\""), target("(?:id|name)=\"([^\"]*)\"");
  int boxes = 0, links = 0;
  for (const fs::path& file : CorpusDocuments()) {
    for (bool wasted : {false, true}) {
      SCOPED_TRACE(file.string() + (wasted ? " (wasted bookmarks deleted)" : ""));
      word::Application app;
      std::shared_ptr<word::Document> doc;
      try {
        doc = app.Documents()->Open(from_utf8(file.string()), word::OpenOptions{false, true});
      } catch (const word::Error&) {
        continue;
      }
      std::vector<std::string> boxWords;
      for (const auto& shape : doc->Shapes()->Enumerate()) {
        try {
          if (shape->Type() != word::wd::msoTextBox) continue;
          for (auto& w : AsciiWords(to_utf8(shape->TextFrame()->TextRange()->Text()))) boxWords.push_back(w);
        } catch (const word::Error&) {
        }
      }
      TOpt o;
      o.OutputEncoding = 65001;
      o.DeleteWastedBookmarks = wasted;
      o.DeleteBrokenHyperlinks = wasted;
      test::ConversionSetup setup;
      setup.resultFileName = (out / (file.stem().string() + ".html")).u16string();
      const test::Converted c = test::ConvertDocument(doc, app, o, std::move(setup));
      int result = -1;
      try {
        result = c.CodeOrThrow();
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
      if (result != 0) continue;
      const std::string html = c.Html();
      const std::vector<std::string> words = AsciiWords(VisibleText(html));
      const std::multiset<std::string> have(words.begin(), words.end());
      for (const std::string& w : boxWords) {
        ++boxes;
        EXPECT_TRUE(have.contains(w)) << "text box word missing: " << w;
      }
      std::set<std::string> targets;
      for (std::sregex_iterator it(html.begin(), html.end(), target), end; it != end; ++it) targets.insert((*it)[1]);
      for (std::sregex_iterator it(html.begin(), html.end(), href), end; it != end; ++it) {
        ++links;
        EXPECT_TRUE(targets.contains((*it)[1])) << "no target for #" << (*it)[1];
      }
    }
  }
  ResetConversionContext(cv, nullptr, false);
  EXPECT_GT(boxes, 0);
  EXPECT_GT(links, 0);
  fs::remove_all(out);
}

// Every inline picture of the corpus documents (photos, tiny pictures, pictures in tables
// and text boxes) becomes an img element with an alt attribute, its size and a source that
// names a saved image file in the output folder.
TEST(CorpusConversion, InlinePicturesBecomeFilesWithAltAndSize) {
  test::PrivateTemp temp;
  const auto files = CorpusDocuments();
  if (files.empty()) GTEST_SKIP() << "the corpus is not beside the sources (" << BRV_CORPUS_DIR << ")";
  const fs::path work = test::temp_dir();
  int pictures = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const fs::path& file = files[i];
    const fs::path input = work / (std::to_string(i) + ".docx");
    fs::copy_file(file, input);
    word::Application app;
    std::shared_ptr<word::Document> doc;
    try {
      doc = app.Documents()->Open(input.u16string());
    } catch (const word::Error&) {
      continue;
    }
    auto shapes = doc->InlineShapes();
    if (shapes->Count() == 0) continue;
    SCOPED_TRACE(file.string());
    // Charts and diagrams hand over no picture of their own: they are the only error images.
    int undrawable = 0;
    for (int s = 1; s <= shapes->Count(); ++s) {
      const int32_t type = shapes->Item(s)->Type();
      undrawable += type == word::wd::wdInlineShapeChart || type == word::wd::wdInlineShapeSmartArt;
    }
    TOpt o;
    o.OutputFormat = TOutputFormat::ofXML10;
    o.OutputEncoding = 65001;
    NonInteractiveDialogs dialogs(o);
    int result = -2;
    EXPECT_NO_THROW(
        result = ConvertDocumentInteractive(doc, true, app, nullptr, ConversionMode::Document, nullptr, dialogs));
    ASSERT_EQ(result, 0);
    std::ifstream in(work / (std::to_string(i) + ".html"), std::ios::binary);
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    pugi::xml_document x;
    ASSERT_TRUE(x.load_string(html.c_str(), pugi::parse_default | pugi::parse_doctype));
    int errors = 0;
    for (const pugi::xpath_node& n : x.select_nodes("//*[local-name()='img']")) {
      const pugi::xml_node img = n.node();
      EXPECT_TRUE(img.attribute("alt"));
      if (std::string_view(img.attribute("class").value()) == "_errimg") {
        ++errors;
        continue;
      }
      ++pictures;
      EXPECT_GT(img.attribute("width").as_int(), 0);
      EXPECT_GT(img.attribute("height").as_int(), 0);
      const std::string src = img.attribute("src").value();
      ASSERT_FALSE(src.empty());
      EXPECT_EQ(src.find(".."), std::string::npos) << src;
      EXPECT_GT(fs::exists(work / src) ? fs::file_size(work / src) : 0u, 0u) << src;
    }
    EXPECT_LE(errors, undrawable);
  }
  EXPECT_GT(pictures, 10);
  fs::remove_all(work);
}

}  // namespace
}  // namespace brv
