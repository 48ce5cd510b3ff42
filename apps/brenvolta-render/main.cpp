// brenvolta-render KIND WIDTH HEIGHT
// brenvolta-render serve
//
// Reads a metafile (KIND "emf" or "wmf") or a drawing's scene (KIND "drawing") from standard input and writes it, drawn to fill
// WIDTH x HEIGHT pixels, as a PNG to standard output. The conversion runs it as a child
// under limits of memory and time and with no file it may write, because the metafile
// parsers are not trusted with the conversion's own process: whatever a document's
// metafile does to them ends here. Exit code 0 only when a picture was written.
//
// With "serve" it is kept for the run and draws one picture per job, in the frames of
// platform/sandbox.h (SandboxedServer): a job is "KIND WIDTH HEIGHT\n" and the picture's
// bytes; the answer is the picture's pixels, or a code that is not 0. The pixels are
// the width and the height (32 bits each, little-endian), then row after row of cairo's
// ARGB32 (premultiplied alpha, native order) with no padding: no PNG to write here and
// read back there. It ends at the end of its input.
#include <cairo.h>
#include <emf2svg.h>
#include <librsvg/rsvg.h>
#include <libwmf/api.h>
#include <libwmf/font.h>
#include <libwmf/gd.h>
#include <sched.h>
#include <unistd.h>

#include "render_drawing.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kMaxSide = 20000;
constexpr long long kMaxPixels = 50'000'000;
constexpr std::size_t kMaxInput = 512u << 20;

bool ReadAll(std::string& data) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.append(buffer, static_cast<std::size_t>(n));
    if (data.size() > kMaxInput) return false;
  }
}

cairo_status_t WriteOut(void* /*closure*/, const unsigned char* data, unsigned int length) {
  while (length > 0) {
    const ssize_t n = ::write(1, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return CAIRO_STATUS_WRITE_ERROR;
    data += n;
    length -= static_cast<unsigned int>(n);
  }
  return CAIRO_STATUS_SUCCESS;
}

// Where the answer goes instead of standard output (a drawing's member, a served job), and
// whether it is the pixels rather than a PNG.
std::string* g_capture = nullptr;
bool g_pixels = false;

cairo_status_t Capture(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

bool WritePixels(cairo_surface_t* surface, std::string& out) {
  const unsigned char* data = cairo_image_surface_get_data(surface);
  if (!data || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return false;
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  out.reserve(8 + row * static_cast<std::size_t>(height));
  for (const int side : {width, height})
    for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<unsigned>(side) >> (8 * i)) & 0xFF);
  for (int y = 0; y < height; ++y)
    out.append(reinterpret_cast<const char*>(data) + static_cast<std::ptrdiff_t>(y) * stride, row);
  return true;
}

bool WriteAnswer(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  if (g_pixels && g_capture) return WritePixels(surface, *g_capture);
  if (g_capture) return cairo_surface_write_to_png_stream(surface, &Capture, g_capture) == CAIRO_STATUS_SUCCESS;
  return cairo_surface_write_to_png_stream(surface, &WriteOut, nullptr) == CAIRO_STATUS_SUCCESS;
}

// EMF: converted to SVG, which librsvg draws into the pixel size asked for.
bool RenderEmf(std::string& data, int width, int height) {
  generatorOptions options{};
  // No prefix: with one, this library closes some elements without it.
  char ns[] = "";
  options.nameSpace = ns;
  options.verbose = false;
  options.emfplus = true;
  options.svgDelimiter = true;
  options.imgWidth = width;
  options.imgHeight = height;
  char* svg = nullptr;
  std::size_t svgLength = 0;
  const int ok = emf2svg(data.data(), data.size(), &svg, &svgLength, &options);
  if (!ok || !svg || svgLength == 0) return false;
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg), static_cast<gsize>(svgLength), &error);
  std::free(svg);
  if (!handle) return false;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
  cairo_destroy(cr);
  g_object_unref(handle);
  const bool written = drawn && WriteAnswer(surface);
  cairo_surface_destroy(surface);
  return written;
}

