#pragma once
// Picture files for tests, made in code: raster files of one colour written by libgd,
// and the smallest metafiles that draw one filled rectangle over their whole frame.
#include <gd.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/images/image_probe.h"
#include "word/docx_fixture.h"

namespace brv::test {

// A Width x Height raster file of one colour (0xRRGGBB, opaque) in the given format.
inline std::string RasterFile(images::PictureKind kind, int width, int height, std::uint32_t rgb) {
  gdImagePtr im = gdImageCreateTrueColor(width, height);
  gdImageFilledRectangle(im, 0, 0, width - 1, height - 1,
                         gdTrueColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  int size = 0;
  void* data = nullptr;
  switch (kind) {
    case images::PictureKind::Png: data = gdImagePngPtr(im, &size); break;
    case images::PictureKind::Jpeg: data = gdImageJpegPtr(im, &size, 95); break;
    case images::PictureKind::Gif: data = gdImageGifPtr(im, &size); break;
    case images::PictureKind::Bmp: data = gdImageBmpPtr(im, &size, 0); break;
    case images::PictureKind::Tiff: data = gdImageTiffPtr(im, &size); break;
    case images::PictureKind::Webp: data = gdImageWebpPtrEx(im, &size, -1); break;  // lossless
    default: break;
  }
  std::string out = data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : "";
  gdFree(data);
  gdImageDestroy(im);
  return out;
}

namespace detail {
inline void Put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
}  // namespace detail

// PNG colour types as the file stores them.
enum class PngColour { Gray = 0, Rgb = 2, Palette = 3, Rgba = 6 };

// A Width x Height PNG of one colour (0xAARRGGBB) in the given colour type, written by
// hand so that every type libgd reads can be made (libgd writes no grayscale). The
// image data goes in stored deflate blocks: fixtures are small.
inline std::string PngFile(PngColour type, int width, int height, std::uint32_t argb) {
  const auto big32 = [](std::string& s, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
  };
  const auto crc = [](const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFF;
    for (unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
    }
    return ~c;
  };
  std::string png = "\x89PNG\r\n\x1A\n";
  const auto chunk = [&](const char* name, const std::string& data) {
    big32(png, static_cast<std::uint32_t>(data.size()));
    const std::string body = name + data;
    png += body;
    big32(png, crc(body));
  };
  const char r = static_cast<char>(argb >> 16), g = static_cast<char>(argb >> 8), b = static_cast<char>(argb),
             a = static_cast<char>(argb >> 24);
  std::string pixel;
  switch (type) {
    case PngColour::Gray: pixel = {g}; break;
    case PngColour::Rgb: pixel = {r, g, b}; break;
    case PngColour::Palette: pixel = {'\0'}; break;
    case PngColour::Rgba: pixel = {r, g, b, a}; break;
  }
  std::string header;
  big32(header, static_cast<std::uint32_t>(width)), big32(header, static_cast<std::uint32_t>(height));
  header += {8, static_cast<char>(type), 0, 0, 0};
  chunk("IHDR", header);
  if (type == PngColour::Palette) chunk("PLTE", std::string{r, g, b});
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // no filter
    for (int x = 0; x < width; ++x) raw += pixel;
  }
  std::string z = "\x78\x01";
  for (std::size_t at = 0; at == 0 || at < raw.size(); at += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    z += static_cast<char>(at + n >= raw.size() ? 1 : 0);
    detail::Put16(z, static_cast<std::uint32_t>(n)), detail::Put16(z, static_cast<std::uint32_t>(~n & 0xFFFF));
    z.append(raw, at, n);
  }
  std::uint32_t s1 = 1, s2 = 0;
  for (unsigned char c : raw) s1 = (s1 + c) % 65521, s2 = (s2 + s1) % 65521;
  big32(z, (s2 << 16) | s1);
  chunk("IDAT", z);
  chunk("IEND", "");
  return png;
}

// An enhanced metafile of a 100 x 50 logical frame filled with one colour (0xRRGGBB).
inline std::string EmfRectangle(std::uint32_t rgb) {
  using detail::Put32;
  const std::uint32_t colorRef = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  std::string records;
  // EMR_CREATEBRUSHINDIRECT (solid), EMR_SELECTOBJECT, EMR_RECTANGLE, EMR_EOF.
  Put32(records, 39), Put32(records, 24), Put32(records, 1), Put32(records, 0), Put32(records, colorRef),
      Put32(records, 0);
  Put32(records, 37), Put32(records, 12), Put32(records, 1);
  Put32(records, 43), Put32(records, 24), Put32(records, 0), Put32(records, 0), Put32(records, 100),
      Put32(records, 50);
  Put32(records, 14), Put32(records, 20), Put32(records, 0), Put32(records, 16), Put32(records, 20);
  std::string h;
  Put32(h, 1), Put32(h, 88);
  Put32(h, 0), Put32(h, 0), Put32(h, 99), Put32(h, 49);      // bounds, device units
  Put32(h, 0), Put32(h, 0), Put32(h, 2646), Put32(h, 1323);  // frame, 0.01 mm (100 x 50 at 96 dpi)
  Put32(h, 0x464D4520), Put32(h, 0x10000);
  Put32(h, static_cast<std::uint32_t>(88 + records.size()));
  Put32(h, 5);
  detail::Put16(h, 2), detail::Put16(h, 0);
  Put32(h, 0), Put32(h, 0), Put32(h, 0);
  Put32(h, 1024), Put32(h, 768), Put32(h, 271), Put32(h, 203);
  return h + records;
}

// A placeable Windows metafile around Records (ending with its EOF record): a Width x
// Height logical frame at 96 units per inch (so as many pixels), Objects handles, Largest
// the longest record in words.
inline std::string PlaceableWmf(const std::string& records, std::uint32_t width, std::uint32_t height,
                                std::uint32_t objects, std::uint32_t largest) {
  using detail::Put16;
  using detail::Put32;
  std::string placeable;
  Put32(placeable, 0x9AC6CDD7u);
  Put16(placeable, 0);
  for (std::uint32_t v : {0u, 0u, width, height}) Put16(placeable, v);
  Put16(placeable, 96);
  Put32(placeable, 0);
  std::uint32_t checksum = 0;
  for (std::size_t i = 0; i < placeable.size(); i += 2)
    checksum ^= static_cast<unsigned char>(placeable[i]) | (static_cast<unsigned char>(placeable[i + 1]) << 8);
  Put16(placeable, checksum);
  std::string header;
  Put16(header, 1), Put16(header, 9), Put16(header, 0x300);
  Put32(header, static_cast<std::uint32_t>((18 + records.size()) / 2));
  Put16(header, objects);
  Put32(header, largest);
  Put16(header, 0);
  return placeable + header + records;
}

// A placeable Windows metafile of a 100 x 50 logical frame filled with one colour.
inline std::string WmfRectangle(std::uint32_t rgb) {
  using detail::Put16;
  using detail::Put32;
  std::string records;
  const auto record = [&](std::uint32_t function, std::initializer_list<std::uint32_t> words) {
    Put32(records, static_cast<std::uint32_t>(3 + words.size()));
    Put16(records, function);
    for (std::uint32_t w : words) Put16(records, w);
  };
  record(0x020B, {0, 0});     // SETWINDOWORG y, x
  record(0x020C, {50, 100});  // SETWINDOWEXT height, width
  // CREATEBRUSHINDIRECT: solid, COLORREF (red in the low byte), no hatch.
  record(0x02FC, {0, ((rgb & 0xFF00)) | ((rgb >> 16) & 0xFF), rgb & 0xFF, 0});
  record(0x012D, {0});              // SELECTOBJECT 0
  record(0x041B, {50, 100, 0, 0});  // RECTANGLE bottom, right, top, left
  record(0x0000, {});               // EOF
  return PlaceableWmf(records, 100, 50, 1, 7);
}

// A placeable metafile of 200 x 40 logical units as equations were stored: a line of text
// in three faces at 24 units (the variables in italic, operators in a symbol face, the
// number upright), in the colour Seed, and a rule below.
inline std::string EquationWmf(const std::string& variables, const std::string& number, unsigned seed) {
  using detail::Put16;
  using detail::Put32;
  std::string records;
  std::uint32_t largest = 0;  // words
  const auto record = [&records, &largest](std::uint32_t function, const std::string& payload) {
    std::string words = payload;
    if (words.size() % 2) words += '\0';
    const auto size = static_cast<std::uint32_t>(3 + words.size() / 2);
    largest = std::max(largest, size);
    Put32(records, size);
    Put16(records, function);
    records += words;
  };
  const auto words = [](std::initializer_list<std::uint32_t> values) {
    std::string out;
    for (std::uint32_t v : values) Put16(out, v);
    return out;
  };
  record(0x020B, words({0, 0}));     // SETWINDOWORG y, x
  record(0x020C, words({40, 200}));  // SETWINDOWEXT height, width
  // CREATEFONTINDIRECT: height, width, escapement, orientation, weight; italic, underline,
  // strike-out, charset, precisions, quality, pitch; the face name. Equations use a few
  // faces: the variables in italic, the operators in a symbol face, the numbers upright.
  const auto font = [&](const std::string& face, bool italic, char charset) {
    std::string f = words({static_cast<std::uint32_t>(-24) & 0xFFFF, 0, 0, 0, 400});
    f += std::string{italic ? '\1' : '\0', '\0', '\0', charset, '\0', '\0', '\0', '\0'};
    f += face;
    f += std::string(32 - face.size(), '\0');
    record(0x02FB, f);
  };
  const auto text = [&](const std::string& line, std::uint32_t x) {
    std::string out = words({static_cast<std::uint32_t>(line.size())}) + line;
    if (out.size() % 2) out += '\0';
    out += words({4, x});  // y, x
    record(0x0521, out);   // TEXTOUT
  };
  font("Times New Roman", true, '\0');
  font("Symbol", false, '\2');
  font("Times New Roman", false, '\0');
  record(0x0209, words({seed & 0xFFFF, (seed >> 16) & 0xFF}));  // SETTEXTCOLOR
  record(0x012D, words({0}));  // SELECTOBJECT: the italic face
  text(variables, 4);
  record(0x012D, words({1}));  // the symbol face: a sum and a less-or-equal sign
  text("\xE5\xA3", 110);
  record(0x012D, words({2}));  // the upright face
  text(number, 150);
  record(0x0214, words({34, 4}));    // MOVETO y, x
  record(0x0213, words({34, 196}));  // LINETO y, x
  record(0x0000, {});                // EOF
  return PlaceableWmf(records, 200, 40, 3, largest);  // objects: the three faces
}

// A run with an inline picture of the media relationship Rid, shown at Width x Height
// points, with its description (the alt text Word keeps) and an optional a:srcRect.
inline std::string PictureRun(const std::string& rid, double widthPt, double heightPt, const std::string& descr = "",
                              const std::string& srcRect = "") {
  const std::string cx = std::to_string(static_cast<long long>(widthPt * 12700));
  const std::string cy = std::to_string(static_cast<long long>(heightPt * 12700));
  return "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + cx + "\" cy=\"" + cy + "\"/><wp:docPr id=\"1\" name=\"p\" descr=\"" +
         descr + "\"/><a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"" + rid + "\"/>" + srcRect +
         "</pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + cx + "\" cy=\"" + cy +
         "\"/></a:xfrm></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

// Adds a media part "word/media/Name" and its image relationship Rid.
inline void AddMedia(DocxSpec& spec, const std::string& rid, const std::string& name, const std::string& bytes) {
  spec.rels.push_back({rid, "image", "media/" + name, false});
  spec.parts.push_back({"word/media/" + name, bytes});
}

}  // namespace brv::test
