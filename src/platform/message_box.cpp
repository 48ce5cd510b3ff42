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

std::vector<int> MessageBoxAnswers(int flags) {
  switch (flags & kMbButtonsMask) {
    case kMbOkCancel: return {kIdOk, kIdCancel};
    case kMbYesNoCancel: return {kIdYes, kIdNo, kIdCancel};
    case kMbYesNo: return {kIdYes, kIdNo};
    default: return {kIdOk};
  }
}

int MessageBoxDefaultAnswer(int flags) {
  const std::vector<int> answers = MessageBoxAnswers(flags);
  const std::size_t index = static_cast<std::size_t>((flags & kMbDefaultMask) >> 8);
  return index < answers.size() ? answers[index] : answers.front();
}

int MessageBoxCloseAnswer(int flags) {
  const std::vector<int> answers = MessageBoxAnswers(flags);
  for (int answer : {kIdCancel, kIdNo}) {
    for (int a : answers)
      if (a == answer) return answer;
  }
  return kIdOk;
}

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