// libwmf opens the standard Type 1 fonts anew for every metafile, and reading them costs
// more than drawing most metafiles. The faces a metafile opened are kept for the child's
// run, in a FreeType library of the child's own, and put into each later metafile's font
// table before it is read. libwmf picks a face's charmap only when it opens it and sets
// size and transform before every use, so a kept face draws as a new one would. Only the
// faces of a metafile that drew without error are kept.
class KeptFonts {
 public:
  void Lend(wmfAPI* api) {
    lent_ = nullptr;
    wmfFontmapData* const fonts = Fontmap(api);
    if (!fonts || (!library_ && FT_Init_FreeType(&library_) != 0)) return;
    if (!faces_.empty()) {
      // libwmf grows the table itself, by 16 entries whenever an index ends in 15; this
      // size leaves it room for that.
      const std::size_t capacity = (faces_.size() / 16 + 1) * 16;
      auto* table = static_cast<wmfFT_CacheEntry*>(wmf_malloc(api, capacity * sizeof(wmfFT_CacheEntry)));
      if (!table || api->err != wmf_E_None) return;
      for (std::size_t i = 0; i < faces_.size(); ++i)
        table[i] = {wmf_strdup(api, faces_[i].name.data()), wmf_strdup(api, faces_[i].path.data()), faces_[i].face};
      table[faces_.size()] = {};
      if (api->err != wmf_E_None) return;
      wmf_free(api, fonts->cache);
      fonts->cache = table;
    }
    own_ = fonts->Library;
    fonts->Library = library_;
    lent_ = fonts;
  }

  // Keeps what the metafile opened when Drawn, else closes it; gives the metafile its own
  // library back, which wmf_api_destroy ends.
  void Return(bool drawn) {
    if (!lent_) return;
    for (const wmfFT_CacheEntry* entry = lent_->cache; entry && entry->name; ++entry) {
      if (Kept(entry->face)) continue;
      if (drawn) faces_.push_back({entry->name, entry->path ? entry->path : "", entry->face});
      else FT_Done_Face(entry->face);
    }
    lent_->Library = own_;
    lent_ = nullptr;
  }

 private:
  struct Face {
    std::string name, path;
    FT_Face face;
  };

  static wmfFontmapData* Fontmap(wmfAPI* api) {
    auto* data = static_cast<wmfFontData*>(api->font_data);
    return data ? static_cast<wmfFontmapData*>(data->user_data) : nullptr;
  }

  bool Kept(FT_Face face) const {
    for (const Face& kept : faces_)
      if (kept.face == face) return true;
    return false;
  }

  FT_Library library_ = nullptr;
  std::vector<Face> faces_;
  wmfFontmapData* lent_ = nullptr;
  FT_Library own_ = nullptr;
};

KeptFonts g_fonts;

// WMF: played onto libwmf's own image, whose pixels (libgd's layout: 7 bits of alpha,
// 127 transparent) are copied into a cairo surface.
bool RenderWmf(std::string& data, int width, int height) {
  wmfAPI* api = nullptr;
  wmfAPI_Options apiOptions{};
  apiOptions.function = wmf_gd_function;
  // The library finds no font of its own; it takes the standard PostScript fonts, and
  // without any font it draws nothing at all.
  char fontDir[] = "/usr/share/fonts/type1/urw-base35";
  char* fontDirs[] = {fontDir, nullptr};
  apiOptions.fontdirs = fontDirs;
  if (wmf_api_create(&api, WMF_OPT_IGNORE_NONFATAL | WMF_OPT_FUNCTION | WMF_OPT_FONTDIRS, &apiOptions) != wmf_E_None)
    return false;
  g_fonts.Lend(api);
  auto* device = WMF_GD_GetData(api);
  device->type = wmf_gd_image;
  wmfD_Rect bbox{};
  bool ok = wmf_mem_open(api, reinterpret_cast<unsigned char*>(data.data()), static_cast<long>(data.size())) ==
                wmf_E_None &&
            wmf_scan(api, 0, &bbox) == wmf_E_None;
  if (ok) {
    device->bbox = bbox;
    device->width = static_cast<unsigned>(width);
    device->height = static_cast<unsigned>(height);
    ok = wmf_play(api, 0, &bbox) == wmf_E_None && device->gd_image;
  }
  const int* pixels = ok ? wmf_gd_image_pixels(device->gd_image) : nullptr;
  bool written = false;
  if (pixels) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    unsigned char* base = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * stride);
      for (int x = 0; x < width; ++x) {
        const auto p = static_cast<std::uint32_t>(pixels[static_cast<std::ptrdiff_t>(y) * width + x]);
        const std::uint32_t a = 255 - (((p >> 24) & 0x7F) * 255 / 127);
        // Cairo keeps colours premultiplied by alpha.
        const auto pre = [a](std::uint32_t c) { return c * a / 255; };
        row[x] = (a << 24) | (pre((p >> 16) & 0xFF) << 16) | (pre((p >> 8) & 0xFF) << 8) | pre(p & 0xFF);
      }
    }
    cairo_surface_mark_dirty(surface);
    written = WriteAnswer(surface);
    cairo_surface_destroy(surface);
  }
  g_fonts.Return(written);
  wmf_mem_close(api);
  wmf_api_destroy(api);
  return written;
}

