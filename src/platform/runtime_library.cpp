#include "platform/runtime_library.h"

#include <dlfcn.h>

namespace brv {

RuntimeLibrary::RuntimeLibrary(const char* soname, const char* what) : what_(what) {
  dlerror();
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) Fail(soname);
}

RuntimeLibrary::~RuntimeLibrary() {
  if (handle_) dlclose(handle_);
}

void* RuntimeLibrary::Symbol(const char* name) {
  if (!handle_) return nullptr;
  dlerror();
  void* symbol = dlsym(handle_, name);
  if (!symbol) {
    Fail(name);
    dlclose(handle_);
    handle_ = nullptr;
  }
  return symbol;
}

void RuntimeLibrary::Fail(const char* fallback) {
  const char* words = dlerror();
  error_ = what_ + " could not be loaded: " + (words ? words : fallback);
}

}  // namespace brv
