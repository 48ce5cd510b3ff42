#include "engine/images/gd_library.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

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

std::string LastLoaderError(const char* fallback) {
  const char* text = dlerror();
  return text ? text : fallback;
}

}  // namespace

GdLibrary::GdLibrary(const char* soname) {
  const char* const failed = "the picture library could not be loaded: ";
  dlerror();
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    error_ = failed + LastLoaderError(soname);
    return;
  }
  bool complete = true;
#define BRV_GD_RESOLVE(name)                                                                              \
  if (complete) {                                                                                         \
    functions_.name = reinterpret_cast<decltype(functions_.name)>(dlsym(handle, #name));                  \
    if (!functions_.name) {                                                                               \
      error_ = failed + LastLoaderError(#name);                                                           \
      complete = false;                                                                                   \
    }                                                                                                     \
  }
  BRV_GD_FUNCTIONS(BRV_GD_RESOLVE)
#undef BRV_GD_RESOLVE
  if (!complete) {
    functions_ = {};
    dlclose(handle);
    return;
  }
  handle_ = handle;
  functions_.gdSetErrorMethod(&KeepGdMessage);
}

GdLibrary::~GdLibrary() {
  if (handle_) dlclose(handle_);
}

const GdLibrary& ProcessGdLibrary() {
  // Never destroyed: pictures may still be released while the process ends.
  static const GdLibrary* const library = new GdLibrary(BRV_GD_SONAME);
  return *library;
}

GdMessages::GdMessages() : previous_(gdMessages) { gdMessages = &text_; }

GdMessages::~GdMessages() { gdMessages = previous_; }

}  // namespace brv::images
