// Parts that many documents share (themes, relationships, style sheets): what is read of
// them is the same for equal parts, each document keeps what is its own, and a different
// part is read anew.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/package/package.h"
#include "word/package/part_cache.h"
#include "word/word.h"

using namespace brv::test;

namespace {

std::string theme_part(const std::string& accent1) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\"><a:themeElements>"
         "<a:clrScheme name=\"T\"><a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
         "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1><a:dk2><a:srgbClr val=\"44546A\"/></a:dk2>"
         "<a:lt2><a:srgbClr val=\"E7E6E6\"/></a:lt2><a:accent1><a:srgbClr val=\"" + accent1 + "\"/></a:accent1>"
         "</a:clrScheme><a:fontScheme name=\"T\"><a:majorFont><a:latin typeface=\"Major\"/><a:ea typeface=\"\"/>"
         "<a:cs typeface=\"\"/><a:font script=\"Jpan\" typeface=\"J\"/></a:majorFont><a:minorFont>"
         "<a:latin typeface=\"Minor\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme>"
         "<a:fmtScheme name=\"T\"><a:fillStyleLst/></a:fmtScheme></a:themeElements></a:theme>";
}

struct Read {
  int32_t text1, accent1;
  std::u16string font;
};

Read read(word::Application& app, const std::string& accent1, const std::string& settings) {
  DocxSpec spec;
  spec.body = para(run("a", "<w:rFonts w:asciiTheme=\"minorHAnsi\" w:hAnsiTheme=\"minorHAnsi\"/>"
                            "<w:color w:themeColor=\"text1\"/>")) +
              para(run("b", "<w:color w:themeColor=\"accent1\"/>"));
  spec.settings = settings;
  spec.parts.push_back({"word/theme/theme1.xml", theme_part(accent1)});
  spec.rels.push_back({"rIdTheme", "theme", "theme/theme1.xml"});
  auto doc = app.Documents()->Open(brv::from_utf8(write_docx(spec, temp_dir() + "/t.docx")));
  auto a = doc->Range(0, 1)->Font(), b = doc->Range(2, 3)->Font();
  Read r{static_cast<int32_t>(a->Color()), static_cast<int32_t>(b->Color()), a->Name()};
  doc->Close();
  return r;
}

TEST(ThemeShared, EachDocumentKeepsItsColourMappingAndItsOwnTheme) {
  word::Application app;
  const Read plain = read(app, "4472C4", "");
  EXPECT_EQ(plain.text1, 0x000000);
  EXPECT_EQ(plain.accent1, 0xC47244);  // BGR
  EXPECT_EQ(plain.font, u"Minor");
  // The same theme part again, under another colour mapping.
  const Read mapped = read(app, "4472C4", "<w:clrSchemeMapping w:bg1=\"dark1\" w:t1=\"light1\"/>");
  EXPECT_EQ(mapped.text1, 0xFFFFFF);
  EXPECT_EQ(mapped.accent1, 0xC47244);
  EXPECT_EQ(read(app, "4472C4", "").text1, 0x000000);
  // Another theme part.
  EXPECT_EQ(read(app, "FF0000", "").accent1, 0x0000FF);
  EXPECT_EQ(read(app, "4472C4", "").accent1, 0xC47244);
}

TEST(RelationshipsShared, EqualPartsAnswerAlikeAndStayEditable) {
  word::Application app;
  auto open = [&](const std::string& target) {
    DocxSpec spec;
    spec.body = "<w:p><w:hyperlink r:id=\"rIdL\"><w:r><w:t>link</w:t></w:r></w:hyperlink></w:p>" + para(run("x"));
    spec.rels.push_back({"rIdL", "hyperlink", target, true});
    return app.Documents()->Open(brv::from_utf8(write_docx(spec, temp_dir() + "/r.docx")));
  };
  for (const char* target : {"http://a.example/", "http://a.example/", "http://b.example/", "http://a.example/"}) {
    SCOPED_TRACE(target);
    auto doc = open(target);
    ASSERT_EQ(doc->Hyperlinks()->Count(), 1);
    EXPECT_EQ(doc->Hyperlinks()->Item(1)->Address(), brv::from_utf8(target));
    // A relationship added to a part read from the kept ones.
    const int32_t x = doc->Paragraphs()->Item(2)->Range()->Start();
    doc->Hyperlinks()->Add(doc->Range(x, x + 1), u"http://c.example/");
    EXPECT_EQ(doc->Hyperlinks()->Item(2)->Address(), u"http://c.example/");
    EXPECT_EQ(doc->Hyperlinks()->Item(1)->Address(), brv::from_utf8(target));
    doc->Close(0);
  }
}

