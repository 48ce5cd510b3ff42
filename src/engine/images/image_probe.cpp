#include "engine/images/image_probe.h"

#include <algorithm>
#include <cstddef>

namespace brv::images {
namespace {

// Bounds-checked readers: a read past the end gives nothing.
struct Reader {
  std::string_view b;
  bool has(std::size_t at, std::size_t n) const { return at <= b.size() && n <= b.size() - at; }
  std::uint32_t u8(std::size_t at) const { return static_cast<unsigned char>(b[at]); }
  std::optional<std::uint32_t> be16(std::size_t at) const {
    if (!has(at, 2)) return std::nullopt;
    return (u8(at) << 8) | u8(at + 1);
  }
  std::optional<std::uint32_t> le16(std::size_t at) const {
    if (!has(at, 2)) return std::nullopt;
    return u8(at) | (u8(at + 1) << 8);
  }
  std::optional<std::uint32_t> be32(std::size_t at) const {
    if (!has(at, 4)) return std::nullopt;
    return (u8(at) << 24) | (u8(at + 1) << 16) | (u8(at + 2) << 8) | u8(at + 3);
  }
  std::optional<std::uint32_t> le32(std::size_t at) const {
    if (!has(at, 4)) return std::nullopt;
    return u8(at) | (u8(at + 1) << 8) | (u8(at + 2) << 16) | (u8(at + 3) << 24);
  }
  bool starts(std::size_t at, std::string_view s) const { return has(at, s.size()) && b.substr(at, s.size()) == s; }
};

std::optional<PixelSize> Size(std::optional<std::uint32_t> w, std::optional<std::uint32_t> h) {
  if (!w || !h) return std::nullopt;
  // Values above any cap are kept above it (not wrapped to a small int).
  const auto clip = [](std::uint32_t v) { return static_cast<int>(std::min<std::uint32_t>(v, 1u << 30)); };
  return PixelSize{clip(*w), clip(*h)};
}

std::optional<PixelSize> JpegSize(const Reader& r) {
  std::size_t at = 2;
  for (int segments = 0; segments < 10000 && r.has(at, 4); ++segments) {
    if (r.u8(at) != 0xFF) return std::nullopt;
    const std::uint32_t marker = r.u8(at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // Markers without a length.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      at += 2;
      continue;
    }
    const auto length = r.be16(at + 2);
    if (!length || *length < 2) return std::nullopt;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) return Size(r.be16(at + 7), r.be16(at + 5));
    at += 2 + *length;
  }
  return std::nullopt;
}

std::optional<PixelSize> GifSize(const Reader& r) {
  auto screen = Size(r.le16(6), r.le16(8));
  if (!screen) return std::nullopt;
  std::size_t at = 13;
  const std::uint32_t flags = r.u8(10);
  if (flags & 0x80) at += 3u * (2u << (flags & 7));
  // Extensions are passed over up to the first frame, whose size counts as well.
  for (int blocks = 0; blocks < 100000 && r.has(at, 1); ++blocks) {
    const std::uint32_t introducer = r.u8(at);
    if (introducer == 0x2C) {
      const auto frame = Size(r.le16(at + 5), r.le16(at + 7));
      if (!frame) return std::nullopt;
      return PixelSize{std::max(screen->width, frame->width), std::max(screen->height, frame->height)};
    }
    if (introducer != 0x21 || !r.has(at, 2)) break;
    at += 2;
    while (r.has(at, 1) && r.u8(at) != 0) at += 1 + r.u8(at);
    ++at;
  }
  return screen;
}

std::optional<PixelSize> BmpSize(const Reader& r) {
  const auto header = r.le32(14);
  if (!header) return std::nullopt;
  if (*header == 12) return Size(r.le16(18), r.le16(20));
  const auto w = r.le32(18), h = r.le32(22);
  if (!w || !h) return std::nullopt;
  // Negative sizes are stored as two's complement: a negative height is a top-down image.
  const auto magnitude = [](std::uint32_t v) { return v & 0x80000000u ? ~v + 1 : v; };
  return Size(magnitude(*w), magnitude(*h));
}

std::optional<PixelSize> TiffSize(const Reader& r) {
  const bool little = r.starts(0, "II");
  const auto u16 = [&](std::size_t at) { return little ? r.le16(at) : r.be16(at); };
  const auto u32 = [&](std::size_t at) { return little ? r.le32(at) : r.be32(at); };
  const auto ifd = u32(4);
  if (!ifd) return std::nullopt;
  const auto count = u16(*ifd);
  if (!count) return std::nullopt;
  std::optional<std::uint32_t> width, height;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::size_t entry = *ifd + 2 + 12u * i;
    const auto tag = u16(entry), type = u16(entry + 2);
    if (!tag || !type) return std::nullopt;
    if (*tag != 256 && *tag != 257) continue;
    const auto value = *type == 3 ? u16(entry + 8) : u32(entry + 8);
    (*tag == 256 ? width : height) = value;
  }
  return Size(width, height);
}

