// The check of pictures linked to local files by INCLUDEPICTURE fields.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/conversion.h"
#include "engine/images/picture_link.h"
#include "engine_test_util.h"
#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

namespace brv {
namespace {

namespace fs = std::filesystem;

TEST(PictureLink, SplitAddresses) {
  struct Case {
    std::u16string address;
    bool colon;
    std::u16string scheme, path, anchor;
  } cases[] = {
      {u"C:\\pics\\a.png", true, u"", u"C:\\pics\\a.png", u""},
      {u"http://example.com/a.png#top", true, u"http", u"//example.com/a.png", u"top"},
      {u"file:///C:/pics/a.png", true, u"file", u"///C", u"pics/a.png"},
      {u"file:C:\\pics\\a.png", true, u"file", u"C:\\pics\\a.png", u""},
      {u"ms-its:help.chm::/page.htm", true, u"ms-its", u"help.chm", u"page.htm"},
      {u"../img/a.png", false, u"", u"../img/a.png", u""},
      {u"x:", true, u"x", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(to_utf8(c.address));
    std::u16string scheme, path, anchor;
    EXPECT_EQ(SplitLinkAddress(c.address, scheme, path, anchor), c.colon);
    EXPECT_EQ(scheme, c.scheme);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(anchor, c.anchor);
  }
}

// Which links are tested, against which file, and what a missing one reports.
TEST(PictureLink, PathTable) {
  Conversion cv;
  const fs::path root = fs::path(test::temp_dir());
  fs::create_directories(root / "docs" / "x");
  fs::create_directories(root / "docs" / "img" / "folder.png");
  std::ofstream(root / "docs" / "img" / "a.png") << "png";
  const std::u16string input = from_utf8((root / "docs" / "x").string());
  const std::u16string img = from_utf8((root / "docs" / "img").string());
  const std::u16string cwd = from_utf8(fs::current_path().string());
  struct Case {
    std::u16string field;
    bool ok;
    std::u16string report;  // empty: none
  } cases[] = {
      // Word doubles the backslashes of the code; a drive path cannot name a file here.
      {u"\x13 INCLUDEPICTURE \"C:\\\\pics\\\\a.png\" \\* MERGEFORMAT \x14\x01\x15", false,
       u"Local link address is invalid for image #3:\r\nProtocol: \"\"\r\nFile \"C:\\pics\\a.png\" does not exist."},
      {u"\x13 INCLUDEPICTURE \\d \"http://example.com/a.png\" \x14\x01\x15", true, u""},
      {u"\x13 INCLUDEPICTURE \"../img/a.png\" \x14\x01\x15", true, u""},
      {u"\x13 INCLUDEPICTURE \"..\\\\img\\\\b.png\" \x14\x01\x15", false,
       u"Local link address is invalid for image #3:\r\nProtocol: \"\"\r\nFile \"" + img + u"/b.png\" does not exist."},
      {u"\x13 INCLUDEPICTURE \"../img/folder.png\" \x14\x01\x15", false,
       u"Local link address is invalid for image #3:\r\nProtocol: \"\"\r\nFile \"" + img +
           u"/folder.png\" does not exist."},
      {u"\x13 INCLUDEPICTURE \"file:" + img + u"/a.png\" \x14\x01\x15", true, u""},
      {u"\x13 INCLUDEPICTURE \"localfile:" + img + u"/gone.png\" \x14\x01\x15", false,
       u"Local link address is invalid for image #3:\r\nProtocol: \"localfile\"\r\nFile \"" + img +
           u"/gone.png\" does not exist."},
      {u"\x13 INCLUDEPICTURE \"pics/a.png\" \x14\x01\x15", true, u""},
      {u"\x13 INCLUDEPICTURE \"file:///C:/pics/a.png\" \x14\x01\x15", true, u""},
      {u"\x13 INCLUDEPICTURE C:\\\\pics\\\\a.png \x14\x01\x15", true, u""},
      {u"\x13 INCLUDEPICTURE \"C:\\\\pics\\\\a.png \x15", true, u""},
      {u"\x13 INCLUDETEXT \"C:\\\\pics\\\\a.txt\" \x14\x15", true, u""},
      {u"\x13INCLUDEPICTURE\"C:\\\"", true, u""},  // not longer than 20: not read
      {u" INCLUDEPICTURE \"C:\\\\pics\\\\a.png\" ", true, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(to_utf8(c.field));
    test::FreshState(cv);
    EXPECT_EQ(CheckPictureFieldText(cv, c.field, input, 3), c.ok);
    if (c.report.empty()) {
      EXPECT_EQ(cv.Stat->ErrorMessages.Count(), 0u);
    } else {
      ASSERT_EQ(cv.Stat->ErrorMessages.Count(), 1u);
      EXPECT_EQ(cv.Stat->ErrorMessages.At(0)->Kind, ReportKind::ItemProblem);
      EXPECT_EQ(cv.Stat->ErrorMessages.At(0)->ShortDescription, c.report);
    }
  }
  // The input folder is used by name: the process's current folder stays.
  EXPECT_EQ(from_utf8(fs::current_path().string()), cwd);
  fs::remove_all(root);
}

// A picture's own range finds the link in the field around it.
TEST(PictureLink, PictureRangeInsideItsField) {
  Conversion cv;
  test::DocxSpec spec;
  spec.body = test::para(
      "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> INCLUDEPICTURE "
      "\"C:\\\\pics\\\\gone.png\" \\* MERGEFORMATINET </w:instrText></w:r><w:r><w:fldChar "
      "w:fldCharType=\"separate\"/></w:r>" +
      test::run("x") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>" + test::run("after"));
  const fs::path dir = fs::path(test::temp_dir());
  word::Application app;
  auto doc = app.Documents()->Open(from_utf8(test::write_docx(spec, (dir / "p.docx").string())));
  test::FreshState(cv);
  auto result = doc->Fields()->Item(1)->Result();
  EXPECT_FALSE(CheckPictureField(cv, *result, u"/tmp", 1));
  EXPECT_EQ(cv.Stat->ErrorMessages.Count(), 1u);
  auto outside = doc->Range(result->End() + 2, result->End() + 3);
  EXPECT_TRUE(CheckPictureField(cv, *outside, u"/tmp", 2));
  EXPECT_EQ(cv.Stat->ErrorMessages.Count(), 1u);
  doc->Close();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace brv
