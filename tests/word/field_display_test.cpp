// Field display, retrieval modes and character units.
#include <gtest/gtest.h>

#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/om/internal.h"
#include "word/word.h"

using namespace brv::test;
namespace wd = word::wd;

namespace {

const std::string kLink = "<w:hyperlink r:id=\"rIdA\">" + run("site") + "</w:hyperlink>";

struct Fixture {
  word::Application app;
  std::shared_ptr<word::Document> doc;
  Fixture(const std::string& body) {
    DocxSpec spec;
    spec.rels.push_back({"rIdA", "hyperlink", "http://a", true});
    spec.body = body;
    doc = app.Documents()->Open(brv::from_utf8(write_docx(spec, temp_dir() + "/f.docx")));
  }
};

TEST(FieldDisplay, RetrievalModeMatrix) {
  Fixture fx(para(kLink));
  auto r = fx.doc->Content();
  EXPECT_EQ(r->End(), 30);  // 29 positions of the field and the mark
  EXPECT_EQ(r->Text(), u"site\r");
  EXPECT_FALSE(r->TextRetrievalMode()->IncludeFieldCodes());
  r->TextRetrievalMode()->SetIncludeFieldCodes(true);
  EXPECT_EQ(r->Text(), u"\x13 HYPERLINK \"http://a\" \x14site\x15\r");
  r->TextRetrievalMode()->SetIncludeFieldCodes(false);
  EXPECT_EQ(r->Text(), u"site\r");
  auto f = fx.doc->Fields()->Item(1);
  f->SetShowCodes(true);
  EXPECT_EQ(fx.doc->Content()->Text(), u"\x13 HYPERLINK \"http://a\" \x15\r");
  EXPECT_EQ(r->Text(), u"site\r");  // explicit mode wins over the view
  auto dup = r->Duplicate();
  EXPECT_EQ(dup->include_field_codes, 0);
  EXPECT_TRUE(fx.doc->Saved());  // display state is not content
  fx.doc->ActiveWindow()->View()->SetShowFieldCodes(false);
  EXPECT_FALSE(f->ShowCodes());
  EXPECT_EQ(f->Code()->Text(), u" HYPERLINK \"http://a\" ");  // the code, whatever the display
}

TEST(FieldDisplay, ResultLessFieldsShowTheirCode) {
  Fixture fx(para("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> XE \"x\" </w:instrText></w:r>"
                  "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>" + run("t")));
  EXPECT_EQ(fx.doc->Content()->Text(), u"\x13 XE \"x\" \x15t\r");
  auto r = fx.doc->Content();
  r->include_field_codes = 0;
  EXPECT_EQ(r->Text(), u"t\r");
  auto f = fx.doc->Fields()->Item(1);
  EXPECT_EQ(f->Type(), wd::wdFieldIndexEntry);
  EXPECT_EQ(f->Result()->Start(), f->Result()->End());
}

TEST(CharacterUnits, HiddenPositionsJoinTheNextDisplayedCharacter) {
  Fixture fx(para(run("a") + kLink + run("b")));
  auto r = fx.doc->Content();
  // a, s, i, t, e, b, mark
  EXPECT_EQ(r->Characters()->Count(), 7);
  auto first = r->Characters()->Item(2);
  EXPECT_EQ(first->Start(), 1);  // starts at the field's begin
  EXPECT_EQ(first->Text(), u"s");
  first->include_field_codes = 1;
  EXPECT_EQ(first->Text().substr(0, 11), u"\x13 HYPERLINK");
  // The unit after "site" absorbs the end mark.
  auto e = r->Characters()->Item(5);
  EXPECT_EQ(e->Text(), u"e");
  auto b = r->Characters()->Item(6);
  EXPECT_EQ(b->Start(), e->End());
  EXPECT_EQ(fx.doc->Range(3, 3)->Characters()->Count(), 1);
  // Field.Select and the first character unit agree on the start.
  fx.doc->Fields()->Item(1)->Select();
  EXPECT_EQ(fx.app.Selection()->Start(), first->Start());
  // Moving by characters skips hidden positions.
  auto c = fx.doc->Range(0, 0);
  EXPECT_EQ(c->Move(wd::wdCharacter, 2), 2);
  EXPECT_EQ(c->Start(), 26);  // after "s": begin, code, separator and 's'
  EXPECT_EQ(c->MoveEnd(wd::wdCharacter, 1), 1);
  EXPECT_EQ(c->Text(), u"i");
  EXPECT_EQ(c->Move(wd::wdCharacter, -2), -2);
}

TEST(CharacterUnits, ExpandAndMoveSnapToWholeUnits) {
  // a=0, field begin=1, code 2..23, separator 24, "site" 25..28, end 29, b=30, mark 31
  Fixture fx(para(run("a") + kLink + run("b")));
  struct Case {
    int32_t start, end, want_start, want_end;
  } cases[] = {
      {0, 3, 0, 26},    // ends inside the field code: the unit runs on through 's'
      {5, 27, 1, 27},   // starts inside the code: back to the field's begin
      {0, 26, 0, 26},   // already whole units
      {29, 30, 29, 31}, // the hidden end mark belongs to 'b'
      {3, 3, 1, 26},    // an insertion point inside a unit takes that unit
      {32, 32, 32, 32}, // story end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
    auto r = fx.doc->Range(c.start, std::min(c.end, fx.doc->Content()->End()));
    int32_t before = r->End() - r->Start();
    int32_t added = r->Expand(wd::wdCharacter);
    EXPECT_EQ(r->Start(), std::min(c.want_start, fx.doc->Content()->End()));
    EXPECT_EQ(r->End(), std::min(c.want_end, fx.doc->Content()->End()));
    EXPECT_EQ(added, (r->End() - r->Start()) - before);
  }
  // Moving back from inside a unit stops at that unit's start first.
  auto m = fx.doc->Range(5, 5);
  EXPECT_EQ(m->Move(wd::wdCharacter, -1), -1);
  EXPECT_EQ(m->Start(), 1);
  auto ms = fx.doc->Range(3, 27);
  EXPECT_EQ(ms->MoveStart(wd::wdCharacter, -1), -1);
  EXPECT_EQ(ms->Start(), 1);
  EXPECT_EQ(ms->MoveEnd(wd::wdCharacter, -1), -1);
  EXPECT_EQ(ms->End(), 26);
}

TEST(CharacterUnits, TextOffsetsMapToPositions) {
  Fixture fx("<w:tbl><w:tr><w:tc>" + para(run("x") + kLink) + "</w:tc></w:tr></w:tbl>" + para(run("yz")));
  auto r = fx.doc->Content();
  std::u16string t = r->Text();
  EXPECT_EQ(t, u"xsite\r\a\r\ayz\r");
  size_t y = t.find(u'y');
  int32_t p = r->TextOffsetToPosition(static_cast<int32_t>(y));
  EXPECT_EQ(fx.doc->Range(p, p + 1)->Text(), u"y");
  int32_t s = r->TextOffsetToPosition(1);
  EXPECT_EQ(fx.doc->Range(s, s + 1)->Text(), u"s");
}

// Units() is Enumerate() without a Range per unit: the same positions and texts,
// and a unit whose formatting is the previous one's answers Font() alike.
TEST(CharacterUnits, UnitsAgreeWithTheEnumeratedRanges) {
  Fixture fx("<w:tbl><w:tr><w:tc>" + para(run("ab") + run("cd", "<w:b/>") + kLink) + "</w:tc></w:tr></w:tbl>" +
             para(run("e\xF0\x9D\x84\x9E" "f") + run("g", "<w:i/>") + run("h", "<w:vanish/>") + run("i", "<w:i/>")));
  for (bool hidden_shown : {false, true}) {
    fx.doc->ActiveWindow()->View()->SetShowHiddenText(hidden_shown);
    auto chars = fx.doc->Content()->Characters();
    const auto units = chars->Units();
    const auto ranges = chars->Enumerate().items;
    ASSERT_EQ(units.size(), ranges.size());
    for (size_t i = 0; i < units.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "unit " << i << (hidden_shown ? " hidden shown" : ""));
      EXPECT_EQ(units[i].start, ranges[i]->Start());
      EXPECT_EQ(units[i].end, ranges[i]->End());
      EXPECT_EQ(units[i].text, ranges[i]->Text());
      if (units[i].same_formatting) {
        EXPECT_EQ(ranges[i]->Font()->values(), ranges[i - 1]->Font()->values());
      }
    }
    EXPECT_FALSE(units[0].same_formatting);
    EXPECT_TRUE(units[1].same_formatting);   // b after a
    EXPECT_FALSE(units[2].same_formatting);  // bold c
    EXPECT_TRUE(units[3].same_formatting);   // bold d
    EXPECT_FALSE(units[4].same_formatting);  // the link's text starts after hidden field code
    // Read a few at a time, the units are the same, formatting across batches included.
    for (size_t max : {size_t{1}, size_t{2}, size_t{3}, size_t{7}}) {
      SCOPED_TRACE(testing::Message() << "batches of " << max);
      word::CharacterUnitCursor cursor;
      std::vector<word::CharacterUnit> batch, all;
      while (chars->NextUnits(cursor, max, batch)) {
        EXPECT_LE(batch.size(), max);
        all.insert(all.end(), batch.begin(), batch.end());
      }
      ASSERT_EQ(all.size(), units.size());
      for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].start, units[i].start);
        EXPECT_EQ(all[i].end, units[i].end);
        EXPECT_EQ(all[i].text, units[i].text);
        EXPECT_EQ(all[i].same_formatting, units[i].same_formatting) << i;
      }
      EXPECT_FALSE(chars->NextUnits(cursor, max, batch));
    }
  }
  // The surrogate pair is one unit with both halves.
  auto paragraphs = fx.doc->Content()->Paragraphs();
  auto second = paragraphs->Item(paragraphs->Count())->Range()->Characters()->Units();
  ASSERT_GE(second.size(), 3u);
  EXPECT_EQ(second[1].text, u"\xD834\xDD1E");
  EXPECT_TRUE(second[1].same_formatting);
  EXPECT_TRUE(second[2].same_formatting);
}

