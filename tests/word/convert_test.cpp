// Input through LibreOffice (a stand-in converter here) and the HTML picture route.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/strings.h"
#include "word/convert/libreoffice.h"
#include "word/docx_fixture.h"
#include "word/word.h"

using namespace brv::test;
namespace fs = std::filesystem;
namespace wd = word::wd;

namespace {

// A stand-in for soffice: copies a prepared .docx to <outdir>/input.docx.
std::string stand_in(const std::string& dir, const std::string& body_of_script) {
  // The script is written as dir/soffice and given mode 0755 so it can run as the configured
  // converter command.
  std::string path = dir + "/soffice";
  std::ofstream(path) << "#!/bin/sh\n" << body_of_script;
  ::chmod(path.c_str(), 0755);
  return path;
}

// The script finds the argument after --outdir and copies the prepared docx there as input.docx.
// So the loaded text comes from that docx, while FullName still names the absolute, normalized
// .rtf path.
TEST(LibreOfficeRoute, ConvertsThroughTheConfiguredCommand) {
  std::string dir = temp_dir();
  std::string ready = docx_with_body(para(run("from rtf")));
  std::string script = stand_in(dir,
                                "out=''; prev=''\nfor a in \"$@\"; do if [ \"$prev\" = --outdir ]; then out=$a; fi; "
                                "prev=$a; done\ncp '" + ready + "' \"$out/input.docx\"\n");
  std::string input = dir + "/letter.rtf";
  std::ofstream(input) << "{\\rtf1 from rtf}";
  word::Application app;
  app.settings().soffice_path = script;
  auto doc = app.Documents()->Open(brv::from_utf8(input));
  EXPECT_EQ(doc->Content()->Text(), u"from rtf\r");
  EXPECT_EQ(doc->FullName(), brv::from_utf8(fs::absolute(input).lexically_normal().string()));
  // The save format follows the RTF input. Plain Save in that format is refused as Unsupported,
  // while SaveAs to a docx succeeds and switches the format to wdFormatXMLDocument.
  EXPECT_EQ(doc->SaveFormat(), wd::wdFormatRTF);
  try {
    doc->Save();
    FAIL();
  } catch (const word::Error& e) {
    EXPECT_EQ(e.kind(), word::ErrorKind::Unsupported);
  }
  doc->SaveAs(brv::from_utf8(dir + "/copy.docx"));
  EXPECT_EQ(doc->SaveFormat(), wd::wdFormatXMLDocument);
  doc->Close();
}

// The code page given for the open reaches an RTF input that declares none; a declared
// one, or another character set, stays.
TEST(LibreOfficeRoute, AnRtfWithoutCodePageGetsTheOneGiven) {
  // Each case pairs an input with what with_rtf_code_page returns for code page 1251; code page 0
  // returns the input unchanged. For example, "{\rtf1\ansi\deff0 text}" gains \ansicpg1251 right
  // after \ansi, and a bare "{\rtf1 text}" gains \ansi\ansicpg1251. An existing ansicpg1253, \mac,
  // \pca or non-RTF input is left as is.
  struct Case {
    std::string rtf, read_as;
  };
  const Case cases[] = {
      {"{\\rtf1 text}", "{\\rtf1\\ansi\\ansicpg1251 text}"},
      {"{\\rtf1\\ansi\\deff0 text}", "{\\rtf1\\ansi\\ansicpg1251\\deff0 text}"},
      {"{\\rtf1\\ansi\\ansicpg1253\\deff0 text}", "{\\rtf1\\ansi\\ansicpg1253\\deff0 text}"},
      {"{\\rtf1\\mac text}", "{\\rtf1\\mac text}"},
      {"{\\rtf1\\pca text}", "{\\rtf1\\pca text}"},
      {"PK not an rtf", "PK not an rtf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(word::convert::with_rtf_code_page(c.rtf, 1251), c.read_as);
    EXPECT_EQ(word::convert::with_rtf_code_page(c.rtf, 0), c.rtf);
  }

  // Through the open: the converter reads the copy that carries it.
  const std::string dir = temp_dir();
  const std::string ready = docx_with_body(para(run("from rtf")));
  const std::string seen = dir + "/seen.rtf";
  // This script also copies its last argument, the file it was asked to convert, to seen.rtf, so
  // the test can read exactly what the converter received.
  const std::string script = stand_in(dir,
                                      "out=''; prev=''\nfor a in \"$@\"; do if [ \"$prev\" = --outdir ]; then out=$a; fi; "
                                      "prev=$a; last=$a; done\ncp \"$last\" '" + seen + "'\ncp '" + ready +
                                          "' \"$out/input.docx\"\n");
  const std::string input = dir + "/letter.rtf";
  std::ofstream(input) << "{\\rtf1 text}";
  // Each encoding gets a fresh Application. With 0 the converter sees the original bytes; with
  // 1251 it sees a copy with the code page inserted, while the input file itself stays unchanged.
  for (const int encoding : {0, 1251}) {
    word::Application app;
    app.settings().soffice_path = script;
    word::OpenOptions options;
    options.Encoding = encoding;
    app.Documents()->Open(brv::from_utf8(input), options)->Close();
    std::ifstream in(seen);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, encoding ? "{\\rtf1\\ansi\\ansicpg1251 text}" : "{\\rtf1 text}");
  }
}

TEST(LibreOfficeRoute, FailureAndTimeoutAreReported) {
  std::string dir = temp_dir();
  std::string input = dir + "/old.rtf";
  std::ofstream(input) << "{\\rtf1 x}";
  // Only the stand-in that never ends gets a short time: one that fails must be seen to
  // fail however long a busy machine takes to start it.
  struct Case {
    std::string script;
    int timeout_s;
    std::string message;
  };
  // Exit status 3 must yield "could not convert", and a one-second limit on a 30-second sleep must
  // yield "did not finish". Both are reported as Unsupported.
  for (const auto& c : {Case{"exit 3\n", 120, "LibreOffice could not convert"},
                        Case{"exec sleep 30\n", 1, "did not finish"}}) {
    word::Application app;
    app.settings().soffice_path = stand_in(temp_dir(), c.script);
    app.settings().soffice_timeout_s = c.timeout_s;
    try {
      app.Documents()->Open(brv::from_utf8(input));
      FAIL();
    } catch (const word::Error& e) {
      EXPECT_EQ(e.kind(), word::ErrorKind::Unsupported);
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // A converter path that does not exist gives a message saying LibreOffice is not installed,
  // distinct from the conversion failures above.
  word::Application none;
  none.settings().soffice_path = dir + "/missing-soffice";
  try {
    none.Documents()->Open(brv::from_utf8(input));
    FAIL();
  } catch (const word::Error& e) {
    EXPECT_NE(std::string(e.what()).find("needs LibreOffice (soffice), which is not installed"), std::string::npos);
  }
}

TEST(HtmlRoute, PicturesAreRenderedIntoTheFilesFolder) {
  DocxSpec spec;
  spec.rels.push_back({"rIdImg", "image", "media/image1.png", false});
  spec.parts.push_back({"word/media/image1.png", "not really a png"});
  // The extent is in EMUs, 12700 per point: 952500 and 476250 give 75 x 37.5 pt. Both paragraphs
  // embed the same media part through rIdImg.
  std::string pic = "<w:r><w:drawing><wp:inline><wp:extent cx=\"952500\" cy=\"476250\"/><wp:docPr id=\"1\" name=\"p\"/>"
                    "<a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rIdImg\"/></pic:blipFill>"
                    "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
  spec.body = para(pic) + para(pic);
  std::string dir = temp_dir();
  word::Application app;
  std::vector<std::pair<int, int>> sizes;
  // The renderer records each requested pixel size and returns bytes built from the media name.
  // Each picture is then written as its own numbered file in the folder named after the HTML file.
  app.settings().picture_renderer = [&](const word::ClipboardPicture& p, int32_t w, int32_t h) -> std::optional<std::string> {
    sizes.push_back({w, h});
    return "PNG:" + p.media;
  };
  auto doc = app.Documents()->Open(brv::from_utf8(write_docx(spec, dir + "/page.docx")));
  doc->WebOptions()->SetPixelsPerInch(192);
  doc->SaveAs(brv::from_utf8(dir + "/scratch.html"), wd::wdFormatFilteredHTML);
  EXPECT_TRUE(fs::exists(dir + "/scratch.html"));
  EXPECT_TRUE(fs::exists(dir + "/scratch_files/image001.png"));
  EXPECT_TRUE(fs::exists(dir + "/scratch_files/image002.png"));
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0], std::make_pair(200, 100));  // 75 x 37.5 pt at 96 dpi, doubled for 192 ppi
  EXPECT_EQ(doc->SaveFormat(), wd::wdFormatFilteredHTML);
  EXPECT_EQ(doc->Name(), u"scratch.html");
  // After SetVersion to 9.0, saving as wdFormatHTML puts pictures in a folder ending ".files"
  // instead of "_files".
  app.SetVersion(u"9.0");
  doc->SaveAs(brv::from_utf8(dir + "/old.htm"), wd::wdFormatHTML);
  EXPECT_TRUE(fs::exists(dir + "/old.files/image001.png"));
}

}  // namespace
