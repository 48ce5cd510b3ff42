#include "engine/images/gd_library.h"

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

GdMessages::GdMessages() : previous_(gdMessages) { gdMessages = &text_; }

GdMessages::~GdMessages() { gdMessages = previous_; }

}  // namespace brv::images
