#pragma once
// Walks a collection item by item, hands the items that are of the wanted kind
// to a callback and runs an abort test after every item, so that every long walk
// can be stopped by a request.
#include <functional>
#include <memory>

#include "base/exceptions.h"

namespace brv {

enum class EnumNext { Item, End, Failed };

template <class Item>
class IEnumItems {
 public:
  virtual ~IEnumItems() = default;
  virtual void Reset() = 0;
  virtual EnumNext Next(Item& out) = 0;
};

// An enumerator over a collection with a count and 1-based item access.
// An exception from Item counts as a failed Next.
template <class Item>
class IndexedEnumerator : public IEnumItems<Item> {
 public:
  IndexedEnumerator(std::function<int()> count, std::function<Item(int)> item)
      : count_(std::move(count)), item_(std::move(item)) {}
  void Reset() override { next_ = 1; }
  EnumNext Next(Item& out) override {
    try {
      if (next_ > count_()) return EnumNext::End;
      out = item_(next_);
    } catch (...) {
      return EnumNext::Failed;
    }
    ++next_;
    return EnumNext::Item;
  }

 private:
  std::function<int()> count_;
  std::function<Item(int)> item_;
  int next_ = 1;
};

// Calls Callback(item, index) for every item that is a Wanted; Index counts every
// item returned so far from 1, skipped ones included. Returns False when the
// callback stopped the walk, True at the end or when AbortTest returned True
// (it runs after each item). A failing enumerator raises EConvertException.
template <class Wanted, class Item>
bool IterateCollection(IEnumItems<std::shared_ptr<Item>>& items,
                       const std::function<bool(const std::shared_ptr<Wanted>&, int)>& callback,
                       const std::function<bool()>& abort_test = {}) {
  items.Reset();
  int index = 0;
  for (;;) {
    std::shared_ptr<Item> item;
    EnumNext r = items.Next(item);
    if (r == EnumNext::End) return true;
    if (r == EnumNext::Failed)
      throw EConvertException(u"Unable to get the next item of a collection");
    ++index;
    if (item) {
      if (auto wanted = std::dynamic_pointer_cast<Wanted>(item)) {
        if (!callback(wanted, index)) return false;
      }
    }
    if (abort_test && abort_test()) return true;
  }
}

}  // namespace brv
