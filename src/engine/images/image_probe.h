#pragma once
// What a picture's bytes are, and how large their header says the image is, read
// without decoding anything: the caps are checked before a decoder allocates.
#include <cstdint>
#include <optional>
#include <string_view>

namespace brv::images {

// Drawing: a drawing's scene (Range.Copy of a group, shape, chart or WordArt).
enum class PictureKind { Unknown, Png, Jpeg, Gif, Bmp, Tiff, Webp, Emf, Wmf, Drawing };

// The largest picture any step makes: more pixels, or a longer side, is refused.
inline constexpr std::int64_t kMaxPixels = 50'000'000;
inline constexpr int kMaxSide = 20'000;

struct PixelSize {
  int width = 0;
  int height = 0;
};

// From the first bytes (magic numbers), whatever the stored name or content type says.
PictureKind SniffPicture(std::string_view bytes);
bool IsMetafile(PictureKind kind);
// Metafiles and drawings: pictures the renderer's child program draws at a size.
bool IsDrawn(PictureKind kind);

// The pixel size a raster header claims (for GIF the larger of the screen and the first
// frame). None for metafiles, unknown kinds and headers cut short.
std::optional<PixelSize> RasterHeaderSize(std::string_view bytes, PictureKind kind);

// Whether an image of this size may be made: both sides at least 1, neither above
// kMaxSide, and at most kMaxPixels pixels.
bool WithinCaps(std::int64_t width, std::int64_t height);

}  // namespace brv::images
