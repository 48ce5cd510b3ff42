#pragma once
// How a picture's media becomes pixels: the seam between the image files and the
// decoders. The real renderer decodes raster media in this process (the caps are checked
// from the header first) and draws metafiles, whose parsers we do not trust with our
// process, in the child program "brenvolta-render" under limits of memory and time. A
// crash or a time-out there is a picture that could not be drawn. Tests use a recording
// fake (tests/engine/fake_renderer.h).
#include <string>
#include <string_view>

#include "engine/images/bitmap.h"
#include "platform/sandbox.h"

namespace brv::images {

class IPictureRenderer {
 public:
  virtual ~IPictureRenderer() = default;
  // Raster media as stored (PNG, JPEG, GIF, BMP, TIFF, WebP).
  virtual ImageOutcome Decode(std::string_view bytes, PictureKind kind) = 0;
  // A metafile (EMF, WMF) drawn to fill Width x Height pixels.
  virtual ImageOutcome Draw(std::string_view bytes, PictureKind kind, int width, int height) = 0;
};

// The time all metafile children of one renderer (one conversion) may take together: a
// document full of hostile metafiles must not hold the run for its count times the
// limit of one.
inline constexpr int kDocumentRenderMs = 40000;

// A renderer serves one conversion. While a metafile child runs, the object model's
// interruption check (word::check_interruption) is asked every few milliseconds: a
// cancel, skip or time-out of the conversion kills the child and goes on as the
// check's exception.
class LocalRenderer : public IPictureRenderer {
 public:
  // Program: the metafile program; empty: the one installed with this library. Library:
  // the picture library that decodes; null: the process's, opened on the first picture.
  // Total_ms: the time all metafile children may take together.
  explicit LocalRenderer(std::string program = {}, SandboxLimits limits = {}, const GdLibrary* library = nullptr,
                         int total_ms = kDocumentRenderMs);
  ImageOutcome Decode(std::string_view bytes, PictureKind kind) override;
  ImageOutcome Draw(std::string_view bytes, PictureKind kind, int width, int height) override;
  // Empty when the metafile program was not found.
  const std::string& program() const { return program_; }

 private:
  const GdLibrary& Library() const;

  std::string program_;
  SandboxLimits limits_;
  const GdLibrary* library_;
  int total_ms_, left_ms_;
};

// The metafile program installed with this code (the helpers' folder of
// platform/install_layout.h). Empty when none is.
std::string FindRendererProgram();

}  // namespace brv::images
