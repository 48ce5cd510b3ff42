#include "platform/message_box.h"

#include <cstdio>
#include <mutex>

#include "platform/debug_output.h"
#include "platform/strings.h"

namespace brv {

namespace {

std::mutex& presenter_mutex() {
  static std::mutex m;
  return m;
}

ErrorBoxPresenter& presenter() {
  static ErrorBoxPresenter p;
  return p;
}

}  // namespace

void ShowErrorBox(const std::u16string& text) {
  ErrorBoxPresenter p;
  {
    std::lock_guard<std::mutex> lock(presenter_mutex());
    p = presenter();
  }
  if (p) {
    p(text);
    return;
  }
  const std::string line = to_utf8(text);
  debug_output(line);
  std::fprintf(stderr, "%s\n", line.c_str());
}

ErrorBoxPresenter SetErrorBoxPresenter(ErrorBoxPresenter p) {
  std::lock_guard<std::mutex> lock(presenter_mutex());
  ErrorBoxPresenter old = std::move(presenter());
  presenter() = std::move(p);
  return old;
}

}  // namespace brv
