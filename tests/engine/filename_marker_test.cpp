#include <gtest/gtest.h>

#include <filesystem>

#include "engine/naming/filename_marker.h"
#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

namespace brv {
namespace {

TEST(FilenameMarker, CodesTable) {
  struct Case {
    std::u16string code;
    MarkerCode result;
    std::u16string value;
  } cases[] = {
      // Word's form, with the blanks it adds around the code, and with the marks.
      {u" PRIVATE KZP Filename!intro.html ", MarkerCode::Valid, u"intro.html"},
      {u"\x13 PRIVATE KZP Filename!intro \x15", MarkerCode::Valid, u"intro "},
      {u"\x13 PRIVATE KZP Filename!intro\x15", MarkerCode::Valid, u"intro"},
      {u"PRIVATE KZP Filename!part two.htm", MarkerCode::Valid, u"part two.htm"},
      {u"PRIVATE KZP Filename!ab", MarkerCode::Valid, u"ab"},
      // Only a closing blank or end mark is dropped: a one-character value stays whole.
      {u" PRIVATE KZP Filename!a", MarkerCode::Valid, u"a"},
      {u" PRIVATE KZP Filename!a ", MarkerCode::Valid, u"a"},
      {u" PRIVATE KZP Filename! ", MarkerCode::NoValue, u""},
      {u" PRIVATE KZP Filename!", MarkerCode::NoValue, u""},
      // Keywords and the kind name compare with their letter case.
      {u" private KZP Filename!intro ", MarkerCode::NotMarker, u""},
      {u" PRIVATE kzp Filename!intro ", MarkerCode::NotMarker, u""},
      {u" PRIVATE KZP filename!intro ", MarkerCode::NotMarker, u""},
      {u" PRIVATE KZP Filenames!intro ", MarkerCode::NotMarker, u""},
      {u" PRIVATE KZP Filename intro ", MarkerCode::NotMarker, u""},
      {u" PRIVATE something else ", MarkerCode::NotMarker, u""},
      {u"  PRIVATE KZP Filename!x.htm ", MarkerCode::NotMarker, u""},
      {u"", MarkerCode::NotMarker, u""},
      // The value names a file in the output folder and nothing else.
      {u" PRIVATE KZP Filename!../up.html ", MarkerCode::BadValue, u"../up.html"},
      {u" PRIVATE KZP Filename!.. ", MarkerCode::BadValue, u".."},
      {u" PRIVATE KZP Filename!/etc/x.html ", MarkerCode::BadValue, u"/etc/x.html"},
      {u" PRIVATE KZP Filename!sub\\x.html ", MarkerCode::BadValue, u"sub\\x.html"},
      {u" PRIVATE KZP Filename!C:x.html ", MarkerCode::BadValue, u"C:x.html"},
      {u" PRIVATE KZP Filename!a\nb ", MarkerCode::BadValue, u"a\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(to_utf8(c.code));
    TFieldData data;
    EXPECT_EQ(ReadMarkerField(c.code, data, 1), c.result);
    EXPECT_EQ(ParseMarkerField(c.code, data, 1), c.result == MarkerCode::Valid);
    if (c.result != MarkerCode::NotMarker) {
      EXPECT_EQ(data.Kind, kFilenameMarker);
      EXPECT_EQ(data.Value, c.value);
    }
  }
  TFieldData data;
  EXPECT_EQ(ReadMarkerField(u" PRIVATE KZP Filename!intro ", data, 0), MarkerCode::NotMarker);  // kind not allowed
  EXPECT_EQ(ReadMarkerField(u" PRIVATE KZP Filename!intro ", data, 0xFE), MarkerCode::NotMarker);
  EXPECT_EQ(MakeMarkerFieldCode(kFilenameMarker, u"part two.htm"), u"KZP Filename!part two.htm");
}

// What the add-in inserts through the object model is a private field that reads back,
// after the document was saved and opened again, as the same value.
TEST(FilenameMarker, InsertedMarkerSurvivesSaveAndReopen) {
  const std::string dir = test::temp_dir();
  const std::string path = test::write_docx({.body = test::para(test::run("Intro"))}, dir + "/m.docx");
  const std::u16string name = u"chapter \x00E9t\x00E9 1.html";
  {
    word::Application app;
    auto doc = app.Documents()->Open(from_utf8(path));
    auto at = doc->Range(5, 5);
    auto field = doc->Fields()->Add(at, word::wd::wdFieldPrivate, MakeMarkerFieldCode(kFilenameMarker, name));
    EXPECT_EQ(field->Type(), kPrivateFieldType);
    doc->Save();
    doc->Close();
  }
  word::Application app;
  auto doc = app.Documents()->Open(from_utf8(path));
  ASSERT_EQ(doc->Fields()->Count(), 1);
  auto field = doc->Fields()->Item(1);
  EXPECT_EQ(field->Type(), kPrivateFieldType);
  TFieldData data;
  ASSERT_TRUE(ParseMarkerField(field->Code()->Text(), data, 1u << kFilenameMarker)) << to_utf8(field->Code()->Text());
  EXPECT_EQ(data.Value, name);
  doc->Close();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace brv
