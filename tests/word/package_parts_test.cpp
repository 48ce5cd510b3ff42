// Parts are found by name whatever its case; what the model does not read of a part is
// written back unchanged when the part is.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/package/package.h"
#include "word/word.h"

using namespace brv::test;
using word::pkg::Package;

namespace {

std::string tree_text(const pugi::xml_document& doc) {
  std::ostringstream os;
  doc.save(os, "", pugi::format_raw | pugi::format_no_declaration);
  return os.str();
}

// Part names are found whatever their case, stored or asked for.
TEST(PackageNames, PartsAreFoundWhateverTheirCase) {
  DocxSpec spec;
  spec.body = para(run("x"));
  spec.parts.push_back({"word/Extra.XML", "<x/>"});
  auto p = Package::open(write_docx(spec, temp_dir() + "/in.docx"));
  for (const char* name : {"word/document.xml", "/word/document.xml", "WORD/Document.xml", "word/extra.xml",
                           "word/Extra.XML", "/WORD/EXTRA.XML", "[content_types].xml"}) {
    EXPECT_TRUE(p->has(name)) << name;
    ASSERT_NE(p->part(name), nullptr) << name;
    EXPECT_NE(p->xml(name), nullptr) << name;
  }
  EXPECT_EQ(p->part("word/Extra.xml")->name, "word/Extra.XML");
  for (const char* name : {"word/documentx.xml", "word/document.xm", ""}) {
    EXPECT_FALSE(p->has(name)) << name;
    EXPECT_EQ(p->part(name), nullptr) << name;
  }
}

// Of stored names that differ in case only, the first is the part; parts added or removed
// later are found or gone whatever the case they are asked for in.
TEST(PackageNames, CaseTwinsAddedAndRemovedParts) {
  DocxSpec spec;
  spec.body = para(run("x"));
  spec.parts.push_back({"word/Twin.xml", "<first/>"});
  spec.parts.push_back({"word/a.xml", "<a/>"});
  spec.parts.push_back({"word/TWIN.xml", "<second/>"});
  auto p = Package::open(write_docx(spec, temp_dir() + "/in.docx"));
  ASSERT_NE(p->xml("word/twin.xml"), nullptr);
  EXPECT_EQ(p->part("word/twin.xml")->name, "word/Twin.xml");
  EXPECT_STREQ(p->xml("WORD/TWIN.XML")->doc.document_element().name(), "first");
  auto names = p->part_names();
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return brv::ascii_lower(n) == "word/twin.xml"; }), 1);

  p->put("word/New.xml", "<new/>", "");
  ASSERT_NE(p->part("/word/NEW.xml"), nullptr);
  EXPECT_EQ(p->part("word/new.xml")->name, "word/New.xml");
  p->remove_part("WORD/twin.XML");
  EXPECT_FALSE(p->has("word/Twin.xml"));
  for (const char* name : {"word/new.xml", "word/a.xml", "word/document.xml"}) EXPECT_TRUE(p->has(name)) << name;
}

TEST(PackageParts, LatentStylesSurviveAChangedStylesPart) {
  DocxSpec spec;
  spec.body = para(run("see http://x.org"));
  const std::string latent =
      "<w:latentStyles w:defLockedState=\"0\" w:count=\"2\"><w:lsdException w:name=\"Normal\" w:qFormat=\"1\"/>"
      "<w:lsdException w:name=\"heading 1\" w:uiPriority=\"9\"/></w:latentStyles>";
  spec.styles = "<w:docDefaults/>" + latent +
                "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>";
  const std::string dir = temp_dir();
  word::Application app;
  auto doc = app.Documents()->Open(brv::from_utf8(write_docx(spec, dir + "/in.docx")));
  EXPECT_EQ(doc->Styles()->Item(u"Normal")->NameLocal(), u"Normal");
  doc->Hyperlinks()->Add(doc->Range(4, 16), u"http://x.org");  // adds the Hyperlink style
  doc->SaveAs(brv::from_utf8(dir + "/out.docx"));
  doc->Close();
  auto back = Package::open(dir + "/out.docx");
  const std::string styles = back->bytes("word/styles.xml");
  EXPECT_NE(styles.find("<w:docDefaults/>" + latent + "<w:style"), std::string::npos) << styles;
  EXPECT_NE(styles.find("w:styleId=\"Hyperlink\""), std::string::npos);
}

// Indentation between elements of the document's markup is not text, but a run's only
// content is, even when it is just spaces; a custom XML part keeps its mixed content whole.
TEST(PackageWhitespace, OnlyAnElementsWholeContentIsKeptInTheDocumentsMarkup) {
  DocxSpec spec;
  spec.body = "\n  <w:p>\n    <w:r><w:t>a</w:t></w:r>\n    <w:r><w:t xml:space=\"preserve\">  </w:t></w:r>\n"
              "    <w:r><w:t>b</w:t></w:r>\n  </w:p>\n";
  spec.parts.push_back({"customXml/item1.xml", "<a>x<b/> <c/></a>"});
  const std::string path = write_docx(spec, temp_dir() + "/in.docx");
  auto p = Package::open(path);
  EXPECT_EQ(tree_text(p->xml("customXml/item1.xml")->doc), "<a>x<b/> <c/></a>");
  pugi::xml_node body = p->xml("word/document.xml")->doc.document_element().first_child();
  for (pugi::xml_node n = body.first_child(); n; n = n.next_sibling())
    EXPECT_EQ(n.type(), pugi::node_element) << tree_text(p->xml("word/document.xml")->doc);

  word::Application app;
  auto doc = app.Documents()->Open(brv::from_utf8(path));
  EXPECT_EQ(doc->Content()->Text(), u"a  b\r");
  doc->Close();
}

}  // namespace
