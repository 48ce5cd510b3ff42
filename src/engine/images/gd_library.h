#pragma once
// libgd, opened when the first picture needs it instead of being linked: the library
// brings some seventy others with it (HEIF, AVIF, TIFF, X11, fonts...), whose start-up
// and symbol look-ups every process and every document would otherwise pay, pictures or
// not. gd.h gives the types; the functions the picture code calls are resolved into a
// table. A library that cannot be opened makes every picture fail with that reason.
#include <gd.h>

#include <string>

#include "platform/runtime_library.h"

namespace brv::images {

// The libgd functions the picture code uses.
#define BRV_GD_FUNCTIONS(X)                                                                                       \
  X(gdSetErrorMethod)                                                                                             \
  X(gdFree)                                                                                                       \
  X(gdImageCreateTrueColor)                                                                                       \
  X(gdImageDestroy)                                                                                               \
  X(gdImagePaletteToTrueColor)                                                                                    \
  X(gdImageAlphaBlending)                                                                                         \
  X(gdImageSaveAlpha)                                                                                             \
  X(gdImageCreateFromPngPtr)                                                                                      \
  X(gdImageCreateFromJpegPtrEx)                                                                                   \
  X(gdImageCreateFromGifPtr)                                                                                      \
  X(gdImageCreateFromBmpPtr)                                                                                      \
  X(gdImageCreateFromTiffPtr)                                                                                     \
  X(gdImageCreateFromWebpPtr)                                                                                     \
  X(gdImageCrop)                                                                                                  \
  X(gdImageSetInterpolationMethod)                                                                                \
  X(gdImageScale)                                                                                                 \
  X(gdImageCopyResampled)                                                                                         \
  X(gdImageCreatePaletteFromTrueColor)                                                                            \
  X(gdImageColorAllocate)                                                                                         \
  X(gdImageColorTransparent)                                                                                      \
  X(gdImagePngPtr)                                                                                                \
  X(gdImageJpegPtr)                                                                                               \
  X(gdImageGifPtr)

struct GdFunctions {
#define BRV_GD_FIELD(name) decltype(&::name) name = nullptr;
  BRV_GD_FUNCTIONS(BRV_GD_FIELD)
#undef BRV_GD_FIELD
};

// One opened copy of the library and its function table; the images made with it keep
// the table, so it outlives them.
class GdLibrary {
 public:
  explicit GdLibrary(const char* soname);

  // Null when the library could not be opened or lacks one of the functions.
  const GdFunctions* functions() const { return library_.loaded() ? &functions_ : nullptr; }
  // Why not, in words; empty when the library is loaded.
  const std::string& error() const { return library_.error(); }

 private:
  RuntimeLibrary library_;
  GdFunctions functions_;
};

// The library this process uses (the soname found when the code was configured), opened
// on the first call from any thread and kept until the process ends.
const GdLibrary& ProcessGdLibrary();

// libgd reports its problems through one process-wide function that writes to standard
// error; while one of these lives, the problems of its thread are kept instead, to become
// the reason of the step that failed.
class GdMessages {
 public:
  GdMessages();
  ~GdMessages();
  GdMessages(const GdMessages&) = delete;
  GdMessages& operator=(const GdMessages&) = delete;
  std::string Reason(const char* what) const { return text_.empty() ? what : std::string(what) + ": " + text_; }

 private:
  std::string text_;
  std::string* previous_ = nullptr;
};

}  // namespace brv::images
