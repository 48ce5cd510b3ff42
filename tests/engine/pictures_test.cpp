#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <iostream>
#include <map>
#include <optional>
#include <regex>

#include "base/exceptions.h"
#include "conversion_fixture.h"
#include "drawn_pictures.h"
#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/driver.h"
#include "engine/images/gd_library.h"
#include "engine/images/pictures.h"
#include "engine_test_util.h"
#include "fake_renderer.h"
#include "full_disk.h"
#include "picture_fixtures.h"
#include "platform/strings.h"

namespace brv {
namespace {

namespace fs = std::filesystem;
using images::PictureKind;
using test::para;
using test::run;

using test::ReadAll;

using test::Alpha;
using test::Count;
using test::Drawn;
using test::DrawOne;
using test::kPng;
using test::PictureSpec;
using test::Rgb;

// A run that draws its pictures with Renderer.
test::ConversionSetup DrawnBy(std::unique_ptr<images::IPictureRenderer> renderer) {
  test::ConversionSetup setup;
  setup.services.pictureRenderer = std::move(renderer);
  return setup;
}

const std::string kPicture = test::PictureRun("rIdPic", 30, 15);
const std::string kEmptyGif = "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";

TEST(Pictures, NumberingAndNames) {
  Conversion cv;
  const struct {
    int count, width;
  } widths[] = {{0, 1}, {1, 1}, {9, 1}, {10, 3}, {11, 2}, {99, 2}, {100, 4}, {101, 3}, {1000, 5}};
  for (const auto& w : widths) EXPECT_EQ(ImageNumberWidth(w.count), w.width) << w.count;

  test::FreshState(cv);
  cv.RI.ResultFileName = u"/out/report.html";
  cv.Images.NumberWidth = ImageNumberWidth(12);
  EXPECT_EQ(to_utf8(PictureFileName(cv, 3)), "img03.png");
  cv.Opt->SeparateImagesFolder = true;
  EXPECT_EQ(to_utf8(PictureFileName(cv, 3)), "report_img03.png");
  cv.Opt->OutputImageType = TOutputImageType::itJPEG;
  cv.Opt->AppendFolderToImgName = false;
  EXPECT_EQ(to_utf8(PictureFileName(cv, 3)), "img03.jpeg");

  // Custom names come from the picture's variables: its numbers, the padded name and
  // the format's extension.
  cv.Opt->CustomImageFilenames = true;
  const struct {
    const char16_t* pattern;
    TOutputImageType type;
    const char* name;
  } patterns[] = {
      {u"img%IMAGE_NUMBER%%EXT%", TOutputImageType::itPNG, "img7.png"},
      {u"img%IMAGE_NUMBER%%EXT%", TOutputImageType::itJPEG, "img7.jpeg"},
      {u"%FILENAME%%EXT%", TOutputImageType::itGIF, "img07.gif"},
      {u"part-%IMAGE_PART_NUMBER%_%IMAGE_NUMBER%.png", TOutputImageType::itPNG, "part-2_7.png"},
      {u"%INPUT_FILENAME%-%IMAGE_NUMBER%%EXT%", TOutputImageType::itPNG, "in.docx-7.png"},
      {u"../%IMAGE_NUMBER%%EXT%", TOutputImageType::itPNG, ".._7.png"},
      {u"fixed", TOutputImageType::itPNG, "fixed"},
  };
  cv.RI.InputFileName = u"/docs/in.docx";
  cv.Images.Number = 7;
  cv.Images.PartNumber = 2;
  for (const auto& p : patterns) {
    cv.Opt->CustomImageFilenamePattern = p.pattern;
    cv.Opt->OutputImageType = p.type;
    EXPECT_EQ(to_utf8(PictureFileName(cv, 7)), p.name) << to_utf8(p.pattern);
  }
  cv.Opt->CustomImageFilenames = false;

  // Names from patterns or from the document never leave their folder.
  const struct {
    std::u16string in;
    const char* out;
  } names[] = {{u"a/b.png", "a_b.png"},     {u"..\\x.png", ".._x.png"}, {u"../../etc", ".._.._etc"},
               {u"..", "fallback"},          {u".", "fallback"},         {u"", "fallback"},
               {std::u16string(u"a\0b", 3), "a_b"}, {u"caf\u00e9 1.png", "caf\xC3\xA9 1.png"}};
  for (const auto& n : names) EXPECT_EQ(to_utf8(ConfinedFileName(n.in, u"fallback")), n.out);
}

// Each picture gets a file of its own with the default custom pattern.
TEST(Pictures, CustomNamesKeepEveryPicture) {
  test::DocumentConversion d(PictureSpec(para(kPicture) + para(kPicture)));
  TOpt o;
  o.CustomImageFilenames = true;
  ASSERT_EQ(d.Run(o), 0);
  const auto images = d.Images();
  ASSERT_EQ(images.size(), 2u);
  EXPECT_NE(images[0].find("src=\"input/img1.png\""), std::string::npos) << images[0];
  EXPECT_NE(images[1].find("src=\"input/img2.png\""), std::string::npos) << images[1];
  EXPECT_TRUE(fs::exists(d.ImagesFolder() / "img1.png"));
  EXPECT_TRUE(fs::exists(d.ImagesFolder() / "img2.png"));
}

TEST(Pictures, InlinePictureBecomesAFileAndAnImgElement) {
  test::DocumentConversion d(PictureSpec(para(run("before ") + kPicture + run(" after"))));
  ASSERT_EQ(d.Run(), 0);
  ASSERT_EQ(d.Images().size(), 1u);
  EXPECT_EQ(d.Images()[0], "<img alt=\"\" border=\"0\" width=\"40\" height=\"20\" src=\"input/img1.png\">");
  EXPECT_NE(d.Html().find("<p>before <img"), std::string::npos);
  const std::string file = ReadAll(d.ImagesFolder() / "img1.png");
  EXPECT_EQ(images::SniffPicture(file), PictureKind::Png);
  EXPECT_EQ(d.stat().ImagesCount, 1);
  EXPECT_EQ(d.stat().ImagesErrorsCount, 0);
  ASSERT_EQ(d.stat().SavedImages2.Count(), 1u);
  const TImageFileInfo* info = d.stat().SavedImages2.At(0);
  EXPECT_EQ(info->Width, 40);
  EXPECT_EQ(info->Height, 20);
  EXPECT_EQ(info->ImageFormat, TOutputImageType::itPNG);
  EXPECT_EQ(info->Filesize, static_cast<std::int64_t>(file.size()));
}

TEST(Pictures, FailureMatrixEndsInErrorImagesAndTheConversionGoesOn) {
  std::string beyondCaps = kPng;
  beyondCaps[16] = 0, beyondCaps[17] = 0, beyondCaps[18] = 0x75, beyondCaps[19] = 0x30;  // 30,000 wide
  std::string brokenEmf = test::EmfRectangle(0).substr(0, 100) + std::string(3000, '\xFF');
  const struct {
    const char* what;
    std::string picture;  // the first picture's run
    std::string media;    // its medium
    test::DocxRel rel;
  } rows[] = {
      {"missing media part", test::PictureRun("rIdGone", 30, 15), kPng, {"rIdGone", "image", "media/none.png", false}},
      {"garbage image data", test::PictureRun("rIdBad", 30, 15), kPng, {"rIdBad", "image", "media/bad.png", false}},
      {"link-only picture",
       "<w:r><w:drawing><wp:inline><wp:extent cx=\"381000\" cy=\"190500\"/><wp:docPr id=\"1\" name=\"p\"/><a:graphic>"
       "<a:graphicData><pic:pic><pic:blipFill><a:blip r:link=\"rIdLink\"/></pic:blipFill></pic:pic></a:graphicData>"
       "</a:graphic></wp:inline></w:drawing></w:r>",
       kPng,
       {"rIdLink", "image", "http://example.com/a.png", true}},
      {"unrenderable metafile", test::PictureRun("rIdBad", 30, 15), kPng, {"rIdBad", "image", "media/bad.emf", false}},
      {"zero-sized picture", test::PictureRun("rIdPic", 0, 0), kPng, {}},
      {"header beyond the caps", test::PictureRun("rIdBad", 30, 15), kPng, {"rIdBad", "image", "media/big.png", false}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    test::DocxSpec spec;
    if (!r.rel.id.empty()) spec.rels.push_back(r.rel);
    spec.parts.push_back({"word/media/bad.png", "this is no picture at all"});
    spec.parts.push_back({"word/media/bad.emf", brokenEmf});
    spec.parts.push_back({"word/media/big.png", beyondCaps});
    test::DocumentConversion d(PictureSpec(para(r.picture) + para(kPicture), r.media, spec));
    ASSERT_EQ(d.Run(), 0);
    const auto imgs = d.Images();
    ASSERT_EQ(imgs.size(), 2u);
    EXPECT_EQ(imgs[0], "<img alt=\"\" border=\"0\" width=\"0\" height=\"0\" class=\"_errimg\" src=\"" + kEmptyGif + "\">");
    // A picture that failed keeps its number: the next one is still the second.
    EXPECT_NE(imgs[1].find("src=\"input/img2.png\""), std::string::npos) << imgs[1];
    EXPECT_EQ(d.stat().ImagesErrorsCount, 1);
    bool reported = false;
    for (std::size_t i = 0; i < d.stat().ErrorMessages.Count(); ++i)
      reported = reported || to_utf8(d.stat().ErrorMessages.At(i)->ShortDescription).find("Picture #1") == 0;
    EXPECT_TRUE(reported);
    EXPECT_NE(d.Html().find("errimg{border:red"), std::string::npos) << "the style sheet marks the class";
  }
}

TEST(Pictures, WithoutThePictureLibraryEveryPictureIsAnErrorImageThatSaysSo) {
  const images::GdLibrary missing("libbrv-no-such-picture-library.so.0");
  test::DocxSpec spec;
  spec.rels.push_back({"rIdEmf", "image", "media/image2.emf", false});
  spec.parts.push_back({"word/media/image2.emf", test::EmfRectangle(0xCC3300)});
  for (const bool throughWebPage : {false, true}) {
    SCOPED_TRACE(throughWebPage ? "through a web page" : "directly");
    TOpt options;
    options.AlternativeImageSavingMethod = throughWebPage;
    test::DocumentConversion d(
        PictureSpec(para(kPicture) + para(test::PictureRun("rIdEmf", 30, 15)) + para(run("the text goes on")), kPng,
                    spec));
    auto renderer = std::make_unique<images::LocalRenderer>(std::string(), SandboxLimits(), &missing);
    ASSERT_EQ(d.Run(options, DrawnBy(std::move(renderer))), 0);
    const auto imgs = d.Images();
    ASSERT_EQ(imgs.size(), 2u);
    for (const auto& img : imgs) EXPECT_NE(img.find("class=\"_errimg\""), std::string::npos) << img;
    EXPECT_NE(d.Html().find("the text goes on"), std::string::npos);
    EXPECT_EQ(d.stat().ImagesErrorsCount, 2);
    int saying = 0;
    for (std::size_t i = 0; i < d.stat().ErrorMessages.Count(); ++i) {
      const std::string text = to_utf8(d.stat().ErrorMessages.At(i)->ShortDescription);
      if (text.find("the picture library could not be loaded") != std::string::npos &&
          text.find("libbrv-no-such-picture-library.so.0") != std::string::npos)
        ++saying;
    }
    EXPECT_EQ(saying, 2);
  }
}

TEST(Pictures, LinkedPicturesAreReadOnlyFromTheDocumentsFolder) {
  const std::string linked =
      "<w:r><w:drawing><wp:inline><wp:extent cx=\"381000\" cy=\"190500\"/><wp:docPr id=\"1\" name=\"p\"/><a:graphic>"
      "<a:graphicData><pic:pic><pic:blipFill><a:blip r:link=\"rIdLink\"/></pic:blipFill></pic:pic></a:graphicData>"
      "</a:graphic></wp:inline></w:drawing></w:r>";
  const struct {
    std::string target;
    bool read;
  } rows[] = {{"pics/linked%20one.png", true}, {"../outside.png", false}, {"/tmp/outside.png", false},
              {"file:///tmp/outside.png", false}, {"pics/missing.png", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.target);
    test::DocxSpec spec;
    spec.rels.push_back({"rIdLink", "image", r.target, true});
    test::DocumentConversion d(PictureSpec(para(linked), "", spec));
    fs::create_directories(d.dir / "pics");
    std::ofstream(d.dir / "pics" / "linked one.png", std::ios::binary) << kPng;
    std::ofstream(d.dir.parent_path() / "outside.png", std::ios::binary) << kPng;
    ASSERT_EQ(d.Run(), 0);
    const std::string img = d.Images().at(0);
    EXPECT_EQ(img.find("src=\"input/img1.png\"") != std::string::npos, r.read) << img;
    fs::remove(d.dir.parent_path() / "outside.png");
  }
}

// Pictures shown by INCLUDEPICTURE fields: one linked to a local file that is gone is
// left out with a report and uses no number; a web link is not tested.
TEST(Pictures, IncludePictureFieldsAreCheckedFirst) {
  Conversion cv;
  const auto field = [](const std::string& target) {
    return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> INCLUDEPICTURE \"" +
           target + "\" \\* MERGEFORMATINET </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
           kPicture + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
  };
  test::DocumentConversion d(
      PictureSpec(para(field("C:\\\\pics\\\\gone.png") + run(" and ") + field("http://example.com/p.png"))));
  ASSERT_EQ(d.RunOn(cv, TOpt()), 0);
  ASSERT_EQ(d.Images().size(), 1u);
  EXPECT_NE(d.Images()[0].find("src=\"input/img1.png\""), std::string::npos) << d.Images()[0];
  EXPECT_TRUE(fs::exists(d.ImagesFolder() / "img1.png"));
  EXPECT_EQ(cv.Images.Number, 1);
  ASSERT_EQ(d.stat().ErrorMessages.Count(), 1u);
  EXPECT_NE(to_utf8(d.stat().ErrorMessages.At(0)->ShortDescription).find("gone.png"), std::string::npos);
}

// INCLUDEPICTURE fields with no result at all (begin, code, end), as mail-merge templates
// leave them: nothing is fetched, so each is the picture of a link that is not read, or
// a missing local file's report; the paragraph around it and the pictures after it stay.
TEST(Pictures, IncludePictureFieldsWithoutAResult) {
  const struct {
    const char* code;
    bool element;       // an error picture is written (it uses number 1)
    const char* named;  // in the report
  } rows[] = {
      {"INCLUDEPICTURE \"http://example.com/logo.png\" \\* MERGEFORMATINET", true, "http://example.com/logo.png"},
      {"INCLUDEPICTURE \\d \"https://example.com/a.png\"", true, "https://example.com/a.png"},
      {"INCLUDEPICTURE \"C:\\\\pics\\\\gone.png\"", false, "gone.png"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.code);
    const std::string field = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> " +
                              std::string(r.code) + " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    test::DocumentConversion d(PictureSpec(para(run("Logo:") + field + run("end")) + para(kPicture)));
    ASSERT_EQ(d.Run(), 0);
    EXPECT_NE(d.Body().find("Logo:"), std::string::npos);
    EXPECT_NE(d.Body().find("end"), std::string::npos);
    const auto imgs = d.Images();
    ASSERT_EQ(imgs.size(), r.element ? 2u : 1u);
    if (r.element) {
      EXPECT_NE(imgs[0].find("class=\"_errimg\""), std::string::npos) << imgs[0];
    }
    EXPECT_NE(imgs.back().find(r.element ? "src=\"input/img2.png\"" : "src=\"input/img1.png\""), std::string::npos)
        << imgs.back();
    EXPECT_EQ(d.stat().ImagesErrorsCount, r.element ? 1 : 0);
    const auto reports = d.last.Reports();
    EXPECT_TRUE(std::any_of(reports.begin(), reports.end(),
                            [&](const std::u16string& t) { return to_utf8(t).find(r.named) != std::string::npos; }));
  }
}

TEST(Pictures, AltTextSourcesInOrder) {
  using A = TAltText;
  const struct {
    const char* what;
    A first, second;
    bool setAlt;
    const char* alt;  // nullptr: no alt attribute
    int missing;
  } rows[] = {
      {"empty", A::atEmpty, A::atEmpty, true, "", 0},
      {"Word's alternative text, escaped", A::atAlternativeText, A::atEmpty, true, "Tom &amp; Jerry", 0},
      {"no caption, then the alternative text", A::atImageCaption, A::atAlternativeText, true, "Tom &amp; Jerry", 1},
      {"no caption and nothing else", A::atImageCaption, A::atEmpty, true, "", 1},
      {"the file name", A::atImageFilename, A::atEmpty, true, "img1.png", 0},
      {"the document title, escaped", A::atDocTitle, A::atEmpty, true, "Sales &lt;2026&gt;", 0},
      {"no alt attribute, no sources asked", A::atImageCaption, A::atEmpty, false, nullptr, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    test::DocxSpec spec;
    spec.core_props = "<dc:title>Sales &lt;2026&gt;</dc:title>";
    test::DocumentConversion d(
        PictureSpec(para(test::PictureRun("rIdPic", 30, 15, "Tom &amp; Jerry")) + para(run("no caption")), kPng, spec));
    TOpt o;
    o.UseAltText = r.first;
    o.UseAltText2 = r.second;
    o.SetImgAlt = r.setAlt;
    ASSERT_EQ(d.Run(o), 0);
    const std::string img = d.Images().at(0);
    if (r.alt)
      EXPECT_EQ(img.substr(0, img.find(" border")), "<img alt=\"" + std::string(r.alt) + "\"");
    else
      EXPECT_EQ(img.find("alt="), std::string::npos) << img;
    EXPECT_EQ(d.stat().MissingAlts, r.missing);
  }
}

TEST(Pictures, CaptionRulesGiveTheAltText) {
  test::DocumentConversion d(PictureSpec(para(kPicture) + para(run("Figure 1: Sales"), "<w:jc w:val=\"center\"/>")));
  TOpt o;
  o.UseAltText = TAltText::atImageCaption;
  auto rule = std::make_unique<TParagraphTextMatchingCriteria>();
  rule->SetCriteria(u"caption", u"Figure.*", true, 1u << static_cast<unsigned>(TAlignment::taCenter),
                    TBoldness::bdNonBold, TItalicness::iAnyItalic, TUnderliness::uAnyUnderlined, 0);
  rule->SetMatchingPattern(u"Figure.*");
  rule->BeforeAfterDescription = 1u << static_cast<unsigned>(TBeforeAfterDescription::baParagraphAfter);
  o.AltSearchPatterns.Add(std::move(rule));
  ASSERT_EQ(d.Run(o), 0);
  EXPECT_EQ(d.Images().at(0).substr(0, 30), "<img alt=\"Figure 1: Sales\" bor");
  EXPECT_EQ(d.stat().MissingAlts, 0);
}

TEST(Pictures, SizeTypeAndElementOptions) {
  const struct {
    const char* what;
    std::function<void(TOpt&)> set;
    const char* img;
    const char* file;  // the file written, with its magic bytes
    PictureKind kind;
  } rows[] = {
      {"half size", [](TOpt& o) { o.ResizeImages = true; o.ImagesScalingMethod = TImagesScalingMethod::imsCustom;
                                  o.ScalingValue = 50; },
       "<img alt=\"\" border=\"0\" width=\"20\" height=\"10\" src=\"input/img1.png\">", "img1.png", PictureKind::Png},
      {"twice Word's size", [](TOpt& o) { o.ResizeImages = true; o.ImagesScalingMethod = TImagesScalingMethod::imsCustom;
                                          o.ScalingValue = 200; o.ScaleRelativeToWordSize = true; },
       "<img alt=\"\" border=\"0\" width=\"80\" height=\"40\" src=\"input/img1.png\">", "img1.png", PictureKind::Png},
      {"GIF", [](TOpt& o) { o.OutputImageType = TOutputImageType::itGIF; },
       "<img alt=\"\" border=\"0\" width=\"40\" height=\"20\" src=\"input/img1.gif\">", "img1.gif", PictureKind::Gif},
      {"JPEG", [](TOpt& o) { o.OutputImageType = TOutputImageType::itJPEG; o.JPEGQuality = 20; },
       "<img alt=\"\" border=\"0\" width=\"40\" height=\"20\" src=\"input/img1.jpeg\">", "img1.jpeg",
       PictureKind::Jpeg},
      {"no size, no border, no alt", [](TOpt& o) { o.UseImgWidthHeight = false; o.SetImgBorder = false;
                                                   o.SetImgAlt = false; },
       "<img src=\"input/img1.png\">", "img1.png", PictureKind::Png},
      {"size from Word", [](TOpt& o) { o.ResizeImages = true; o.ImagesScalingMethod = TImagesScalingMethod::imsCustom;
                                       o.ScalingValue = 50; o.GetImageSizeFromWord = true; },
       "<img alt=\"\" border=\"0\" width=\"40\" height=\"20\" src=\"input/img1.png\">", "img1.png", PictureKind::Png},
      {"XHTML", [](TOpt& o) { o.OutputFormat = TOutputFormat::ofXML10; },
       "<img alt=\"\" border=\"0\" width=\"40\" height=\"20\" src=\"input/img1.png\"/>", "img1.png", PictureKind::Png},
      {"the web-page route at 120 pixels per inch", [](TOpt& o) { o.AlternativeImageSavingMethod = true; },
       "<img alt=\"\" border=\"0\" width=\"50\" height=\"25\" src=\"input/img1.png\">", "img1.png", PictureKind::Png},
      {"a separate folder", [](TOpt& o) { o.SeparateImagesFolder = true; o.ImagesFolder = u"pics"; },
       "<img alt=\"\" border=\"0\" width=\"40\" height=\"20\" src=\"pics/input_img1.png\">", "pics/input_img1.png",
       PictureKind::Png},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    test::DocumentConversion d(PictureSpec(para(kPicture)));
    TOpt o;
    r.set(o);
    ASSERT_EQ(d.Run(o), 0);
    ASSERT_EQ(d.Images().size(), 1u);
    EXPECT_EQ(d.Images()[0], r.img);
    const fs::path folder = std::string(r.file).find('/') == std::string::npos ? d.ImagesFolder() : d.dir;
    EXPECT_EQ(images::SniffPicture(ReadAll(folder / r.file)), r.kind);
  }
  test::DocumentConversion d(PictureSpec(para(kPicture)));
  TOpt o;
  o.InsertBrAroundImgTag = true;
  ASSERT_EQ(d.Run(o), 0);
  EXPECT_NE(d.Html().find("<br><img alt=\"\" border=\"0\" width=\"40\" height=\"20\" src=\"input/img1.png\"><br>"),
            std::string::npos);
}

TEST(Pictures, AnEmptyImagesFolderNameIsTheResultsOwnFolderAndNoReasonToAsk) {
  // The output folder always exists: only the result file itself is something to replace.
  test::DocumentConversion d(PictureSpec(para(kPicture)));
  TOpt o;
  o.SeparateImagesFolder = true;
  o.ImagesFolder = u"";
  o.ConfirmationLevel = TConfirmationLevel::clSkipExisting;
  ASSERT_EQ(d.Run(o), 0);
  ASSERT_EQ(d.Images().size(), 1u);
  EXPECT_EQ(d.Images()[0], "<img alt=\"\" border=\"0\" width=\"40\" height=\"20\" src=\"input_img1.png\">");
  EXPECT_TRUE(fs::is_regular_file(d.dir / "input_img1.png"));
  EXPECT_THROW(d.Run(o), EOutputFilesAlreadyExist);
}

TEST(Pictures, ScaledInWordBeforeTheCopy) {
  // Shown at 60 x 30 points with a crop; reset to its own size, uncropped, before the copy.
  test::DocumentConversion d(PictureSpec(para(test::PictureRun("rIdPic", 60, 30, "", "<a:srcRect l=\"25000\"/>"))));
  TOpt o;
  o.ScaleImagesBefore = true;
  o.ScalingValueBefore = 100;
  ASSERT_EQ(d.Run(o), 0);
  EXPECT_EQ(d.Images().at(0), "<img alt=\"\" border=\"0\" width=\"40\" height=\"20\" src=\"input/img1.png\">");
}

TEST(Pictures, TheClipboardIsPutBackOrEmptied) {
  for (const bool dontPreserve : {false, true}) {
    test::DocumentConversion d(PictureSpec(para(kPicture)));
    d.app.clipboard().SetUnicodeText(u"the user's text");
    TOpt o;
    o.DontPreserveClipboard = dontPreserve;
    ASSERT_EQ(d.Run(o), 0);
    EXPECT_EQ(to_utf8(d.app.clipboard().UnicodeText()), dontPreserve ? "" : "the user's text");
    EXPECT_EQ(d.app.clipboard().Formats().size(), dontPreserve ? 0u : 1u);
  }
}

TEST(Pictures, PicturesOfHeadersAndNotes) {
  // The main text has no picture: the folder is still made for the header's and the note's.
  test::DocxSpec spec;
  spec.add_header("rIdHdr", "header1.xml", para(kPicture));
  spec.footnotes = "<w:footnote w:id=\"1\">" + para(run("note ") + kPicture) + "</w:footnote>";
  spec.parts.push_back({"word/_rels/header1.xml.rels",
                        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                        "relationships\"><Relationship Id=\"rIdPic\" Type=\"http://schemas.openxmlformats.org/"
                        "officeDocument/2006/relationships/image\" Target=\"media/image1.png\"/></Relationships>"});
  spec.parts.push_back({"word/_rels/footnotes.xml.rels",
                        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                        "relationships\"><Relationship Id=\"rIdPic\" Type=\"http://schemas.openxmlformats.org/"
                        "officeDocument/2006/relationships/image\" Target=\"media/image1.png\"/></Relationships>"});
  test::DocumentConversion d(
      PictureSpec(para(run("text") + "<w:r><w:footnoteReference w:id=\"1\"/></w:r>") +
                      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHdr\"/></w:sectPr>",
                  kPng, spec));
  ASSERT_EQ(d.Run(), 0);
  const auto imgs = d.Images();
  ASSERT_EQ(imgs.size(), 2u) << d.Html();
  EXPECT_NE(imgs[0].find("src=\"input/img1.png\""), std::string::npos);
  EXPECT_NE(imgs[1].find("src=\"input/img2.png\""), std::string::npos);
  EXPECT_TRUE(fs::exists(d.ImagesFolder() / "img2.png"));
}

TEST(Pictures, AFloatingPictureMadeInlineGivesTheSameImg) {
  const std::string floating =
      "<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\" simplePos=\"0\" "
      "relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
      "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset>"
      "</wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
      "<wp:extent cx=\"381000\" cy=\"190500\"/><wp:wrapSquare wrapText=\"bothSides\"/>"
      "<wp:docPr id=\"1\" name=\"Picture 1\" descr=\"logo\"/><a:graphic><a:graphicData><pic:pic><pic:blipFill>"
      "<a:blip r:embed=\"rIdPic\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:anchor></w:drawing>"
      "</w:r>";
  TOpt o;
  o.UseAltText = TAltText::atAlternativeText;
  test::DocumentConversion inlined(PictureSpec(para(run("x") + test::PictureRun("rIdPic", 30, 15, "logo"))));
  ASSERT_EQ(inlined.Run(o), 0);
  test::DocumentConversion anchored(PictureSpec(para(run("x") + floating)));
  anchored.doc->Shapes()->Item(1)->ConvertToInlineShape();
  ASSERT_EQ(anchored.Run(o), 0);
  ASSERT_EQ(anchored.Images().size(), 1u);
  EXPECT_EQ(anchored.Images(), inlined.Images());
}

TEST(Pictures, AnInlineTextBoxShowsThePictureInIt) {
  test::DocumentConversion d(PictureSpec(
      para("<w:r><w:pict><v:shape id=\"box\" style=\"width:200pt;height:100pt\"><v:textbox><w:txbxContent>" +
           para(kPicture) + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>")));
  ASSERT_EQ(d.Run(), 0);
  EXPECT_EQ(d.Images().at(0), "<img alt=\"\" border=\"0\" width=\"40\" height=\"20\" src=\"input/img1.png\">");
}

TEST(Pictures, MetafilesAreDrawnAtTheirDisplayedSize) {
  if (images::FindRendererProgram().empty()) GTEST_SKIP() << "brenvolta-render is not built";
  test::DocxSpec spec;
  spec.rels.push_back({"rIdEmf", "image", "media/image2.emf", false});
  spec.parts.push_back({"word/media/image2.emf", test::EmfRectangle(0xCC3300)});
  test::DocumentConversion d(PictureSpec(para(test::PictureRun("rIdEmf", 75, 37.5)), kPng, spec));
  ASSERT_EQ(d.Run(), 0);
  EXPECT_EQ(d.Images().at(0), "<img alt=\"\" border=\"0\" width=\"100\" height=\"50\" src=\"input/img1.png\">");
  const auto drawn = images::DecodeRaster(ReadAll(d.ImagesFolder() / "img1.png"), PictureKind::Png);
  ASSERT_TRUE(drawn.ok());
  EXPECT_EQ(drawn.image.Pixel(50, 25) & 0xFFFFFF, 0xCC3300u);
}

// An ISO Strict document: Strict namespaces and relationship types, and media parts named
// .bin whose types [Content_Types].xml gives, by the extension's Default or an Override.
TEST(Pictures, PicturesOfStrictDocumentsAreRead) {
  test::DocxSpec spec;
  spec.strict = true;
  spec.content_types = "<Default Extension=\"bin\" ContentType=\"image/png\"/>"
                       "<Default Extension=\"emf\" ContentType=\"image/x-emf\"/>"
                       "<Override PartName=\"/word/media/image4.bin\" ContentType=\"image/x-wmf\"/>";
  test::AddMedia(spec, "rId8", "image1.bin", kPng);
  test::AddMedia(spec, "rId9", "image4.bin", test::WmfRectangle(0xCC3300));
  test::AddMedia(spec, "rId10", "image2.emf", test::EmfRectangle(0x00CC00));
  spec.body = para(test::PictureRun("rId8", 30, 15) + test::PictureRun("rId9", 75, 37.5) +
                   test::PictureRun("rId10", 75, 37.5));
  test::DocumentConversion d(spec);
  auto shapes = d.doc->InlineShapes();
  ASSERT_EQ(shapes->Count(), 3);
  EXPECT_EQ(shapes->Item(2)->Type(), word::wd::wdInlineShapePicture);
  EXPECT_FLOAT_EQ(shapes->Item(2)->Width(), 75.f);
  ASSERT_EQ(d.Run(), 0);
  const auto imgs = d.Images();
  ASSERT_EQ(imgs.size(), 3u);
  EXPECT_EQ(imgs[0], "<img alt=\"\" border=\"0\" width=\"40\" height=\"20\" src=\"input/img1.png\">");
  if (images::FindRendererProgram().empty()) GTEST_SKIP() << "brenvolta-render is not built";
  const struct {
    int number;
    std::uint32_t rgb;
  } drawn[] = {{2, 0xCC3300}, {3, 0x00CC00}};
  for (const auto& p : drawn) {
    SCOPED_TRACE(p.number);
    EXPECT_NE(imgs[p.number - 1].find("width=\"100\" height=\"50\" src="), std::string::npos) << imgs[p.number - 1];
    const auto picture = images::DecodeRaster(
        ReadAll(d.ImagesFolder() / ("img" + std::to_string(p.number) + ".png")), PictureKind::Png);
    ASSERT_TRUE(picture.ok());
    EXPECT_EQ(picture.image.Pixel(50, 25) & 0xFFFFFF, p.rgb);
  }
}

// Two forms other writers use for a Strict document's pictures: a document part whose root
// binds the default namespace to the main part and whose drawings bind it again to
// DrawingML's, and VML pictures that name their part by o:relid instead of r:id. Either
// way every picture is read from its .bin part.
TEST(Pictures, PicturesOfOtherWritersStrictDocumentsAreRead) {
  const std::string extent = "cx=\"952500\" cy=\"476250\"";  // 75 x 37.5 points
  const auto drawing = [&](const std::string& rid) {
    return "<r><drawing><wp:inline><wp:extent " + extent + "/><wp:docPr id=\"1\" name=\"p\"/>"
           "<graphic xmlns=\"http://purl.oclc.org/ooxml/drawingml/main\">"
           "<graphicData uri=\"http://purl.oclc.org/ooxml/drawingml/picture\">"
           "<pic xmlns=\"http://purl.oclc.org/ooxml/drawingml/picture\"><nvPicPr><cNvPr id=\"1\" name=\"p\"/>"
           "<cNvPicPr/></nvPicPr><blipFill><blip xmlns=\"http://purl.oclc.org/ooxml/drawingml/main\" r:embed=\"" +
           rid + "\"/><stretch xmlns=\"http://purl.oclc.org/ooxml/drawingml/main\"><fillRect/></stretch></blipFill>"
           "<spPr><xfrm xmlns=\"http://purl.oclc.org/ooxml/drawingml/main\"><off x=\"0\" y=\"0\"/><ext " + extent +
           "/></xfrm></spPr></pic></graphicData></graphic></wp:inline></drawing></r>";
  };
  const std::string defaultNamespaces =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<document xmlns=\"http://purl.oclc.org/ooxml/wordprocessingml/main\" "
      "xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\" "
      "xmlns:r=\"http://purl.oclc.org/ooxml/officeDocument/relationships\" "
      "xmlns:wp=\"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing\" w:conformance=\"strict\"><body><p>" +
      drawing("rId8") + drawing("rId9") + "</p><sectPr/></body></document>";
  const auto vml = [](const std::string& rid) {
    return "<w:r><w:pict><v:shape style=\"width:75pt;height:37.5pt\"><v:imagedata o:relid=\"" + rid +
           "\" o:title=\"\"/></v:shape></w:pict></w:r>";
  };
  const struct {
    const char* form;
    std::string document, body;
  } forms[] = {
      {"default namespace bound again in each drawing", defaultNamespaces, ""},
      {"VML pictures named by o:relid", "", para(vml("rId8") + vml("rId9"))},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.form);
    test::DocxSpec spec;
    spec.strict = true;
    spec.content_types = "<Default Extension=\"bin\" ContentType=\"image/png\"/>"
                         "<Override PartName=\"/word/media/image4.bin\" ContentType=\"image/x-wmf\"/>";
    test::AddMedia(spec, "rId8", "image1.bin", kPng);
    test::AddMedia(spec, "rId9", "image4.bin", test::WmfRectangle(0xCC3300));
    spec.body = f.body;
    if (!f.document.empty()) spec.parts.push_back({"word/document.xml", f.document});
    test::DocumentConversion d(spec);
    ASSERT_EQ(d.Run(), 0);
    const auto imgs = d.Images();
    ASSERT_EQ(imgs.size(), 2u);
    for (const auto& img : imgs) EXPECT_EQ(img.find("_errimg"), std::string::npos) << img;
    EXPECT_NE(imgs[1].find("width=\"100\" height=\"50\" src=\"input/img2.png\""), std::string::npos) << imgs[1];
    if (images::FindRendererProgram().empty()) continue;  // the metafile is not drawn without it
    const auto picture = images::DecodeRaster(ReadAll(d.ImagesFolder() / "img2.png"), PictureKind::Png);
    EXPECT_TRUE(picture.ok());
    if (picture.ok()) {
      EXPECT_EQ(picture.image.Pixel(50, 25) & 0xFFFFFF, 0xCC3300u);
    }
  }
}

// --- Drawings without a picture of their own: groups, shapes, charts, WordArt -----------

std::string Emu(double pt) { return std::to_string(static_cast<long long>(std::llround(pt * 12700))); }

// An inline drawing of W x H points whose graphic data is Graphic.
std::string DrawingRun(double w, double h, const std::string& graphic) {
  return "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + Emu(w) + "\" cy=\"" + Emu(h) +
         "\"/><wp:docPr id=\"7\" name=\"drawing\"/><a:graphic><a:graphicData>" + graphic +
         "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

std::string Xfrm(double x, double y, double w, double h) {
  return "<a:xfrm><a:off x=\"" + Emu(x) + "\" y=\"" + Emu(y) + "\"/><a:ext cx=\"" + Emu(w) + "\" cy=\"" + Emu(h) +
         "\"/></a:xfrm>";
}

std::string ShapeXml(const std::string& prst, double w, double h, const std::string& text = "",
                     const std::string& bodyPr = "<wps:bodyPr/>") {
  return "<wps:wsp><wps:cNvSpPr/><wps:spPr>" + Xfrm(0, 0, w, h) + "<a:prstGeom prst=\"" + prst +
         "\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"00AA00\"/></a:solidFill><a:ln w=\"50800\">"
         "<a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln></wps:spPr>" +
         (text.empty() ? std::string() : "<wps:txbx><w:txbxContent>" + text + "</w:txbxContent></wps:txbx>") + bodyPr +
         "</wps:wsp>";
}

TEST(Drawings, AGroupOfPicturesIsDrawnAtItsExtent) {
  SKIP_WITHOUT_RENDERER();
  test::DocxSpec spec;
  test::AddMedia(spec, "rIdRed", "red.png", test::RasterFile(PictureKind::Png, 10, 10, 0xFF0000));
  test::AddMedia(spec, "rIdBlue", "blue.jpeg", test::RasterFile(PictureKind::Jpeg, 20, 10, 0x0000FF));
  test::AddMedia(spec, "rIdGreen", "green.emf", test::EmfRectangle(0x00CC00));
  const auto pic = [](const std::string& rid, double x, double y, const std::string& crop) {
    return "<pic:pic><pic:blipFill><a:blip r:embed=\"" + rid + "\"/>" + crop + "</pic:blipFill><pic:spPr>" +
           Xfrm(x, y, 100, 100) + "</pic:spPr></pic:pic>";
  };
  // The children's space is twice the extent: every member is drawn at half its size.
  const std::string group = "<wpg:wgp><wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + Emu(200) +
                            "\" cy=\"" + Emu(100) + "\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"" + Emu(400) +
                            "\" cy=\"" + Emu(200) + "\"/></a:xfrm></wpg:grpSpPr>" + pic("rIdRed", 0, 0, "") +
                            pic("rIdBlue", 200, 0, "<a:srcRect l=\"50000\"/>") + pic("rIdGreen", 0, 100, "") +
                            "</wpg:wgp>";
  const Drawn d = DrawOne(DrawingRun(200, 100, group), spec);
  EXPECT_EQ(d.img, "<img alt=\"\" border=\"0\" width=\"267\" height=\"133\" src=\"input/img1.png\">") << d.reason;
  ASSERT_TRUE(d.picture.ok());
  EXPECT_EQ(Rgb(d.picture, 30, 30), 0xFF0000u);
  EXPECT_LT(std::abs(static_cast<int>(Rgb(d.picture, 160, 30) & 0xFF) - 0xFF), 8);
  EXPECT_EQ(Rgb(d.picture, 30, 100), 0x00CC00u) << "a metafile member";
  EXPECT_EQ(Alpha(d.picture, 160, 100), 0u) << "beside the members the picture is empty";
  EXPECT_EQ(Alpha(d.picture, 250, 30), 0u);
}

TEST(Drawings, PresetShapesShowTheirFillLineAndOutline) {
  SKIP_WITHOUT_RENDERER();
  // Fill 00AA00, line 0000FF of 4 points, in a box of 120 x 80 points (160 x 107 pixels).
  const struct {
    const char* prst;
    bool corner;  // whether the top left corner is inside the outline
  } rows[] = {
      {"rect", true},           {"roundRect", false},           {"ellipse", false},
      {"triangle", false},      {"rightArrow", false},          {"leftArrow", false},
      {"upArrow", false},       {"downArrow", false},           {"leftRightArrow", false},
      {"upDownArrow", false},   {"wedgeRectCallout", true},     {"wedgeRoundRectCallout", false},
      {"wedgeEllipseCallout", false}, {"borderCallout1", true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.prst);
    const Drawn d = DrawOne(DrawingRun(120, 80, ShapeXml(r.prst, 120, 80)));
    ASSERT_TRUE(d.picture.ok()) << d.img << d.reason;
    EXPECT_EQ(d.picture.image.Width(), 160);
    EXPECT_EQ(d.picture.image.Height(), 107);
    EXPECT_EQ(Rgb(d.picture, 80, 53), 0x00AA00u);
    if (r.corner) EXPECT_EQ(Alpha(d.picture, 1, 1), 255u);
    else EXPECT_EQ(Alpha(d.picture, 1, 1), 0u);
    EXPECT_GT(Count(d.picture, 0x0000FF), 40) << "the outline is drawn";
  }
  for (const char* line : {"line", "straightConnector1"}) {
    SCOPED_TRACE(line);
    const Drawn d = DrawOne(DrawingRun(120, 80, ShapeXml(line, 120, 80)));
    ASSERT_TRUE(d.picture.ok()) << d.reason;
    EXPECT_GT(Count(d.picture, 0x0000FF), 100);
    EXPECT_EQ(Count(d.picture, 0x00AA00), 0) << "a line has no inside";
    EXPECT_EQ(Alpha(d.picture, 150, 10), 0u);
  }
}

TEST(Drawings, ShapeTextAndWordArtAreDrawnInTheirColours) {
  SKIP_WITHOUT_RENDERER();
  const std::string text = para("<w:r><w:rPr><w:color w:val=\"CC0000\"/><w:sz w:val=\"48\"/></w:rPr><w:t>Hello there</w:t></w:r>",
                                "<w:jc w:val=\"center\"/>");
  const Drawn shape = DrawOne(DrawingRun(200, 60, ShapeXml("rect", 200, 60, text, "<wps:bodyPr anchor=\"ctr\"/>")));
  ASSERT_TRUE(shape.picture.ok()) << shape.reason;
  EXPECT_GT(Count(shape.picture, 0xCC0000), 60) << "the text";
  EXPECT_EQ(Rgb(shape.picture, 8, 8), 0x00AA00u) << "the fill around it";

  const std::string art =
      para("<w:r><w:rPr><w:b/><w:sz w:val=\"72\"/><w14:textFill><w14:solidFill><w14:srgbClr w14:val=\"FF6600\"/>"
           "</w14:solidFill></w14:textFill></w:rPr><w:t>WORD</w:t></w:r>",
           "<w:jc w:val=\"center\"/>");
  const std::string wordart = "<wps:wsp><wps:cNvSpPr/><wps:spPr>" + Xfrm(0, 0, 200, 60) +
                              "<a:prstGeom prst=\"rect\"/><a:noFill/><a:ln><a:noFill/></a:ln></wps:spPr><wps:txbx>"
                              "<w:txbxContent>" + art + "</w:txbxContent></wps:txbx><wps:bodyPr wrap=\"none\" "
                              "anchor=\"ctr\"><a:prstTxWarp prst=\"textPlain\"/></wps:bodyPr></wps:wsp>";
  const Drawn dml = DrawOne(DrawingRun(200, 60, wordart));
  ASSERT_TRUE(dml.picture.ok()) << dml.reason;
  EXPECT_GT(Count(dml.picture, 0xFF6600), 200);
  EXPECT_EQ(Alpha(dml.picture, 3, 3), 0u);

  const Drawn vml = DrawOne(
      "<w:r><w:pict><v:shape type=\"#_x0000_t136\" style=\"width:150pt;height:50pt\" fillcolor=\"#3366cc\" "
      "stroked=\"f\"><v:textpath style=\"font-family:&quot;Arial Black&quot;\" string=\"ART\"/></v:shape></w:pict></w:r>");
  ASSERT_TRUE(vml.picture.ok()) << vml.reason;
  EXPECT_EQ(vml.picture.image.Width(), 200);
  EXPECT_GT(Count(vml.picture, 0x3366CC), 300);

  // Older WordArt whose picture the package lacks is drawn from its text all the same.
  for (const char* imagedata : {"<v:imagedata o:title=\"\"/>", "<v:imagedata r:id=\"rIdMissing\" o:title=\"\"/>"}) {
    SCOPED_TRACE(imagedata);
    const Drawn bare = DrawOne(
        "<w:r><w:pict><v:shape type=\"#_x0000_t136\" style=\"width:150pt;height:50pt\" fillcolor=\"#3366cc\" "
        "stroked=\"f\">" + std::string(imagedata) + "<v:textpath string=\"ART\"/></v:shape></w:pict></w:r>");
    ASSERT_TRUE(bare.picture.ok()) << bare.img << bare.reason;
    EXPECT_GT(Count(bare.picture, 0x3366CC), 300);
  }
}

// Word's default shapes take their colours from the theme through their style alone.
TEST(Drawings, StyleColouredShapesTakeTheThemesColoursAndLines) {
  SKIP_WITHOUT_RENDERER();
  test::DocxSpec spec;
  spec.rels.push_back({"rIdTheme", "theme", "theme/theme1.xml", false});
  spec.parts.push_back(
      {"word/theme/theme1.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/"
       "main\" name=\"T\"><a:themeElements><a:clrScheme name=\"C\"><a:dk1><a:sysClr val=\"windowText\" "
       "lastClr=\"000000\"/></a:dk1><a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1><a:dk2><a:srgbClr "
       "val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2><a:accent1><a:srgbClr val=\"C0504D\"/>"
       "</a:accent1><a:accent2><a:srgbClr val=\"9BBB59\"/></a:accent2><a:accent3><a:srgbClr val=\"8064A2\"/>"
       "</a:accent3><a:accent4><a:srgbClr val=\"4BACC6\"/></a:accent4><a:accent5><a:srgbClr val=\"F79646\"/>"
       "</a:accent5><a:accent6><a:srgbClr val=\"4F81BD\"/></a:accent6><a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink>"
       "<a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink></a:clrScheme><a:fontScheme name=\"F\"><a:majorFont>"
       "<a:latin typeface=\"Cambria\"/></a:majorFont><a:minorFont><a:latin typeface=\"Calibri\"/></a:minorFont>"
       "</a:fontScheme><a:fmtScheme name=\"S\"><a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
       "<a:solidFill><a:schemeClr val=\"phClr\"><a:tint val=\"50000\"/></a:schemeClr></a:solidFill><a:solidFill>"
       "<a:schemeClr val=\"phClr\"/></a:solidFill></a:fillStyleLst><a:lnStyleLst><a:ln w=\"12700\"><a:solidFill>"
       "<a:schemeClr val=\"phClr\"/></a:solidFill></a:ln><a:ln w=\"127000\"><a:solidFill><a:schemeClr val=\"phClr\"/>"
       "</a:solidFill></a:ln><a:ln w=\"38100\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
       "</a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>"
       "<a:bgFillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:bgFillStyleLst></a:fmtScheme>"
       "</a:themeElements></a:theme>"});
  const auto styled = [](const std::string& prst, const char* fill_idx) {
    return "<wps:wsp><wps:cNvSpPr/><wps:spPr>" + Xfrm(0, 0, 120, 80) + "<a:prstGeom prst=\"" + prst +
           "\"><a:avLst/></a:prstGeom></wps:spPr><wps:style><a:lnRef idx=\"2\"><a:schemeClr val=\"accent6\"/>"
           "</a:lnRef><a:fillRef idx=\"" + fill_idx + "\"><a:schemeClr val=\"accent1\"/></a:fillRef><a:effectRef "
           "idx=\"0\"><a:schemeClr val=\"accent1\"/></a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/>"
           "</a:fontRef></wps:style><wps:bodyPr anchor=\"ctr\"/></wps:wsp>";
  };
  // Fill: accent1 through the first fill style; line: accent6 of the second line style (10 points).
  const Drawn rect = DrawOne(DrawingRun(120, 80, styled("rect", "1")), spec);
  ASSERT_TRUE(rect.picture.ok()) << rect.img << rect.reason;
  EXPECT_EQ(Rgb(rect.picture, 80, 53), 0xC0504Du);
  EXPECT_EQ(Rgb(rect.picture, 4, 53), 0x4F81BDu) << "a line 10 points wide";
  EXPECT_EQ(Rgb(rect.picture, 9, 53), 0xC0504Du);
  // The second fill style lightens the colour.
  const Drawn tinted = DrawOne(DrawingRun(120, 80, styled("rect", "2")), spec);
  ASSERT_TRUE(tinted.picture.ok()) << tinted.reason;
  EXPECT_EQ(Rgb(tinted.picture, 80, 53), 0xE0A8A6u);
  for (const char* connector : {"bentConnector3", "curvedConnector3"}) {
    SCOPED_TRACE(connector);
    const Drawn line = DrawOne(DrawingRun(120, 80, styled(connector, "0")), spec);
    ASSERT_TRUE(line.picture.ok()) << line.reason;
    EXPECT_GT(Count(line.picture, 0x4F81BD), 400);
    EXPECT_EQ(Count(line.picture, 0xC0504D), 0) << "a connector has no inside";
  }
  const Drawn arrow = DrawOne(DrawingRun(120, 80, styled("rightArrow", "1")));
  ASSERT_TRUE(arrow.picture.ok()) << arrow.reason;
  EXPECT_EQ(Rgb(arrow.picture, 80, 53), 0x4472C4u) << "without a theme, Office's accent 1";
}

// Text that XML or UTF-8 cannot carry as it stands loses neither the drawing nor its other words.
TEST(Drawings, OddTextInShapesAndWordArtIsDrawn) {
  SKIP_WITHOUT_RENDERER();
  const auto vml_art = [](const std::string& text) {
    return "<w:r><w:pict><v:shape type=\"#_x0000_t136\" style=\"width:150pt;height:50pt\" fillcolor=\"#3366cc\" "
           "stroked=\"f\"><v:textpath string=\"" + text + "\"/></v:shape></w:pict></w:r>";
  };
  const struct {
    const char* name;
    std::string body;
  } rows[] = {
      {"WordArt with a lone surrogate", vml_art("A&#xD800;B")},
      {"WordArt with U+FFFF", vml_art("ART&#xFFFF;")},
      {"shape text with U+FFFE and U+FFFF",
       DrawingRun(120, 80, ShapeXml("rect", 120, 80, para(run("Odd&#xFFFE; text&#xFFFF;"))))},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const Drawn d = DrawOne(r.body);
    ASSERT_TRUE(d.picture.ok()) << d.img << d.reason;
    EXPECT_GT(Count(d.picture, r.name[0] == 's' ? 0x00AA00 : 0x3366CC), 50);
  }
}

// VML horizontal rules: a width of 0 is the column's, a narrower rule keeps its alignment.
TEST(Drawings, HorizontalRulesAreDrawnAcrossTheColumn) {
  SKIP_WITHOUT_RENDERER();
  const auto rule = [](const std::string& attributes) {
    return "<w:r><w:pict><v:rect style=\"width:0;height:3pt\" o:hr=\"t\" " + attributes +
           " stroked=\"f\"/></w:pict></w:r>";
  };
  test::DocxSpec spec;
  // A column of 400 points: 500 less margins of 50.
  const std::string sect = "<w:sectPr><w:pgSz w:w=\"10000\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1000\" "
                           "w:bottom=\"1440\" w:left=\"1000\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>"
                           "</w:sectPr>";
  test::DocumentConversion full(PictureSpec(para(rule("o:hralign=\"center\" o:hrstd=\"t\" fillcolor=\"#a0a0a0\"")) + sect));
  auto shape = full.doc->InlineShapes()->Item(1);
  EXPECT_EQ(shape->Type(), word::wd::wdInlineShapeHorizontalLine);
  EXPECT_FLOAT_EQ(shape->Width(), 400.f) << "the column's width";
  EXPECT_FLOAT_EQ(shape->Height(), 3.f);
  ASSERT_EQ(full.Run(), 0);
  ASSERT_EQ(full.Images().size(), 1u);
  EXPECT_EQ(full.stat().ErrorMessages.Count(), 0u);
  EXPECT_NE(full.Images()[0].find("width=\"533\" height=\"4\" src=\"input/img1.png\""), std::string::npos)
      << full.Images()[0];
  const auto drawn = images::DecodeRaster(ReadAll(full.ImagesFolder() / "img1.png"), PictureKind::Png);
  ASSERT_TRUE(drawn.ok());
  EXPECT_EQ(Rgb(drawn, 2, 1), 0xA0A0A0u);
  EXPECT_EQ(Rgb(drawn, 530, 2), 0xA0A0A0u);

  test::DocumentConversion half(PictureSpec(para(rule("o:hrpct=\"500\" o:hralign=\"right\"")) + sect));
  ASSERT_EQ(half.Run(), 0);
  ASSERT_EQ(half.Images().size(), 1u);
  const auto right = images::DecodeRaster(ReadAll(half.ImagesFolder() / "img1.png"), PictureKind::Png);
  ASSERT_TRUE(right.ok()) << half.Images()[0];
  EXPECT_EQ(right.image.Width(), 533);
  EXPECT_EQ(Alpha(right, 100, 1), 0u) << "the left half is empty";
  EXPECT_EQ(Rgb(right, 400, 1), 0xA0A0A0u) << "Word's grey";
}

// SmartArt is drawn from the laid-out drawing Word keeps beside the diagram's data.
TEST(Drawings, SmartArtIsDrawnFromItsDrawingPart) {
  SKIP_WITHOUT_RENDERER();
  const std::string data =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/"
      "drawingml/2006/diagram\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dgm:ptLst/>"
      "<dgm:extLst><a:ext uri=\"http://schemas.microsoft.com/office/drawing/2008/diagram\"><dsp:dataModelExt "
      "xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" relId=\"rIdDsp\" minVer=\"x\"/>"
      "</a:ext></dgm:extLst></dgm:dataModel>";
  const auto sp = [](double x, const std::string& prst, const std::string& rgb, const std::string& text) {
    const std::string box = Xfrm(x, 0, 100, 100), inner = box.substr(8, box.size() - 17);  // a:off and a:ext
    return "<dsp:sp modelId=\"{1}\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr>" +
           Xfrm(x, 0, 100, 100) + "<a:prstGeom prst=\"" + prst + "\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr "
           "val=\"" + rgb + "\"/></a:solidFill><a:ln><a:noFill/></a:ln></dsp:spPr><dsp:style><a:lnRef idx=\"2\">"
           "<a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:lnRef><a:fillRef idx=\"1\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/>"
           "</a:fillRef><a:effectRef idx=\"0\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:effectRef><a:fontRef "
           "idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef></dsp:style><dsp:txBody><a:bodyPr anchor=\"ctr\"/>"
           "<a:lstStyle/><a:p><a:pPr algn=\"ctr\"/><a:r><a:rPr lang=\"en-US\" sz=\"3600\" b=\"1\"/><a:t>" + text +
           "</a:t></a:r></a:p></dsp:txBody><dsp:txXfrm>" + inner + "</dsp:txXfrm></dsp:sp>";
  };
  std::string drawing =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><dsp:drawing xmlns:dgm=\"http://schemas.openxmlformats.org/"
      "drawingml/2006/diagram\" xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dsp:spTree><dsp:nvGrpSpPr><dsp:cNvPr "
      "id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/>" +
      sp(0, "roundRect", "CC3300", "One") + sp(150, "ellipse", "0033CC", "Two") + "</dsp:spTree></dsp:drawing>";
  const std::string relIds =
      "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" r:dm=\"rIdDm\" "
      "r:lo=\"rIdLo\" r:qs=\"rIdQs\" r:cs=\"rIdCs\"/>";
  test::DocxSpec spec;
  spec.rels.push_back({"rIdDm", "diagramData", "diagrams/data1.xml", false});
  spec.rels.push_back(
      {"rIdDsp", "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing", "diagrams/drawing1.xml", false});
  spec.parts.push_back({"word/diagrams/data1.xml", data});
  spec.parts.push_back({"word/diagrams/drawing1.xml", drawing});
  const Drawn d = DrawOne(DrawingRun(250, 100, relIds), spec);
  ASSERT_TRUE(d.picture.ok()) << d.img << d.reason;
  EXPECT_EQ(d.picture.image.Width(), 333);
  EXPECT_EQ(Rgb(d.picture, 13, 107), 0xCC3300u) << "the first shape";
  EXPECT_EQ(Rgb(d.picture, 267, 20), 0x0033CCu) << "the second, an ellipse";
  EXPECT_EQ(Alpha(d.picture, 167, 67), 0u) << "between them";
  EXPECT_EQ(Alpha(d.picture, 201, 2), 0u) << "outside the ellipse";
  EXPECT_GT(Count(d.picture, 0xFFFFFF), 40) << "their text in the style's font colour";

  // Without the drawing part there is nothing to draw, and the picture says so.
  spec.parts.pop_back();
  const Drawn bare = DrawOne(DrawingRun(250, 100, relIds), spec);
  EXPECT_NE(bare.img.find("_errimg"), std::string::npos);
  EXPECT_NE(bare.reason.find("SmartArt"), std::string::npos) << bare.reason;
}

// A drawing the renderer refuses is named in the report, with the renderer's reason.
TEST(Drawings, ARefusedDrawingIsNamedInTheReport) {
  const std::string text = para(run("Hi"));
  const std::string art = "<wps:wsp><wps:cNvSpPr/><wps:spPr>" + Xfrm(0, 0, 100, 50) + "<a:prstGeom prst=\"rect\"/>"
                          "</wps:spPr><wps:txbx><w:txbxContent>" + text + "</w:txbxContent></wps:txbx><wps:bodyPr>"
                          "<a:prstTxWarp prst=\"textPlain\"/></wps:bodyPr></wps:wsp>";
  const struct {
    std::string body;
    const char* what;
  } rows[] = {
      {DrawingRun(100, 50, ShapeXml("rect", 100, 50)), "the shape could not be drawn: fake failure"},
      {DrawingRun(100, 50, "<wpg:wgp><wpg:grpSpPr/>" + ShapeXml("rect", 100, 50) + "</wpg:wgp>"),
       "the group could not be drawn: fake failure"},
      {DrawingRun(100, 50, art), "the WordArt could not be drawn: fake failure"},
      {"<w:r><w:pict><v:shape type=\"#_x0000_t136\" style=\"width:100pt;height:50pt\"><v:textpath string=\"A\"/>"
       "</v:shape></w:pict></w:r>",
       "the WordArt could not be drawn: fake failure"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    test::DocumentConversion d(PictureSpec(para(r.body)));
    auto renderer = std::make_unique<test::FakeRenderer>();
    renderer->fail = true;
    ASSERT_EQ(d.Run(TOpt(), DrawnBy(std::move(renderer))), 0);
    std::string reasons;
    for (std::size_t i = 0; i < d.stat().ErrorMessages.Count(); ++i)
      reasons += to_utf8(d.stat().ErrorMessages.At(i)->ShortDescription);
    EXPECT_NE(reasons.find(r.what), std::string::npos) << reasons;
  }
}

std::string ChartPart(const std::string& plot, const std::string& extra = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><c:chartSpace "
         "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart>" + extra +
         "<c:plotArea>" + plot + "</c:plotArea></c:chart></c:chartSpace>";
}

// A series of Values (categories Q1, Q2...) whose c:spPr holds Look; Extra follows it.
std::string SeriesWith(int idx, const std::string& name, const std::string& look, const std::vector<double>& values,
                       const std::string& extra = "") {
  std::string s = "<c:ser><c:idx val=\"" + std::to_string(idx) + "\"/><c:tx><c:strRef><c:strCache><c:pt idx=\"0\"><c:v>" +
                  name + "</c:v></c:pt></c:strCache></c:strRef></c:tx><c:spPr>" + look + "</c:spPr>" + extra +
                  "<c:cat><c:strRef><c:strCache>";
  for (std::size_t i = 0; i < values.size(); ++i)
    s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>Q" + std::to_string(i + 1) + "</c:v></c:pt>";
  s += "</c:strCache></c:strRef></c:cat><c:val><c:numRef><c:numCache>";
  for (std::size_t i = 0; i < values.size(); ++i)
    s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + std::to_string(values[i]) + "</c:v></c:pt>";
  return s + "</c:numCache></c:numRef></c:val></c:ser>";
}

std::string Fill(const std::string& rgb) { return "<a:solidFill><a:srgbClr val=\"" + rgb + "\"/></a:solidFill>"; }
std::string Line(const std::string& rgb) { return "<a:ln w=\"28575\">" + Fill(rgb) + "</a:ln>"; }

std::string Series(int idx, const std::string& name, const std::string& rgb, const std::vector<double>& values,
                   const std::string& points = "") {
  return SeriesWith(idx, name, Fill(rgb), values, points);
}

Drawn DrawChart(const std::string& part, double w, double h) {
  test::DocxSpec spec;
  spec.rels.push_back({"rIdChart", "chart", "charts/chart1.xml", false});
  spec.parts.push_back({"word/charts/chart1.xml", part});
  return DrawOne(DrawingRun(w, h,
                            "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rIdChart\"/>"),
                 spec);
}

TEST(Drawings, ChartsAreDrawnFromTheirCachedValues) {
  SKIP_WITHOUT_RENDERER();
  const Drawn bars = DrawChart(
      ChartPart("<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                    Series(0, "North", "FF0000", {1, 2, 3}) + Series(1, "South", "0000FF", {3, 2, 1}) +
                    "</c:barChart><c:catAx/><c:valAx><c:majorGridlines/></c:valAx>",
                "<c:title><c:tx><c:rich><a:p><a:r><a:t>Sales</a:t></a:r></a:p></c:rich></c:tx></c:title>"
                "<c:autoTitleDeleted val=\"0\"/>") +
          "",
      300, 200);
  ASSERT_TRUE(bars.picture.ok()) << bars.reason;
  EXPECT_EQ(bars.picture.image.Width(), 400);
  EXPECT_GT(Count(bars.picture, 0xFF0000), 500);
  EXPECT_GT(Count(bars.picture, 0x0000FF), 500);
  // The two series hold the same values in all: about as many pixels each.
  EXPECT_NEAR(Count(bars.picture, 0xFF0000), Count(bars.picture, 0x0000FF), 300);

  const std::string slices =
      "<c:dPt><c:idx val=\"0\"/><c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr></c:dPt>"
      "<c:dPt><c:idx val=\"1\"/><c:spPr><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></c:spPr></c:dPt>";
  const Drawn pie =
      DrawChart(ChartPart("<c:pieChart><c:varyColors val=\"1\"/>" + Series(0, "Share", "00FF00", {3, 1}, slices) +
                          "</c:pieChart>"),
                150, 150);
  ASSERT_TRUE(pie.picture.ok()) << pie.reason;
  // From twelve o'clock clockwise: three quarters red, then the top left quarter blue.
  EXPECT_EQ(Rgb(pie.picture, 140, 100), 0xFF0000u);
  EXPECT_EQ(Rgb(pie.picture, 100, 140), 0xFF0000u);
  EXPECT_EQ(Rgb(pie.picture, 70, 70), 0x0000FFu);
  EXPECT_EQ(Rgb(pie.picture, 3, 3), 0xFFFFFFu) << "the chart's white ground";

  const Drawn unknown = DrawChart(ChartPart("<c:funnelChart>" + Series(0, "x", "FF0000", {1, 2}) + "</c:funnelChart>"), 100, 100);
  EXPECT_NE(unknown.img.find("_errimg"), std::string::npos);
  EXPECT_NE(unknown.reason.find("funnelChart"), std::string::npos) << unknown.reason;
}

// A scatter or bubble series of the points (Xs, Ys) with Look and a marker of its own.
std::string XySeries(int idx, const std::string& look, const std::string& marker, const std::vector<double>& xs,
                     const std::vector<double>& ys, const std::vector<double>& sizes = {}) {
  const auto cache = [](const char* tag, const std::vector<double>& v) {
    std::string c = std::string("<c:") + tag + "><c:numRef><c:numCache><c:formatCode>General</c:formatCode>";
    for (std::size_t i = 0; i < v.size(); ++i)
      c += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + std::to_string(v[i]) + "</c:v></c:pt>";
    return c + "</c:numCache></c:numRef></c:" + tag + ">";
  };
  return "<c:ser><c:idx val=\"" + std::to_string(idx) + "\"/><c:spPr>" + look + "</c:spPr>" + marker +
         cache("xVal", xs) + cache("yVal", ys) + (sizes.empty() ? "" : cache("bubbleSize", sizes)) + "</c:ser>";
}

std::string Marker(const std::string& symbol, const std::string& rgb) {
  return "<c:marker><c:symbol val=\"" + symbol + "\"/><c:size val=\"9\"/><c:spPr>" + Fill(rgb) + "</c:spPr></c:marker>";
}

std::string Slices(const std::vector<std::pair<int, std::string>>& colors) {
  std::string out;
  for (const auto& [i, rgb] : colors)
    out += "<c:dPt><c:idx val=\"" + std::to_string(i) + "\"/><c:spPr>" + Fill(rgb) + "</c:spPr></c:dPt>";
  return out;
}

// Where the pixels close to a colour are.
struct Spot {
  int n = 0;
  double cx = 0, cy = 0;         // their centre
  int top_x = 0, bottom_x = 0;   // x of the highest and of the lowest
  int left = 1 << 20, right = -1;
};

Spot Find(const images::ImageOutcome& p, std::uint32_t rgb) {
  Spot s;
  int top = 1 << 20, bottom = -1;
  for (int y = 0; y < p.image.Height(); ++y)
    for (int x = 0; x < p.image.Width(); ++x) {
      const std::uint32_t c = p.image.Pixel(x, y);
      int far = 0;
      for (int k = 0; k <= 16; k += 8) far += std::abs(static_cast<int>((c >> k) & 255) - static_cast<int>((rgb >> k) & 255));
      if ((c >> 24) < 200 || far >= 90) continue;
      ++s.n;
      s.cx += x, s.cy += y;
      if (y < top) top = y, s.top_x = x;
      if (y > bottom) bottom = y, s.bottom_x = x;
      s.left = std::min(s.left, x), s.right = std::max(s.right, x);
    }
  if (s.n) s.cx /= s.n, s.cy /= s.n;
  return s;
}

constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

TEST(Drawings, EveryChartTypeIsDrawn) {
  SKIP_WITHOUT_RENDERER();
  const std::string xy_axes = "<c:axId val=\"1\"/><c:axId val=\"2\"/>";
  const std::string axes = "<c:valAx><c:axId val=\"1\"/><c:axPos val=\"b\"/></c:valAx><c:valAx><c:axId val=\"2\"/>"
                           "<c:axPos val=\"l\"/><c:majorGridlines/></c:valAx>";
  const std::string rising = XySeries(0, Line("FF0000"), Marker("circle", "0000FF"), {1, 2, 3}, {1, 4, 9});
  const std::string unlined = XySeries(0, "<a:ln><a:noFill/></a:ln>", Marker("circle", "0000FF"), {1, 2, 3}, {1, 4, 9});
  const std::string shares = Series(0, "Share", "00FF00", {6, 2, 1, 1}, Slices({{0, "FF0000"}, {1, "00AA00"}, {2, "0000FF"}, {3, "0000FF"}}));
  const std::string stock_series = [] {
    std::string s;
    const std::vector<std::vector<double>> v = {{10, 20}, {25, 22}, {5, 8}, {20, 12}};  // open, high, low, close
    for (int k = 0; k < 4; ++k) s += SeriesWith(k, "S", "<a:ln><a:noFill/></a:ln>", v[static_cast<std::size_t>(k)]);
    return s;
  }();
  using Check = std::function<void(const images::ImageOutcome&)>;
  const struct {
    const char* name;
    std::string plot;
    Check check;
  } rows[] = {
      {"scatter with lines and markers", "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/>" + rising + xy_axes + "</c:scatterChart>" + axes,
       [](const images::ImageOutcome& p) {
         const Spot markers = Find(p, kBlue), line = Find(p, kRed);
         EXPECT_GT(markers.n, 150);
         EXPECT_GT(line.n, 30) << "the line between the markers";
         EXPECT_GT(markers.top_x, markers.bottom_x + 40) << "the points rise to the right";
       }},
      {"scatter with markers only", "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/>" + unlined + xy_axes + "</c:scatterChart>" + axes,
       [](const images::ImageOutcome& p) {
         EXPECT_GT(Find(p, kBlue).n, 150);
         EXPECT_EQ(Find(p, kRed).n, 0);
       }},
      {"bubble", "<c:bubbleChart>" + XySeries(0, Fill("FF0000"), "", {1}, {1}, {1}) + XySeries(1, Fill("0000FF"), "", {3}, {3}, {4}) +
                     xy_axes + "</c:bubbleChart>" + axes,
       [](const images::ImageOutcome& p) {
         const Spot small = Find(p, kRed), big = Find(p, kBlue);
         ASSERT_GT(small.n, 20);
         // Sizes are areas: four times the size, four times the pixels.
         EXPECT_NEAR(static_cast<double>(big.n) / small.n, 4.0, 1.2);
         EXPECT_GT(big.cx, small.cx);
         EXPECT_LT(big.cy, small.cy);
       }},
      {"filled radar", "<c:radarChart><c:radarStyle val=\"filled\"/>" + Series(0, "R", "FF0000", {4, 4, 4, 4, 4}) + "</c:radarChart>",
       [](const images::ImageOutcome& p) { EXPECT_EQ(Rgb(p, 100, 105), kRed); }},
      {"radar with markers", "<c:radarChart><c:radarStyle val=\"marker\"/>" +
                                 SeriesWith(0, "R", Line("FF0000"), {4, 2, 4, 2, 4}, Marker("square", "0000FF")) + "</c:radarChart>",
       [](const images::ImageOutcome& p) {
         EXPECT_GT(Find(p, kBlue).n, 200);
         EXPECT_GT(Find(p, kRed).n, 60);
       }},
      {"doughnut", "<c:doughnutChart><c:varyColors val=\"1\"/>" + Series(0, "D", "00FF00", {3, 1}, Slices({{0, "FF0000"}, {1, "0000FF"}})) +
                       "<c:holeSize val=\"50\"/></c:doughnutChart>",
       [](const images::ImageOutcome& p) {
         EXPECT_EQ(Rgb(p, 100, 100), 0xFFFFFFu) << "the hole";
         EXPECT_EQ(Rgb(p, 165, 100), kRed);
         EXPECT_EQ(Rgb(p, 54, 54), kBlue);
       }},
      {"pie of pie", "<c:ofPieChart><c:ofPieType val=\"pie\"/><c:varyColors val=\"1\"/>" + shares +
                         "<c:splitType val=\"pos\"/><c:splitPos val=\"2\"/><c:serLines/></c:ofPieChart>",
       [](const images::ImageOutcome& p) {
         const Spot second = Find(p, kBlue), first = Find(p, kRed);
         EXPECT_GT(second.n, 300);
         EXPECT_GT(second.left, 100) << "the last two points are drawn apart, on the right";
         EXPECT_LT(first.cx, 80);
       }},
      {"bar of pie", "<c:ofPieChart><c:ofPieType val=\"bar\"/><c:varyColors val=\"1\"/>" + shares +
                         "<c:splitType val=\"pos\"/><c:splitPos val=\"2\"/></c:ofPieChart>",
       [](const images::ImageOutcome& p) {
         const Spot bar = Find(p, kBlue);
         EXPECT_GT(bar.n, 300);
         EXPECT_GT(bar.left, 100);
         // Two equal parts of one bar, one above the other.
         EXPECT_EQ(Rgb(p, static_cast<int>(bar.cx), static_cast<int>(bar.cy) - 10), kBlue);
         EXPECT_EQ(Rgb(p, static_cast<int>(bar.cx), static_cast<int>(bar.cy) + 10), kBlue);
         EXPECT_LT(bar.right - bar.left, 50);
       }},
      {"stock with up and down bars", "<c:stockChart>" + stock_series +
                                          "<c:hiLowLines/><c:upDownBars><c:gapWidth val=\"100\"/><c:upBars><c:spPr>" + Fill("FF0000") +
                                          "</c:spPr></c:upBars><c:downBars><c:spPr>" + Fill("0000FF") +
                                          "</c:spPr></c:downBars></c:upDownBars></c:stockChart><c:catAx/><c:valAx/>",
       [](const images::ImageOutcome& p) {
         const Spot up = Find(p, kRed), down = Find(p, kBlue);
         EXPECT_GT(up.n, 300);
         EXPECT_GT(down.n, 200);
         EXPECT_LT(up.cx, down.cx) << "the first day closed up, the second down";
       }},
      {"3-D column", "<c:bar3DChart><c:barDir val=\"col\"/><c:grouping val=\"standard\"/>" + Series(0, "A", "FF0000", {1, 2, 3}) +
                         Series(1, "B", "0000FF", {3, 2, 1}) + "<c:shape val=\"box\"/></c:bar3DChart><c:catAx/><c:valAx/>",
       [](const images::ImageOutcome& p) {
         EXPECT_GT(Find(p, kRed).n, 500);
         EXPECT_NEAR(Find(p, kRed).n, Find(p, kBlue).n, 300);
       }},
      {"3-D pie", "<c:pie3DChart><c:varyColors val=\"1\"/>" + Series(0, "P", "00FF00", {3, 1}, Slices({{0, "FF0000"}, {1, "0000FF"}})) +
                      "</c:pie3DChart>",
       [](const images::ImageOutcome& p) {
         EXPECT_EQ(Rgb(p, 140, 100), kRed);
         EXPECT_EQ(Rgb(p, 70, 70), kBlue);
       }},
      {"3-D line", "<c:line3DChart><c:grouping val=\"standard\"/>" + SeriesWith(0, "L", Line("FF0000"), {1, 3, 2}) +
                       "</c:line3DChart><c:catAx/><c:valAx/>",
       [](const images::ImageOutcome& p) { EXPECT_GT(Find(p, kRed).n, 100); }},
      {"3-D area", "<c:area3DChart><c:grouping val=\"standard\"/>" + Series(0, "A", "FF0000", {1, 3, 2}) +
                       "</c:area3DChart><c:catAx/><c:valAx/>",
       [](const images::ImageOutcome& p) { EXPECT_GT(Find(p, kRed).n, 3000); }},
      {"surface", "<c:surfaceChart>" + Series(0, "A", "FF0000", {1, 1, 1}) + Series(1, "B", "0000FF", {5, 5, 5}) +
                      "</c:surfaceChart><c:catAx/><c:valAx/><c:serAx/>",
       [](const images::ImageOutcome& p) {
         // Seen from above, each value in the colour of its band.
         EXPECT_GT(Count(p, 0xED7D31), 2000);
         EXPECT_GT(Count(p, 0x70AD47), 2000);
       }},
      {"line with markers", "<c:lineChart><c:grouping val=\"standard\"/>" +
                                SeriesWith(0, "L", Line("FF0000"), {1, 3, 2}, Marker("square", "0000FF")) +
                                "<c:marker val=\"1\"/></c:lineChart><c:catAx/><c:valAx/>",
       [](const images::ImageOutcome& p) {
         EXPECT_GT(Find(p, kBlue).n, 200);
         EXPECT_GT(Find(p, kRed).n, 60);
       }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const Drawn d = DrawChart(ChartPart(r.plot), 150, 150);
    ASSERT_TRUE(d.picture.ok()) << d.img << " " << d.reason;
    EXPECT_EQ(d.picture.image.Width(), 200);
    r.check(d.picture);
  }
}

// The scene of a chart of W x H points, as Range.Copy hands it over.
std::string ChartScene(const std::string& part, double w = 300, double h = 200) {
  test::DocxSpec spec;
  spec.rels.push_back({"rIdChart", "chart", "charts/chart1.xml", false});
  spec.parts.push_back({"word/charts/chart1.xml", part});
  test::DocumentConversion d(PictureSpec(
      para(DrawingRun(w, h,
                      "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rIdChart\"/>")),
      kPng, spec));
  d.doc->Range(0, 1)->Copy();
  const word::ClipboardEntry* e = d.app.clipboard().Get(word::CF_BITMAP);
  return e && e->picture ? e->picture->media : std::string();
}

std::string Labels(const std::string& parts) { return "<c:dLbls>" + parts + "</c:dLbls>"; }

// The heights (y) of the texts of a scene that Text matches, from the top.
std::vector<double> TextHeights(const std::string& scene, const std::string& text) {
  const std::regex re("<text x=\"[-0-9.]+\" y=\"([-0-9.]+)\"[^>]*>" + text + "</text>");
  std::vector<double> ys;
  for (auto m = std::sregex_iterator(scene.begin(), scene.end(), re); m != std::sregex_iterator(); ++m)
    ys.push_back(std::stod((*m)[1]));
  std::sort(ys.begin(), ys.end());
  return ys;
}

TEST(Drawings, ChartLabelsShowWhatTheChartAsks) {
  const std::string pie = ChartScene(ChartPart(
      "<c:pieChart><c:varyColors val=\"1\"/>" + Series(0, "Share", "00FF00", {3, 1}) +
      Labels("<c:showVal val=\"0\"/><c:showPercent val=\"1\"/>") + "</c:pieChart>"));
  EXPECT_NE(pie.find(">75%</text>"), std::string::npos) << pie;
  EXPECT_NE(pie.find(">25%</text>"), std::string::npos);

  // The labels of small neighbouring slices, outside the pie, a line apart.
  const std::string small = ChartScene(ChartPart(
      "<c:pieChart><c:varyColors val=\"1\"/>" + Series(0, "Share", "00FF00", {50, 1, 1, 1, 1}) +
      Labels("<c:showPercent val=\"1\"/><c:dLblPos val=\"bestFit\"/>") + "</c:pieChart>"));
  const std::vector<double> ys = TextHeights(small, "2%");
  ASSERT_EQ(ys.size(), 4u) << small;
  for (std::size_t i = 1; i < ys.size(); ++i) EXPECT_GE(ys[i] - ys[i - 1], 11.0) << small;

  // The series' own labels: category and value on two lines, a point of its own in percent.
  const std::string points =
      Labels("<c:dLbl><c:idx val=\"1\"/><c:showPercent val=\"1\"/><c:showVal val=\"0\"/></c:dLbl>"
             "<c:separator>\n</c:separator><c:showVal val=\"1\"/><c:showCatName val=\"1\"/>");
  const std::string doughnut = ChartScene(ChartPart(
      "<c:doughnutChart><c:varyColors val=\"1\"/>" + Series(0, "Share", "00FF00", {1500, 500}, points) +
      "<c:holeSize val=\"50\"/></c:doughnutChart>"));
  EXPECT_NE(doughnut.find(">Q1</text>"), std::string::npos) << doughnut;
  EXPECT_NE(doughnut.find(">1500</text>"), std::string::npos);
  EXPECT_NE(doughnut.find(">25%</text>"), std::string::npos);
  EXPECT_EQ(doughnut.find(">500</text>"), std::string::npos);

  // Values in their format, on columns and on the value axis.
  const std::string columns = ChartScene(ChartPart(
      "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + Series(0, "S", "FF0000", {1234.5, 2500}) +
      Labels("<c:numFmt formatCode=\"#,##0.0\" sourceLinked=\"0\"/><c:showVal val=\"1\"/>") +
      "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart><c:catAx><c:axId val=\"1\"/></c:catAx><c:valAx><c:axId val=\"2\"/>"
      "<c:numFmt formatCode=\"&quot;$&quot;#,##0\" sourceLinked=\"0\"/></c:valAx>"));
  EXPECT_NE(columns.find(">1,234.5</text>"), std::string::npos) << columns;
  EXPECT_NE(columns.find(">$3,000</text>"), std::string::npos) << columns;

  // Dates of a date axis as their format writes them.
  const std::string dates = ChartScene(ChartPart(
      "<c:lineChart><c:grouping val=\"standard\"/><c:ser><c:idx val=\"0\"/><c:cat><c:numRef><c:numCache>"
      "<c:formatCode>d\\-mmm\\-yy</c:formatCode><c:pt idx=\"0\"><c:v>45292</c:v></c:pt><c:pt idx=\"1\"><c:v>45323</c:v>"
      "</c:pt></c:numCache></c:numRef></c:cat><c:val><c:numRef><c:numCache><c:pt idx=\"0\"><c:v>1</c:v></c:pt>"
      "<c:pt idx=\"1\"><c:v>2</c:v></c:pt></c:numCache></c:numRef></c:val></c:ser></c:lineChart><c:dateAx/><c:valAx/>"));
  EXPECT_NE(dates.find(">1-Jan-24</text>"), std::string::npos) << dates;
  EXPECT_NE(dates.find(">1-Feb-24</text>"), std::string::npos);
  // ...and the X values of a scatter chart in theirs.
  std::string xy = XySeries(0, Line("FF0000"), "", {45292, 45352, 45413}, {1, 2, 3});
  xy.replace(xy.find("General"), 7, "m/d/yyyy");
  const std::string scatter = ChartScene(ChartPart("<c:scatterChart>" + xy + "</c:scatterChart>"));
  EXPECT_NE(scatter.find("/2024</text>"), std::string::npos) << scatter;
}

// A missing value breaks a line, is spanned or counts as zero, as the chart says; the
// chart's ground is its own; colours the chart does not give stay apart past the sixth.
TEST(Drawings, ChartGapsGroundAndColoursAsTheChartSays) {
  std::string series = SeriesWith(0, "L", Line("FF0000"), {1, 2, 3});
  const std::string missing = "<c:pt idx=\"1\"><c:v>2.000000</c:v></c:pt>";
  series.erase(series.find(missing), missing.size());
  const auto line = [&](const std::string& blanks, const std::string& ground) {
    const std::string scene = ChartScene(
        "<?xml version=\"1.0\"?><c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:plotArea><c:lineChart>" + series +
        "</c:lineChart><c:catAx/><c:valAx/></c:plotArea>" + blanks + "</c:chart>" + ground + "</c:chartSpace>");
    const std::size_t at = scene.find("stroke=\"#ff0000\"");
    const std::size_t from = scene.rfind("<path d=\"", at);
    return std::make_pair(scene.substr(from, at - from), scene);
  };
  const auto moves = [](const std::string& d) { return std::count(d.begin(), d.end(), 'M'); };
  const auto points = [](const std::string& d) { return std::count(d.begin(), d.end(), 'M') + std::count(d.begin(), d.end(), 'L'); };
  const auto gap = line("<c:dispBlanksAs val=\"gap\"/>", "").first;
  EXPECT_EQ(moves(gap), 2) << gap;
  const auto span = line("<c:dispBlanksAs val=\"span\"/>", "").first;
  EXPECT_EQ(moves(span), 1) << span;
  EXPECT_EQ(points(span), 2);
  const auto [zero, scene] = line("", "");
  EXPECT_EQ(points(zero), 3) << "the default counts a missing value as zero";
  EXPECT_NE(scene.find("<rect x=\"0\" y=\"0\""), std::string::npos) << "a white ground with a border";
  const auto bare = line("", "<c:spPr><a:noFill/><a:ln><a:noFill/></a:ln></c:spPr>").second;
  EXPECT_EQ(bare.find("<rect x=\"0\" y=\"0\""), std::string::npos) << "no ground, no border";

  const std::string seven = SeriesWith(0, "P", "", {7, 6, 5, 4, 3, 2, 1});
  const std::string pie = ChartScene(ChartPart("<c:pieChart><c:varyColors val=\"1\"/>" + seven + "</c:pieChart>"));
  EXPECT_NE(pie.find("fill=\"#4472c4\""), std::string::npos) << "the first accent";
  EXPECT_NE(pie.find("fill=\"#294476\""), std::string::npos) << "the first accent, darker, for the seventh slice";
}

// Values and axis bounds at the ends of what a double holds give a scene of the usual size.
TEST(Drawings, ExtremeChartValuesKeepTheSceneBounded) {
  const std::string huge = "<c:valAx><c:scaling><c:min val=\"-1e308\"/><c:max val=\"1e308\"/></c:scaling>"
                           "<c:majorUnit val=\"1e-300\"/></c:valAx>";
  const std::string parts[] = {
      ChartPart("<c:barChart><c:barDir val=\"col\"/>" + Series(0, "S", "FF0000", {1, 2}) + "</c:barChart><c:catAx/>" + huge),
      ChartPart("<c:lineChart>" + Series(0, "S", "FF0000", {1e308, -1e308, 5e-324}) + "</c:lineChart><c:catAx/><c:valAx/>"),
      ChartPart("<c:pieChart>" + Series(0, "S", "FF0000", {1e308, 1e308}) + "</c:pieChart>"),
      ChartPart("<c:scatterChart>" + XySeries(0, Line("FF0000"), "", {2, 2, 2}, {-3, -3, -3}) + "</c:scatterChart>" + huge),
      ChartPart("<c:bubbleChart>" + XySeries(0, Fill("FF0000"), "", {1, 2}, {1, 2}, {-4, 0}) + "</c:bubbleChart>"),
      ChartPart("<c:radarChart>" + Series(0, "S", "FF0000", {1e308, -1e308}) + "</c:radarChart><c:valAx>"
                "<c:scaling><c:max val=\"1e-300\"/></c:scaling></c:valAx>"),
  };
  for (const std::string& part : parts) {
    const std::string scene = ChartScene(part);
    ASSERT_FALSE(scene.empty()) << part;
    EXPECT_LT(scene.size(), 200000u) << part;
    EXPECT_EQ(scene.find("nan"), std::string::npos) << part;
    EXPECT_EQ(scene.find("inf"), std::string::npos) << part;
  }
}

// Category labels that do not fit side by side are turned, then thinned, and the value
// axis takes longer steps; no label is drawn over another.
TEST(Drawings, AxisLabelsThatDoNotFitAreTurnedOrThinned) {
  const auto columns = [](int count, const std::string& prefix, double height = 200, const std::string& axis = "") {
    std::string s = "<c:barChart><c:barDir val=\"col\"/><c:ser><c:idx val=\"0\"/><c:cat><c:strRef><c:strCache>";
    for (int i = 0; i < count; ++i)
      s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + prefix + std::to_string(i) + "</c:v></c:pt>";
    s += "</c:strCache></c:strRef></c:cat><c:val><c:numRef><c:numCache>";
    for (int i = 0; i < count; ++i) s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + std::to_string(i % 7 + 1) + "</c:v></c:pt>";
    return ChartScene(ChartPart(s + "</c:numCache></c:numRef></c:val></c:ser></c:barChart><c:catAx>" + axis +
                                "</c:catAx><c:valAx/>"), 300, height);
  };
  // The positions along the axis of the category labels drawn, and whether they are turned.
  const auto labels = [](const std::string& scene, const std::string& prefix, bool& turned) {
    std::vector<double> at;
    turned = false;
    const std::regex text("<text x=\"([-0-9.]+)\" y=\"[-0-9.]+\"([^>]*)>" + prefix + "[0-9]+");
    for (auto m = std::sregex_iterator(scene.begin(), scene.end(), text); m != std::sregex_iterator(); ++m) {
      at.push_back(std::stod((*m)[1]));
      turned = turned || (*m)[2].str().find("rotate(") != std::string::npos;
    }
    std::sort(at.begin(), at.end());
    return at;
  };
  const auto closest = [](const std::vector<double>& at) {
    double gap = 1e9;
    for (std::size_t i = 1; i < at.size(); ++i) gap = std::min(gap, at[i] - at[i - 1]);
    return gap;
  };
  bool turned = false;
  const auto flat = labels(columns(4, "Q"), "Q", turned);
  EXPECT_EQ(flat.size(), 4u);
  EXPECT_FALSE(turned) << "short labels lie flat";
  EXPECT_EQ(labels(columns(9, "Q", 200, "<c:tickLblSkip val=\"3\"/>"), "Q", turned).size(), 3u) << "one in three, as asked";

  const auto longer = labels(columns(12, "Region number "), "Region number ", turned);
  EXPECT_EQ(longer.size(), 12u);
  EXPECT_TRUE(turned) << "long labels are turned";
  EXPECT_GE(closest(longer), 11.0);

  const auto many = labels(columns(300, "Day "), "Day ", turned);
  EXPECT_GT(many.size(), 10u);
  EXPECT_LT(many.size(), 40u) << "one label in so many";
  EXPECT_GE(closest(many), 11.0) << "a line of text apart";

  // The values' labels down the side of a low chart.
  const std::string low = columns(7, "Q", 60);
  const std::vector<double> heights = TextHeights(low, "[0-9]+");
  EXPECT_GE(heights.size(), 2u) << low;
  EXPECT_GE(closest(heights), 11.0) << low;

  // A logarithmic axis: a tick at each power of its base, evenly apart.
  const std::string log = ChartScene(ChartPart(
      "<c:lineChart>" + Series(0, "S", "FF0000", {3, 40, 700}) + "</c:lineChart><c:catAx/><c:valAx><c:scaling>"
      "<c:logBase val=\"10\"/></c:scaling></c:valAx>"));
  std::vector<double> powers;
  for (const char* power : {"1000", "100", "10", "1"})
    for (double y : TextHeights(log, power)) powers.push_back(y);
  ASSERT_EQ(powers.size(), 4u) << log;
  EXPECT_NEAR(powers[1] - powers[0], powers[3] - powers[2], 0.01) << log;
  EXPECT_GT(powers[1] - powers[0], 20);
}

TEST(Drawings, WhatIsNotDrawnSaysWhyAndHostileDrawingsAreBounded) {
  SKIP_WITHOUT_RENDERER();
  const Drawn cloud = DrawOne(DrawingRun(100, 50, ShapeXml("cloud", 100, 50)));
  EXPECT_NE(cloud.img.find("_errimg"), std::string::npos);
  EXPECT_NE(cloud.reason.find("\"cloud\""), std::string::npos) << cloud.reason;

  std::string deep = ShapeXml("rect", 10, 10);
  for (int i = 0; i < 200; ++i)
    deep = "<wpg:grpSp><wpg:grpSpPr>" + Xfrm(0, 0, 10, 10) + "</wpg:grpSpPr>" + deep + "</wpg:grpSp>";
  const Drawn nested = DrawOne(DrawingRun(100, 50, "<wpg:wgp><wpg:grpSpPr/>" + deep + "</wpg:wgp>"));
  EXPECT_NE(nested.reason.find("nested too deeply"), std::string::npos) << nested.reason;

  std::string many;
  for (int i = 0; i < 2500; ++i) many += ShapeXml("rect", 1, 1);
  const Drawn crowd = DrawOne(DrawingRun(100, 50, "<wpg:wgp><wpg:grpSpPr/>" + many + "</wpg:wgp>"));
  EXPECT_NE(crowd.reason.find("more than"), std::string::npos) << crowd.reason;

  const Drawn huge = DrawOne(DrawingRun(1e7, 1e7, ShapeXml("rect", 1, 1)));
  EXPECT_NE(huge.img.find("_errimg"), std::string::npos);
}

// A shape that is not drawn gives way to the picture or VML shape Word wrote beside it.
TEST(Drawings, TheFallbackServesForAShapeThatIsNotDrawn) {
  SKIP_WITHOUT_RENDERER();
  const auto alternate = [](const std::string& fallback) {
    return "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:inline><wp:extent cx=\"" +
           Emu(90) + "\" cy=\"" + Emu(60) + "\"/><wp:docPr id=\"8\" name=\"s\"/><a:graphic><a:graphicData>" +
           ShapeXml("cloud", 90, 60) + "</a:graphicData></a:graphic></wp:inline></w:drawing></mc:Choice>"
           "<mc:Fallback><w:pict>" + fallback + "</w:pict></mc:Fallback></mc:AlternateContent></w:r>";
  };
  const Drawn picture =
      DrawOne(alternate("<v:shape style=\"width:90pt;height:60pt\"><v:imagedata r:id=\"rIdPic\"/></v:shape>"));
  ASSERT_TRUE(picture.picture.ok()) << picture.reason;
  EXPECT_EQ(picture.picture.image.Width(), 120);
  EXPECT_GT(Count(picture.picture, 0x336699), 120 * 80 * 9 / 10) << "the fallback picture fills it";
  const Drawn oval = DrawOne(alternate("<v:oval style=\"width:90pt;height:60pt\" fillcolor=\"#cc0066\"/>"));
  ASSERT_TRUE(oval.picture.ok()) << oval.reason;
  EXPECT_EQ(Rgb(oval.picture, 60, 40), 0xCC0066u);
  EXPECT_EQ(Alpha(oval.picture, 1, 1), 0u);
}

// A floating group's text boxes become frames; the group's other members go with it.
TEST(Drawings, TextBoxesInFloatingGroupsKeepTheirText) {
  const std::string box = [] {
    std::string s = "<wps:wsp><wps:cNvSpPr txBox=\"1\"/><wps:spPr>" + Xfrm(0, 0, 100, 30) +
                    "<a:prstGeom prst=\"rect\"/></wps:spPr><wps:txbx><w:txbxContent>";
    return s;
  }();
  const std::string tail = "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp>";
  const std::string group =
      "<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
      "<wp:positionH relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
      "<wp:positionV relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
      "<wp:extent cx=\"" + Emu(100) + "\" cy=\"" + Emu(60) + "\"/><wp:wrapNone/><wp:docPr id=\"9\" name=\"g\"/>"
      "<a:graphic><a:graphicData><wpg:wgp><wpg:grpSpPr/>" + box + para(run("Jane Doe")) + tail + box +
      para(run("Chief Engineer")) + tail + "</wpg:wgp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
  test::DocumentConversion d(PictureSpec(para(run("Cover") + group) + para(run("Body text"))));
  ASSERT_EQ(d.Run(), 0);
  const std::string html = d.Html();
  const std::size_t name = html.find("Jane Doe"), job = html.find("Chief Engineer"), body = html.find("Body text");
  ASSERT_NE(name, std::string::npos) << html;
  ASSERT_NE(job, std::string::npos) << html;
  EXPECT_LT(name, job);
  EXPECT_LT(job, body);
}

// A Side x Side PNG of noise, which no encoder makes small.
std::string NoisePng(int side) {
  gdImagePtr im = gdImageCreateTrueColor(side, side);
  std::uint32_t seed = 12345;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      seed = seed * 1103515245u + 12345u;
      gdImageSetPixel(im, x, y, static_cast<int>((seed >> 8) & 0xFFFFFF));
    }
  int size = 0;
  void* data = gdImagePngPtr(im, &size);
  std::string out(static_cast<const char*>(data), static_cast<std::size_t>(size));
  gdFree(data);
  gdImageDestroy(im);
  return out;
}

// Every file under Root: relative name to size and a hash of the content (a folder: "/"),
// short enough to show when two differ.
std::map<std::string, std::string> FilesUnder(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string bytes = entry.is_directory() ? "" : ReadAll(entry.path());
    files[fs::relative(entry.path(), root).string()] =
        entry.is_directory() ? "/" : std::to_string(bytes.size()) + " bytes, " + std::to_string(std::hash<std::string>{}(bytes));
  }
  return files;
}

// A run that fails on a full disk leaves the earlier output whole (its pictures and style
// sheet too, not only its HTML file) and nothing of its own: no new or hidden file, no
// folder it made.
TEST(Pictures, AFailedRunLeavesTheEarlierOutputWhole) {
  TOpt o;
  o.ExternalCSS = true;
  test::DocumentConversion first(PictureSpec(para(run("first")) + para(kPicture) + para(kPicture)));
  ASSERT_EQ(first.Run(o), 0);
  const std::map<std::string, std::string> before = FilesUnder(first.dir);
  ASSERT_TRUE(before.count("input/img2.png") && before.count("input.css")) << before.size();

  // A larger picture and body under the same names: neither fits.
  std::string body;
  for (int i = 0; i < 300; ++i) body += para(run("paragraph number " + std::to_string(i)));
  test::DocumentConversion second(PictureSpec(para(test::PictureRun("rIdPic", 150, 150)) + body, NoisePng(200)));
  for (const fs::path& result : {first.output(), first.dir / "new" / "deeper" / "out.html"}) {
    SCOPED_TRACE(result.string());
    test::ConversionSetup setup;
    setup.resultFileName = from_utf8(result.string());
    test::Converted r;
    {
      const test::FullDisk full(4096);
      r = test::ConvertDocument(second.doc, second.app, o, std::move(setup));
    }
    EXPECT_TRUE(r.failure || r.code != 0);
    EXPECT_EQ(FilesUnder(first.dir), before);
  }
}

// "%XX" escapes as the bytes they stand for.
std::string PercentDecoded(const std::string& url) {
  std::string out;
  for (std::size_t i = 0; i < url.size(); ++i) {
    if (url[i] == '%' && i + 2 < url.size()) {
      out += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += url[i];
    }
  }
  return out;
}

// The links to the files a run writes have the bytes the files are written under, also
// where the document's name is not UTF-8 (a Latin-1 name from an older system): the
// pictures and the style sheet are found from the HTML.
TEST(Pictures, LinksToTheRunsFilesHaveTheBytesOfTheirNames) {
  TOpt o;
  o.ExternalCSS = true;
  for (const std::string& name : {std::string("caf\xE9"), std::string("caf\xC3\xA9 au lait")}) {
    SCOPED_TRACE(name);
    test::DocumentConversion d(PictureSpec(para(kPicture) + para(kPicture)), name + ".docx");
    ASSERT_EQ(d.Run(o), 0);
    const std::string html = d.Html();
    const std::regex link("(?:src|href)=\"([^\"]*)\"");
    int links = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator(); ++it, ++links)
      EXPECT_TRUE(fs::is_regular_file(d.dir / PercentDecoded((*it)[1]))) << (*it)[1];
    EXPECT_EQ(links, 3) << html;
  }
}

// A name near the file system's limit of 255 bytes converts: the files wait under
// temporary names that fit (shortened, not the user's name).
TEST(Pictures, NamesNearTheLimitOfTheFileSystemConvert) {
  std::string cjk;
  for (int i = 0; i < 81; ++i) cjk += "\xE6\xBC\xA2";  // 243 bytes
  for (const std::string& stem : {cjk, std::string(232, 'a'), std::string(245, 'b')}) {
    SCOPED_TRACE(stem.size());
    test::DocumentConversion d(PictureSpec(para(kPicture) + para(kPicture)), stem + ".docx");
    ASSERT_EQ(d.Run(), 0);
    EXPECT_EQ(d.output().filename().string(), stem + ".html");
    EXPECT_TRUE(fs::is_regular_file(d.dir / stem / "img2.png"));
    EXPECT_EQ(d.Images().size(), 2u);
    for (const auto& entry : fs::directory_iterator(d.dir)) EXPECT_NE(entry.path().filename().string()[0], '.');
  }
}

// A picture file that cannot be written fails the run as the HTML file would: the
// earlier output stays whole, and the failure names the picture and why; no lost
// picture in a new HTML file that replaces a good one. Made as root too: a folder where
// the picture goes, or a limit on file size that the picture passes and the HTML does
// not; a read-only picture folder only as another user (root writes there anyway).
TEST(Pictures, APictureFileThatCannotBeWrittenFailsTheRun) {
  const struct {
    const char* name;
    std::function<void(const fs::path& pictures)> arrange;
    rlim_t fileSizeLimit;  // 0: none
    const char* reason;
    bool asRoot;
  } cases[] = {
      {"a folder under the picture's name",
       [](const fs::path& pictures) {
         fs::remove(pictures / "img2.png");
         fs::create_directory(pictures / "img2.png");
       },
       0, "It is not a regular file.", true},
      {"a disk too full for the picture", [](const fs::path&) {}, 32 * 1024, "File too large", true},
      {"a read-only picture folder",
       [](const fs::path& pictures) { fs::permissions(pictures, fs::perms::owner_read | fs::perms::owner_exec); }, 0,
       "Permission denied", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.asRoot && ::geteuid() == 0) {
      std::cout << c.name << ": left out, as root writes into a read-only folder\n";
      continue;
    }
    test::DocumentConversion first(PictureSpec(para(run("first")) + para(kPicture) + para(kPicture)));
    ASSERT_EQ(first.Run(), 0);
    const fs::path pictures = first.dir / "input";
    c.arrange(pictures);
    const std::map<std::string, std::string> before = FilesUnder(first.dir);

    test::DocumentConversion second(
        PictureSpec(para(run("second")) + para(test::PictureRun("rIdPic", 150, 150)) + para(kPicture), NoisePng(200)));
    test::ConversionSetup setup;
    setup.resultFileName = from_utf8(first.output().string());
    test::Converted r;
    {
      std::optional<test::FullDisk> full;
      if (c.fileSizeLimit) full.emplace(c.fileSizeLimit);
      r = test::ConvertDocument(second.doc, second.app, TOpt(), std::move(setup));
    }
    ASSERT_TRUE(r.failure);
    try {
      std::rethrow_exception(r.failure);
    } catch (const WideException& e) {
      EXPECT_NE(e.message().find(from_utf8((pictures / "img").string())), std::u16string::npos) << e.what();
      EXPECT_NE(e.message().find(from_utf8(c.reason)), std::u16string::npos) << e.what();
    }
    EXPECT_EQ(r.stat->ErrorCode, 2);
    fs::permissions(pictures, fs::perms::owner_all);
    EXPECT_EQ(FilesUnder(first.dir), before);
  }
}

}  // namespace
}  // namespace brv
