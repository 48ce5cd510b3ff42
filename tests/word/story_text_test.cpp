// Stored text and positions of OOXML constructs.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/story/story.h"
#include "word/word.h"

using namespace brv::test;

namespace {

struct Opened {
  word::Application app;
  std::shared_ptr<word::Document> doc;
  explicit Opened(const std::string& body) { doc = app.Documents()->Open(brv::from_utf8(docx_with_body(body))); }
  explicit Opened(const DocxSpec& spec) { doc = app.Documents()->Open(brv::from_utf8(write_docx(spec, temp_dir() + "/t.docx"))); }
  std::u16string stored() {
    auto r = doc->Content();
    r->include_field_codes = 1;
    r->include_hidden_text = 1;
    return r->Text();
  }
};

struct StoredCase {
  const char* name;
  std::string body;
  std::u16string stored;  // with codes and hidden text
  std::u16string display; // default view
};

class StoredText : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredText, MatchesWordPositions) {
  const auto& c = GetParam();
  Opened o(c.body);
  EXPECT_EQ(o.stored(), c.stored);
  EXPECT_EQ(o.doc->Content()->Text(), c.display);
  EXPECT_EQ(o.doc->Content()->End(), static_cast<int32_t>(o.doc->Content()->End()));
}

const std::string kFieldRuns =
    "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>"
    "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>7</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";

