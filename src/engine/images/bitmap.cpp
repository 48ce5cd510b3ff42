/*
 * Wraps a libgd true-colour image in an owning Bitmap and implements decoding, cropping, resizing
 * and encoding over it. Each libgd call goes through the GdFunctions table the image was made
 * with. Every image entering a Bitmap is converted to true colour with alpha blending off and
 * alpha saving on, so pixel writes replace alpha and encoders see it. Steps that can fail return
 * an ImageOutcome and keep a GdMessages in scope to collect libgd's messages; Crop and Resize take
 * the Bitmap by value and consume it. Encoders copy the buffer libgd allocated into a string and
 * free it.
 */
#include "engine/images/bitmap.h"

#include <climits>
#include <cmath>
#include <memory>

#include "engine/images/gd_library.h"

namespace brv::images {
namespace {

// Deleter for buffers libgd allocates, freed with the same library's gdFree.
struct GdFree {
  const GdFunctions* gd;
  void operator()(void* p) const { gd->gdFree(p); }
};

// libgd keeps 7 bits of alpha, counted the other way round (127 is transparent).
int ToGdAlpha(std::uint32_t argb) { return gdAlphaMax - static_cast<int>((argb >> 24) * gdAlphaMax / 255); }
// Both scalings truncate, so a round trip can lose a step: 8-bit alpha 128 becomes 127 -
// 128*127/255 = 64 in libgd, and that comes back as 63*255/127 = 126.
std::uint32_t FromGdAlpha(int a) { return static_cast<std::uint32_t>((gdAlphaMax - a) * 255 / gdAlphaMax); }

// Null stays null; a palette image that cannot be converted is destroyed here, so the Bitmap ends
// up empty and nothing leaks.
gdImagePtr Prepared(gdImagePtr im, const GdFunctions& gd) {
  if (!im) return nullptr;
  if (!gdImageTrueColor(im) && !gd.gdImagePaletteToTrueColor(im)) {
    gd.gdImageDestroy(im);
    return nullptr;
  }
  // Blending off makes drawing and copying replace destination pixels, alpha included; saving on
  // keeps alpha in PNG output.
  gd.gdImageAlphaBlending(im, 0);
  gd.gdImageSaveAlpha(im, 1);
  return im;
}

// Ownership is taken first, so the buffer is freed on every return; a null buffer or a
// non-positive size gives an empty string.
std::string Take(void* data, int size, const GdFunctions& gd) {
  std::unique_ptr<void, GdFree> owned(data, GdFree{&gd});
  if (!data || size <= 0) return {};
  return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// JPEG has no alpha, so every pixel is composited over white into a new opaque image, which is
// then encoded with Quality clamped to 1..100.
std::string EncodeJpeg(const Bitmap& image, int quality) {
  const GdFunctions& gd = image.functions();
  const int w = image.Width(), h = image.Height();
  Bitmap flat(gd.gdImageCreateTrueColor(w, h), gd);
  if (flat.empty()) return {};
  const gdImagePtr src = image.gd();
  const gdImagePtr dst = flat.gd();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int c = src->tpixels[y][x];
      const int opacity = gdAlphaMax - gdTrueColorGetAlpha(c);
      // A weighted mix with white, rounded: opacity 127 leaves v unchanged, and opacity 0 gives
      // (255*127 + 63)/127 = 255, which is white.
      const auto over = [opacity](int v) { return (v * opacity + 255 * (gdAlphaMax - opacity) + gdAlphaMax / 2) / gdAlphaMax; };
      dst->tpixels[y][x] =
          gdTrueColor(over(gdTrueColorGetRed(c)), over(gdTrueColorGetGreen(c)), over(gdTrueColorGetBlue(c)));
    }
  int size = 0;
  void* data = gd.gdImageJpegPtr(dst, &size, quality < 1 ? 1 : quality > 100 ? 100 : quality);
  return Take(data, size, gd);
}

// Pixels more than half transparent (libgd alpha above 63) are painted white in an opaque copy,
// which is reduced to a palette of at most 255 colours without dithering. A new colour entry is
// then made the transparent one and written over exactly those pixels.
std::string EncodeGif(const Bitmap& image) {
  const GdFunctions& gd = image.functions();
  const int w = image.Width(), h = image.Height();
  const gdImagePtr src = image.gd();
  Bitmap opaque(gd.gdImageCreateTrueColor(w, h), gd);
  if (opaque.empty()) return {};
  bool anyTransparent = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int c = src->tpixels[y][x];
      const bool transparent = gdTrueColorGetAlpha(c) > gdAlphaMax / 2;
      anyTransparent = anyTransparent || transparent;
      opaque.gd()->tpixels[y][x] = transparent ? gdTrueColor(255, 255, 255) : (c & 0x00FFFFFF);
    }
  // One palette entry stays free for the transparent colour.
  std::unique_ptr<gdImage, void (*)(gdImagePtr)> palette(gd.gdImageCreatePaletteFromTrueColor(opaque.gd(), 0, 255),
                                                         gd.gdImageDestroy);
  if (!palette) return {};
  if (anyTransparent) {
    // No free palette entry gives an empty result.
    const int key = gd.gdImageColorAllocate(palette.get(), 255, 255, 254);
    if (key < 0) return {};
    gd.gdImageColorTransparent(palette.get(), key);
    // The same test as in the first pass, so exactly the pixels painted white there are marked.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (gdTrueColorGetAlpha(src->tpixels[y][x]) > gdAlphaMax / 2)
          palette->pixels[y][x] = static_cast<unsigned char>(key);
  }
  int size = 0;
  void* data = gd.gdImageGifPtr(palette.get(), &size);
  return Take(data, size, gd);
}

// The lowest source the bicubic scaler of libgd reads within bounds.
constexpr int kBicubicMinHeight = 3;

}  // namespace