std::optional<PixelSize> WebpSize(const Reader& r) {
  if (r.starts(12, "VP8X")) {
    if (!r.has(24, 6)) return std::nullopt;
    const std::uint32_t w = r.u8(24) | (r.u8(25) << 8) | (r.u8(26) << 16);
    const std::uint32_t h = r.u8(27) | (r.u8(28) << 8) | (r.u8(29) << 16);
    return PixelSize{static_cast<int>(w + 1), static_cast<int>(h + 1)};
  }
  if (r.starts(12, "VP8L")) {
    const auto bits = r.le32(21);
    if (!bits || r.u8(20) != 0x2F) return std::nullopt;
    return PixelSize{static_cast<int>((*bits & 0x3FFF) + 1), static_cast<int>(((*bits >> 14) & 0x3FFF) + 1)};
  }
  if (r.starts(12, "VP8 ")) {
    if (!r.starts(23, "\x9d\x01\x2a")) return std::nullopt;
    const auto w = r.le16(26), h = r.le16(28);
    if (!w || !h) return std::nullopt;
    return PixelSize{static_cast<int>(*w & 0x3FFF), static_cast<int>(*h & 0x3FFF)};
  }
  return std::nullopt;
}

}  // namespace

PictureKind SniffPicture(std::string_view bytes) {
  const Reader r{bytes};
  if (r.starts(0, "\x89PNG\r\n\x1a\n")) return PictureKind::Png;
  if (r.starts(0, "BRVDRAWING1\n")) return PictureKind::Drawing;
  if (r.starts(0, "\xFF\xD8\xFF")) return PictureKind::Jpeg;
  if (r.starts(0, "GIF87a") || r.starts(0, "GIF89a")) return PictureKind::Gif;
  if (r.starts(0, "BM") && r.has(0, 26)) return PictureKind::Bmp;
  if (r.starts(0, std::string_view("II*\0", 4)) || r.starts(0, std::string_view("MM\0*", 4))) return PictureKind::Tiff;
  if (r.starts(0, "RIFF") && r.starts(8, "WEBP")) return PictureKind::Webp;
  if (r.le32(0) == 1u && r.starts(40, " EMF")) return PictureKind::Emf;
  // A placeable metafile, or a bare one (memory or disk type, header of 9 words).
  if (r.le32(0) == 0x9AC6CDD7u) return PictureKind::Wmf;
  const auto type = r.le16(0), words = r.le16(2), version = r.le16(4);
  if (type && words && version && (*type == 1 || *type == 2) && *words == 9 && (*version == 0x300 || *version == 0x100))
    return PictureKind::Wmf;
  return PictureKind::Unknown;
}

bool IsMetafile(PictureKind kind) { return kind == PictureKind::Emf || kind == PictureKind::Wmf; }

bool IsDrawn(PictureKind kind) { return IsMetafile(kind) || kind == PictureKind::Drawing; }

std::optional<PixelSize> RasterHeaderSize(std::string_view bytes, PictureKind kind) {
  const Reader r{bytes};
  switch (kind) {
    case PictureKind::Png:
      return r.starts(12, "IHDR") ? Size(r.be32(16), r.be32(20)) : std::nullopt;
    case PictureKind::Jpeg:
      return JpegSize(r);
    case PictureKind::Gif:
      return GifSize(r);
    case PictureKind::Bmp:
      return BmpSize(r);
    case PictureKind::Tiff:
      return TiffSize(r);
    case PictureKind::Webp:
      return WebpSize(r);
    default:
      return std::nullopt;
  }
}

bool WithinCaps(std::int64_t width, std::int64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

}  // namespace brv::images
