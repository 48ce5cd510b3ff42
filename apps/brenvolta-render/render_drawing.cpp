// brenvolta-render's drawings: a scene (a header line, then SVG with the member pictures
// inside) drawn by librsvg into a surface of the pixel size asked for.
#include "render_drawing.h"

#include <gio/gio.h>
#include <librsvg/rsvg.h>

#include <cstring>

namespace {

constexpr const char kMagic[] = "BRVDRAWING1\n";

}  // namespace

bool RenderDrawing(const std::string& data, int width, int height, bool (*write_png)(cairo_surface_t*)) {
  const std::size_t magic = sizeof kMagic - 1;
  if (data.size() <= magic || data.compare(0, magic, kMagic) != 0) return false;
  // The member pictures make long attribute values: the scene is read without the XML
  // reader's size limits, which the child's own limits replace.
  GInputStream* stream = g_memory_input_stream_new_from_data(data.data() + magic,
                                                             static_cast<gssize>(data.size() - magic), nullptr);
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
  const bool written = drawn && write_png(surface);
  cairo_surface_destroy(surface);
  return written;
}