// The functions are kept even when Prepared yields null, so functions() stays usable on the empty
// result of a failed step.
Bitmap::Bitmap(gdImageStruct* image, const GdFunctions& functions)
    : image_(Prepared(image, functions)), functions_(&functions) {}

Bitmap::~Bitmap() {
  if (image_) functions_->gdImageDestroy(image_);
}

// The source is left empty, so only one destructor destroys the image.
Bitmap::Bitmap(Bitmap&& other) noexcept : image_(other.image_), functions_(other.functions_) { other.image_ = nullptr; }

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
  if (this != &other) {
    // The old image is destroyed with its own functions before the new ones are taken over.
    if (image_) functions_->gdImageDestroy(image_);
    image_ = other.image_;
    functions_ = other.functions_;
    other.image_ = nullptr;
  }
  return *this;
}

// Fill(0) sets alpha 0, which ToGdAlpha turns into libgd's 127, so every pixel is fully
// transparent.
Bitmap Bitmap::Blank(int width, int height) {
  if (!WithinCaps(width, height)) return Bitmap();
  const GdFunctions* gd = ProcessGdLibrary().functions();
  if (!gd) return Bitmap();
  Bitmap b(gd->gdImageCreateTrueColor(width, height), *gd);
  if (!b.empty()) b.Fill(0);
  return b;
}

// Zero for an empty image.
int Bitmap::Width() const { return image_ ? gdImageSX(image_) : 0; }
int Bitmap::Height() const { return image_ ? gdImageSY(image_) : 0; }

// Nothing is checked here: X and Y must lie inside a non-empty image.
std::uint32_t Bitmap::Pixel(int x, int y) const {
  const int c = image_->tpixels[y][x];
  return (FromGdAlpha(gdTrueColorGetAlpha(c)) << 24) | static_cast<std::uint32_t>(c & 0x00FFFFFF);
}

void Bitmap::SetPixel(int x, int y, std::uint32_t argb) {
  image_->tpixels[y][x] = static_cast<int>((static_cast<std::uint32_t>(ToGdAlpha(argb)) << 24) | (argb & 0x00FFFFFF));
}

void Bitmap::Fill(std::uint32_t argb) {
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width(); ++x) SetPixel(x, y, argb);
}

ImageOutcome DecodeRaster(std::string_view bytes, PictureKind kind) {
  return DecodeRaster(bytes, kind, ProcessGdLibrary());
}

ImageOutcome DecodeRaster(std::string_view bytes, PictureKind kind, const GdLibrary& library) {
  const GdFunctions* functions = library.functions();
  if (!functions) return ImageOutcome::Failure(library.error());
  const GdFunctions& gd = *functions;
  // The header is read before decoding, so a size beyond the caps is refused before any pixels are
  // allocated.
  const auto size = RasterHeaderSize(bytes, kind);
  if (!size) return ImageOutcome::Failure("unreadable image header");
  if (!WithinCaps(size->width, size->height))
    return ImageOutcome::Failure("image size " + std::to_string(size->width) + " x " + std::to_string(size->height) +
                                 " is beyond the limits");
  // libgd takes the data size as an int.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return ImageOutcome::Failure("image data too large");
  const int n = static_cast<int>(bytes.size());
  // libgd's read functions take a non-const pointer.
  void* data = const_cast<char*>(bytes.data());
  // Collects libgd's messages and standard error for this call until it goes out of scope at
  // return.
  GdMessages messages;
  gdImagePtr im = nullptr;
  switch (kind) {
    case PictureKind::Png: im = gd.gdImageCreateFromPngPtr(n, data); break;
    // The third argument sets libgd's ignore-warning flag for JPEG.
    case PictureKind::Jpeg: im = gd.gdImageCreateFromJpegPtrEx(n, data, 1); break;
    case PictureKind::Gif: im = gd.gdImageCreateFromGifPtr(n, data); break;
    case PictureKind::Bmp: im = gd.gdImageCreateFromBmpPtr(n, data); break;
    case PictureKind::Tiff: im = gd.gdImageCreateFromTiffPtr(n, data); break;
    case PictureKind::Webp: im = gd.gdImageCreateFromWebpPtr(n, data); break;
    default: return ImageOutcome::Failure("not a raster image");
  }
  ImageOutcome out;
  // The Bitmap constructor converts a decoded palette image to true colour.
  out.image = Bitmap(im, gd);
  if (out.image.empty()) out.error = messages.Reason("undecodable image data");
  return out;
}

