// brenvolta-render's drawings: a scene (a header line, then SVG with the member pictures
// inside) drawn by librsvg into a surface of the pixel size asked for.
#include "render_drawing.h"

#include <gio/gio.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char kMagic[] = "BRVDRAWING1\n";
constexpr int kMaxMemberSide = 4000;
constexpr int kMaxMetafileMembers = 200;

std::string Base64(const std::string& data) {
  static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < data.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(data[i]) << 16 | static_cast<unsigned char>(data[i + 1]) << 8 |
                       static_cast<unsigned char>(data[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kDigits[(v >> s) & 63];
  }
  if (i < data.size()) {
    unsigned v = static_cast<unsigned char>(data[i]) << 16;
    if (i + 1 < data.size()) v |= static_cast<unsigned char>(data[i + 1]) << 8;
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < data.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Unbase64(const std::string& text, std::size_t from, std::size_t to) {
  std::string out;
  unsigned acc = 0;
  int bits = 0;
  for (std::size_t i = from; i < to; ++i) {
    const char c = text[i];
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else continue;
    acc = (acc << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

// Member metafiles ("data:image/x-emf;pt=W,H;base64,...") become PNGs drawn at their size
// in points times Scale, which librsvg can show.
bool DrawMetafileMembers(std::string& svg, double scale, const DrawingHelpers& helpers) {
  int members = 0;
  for (std::size_t at = svg.find("data:image/x-"); at != std::string::npos; at = svg.find("data:image/x-", at + 1)) {
    if (++members > kMaxMetafileMembers) return false;
    const bool emf = svg.compare(at, 18, "data:image/x-emf;p") == 0;
    double wpt = 0, hpt = 0;
    if (std::sscanf(svg.c_str() + at + 17, "pt=%lf,%lf", &wpt, &hpt) != 2) return false;
    const std::size_t start = svg.find("base64,", at), end = svg.find('"', at);
    if (start == std::string::npos || end == std::string::npos || start > end) return false;
    std::string bytes = Unbase64(svg, start + 7, end);
    const auto side = [scale](double pt) {
      return static_cast<int>(std::clamp(std::ceil(pt * scale), 1.0, static_cast<double>(kMaxMemberSide)));
    };
    std::string png;
    std::string replacement = "data:image/png;base64,";
    if (helpers.metafile_png(bytes, emf, side(wpt), side(hpt), png)) replacement += Base64(png);
    else replacement = "data:,";  // a member that cannot be drawn stays empty
    svg.replace(at, end - at, replacement);
    at += replacement.size() - 1;
  }
  return true;
}

}  // namespace

bool RenderDrawing(std::string& data, int width, int height, const DrawingHelpers& helpers) {
  const std::size_t magic = sizeof kMagic - 1;
  if (data.size() <= magic || data.compare(0, magic, kMagic) != 0) return false;
  data.erase(0, magic);
  // The scene's own size in points, for the members' pixels.
  double w = 0, h = 0;
  const std::size_t box = data.find("viewBox=\"0 0 ");
  if (box == std::string::npos || std::sscanf(data.c_str() + box + 13, "%lf %lf", &w, &h) != 2 || w <= 0 || h <= 0)
    return false;
  if (!DrawMetafileMembers(data, std::max(width / w, height / h), helpers)) return false;
  // The member pictures make long attribute values: the scene is read without the XML
  // reader's size limits, which the child's own limits replace.
  GInputStream* stream =
      g_memory_input_stream_new_from_data(data.data(), static_cast<gssize>(data.size()), nullptr);
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_stream_sync(stream, nullptr, RSVG_HANDLE_FLAG_UNLIMITED, nullptr, &error);
  g_object_unref(stream);
  if (!handle) {
    if (error) g_error_free(error);
    return false;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
  if (error) g_error_free(error);
  cairo_destroy(cr);
  g_object_unref(handle);
  const bool written = drawn && helpers.write_png(surface);
  cairo_surface_destroy(surface);
  return written;
}
