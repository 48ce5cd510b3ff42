#include "engine/images/renderer.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>

#include "engine/images/gd_library.h"
#include "platform/install_layout.h"
#include "platform/strings.h"
#include "services/debug_trace.h"
#include "word/interruption.h"

namespace brv::images {

namespace fs = std::filesystem;

std::string FindRendererProgram() {
  const fs::path helpers = ThisInstallLayout().helpers;
  if (helpers.empty()) return {};
  const fs::path candidate = helpers / "brenvolta-render";
  std::error_code ec;
  if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  return {};
}

LocalRenderer::LocalRenderer(std::string program, SandboxLimits limits, const GdLibrary* library, int total_ms)
    : program_(program.empty() ? FindRendererProgram() : std::move(program)),
      limits_(std::move(limits)),
      library_(library),
      total_ms_(total_ms),
      left_ms_(total_ms) {
#if defined(__SANITIZE_ADDRESS__)
  // A build with the address sanitizer reserves terabytes of address space up front.
  limits_.address_space = 0;
#endif
}

const GdLibrary& LocalRenderer::Library() const { return library_ ? *library_ : ProcessGdLibrary(); }

ImageOutcome LocalRenderer::Decode(std::string_view bytes, PictureKind kind) {
  return DecodeRaster(bytes, kind, Library());
}

ImageOutcome LocalRenderer::Draw(std::string_view bytes, PictureKind kind, int width, int height) {
  if (!IsDrawn(kind)) return ImageOutcome::Failure("not a metafile or drawing");
  // The drawing comes back as a PNG to decode: without the library, no child is started.
  if (!Library().functions()) return ImageOutcome::Failure(Library().error());
  if (!WithinCaps(width, height)) return ImageOutcome::Failure("drawing size beyond the limits");
  if (program_.empty()) return ImageOutcome::Failure("the metafile renderer brenvolta-render is not installed");
  const std::string used_up = "the metafile renderer was stopped at its limit (" + std::to_string((total_ms_ + 999) / 1000) +
                              " s for all metafiles of the document)";
  if (left_ms_ <= 0) return ImageOutcome::Failure(used_up);
  SandboxLimits limits = limits_;
  limits.wall_ms = std::min(limits.wall_ms, left_ms_);
  std::exception_ptr request;
  limits.stop = [&request] {
    try {
      word::check_interruption();
      return false;
    } catch (...) {
      request = std::current_exception();
      return true;
    }
  };
  const auto start = std::chrono::steady_clock::now();
  const SandboxResult run = RunSandboxed(
      program_,
      {kind == PictureKind::Emf ? "emf" : kind == PictureKind::Wmf ? "wmf" : "drawing", std::to_string(width),
       std::to_string(height)},
      bytes, limits);
  left_ms_ -= static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  if (!run.diagnostics.empty() && DebugTraceActive()) DebugOut(u"Metafile renderer: " + from_utf8(run.diagnostics));
  if (request) std::rethrow_exception(request);
  if (run.status == SandboxStatus::TimedOut && left_ms_ <= 0) return ImageOutcome::Failure(used_up);
  if (run.status != SandboxStatus::Ok) return ImageOutcome::Failure("the metafile renderer " + DescribeSandboxResult(run));
  // The answer is a PNG of exactly the size asked for; anything else is refused.
  const auto size = RasterHeaderSize(run.output, SniffPicture(run.output));
  if (SniffPicture(run.output) != PictureKind::Png || !size || size->width != width || size->height != height)
    return ImageOutcome::Failure("the metafile renderer gave no picture of the size asked for");
  return DecodeRaster(run.output, PictureKind::Png, Library());
}

}  // namespace brv::images
