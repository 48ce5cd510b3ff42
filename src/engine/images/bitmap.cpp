#include "engine/images/bitmap.h"

#include <gd.h>

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

namespace brv::images {
namespace {

// libgd reports its problems through one process-wide function that writes to standard
// error; they are kept instead as the reason of the step that failed.
thread_local std::string* gdMessages = nullptr;

void KeepGdMessage(int /*priority*/, const char* format, va_list args) {
  if (!gdMessages) return;
  char line[256];
  std::vsnprintf(line, sizeof line, format, args);
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (!gdMessages->empty()) *gdMessages += "; ";
  *gdMessages += text;
}

class GdMessages {
 public:
  GdMessages() {
    static std::once_flag once;
    std::call_once(once, [] { gdSetErrorMethod(&KeepGdMessage); });
    previous_ = gdMessages;
    gdMessages = &text_;
  }
  ~GdMessages() { gdMessages = previous_; }
  GdMessages(const GdMessages&) = delete;
  GdMessages& operator=(const GdMessages&) = delete;
  std::string Reason(const char* what) const { return text_.empty() ? what : std::string(what) + ": " + text_; }

 private:
  std::string text_;
  std::string* previous_ = nullptr;
};

struct GdFree {
  void operator()(void* p) const { gdFree(p); }
};

// libgd keeps 7 bits of alpha, counted the other way round (127 is transparent).
int ToGdAlpha(std::uint32_t argb) { return gdAlphaMax - static_cast<int>((argb >> 24) * gdAlphaMax / 255); }
std::uint32_t FromGdAlpha(int a) { return static_cast<std::uint32_t>((gdAlphaMax - a) * 255 / gdAlphaMax); }

gdImagePtr Prepared(gdImagePtr im) {
  if (!im) return nullptr;
  if (!gdImageTrueColor(im) && !gdImagePaletteToTrueColor(im)) {
    gdImageDestroy(im);
    return nullptr;
  }
  gdImageAlphaBlending(im, 0);
  gdImageSaveAlpha(im, 1);
  return im;
}

std::string Take(void* data, int size) {
  std::unique_ptr<void, GdFree> owned(data);
  if (!data || size <= 0) return {};
  return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::string EncodeJpeg(const Bitmap& image, int quality) {
  const int w = image.Width(), h = image.Height();
  Bitmap flat(gdImageCreateTrueColor(w, h));
  if (flat.empty()) return {};
  const gdImagePtr src = image.gd();
  const gdImagePtr dst = flat.gd();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int c = src->tpixels[y][x];
      const int opacity = gdAlphaMax - gdTrueColorGetAlpha(c);
      const auto over = [opacity](int v) { return (v * opacity + 255 * (gdAlphaMax - opacity) + gdAlphaMax / 2) / gdAlphaMax; };
      dst->tpixels[y][x] =
          gdTrueColor(over(gdTrueColorGetRed(c)), over(gdTrueColorGetGreen(c)), over(gdTrueColorGetBlue(c)));
    }
  int size = 0;
  void* data = gdImageJpegPtr(dst, &size, quality < 1 ? 1 : quality > 100 ? 100 : quality);
  return Take(data, size);
}

std::string EncodeGif(const Bitmap& image) {
  const int w = image.Width(), h = image.Height();
  const gdImagePtr src = image.gd();
  Bitmap opaque(gdImageCreateTrueColor(w, h));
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
  std::unique_ptr<gdImage, void (*)(gdImagePtr)> palette(gdImageCreatePaletteFromTrueColor(opaque.gd(), 0, 255),
                                                         &gdImageDestroy);
  if (!palette) return {};
  if (anyTransparent) {
    const int key = gdImageColorAllocate(palette.get(), 255, 255, 254);
    if (key < 0) return {};
    gdImageColorTransparent(palette.get(), key);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (gdTrueColorGetAlpha(src->tpixels[y][x]) > gdAlphaMax / 2)
          palette->pixels[y][x] = static_cast<unsigned char>(key);
  }
  int size = 0;
  void* data = gdImageGifPtr(palette.get(), &size);
  return Take(data, size);
}

}  // namespace

Bitmap::Bitmap(gdImageStruct* image) : image_(Prepared(image)) {}

Bitmap::~Bitmap() {
  if (image_) gdImageDestroy(image_);
}

Bitmap::Bitmap(Bitmap&& other) noexcept : image_(other.image_) { other.image_ = nullptr; }

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
  if (this != &other) {
    if (image_) gdImageDestroy(image_);
    image_ = other.image_;
    other.image_ = nullptr;
  }
  return *this;
}

