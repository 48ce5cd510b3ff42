#include "engine/images/gd_library.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/strings.h"
#include "services/debug_trace.h"

namespace brv::images {
namespace {

thread_local std::string* gdMessages = nullptr;

void KeepGdMessage(int /*priority*/, const char* format, va_list args) {
  if (!gdMessages) return;
  char line[256];
  std::vsnprintf(line, sizeof line, format, args);
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (!gdMessages->empty()) *gdMessages += "; ";
  *gdMessages += text;
}

// The libraries under libgd (libpng, libtiff) write their warnings to standard error
// themselves: libgd gives them no handler of its own. While a picture library call runs,
// standard error goes to a memory file instead, whose text then goes to the debug trace,
// so that a batch run's console shows only what the run itself has to say.
class StandardErrorToTrace {
 public:
  void Begin() {
    std::lock_guard lock(mutex_);
    if (depth_++ > 0) return;
    std::fflush(stderr);
    memory_ = ::memfd_create("brv-picture-warnings", MFD_CLOEXEC);
    saved_ = memory_ >= 0 ? ::fcntl(2, F_DUPFD_CLOEXEC, 3) : -1;
    if (saved_ < 0 || ::dup2(memory_, 2) < 0) Close();
  }

  void End() {
    std::string text;
    {
      std::lock_guard lock(mutex_);
      if (--depth_ > 0 || saved_ < 0) return;
      std::fflush(stderr);
      ::dup2(saved_, 2);
      char buffer[4096];
      for (ssize_t n; text.size() < (64u << 10) && (n = ::pread(memory_, buffer, sizeof buffer,
                                                               static_cast<off_t>(text.size()))) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
      Close();
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty() && DebugTraceActive()) DebugOut(u"Picture library: " + from_utf8(text));
  }

 private:
  void Close() {
    if (saved_ >= 0) ::close(saved_);
    if (memory_ >= 0) ::close(memory_);
    saved_ = memory_ = -1;
  }

  std::mutex mutex_;
  int depth_ = 0;
  int saved_ = -1, memory_ = -1;
};

StandardErrorToTrace& PictureWarnings() {
  // Never destroyed: a picture may be handled while the process ends.
  static StandardErrorToTrace* const warnings = new StandardErrorToTrace;
  return *warnings;
}

}  // namespace

GdLibrary::GdLibrary(const char* soname) : library_(soname, "the picture library") {
#define BRV_GD_RESOLVE(name) library_.Resolve(functions_.name, #name);
  BRV_GD_FUNCTIONS(BRV_GD_RESOLVE)
#undef BRV_GD_RESOLVE
  if (library_.loaded()) functions_.gdSetErrorMethod(&KeepGdMessage);
}

const GdLibrary& ProcessGdLibrary() {
  // Never destroyed: pictures may still be released while the process ends.
  static const GdLibrary* const library = new GdLibrary(BRV_GD_SONAME);
  return *library;
}

GdMessages::GdMessages() : previous_(gdMessages) {
  gdMessages = &text_;
  PictureWarnings().Begin();
}

GdMessages::~GdMessages() {
  PictureWarnings().End();
  gdMessages = previous_;
}

}  // namespace brv::images
