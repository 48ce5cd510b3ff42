#pragma once
// What is read of parts that documents share, kept for the documents opened later.
// Documents from one producer or template share many parts byte for byte (style sheets,
// themes, relationships, content types), and what is read of such a part depends on its
// stored bytes alone: so it is kept by them, and read once. A run that opens many
// documents makes one cache and hands it to the application, which gives it to every
// package it opens; without one nothing is kept. Within one budget of bytes the least
// recently used go first. A value never changes for its key. Safe from several threads.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace word::pkg {

class PartCache {
 public:
  // What is kept; each kind has its own type of value, which its users agree on.
  enum class Kind : uint8_t {
    Text,           // InflatedText: a deflated part's text, by its entry (see ZipReader)
    ContentTypes,   // Package::ContentTypes, by the content-types part's stored form
    Relationships,  // a relationship list, by its source and the rels part's stored form
    Theme,          // Theme, by the theme part's stored form
    NoRevisions,    // nothing (a mark): the part's text holds nothing to revise
    Tree,           // XmlPart, read only: a part's parsed tree, by its stored form
  };
  static constexpr size_t kDefaultBudget = size_t{8} << 20;

  explicit PartCache(size_t budget = kDefaultBudget) : budget_(budget) {}
  PartCache(const PartCache&) = delete;
  PartCache& operator=(const PartCache&) = delete;

  struct Found {
    bool found = false;
    std::shared_ptr<const void> value;  // may be null where null was kept
  };
  // What is kept for a key of a kind; it becomes the most recently used.
  Found find(Kind kind, std::string_view key);
  template <class T>
  std::shared_ptr<const T> find_value(Kind kind, std::string_view key) {
    return std::static_pointer_cast<const T>(find(kind, key).value);
  }
  // Keeps a value (in place of one kept for the key) that costs `cost` bytes beside its
  // key; a value dearer than the whole budget is not kept.
  void add(Kind kind, std::string_view key, std::shared_ptr<const void> value, size_t cost);

  size_t bytes() const;

 private:
  struct Key {
    Kind kind;
    std::string_view bytes;  // views the entry's own copy
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  struct KeyEqual {
    bool operator()(const Key& a, const Key& b) const { return a.kind == b.kind && a.bytes == b.bytes; }
  };
  struct Entry {
    Kind kind;
    std::string key;
    std::shared_ptr<const void> value;
    size_t cost;
  };
  void drop_oldest();

  const size_t budget_;
  mutable std::mutex lock_;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<Key, std::list<Entry>::iterator, KeyHash, KeyEqual> index_;
  size_t bytes_ = 0;
};

}  // namespace word::pkg