Bitmap Bitmap::Blank(int width, int height) {
  if (!WithinCaps(width, height)) return Bitmap();
  Bitmap b(gdImageCreateTrueColor(width, height));
  if (!b.empty()) b.Fill(0);
  return b;
}

int Bitmap::Width() const { return image_ ? gdImageSX(image_) : 0; }
int Bitmap::Height() const { return image_ ? gdImageSY(image_) : 0; }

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
  const auto size = RasterHeaderSize(bytes, kind);
  if (!size) return ImageOutcome::Failure("unreadable image header");
  if (!WithinCaps(size->width, size->height))
    return ImageOutcome::Failure("image size " + std::to_string(size->width) + " x " + std::to_string(size->height) +
                                 " is beyond the limits");
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return ImageOutcome::Failure("image data too large");
  const int n = static_cast<int>(bytes.size());
  void* data = const_cast<char*>(bytes.data());
  GdMessages messages;
  gdImagePtr im = nullptr;
  switch (kind) {
    case PictureKind::Png: im = gdImageCreateFromPngPtr(n, data); break;
    case PictureKind::Jpeg: im = gdImageCreateFromJpegPtrEx(n, data, 1); break;
    case PictureKind::Gif: im = gdImageCreateFromGifPtr(n, data); break;
    case PictureKind::Bmp: im = gdImageCreateFromBmpPtr(n, data); break;
    case PictureKind::Tiff: im = gdImageCreateFromTiffPtr(n, data); break;
    case PictureKind::Webp: im = gdImageCreateFromWebpPtr(n, data); break;
    default: return ImageOutcome::Failure("not a raster image");
  }
  ImageOutcome out;
  out.image = Bitmap(im);
  if (out.image.empty()) out.error = messages.Reason("undecodable image data");
  return out;
}

ImageOutcome Crop(Bitmap image, double left, double top, double right, double bottom) {
  const auto clamp = [](double f) { return std::isfinite(f) && f > 0 ? f : 0.0; };
  left = clamp(left), top = clamp(top), right = clamp(right), bottom = clamp(bottom);
  const int w = image.Width(), h = image.Height();
  const int x0 = static_cast<int>(std::lround(left * w)), y0 = static_cast<int>(std::lround(top * h));
  const int x1 = w - static_cast<int>(std::lround(right * w)), y1 = h - static_cast<int>(std::lround(bottom * h));
  if (x0 == 0 && y0 == 0 && x1 == w && y1 == h) return ImageOutcome{std::move(image), {}};
  if (x1 - x0 < 1 || y1 - y0 < 1) return ImageOutcome::Failure("the crop leaves nothing of the picture");
  gdRect rect{x0, y0, x1 - x0, y1 - y0};
  GdMessages messages;
  ImageOutcome out;
  out.image = Bitmap(gdImageCrop(image.gd(), &rect));
  if (out.image.empty()) out.error = messages.Reason("cropping failed");
  return out;
}

ImageOutcome Resize(Bitmap image, int width, int height) {
  if (width == image.Width() && height == image.Height()) return ImageOutcome{std::move(image), {}};
  if (!WithinCaps(width, height))
    return ImageOutcome::Failure("new size " + std::to_string(width) + " x " + std::to_string(height) +
                                 " is beyond the limits");
  GdMessages messages;
  gdImageSetInterpolationMethod(image.gd(), GD_BICUBIC);
  ImageOutcome out;
  out.image = Bitmap(gdImageScale(image.gd(), static_cast<unsigned>(width), static_cast<unsigned>(height)));
  if (out.image.empty()) out.error = messages.Reason("resizing failed");
  return out;
}

std::string Encode(const Bitmap& image, TOutputImageType type, int quality) {
  if (image.empty()) return {};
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
      for (int y = 0; y < gdImageSY(im) && !translucent; ++y)
        for (int x = 0; x < gdImageSX(im); ++x)
          if (gdTrueColorGetAlpha(im->tpixels[y][x]) != gdAlphaOpaque) {
            translucent = true;
            break;
          }
      gdImageSaveAlpha(im, translucent ? 1 : 0);
      int size = 0;
      void* data = gdImagePngPtr(im, &size);
      gdImageSaveAlpha(im, 1);
      return Take(data, size);
    }
  }
  return {};
}

}  // namespace brv::images
