#pragma once
// Intern pool: one id per distinct value, so equal resolved property sets are
// stored once and compared by id.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>

namespace word {

using FormatId = uint32_t;
// No id (a cache slot not filled yet).
inline constexpr FormatId kNoFormat = static_cast<FormatId>(-1);

template <class T>
class InternPool {
 public:
  FormatId intern(const T& value) {
    auto key = hash_value(value);
    auto range = index_.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
      if (items_[it->second] == value) return it->second;
    auto id = static_cast<FormatId>(items_.size());
    items_.push_back(value);
    index_.emplace(key, id);
    return id;
  }
  // Stable reference (deque storage never moves items).
  const T& get(FormatId id) const { return items_.at(id); }
  size_t size() const { return items_.size(); }

 private:
  std::deque<T> items_;
  std::unordered_multimap<size_t, FormatId> index_;
};

}  // namespace word
