#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/paragraph/note_links.h"
#include "engine_test_util.h"
#include "options/note_options.h"

namespace brv {
namespace {

struct MarkCase {
  const char* name;
  TOutputFormat format;
  bool compatibility;
  bool endnote, inNotes;
  int number;
  char16_t markChar;
  const char* html;
};

TEST(NoteLinks, BuiltInAnchorTable) {
  Conversion cv;
  const MarkCase cases[] = {
      {"footnote in the text", TOutputFormat::ofHTML401, false, false, false, 3, 2,
       "<a name=\"_FN_3\" href=\"#_FNR_3\">3</a>"},
      {"footnote in the notes", TOutputFormat::ofHTML401, false, false, true, 3, 2,
       "<a name=\"_FNR_3\" href=\"#_FN_3\">3</a>"},
      {"XHTML uses id", TOutputFormat::ofXML10, false, false, false, 3, 2, "<a id=\"_FN_3\" href=\"#_FNR_3\">3</a>"},
      {"XHTML compatibility form has id and name", TOutputFormat::ofXML10, true, false, false, 3, 2,
       "<a id=\"_FN_3\" name=\"_FN_3\" href=\"#_FNR_3\">3</a>"},
      {"HTML5 uses id", TOutputFormat::ofHTML50, false, false, true, 1, 2, "<a id=\"_FNR_1\" href=\"#_FN_1\">1</a>"},
      {"endnotes are numbered in roman numerals", TOutputFormat::ofHTML401, false, true, false, 4, 2,
       "<a name=\"_EN_IV\" href=\"#_ENR_IV\">IV</a>"},
      {"endnote in the notes", TOutputFormat::ofHTML401, false, true, true, 4, 2,
       "<a name=\"_ENR_IV\" href=\"#_EN_IV\">IV</a>"},
      {"custom mark keeps the number in the names", TOutputFormat::ofHTML401, false, false, false, 5, u'*',
       "<a name=\"_FN_5\" href=\"#_FNR_5\">*</a>"},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    TOpt o;
    o.OutputFormat = c.format;
    o.PreserveHTMLCompatibility = c.compatibility;
    test::FreshState(cv, o);
    const NoteMark mark = c.endnote ? MakeEndnoteMark(cv, c.inNotes, c.number, c.markChar)
                                    : MakeFootnoteMark(cv, c.inNotes, c.number, c.markChar);
    EXPECT_EQ(mark.Html, c.html);
    EXPECT_EQ(mark.ExtraHtml, "");
  }
}

TEST(NoteLinks, NotesNotConvertedKeepOnlyTheNumberWhenAsked) {
  Conversion cv;
  TOpt o;
  o.ProcessFootnotes = false;
  test::FreshState(cv, o);
  EXPECT_EQ(MakeFootnoteMark(cv, 0, 3, 2).Html, "");
  cv.mutable_opt().SaveFootnoteMarks = true;
  EXPECT_EQ(MakeFootnoteMark(cv, 0, 3, 2).Html, "3");
  cv.mutable_opt().ProcessEndnotes = false;
  cv.mutable_opt().SaveEndnoteMarks = true;
  EXPECT_EQ(MakeEndnoteMark(cv, 0, 9, 2).Html, "IX");
}

TEST(NoteLinks, UserTemplatesGoInAsTheUsersHtml) {
  Conversion cv;
  TOpt o;
  TFootnotesEndnotesOptions* templates = &o.AdvancedFootnoteOptions();
  templates->ReferringLinkTitle = u"Note %NUM%";
  templates->ReferringLinkHTMLCode =
      u"<sup><a id=\"%REFERRINGLINKNAME%\" href=\"#%BACKLINKNAME%\" title=\"%REFERRINGLINKTITLE%\">[%MARK%]</a></sup>";
  templates->AdditionalBackLinkHTMLCode = u"<a href=\"#%REFERRINGLINKNAME%\">\u2191 back</a>";
  o.OutputEncoding = 1252;
  o.UseAdvancedFootnoteOptions = true;
  test::FreshState(cv, o);
  const NoteMark text = MakeFootnoteMark(cv, 0, 2, 2);
  EXPECT_EQ(text.Html, "<sup><a id=\"_FN_2\" href=\"#_FNR_2\" title=\"Note 2\">[2]</a></sup>");
  EXPECT_EQ(text.ExtraHtml, "");
  const NoteMark notes = MakeFootnoteMark(cv, 1, 2, u'*');
  EXPECT_EQ(notes.Html, "<a name=\"_FNR_2\" href=\"#_FN_2\">*</a>");
  // A character the code page lacks takes its output form; the markup stays.
  EXPECT_EQ(notes.ExtraHtml, "<a href=\"#_FN_2\">&#8593; back</a>");
  EXPECT_EQ(cv.Stat->ErrorMessages.Count(), 0u);
}

TEST(NoteLinks, BrokenTemplateIsReportedOnceAndFallsBackToBuiltInAnchor) {
  Conversion cv;
  TOpt o;
  o.AdvancedEndnoteOptions().BackLinkName = u"_back_%NUM%%ENDIF%";
  o.UseAdvancedEndnoteOptions = true;
  test::FreshState(cv, o);
  cv.RI.ResultFileName = u"/out/a.html";
  const NoteMark mark = MakeEndnoteMark(cv, 0, 2, 2);
  EXPECT_EQ(mark.Html, "<a name=\"_EN_II\" href=\"#_ENR_II\">II</a>");
  ASSERT_EQ(cv.Stat->ErrorMessages.Count(), 1u);
  EXPECT_EQ(cv.Stat->ErrorMessages.At(0)->Kind, ReportKind::ItemProblem);
  EXPECT_EQ(cv.Stat->ErrorMessages.At(0)->ShortDescription,
            u"Error parsing Endnote #2 (BACKLINKNAME) for file /out/a.html:\r\n"
            u"Unbalanced %ENDIF% expression at pos 1:12");
}

}  // namespace
}  // namespace brv