INSTANTIATE_TEST_SUITE_P(
    Rows, StoredText,
    ::testing::Values(
        StoredCase{"plain", para(run("Hello")), u"Hello\r", u"Hello\r"},
        StoredCase{"non-ASCII text", para(run("h\xC3\xA9llo") + run("\xE2\x82\xAC")), u"h\u00e9llo\u20ac\r",
                   u"h\u00e9llo\u20ac\r"},
        StoredCase{"specials",
                   para("<w:r><w:t>a</w:t><w:tab/><w:br/><w:cr/><w:noBreakHyphen/><w:softHyphen/>"
                        "<w:sym w:font=\"Symbol\" w:char=\"F0B7\"/><w:br w:type=\"page\"/><w:br w:type=\"column\"/></w:r>"),
                   u"a\t\v\v\x1e\x1f(\f\x0e\r", u"a\t\v\v\x1e\x1f(\f\x0e\r"},
        StoredCase{"complex field", para(kFieldRuns), u"\x13 PAGE \x14" u"7\x15\r", u"7\r"},
        StoredCase{"unmatched field chars dropped",
                   para("<w:r><w:fldChar w:fldCharType=\"end\"/><w:t>x</w:t><w:fldChar w:fldCharType=\"begin\"/></w:r>"),
                   u"x\r", u"x\r"},
        StoredCase{"simple field", para("<w:fldSimple w:instr=\" DATE \">" + run("today") + "</w:fldSimple>"),
                   u"\x13 DATE \x14today\x15\r", u"today\r"},
        StoredCase{"hyperlink anchor",
                   para("<w:hyperlink w:anchor=\"top\" w:tooltip=\"say &quot;hi&quot;\">" + run("up") + "</w:hyperlink>"),
                   u"\x13 HYPERLINK \\l \"top\" \\o \"say \\\"hi\\\"\" \x14up\x15\r", u"up\r"},
        StoredCase{"deleted and inserted text stay",
                   para("<w:del w:id=\"1\" w:author=\"a\"><w:r><w:delText>old</w:delText></w:r></w:del>"
                        "<w:ins w:id=\"2\" w:author=\"a\">" + run("new") + "</w:ins>"),
                   u"oldnew\r", u"oldnew\r"},
        StoredCase{"hidden text", para(run("a") + run("b", "<w:vanish/>") + run("c")), u"abc\r", u"ac\r"},
        StoredCase{"wrappers transparent",
                   "<w:sdt><w:sdtContent>" + para("<w:smartTag w:element=\"x\">" + run("s") + "</w:smartTag>") +
                       "</w:sdtContent></w:sdt>" + para("<w:customXml w:element=\"y\">" + run("t") + "</w:customXml>"),
                   u"s\rt\r", u"s\rt\r"},
        StoredCase{"section break mark",
                   para(run("one"), "<w:sectPr/>") + para(run("two")) + "<w:sectPr/>", u"one\ftwo\r", u"one\ftwo\r"},
        StoredCase{"math text", para("<m:oMath><m:r><m:t>x+1</m:t></m:r></m:oMath>"), u"x+1\r", u"x+1\r"},
        StoredCase{"ruby is a result-less EQ field",
                   para("<w:r><w:ruby><w:rubyPr><w:rubyAlign w:val=\"left\"/><w:hps w:val=\"10\"/>"
                        "<w:hpsRaise w:val=\"18\"/></w:rubyPr><w:rt><w:r><w:rPr><w:rFonts w:eastAsia=\"MS Mincho\"/>"
                        "</w:rPr><w:t>kan</w:t></w:r></w:rt><w:rubyBase><w:r><w:t>K</w:t></w:r></w:rubyBase></w:ruby></w:r>"),
                   u"\x13" u"EQ \\* jc3 \\* \"Font:MS Mincho\" \\* hps10 \\o\\ad(\\s\\up 9(kan),K)\x15\r",
                   u"\x13" u"EQ \\* jc3 \\* \"Font:MS Mincho\" \\* hps10 \\o\\ad(\\s\\up 9(kan),K)\x15\r"},
        StoredCase{"alternate content picks choice",
                   para("<w:r><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:t>new</w:t></mc:Choice>"
                        "<mc:Fallback><w:t>old</w:t></mc:Fallback></mc:AlternateContent></w:r>"),
                   u"new\r", u"new\r"},
        StoredCase{"alternate content unknown requirement falls back",
                   para("<w:r><mc:AlternateContent xmlns:zz=\"urn:unknown\"><mc:Choice Requires=\"zz\"><w:t>new</w:t>"
                        "</mc:Choice><mc:Fallback><w:t>old</w:t></mc:Fallback></mc:AlternateContent></w:r>"),
                   u"old\r", u"old\r"},
        StoredCase{"empty body gets a paragraph", "", u"\r", u"\r"}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(StoredTextTables, CellAndRowMarks) {
  Opened o("<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>"
           "<w:tr><w:tc>" + para(run("a")) + "</w:tc><w:tc>" + para(run("b")) + para(run("c")) + "</w:tc></w:tr>"
           "</w:tbl>" + para(run("after")));
  EXPECT_EQ(o.doc->Content()->Text(), u"a\r\ab\rc\r\a\r\aafter\r");
  // 'a' cellmark 'b' 13 'c' cellmark rowmark = 7 positions, then after + mark.
  EXPECT_EQ(o.doc->Content()->End(), 7 + 6);
  auto paras = o.doc->Paragraphs();
  EXPECT_EQ(paras->Count(), 5);
  EXPECT_EQ(paras->Item(4)->Range()->Text(), u"\r\a");
  EXPECT_EQ(paras->Item(4)->Range()->Information(word::wd::wdAtEndOfRowMarker), -1);
  EXPECT_EQ(paras->Item(1)->Range()->Information(word::wd::wdAtEndOfRowMarker), 0);
  EXPECT_EQ(paras->Item(5)->Range()->Information(word::wd::wdWithInTable), 0);
}

TEST(StoredTextNotes, ReferencesAndNoteStory) {
  DocxSpec spec;
  spec.body = para(run("x") + "<w:r><w:footnoteReference w:id=\"1\"/></w:r>" + run("y"));
  spec.footnotes = "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r>" + run(" note") + "</w:p></w:footnote>";
  Opened o(spec);
  EXPECT_EQ(o.doc->Content()->Text(), u"x\x02y\r");
  auto notes = o.doc->Footnotes();
  ASSERT_EQ(notes->Count(), 1);
  auto note = notes->Item(1);
  EXPECT_EQ(note->Reference()->Start(), 1);
  EXPECT_EQ(note->Range()->Text(), u" note");
  EXPECT_EQ(note->Range()->StoryType(), word::wd::wdFootnotesStory);
  EXPECT_EQ(note->Range()->Paragraphs()->Item(1)->Range()->Text(), u"\x02 note\r");
  EXPECT_EQ(note->Index(), 1);
}

// Complex fields are paired across every note of the story, also when the first has none.
TEST(StoredTextNotes, FieldInALaterNote) {
  DocxSpec spec;
  spec.body = para(run("x") + "<w:r><w:footnoteReference w:id=\"1\"/></w:r>" +
                   "<w:r><w:footnoteReference w:id=\"2\"/></w:r>");
  spec.footnotes = "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r>" + run(" one") + "</w:p></w:footnote>" +
                   "<w:footnote w:id=\"2\"><w:p><w:r><w:footnoteRef/></w:r>" + kFieldRuns + "</w:p></w:footnote>";
  Opened o(spec);
  auto notes = o.doc->Footnotes();
  ASSERT_EQ(notes->Count(), 2);
  auto r = notes->Item(2)->Range();
  r->include_field_codes = 1;
  EXPECT_EQ(r->Text(), u"\x13 PAGE \x14" u"7\x15");
  EXPECT_EQ(notes->Item(1)->Range()->Text(), u" one");
}

TEST(StoredTextShapes, InlineAndFloatingPictures) {
  std::string inl = "<w:r><w:drawing><wp:inline><wp:extent cx=\"1270000\" cy=\"635000\"/><wp:docPr id=\"1\" name=\"p\" "
                    "descr=\"alt\"/><a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rIdImg\"/>"
                    "</pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
  std::string anc = "<w:r><w:drawing><wp:anchor><wp:extent cx=\"100\" cy=\"100\"/><wp:docPr id=\"2\" name=\"b\"/>"
                    "<a:graphic><a:graphicData><wps:wsp><wps:cNvSpPr txBox=\"1\"/><wps:txbx><w:txbxContent>" +
                    para(run("boxed")) + "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor>"
                    "</w:drawing></w:r>";
  Opened o(para(run("a") + inl + anc + run("b")));
  EXPECT_EQ(o.doc->Content()->Text(), u"a\x01" u"b\r");
  auto shapes = o.doc->InlineShapes();
  ASSERT_EQ(shapes->Count(), 1);
  EXPECT_EQ(shapes->Item(1)->Type(), word::wd::wdInlineShapePicture);
  EXPECT_FLOAT_EQ(shapes->Item(1)->Width(), 100.f);
  EXPECT_FLOAT_EQ(shapes->Item(1)->Height(), 50.f);
  EXPECT_EQ(shapes->Item(1)->AlternativeText(), u"alt");
  EXPECT_EQ(shapes->Item(1)->Range()->Start(), 1);
  ASSERT_EQ(o.doc->Shapes()->Count(), 1);
  auto box = o.doc->Shapes()->Item(1);
  EXPECT_EQ(box->Type(), word::wd::msoTextBox);
  EXPECT_EQ(box->TextFrame()->TextRange()->Text(), u"boxed\r");
  EXPECT_EQ(box->TextFrame()->TextRange()->StoryType(), word::wd::wdTextFrameStory);
  EXPECT_EQ(box->Anchor()->Start(), 0);
}

TEST(StoredTextBookmarks, OrderAndHidden) {
  Opened o(para("<w:bookmarkStart w:id=\"1\" w:name=\"zeta\"/>" + run("ab") + "<w:bookmarkEnd w:id=\"1\"/>"
                "<w:bookmarkStart w:id=\"2\" w:name=\"_Toc1\"/>" + run("c") + "<w:bookmarkEnd w:id=\"2\"/>"
                "<w:bookmarkStart w:id=\"3\" w:name=\"alpha\"/><w:bookmarkEnd w:id=\"3\"/>" + run("d")));
  auto bms = o.doc->Bookmarks();
  ASSERT_EQ(bms->Count(), 2);
  EXPECT_EQ(bms->Item(1)->Name(), u"alpha");
  EXPECT_EQ(bms->Item(2)->Name(), u"zeta");
  EXPECT_EQ(bms->Item(u"ZETA")->Range()->Text(), u"ab");
  bms->SetShowHidden(true);
  EXPECT_EQ(bms->Count(), 3);
  // Range order by position; the empty bookmark at 3 belongs to [3, 4).
  auto r = o.doc->Range(3, 4)->Bookmarks();
  ASSERT_EQ(r->Count(), 1);
  EXPECT_EQ(r->Item(1)->Name(), u"alpha");
  EXPECT_THROW(bms->Item(u"missing"), word::Error);
  // A range's items by index: story order, hidden ones only while shown, none past the count.
  auto all = o.doc->Range(0, 4)->Bookmarks();
  ASSERT_EQ(all->Count(), 3);
  EXPECT_EQ(all->Item(1)->Name(), u"zeta");
  EXPECT_EQ(all->Item(2)->Name(), u"_Toc1");
  EXPECT_EQ(all->Item(3)->Name(), u"alpha");
  EXPECT_THROW(all->Item(4), word::Error);
  EXPECT_THROW(all->Item(0), word::Error);
  all->SetShowHidden(false);
  ASSERT_EQ(all->Count(), 2);
  EXPECT_EQ(all->Item(2)->Name(), u"alpha");
  EXPECT_THROW(all->Item(3), word::Error);
}

// Whether a range holds any bookmark agrees with its collection for every span:
// collapsed bookmarks, spans, hidden ones only while shown.
TEST(StoredTextBookmarks, MeetsBookmarkMatchesCollection) {
  Opened o(para("<w:bookmarkStart w:id=\"1\" w:name=\"zeta\"/>" + run("ab") + "<w:bookmarkEnd w:id=\"1\"/>"
                "<w:bookmarkStart w:id=\"2\" w:name=\"_Toc1\"/>" + run("c") + "<w:bookmarkEnd w:id=\"2\"/>"
                "<w:bookmarkStart w:id=\"3\" w:name=\"alpha\"/><w:bookmarkEnd w:id=\"3\"/>" + run("d") +
                "<w:bookmarkStart w:id=\"4\" w:name=\"omega\"/><w:bookmarkEnd w:id=\"4\"/>") +
           para(run("e")));
  const int32_t end = o.doc->Content()->End();
  for (bool hidden : {false, true}) {
    o.doc->Bookmarks()->SetShowHidden(hidden);
    for (int32_t a = 0; a <= end; ++a)
      for (int32_t b = a; b <= end; ++b) {
        auto r = o.doc->Range(a, b);
        EXPECT_EQ(r->meets_bookmark(), r->Bookmarks()->Count() > 0) << a << "-" << b << (hidden ? " hidden shown" : "");
      }
  }
}

// Whether a range meets a field of a type agrees with its Fields for every span,
// nested fields and collapsed ranges on their marks included.
TEST(StoredTextFields, MeetsFieldOfTypeMatchesCollection) {
  Opened o(para(run("a") +
                "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> HYPERLINK \"x\" </w:instrText></w:r>"
                "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run("b") +
                "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> REF bm </w:instrText></w:r>"
                "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run("c") +
                "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>" + run("d")));
  const int32_t end = o.doc->Content()->End();
  for (int32_t a = 0; a <= end; ++a)
    for (int32_t b = a; b <= end; ++b) {
      auto r = o.doc->Range(a, b);
      r->include_field_codes = 1;
      for (int32_t type : {word::wd::wdFieldHyperlink, word::wd::wdFieldRef, word::wd::wdFieldPage}) {
        bool want = false;
        for (const auto& f : r->Fields()->Enumerate()) want = want || f->Type() == type;
        EXPECT_EQ(r->meets_field_of_type(type), want) << a << "-" << b << " type " << type;
      }
      EXPECT_EQ(r->meets_field_of_type(word::wd::wdFieldHyperlink), r->Hyperlinks()->Count() > 0) << a << "-" << b;
    }
  EXPECT_TRUE(o.doc->Content()->meets_field_of_type(word::wd::wdFieldRef));
  EXPECT_FALSE(o.doc->Range(0, 1)->meets_field_of_type(word::wd::wdFieldHyperlink));
}

// Paragraph and segment look-ups start from the last answer: whatever the order of the
// positions asked, and after the lists change, they answer as a search from scratch.
TEST(StoryPositions, LookupsAnswerAsAFullSearchInAnyOrder) {
  word::story::Story s;
  // Paragraphs [0,3) [3,4) [4,9) [9,12); segments with a gap at 5 and 10.
  for (auto [start, end] : {std::pair{0, 3}, {3, 4}, {4, 9}, {9, 12}}) {
    word::story::Para p;
    p.start = start;
    p.end = end;
    s.paras.push_back(p);
  }
  for (auto [start, len] : {std::pair{0, 2}, {2, 1}, {3, 2}, {6, 3}, {9, 1}, {11, 1}}) {
    word::story::Seg g;
    g.start = start;
    g.len = len;
    s.segs.push_back(g);
  }
  auto para_from_scratch = [&](int32_t p) {
    p = std::max(p, 0);
    auto it = std::upper_bound(s.paras.begin(), s.paras.end(), p, [](int32_t v, const auto& x) { return v < x.end; });
    return it == s.paras.end() ? static_cast<int32_t>(s.paras.size()) - 1 : static_cast<int32_t>(it - s.paras.begin());
  };
  auto seg_from_scratch = [&](int32_t p) {
    auto it = std::upper_bound(s.segs.begin(), s.segs.end(), p,
                               [](int32_t v, const auto& x) { return v < x.start + x.len; });
    return it == s.segs.end() || it->start > p ? -1 : static_cast<int32_t>(it - s.segs.begin());
  };
  std::vector<int32_t> order;
  for (int32_t p = -2; p < 15; ++p) order.push_back(p);
  std::mt19937 rng(7);
  for (int round = 0; round < 4; ++round) {
    if (round == 1) std::reverse(order.begin(), order.end());
    if (round == 2) std::shuffle(order.begin(), order.end(), rng);
    if (round == 3) {  // fewer paragraphs and segments than the hints point past
      s.paras.resize(2);
      s.segs.resize(3);
    }
    for (int32_t p : order) {
      EXPECT_EQ(s.para_at(p), para_from_scratch(p)) << "round " << round << ", position " << p;
      EXPECT_EQ(s.seg_at(p), seg_from_scratch(p)) << "round " << round << ", position " << p;
    }
  }
}

}  // namespace