TEST(CharacterUnits, CombiningMarkAndHiddenTextBelongToTheirNeighbours) {
  // a, b with U+0313 after it, c, a hidden h, the mark.
  Fixture fx(para(run("ab\xCC\x93" "c") + run("h", "<w:vanish/>")));
  auto chars = fx.doc->Content()->Characters();
  const auto units = chars->Units();
  ASSERT_EQ(static_cast<int>(units.size()), chars->Count());
  ASSERT_EQ(units.size(), 4u);
  EXPECT_EQ(units[0].text, u"a");
  EXPECT_EQ(units[1].text, u"b\x0313");
  EXPECT_EQ(units[1].start, 1);
  EXPECT_EQ(units[1].end, 3);
  EXPECT_EQ(units[2].text, u"c");
  EXPECT_EQ(units[2].end, 4);
  // The hidden h goes with the mark after it.
  EXPECT_EQ(units[3].start, 4);
  EXPECT_EQ(units[3].text, u"\r");
}

TEST(HiddenText, HiddenRunsUnderFieldCodesStayHiddenWhenTheCodesShowLater) {
  // The code's fonts are first needed only when the codes are asked for.
  Fixture fx(para("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> HYPERLINK \"http://a\" </w:instrText></w:r>"
                  "<w:r><w:rPr><w:vanish/></w:rPr><w:instrText>\\o \"tip\" </w:instrText></w:r>"
                  "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
                  run("site") + run("x", "<w:vanish/>") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"));
  auto r = fx.doc->Content();
  EXPECT_EQ(r->Text(), u"site\r");
  r->TextRetrievalMode()->SetIncludeFieldCodes(true);
  EXPECT_EQ(r->Text(), u"\x13 HYPERLINK \"http://a\" \x14site\x15\r");
  fx.doc->ActiveWindow()->View()->SetShowHiddenText(true);
  r->TextRetrievalMode()->SetIncludeHiddenText(true);
  EXPECT_EQ(r->Text(), u"\x13 HYPERLINK \"http://a\" \\o \"tip\" \x14sitex\x15\r");
}

TEST(HiddenText, ViewAndModeDecide) {
  Fixture fx(para(run("a") + run("b", "<w:vanish/>")));
  auto r = fx.doc->Content();
  EXPECT_EQ(r->Text(), u"a\r");
  fx.doc->ActiveWindow()->View()->SetShowHiddenText(true);
  EXPECT_EQ(r->Text(), u"ab\r");
  r->TextRetrievalMode()->SetIncludeHiddenText(false);
  EXPECT_EQ(r->Text(), u"a\r");
  EXPECT_EQ(fx.doc->Range(1, 2)->Font()->Hidden(), wd::wdTrue);
}

}  // namespace

namespace {

TEST(HiddenText, HiddenThroughACharacterStyle) {
  word::Application app;
  DocxSpec spec;
  spec.styles = "<w:style w:type=\"character\" w:styleId=\"Secret\"><w:name w:val=\"Secret\"/><w:rPr><w:vanish/></w:rPr></w:style>";
  spec.body = para(run("shown") + run("gone", "<w:rStyle w:val=\"Secret\"/>"));
  auto doc = app.Documents()->Open(brv::from_utf8(write_docx(spec, temp_dir() + "/s.docx")));
  EXPECT_EQ(doc->Content()->Text(), u"shown\r");
  EXPECT_EQ(doc->Content()->Characters()->Count(), 6);
}

}  // namespace

// Hidden stretches are passed over several positions at a time: the first shown
// position must be the one a position-by-position scan finds, wherever the
// stretch starts and ends and wherever the scan starts and stops.
TEST(FieldDisplay, FirstShownMatchesAPlainScan) {
  for (int32_t len = 0; len <= 40; ++len) {
    for (int32_t shown = -1; shown < len; ++shown) {
      std::vector<uint8_t> mask(static_cast<size_t>(len), 0);
      if (shown >= 0) mask[static_cast<size_t>(shown)] = static_cast<uint8_t>(1 + shown % 3);
      if (shown + 11 < len) mask[static_cast<size_t>(shown + 11)] = 1;
      for (int32_t from = 0; from <= len; ++from)
        for (int32_t to = from; to <= len; ++to) {
          int32_t expected = from;
          while (expected < to && !mask[static_cast<size_t>(expected)]) ++expected;
          ASSERT_EQ(word::internal::first_shown(mask, from, to), expected)
              << "len " << len << " shown " << shown << " from " << from << " to " << to;
        }
    }
  }
}
