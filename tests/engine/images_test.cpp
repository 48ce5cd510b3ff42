/*
 * Tests for picture handling: recognising formats and reading their header sizes, size caps,
 * decoding and encoding each raster format, resizing and scale rules, saving, preparing pictures
 * ahead on threads, cropping for display, loading the picture library, the web page route and the
 * external metafile renderer. Test pictures come from fixture builders, and the renderer is either
 * FakeRenderer, which records its calls and can be made to fail, or LocalRenderer, which runs a
 * child program. Near compares pixels channel by channel because lossy formats and resampling
 * shift values slightly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/images/gd_library.h"
#include "engine/images/image_files.h"
#include "engine/images/prepared_pictures.h"
#include "engine/images/web_page_route.h"
#include "engine_test_util.h"
#include "fake_renderer.h"
#include "picture_fixtures.h"
#include "platform/strings.h"
#include "services/utils.h"
#include "word/docx_fixture.h"
#include "word/interruption.h"

namespace brv {
namespace {

namespace fs = std::filesystem;
using images::Bitmap;
using images::PictureKind;
using images::PixelSize;

// Channel distance that lossy formats and resampling may leave.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance = 6) {
  // All four 8-bit channels, alpha included, must lie within the tolerance. For example,
  // 0xFF2080C0 and 0xFF2286BE differ by 2, 6 and 2 and pass; a difference of 7 in one channel
  // fails.
  for (int shift = 0; shift < 32; shift += 8) {
    const int x = static_cast<int>((a >> shift) & 0xFF), y = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(x - y) > tolerance) return false;
  }
  return true;
}

TEST(ImageProbe, KindAndHeaderSizeOfEveryFormat) {
  const struct {
    PictureKind kind;
  } rows[] = {{PictureKind::Png}, {PictureKind::Jpeg}, {PictureKind::Gif},
              {PictureKind::Bmp}, {PictureKind::Tiff}, {PictureKind::Webp}};
  for (const auto& row : rows) {
    const std::string file = test::RasterFile(row.kind, 7, 5, 0x102030);
    SCOPED_TRACE(static_cast<int>(row.kind));
    ASSERT_FALSE(file.empty());
    // Each format is built at 7 by 5, then recognised from its bytes and sized from its header
    // alone.
    EXPECT_EQ(images::SniffPicture(file), row.kind);
    const auto size = images::RasterHeaderSize(file, row.kind);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 7);
    EXPECT_EQ(size->height, 5);
    // A header cut short tells nothing rather than something wrong.
    EXPECT_FALSE(images::RasterHeaderSize(file.substr(0, 8), row.kind));
  }
  EXPECT_EQ(images::SniffPicture(test::EmfRectangle(0xFF0000)), PictureKind::Emf);
  EXPECT_EQ(images::SniffPicture(test::WmfRectangle(0xFF0000)), PictureKind::Wmf);
  EXPECT_EQ(images::SniffPicture("not a picture at all"), PictureKind::Unknown);
  // Empty input and plain text are both Unknown rather than an error.
  EXPECT_EQ(images::SniffPicture(""), PictureKind::Unknown);
}

TEST(ImageProbe, CapsAreCheckedFromTheHeaderBeforeDecoding) {
  // 20000 by 2500 is 50,000,000 pixels and is allowed. A width of 20001 fails even with height 1,
  // and a zero side fails.
  EXPECT_TRUE(images::WithinCaps(20000, 2500));
  EXPECT_FALSE(images::WithinCaps(20001, 1));
  EXPECT_FALSE(images::WithinCaps(10000, 5001));  // 50,010,000 pixels
  EXPECT_FALSE(images::WithinCaps(0, 10));
  // A PNG whose header claims 30,000 pixels in width, with a few bytes of data.
  std::string png = test::RasterFile(PictureKind::Png, 7, 5, 0);
  // A PNG's header width is the big-endian 32-bit value at bytes 16 to 19, after the 8-byte
  // signature and the header chunk's length and type. 0x00007530 is 30000, over the width cap, so
  // decoding stops before any pixel data is read.
  png[16] = 0, png[17] = 0, png[18] = 0x75, png[19] = 0x30;
  const auto out = images::DecodeRaster(png, PictureKind::Png);
  EXPECT_FALSE(out.ok());
  EXPECT_NE(out.error.find("beyond the limits"), std::string::npos) << out.error;
  // A GIF's first frame may claim more than its screen: the larger size counts.
  std::string gif = test::RasterFile(PictureKind::Gif, 7, 5, 0);
  // The search starts at 13, past the 6-byte signature and 7-byte screen descriptor, to find the
  // image separator 0x2C. The frame's width is the little-endian pair 5 and 6 bytes after it, so
  // two 0xFF bytes give 65535.
  const std::size_t frame = gif.find('\x2C', 13);
  ASSERT_NE(frame, std::string::npos);
  gif[frame + 5] = '\xFF', gif[frame + 6] = '\xFF';
  EXPECT_EQ(images::RasterHeaderSize(gif, PictureKind::Gif)->width, 65535);
}

TEST(ImageFiles, DecodesEveryRasterFormat) {
  for (PictureKind kind : {PictureKind::Png, PictureKind::Jpeg, PictureKind::Gif, PictureKind::Bmp,
                           PictureKind::Tiff, PictureKind::Webp}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const auto out = images::DecodeRaster(test::RasterFile(kind, 9, 4, 0x2080C0), kind);
    ASSERT_TRUE(out.ok()) << out.error;
    EXPECT_EQ(out.image.Width(), 9);
    EXPECT_EQ(out.image.Height(), 4);
    // Every format must keep the fill colour near the centre and come back opaque.
    EXPECT_TRUE(Near(out.image.Pixel(4, 2), 0xFF2080C0)) << std::hex << out.image.Pixel(4, 2);
  }
  // A real PNG start followed by filler must fail with a non-empty reason, not with an empty
  // image.
  const auto garbage = images::DecodeRaster(test::RasterFile(PictureKind::Png, 9, 4, 0).substr(0, 40) +
                                                std::string(200, 'x'),
                                            PictureKind::Png);
  EXPECT_FALSE(garbage.ok());
  EXPECT_FALSE(garbage.error.empty());
}

TEST(ImageFiles, EncodingKeepsOrFlattensAlphaAsEachFormatCan) {
  Bitmap b = Bitmap::Blank(4, 1);
  b.SetPixel(0, 0, 0xFF00FF00);  // opaque green
  b.SetPixel(1, 0, 0x00000000);  // transparent
  b.SetPixel(2, 0, 0x400000FF);  // a quarter opaque blue
  b.SetPixel(3, 0, 0xC0FF0000);  // three quarters opaque red
  // The decoder is given the kind found in the encoded bytes, so the check covers what the encoder
  // actually wrote.
  const auto decode = [](const std::string& file) {
    auto out = images::DecodeRaster(file, images::SniffPicture(file));
    EXPECT_TRUE(out.ok()) << out.error;
    return out;
  };
  const auto png = decode(images::Encode(b, TOutputImageType::itPNG, 75));
  // PNG keeps partial alpha as it is.
  EXPECT_TRUE(Near(png.image.Pixel(2, 0), 0x400000FF));
  EXPECT_TRUE(Near(png.image.Pixel(3, 0), 0xC0FF0000));
  // GIF: under half opaque is the transparent colour, the rest opaque.
  const auto gif = decode(images::Encode(b, TOutputImageType::itGIF, 75));
  // Alpha 0x40 is under half, so it becomes transparent like alpha 0; 0xC0 becomes fully opaque
  // red.
  EXPECT_EQ(gif.image.Pixel(1, 0) >> 24, 0u);
  EXPECT_EQ(gif.image.Pixel(2, 0) >> 24, 0u);
  EXPECT_TRUE(Near(gif.image.Pixel(3, 0), 0xFFFF0000));
  EXPECT_TRUE(Near(gif.image.Pixel(0, 0), 0xFF00FF00));
  // JPEG: everything over white.
  Bitmap wide = Bitmap::Blank(16, 16);
  wide.Fill(0x00000000);
  const auto jpeg = decode(images::Encode(wide, TOutputImageType::itJPEG, 90));
  // A fully transparent block encoded as JPEG decodes as opaque white.
  EXPECT_TRUE(Near(jpeg.image.Pixel(8, 8), 0xFFFFFFFF));
}

TEST(ImageFiles, JpegQualityIsHonoured) {
  Bitmap noisy = Bitmap::Blank(64, 64);
  std::uint32_t seed = 7;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) noisy.SetPixel(x, y, 0xFF000000 | ((seed = seed * 1103515245 + 12345) >> 8));
  EXPECT_LT(images::Encode(noisy, TOutputImageType::itJPEG, 10).size(),
            images::Encode(noisy, TOutputImageType::itJPEG, 95).size() / 2);
}

TEST(ImageFiles, ResizingSpacerPicturesOfOneOrTwoRowsKeepsTheirColour) {
  // Pictures one or two pixels high shown at any size, from every PNG colour type.
  const struct {
    test::PngColour type;
    std::uint32_t argb;
  } formats[] = {{test::PngColour::Palette, 0xFF2080C0},
                 {test::PngColour::Gray, 0xFF808080},
                 {test::PngColour::Rgb, 0xFF2080C0},
                 {test::PngColour::Rgba, 0x802080C0}};
  const PixelSize sources[] = {{1, 1}, {2, 2}, {3, 1}, {5, 1}, {10, 2}};
  const int shown[] = {1, 2, 40, 500};
  for (const auto& format : formats)
    for (const PixelSize source : sources) {
      const std::string png = test::PngFile(format.type, source.width, source.height, format.argb);
      for (int w : shown)
        for (int h : shown) {
          // Every colour type, source size and target width and height are combined, including a
          // half-transparent RGBA colour. The corners and centre of each result must keep the
          // source colour.
          SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(format.type) << ", " << source.width << "x"
                                          << source.height << " to " << w << "x" << h);
          auto decoded = images::DecodeRaster(png, PictureKind::Png);
          ASSERT_TRUE(decoded.ok()) << decoded.error;
          const auto out = images::Resize(std::move(decoded.image), w, h);
          ASSERT_TRUE(out.ok()) << out.error;
          ASSERT_EQ(out.image.Width(), w);
          ASSERT_EQ(out.image.Height(), h);
          for (const PixelSize at : {PixelSize{0, 0}, PixelSize{w - 1, h - 1}, PixelSize{w / 2, h / 2}})
            EXPECT_TRUE(Near(out.image.Pixel(at.width, at.height), format.argb))
                << std::hex << out.image.Pixel(at.width, at.height);
        }
    }
}

TEST(ImageFiles, NewSizeFollowsTheScalingOptions) {
  using M = TImagesScalingMethod;
  const struct {
    M method;
    int value;
    bool relative;
    PixelSize source;
    int wordW, wordH;
    PixelSize expected;
  } rows[] = {
      {M::imsCustom, 50, false, {120, 81}, 300, 300, {60, 40}},     // 40.5 rounds to even
      {M::imsCustom, 50, false, {121, 83}, 300, 300, {60, 42}},     // 60.5 to 60, 41.5 to 42
      {M::imsCustom, 100, false, {120, 81}, 300, 300, {120, 81}},
      {M::imsCustom, 200, true, {120, 81}, 30, 21, {60, 42}},       // of Word's size
      {M::imsAsInWord, 50, false, {120, 81}, 30, 21, {30, 21}},
  };
  for (const auto& r : rows) {
    // The scale is given as method, percentage, and whether the percentage applies to the given
    // display size rather than the source. So 200 relative to 30 by 21 gives 60 by 42, and
    // imsAsInWord uses that size whatever the value.
    const PixelSize got = images::NewSize(r.source, {r.method, r.value, r.relative}, r.wordW, r.wordH);
    EXPECT_EQ(got.width, r.expected.width) << r.value << (r.relative ? " relative" : "");
    EXPECT_EQ(got.height, r.expected.height) << r.value << (r.relative ? " relative" : "");
  }
}

TEST(ImageFiles, SaveImageResizesWritesAndReportsTheFile) {
  const fs::path dir = test::temp_dir();
  Bitmap b = Bitmap::Blank(120, 81);
  b.Fill(0xFF808080);
  images::SaveRequest r;
  r.FileName = from_utf8((dir / "a.png").string());
  r.Resize = true;
  r.Scale = {TImagesScalingMethod::imsCustom, 50, false};
  // The writer returns an empty string on success; any other text is taken as the failure reason,
  // as the second call shows.
  const auto toFile = [](const std::u16string& name, std::string_view bytes) -> std::string {
    std::ofstream(to_utf8(name), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return {};
  };
  const auto saved = images::SaveImage(std::move(b), r, toFile);
  EXPECT_TRUE(saved.Saved);
  EXPECT_TRUE(saved.Recorded);
  // Half of 120 by 81 is 60 by 40.5, and 40.5 rounds to even 40, matching what GetImageFileSize
  // reads back from the file.
  EXPECT_EQ(saved.Width, 60);
  EXPECT_EQ(saved.Height, 40);
  EXPECT_EQ(saved.FileSize, static_cast<std::int64_t>(fs::file_size(dir / "a.png")));
  const PixelSize onDisk = images::GetImageFileSize(r.FileName);
  EXPECT_EQ(onDisk.width, 60);
  EXPECT_EQ(onDisk.height, 40);
  // A file that cannot be read gives width -1.
  EXPECT_EQ(images::GetImageFileSize(from_utf8((dir / "missing.png").string())).width, -1);

  // A file that cannot be written: not saved, still recorded, no size, the writer's reason.
  r.Resize = false;
  const auto failed = images::SaveImage(Bitmap::Blank(3, 3), r, [](const std::u16string&, std::string_view) {
    return std::string("no room");
  });
  EXPECT_FALSE(failed.Saved);
  EXPECT_TRUE(failed.Recorded);
  EXPECT_EQ(failed.FileSize, -1);
  EXPECT_EQ(failed.Error, "no room");
  fs::remove_all(dir);
}

// Builds a clipboard picture from media bytes and its displayed size in pixels; crops stay at
// their defaults.
word::ClipboardPicture Clip(std::string media, int w, int h) {
  word::ClipboardPicture p;
  p.media = std::move(media);
  p.width_px = w;
  p.height_px = h;
  return p;
}

// Pictures prepared ahead on several threads give the walk the bytes it would make
// itself; one the walk passes is dropped, and one not expected is not found.
TEST(ImageFiles, PicturesPreparedAheadGiveTheSameFilesAsPreparedOneByOne) {
  images::LocalRenderer renderer;
  struct Case {
    word::ClipboardPicture picture;
    images::SaveRequest request;
  };
  std::vector<Case> cases;
  for (int i = 0; i < 12; ++i) {
    // i modulo 3 picks JPEG, GIF and PNG in turn, and sizes grow with i so each case differs. Odd
    // cases crop a tenth from the left, every fourth is encoded as JPEG, and even cases are
    // resized.
    const auto kind = i % 3 == 0 ? PictureKind::Jpeg : i % 3 == 1 ? PictureKind::Gif : PictureKind::Png;
    Case c{Clip(test::RasterFile(kind, 60 + 7 * i, 40 + 3 * i, 0x204080u * static_cast<unsigned>(i + 1)),
                30 + i, 20 + 2 * i),
           {}};
    c.picture.crop_left = i % 2 ? 0.1f : 0.0f;
    c.request.ImageType = i % 4 == 0 ? TOutputImageType::itJPEG : TOutputImageType::itPNG;
    c.request.Resize = i % 2 == 0;
    c.request.WordWidth = 25 + i;
    c.request.WordHeight = 15 + i;
    cases.push_back(std::move(c));
  }
  // Case 5 cannot be decoded, so the error and the not-displayed result must match as well.
  cases[5].picture.media = "not a picture";
  images::PreparedPictures ahead(renderer);
  // Every picture is added before Start, and Start is given three threads.
  for (const Case& c : cases) ahead.Add(c.picture, c.request);
  ahead.Start(3);
  // However busy the machine, the first picture comes from a thread.
  ahead.WaitForFirst();
  int prepared = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    if (i == 3) continue;  // passed by the walk
    const Case& c = cases[i];
    const auto taken = ahead.Take(c.picture, c.request);
    // Each taken result is compared with the same picture prepared on this thread, field by field
    // and byte for byte.
    const auto own = images::PreparePicture(c.picture, renderer, c.request);
    // Empty only for a picture no thread had begun when the walk came to it.
    if (!taken) continue;
    ++prepared;
    EXPECT_EQ(taken->Displayed, own.Displayed);
    EXPECT_EQ(taken->Error, own.Error);
    EXPECT_EQ(taken->Encoded.Bytes, own.Encoded.Bytes);
    EXPECT_EQ(taken->Encoded.Outcome.Width, own.Encoded.Outcome.Width);
    EXPECT_EQ(taken->Encoded.Outcome.Height, own.Encoded.Outcome.Height);
    EXPECT_EQ(taken->Encoded.Outcome.Recorded, own.Encoded.Outcome.Recorded);
    if (i == 5) {
      EXPECT_FALSE(taken->Displayed);
    }
  }
  EXPECT_GT(prepared, 0);
  // Case 3 was skipped and has since been passed, so it is no longer held. Case 0 was already
  // taken, so a second Take finds nothing.
  EXPECT_FALSE(ahead.Take(cases[3].picture, cases[3].request));
  EXPECT_FALSE(ahead.Take(cases[0].picture, cases[0].request));
}

// A run's pictures prepared ahead use its renderer until they end: a reset or release of
// the record (as after a cancelled walk, with pictures still being decoded) must end
// them before the renderer, never after.
TEST(ImageFiles, PicturesPreparedAheadEndBeforeTheirRendererWhenTheRecordIsReset) {
  struct Watched : test::FakeRenderer {
    Conversion* cv = nullptr;
    bool* aheadOutlived = nullptr;
    // The destructor records whether PicturesAhead was still set when the renderer died.
    // aheadOutlived starts true, so a renderer that is never destroyed also fails the check.
    ~Watched() override { *aheadOutlived = cv->PicturesAhead != nullptr; }
  };
  for (const bool release : {false, true}) {
    SCOPED_TRACE(release ? "release" : "reset");
    Conversion cv;
    bool aheadOutlived = true;
    auto renderer = std::make_shared<Watched>();
    renderer->cv = &cv;
    renderer->aheadOutlived = &aheadOutlived;
    cv.PictureRenderer = renderer;
    cv.PicturesAhead = std::make_shared<images::PreparedPictures>(*renderer);
    // After this, cv.PictureRenderer is the only owner, so the renderer is destroyed inside Reset
    // or Release. That shows the order in which the two members are cleared.
    renderer.reset();
    if (release)
      cv.Release();
    else
      cv.Reset();
    EXPECT_FALSE(aheadOutlived);
    EXPECT_FALSE(cv.PictureRenderer);
    EXPECT_FALSE(cv.PicturesAhead);
  }
}

TEST(ImageFiles, DisplayedPictureIsCroppedAndBroughtToTheDisplayedSize) {
  test::FakeRenderer renderer;
  // A 200 x 100 picture with its left quarter cut away, shown at 75 x 50.
  auto pic = Clip(test::RasterFile(PictureKind::Png, 200, 100, 0), 75, 50);
  pic.crop_left = 0.25f;
  auto out = images::DisplayedPicture(pic, renderer);
  ASSERT_TRUE(out.ok()) << out.error;
  EXPECT_EQ(out.image.Width(), 75);
  EXPECT_EQ(out.image.Height(), 50);
  ASSERT_EQ(renderer.calls.size(), 1u);
  // A raster still goes through the renderer once, as a PNG, before being cropped and scaled to 75
  // by 50.
  EXPECT_EQ(renderer.calls[0].kind, PictureKind::Png);

  // A metafile is drawn at the size at which its kept part fills the displayed size.
  renderer.calls.clear();
  pic = Clip(test::EmfRectangle(0), 75, 50);
  pic.crop_left = 0.25f;
  pic.crop_bottom = 0.5f;
  out = images::DisplayedPicture(pic, renderer);
  ASSERT_TRUE(out.ok()) << out.error;
  ASSERT_EQ(renderer.calls.size(), 1u);
  // The kept part is 0.75 wide and 0.5 high. To fill 75 by 50 it is drawn at 75 / 0.75 = 100 by 50
  // / 0.5 = 100, then cropped and brought to 75 by 50.
  EXPECT_EQ(renderer.calls[0].width, 100);
  EXPECT_EQ(renderer.calls[0].height, 100);
  EXPECT_EQ(out.image.Width(), 75);
  EXPECT_EQ(out.image.Height(), 50);
}

TEST(ImageFiles, PicturesThatCannotBeDisplayedFailWithAReason) {
  test::FakeRenderer renderer;
  const std::string png = test::RasterFile(PictureKind::Png, 20, 10, 0);
  const struct {
    const char* what;
    word::ClipboardPicture pic;
  } rows[] = {
      {"no media", Clip("", 20, 10)},
      {"zero-sized", Clip(png, 0, 0)},
      {"displayed beyond the caps", Clip(png, 30000, 10)},
      {"unknown data", Clip("garbage that is no picture", 20, 10)},
  };
  for (const auto& r : rows) {
    const auto out = images::DisplayedPicture(r.pic, renderer);
    EXPECT_FALSE(out.ok()) << r.what;
    EXPECT_FALSE(out.error.empty()) << r.what;
  }
  // Each of these fails before the renderer is called.
  EXPECT_TRUE(renderer.calls.empty());
  renderer.fail = true;
  // A valid picture fails once the renderer itself reports failure.
  EXPECT_FALSE(images::DisplayedPicture(Clip(png, 20, 10), renderer).ok());
}

TEST(ImageFiles, APictureLibraryThatCannotBeLoadedIsRefusedWithTheReason) {
  const struct {
    const char* soname;
    const char* named;  // in the reason
  } rows[] = {
      {"libbrv-no-such-picture-library.so.0", "libbrv-no-such-picture-library.so.0"},
      // A library without the functions is refused whole.
      {"libc.so.6", "gdSetErrorMethod"},
  };
  const std::string png = test::RasterFile(PictureKind::Png, 4, 4, 0);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.soname);
    const images::GdLibrary library(r.soname);
    EXPECT_EQ(library.functions(), nullptr);
    // Every reason starts with the same prefix and names what was missing: the file for an absent
    // library, and a required function for one that loads but lacks it.
    EXPECT_EQ(library.error().rfind("the picture library could not be loaded: ", 0), 0u) << library.error();
    EXPECT_NE(library.error().find(r.named), std::string::npos) << library.error();
    const auto decoded = images::DecodeRaster(png, PictureKind::Png, library);
    EXPECT_FALSE(decoded.ok());
    // Decoding with a refused library returns that library's reason unchanged.
    EXPECT_EQ(decoded.error, library.error());
  }
  // The process's own library is there and decodes.
  ASSERT_NE(images::ProcessGdLibrary().functions(), nullptr) << images::ProcessGdLibrary().error();
  // Without a library argument, DecodeRaster uses ProcessGdLibrary.
  EXPECT_TRUE(images::DecodeRaster(png, PictureKind::Png).ok());
}

TEST(ImageFiles, WebPageRouteReadsThePictureBackAt120PixelsPerInch) {
  test::PrivateTemp temp;
  word::Application app;
  word::ClipboardEntry entry;
  entry.format = word::CF_BITMAP;
  entry.picture = Clip(test::RasterFile(PictureKind::Png, 20, 10, 0x00AA00), 30, 15);
  entry.picture->content_type = "image/png";
  app.clipboard().Set(entry);
  test::FakeRenderer renderer;
  const auto out = images::PictureThroughWebPage(app, renderer);
  ASSERT_TRUE(out.ok()) << out.error;
  // The picture shown at 30 by 15 comes back 1.25 times larger: 37.5 rounds to even 38, and 18.75
  // rounds to 19.
  EXPECT_EQ(out.image.Width(), 38);  // 37.5 rounds to even
  EXPECT_EQ(out.image.Height(), 19);
  // Nothing stays behind: no document, no folder, no drawing function of ours.
  EXPECT_EQ(app.Documents()->Count(), 0);
  EXPECT_FALSE(app.settings().picture_renderer);
  std::error_code ec;
  // No temporary folder entry may remain whose name starts with the route's prefix.
  for (const auto& entry : fs::directory_iterator(to_utf8(GetTempFolder()), ec))
    EXPECT_NE(entry.path().filename().string().rfind("Brenvolta", 0), 0u) << entry.path();

  // An empty clipboard gives no picture.
  app.clipboard().Empty();
  EXPECT_FALSE(images::PictureThroughWebPage(app, renderer).ok());
  // The companion folder's suffix depends on the version string: 9.0 gives .files and 16.0 gives
  // _files.
  EXPECT_EQ(to_utf8(images::HtmlFilesFolderName(u"/t/tmp.html", u"9.0")), "/t/tmp.files");
  EXPECT_EQ(to_utf8(images::HtmlFilesFolderName(u"/t/tmp.html", u"16.0")), "/t/tmp_files");
}

// The real metafile route: the renderer program beside the test's build.
class MetafileRendering : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests in this fixture are skipped, not failed, when the renderer program cannot be found.
    if (images::FindRendererProgram().empty()) GTEST_SKIP() << "brenvolta-render is not built";
  }
};

TEST_F(MetafileRendering, EmfAndWmfAreDrawnAtTheSizeAskedFor) {
  images::LocalRenderer renderer;
  for (const auto& [kind, bytes] : {std::pair{PictureKind::Emf, test::EmfRectangle(0x3366CC)},
                                    std::pair{PictureKind::Wmf, test::WmfRectangle(0x3366CC)}}) {
    SCOPED_TRACE(kind == PictureKind::Emf ? "emf" : "wmf");
    const auto out = renderer.Draw(bytes, kind, 200, 100);
    ASSERT_TRUE(out.ok()) << out.error;
    EXPECT_EQ(out.image.Width(), 200);
    EXPECT_EQ(out.image.Height(), 100);
    // Rendering is checked at the centre with a wider tolerance of 12 per channel.
    EXPECT_TRUE(Near(out.image.Pixel(100, 50), 0xFF3366CC, 12)) << std::hex << out.image.Pixel(100, 50);
  }
}

TEST_F(MetafileRendering, BrokenMetafilesFailWithoutHarm) {
  images::LocalRenderer renderer;
  std::string emf = test::EmfRectangle(0);
  emf.resize(100);
  // An EMF cut to 100 bytes and filled with 0xFF, and a WMF cut to 40 bytes and filled with 0x7F,
  // must both fail.
  emf += std::string(5000, '\xFF');
  std::string wmf = test::WmfRectangle(0).substr(0, 40) + std::string(5000, '\x7F');
  EXPECT_FALSE(renderer.Draw(emf, PictureKind::Emf, 50, 50).ok());
  EXPECT_FALSE(renderer.Draw(wmf, PictureKind::Wmf, 50, 50).ok());
  // Draw refuses raster data, and a program path that does not exist fails rather than throwing.
  EXPECT_FALSE(renderer.Draw(test::RasterFile(PictureKind::Png, 5, 5, 0), PictureKind::Png, 5, 5).ok());
  const auto missing = images::LocalRenderer("/nonexistent/brenvolta-render").Draw(test::EmfRectangle(0),
                                                                                  PictureKind::Emf, 5, 5);
  EXPECT_FALSE(missing.ok());
}

// A metafile child that never answers: the conversion's stop request ends it at once
// (what pictures may cost is tested with the pool, render_pool_test.cpp).
TEST(MetafileLimits, AStopRequestEndsTheChildAtOnce) {
  const auto script = [](const std::string& name, const std::string& body) {
    const std::string path = test::temp_dir() + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    // The script must be executable by its owner for the renderer to run it as the child.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  };
  using Clock = std::chrono::steady_clock;
  const std::string wmf = test::WmfRectangle(0);

  struct Stop {};
  const Clock::time_point asked = Clock::now() + std::chrono::milliseconds(200);
  {
    // The check throws Stop once 200 ms have passed; EXPECT_THROW confirms that Draw lets it pass
    // out while the child is still sleeping.
    word::InterruptionScope scope([&] {
      if (Clock::now() >= asked) throw Stop{};
    });
    images::LocalRenderer renderer(script("hangs", "exec sleep 30"));
    EXPECT_THROW(renderer.Draw(wmf, PictureKind::Wmf, 50, 50), Stop);
    // Well before the child's stall limit and its end (30 s each); a busy machine may take
    // its time to start and end it.
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(20));
  }
}

}  // namespace
}  // namespace brv
