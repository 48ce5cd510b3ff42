#pragma once
// Pictures as pixels, over libgd: a true-colour image with alpha, and the few operations
// the image files need (decode raster media, crop, bicubic resize, encode GIF, PNG or
// JPEG). Every step that makes an image checks the caps of image_probe.h first. libgd
// is opened on the first decode (gd_library.h); an image keeps the functions it was made
// with.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/images/image_probe.h"
#include "options/report_items.h"

struct gdImageStruct;

namespace brv::images {

class GdLibrary;
struct GdFunctions;

class Bitmap {
 public:
  Bitmap() = default;
  // A fully transparent image; empty when the size is outside the caps or the picture
  // library cannot be loaded.
  static Bitmap Blank(int width, int height);
  ~Bitmap();
  Bitmap(Bitmap&& other) noexcept;
  Bitmap& operator=(Bitmap&& other) noexcept;
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  bool empty() const { return image_ == nullptr; }
  int Width() const;
  int Height() const;
  // Pixels as 0xAARRGGBB with 8-bit alpha (0 transparent, 255 opaque).
  std::uint32_t Pixel(int x, int y) const;
  void SetPixel(int x, int y, std::uint32_t argb);
  void Fill(std::uint32_t argb);

  // Takes an image of libgd (converted to true colour) made by these functions; for the
  // code beside this file.
  Bitmap(gdImageStruct* image, const GdFunctions& functions);
  gdImageStruct* gd() const { return image_; }
  const GdFunctions& functions() const { return *functions_; }

 private:
  gdImageStruct* image_ = nullptr;
  const GdFunctions* functions_ = nullptr;  // set whenever image_ is
};

// The result of a step that may fail, with the reason in words.
struct ImageOutcome {
  Bitmap image;
  std::string error;  // empty when image is set
  bool ok() const { return !image.empty(); }
  static ImageOutcome Failure(std::string why) {
    ImageOutcome o;
    o.error = std::move(why);
    return o;
  }
};

// Decodes raster media (PNG, JPEG, GIF, BMP, TIFF, WebP) as stored, with the process's
// picture library or the one given. A header that claims a size beyond the caps is
// refused before anything is decoded; with no library every picture fails, saying so.
ImageOutcome DecodeRaster(std::string_view bytes, PictureKind kind);
ImageOutcome DecodeRaster(std::string_view bytes, PictureKind kind, const GdLibrary& library);

// The part left when these fractions of each side are cut away (negative ones count as
// 0); the same image when nothing is cut.
ImageOutcome Crop(Bitmap image, double left, double top, double right, double bottom);

// Bicubic resampling to width x height (area averaging for a source under three pixels
// high), alpha kept; the same image when the size is its own.
ImageOutcome Resize(Bitmap image, int width, int height);

// The encoded file: PNG with alpha; JPEG at Quality (1..100) on a white ground; GIF with a
// palette of up to 255 colours and one transparent colour for every pixel that is less
// than half opaque. Empty when encoding failed.
std::string Encode(const Bitmap& image, TOutputImageType type, int quality);

}  // namespace brv::images