TEST(RelationshipsShared, AnEditShowsOnlyInItsOwnPackage) {
  DocxSpec spec;
  spec.body = para(run("x"));
  spec.rels.push_back({"rIdL", "hyperlink", "http://a.example/", true});
  const std::string path = write_docx(spec, temp_dir() + "/two.docx");
  auto first = word::pkg::Package::open(path);
  auto second = word::pkg::Package::open(path);
  const std::string main = first->main_part();
  const size_t before = second->rels(main).size();
  ASSERT_EQ(first->rels(main).size(), before);
  const std::string added = first->add_rel(main, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink",
                                           "http://c.example/", true);
  EXPECT_EQ(first->rels(main).size(), before + 1);
  ASSERT_NE(first->rel(main, added), nullptr);
  EXPECT_EQ(second->rels(main).size(), before);
  EXPECT_EQ(second->rel(main, added), nullptr);
  first->remove_rel(main, "rIdL");
  EXPECT_EQ(first->rel(main, "rIdL"), nullptr);
  ASSERT_NE(second->rel(main, "rIdL"), nullptr);
  EXPECT_EQ(second->rel(main, "rIdL")->target, "http://a.example/");
  // A third package from the same bytes reads them as they are stored.
  EXPECT_EQ(word::pkg::Package::open(path)->rels(main).size(), before);
}

TEST(ContentTypesShared, EachPackageAnswersFromItsOwnPartAndEditsShow) {
  const std::string dir = temp_dir();
  auto write = [&](const std::string& main_type) {
    const std::string path = dir + "/" + main_type + ".docx";
    word::pkg::Package::from_parts(
        {{"[Content_Types].xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
          "content-types\"><Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"PNG\" "
          "ContentType=\"image/png\"/><Override PartName=\"/word/document.xml\" ContentType=\"" + main_type + "\"/>"
          "<Override PartName=\"/word/Empty.xml\"/></Types>"},
         {"word/document.xml", "<d/>"}})
        ->save(path);
    return path;
  };
  const std::string a = write("type-a"), b = write("type-b");
  // Each opened twice in turn: the second time its types are known from the first.
  for (const std::string* path : {&a, &b, &a, &b}) {
    SCOPED_TRACE(*path);
    auto p = word::pkg::Package::open(*path);
    const std::string mine = path == &a ? "type-a" : "type-b";
    EXPECT_EQ(p->content_type("/word/document.xml"), mine);
    EXPECT_EQ(p->content_type("WORD/DOCUMENT.XML"), mine);
    EXPECT_EQ(p->content_type("media/x.png"), "image/png");
    EXPECT_EQ(p->content_type("word/empty.xml"), "");  // an override without a type
    EXPECT_EQ(p->content_type("word/other.xml"), "application/xml");
    EXPECT_EQ(p->content_type("word/other.gif"), "");
  }
  // Edits of a part whose types were known without parsing it: pending and immediate ones.
  auto p = word::pkg::Package::open(a);
  p->edit("[Content_Types].xml", {[](word::pkg::XmlPart& x) {
                                    x.doc.document_element().last_child().append_attribute("ContentType") = "edited";
                                    return true;
                                  },
                                  nullptr});
  EXPECT_EQ(p->content_type("word/empty.xml"), "edited");
  p->set_content_type("word/document.xml", "type-c");
  EXPECT_EQ(p->content_type("word/document.xml"), "type-c");
  p->save(dir + "/c.docx");
  EXPECT_EQ(word::pkg::Package::open(dir + "/c.docx")->content_type("word/document.xml"), "type-c");
  EXPECT_EQ(word::pkg::Package::open(a)->content_type("word/document.xml"), "type-a");
}

