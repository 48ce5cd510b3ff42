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

// The scene's pictures in base64, through the coder of the GLib the renderer links.
std::string Base64(const std::string& data) {
  gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(data.data()), data.size());
  std::string out(text);
  g_free(text);
  return out;
}

std::string Unbase64(const std::string& text, std::size_t from, std::size_t to) {
  const std::string part = text.substr(from, to - from);
  gsize length = 0;
  guchar* bytes = g_base64_decode(part.c_str(), &length);
  std::string out(reinterpret_cast<const char*>(bytes), length);
  g_free(bytes);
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
  const bool written = drawn && helpers.write_answer(surface);
  cairo_surface_destroy(surface);
  return written;
}