bool MetafilePng(std::string& data, bool emf, int width, int height, std::string& out) {
  std::string* const outer = g_capture;
  const bool pixels = g_pixels;
  g_capture = &out;
  g_pixels = false;
  const bool ok = emf ? RenderEmf(data, width, height) : RenderWmf(data, width, height);
  g_capture = outer;
  g_pixels = pixels;
  return ok;
}

bool ValidRequest(const std::string& kind, long width, long height) {
  return (kind == "emf" || kind == "wmf" || kind == "drawing") && width >= 1 && height >= 1 && width <= kMaxSide &&
         height <= kMaxSide && static_cast<long long>(width) * height <= kMaxPixels;
}

bool Render(const std::string& kind, std::string& data, int width, int height) {
  return kind == "emf"   ? RenderEmf(data, width, height)
         : kind == "wmf" ? RenderWmf(data, width, height)
                         : RenderDrawing(data, width, height, DrawingHelpers{&WriteAnswer, &MetafilePng});
}

bool ReadExactly(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteExactly(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A network of its own, with nothing in it, before any job's bytes are read: a picture
// cannot make the renderer reach anything. Where the system allows no new namespace the
// renderer goes on as before, its other limits unchanged.
void LeaveTheNetwork() {
  if (::unshare(CLONE_NEWNET) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0) return;
  std::fprintf(stderr, "brenvolta-render: no network namespace of its own (%s)\n", std::strerror(errno));
}

// One job after another until the input ends. The answers go to a descriptor of their
// own: what a library prints on standard output goes to standard error instead.
int Serve() {
  LeaveTheNetwork();
  const int answers = ::dup(1);
  if (answers < 0 || ::dup2(2, 1) < 0) return 4;
  for (;;) {
    char head[8];
    if (!ReadExactly(0, head, sizeof head)) return 0;
    std::uint64_t length = 0;
    for (int i = 0; i < 8; ++i) length |= static_cast<std::uint64_t>(static_cast<unsigned char>(head[i])) << (8 * i);
    if (length > kMaxInput + 64) return 3;
    std::string job(length, '\0');
    if (!ReadExactly(0, job.data(), job.size())) return 3;
    const std::size_t line = job.find('\n');
    char kind[16] = {};
    long width = 0, height = 0;
    std::string answer;
    bool ok = line != std::string::npos &&
              std::sscanf(job.substr(0, line).c_str(), "%15s %ld %ld", kind, &width, &height) == 3 &&
              ValidRequest(kind, width, height);
    if (ok) {
      std::string data = job.substr(line + 1);
      job = {};
      g_capture = &answer;
      g_pixels = true;
      ok = !data.empty() && Render(kind, data, static_cast<int>(width), static_cast<int>(height));
      g_capture = nullptr;
      g_pixels = false;
    }
    if (!ok) answer.clear();
    char reply[9] = {static_cast<char>(ok ? 0 : 1)};
    for (int i = 0; i < 8; ++i) reply[1 + i] = static_cast<char>((answer.size() >> (8 * i)) & 0xFF);
    if (!WriteExactly(answers, reply, sizeof reply) || !WriteExactly(answers, answer.data(), answer.size())) return 4;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "serve") == 0) return Serve();
  if (argc != 4) {
    std::fprintf(stderr, "usage: brenvolta-render emf|wmf|drawing WIDTH HEIGHT < input > picture.png\n");
    return 2;
  }
  const std::string kind = argv[1];
  const long width = std::strtol(argv[2], nullptr, 10), height = std::strtol(argv[3], nullptr, 10);
  if (!ValidRequest(kind, width, height)) return 2;
  std::string data;
  if (!ReadAll(data) || data.empty()) return 3;
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  return Render(kind, data, w, h) ? 0 : 1;
}
