// Field.Update: recomputed results.
#include <gtest/gtest.h>

#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

using namespace brv::test;

namespace {

std::string field(const std::string& code, const std::string& result, bool separator = true) {
  return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">" + code +
         "</w:instrText></w:r>" + (separator ? "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run(result) : "") +
         "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

TEST(FieldUpdate, RecomputedTypes) {
  struct Case {
    std::string code;
    bool separator;
    std::u16string result;
  };
  const std::vector<Case> cases = {
      {" REF target \\h ", true, u"Target text"},
      {" REF target \\* Upper ", true, u"TARGET TEXT"},
      {" REF missing ", true, u"Error! Reference source not found."},
      {" PAGEREF target ", true, u"2"},
      {" PAGE ", true, u"1"},
      {" DATE \\@ \"dddd, d MMMM yyyy\" ", true, u"Tuesday, 2 January 2024"},
      {" TIME \\@ \"HH:mm\" ", false, u"13:45"},
      {" FILENAME ", true, u"u.docx"},
      {" SEQ Figure ", true, u"old"},  // not recomputed
      {" NOTEREF note ", true, u"1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    word::Application app;
    app.settings().clock = [] {
      std::tm t{};
      t.tm_year = 124, t.tm_mon = 0, t.tm_mday = 2, t.tm_hour = 13, t.tm_min = 45, t.tm_isdst = -1;
      return std::mktime(&t);
    };
    DocxSpec spec;
    spec.body = para(field(c.code, "old", c.separator) + run(" after")) + para("<w:r><w:br w:type=\"page\"/></w:r>") +
                para("<w:bookmarkStart w:id=\"0\" w:name=\"target\"/>" + run("Target text") + "<w:bookmarkEnd w:id=\"0\"/>" +
                     "<w:bookmarkStart w:id=\"1\" w:name=\"note\"/><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
                     "<w:bookmarkEnd w:id=\"1\"/>");
    spec.footnotes = "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r></w:p></w:footnote>";
    auto doc = app.Documents()->Open(brv::from_utf8(write_docx(spec, temp_dir() + "/u.docx")));
    auto tail = doc->Paragraphs()->Item(2)->Range();
    auto f = doc->Fields()->Item(1);
    f->Update();
    EXPECT_EQ(f->Result()->Text(), c.result);
    EXPECT_EQ(doc->Paragraphs()->Item(1)->Range()->Text(), c.result + u" after\r");
    EXPECT_EQ(tail->Text(), u"\f\r");  // later ranges moved with the new result
  }
}

TEST(FieldUpdate, LockedFieldsKeepTheirResult) {
  word::Application app;
  std::string body = para("<w:r><w:fldChar w:fldCharType=\"begin\" w:fldLock=\"1\"/></w:r><w:r><w:instrText> PAGE "
                          "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run("9") +
                          "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>");
  auto doc = app.Documents()->Open(brv::from_utf8(docx_with_body(body)));
  doc->Fields()->Item(1)->Update();
  EXPECT_EQ(doc->Fields()->Item(1)->Result()->Text(), u"9");
  EXPECT_TRUE(doc->Saved());
}

}  // namespace
