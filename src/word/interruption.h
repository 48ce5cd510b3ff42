#pragma once
// Long steps of the object model look at intervals whether the host wants them to stop:
// opening a document (reading its package, building its stories) and counting its pages
// take seconds for a large one. The host installs its check for as long as it wants it
// (a conversion: its request check for cancel, time-out and skip); the check stops a step
// by throwing, and the step gives up what it made as it would for any error.
#include <functional>

namespace word {

// Installs `check` for this thread while the scope lives; the check installed before it
// comes back when it ends.
class InterruptionScope {
 public:
  explicit InterruptionScope(std::function<void()> check);
  ~InterruptionScope();
  InterruptionScope(const InterruptionScope&) = delete;
  InterruptionScope& operator=(const InterruptionScope&) = delete;

 private:
  std::function<void()> previous_;
};

// Runs the check installed for this thread, if there is one.
void check_interruption();

// Runs the check every `every` calls: for loops over many small items.
class InterruptionCounter {
 public:
  explicit InterruptionCounter(unsigned every) : every_(every) {}
  void tick() {
    if (++count_ >= every_) {
      count_ = 0;
      check_interruption();
    }
  }

 private:
  unsigned every_;
  unsigned count_ = 0;
};

}  // namespace word