// A copy of a package in which one part's stated CRC is wrong: its bytes are those of a
// good part, yet reading it fails, with or without another package that holds them.
TEST(PartsShared, AKeptPartDoesNotHideABrokenCopyOfIt) {
  DocxSpec spec;
  spec.body = para(run("x"));
  spec.rels.push_back({"rIdL", "hyperlink", "http://a.example/", true});
  const std::string dir = temp_dir();
  const std::string good = write_docx(spec, dir + "/good.docx");
  std::ifstream in(good, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto broken_copy = [&](const std::string& part) {
    std::string b = bytes;
    // The part's central directory record: signature, then the CRC at 16 and the name at 46.
    for (size_t at = b.find("PK\x01\x02"); at != std::string::npos; at = b.find("PK\x01\x02", at + 4)) {
      const size_t name_size = static_cast<unsigned char>(b[at + 28]) | static_cast<unsigned char>(b[at + 29]) << 8;
      if (b.compare(at + 46, name_size, part) == 0) b[at + 16] = static_cast<char>(b[at + 16] ^ 0x55);
    }
    const std::string path = dir + "/broken.docx";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << b;
    return path;
  };
  for (int pass = 0; pass < 2; ++pass) {  // the second time the good parts are known
    SCOPED_TRACE(pass);
    auto p = word::pkg::Package::open(good);
    EXPECT_NE(p->rel("word/document.xml", "rIdL"), nullptr);
    EXPECT_THROW(word::pkg::Package::open(broken_copy("[Content_Types].xml")), word::Error);
    // A relationship part that cannot be read gives no relationships.
    EXPECT_TRUE(word::pkg::Package::open(broken_copy("word/_rels/document.xml.rels"))->rels("word/document.xml").empty());
  }
}

// Style sheets: packages holding the same stored bytes read one tree, until one of them
// needs a tree of its own.
TEST(StylesShared, PackagesThroughOneCacheReadOneTreeUntilOneEditsIt) {
  DocxSpec spec;
  spec.body = para(run("x"));
  spec.styles = "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>";
  const std::string path = write_docx(spec, temp_dir() + "/s.docx");
  const std::string styles = "word/styles.xml";
  auto cache = std::make_shared<word::pkg::PartCache>();
  auto first = word::pkg::Package::open(path, cache);
  auto second = word::pkg::Package::open(path, cache);
  const auto tree = first->shared_xml(styles);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(second->shared_xml(styles), tree);
  EXPECT_EQ(word::pkg::Package::open(path)->shared_xml(styles), nullptr);  // no cache, nothing shared

  // An edit gets a tree of its own; the shared one stays as stored, for the others too.
  word::pkg::XmlPart* own = first->xml(styles);
  ASSERT_NE(own, nullptr);
  own->doc.document_element().append_child("w:style");
  first->mark_dirty(styles);
  EXPECT_EQ(first->shared_xml(styles), nullptr);
  EXPECT_NE(&own->doc, &tree->doc);
  EXPECT_EQ(std::distance(tree->doc.document_element().begin(), tree->doc.document_element().end()), 1);
  EXPECT_EQ(word::pkg::Package::open(path, cache)->shared_xml(styles), tree);

  // An edit pending on the part that its text may need: the tree is the part's own.
  auto third = word::pkg::Package::open(path, cache);
  bool applied = false;
  third->edit(styles, {[&](word::pkg::XmlPart&) { return applied = true; },
                       [](std::string_view text) { return text.find("Normal") != std::string_view::npos; }});
  EXPECT_EQ(third->shared_xml(styles), nullptr);
  EXPECT_TRUE(applied);
  // One that its text cannot need is dropped, and the kept tree is read.
  auto fourth = word::pkg::Package::open(path, cache);
  fourth->edit(styles, {[&](word::pkg::XmlPart&) { return true; },
                        [](std::string_view text) { return text.find("Heading") != std::string_view::npos; }});
  const auto decided = fourth->shared_xml(styles);  // parsed anew for the text to decide
  ASSERT_NE(decided, nullptr);
  EXPECT_NE(decided, tree);
  EXPECT_EQ(word::pkg::Package::open(path, cache)->shared_xml(styles), decided);
}

// Documents opened through one cache with equal style sheets: each one's edits of its
// styles (a hyperlink's style, revisions rejected) show in it alone.
TEST(StylesShared, EachDocumentKeepsItsOwnStyleEdits) {
  DocxSpec spec;
  spec.body = para(run("see x"), "<w:pStyle w:val=\"Marked\"/>");
  spec.styles =
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Marked\"><w:name w:val=\"Marked\"/><w:basedOn w:val=\"Normal\"/>"
      "<w:rPr><w:b/><w:rPrChange w:id=\"1\" w:author=\"a\"><w:rPr/></w:rPrChange></w:rPr></w:style>";
  const std::string dir = temp_dir();
  const std::string path = write_docx(spec, dir + "/e.docx");
  word::Application app;
  app.settings().part_cache = std::make_shared<word::pkg::PartCache>();
  // A copy each time: opening an open document's file again gives that document.
  int copies = 0;
  auto open = [&] {
    const std::string copy = dir + "/e" + std::to_string(++copies) + ".docx";
    std::filesystem::copy_file(path, copy);
    return app.Documents()->Open(brv::from_utf8(copy));
  };
  auto bold = [](const std::shared_ptr<word::Document>& d) { return d->Range(0, 1)->Font()->Bold(); };

  auto reader = open();
  EXPECT_EQ(bold(reader), -1);
  EXPECT_EQ(reader->Styles()->Count(), open()->Styles()->Count());

  // Revisions rejected after the styles were read: the change is undone in this one alone.
  auto rejecting = open();
  EXPECT_EQ(bold(rejecting), -1);
  rejecting->RejectAllRevisions();
  EXPECT_EQ(bold(rejecting), 0);
  EXPECT_EQ(bold(reader), -1);
  EXPECT_EQ(bold(open()), -1);

  // A hyperlink adds its character style to this document's styles only.
  auto linking = open();
  const int32_t count = linking->Styles()->Count();
  linking->Hyperlinks()->Add(linking->Range(4, 5), u"http://x.example/");
  EXPECT_EQ(linking->Styles()->Count(), count + 1);
  EXPECT_EQ(reader->Styles()->Count(), count);
  EXPECT_EQ(open()->Styles()->Count(), count);
  const std::string saved = dir + "/linked.docx";
  linking->SaveAs(brv::from_utf8(saved));
  EXPECT_EQ(app.Documents()->Open(brv::from_utf8(saved))->Styles()->Count(), count + 1);
}

}  // namespace
