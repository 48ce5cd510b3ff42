// Elements that nobody reads are left out of a part's tree and written back unchanged;
// parts are found by name whatever its case.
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

struct UnparsedCase {
  const char* name;
  std::string text;
  bool cut;  // whether the part is parsed without the elements
};

TEST(PackageUnparsed, LeftOutElementsComeBackWhenThePartIsWritten) {
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  const std::string body =
      "<a:theme xmlns:a=\"urn:a\"><a:themeElements><a:clrScheme name=\"x\"><a:dk1/></a:clrScheme>"
      "<a:fontScheme><a:majorFont><a:latin typeface=\"A\"/><a:font script='Jpan' typeface=\"x&amp;y\"/>\n"
      "<a:font script=\"Hang\" typeface=\"p>q\"></a:font></a:majorFont></a:fontScheme>"
      "<a:fmtScheme name=\"f\"><a:fillStyleLst><a:solidFill/></a:fillStyleLst></a:fmtScheme ></a:themeElements>"
      "<a:extLst/><a:objectDefaults>text</a:objectDefaults></a:theme>";
  const std::vector<UnparsedCase> cases = {
      {"plain", decl + body, true},
      {"another prefix than the root's", decl + "<b:r xmlns:b=\"urn:a\" xmlns:a=\"urn:a\"><a:font typeface=\"x&amp;y\"/></b:r>",
       false},
      {"without a declaration", body, true},
      // The longest stretch between cuts stays in place and the rest moves to it.
      {"longest stretch in the middle",
       decl + "<a:r xmlns:a=\"urn:a\"><a:font typeface=\"x&amp;y\"/><a:t>" + std::string(300, 'm') +
           "</a:t><a:extLst>e</a:extLst><a:z/><a:font/>z</a:r>",
       true},
      {"longest stretch at the end",
       decl + "<a:r xmlns:a=\"urn:a\"><a:font typeface=\"x&amp;y\"/><a:extLst/><a:t>" + std::string(300, 'e') + "</a:t></a:r>",
       true},
      // A stand-in may overlap the name it is made from.
      {"short elements on both sides of the longest stretch",
       decl + "<a:r xmlns:a=\"urn:a\"><a:font typeface=\"x&amp;y\"/><a:font /><a:t>" + std::string(300, 's') +
           "</a:t><a:font  /><a:extLst >\n</a:extLst><a:z/></a:r>",
       true},
      {"a comment", decl + "<!-- c -->" + body, false},
      {"a CDATA section", decl + body.substr(0, body.size() - 10) + "<![CDATA[<a:font/>]]></a:theme>", false},
      {"a comment after the last cut", decl + body.substr(0, body.size() - 10) + "<!-- <a:fmtScheme> --></a:theme>",
       true},
      {"a comment after the last cut with one more", decl + body.substr(0, body.size() - 10) + "<!-- <a:font/> --></a:theme>",
       false},
      {"another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + body, false},
      {"the element inside itself", decl + "<a:r xmlns:a=\"urn:a\"><a:font typeface=\"x&amp;y\"><a:font>z</a:font></a:font></a:r>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DocxSpec spec;
    spec.body = para(run("x"));
    spec.parts.push_back({"word/x.xml", c.text});
    const std::string dir = temp_dir();
    const std::string path = write_docx(spec, dir + "/in.docx");
    auto whole = Package::open(path);
    const std::string expected = tree_text(whole->xml("word/x.xml")->doc);
    auto cut = Package::open(path);
    static constexpr word::pkg::UnreadElement kNames[] = {
        {"font", true}, {"fmtScheme"}, {"extLst"}, {"objectDefaults"}};
    cut->leave_unparsed("word/x.xml", kNames);
    word::pkg::XmlPart* x = cut->xml("word/x.xml");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(tree_text(x->doc).find("typeface=\"x&amp;y\"") == std::string::npos, c.cut);
    // What is read is there either way.
    if (c.text.find("latin") != std::string::npos) {
      EXPECT_STREQ(x->doc.document_element().first_child().child("a:fontScheme").child("a:majorFont").child("a:latin")
                       .attribute("typeface").value(), "A");
    }
    cut->mark_dirty("word/x.xml");
    EXPECT_EQ(cut->bytes("word/x.xml"), expected);
    cut->save(dir + "/out.docx");
    EXPECT_EQ(tree_text(Package::open(dir + "/out.docx")->xml("word/x.xml")->doc), expected);
  }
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

TEST(PackageUnparsed, LatentStylesSurviveAChangedStylesPart) {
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
