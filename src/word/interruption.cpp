#include "word/interruption.h"

#include <utility>

namespace word {

namespace {
// Conversions run on the thread that asked for them; each thread has its own check.
thread_local std::function<void()> installed;
}  // namespace

InterruptionScope::InterruptionScope(std::function<void()> check) : previous_(std::move(installed)) {
  installed = std::move(check);
}

InterruptionScope::~InterruptionScope() { installed = std::move(previous_); }

void check_interruption() {
  if (installed) installed();
}

}  // namespace word
