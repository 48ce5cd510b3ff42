#include "word/package/part_cache.h"

#include <functional>

namespace word::pkg {

size_t PartCache::KeyHash::operator()(const Key& k) const {
  // Keys may be whole stored parts; their first bytes (where the stated size and CRC of a
  // stored form lie), their last ones and their size tell them apart, and equal keys are
  // compared whole anyway.
  const std::string_view head = k.bytes.substr(0, 128);
  const std::string_view tail = k.bytes.size() > 144 ? k.bytes.substr(k.bytes.size() - 16) : std::string_view();
  size_t h = std::hash<std::string_view>{}(head);
  h ^= std::hash<std::string_view>{}(tail) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h ^= (k.bytes.size() << 3 | static_cast<size_t>(k.kind)) * 0x9e3779b97f4a7c15ull;
  return h;
}

PartCache::Found PartCache::find(Kind kind, std::string_view key) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto it = index_.find(Key{kind, key});
  if (it == index_.end()) return {};
  entries_.splice(entries_.begin(), entries_, it->second);
  return {true, it->second->value};
}

void PartCache::add(Kind kind, std::string_view key, std::shared_ptr<const void> value, size_t cost) {
  constexpr size_t kEntryCost = 96;  // the entry itself: its list node, index slot and key
  cost += key.size() + kEntryCost;
  if (cost > budget_) return;
  std::lock_guard<std::mutex> hold(lock_);
  if (const auto it = index_.find(Key{kind, key}); it != index_.end()) {
    bytes_ -= it->second->cost;
    entries_.erase(it->second);
    index_.erase(it);
  }
  entries_.push_front(Entry{kind, std::string(key), std::move(value), cost});
  index_.emplace(Key{kind, entries_.front().key}, entries_.begin());
  bytes_ += cost;
  while (bytes_ > budget_) drop_oldest();
}

void PartCache::drop_oldest() {
  const Entry& last = entries_.back();
  index_.erase(Key{last.kind, last.key});
  bytes_ -= last.cost;
  entries_.pop_back();
}

size_t PartCache::bytes() const {
  std::lock_guard<std::mutex> hold(lock_);
  return bytes_;
}

}  // namespace word::pkg
