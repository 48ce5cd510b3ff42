// Field.Update: recomputed results.
#include <gtest/gtest.h>

#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

using namespace brv::test;

namespace {

// Builds the runs of one complex field: a begin character, the code in an instrText with its
// spaces kept, and an end character. With separator false there is no separate character and no
// result run, so the result text is dropped.
std::string field(const std::string& code, const std::string& result, bool separator = true) {
  return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">" + code +
         "</w:instrText></w:r>" + (separator ? "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run(result) : "") +
         "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// Each case opens a fresh document with the field at the start of paragraph 1, a page break in
// paragraph 2, and paragraph 3 holding bookmark "target" around "Target text" and bookmark "note"
// around a footnote reference. SEQ is the one case whose result stays "old".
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
    // The clock is fixed so DATE and TIME give the same answer on every run.
    app.settings().clock = [] {
      std::tm t{};
      // tm_year counts from 1900 and tm_mon from zero, so this is 2 January 2024 at 13:45 local
      // time. tm_isdst of -1 lets mktime decide daylight saving itself.
      t.tm_year = 124, t.tm_mon = 0, t.tm_mday = 2, t.tm_hour = 13, t.tm_min = 45, t.tm_isdst = -1;
      return std::mktime(&t);
    };
    DocxSpec spec;
    spec.body = para(field(c.code, "old", c.separator) + run(" after")) + para("<w:r><w:br w:type=\"page\"/></w:r>") +
                para("<w:bookmarkStart w:id=\"0\" w:name=\"target\"/>" + run("Target text") + "<w:bookmarkEnd w:id=\"0\"/>" +
                     "<w:bookmarkStart w:id=\"1\" w:name=\"note\"/><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
                     "<w:bookmarkEnd w:id=\"1\"/>");
    // Footnote 1 is the one the "note" bookmark encloses, so NOTEREF note gives "1".
    spec.footnotes = "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r></w:p></w:footnote>";
    // The file name u.docx is what the FILENAME case expects back.
    auto doc = app.Documents()->Open(brv::from_utf8(write_docx(spec, temp_dir() + "/u.docx")));
    // Taken before Update, so the check below shows that a range after the field follows the
    // change in the result's length.
    auto tail = doc->Paragraphs()->Item(2)->Range();
    auto f = doc->Fields()->Item(1);
    f->Update();
    EXPECT_EQ(f->Result()->Text(), c.result);
    // The new result replaces "old" in place, and the text after the field is kept.
    EXPECT_EQ(doc->Paragraphs()->Item(1)->Range()->Text(), c.result + u" after\r");
    EXPECT_EQ(tail->Text(), u"\f\r");  // later ranges moved with the new result
  }
}

// Month and day names come in the language of the field's text (its run's w:lang, else
// the document's default), as Word writes them; English without one.
TEST(FieldUpdate, DateNamesInTheFieldsLanguage) {
  struct Case {
    const char* language;  // of the field's run; "" none
    const char* defaults;  // of the document; "" none
    const char* picture;
    std::u16string result;
  } cases[] = {
      {"de-DE", "", "dddd, d. MMMM yyyy", u"Dienstag, 2. Januar 2024"},
      {"de-DE", "", "ddd d MMM yy", u"Di 2 Jan 24"},
      {"fr-FR", "", "dddd d MMMM yyyy", u"mardi 2 janvier 2024"},
      {"fr-FR", "", "ddd d MMM", u"mar. 2 janv."},
      {"es-ES", "", "dddd, d 'de' MMMM 'de' yyyy", u"martes, 2 de enero de 2024"},
      {"", "es-ES", "dddd d MMMM", u"martes 2 enero"},
      {"", "", "dddd, d MMMM yyyy", u"Tuesday, 2 January 2024"},
      {"en-GB", "", "ddd d MMM", u"Tue 2 Jan"},
      {"xx-not-a-language", "", "dddd MMMM", u"Tuesday January"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.defaults + " " + c.picture);
    word::Application app;
    app.settings().clock = [] {
      std::tm t{};
      t.tm_year = 124, t.tm_mon = 0, t.tm_mday = 2, t.tm_hour = 13, t.tm_min = 45, t.tm_isdst = -1;
      return std::mktime(&t);
    };
    // The same language goes on both the begin run and the code run. An empty language adds no
    // rPr, so the document default or English applies.
    const std::string rpr = *c.language ? std::string("<w:rPr><w:lang w:val=\"") + c.language + "\"/></w:rPr>" : "";
    DocxSpec spec;
    spec.body = para("<w:r>" + rpr + "<w:fldChar w:fldCharType=\"begin\"/></w:r><w:r>" + rpr +
                     "<w:instrText xml:space=\"preserve\"> DATE \\@ \"" + c.picture + "\" </w:instrText></w:r>"
                     "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run("old") +
                     "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>");
    // A document default language is written only when the case names one. It is the fallback when
    // the field's own runs carry none.
    if (*c.defaults)
      spec.styles = std::string("<w:docDefaults><w:rPrDefault><w:rPr><w:lang w:val=\"") + c.defaults +
                    "\"/></w:rPr></w:rPrDefault></w:docDefaults>";
    auto doc = app.Documents()->Open(brv::from_utf8(write_docx(spec, temp_dir() + "/d.docx")));
    auto f = doc->Fields()->Item(1);
    f->Update();
    EXPECT_EQ(brv::to_utf8(f->Result()->Text()), brv::to_utf8(c.result));
  }
}

// w:fldLock on the begin character locks the field. Update must leave the stored result "9" and
// must not mark the document as changed.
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