ImageOutcome Crop(Bitmap image, double left, double top, double right, double bottom) {
  // Non-finite and negative fractions count as 0.
  const auto clamp = [](double f) { return std::isfinite(f) && f > 0 ? f : 0.0; };
  left = clamp(left), top = clamp(top), right = clamp(right), bottom = clamp(bottom);
  const int w = image.Width(), h = image.Height();
  // Example: width 200 with left 0.1 and right 0.25 gives x0 = 20 and x1 = 200 - 50 = 150, a
  // result 130 pixels wide.
  const int x0 = static_cast<int>(std::lround(left * w)), y0 = static_cast<int>(std::lround(top * h));
  const int x1 = w - static_cast<int>(std::lround(right * w)), y1 = h - static_cast<int>(std::lround(bottom * h));
  if (x0 == 0 && y0 == 0 && x1 == w && y1 == h) return ImageOutcome{std::move(image), {}};
  // Fractions of one axis that add up to the whole side, after rounding, leave no pixel and fail.
  if (x1 - x0 < 1 || y1 - y0 < 1) return ImageOutcome::Failure("the crop leaves nothing of the picture");
  gdRect rect{x0, y0, x1 - x0, y1 - y0};
  GdMessages messages;
  ImageOutcome out;
  out.image = Bitmap(image.functions().gdImageCrop(image.gd(), &rect), image.functions());
  if (out.image.empty()) out.error = messages.Reason("cropping failed");
  return out;
}

ImageOutcome Resize(Bitmap image, int width, int height) {
  if (width == image.Width() && height == image.Height()) return ImageOutcome{std::move(image), {}};
  if (!WithinCaps(width, height))
    return ImageOutcome::Failure("new size " + std::to_string(width) + " x " + std::to_string(height) +
                                 " is beyond the limits");
  const GdFunctions& gd = image.functions();
  GdMessages messages;
  ImageOutcome out;
  if (image.Height() < kBicubicMinHeight) {
    // libgd's bicubic scaler reads rows beyond a source this low (garbage or a crash);
    // area averaging needs no neighbours.
    out.image = Bitmap(gd.gdImageCreateTrueColor(width, height), gd);
    // The canvas went through Prepared with blending off, so resampling writes the source's alpha
    // instead of blending onto the canvas.
    if (!out.image.empty())
      gd.gdImageCopyResampled(out.image.gd(), image.gd(), 0, 0, 0, 0, width, height, image.Width(), image.Height());
  } else {
    // The interpolation method is set on the source, which is released when this function returns.
    gd.gdImageSetInterpolationMethod(image.gd(), GD_BICUBIC);
    out.image = Bitmap(gd.gdImageScale(image.gd(), static_cast<unsigned>(width), static_cast<unsigned>(height)), gd);
  }
  if (out.image.empty()) out.error = messages.Reason("resizing failed");
  return out;
}

// An empty image gives an empty result, and so does a type not handled below.
std::string Encode(const Bitmap& image, TOutputImageType type, int quality) {
  if (image.empty()) return {};
  // Kept for the whole encode, so messages and standard error output of the encoders are
  // collected.
  GdMessages messages;
  switch (type) {
    case TOutputImageType::itJPEG:
      return EncodeJpeg(image, quality);
    case TOutputImageType::itGIF:
      return EncodeGif(image);
    case TOutputImageType::itPNG: {
      // An alpha channel only where some pixel is not opaque: a third less to compress.
      const gdImagePtr im = image.gd();
      bool translucent = false;
      // The outer condition ends the scan once the inner loop has found a translucent pixel.
      for (int y = 0; y < gdImageSY(im) && !translucent; ++y)
        for (int x = 0; x < gdImageSX(im); ++x)
          if (gdTrueColorGetAlpha(im->tpixels[y][x]) != gdAlphaOpaque) {
            translucent = true;
            break;
          }
      const GdFunctions& gd = image.functions();
      gd.gdImageSaveAlpha(im, translucent ? 1 : 0);
      int size = 0;
      void* data = gd.gdImagePngPtr(im, &size);
      // Restored so the image keeps alpha saving on, as Prepared set it.
      gd.gdImageSaveAlpha(im, 1);
      return Take(data, size, gd);
    }
  }
  return {};
}

}  // namespace brv::images
