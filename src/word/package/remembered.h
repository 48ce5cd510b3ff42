#pragma once
// A few values derived from parts, kept per process and keyed by the parts' stored
// bytes: documents from one producer share many parts (themes, relationships), and
// what is read of such a part depends on its bytes alone. The most recently used are
// kept; the values never change for their key.
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace word::pkg {

template <class T, size_t Kept>
class Remembered {
 public:
  // Copies the value kept for `key` into `out`; false when none is.
  bool find(std::string_view key, T& out) {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
      if (it->first == key) {
        if (it != kept_.begin()) {
          auto used = std::move(*it);
          kept_.erase(it);
          kept_.push_front(std::move(used));
        }
        out = kept_.front().second;
        return true;
      }
    return false;
  }
  void add(std::string key, const T& value) {
    std::lock_guard<std::mutex> hold(lock_);
    kept_.emplace_front(std::move(key), value);
    if (kept_.size() > Kept) kept_.pop_back();
  }

 private:
  std::mutex lock_;
  std::deque<std::pair<std::string, T>> kept_;  // most recently used first
};

}  // namespace word::pkg
