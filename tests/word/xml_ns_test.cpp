#include <gtest/gtest.h>

#include <string>

#include "word/xml/ns.h"

namespace word::xml {
namespace {

TEST(XmlNs, UriTableMapsKnownAliasesAndRejectsNearMisses) {
  struct Case {
    const char* uri;
    Ns ns;
  };
  const Case cases[] = {
      {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", Ns::W},
      {"http://purl.oclc.org/ooxml/wordprocessingml/main", Ns::W},
      {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", Ns::R},
      {"http://schemas.openxmlformats.org/drawingml/2006/main", Ns::A},
      {"http://purl.oclc.org/ooxml/drawingml/main", Ns::A},
      {"urn:schemas-microsoft-com:vml", Ns::V},
      {"urn:schemas-microsoft-com:office:office", Ns::O},
      {"urn:schemas-microsoft-com:office:word", Ns::W10},
      {"http://schemas.microsoft.com/office/word/2010/wordml", Ns::W14},
      {"http://schemas.microsoft.com/office/word/2012/wordml", Ns::W15},
      {"http://schemas.microsoft.com/office/word/2018/wordml/cex", Ns::W16},
      {"http://purl.org/dc/elements/1.1/", Ns::DC},
      {"http://purl.org/dc/terms/", Ns::DCTerms},
      {"http://www.w3.org/XML/1998/namespace", Ns::Xml},
      // Same length as a known URI, one letter off; a prefix of one; empty.
      {"http://schemas.openxmlformats.org/wordprocessingml/2006/maiN", Ns::Unknown},
      {"http://purl.org/dc/terms", Ns::Unknown},
      {"", Ns::Unknown},
      {"http://schemas.microsoft.com/office/drawing/2014/chartex", Ns::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(ns_from_uri(c.uri), c.ns) << c.uri;
}

// The bindings of a part: the first declaration of a prefix wins, declarations below
// the root count unless the text's count shows the root holds them all.
TEST(XmlNs, ScanBindsFirstDeclarationAndLooksBelowRootOnlyWhenNeeded) {
  const char* text =
      "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main' "
      "xmlns:cx='http://schemas.microsoft.com/office/drawing/2014/chartex' "
      "xmlns:cy='urn:schemas-microsoft-com:vml'>"
      "<w:body><x xmlns:w='urn:schemas-microsoft-com:vml' xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'/>"
      "<y xmlns='urn:schemas-microsoft-com:office:word'/></w:body></w:document>";
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(text));
  NsMap all;
  all.scan(doc, count_xmlns(text));
  EXPECT_EQ(all.lookup("w"), Ns::W);
  EXPECT_EQ(all.lookup("cx"), Ns::Unknown);
  EXPECT_EQ(all.lookup("cy"), Ns::V);
  EXPECT_EQ(all.lookup("a"), Ns::A);
  EXPECT_EQ(all.lookup(""), Ns::W10);
  EXPECT_EQ(all.lookup("xml"), Ns::Xml);
  EXPECT_EQ(all.lookup("zz"), Ns::Unknown);
  EXPECT_EQ(all.prefix_of(Ns::V), std::optional<std::string>("cy"));
  EXPECT_EQ(all.prefix_of(Ns::A), std::optional<std::string>("a"));

  NsMap root_only;
  root_only.scan(doc, 3);
  EXPECT_EQ(root_only.lookup("w"), Ns::W);
  EXPECT_EQ(root_only.lookup("a"), Ns::Unknown);
  EXPECT_EQ(root_only.lookup(""), Ns::None);
}

// The root's count takes each "xmlns" in its attribute names, a prefix's own included.
TEST(XmlNs, RootCountTakesEveryOccurrenceInItsNames) {
  const char* text =
      "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main' "
      "xmlns:xmlnsq='urn:schemas-microsoft-com:vml'>"
      "<w:body><x xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'/></w:body></w:document>";
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(text));
  ASSERT_EQ(count_xmlns(text), 4u);
  NsMap walked, root_only;
  walked.scan(doc, 4);
  root_only.scan(doc, 3);
  EXPECT_EQ(walked.lookup("xmlnsq"), Ns::V);
  EXPECT_EQ(walked.lookup("a"), Ns::A);
  EXPECT_EQ(root_only.lookup("xmlnsq"), Ns::V);
  EXPECT_EQ(root_only.lookup("a"), Ns::Unknown);
}

// The text is searched in blocks: every occurrence counts once wherever it starts, in a
// block, across a block's end or in the bytes after the last block.
TEST(XmlNs, CountsEveryOccurrenceWhereverItStarts) {
  for (size_t pad = 0; pad < 140; ++pad) {
    std::string text(pad, 'x');
    text += "xmlns:a='1' xmlnsxmlns ";
    text += std::string(pad % 67, 'm');
    text += "<b xmlns='2'/>xmln";
    EXPECT_EQ(count_xmlns(text), 4u) << pad;
  }
  EXPECT_EQ(count_xmlns(""), 0u);
  EXPECT_EQ(count_xmlns("xmln"), 0u);
  EXPECT_EQ(count_xmlns("xmlns"), 1u);
}

// One-letter prefixes are answered from a table: it follows the map's latest scan, and a
// map scanned when first asked binds nothing before then.
TEST(XmlNs, OneLetterPrefixesFollowTheLatestScan) {
  pugi::xml_document first, second;
  ASSERT_TRUE(first.load_string(
      "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main' "
      "xmlns:v='urn:schemas-microsoft-com:vml' xmlns:q='http://example.com/unknown'/>"));
  ASSERT_TRUE(second.load_string("<v:shape xmlns:v='urn:schemas-microsoft-com:office:office'/>"));
  NsMap map;
  EXPECT_EQ(map.lookup("w"), Ns::Unknown);
  map.scan_when_asked(first, 3);
  EXPECT_EQ(map.lookup("w"), Ns::W);
  EXPECT_EQ(map.lookup("v"), Ns::V);
  EXPECT_EQ(map.lookup("q"), Ns::Unknown);
  EXPECT_EQ(map.lookup("r"), Ns::Unknown);
  map.scan(second, 1);
  EXPECT_EQ(map.lookup("w"), Ns::Unknown);
  EXPECT_EQ(map.lookup("v"), Ns::O);
  EXPECT_EQ(map.prefix_of(Ns::O), std::optional<std::string>("v"));
}

// A prefix bound to different namespaces in different places (writers that bind the default
// namespace again in each drawing) means, on each element, what the declaration in force
// there says; asked without an element, the map still answers with the first binding.
TEST(XmlNs, AReboundPrefixMeansWhatItsNearestDeclarationSays) {
  const char* text =
      "<document xmlns='http://purl.oclc.org/ooxml/wordprocessingml/main' "
      "xmlns:p='http://purl.oclc.org/ooxml/officeDocument/relationships'><body>"
      "<graphic xmlns='http://purl.oclc.org/ooxml/drawingml/main'>"
      "<pic xmlns='http://purl.oclc.org/ooxml/drawingml/picture'><blip xmlns='http://purl.oclc.org/ooxml/drawingml/main' p:embed='rId1'/></pic>"
      "<shape xmlns:p='urn:schemas-microsoft-com:vml' p:embed='rId2'/></graphic>"
      "<loose xmlns=''/><r/></body></document>";
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(text));
  NsMap map;
  map.scan_when_asked(doc, count_xmlns(text));
  const auto at = [&](const char* path) { return doc.first_element_by_path(path); };
  const struct {
    const char* path;
    Ns ns;
  } elements[] = {
      {"document/body", Ns::W},
      {"document/body/graphic", Ns::A},
      {"document/body/graphic/pic", Ns::Pic},
      {"document/body/graphic/pic/blip", Ns::A},
      {"document/body/graphic/shape", Ns::A},
      {"document/body/loose", Ns::None},
      {"document/body/r", Ns::W},
  };
  for (const auto& e : elements) {
    SCOPED_TRACE(e.path);
    ASSERT_TRUE(at(e.path));
    EXPECT_EQ(ns_of(map, at(e.path)), e.ns);
  }
  EXPECT_TRUE(is(map, at("document/body/graphic/pic/blip"), Ns::A, "blip"));
  EXPECT_FALSE(is(map, at("document/body/graphic/pic"), Ns::W, "pic"));
  EXPECT_STREQ(attr(map, at("document/body/graphic/pic/blip"), Ns::R, "embed").value(), "rId1");
  EXPECT_FALSE(attr(map, at("document/body/graphic/shape"), Ns::R, "embed"));
  EXPECT_STREQ(attr(map, at("document/body/graphic/shape"), Ns::V, "embed").value(), "rId2");
  EXPECT_EQ(map.lookup(""), Ns::W);
  EXPECT_EQ(map.lookup("p"), Ns::R);
}

}  // namespace
}  // namespace word::xml
