#pragma once
// Walking Word collections with the request check after every item.
#include <functional>
#include <memory>

#include "services/iterate.h"
#include "services/request_events.h"
#include "word/word.h"

namespace brv {

// The request check: raises the cancel, time-out or skip exception of a pending request.
inline bool RequestCheck() {
  int code = 0;
  return CheckAbort(code);
}

template <class T>
class SnapshotEnumerator : public IEnumItems<std::shared_ptr<T>> {
 public:
  explicit SnapshotEnumerator(word::Snapshot<T> s) : s_(std::move(s)) {}
  void Reset() override { i_ = 0; }
  EnumNext Next(std::shared_ptr<T>& out) override {
    if (i_ >= s_.items.size()) return EnumNext::End;
    out = s_.items[i_++];
    return EnumNext::Item;
  }

 private:
  word::Snapshot<T> s_;
  std::size_t i_ = 0;
};

// Calls Callback(item, index from 1) for every item of the snapshot.
template <class T>
bool WalkItems(word::Snapshot<T> items, const std::function<bool(const std::shared_ptr<T>&, int)>& callback) {
  SnapshotEnumerator<T> e(std::move(items));
  return IterateCollection<T, T>(e, callback, [] { return RequestCheck(); });
}

}  // namespace brv
